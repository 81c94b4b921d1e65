#pragma once
// Window, messages, timer, clock, mutex, cursor, keyboard and locale calls of the stand-in
// (included by windows.h). Same names, types and meanings as the platform calls the shell
// makes; only what the shell uses is provided.
//
// Over SDL2: one SDL window per HWND with an OpenGL 2.1 compatibility context attribute set (the
// Direct3D stand-in creates the context). SDL events become posted WM_* messages when the
// queue is pumped (PeekMessageW, GetMessageW, WaitMessage). Messages that Windows sends
// synchronously (WM_CREATE, WM_GETMINMAXINFO, the first WM_SIZE, WM_ACTIVATE on show, WM_DESTROY,
// WM_QUERYENDSESSION / WM_ENDSESSION) go straight to the window procedure.
// Everything here belongs to the thread that created the first window (the main thread).
//
// Window frames: the stand-in pretends classic frame metrics (caption 23 px, dialog frame 3 px)
// so that AdjustWindowRectEx and the client-area arithmetic of the shell keep their meaning;
// the SDL window's drawable area is the client area.

// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_ENDSESSION 0x0016
#define WM_ACTIVATEAPP 0x001C
#define WM_GETMINMAXINFO 0x0024
#define WM_DISPLAYCHANGE 0x007E
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_USER 0x0400

// WM_ACTIVATE: LOWORD(wParam).
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
// WM_SIZE: wParam.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
// WM_SYSCOMMAND: wParam & 0xFFF0 for the system commands.
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_SCREENSAVE 0xF140
#define SC_MONITORPOWER 0xF170
// Mouse messages: wParam key flags.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// PeekMessageW.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// ShowWindow.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9

// Window styles.
#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_VISIBLE 0x10000000u
#define WS_CAPTION 0x00C00000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_EX_TOPMOST 0x00000008u
#define CW_USEDEFAULT (static_cast<int>(0x80000000u))

// SetWindowPos.
#define HWND_TOP (reinterpret_cast<HWND>(static_cast<intptr_t>(0)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-2)))
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOACTIVATE 0x0010u
#define SWP_SHOWWINDOW 0x0040u

// GetSystemMetrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8

// SystemParametersInfoW.
#define SPI_GETWORKAREA 0x0030

// Menus.
#define MF_STRING 0x0000u
#define MF_SEPARATOR 0x0800u

// Class cursor.
#define GCL_HCURSOR (-12)
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)

// MessageBoxW.
#define MB_OK 0x0000u
#define MB_ICONINFORMATION 0x0040u
#define IDOK 1

// ChangeDisplaySettingsW.
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_BADMODE (-2)

// Locale.
typedef DWORD LCID;
typedef DWORD LCTYPE;
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SISO639LANGNAME 0x0059u

// Virtual-key codes (the ones the stand-in produces; letters and digits are their ASCII
// upper-case codes).
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F10 0x79
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA      // ;:
#define VK_OEM_PLUS 0xBB   // =+
#define VK_OEM_COMMA 0xBC  // ,<
#define VK_OEM_MINUS 0xBD  // -_
#define VK_OEM_PERIOD 0xBE // .>
#define VK_OEM_2 0xBF      // /?
#define VK_OEM_3 0xC0      // `~
#define VK_OEM_4 0xDB      // [{
#define VK_OEM_5 0xDC      // backslash |
#define VK_OEM_6 0xDD      // ]}
#define VK_OEM_7 0xDE      // '"

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

struct DEVMODEW; // only the "restore the desktop mode" form (null) is supported

// Named mutex: an exclusive flock on a lock file "<name>.lock" in the per-user data folder (the
// folder SHGetFolderPathW answers for CSIDL_COMMON_APPDATA, made when missing), beside the data
// it guards; a symbolic link in its place is not followed. The kernel releases it when the process
// dies. A second holder gets a handle and GetLastError() == ERROR_ALREADY_EXISTS. NULL when the
// lock cannot be made, with the reason in GetLastError(): ERROR_PATH_NOT_FOUND (no usable data
// folder, or a file in the way), ERROR_ACCESS_DENIED, ERROR_WRITE_PROTECT, ERROR_DISK_FULL,
// ERROR_STOPPED_ON_SYMLINK, ERROR_FILENAME_EXCED_RANGE. Security attributes and initial ownership
// are ignored.
HANDLE CreateMutexW(LPVOID securityAttributes, BOOL initialOwner, LPCWSTR name);
// Closes handles made by CreateMutexW. Other handles: FALSE, ERROR_INVALID_HANDLE.
BOOL CloseHandle(HANDLE handle);

// Console control events. The signals that ask a program to end arrive as the events Windows
// sends for the same reasons: SIGINT CTRL_C_EVENT, SIGHUP CTRL_CLOSE_EVENT, SIGTERM
// CTRL_SHUTDOWN_EVENT. The routines (at most 8) run inside the signal handler, the last added
// first, and may only set lock-free atomic flags (Windows runs them on a thread of their own,
// which asks the same of them). When one answers TRUE the program goes on, and the message pump
// treats the event as the end of the session: WM_QUERYENDSESSION, then WM_ENDSESSION to every
// window, as soon as one exists. When none does, the signal ends the process as by default. While
// a routine is installed SDL leaves these signals alone and WaitMessage returns every 100 ms at
// the latest. Removing the last routine gives the signals their default action again. FALSE for
// a null routine or one that is not installed.
#define CTRL_C_EVENT 0
#define CTRL_BREAK_EVENT 1
#define CTRL_CLOSE_EVENT 2
#define CTRL_LOGOFF_EVENT 5
#define CTRL_SHUTDOWN_EVENT 6
typedef BOOL(WINAPI* PHANDLER_ROUTINE)(DWORD ctrlType);
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE routine, BOOL add);

