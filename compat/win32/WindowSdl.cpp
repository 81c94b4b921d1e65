// Window classes and windows over SDL2 windows, frame metrics, work area, system menu, message
// box, module and resource placeholders, cursor position.
//
// A destroyed window's SDL window is hidden and kept, and the next CreateWindowExW takes it
// again: the Direct3D stand-in keeps one GL context for the whole run, and a switch between
// full screen and windowed (destroy, then create) must not pull the drawable from under it.

#include "compat/win32/FilesPath_local.h"
#include "compat/win32/Window_local.h"

#include <win32_test.h>

#include <SDL.h>

#include <algorithm>
#include <map>

namespace win32compat {
namespace {

// AdjustWindowRectEx and GetSystemMetrics both use these numbers, so window sizes a caller
// computes from the metrics match the frame that CreateWindowExW subtracts.
constexpr int kCaption = 23;
constexpr int kDialogFrame = 3;
constexpr int kThickFrame = 4;

// The map key holds the class name. The string pointers inside info are cleared on registration
// and must not be read. The windows count must match the live windows of the class, because
// UnregisterClassW refuses while it is above zero.
struct WindowClass {
    WNDCLASSEXW info{};
    HCURSOR cursor = nullptr;
    int windows = 0;
};

std::map<std::u16string, WindowClass> g_classes;
// Membership in this list is what makes a handle valid: StateOf rejects any handle that is not in
// it.
std::vector<HWND> g_windows; // live, in creation order
// At most one destroyed window is kept here. g_parkedId is its SDL id, or 0 when nothing is
// parked.
SDL_Window* g_parked = nullptr;
uint32_t g_parkedId = 0;
bool g_captureBoxes = false;
std::string g_lastBox;
// The addresses of these two objects serve as handles: g_richEdit stands for a loaded module,
// g_arrow for icons and cursors.
HICON__ g_richEdit{20};
HICON__ g_arrow{32512};

// A popup at least as large as the desktop of display 0 counts as full screen. On a 1920x1080
// desktop a 1920x1080 popup qualifies and a 1920x1040 one does not. If the desktop mode cannot be
// read, the window is treated as windowed.
bool IsFullscreenRequest(DWORD style, int width, int height) {
    SDL_DisplayMode mode{};
    if ((style & WS_POPUP) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return false;
    }
    return width >= mode.w && height >= mode.h;
}

// Calls the window procedure directly, past the message queue, and returns its answer. A dead
// handle gives 0. The procedure may destroy the window, so a state pointer fetched before the call
// may be stale after it.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowState* state = StateOf(window);
    if (state == nullptr || state->proc == nullptr) {
        return 0;
    }
    return state->proc(window, message, wParam, lParam);
}

// Sizes are in pixels, the same unit GetClientRect reports. A minimised window is reported as 0 x
// 0 without asking SDL.
void SendSize(HWND window, WPARAM kind) {
    int w = 0, h = 0;
    if (kind != SIZE_MINIMIZED) {
        SDL_GetWindowSizeInPixels(CompatSdlWindow(window), &w, &h);
    }
    Send(window, WM_SIZE, kind, MAKELPARAM(w, h));
}

} // namespace

bool StartVideo() {
    // The shell minimises a full-screen window itself when it loses the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    g_pump.videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    return g_pump.videoUp;
}

// The handle is compared with the live list before it is dereferenced, so a destroyed or made-up
// handle yields null. The functions below rely on this as their validity check.
WindowState* StateOf(HWND window) {
    if (window == nullptr || std::find(g_windows.begin(), g_windows.end(), window) == g_windows.end()) {
        return nullptr;
    }
    return static_cast<WindowState*>(window->impl);
}

HWND NewestWindow() {
    return g_windows.empty() ? nullptr : g_windows.back();
}
// The result is a copy, so a caller can loop over it while message handlers create or destroy
// windows.
std::vector<HWND> LiveWindows() {
    return g_windows;
}

// Live windows are matched first. An id that is neither live nor parked, 0 included, falls back to
// the newest window, which may be null.
HWND WindowForSdlId(uint32_t id) {
    for (HWND w : g_windows) {
        if (static_cast<WindowState*>(w->impl)->sdlId == id) {
            return w;
        }
    }
    if (id != 0 && id == g_parkedId) {
        return nullptr; // a hidden, destroyed window: its late events go nowhere
    }
    return NewestWindow();
}

