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
// In a child about to exec the program, in its working folder root/work: the temporary home
// under root (data home xdg, runtime folder run, home), offscreen video and dummy audio.
void UseTemporaryHome(const std::filesystem::path& root);
// A fresh root /tmp/<prefix>XXXXXX with the folders a run needs: its working folder work and
// the temporary home UseTemporaryHome names (the runtime folder private, as the program asks).
// Answers the root, or an empty path when it cannot be made.
std::filesystem::path MakeTemporaryRoot(const char* prefix);
// Empties the folders of a root made by MakeTemporaryRoot for a fresh run in it.
void RenewTemporaryRoot(const std::filesystem::path& root);