// Modules: "riched20.dll" answers a placeholder handle (nothing is loaded); any other name
// NULL with ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryW(LPCWSTR name);
BOOL FreeLibrary(HMODULE module);

// Resources: placeholder handles, never NULL (there are no resources under the stand-in).
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// GCL_HCURSOR only: stores the window class's cursor and answers the previous one. The SDL
// pointer itself is not changed (there are no cursor resources).
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
ULONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value);

// Window classes, by name (exact UTF-16 comparison).
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// Creates the SDL window (hidden until ShowWindow unless WS_VISIBLE). A WS_POPUP window the size
// of the screen is full screen on the desktop mode; otherwise (x, y, width, height) is the
// window rectangle including the pretended frame, and the client area is what remains.
// Sends WM_GETMINMAXINFO, WM_CREATE (answer -1 fails the creation) and the first WM_SIZE.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Sends WM_DESTROY, closes the SDL window, drops the window's pending messages and timers.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// Answers whether the window was visible before. The first show of a window activates it
// (WM_ACTIVATEAPP, WM_ACTIVATE sent).
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
HWND SetActiveWindow(HWND window);
BOOL IsIconic(HWND window);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
int GetSystemMetrics(int index);
// SPI_GETWORKAREA only: the usable bounds of the first display (desktop minus panels).
BOOL SystemParametersInfoW(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni);
// Only the null mode (restore the desktop mode): DISP_CHANGE_SUCCESSFUL, nothing to do.
LONG ChangeDisplaySettingsW(DEVMODEW* mode, DWORD flags);

// Default handling: WM_CLOSE destroys the window, WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE,
// WM_QUERYENDSESSION answers TRUE; everything else 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The system menu: there is none under SDL. GetSystemMenu answers a per-window placeholder on
// which AppendMenuW records items; a recorded command is chosen only through the test hook
// Win32TestChooseSystemMenuItem (win32_test.h), which posts WM_SYSCOMMAND with its id.
HMENU GetSystemMenu(HWND window, BOOL revert);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);

// A modal SDL message box (text and caption as given); answers IDOK, or 0 when none can be
// shown (no display).
int MessageBoxW(HWND window, LPCWSTR text, LPCWSTR caption, UINT type);

// Message queue of the main thread. Pumping turns pending SDL events into messages:
//   keys -> WM_KEYDOWN / WM_KEYUP with the virtual-key code (auto-repeat: lParam bit 30 set),
//     WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is held and for F10;
//   text input -> one WM_CHAR per UTF-16 unit;
//   buttons -> WM_[LMR]BUTTON{DOWN,UP}, motion -> WM_MOUSEMOVE, lParam = client x | y << 16 (y down);
//   focus -> WM_ACTIVATEAPP + WM_ACTIVATE; size, minimise, restore -> WM_SIZE; close -> WM_CLOSE;
//   SDL_QUIT (SIGTERM, SIGINT) or a handled console control event -> a logoff:
//   WM_QUERYENDSESSION, then WM_ENDSESSION (sent).
// Order of answers: posted and input messages in arrival order, then WM_QUIT once
// PostQuitMessage was called (wParam its exit code), then WM_TIMER of a due timer.
BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// Waits for a message; FALSE for WM_QUIT.
BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
// Blocks until an SDL event arrives, a message is pending or a timer is due.
BOOL WaitMessage();
// Posts WM_CHAR 8, 9, 13 or 27 in front of the queue for WM_KEYDOWN of Backspace, Tab, Enter
// and Escape (text input brings every other character).
BOOL TranslateMessage(const MSG* msg);
// Calls the window procedure, or the TIMERPROC of a WM_TIMER whose lParam holds one.
LRESULT DispatchMessageW(const MSG* msg);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Timers, delivered through the queue as WM_TIMER on the main thread (no thread of their own).
// A null window with id 0 gets a fresh id. Measured on the performance counter's clock.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC callback);
BOOL KillTimer(HWND window, UINT_PTR id);

// High-resolution counter: nanoseconds of CLOCK_MONOTONIC (or of the test clock).
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Milliseconds on the same clock.
DWORD GetTickCount();

// Pointer: the last position the window saw (client pixels) plus the window's screen position.
BOOL GetCursorPos(LPPOINT point);
BOOL ScreenToClient(HWND window, LPPOINT point);
// Bit 0x8000 while the key is held, from the key events seen (VK_CONTROL, VK_LCONTROL, ...).
// Cleared when the window loses focus.
SHORT GetAsyncKeyState(int virtualKey);

// The user's language from LC_ALL, LC_MESSAGES or LANG (first one set and not empty), e.g.
// "de_DE.UTF-8" -> "de". LOCALE_SISO639LANGNAME only. Answers the units written including the
// terminator (the units needed when size is 0); 0 when there is no language ("C", "POSIX",
// nothing set) or the buffer is too small.
LCID GetUserDefaultLCID();
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
