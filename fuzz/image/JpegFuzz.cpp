// JPEG bytes through cDataManager::LoadImage from a loose file.

#include "fuzz/image/FuzzImage.h"
#include "fuzz/image/FuzzJpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fuzz::JpegPixels(data, size) > fuzz::kMaxFuzzPixels) {
        return 0;
    }
    fuzz::LoadImageInput("in.jpg", data, size);
    return 0;
}
