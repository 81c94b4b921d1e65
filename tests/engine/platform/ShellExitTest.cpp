// WinMain's early ends release what they made. Run twice in one process, a start that fails must
// fail the same way again: a class left registered would turn the second into exit 1, a lock
// left held into the silent 0 of a second instance.

#include "engine/platform/Shell.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

LRESULT CALLBACK NoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// No lock left behind: the next holder is the first.
bool LockIsFree() {
    HANDLE h = CreateMutexW(nullptr, FALSE, u"QuillmarshMutex");
    const bool free = h != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
    if (h != nullptr) {
        CloseHandle(h);
    }
    return free;
}

TEST(ShellExit, EarlyEndsReleaseWhatTheyMadeAndSayWhy) {
    const std::string root = MakeTempFolder("qm_shell_exit");
    ASSERT_FALSE(root.empty());
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    // 1: the window class is taken already.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = NoProc;
    wc.lpszClassName = u"QuillmarshClass";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    for (int run = 0; run < 2; ++run) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), kExitNoWindowClass) << run;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("the window class cannot be registered"),
                  std::string::npos);
        EXPECT_TRUE(LockIsFree()) << run;
    }
    ASSERT_TRUE(UnregisterClassW(u"QuillmarshClass", nullptr));

    // 2: no display, so no Direct3D.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    for (int run = 0; run < 2; ++run) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), kExitNoDirect3D) << run;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Direct3D 8 is not available"),
                  std::string::npos);
        EXPECT_TRUE(LockIsFree()) << run;
        // the class went with the failed start
        ASSERT_NE(RegisterClassExW(&wc), 0) << run;
        ASSERT_TRUE(UnregisterClassW(u"QuillmarshClass", nullptr));
    }

    // 5: no usable data folder, and nothing made under the working folder.
    setenv("XDG_DATA_HOME", "relative", 1);
    setenv("HOME", ("/" + std::string(300, 'h')).c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), kExitNoDataFolder);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no usable per-user data folder"),
              std::string::npos);
    RemoveTempFolder(root);
}

} // namespace
