/*
 * Converts text and paths from the tests' POSIX form to the engine's and back, and makes and
 * removes the files that tests use.
 */
#include "tests/support/TestFiles.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

std::string Narrow(const std::u16string& s) {
    std::string out;
    out.reserve(s.size());
    for (char16_t c : s) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

std::string Narrow(const cString& s) {
    return Narrow(s.Text());
}

std::u16string Widen(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Expects an absolute path: "/tmp/a" becomes "Z:\tmp\a".
std::string WinPath(const std::string& posix) {
    std::string w = "Z:" + posix;
    for (char& c : w) {
        c = c == '/' ? '\\' : c;
    }
    return w;
}

cString WinForm(const std::string& posix) {
    return cString::FromUtf8(WinPath(posix));
}

std::string Utf16Le(const std::string& ascii, bool bom) {
    // With the byte-order character, "A" gives FF FE 41 00.
    std::string out = bom ? std::string("\xFF\xFE") : std::string();
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

bool WriteFileBytes(const std::filesystem::path& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    // An empty vector's data may be null, so fwrite is skipped for size 0.
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // fclose stands first so that the file is closed even after a failed write; it also flushes,
    // so its own failure counts too.
    return std::fclose(f) == 0 && ok;
}

bool WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    return WriteFileBytes(path, bytes.data(), bytes.size());
}

bool WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    return WriteFileBytes(path, bytes.data(), bytes.size());
}

bool WriteUtf16Script(const std::filesystem::path& path, const std::string& ascii) {
    // A folder that cannot be made shows up as a failed write below.
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    return WriteFileBytes(path, Utf16Le(ascii));
}

std::string MakeTempFolder(const std::string& prefix) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        base = "/tmp";
    }
    std::string pattern = (base / (prefix + "_XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void RemoveTempFolder(const std::filesystem::path& folder) {
    // MakeTempFolder returns an empty name on failure.
    if (folder.empty()) {
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
