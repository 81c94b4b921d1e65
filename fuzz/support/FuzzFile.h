#pragma once
// Shared by the fuzz targets that read files: the input is written to a file in a private
// temporary folder and loaded through the real path (cPath, cFile and the loaders).

#include "engine/base/Path.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// The folder lives for the whole run and is removed at exit. Its name is never freed, so the
// exit handler can still read it after static destructors have run. It is made in memory
// (/dev/shm) where the machine has it: the readers' saves flush every file to the disk, which
// there costs nothing, so an input costs what the reader costs, not what the disk does.
inline const std::string& Folder() {
    static const std::string* folder = [] {
        std::error_code ignored;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ignored)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "qm_fuzz_XXXXXX").string();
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

} // namespace fuzz
