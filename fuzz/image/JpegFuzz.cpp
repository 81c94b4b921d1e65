// JPEG bytes through cDataManager::LoadImage from a loose file.

#include "fuzz/image/FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadImageInput("in.jpg", data, size);
    return 0;
}
