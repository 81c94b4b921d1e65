#pragma once
// Inside the data manager's files only: opening a file or zip entry to read and reading a block
// of it, with the loaders' result codes.

#include "engine/io/File.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace datamanager {

// Opens a loose file or zip entry to read; false when there is nothing to read from.
inline bool OpenForReading(const cPath& path, cFile*& file) {
    return cFile::Open(file, path, u"rb") == FILE_OK && file;
}

// Opens the file to read and answers its size in `size`: 0, or the loaders' 2 when it cannot be
// opened and 3 when it holds fewer than `minimum` bytes.
inline int OpenWithSize(const cPath& path, cFile*& file, int64_t minimum, int64_t& size) {
    if (!OpenForReading(path, file)) {
        return 2;
    }
    size = cFile::GetSize(file);
    return size < minimum ? 3 : 0;
}

// Reads up to `count` bytes from the file's position into a new block, `got` of them; null when
// no block could be had.
inline std::unique_ptr<uint8_t[]> ReadBlock(cFile* file, size_t count, size_t& got) {
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[count ? count : 1]);
    got = bytes ? cFile::Read(file, count, bytes.get(), 1) : 0;
    return bytes;
}

} // namespace datamanager
