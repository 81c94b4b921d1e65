// The window procedure of the main window: Windows messages into cGame calls, activation,
// resizing, the About box, and the system commands a full-screen game must swallow.

#include "engine/platform/Shell.h"
#include "engine/platform/Shell_local.h"

#include "engine/core/Game.h"
#include "engine/platform/Device.h"
#include "engine/sound/SoundManager.h"

#include <bass.h>

namespace {

// Goes through the sound manager when there is one, so that it knows about the pause; otherwise
// BASS is paused or started directly.
void PauseOutput(bool paused) {
    if (oxa::cSoundManager* sound = oxa::GetSoundManager()) {
        sound->SetOutputPaused(paused);
    } else if (paused) {
        BASS_Pause();
    } else {
        BASS_Start();
    }
}

// Losing activation marks the shell inactive first, which lets the main loop stop drawing and wait
// unless cGame keeps running. Gaining it undoes the steps and clears the flag last, after window,
// cursor, sound and clock are ready.
void OnActivate(HWND window, bool active) {
    ShellState& shell = Shell();
    if (!active) {
        shell.inactive = true;
        PauseOutput(true);
        if (shell.fullscreen) {
            ShowWindow(window, SW_MINIMIZE);
            // A null mode returns the display to the desktop settings stored in the registry.
            ChangeDisplaySettingsW(nullptr, 0);
        }
        SetClassLongPtrW(window, GCL_HCURSOR, reinterpret_cast<LONG_PTR>(shell.arrowCursor));
        return;
    }
    if (shell.fullscreen) {
        if (IsIconic(window)) {
            ShowWindow(window, SW_RESTORE);
        }
        // Back on top at the screen origin; SWP_NOSIZE makes the two zero sizes ignored.
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE);
    }
    SetClassLongPtrW(window, GCL_HCURSOR, reinterpret_cast<LONG_PTR>(shell.gameCursor));
    PauseOutput(false);
    // Time spent away must not arrive as one huge dt in the next Update.
    ResetFrameClock();
    shell.inactive = false;
}

// The cast through SHORT keeps the sign: a low word of 0xFFFB becomes -5, not 65531. Coordinates
// left of or above the client area can be negative.
int X(LPARAM lParam) {
    return static_cast<int>(static_cast<SHORT>(LOWORD(lParam)));
}
int Y(LPARAM lParam) {
    return static_cast<int>(static_cast<SHORT>(HIWORD(lParam)));
}

} // namespace

// A case that breaks still goes on to DefWindowProcW; one that returns keeps the message from it.
// cGame may not exist when a message arrives, hence the null tests.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    cGame* game = cGame::Get();
    switch (message) {
        case WM_DESTROY:
            PostQuitMessage(0);
            break;
        case WM_SIZE:
            if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
                // A 0 x 0 size is kept from cGame, but the device check below is still requested.
                if (game != nullptr && (LOWORD(lParam) != 0 || HIWORD(lParam) != 0)) {
                    game->OnResize(LOWORD(lParam), HIWORD(lParam));
                }
                DX8RequestDeviceCheck(true);
            }
            break;
        case WM_ACTIVATE:
            // Only the low word holds the activation state; the high word tells whether the window
            // is minimized.
            OnActivate(window, LOWORD(wParam) != WA_INACTIVE);
            break;
        case WM_CLOSE:
            PostQuitMessage(0);
            // Default handling would destroy the window at once. Returning here leaves it alive
            // until the loop has ended and the shutdown releases things in order.
            return 0;
        case WM_ERASEBKGND:
            // Nonzero reports the background as erased, so nothing is painted over the picture
            // between frames.
            return 1;
        case WM_ENDSESSION:
            PostQuitMessage(0);
            break;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = POINT{320, 240};
            info->ptMaxTrackSize = POINT{2048, 2048};
            break;
        }
        case WM_DISPLAYCHANGE:
            DX8RequestDeviceCheck(false);
            break;
        case WM_KEYDOWN:
            if (game != nullptr) {
                game->OnKeyDown(static_cast<int>(wParam));
            }
            break;
        case WM_CHAR:
            if (game != nullptr) {
                game->OnChar(static_cast<int>(wParam & 0xFFFF));
            }
            break;
        case WM_SYSCOMMAND:
            // Compared unmasked: 1001 is 0x3E9, and the mask below would turn it into 0x3E0.
            if (wParam == kAboutCommand) {
                MessageBoxW(window, GetAboutText().c_str(), u"About", MB_OK | MB_ICONINFORMATION);
                return 0;
            }
            // Windows uses the low four bits of a system command internally, so they are cleared
            // before comparing.
            switch (wParam & 0xFFF0) {
                case SC_KEYMENU:
                case SC_SCREENSAVE:
                case SC_MONITORPOWER:
                    return 0;
                default:
                    break;
            }
            break;
        case WM_MOUSEMOVE:
            if (game != nullptr) {
                game->OnMouseMove(X(lParam), Y(lParam));
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
            if (game != nullptr) {
                int button = message == WM_LBUTTONDOWN ? 0 : message == WM_MBUTTONDOWN ? 1 : 2;
                game->OnMouseDown(X(lParam), Y(lParam), button);
            }
            break;
        case WM_LBUTTONUP:
        case WM_MBUTTONUP:
        case WM_RBUTTONUP:
            if (game != nullptr) {
                int button = message == WM_LBUTTONUP ? 0 : message == WM_MBUTTONUP ? 1 : 2;
                game->OnMouseUp(X(lParam), Y(lParam), button);
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
