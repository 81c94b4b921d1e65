#pragma once
// Shared by the tests that run the built program as a child process.

#include <filesystem>
#include <string>

// The built program at the root of the build folder; without QM_BINARY_DIR, found from the
// test's own place (<build>/tests/e2e/).
std::string ProgramPath();
// A UTF-16LE file after its byte-order character, with every unit outside ASCII as "?": the log
// lines the tests look for are ASCII.
std::string ReadUtf16Ascii(const std::filesystem::path& file);
