/*
 * Holds the shell's one state object and answers small questions from it and from Windows: window,
 * mode, title, pointer position and user language. Shell() hands out a mutable reference, and the
 * functions here touch the same object directly, with no lock, so they belong on the shell's
 * thread. The placement arithmetic stands apart: it works on its arguments alone.
 */
#include "engine/platform/Shell.h"
#include "engine/platform/Shell_local.h"

#include <algorithm>
#include <cstring>

namespace {
ShellState g_shell;
char g_language[85];
} // namespace

ShellState& Shell() {
    return g_shell;
}

void ResetFrameClock() {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    g_shell.lastCounter = now.QuadPart;
}

HWND GetMainWindow() {
    return g_shell.window;
}
bool IsFullscreen() {
    return g_shell.fullscreen;
}
bool IsShellInactive() {
    return g_shell.inactive;
}

void SetShellTitle(const cString& title) {
    const int count = std::min(title.Length(), static_cast<int>(std::size(g_shell.title)) - 1);
    std::copy_n(title.c_str(), count, g_shell.title);
    // count is at most 254, so the terminator always fits in the 255-unit array.
    g_shell.title[count] = 0;
    if (g_shell.window != nullptr) {
        SetWindowTextW(g_shell.window, g_shell.title);
    }
}

const char16_t* GetShellTitle() {
    return g_shell.title;
}

cString GetAboutText() {
    return cString(u"Quillmarsh\nVersion 1.0");
}

WindowPlacement FitWindowedRect(const RECT& workArea, const RECT& frame, int dialogFrameHeight,
                                int captionHeight) {
    const int frameW = frame.right - frame.left;
    const int frameH = frame.bottom - frame.top;
    int clientW = 1024;
    int clientH = 768;
    int width = clientW + frameW;
    int height = clientH + frameH;
    if (height > workArea.bottom || width > workArea.right) {
        const int overH = height - workArea.bottom;
        const int overW = width - workArea.right;
        // Example: work area 1280 x 720, frame 6 x 28, dialog frame 3, caption 22. The window
        // would be 1030 x 796, so overH is 76 and overW is -250. The height decides: clientH = 720
        // - 6 - 22 = 692, clientW = 922, window 928 x 720 at (176, 0). Equal overflows also take
        // the height branch.
        if (overW > overH) {
            clientW = workArea.right - 2 * dialogFrameHeight;
            clientH = static_cast<int>(static_cast<float>(clientW) / 1.3333334f);
        } else {
            clientH = workArea.bottom - 2 * dialogFrameHeight - captionHeight;
            clientW = static_cast<int>(static_cast<float>(clientH) * 1.3333334f);
        }
        width = clientW + frameW;
        height = clientH + frameH;
    }
    return WindowPlacement{(workArea.right - width) / 2, (workArea.bottom - height) / 2, width, height};
}

bool IsLeftCtrlDown() {
    // The high bit means held at this moment; the other bits are masked off.
    return (GetAsyncKeyState(VK_LCONTROL) & 0x8000) != 0;
}

void GetCursorClientPos(int& x, int& y) {
    POINT p{0, 0};
    GetCursorPos(&p);
    // Before the window exists the point stays in screen pixels.
    if (g_shell.window != nullptr) {
        ScreenToClient(g_shell.window, &p);
    }
    x = p.x;
    y = p.y;
}

const char* GetUserLanguage() {
    char16_t name[85] = {};
    if (GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_SISO639LANGNAME, name, 85) <= 0) {
        name[0] = 0;
    }
    cString language(name);
    const int dash = static_cast<int>(language.Text().find(u'-'));
    // With no dash the search result becomes -1 and the name stays whole.
    if (dash >= 0) {
        language = language.Left(dash);
    }
    // Room for the terminator: WideToUtf8 writes none.
    const int bytes = WideToUtf8(language, static_cast<int>(sizeof(g_language)) - 1, g_language);
    if (bytes <= 0) {
        std::strcpy(g_language, "en");
    } else {
        g_language[bytes] = 0;
    }
    return g_language;
}
