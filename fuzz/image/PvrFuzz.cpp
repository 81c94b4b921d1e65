// PVR bytes through cDataManager::LoadImage from a loose file.

#include "fuzz/image/FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadImageInput("in.pvr", data, size);
    return 0;
}
