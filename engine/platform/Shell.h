#pragma once
// The Windows shell: the program's entry point, the main window with its window procedure, and
// the main loop that drives cGame. Everything runs on the one thread of the loop.
//
// Start-up order (WinMain): console control routine (SIGTERM, SIGINT and SIGHUP end the program
// cleanly from then on), path macros, single-instance mutex (beside the data), the per-user
// folders made private, title, "riched20.dll", counter frequency, window class, Direct3D, cGame,
// the main window with its device, the 500 ms frames-per-second timer, the loop. Every way out
// releases what was made. Exit codes: 0 normal end (also on a signal, and for a second
// instance), the others below, each with a line on stderr saying why.

#include <windows.h>

#include "engine/base/String.h"

constexpr int kExitNoWindowClass = 1; // the window class cannot be registered
constexpr int kExitNoDirect3D = 2;    // Direct3D 8 is not available
constexpr int kExitNoWindow = 3;      // the main window or its device cannot be created
constexpr int kExitNoLock = 4;        // the single-instance lock cannot be made
constexpr int kExitNoDataFolder = 5;  // no usable per-user data folder

// The program: see above. instance is kept for resources (there are none under the stand-in).
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

// Main window and device: full screen on the desktop size, or windowed with a 4:3 client area
// that fits the work area. True when both exist; on a device failure the window stays.
bool CreateWindow(bool fullscreen);
// Device textures saved to memory, device released, window destroyed, queue drained (so the quit
// message that WM_DESTROY posts does not end the program during a full-screen switch).
void DestroyWindowAndDevice();

// The pointer in client pixels of the main window (y down).
void GetCursorClientPos(int& x, int& y);
// Whether the left Control key is held now.
bool IsLeftCtrlDown();
// The ISO 639 name of the user's language ("de"), UTF-8, cut at the first "-"; "en" when the
// platform gives none. A process-wide buffer, valid until the next call.
const char* GetUserLanguage();
// The 500 ms timer: cGame's frames per second = frames counted x 2, count reset (nothing while
// cGame does not exist).
void CALLBACK FpsTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
// The window procedure of "QuillmarshClass".
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The main loop until WM_QUIT: every pending message first, then one frame (or, while inactive
// and cGame's keep-running flag is clear, a wait for the next message). dt comes from the
// high-resolution counter; the first frame measures from the call.
void RunMainLoop();

// The window rectangle (screen pixels) of the windowed mode. Starts from a 1024 x 768 client
// area; when the window does not fit the work area's right or bottom coordinate, the client area
// shrinks to 4:3 along the larger overflow (less twice the dialog frame, and the caption for the
// height). frame: what AdjustWindowRectEx adds to an empty rectangle (left and top negative).
// Centred on the work area's right and bottom coordinates, divided with truncation.
struct WindowPlacement {
    int x, y, width, height;
};
WindowPlacement FitWindowedRect(const RECT& workArea, const RECT& frame, int dialogFrameHeight,
                                int captionHeight);

// Shell state read by other parts.
HWND GetMainWindow();
bool IsFullscreen();
bool IsShellInactive();
// The title ("Quillmarsh" at start; at most 254 units kept), also shown on the main window.
void SetShellTitle(const cString& title);
const char16_t* GetShellTitle();
// The About text shown by WM_SYSCOMMAND 1001.
cString GetAboutText();

// Command id of the "&About" item of the system menu.
constexpr UINT kAboutCommand = 1001;
