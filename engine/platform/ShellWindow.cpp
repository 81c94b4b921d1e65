// The main window with its device, and its removal for a switch between full screen and
// windowed.

#include "engine/platform/Shell.h"
#include "engine/platform/Shell_local.h"

#include "engine/base/Log.h"
#include "engine/gui/GuiDraw.h"
#include "engine/platform/Device.h"
#include "engine/render/Render.h"
#include "engine/render/Texture.h"

namespace {
// Has no sizing border or maximize box, so the user cannot drag the window to another size. The
// frame measurement and the window creation must use this same style, or the client area comes out
// wrong.
constexpr DWORD kWindowedStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
}

namespace {

// Adapts GetCursorClientPos, which takes int references, to the int32_t signature of the GUI
// host's callback.
void HostCursorPos(int32_t& x, int32_t& y) {
    int px = 0, py = 0;
    GetCursorClientPos(px, py);
    x = px;
    y = py;
}

} // namespace

bool CreateWindow(bool fullscreen) {
    // the GUI reaches the title and the pointer through its host
    gui::Host().setTitle = SetShellTitle;
    gui::Host().cursorPos = HostCursorPos;
    ShellState& shell = Shell();
    // Set before the window is shown, because the activation message sent then makes OnActivate
    // read it.
    shell.fullscreen = fullscreen;
    Log(eLogColor::Info, u"cGame", u"CreateWindow Started...");

    DWORD style = 0, exStyle = 0;
    WindowPlacement place{0, 0, 0, 0};
    if (fullscreen) {
        style = WS_POPUP;
        exStyle = WS_EX_TOPMOST;
        place = WindowPlacement{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    } else {
        style = kWindowedStyle;
        RECT work{0, 0, 0, 0};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        RECT frame{0, 0, 0, 0};
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
        place = FitWindowedRect(work, frame, GetSystemMetrics(SM_CYDLGFRAME), GetSystemMetrics(SM_CYCAPTION));
    }
    // Messages sent during creation reach MainWindowProc before this assignment, so that procedure
    // works with its own window argument rather than shell.window.
    shell.window = CreateWindowExW(exStyle, u"QuillmarshClass", shell.title, style, place.x, place.y,
                                   place.width, place.height, nullptr, nullptr, shell.instance, nullptr);
    if (shell.window == nullptr) {
        Log(eLogColor::Error, u"cGame", u"CreateWindowEx failed!");
        return false;
    }
    Log(eLogColor::Info, u"cGame", u"CreateWindowEx... Ok");
    HMENU menu = GetSystemMenu(shell.window, FALSE);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kAboutCommand, u"&About");

    ShowWindow(shell.window, SW_SHOWNORMAL);
    SetActiveWindow(shell.window);
    UpdateWindow(shell.window);
    Log(eLogColor::Info, u"cGame", u"Resizing and Updating Window... Ok");

    DX8SetWindow(shell.window, fullscreen);
    // On failure shell.window keeps its handle, which lets DestroyWindowAndDevice remove the
    // window later.
    if (!DX8CreateDevice()) {
        return false;
    }
    Log(eLogColor::Info, u"  cRender", u"Change viewport. Ok");
    if (cRender* render = GetRender()) {
        render->SetHardwareDefaults();
    }
    CreateAllDeviceTextures();
    return true;
}

void DestroyWindowAndDevice() {
    ShellState& shell = Shell();
    // Saving the textures' contents needs a live device, so this comes before DX8ReleaseDevice.
    DeleteAllDeviceTextures();
    if (cRender* render = GetRender()) {
        render->SetFullViewport(0, 0, 0, 0);
    }
    Log(eLogColor::Info, u"cRender", u"Render is Free");
    DX8ReleaseDevice();
    if (shell.window != nullptr) {
        DestroyWindow(shell.window);
        // Cleared so that a second call skips DestroyWindow and the title and pointer functions
        // stop using the dead handle.
        shell.window = nullptr;
    }
    Log(eLogColor::Info, u"cGame", u"DestroyWindow... Ok");
    MSG msg;
    // Messages are removed without being dispatched. A null window filter covers the whole thread,
    // which is what lets it catch the quit message, as that belongs to no window.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    Log(eLogColor::Info, u"cGame", u"Clear message's queue... Ok");
}
