// PVR bytes through cDataManager::LoadImage from a loose file.

#include "fuzz/image/FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Height at byte 4, width at byte 8.
    if (size >= 12 &&
        uint64_t(fuzz::LittleEndian32(data + 4)) * fuzz::LittleEndian32(data + 8) > fuzz::kMaxFuzzPixels) {
        return 0;
    }
    fuzz::LoadImageInput("in.pvr", data, size);
    return 0;
}
