#pragma once
// Shared by the image fuzz targets: the load of one input through cDataManager::LoadImage, with
// the decoders' size limit of a small device.

#include "engine/io/DataManager.h"
#include "engine/io/Image.h"
#include "engine/io/ImageDecode.h"
#include "fuzz/support/FuzzFile.h"

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The decoders refuse any header past 2,048 on a side, as for a device of that largest texture:
// headers past it reach the refusal, and no input decodes more than 2^22 pixels (a
// 16,384-square image per input would stall the run on one case).
constexpr int32_t kFuzzDeviceSide = 2048;

inline void InstallFuzzDevice() {
    SetImageSizeLimit(kFuzzDeviceSide, kFuzzDeviceSide);
}

// The input as a loose image file (the name's extension picks the decoder) through
// cDataManager::LoadImage; on success every byte of the level the image claims is read, so a
// level shorter than its claim shows under the sanitizers.
inline void LoadImageInput(const char* name, const uint8_t* data, size_t size) {
    InstallFuzzDevice();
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

} // namespace fuzz
