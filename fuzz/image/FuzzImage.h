#pragma once
// Shared by the image fuzz targets: a size guard for declared headers and the load of one input
// through cDataManager::LoadImage.

#include "engine/io/DataManager.h"
#include "engine/io/Image.h"
#include "fuzz/support/FuzzFile.h"

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The input as a loose image file (the name's extension picks the decoder) through
// cDataManager::LoadImage; on success every byte of the level the image claims is read, so a
// level shorter than its claim shows under the sanitizers.
inline void LoadImageInput(const char* name, const uint8_t* data, size_t size) {
    const cPath path = WriteInput(name, data, size);
    cImage image;
    if (cDataManager::LoadImage(&image, path) == 0) {
        volatile uint8_t sum = 0;
        const uint8_t* p = image.GetLevel(0);
        for (size_t i = 0; i < image.GetLevelSize(0); ++i) {
            sum = static_cast<uint8_t>(sum + p[i]);
        }
    }
}

// Header sizes beyond this many pixels are skipped: they are refused or decoded like small ones,
// and decoding a 16,384-square image per input would stall the run on one case.
constexpr uint64_t kMaxFuzzPixels = uint64_t(1) << 22;

inline uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace fuzz
