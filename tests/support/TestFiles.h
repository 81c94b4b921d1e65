#pragma once
// Files and text for tests: a fresh temporary folder, the Windows form in which the engine sees a
// POSIX path (drive Z: is the POSIX root, "\" separates), ASCII text in UTF-16LE as the engine's
// script and text files are stored, and plain byte writers.

#include "engine/base/String.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// ASCII units as they are, every other unit as '?'.
std::string Narrow(const std::u16string& s);
std::string Narrow(const cString& s);
// Each ASCII byte as one UTF-16 unit.
std::u16string Widen(const std::string& ascii);

// "Z:" + posix with every "/" turned into "\".
std::string WinPath(const std::string& posix);
cString WinForm(const std::string& posix);

// ASCII as UTF-16LE bytes, the byte-order character FF FE first unless told otherwise.
std::string Utf16Le(const std::string& ascii, bool bom = true);
// Writes the bytes to the file, replacing it; false when the file cannot be written.
bool WriteFileBytes(const std::filesystem::path& path, const void* data, size_t size);
bool WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
bool WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// A script file as the engine stores them (UTF-16LE with the byte-order character); makes the
// folders on the way. False when the file cannot be written.
bool WriteUtf16Script(const std::filesystem::path& path, const std::string& ascii);

// A new private folder "<temp>/<prefix>_XXXXXX"; empty when it cannot be made.
std::string MakeTempFolder(const std::string& prefix);
// Removes the folder and all below it; failures are ignored (the test is over).
void RemoveTempFolder(const std::filesystem::path& folder);
