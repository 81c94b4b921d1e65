// PNG bytes through cDataManager::LoadImage from a loose file.

#include "fuzz/image/FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The header chunk comes first: width and height at bytes 16 and 20.
    if (size >= 24 &&
        uint64_t(fuzz::BigEndian32(data + 16)) * fuzz::BigEndian32(data + 20) > fuzz::kMaxFuzzPixels) {
        return 0;
    }
    fuzz::LoadImageInput("in.png", data, size);
    return 0;
}
