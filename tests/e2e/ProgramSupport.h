#pragma once
// Shared by the tests that run the built program as a child process.

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>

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

// Waiting for a child program. No wait has a limit of its own: a busy machine may take any time.
// What catches a hang is the test program's one outer guard, QM_TEST_GUARD seconds after it
// started (600 without it). The build sets it for every test a little below ctest's TIMEOUT of
// the test, so that a hung child is still killed and reported by the test itself.
int GuardSeconds();
bool GuardPassed();
// Sets the guard to that many seconds from now: for a test of the guard itself.
void RestartGuard(int seconds);
// The exit code of the child once it has ended, -1 when a signal ended it; kHung when it was
// still running at the guard (it is then killed).
constexpr int kHung = -2;
int WaitForExit(pid_t pid);
// Whether the child has ended; it is not reaped, so WaitForExit still reads how.
bool HasEnded(pid_t pid);
// Waits until found() answers true (true), or the child has ended or the guard has passed
// (false), asking every 20 ms.
bool WaitWhileRunning(pid_t pid, const std::function<bool()>& found);
// The last lines of a text file, for a report of what a child did before it was stopped.
std::string LastLines(const std::filesystem::path& file, int lines = 20);
