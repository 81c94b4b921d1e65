#pragma once
// Shared by the fuzz targets that compare what a reader wrote back: two streams' bytes, a
// file's bytes, and a data folder of the run that "{StaticPath}" points at.

#include "fuzz/support/FuzzFile.h"

#include "engine/base/Path.h"
#include "engine/io/BitStream.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace fuzz {

inline bool SameBytes(const cBitStream& a, const cBitStream& b) {
    return a.SizeBytes() == b.SizeBytes() && std::memcmp(a.Data(), b.Data(), a.SizeBytes()) == 0;
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadAll(const std::string& path) {
    std::string bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            bytes.append(buffer, n);
        std::fclose(in);
    }
    return bytes;
}

// The data folder of the run, with its level folder: "{StaticPath}" points at it.
inline const std::string& DataFolder() {
    static const std::string folder = [] {
        const std::string data = Folder() + "/data";
        std::filesystem::create_directories(data + "/level");
        SetPathMacro(ePathMacro::Static, cString::FromUtf8("Z:" + data));
        return data;
    }();
    return folder;
}

} // namespace fuzz
