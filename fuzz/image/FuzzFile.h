#pragma once
// Shared by the image and text-file fuzz targets: the input is written to a file in a private
// temporary folder and loaded through the real path (cPath, cFile, cDataManager).

#include "engine/core/Path.h"
#include "engine/io/DataManager.h"
#include "engine/io/Image.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// The folder lives for the whole run and is removed at exit. Its name is never freed, so the
// exit handler can still read it after static destructors have run.
inline const std::string& Folder() {
    static const std::string* folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm_fuzz_XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        auto* name = new std::string(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return name;
    }();
    return *folder;
}

// Writes the bytes to Folder()/name and answers the engine's path of it (drive Z: is the root).
inline cPath WriteInput(const char* name, const uint8_t* data, size_t size) {
    const std::string file = Folder() + "/" + name;
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, out) != size) {
        std::abort();
    }
    std::fclose(out);
    return cPath(cString::FromUtf8("Z:" + file));
}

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