std::string ToUtf8(const char16_t* text) {
    std::string out;
    if (text == nullptr) {
        return out;
    }
    for (const char16_t* p = text; *p != 0; ++p) {
        uint32_t c = *p;
        // Reading p[1] stays in bounds: at worst it is the terminator, which fails the
        // low-surrogate test. Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(p[1]) - 0xDC00);
            ++p;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner becomes the replacement character, so the output
            // remains valid UTF-8.
            c = 0xFFFD;
        }
        compat_files::AppendUtf8(out, c);
    }
    return out;
}

std::u16string FromUtf8(const char* text) {
    std::u16string out;
    if (text == nullptr) {
        return out;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        uint32_t c = *p;
        // Number of continuation bytes the lead byte announces. A stray continuation byte or a
        // lead of F8 and above gives -1 and is replaced on its own.
        int extra = c < 0x80             ? 0
                    : (c & 0xE0) == 0xC0 ? 1
                    : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3
                                         : -1;
        if (extra < 0) {
            out += u'\xFFFD';
            ++p;
            continue;
        }
        // Keeps the payload bits of the lead byte: the mask is 0x1F for one continuation byte,
        // 0x0F for two and 0x07 for three.
        c &= extra == 0 ? 0x7F : (0x3F >> extra);
        int i = 1;
        for (; i <= extra; ++i) {
            // The terminating zero also fails this test, so a sequence cut off at the end of the
            // text never reads past it.
            if ((p[i] & 0xC0) != 0x80) {
                break;
            }
            c = (c << 6) | (p[i] & 0x3F);
        }
        // Rejects truncated and overlong forms, values above 0x10FFFF and encoded surrogates. C0
        // 80 decodes to 0, which is below 0x80, so it becomes one replacement character.
        if (i <= extra || (extra == 1 && c < 0x80) || (extra == 2 && c < 0x800) ||
            (extra == 3 && c < 0x10000) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += u'\xFFFD';
            // After a broken sequence, i is the index of the byte that did not fit, so that byte
            // is decoded afresh: E2 41 gives a replacement character and then 'A'.
            p += i;
            continue;
        }
        p += extra + 1;
        compat_files::AppendUtf16(out, c);
    }
    return out;
}

} // namespace win32compat

using namespace win32compat;

