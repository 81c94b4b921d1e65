// Arbitrary bytes as a zip archive: every entry the archive lists (and one fixed name) is opened
// and read through cFile, as the loaders do.

#include "engine/io/File.h"
#include "fuzz/support/FuzzFile.h"

#include <unzip.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Reads one entry through the archive path joined to the entry name by a backslash; an entry that
// will not open is skipped.
void ReadEntry(const std::u16string& archive, const std::u16string& entry) {
    cFile* file = nullptr;
    cFileGuard guard(file);
    if (cFile::Open(file, cPath(cString(archive + u"\\" + entry)), u"rb") != FILE_OK) {
        return;
    }
    (void)cFile::GetSize(file);
    std::vector<uint8_t> buffer(4096);
    // Bounded: a claimed size says nothing about what inflates.
    for (int i = 0; i < 256; ++i) {
        // Item sizes cycle from 1 to 7, so some do not divide the buffer: size 7 asks for 585
        // items, 4095 bytes, and still fits.
        const size_t itemSize = 1 + static_cast<size_t>(i % 7);
        if (cFile::Read(file, buffer.size() / itemSize, buffer.data(), itemSize) == 0) {
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string archive = fuzz::WriteInput("in.zip", data, size).GetFull().Text();
    // The fixed name is tried even when the bytes do not open as an archive or list nothing.
    std::vector<std::u16string> names = {u"a.txt"};
    if (unzFile zip = unzOpen((fuzz::Folder() + "/in.zip").c_str())) {
        char name[512];
        int count = 0;
        // At most 16 entries are taken, however many the archive claims.
        for (int err = unzGoToFirstFile(zip); err == UNZ_OK && count < 16;
             err = unzGoToNextFile(zip), ++count) {
            unz_file_info info{};
            if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
                break;
            }
            // The stored name length can exceed the buffer, and a truncated name gets no
            // terminator: 600 is capped to 511.
            const size_t length = info.size_filename < sizeof name ? info.size_filename : sizeof name - 1;
            std::u16string wide;
            for (size_t i = 0; i < length && name[i] != '\0'; ++i) {
                // Going through unsigned char keeps byte 0xE9 as 0x00E9 where plain char is
                // signed, instead of 0xFFE9.
                wide += static_cast<char16_t>(static_cast<unsigned char>(name[i]));
            }
            if (!wide.empty()) {
                names.push_back(wide);
            }
        }
        unzClose(zip);
    }
    for (const std::u16string& n : names) {
        ReadEntry(archive, n);
    }
    return 0;
}
