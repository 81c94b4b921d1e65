// The program's entry point and its main loop.

#include "engine/platform/Shell.h"
#include "engine/platform/Shell_local.h"

#include "engine/core/Console.h"
#include "engine/core/Game.h"
#include "engine/core/Path.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Device.h"
#include "engine/platform/ShellClient.h"
#include "engine/script/Script.h"

void CALLBACK FpsTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    if (cGame* game = cGame::Get()) {
        game->fps = game->frameCount * 2;
        game->frameCount = 0;
    }
}

void RunMainLoop() {
    ShellState& shell = Shell();
    LARGE_INTEGER frequency{};
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
        shell.frequency = frequency.QuadPart;
    }
    ResetFrameClock();
    MSG msg{};
    for (;;) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        const float dt = static_cast<float>(static_cast<double>(now.QuadPart - shell.lastCounter) /
                                            static_cast<double>(shell.frequency));
        shell.lastCounter = now.QuadPart;
        cGame* game = cGame::Get();
        if (game == nullptr) {
            continue;
        }
        if (shell.inactive && !game->keepRunning) {
            WaitMessage();
            ResetFrameClock(); // the time spent waiting is not counted
            continue;
        }
        const bool drawable = Begin();
        if (drawable) {
            game->Render();
            End();
        }
        game->Update(dt);
        if (drawable) {
            SwapBuffers();
        }
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"QuillmarshMutex");
    if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (mutex != nullptr) {
            CloseHandle(mutex);
        }
        return 0;
    }
    ShellState& shell = Shell();
    shell.instance = instance;
    SetShellTitle(cString(u"Quillmarsh"));
    LoadLibraryW(u"riched20.dll");
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    shell.frequency = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
    InitSystemPaths();

    shell.gameCursor = LoadCursorW(instance, MAKEINTRESOURCEW(105));
    shell.arrowCursor = LoadCursorW(nullptr, IDC_ARROW);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = 0;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(106));
    wc.hCursor = shell.gameCursor;
    wc.lpszClassName = u"QuillmarshClass";
    if (RegisterClassExW(&wc) == 0) {
        return 1;
    }
    if (!DX8Create()) {
        return 2;
    }

    cConsole::Register();
    auto* game = new cGame();
    bool windowed = false;
    GetRunWindowed(GetScriptState(), windowed);
    if (!CreateWindow(!windowed)) {
        return 3;
    }
    if (game->gui != nullptr) {
        game->gui->pointerShown = false;
    }
    const ShellClientFactory factory = GetShellClientFactory();
    cShellClient* client = factory != nullptr ? factory() : nullptr;
    if (client != nullptr) {
        client->InitApplication();
    }

    shell.timer = SetTimer(nullptr, 0, 500, FpsTimerProc);
    RunMainLoop();

    delete client; // before the window and the device go
    KillTimer(nullptr, shell.timer);
    shell.timer = 0;
    DestroyWindowAndDevice();
    delete game;
    DX8Destroy();
    CloseHandle(mutex);
    return 0;
}