// A name can be registered once; a second attempt fails and leaves the first class unchanged.
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        windowClass->lpfnWndProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string name(windowClass->lpszClassName);
    if (g_classes.count(name) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClass& c = g_classes[name];
    c.info = *windowClass;
    c.info.lpszClassName = nullptr; // the key keeps the name; the caller's buffer may go
    c.info.lpszMenuName = nullptr;
    c.cursor = windowClass->hCursor;
    // Classes are looked up by name, so the atom mainly signals success by being non-zero. The
    // first class gets 0xC001.
    return static_cast<ATOM>(0xC000 + (g_classes.size() & 0x3FFF));
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    auto it = className ? g_classes.find(className) : g_classes.end();
    if (it == g_classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    if (it->second.windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    g_classes.erase(it);
    return TRUE;
}

// Runs in a fixed order: find the class, work out the client area, take or create the SDL window,
// register the state, then send WM_GETMINMAXINFO, WM_CREATE and WM_SIZE, and show the window last.
// The messages need the registered state, and the handler sees WM_CREATE before its first WM_SIZE.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto cls = className ? g_classes.find(className) : g_classes.end();
    if (cls == g_classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (!EnsureVideo()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bool fullscreen = IsFullscreenRequest(style, width, height);
    RECT frame{0, 0, 0, 0};
    // Starting from an empty rectangle, this leaves the frame thickness on each side, with left
    // and top negative. Win32 sizes include the frame and SDL sizes do not: with a caption and a 3
    // pixel border, 646x509 becomes a 640x480 client area, and its origin moves by +3 and +26.
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    int clientW = std::max(1, width - (frame.right - frame.left));
    int clientH = std::max(1, height - (frame.bottom - frame.top));
    int clientX = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x - frame.left;
    // x alone decides on default placement; y is ignored when x is CW_USEDEFAULT.
    int clientY = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y - frame.top;
    std::string title = ToUtf8(windowName);

    SDL_Window* sdl = nullptr;
    // Reusing the parked window means bringing its mode, border, geometry and title in line with
    // the new request, since they still carry the values of the destroyed window.
    if (g_parked != nullptr) {
        sdl = g_parked;
        g_parked = nullptr;
        g_parkedId = 0;
        SDL_SetWindowFullscreen(sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        SDL_SetWindowBordered(sdl, (style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
        // In desktop full screen the display dictates size and position, so they are set for
        // windowed mode alone.
        if (!fullscreen) {
            SDL_SetWindowSize(sdl, clientW, clientH);
            SDL_SetWindowPosition(sdl, clientX, clientY);
        }
        SDL_SetWindowTitle(sdl, title.c_str());
    } else {
        // The Direct3D stand-in creates an OpenGL 2.1 compatibility context on this window.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        // Created hidden so that nothing appears until ShowWindow runs, after the window procedure
        // has handled WM_CREATE.
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
        if (fullscreen) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        } else if ((style & WS_CAPTION) == 0) {
            flags |= SDL_WINDOW_BORDERLESS;
        }
        if (style & WS_THICKFRAME) {
            flags |= SDL_WINDOW_RESIZABLE;
        }
        // SDL reads the GL attributes while creating the window, so they must be set before this
        // call. On failure there is nothing to undo, because no handle or state exists yet.
        sdl = SDL_CreateWindow(title.c_str(), clientX, clientY, clientW, clientH, flags);
        if (sdl == nullptr) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }

    HWND window = CompatAdoptSdlWindow(sdl);
    auto* state = new WindowState;
    state->proc = cls->second.info.lpfnWndProc;
    state->className = cls->first;
    state->title = windowName ? windowName : u"";
    state->style = style;
    state->exStyle = exStyle;
    state->fullscreen = fullscreen;
    state->sdlId = SDL_GetWindowID(sdl);
    // The state owns this menu handle, and DestroyWindow deletes it. The link back to the window
    // lets AppendMenuW find the state.
    state->menu = new HMENU__{window};
    window->impl = state;
    // Must precede the first Send, which finds the state through this list. The class count goes
    // up here too, so that DestroyWindow balances it if WM_CREATE fails.
    g_windows.push_back(window);
    ++cls->second.windows;
    if (exStyle & WS_EX_TOPMOST) {
        SDL_SetWindowAlwaysOnTop(sdl, SDL_TRUE);
    }

    // The procedure may overwrite these defaults. Track sizes include the frame, so it is
    // subtracted before SDL gets them: a minimum width of 326 with 6 pixels of frame becomes 320.
    // An untouched minimum of 0 ends up as 1.
    MINMAXINFO limits{};
    limits.ptMaxTrackSize = POINT{16384, 16384};
    Send(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    if (!fullscreen) {
        LONG fw = frame.right - frame.left, fh = frame.bottom - frame.top;
        SDL_SetWindowMinimumSize(sdl, std::max(1, limits.ptMinTrackSize.x - fw),
                                 std::max(1, limits.ptMinTrackSize.y - fh));
        SDL_SetWindowMaximumSize(sdl, std::max(1, limits.ptMaxTrackSize.x - fw),
                                 std::max(1, limits.ptMaxTrackSize.y - fh));
    }

    // The fields run height, width, y, x, the reverse of the parameter order. They carry the
    // caller's original values, not the converted client geometry.
    CREATESTRUCTW create{param,      instance, menu,   parent, height, width, y, x, static_cast<LONG>(style),
                         windowName, nullptr,  exStyle};
    // A result of -1 from WM_CREATE refuses the window. DestroyWindow then does the full teardown,
    // WM_DESTROY included, and the error is set afterwards so that the teardown cannot overwrite
    // it.
    if (Send(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SendSize(window, SIZE_RESTORED);
    if (style & WS_VISIBLE) {
        ShowWindow(window, SW_SHOW);
    }
    return window;
}

// The handle stays live until WM_DESTROY has returned, so the procedure can still query its
// window. After that the state and the handle are released, and no caller may use either.
BOOL DestroyWindow(HWND window) {
    WindowState* state = StateOf(window);
    if (state == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A WM_DESTROY handler that calls DestroyWindow again lands here and succeeds without a second
    // teardown.
    if (state->destroying) {
        return TRUE;
    }
    state->destroying = true;
    SDL_Window* sdl = window->sdl;
    SDL_HideWindow(sdl);
    SetActive(window, false);
    Send(window, WM_DESTROY, 0, 0);

    // Done after WM_DESTROY so that messages posted or timers started by that handler are covered
    // as well.
    DropMessagesFor(window);
    DropTimersFor(window);
    // The position is looked up only now, because handlers may have changed the list while
    // WM_DESTROY ran.
    g_windows.erase(std::find(g_windows.begin(), g_windows.end(), window));
    auto cls = g_classes.find(state->className);
    if (cls != g_classes.end()) {
        --cls->second.windows;
    }
    // The first destroyed window is parked, and a second one destroyed while the place is taken is
    // really freed. Always-on-top must be cleared before parking because CreateWindowExW turns it
    // on when asked but never off.
    if (g_parked == nullptr) {
        SDL_SetWindowFullscreen(sdl, 0);
        SDL_SetWindowAlwaysOnTop(sdl, SDL_FALSE);
        g_parked = sdl;
        g_parkedId = state->sdlId;
    } else {
        SDL_DestroyWindow(sdl);
    }
    delete state->menu;
    delete state;
    window->impl = nullptr;
    window->sdl = nullptr;
    CompatReleaseWindowHandle(window);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    return StateOf(window) != nullptr;
}

// The return value is the earlier visibility, not success: showing a hidden window returns FALSE.
BOOL ShowWindow(HWND window, int command) {
    WindowState* state = StateOf(window);
    if (state == nullptr) {
        return FALSE;
    }
    BOOL wasVisible = state->visible ? TRUE : FALSE;
    SDL_Window* sdl = window->sdl;
    switch (command) {
        case SW_HIDE:
            SDL_HideWindow(sdl);
            state->visible = false;
            SetActive(window, false);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            SDL_MinimizeWindow(sdl);
            state->visible = true;
            // WM_SIZE goes out on the change alone, not on repeated minimise calls. The flag is
            // set first, so a handler that calls GetClientRect already gets an empty rectangle.
            if (!state->minimized) {
                state->minimized = true;
                SendSize(window, SIZE_MINIMIZED);
            }
            // A minimised window gives up the activation (Windows activates the next window).
            SetActive(window, false);
            break;
        default: // SW_SHOWNORMAL, SW_SHOW, SW_RESTORE
            SDL_ShowWindow(sdl);
            // WM_SIZE is sent here only when leaving the minimised state; showing a normal window
            // does not repeat it.
            if (state->minimized) {
                SDL_RestoreWindow(sdl);
                state->minimized = false;
                SendSize(window, SIZE_RESTORED);
            }
            state->visible = true;
            SDL_RaiseWindow(sdl);
            SetActive(window, true);
            break;
    }
    return wasVisible;
}

// Checks the handle and sends no paint message.
BOOL UpdateWindow(HWND window) {
    return StateOf(window) != nullptr ? TRUE : FALSE;
}

HWND SetActiveWindow(HWND window) {
    HWND previous = nullptr;
    // The active window is looked up before SetActive runs, since that call can change the flags
    // being read.
    for (HWND w : g_windows) {
        if (static_cast<WindowState*>(w->impl)->active) {
            previous = w;
        }
    }
    if (StateOf(window) != nullptr) {
        SDL_RaiseWindow(window->sdl);
        SetActive(window, true);
    }
    return previous;
}

BOOL IsIconic(HWND window) {
    WindowState* state = StateOf(window);
    return state != nullptr && state->minimized ? TRUE : FALSE;
}

// Takes outer frame coordinates and converts them to the client area in the same way as
// CreateWindowExW. A full-screen window ignores both move and resize.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    WindowState* state = StateOf(window);
    if (state == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    SDL_Window* sdl = window->sdl;
    // Of the insertAfter values, the two topmost constants have an effect; any other handle leaves
    // the stacking order as it is.
    if ((flags & SWP_NOZORDER) == 0) {
        if (insertAfter == HWND_TOPMOST) {
            SDL_SetWindowAlwaysOnTop(sdl, SDL_TRUE);
        } else if (insertAfter == HWND_NOTOPMOST) {
            SDL_SetWindowAlwaysOnTop(sdl, SDL_FALSE);
        }
    }
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, state->style, FALSE, state->exStyle);
    if ((flags & SWP_NOMOVE) == 0 && !state->fullscreen) {
        SDL_SetWindowPosition(sdl, x - frame.left, y - frame.top);
    }
    if ((flags & SWP_NOSIZE) == 0 && !state->fullscreen) {
        SDL_SetWindowSize(sdl, std::max(1, width - (frame.right - frame.left)),
                          std::max(1, height - (frame.bottom - frame.top)));
        // The size is read back from SDL, so the handler gets what the window really has, which
        // may differ from the request.
        SendSize(window, SIZE_RESTORED);
    }
    // Shows the window without activating it, unlike ShowWindow.
    if (flags & SWP_SHOWWINDOW) {
        SDL_ShowWindow(sdl);
        state->visible = true;
    }
    return TRUE;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    WindowState* state = StateOf(window);
    if (state == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    state->title = text ? text : u"";
    SDL_SetWindowTitle(window->sdl, ToUtf8(state->title.c_str()).c_str());
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    WindowState* state = StateOf(window);
    if (state == nullptr || rect == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    int w = 0, h = 0;
    // A minimised window has an empty client area, in line with the 0 x 0 that WM_SIZE reports for
    // it.
    if (!state->minimized) {
        SDL_GetWindowSizeInPixels(window->sdl, &w, &h);
    }
    *rect = RECT{0, 0, w, h};
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(rect, style, menu, 0);
}

// Grows a client rectangle to the outer frame. Menu and extended style have no influence. A thick
// frame with a caption adds 4 pixels left, right and below, and 4 + 23 = 27 above.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD) {
    if (rect == nullptr) {
        return FALSE;
    }
    int border = (style & WS_THICKFRAME) ? kThickFrame : ((style & WS_CAPTION) ? kDialogFrame : 0);
    // WS_CAPTION consists of two bits, so the full comparison matters: a style with just one of
    // them gets the border but no title bar height.
    int caption = (style & WS_CAPTION) == WS_CAPTION ? kCaption : 0;
    rect->left -= border;
    rect->right += border;
    rect->top -= border + caption;
    rect->bottom += border;
    return TRUE;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            SDL_DisplayMode mode{};
            if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
                return 0;
            }
            return index == SM_CXSCREEN ? mode.w : mode.h;
        }
        case SM_CYCAPTION:
            return kCaption;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return kDialogFrame;
        default:
            return 0;
    }
}

// Answers the work area query for display 0. SDL gives origin and size while RECT holds edges: y
// 30 with height 1050 becomes top 30 and bottom 1080.
BOOL SystemParametersInfoW(UINT action, UINT, LPVOID pvParam, UINT) {
    if (action != SPI_GETWORKAREA || pvParam == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SDL_Rect bounds{};
    if (!EnsureVideo() || SDL_GetDisplayUsableBounds(0, &bounds) != 0) {
        return FALSE;
    }
    *static_cast<RECT*>(pvParam) = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    return TRUE;
}

LONG ChangeDisplaySettingsW(DEVMODEW* mode, DWORD) {
    // Full screen is on the desktop mode, so the desktop mode never needs restoring.
    return mode == nullptr ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_BADMODE;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_SYSCOMMAND:
            // Windows uses the low four bits of a system command internally, so they are masked
            // off: 0xF063 still counts as SC_CLOSE. Closing goes through WM_CLOSE, which lets the
            // window procedure intercept it before DestroyWindow runs.
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                SendMessageW(window, WM_CLOSE, 0, 0);
            }
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        default:
            return 0;
    }
}

// With revert set, the added items are dropped and null is returned, as in Win32. Otherwise the
// caller gets the handle that AppendMenuW accepts.
HMENU GetSystemMenu(HWND window, BOOL revert) {
    WindowState* state = StateOf(window);
    if (state == nullptr) {
        return nullptr;
    }
    if (revert) {
        state->systemMenu.clear();
        return nullptr;
    }
    return state->menu;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) {
    WindowState* state = menu ? StateOf(menu->owner) : nullptr;
    if (state == nullptr || state->menu != menu) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MenuItem item;
    item.flags = flags;
    // Separators store id 0, the value Win32TestChooseSystemMenuItem refuses, so they cannot be
    // chosen.
    item.id = (flags & MF_SEPARATOR) ? 0 : id;
    if ((flags & MF_SEPARATOR) == 0 && text != nullptr) {
        item.text = text;
    }
    state->systemMenu.push_back(std::move(item));
    return TRUE;
}

int MessageBoxW(HWND window, LPCWSTR text, LPCWSTR caption, UINT) {
    std::string body = ToUtf8(text);
    // In capture mode the body text is kept and the box counts as confirmed at once, so a run does
    // not block on a dialog. The caption is not recorded.
    if (g_captureBoxes) {
        g_lastBox = body;
        return IDOK;
    }
    SDL_Window* parent = StateOf(window) ? window->sdl : nullptr;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, ToUtf8(caption).c_str(), body.c_str(), parent) !=
        0) {
        return 0;
    }
    return IDOK;
}

HMODULE LoadLibraryW(LPCWSTR name) {
    std::string n = ToUtf8(name);
    // Setting bit 0x20 turns ASCII capitals into small letters ('R' 0x52 becomes 'r' 0x72), so the
    // name matches in any case.
    std::transform(n.begin(), n.end(), n.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? c | 0x20 : c; });
    if (n == "riched20.dll") {
        // The About box shows plain text; there is no rich-text control to load.
        return reinterpret_cast<HMODULE>(&g_richEdit);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// There is no reference count; freeing the token changes nothing and can be repeated.
BOOL FreeLibrary(HMODULE module) {
    return module == reinterpret_cast<HMODULE>(&g_richEdit) ? TRUE : FALSE;
}

HICON LoadIconW(HINSTANCE, LPCWSTR) {
    return &g_arrow;
}
HCURSOR LoadCursorW(HINSTANCE, LPCWSTR) {
    return &g_arrow;
}

// The cursor belongs to the class, so the change applies to every window of that class. A return
// of 0 can mean an error or that no cursor was set before.
ULONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value) {
    WindowState* state = StateOf(window);
    auto cls = state ? g_classes.find(state->className) : g_classes.end();
    if (cls == g_classes.end() || index != GCL_HCURSOR) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto previous = reinterpret_cast<ULONG_PTR>(cls->second.cursor);
    cls->second.cursor = reinterpret_cast<HCURSOR>(value);
    return previous;
}

// With a window present, the position is its origin plus the mouse position recorded in its state,
// not a fresh query. ScreenToClient subtracts the same origin: a window at 100,50 with the mouse
// at 20,30 gives 120,80 and converts back to 20,30.
BOOL GetCursorPos(LPPOINT point) {
    if (point == nullptr) {
        return FALSE;
    }
    HWND window = NewestWindow();
    if (window == nullptr) {
        int x = 0, y = 0;
        if (EnsureVideo()) {
            SDL_GetGlobalMouseState(&x, &y);
        }
        *point = POINT{x, y};
        return TRUE;
    }
    WindowState* state = StateOf(window);
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window->sdl, &wx, &wy);
    *point = POINT{wx + state->lastMouseX, wy + state->lastMouseY};
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
    if (StateOf(window) == nullptr || point == nullptr) {
        return FALSE;
    }
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window->sdl, &wx, &wy);
    point->x -= wx;
    point->y -= wy;
    return TRUE;
}

// Succeeds only for an id that was added to the system menu. The command is posted, not sent, so
// the window procedure sees it once messages are pumped.
bool Win32TestChooseSystemMenuItem(HWND window, UINT id) {
    WindowState* state = StateOf(window);
    if (state == nullptr || id == 0) {
        return false;
    }
    for (const MenuItem& item : state->systemMenu) {
        if (item.id == id) {
            return PostMessageW(window, WM_SYSCOMMAND, id, 0) != FALSE;
        }
    }
    return false;
}

// Switching capture off keeps the last recorded text.
void Win32TestCaptureMessageBoxes(bool on) {
    g_captureBoxes = on;
}
// The pointer refers to the stored string and may become invalid when the next box is captured.
const char* Win32TestLastMessageBoxText() {
    return g_lastBox.c_str();
}
