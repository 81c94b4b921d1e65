#pragma once
// Private to the window stand-in (compat/win32/Window*.cpp): what an HWND carries, and the
// pieces the message, timer, key and window files share.

#include "compat/win32/internal/Bridge.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// A system menu: only its owner, to find the window's item list again.
struct HMENU__ {
    HWND owner = nullptr;
};
// Icons and cursors are placeholders: the resource number they were loaded by.
struct HICON__ {
    uintptr_t resource = 0;
};

namespace win32compat {

struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    std::u16string text;
};

struct WindowState {
    WNDPROC proc = nullptr;
    std::u16string className;
    std::u16string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool fullscreen = false;
    bool active = false;
    bool visible = false;
    bool destroying = false;
    uint32_t sdlId = 0;
    LONG lastMouseX = 0; // client pixels, as the last mouse event gave them
    LONG lastMouseY = 0;
    bool minimized = false;
    std::vector<MenuItem> systemMenu;
    HMENU__* menu = nullptr; // the system menu's handle, owned here
};

WindowState* StateOf(HWND window); // null unless the window is alive
// The window an SDL event belongs to: by id, else the newest live window; null if none.
HWND WindowForSdlId(uint32_t id);
HWND NewestWindow();
std::vector<HWND> LiveWindows();

// The flags the pump reads on every frame, in one cache line (WindowMessages.cpp).
struct alignas(64) PumpFlags {
    bool videoUp = false; // SDL video (with its events) is started on first use and stays up
    // A handled console control event waits for the pump; set inside the signal handler.
    std::atomic<bool> consoleCtrlPending{false};
    bool quitPosted = false;
};
extern constinit PumpFlags g_pump;

bool StartVideo();
inline bool EnsureVideo() {
    return g_pump.videoUp || StartVideo();
}

std::string ToUtf8(const char16_t* text);
std::u16string FromUtf8(const char* text);

// Message queue (WindowMessages.cpp).
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool front = false);
void DropMessagesFor(HWND window);
// Sends the activation pair when the window's active state changes.
void SetActive(HWND window, bool active);

// Clock and timers (WindowTimer.cpp).
int64_t NowNanoseconds();
// Fills msg with the WM_TIMER of the first due timer and re-arms it; false when none is due.
bool TakeDueTimer(MSG* msg);
// Milliseconds until the next timer is due (0: due now); -1 when there is none.
int64_t MillisecondsToNextTimer();
bool FakeClockOn();
void DropTimersFor(HWND window);
void DropAllTimers();

// Console control events (ConsoleCtrl.cpp): whether a routine is installed, whether a handled
// event waits for the pump, and taking it.
bool ConsoleCtrlActive();
inline bool ConsoleCtrlPending() {
    return g_pump.consoleCtrlPending.load();
}
bool TakeConsoleCtrlEvent();

// Keys (WindowKeys.cpp).
UINT VirtualKeyForSdl(int32_t sdlKeycode);
// Records the held state of the key and of its generic and side-specific codes.
void NoteKey(int32_t sdlKeycode, bool down);
void ClearKeys();

} // namespace win32compat
