// The program's entry point and its main loop.

#include "engine/platform/Shell.h"
#include "engine/platform/Shell_local.h"

#include "engine/base/Path.h"
#include "engine/core/Console.h"
#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/io/FileSystem.h"
#include "engine/platform/Device.h"
#include "engine/platform/ShellClient.h"
#include "engine/script/Script.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {

// Set by the console control routine, which runs inside a signal handler.
std::atomic<bool> g_endRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// SIGTERM, SIGINT, SIGHUP (or their Windows events): a script that runs now stops at once, the
// start-up goes no further than it must, and the main loop sees the end of the session.
BOOL WINAPI OnConsoleCtrl(DWORD) {
    g_endRequested.store(true);
    InterruptScripts();
    return TRUE;
}

// Why the program ends early, for whoever started it: there may be no log to read yet.
void SayOnStderr(const cString& text) {
    std::fprintf(stderr, "Quillmarsh: %s\n", text.ToUtf8());
}

cString DataFolderText() {
    WCHAR folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) {
        return cString(u"the per-user data folder");
    }
    return cString(folder);
}

// The folders of ours, before anything is read from them or written to them: the program's own
// (GetOwnFolders) and the folders directly in "{AppPath}". Scripts are not run from a folder that
// stays open to others (RunUserScript checks again and logs why).
void SecureAppFolders() {
    std::vector<cPath> folders;
    for (const cString& own : GetOwnFolders()) {
        folders.emplace_back(own);
    }
    cFileSystem search;
    for (cPath entry = search.FindFirst(cPath(GetPathMacro(ePathMacro::App))); !entry.GetFull().IsEmpty();
         entry = search.FindNext()) {
        if (search.FoundIsFolder()) {
            folders.push_back(entry);
        }
    }
    cString problem;
    for (const cPath& folder : folders) {
        if (!cFileSystem().MakeFolderPrivate(folder, problem)) {
            SayOnStderr(FormatString(u"%s: %s; no script will be run from it", folder.GetFull(), problem));
        }
    }
}

// What the start-up made, released in reverse order on every way out of WinMain.
struct StartUp {
    HINSTANCE instance = nullptr;
    HANDLE mutex = nullptr;
    HMODULE richEdit = nullptr;
    bool classRegistered = false;
    bool direct3d = false;
    std::unique_ptr<cGame> game;
    bool windowTried = false;
    std::unique_ptr<cShellClient> client;

    StartUp() { SetConsoleCtrlHandler(OnConsoleCtrl, TRUE); }
    ~StartUp() {
        client.reset(); // before the window and the device go
        ShellState& shell = Shell();
        if (shell.timer != 0) {
            KillTimer(nullptr, shell.timer);
            shell.timer = 0;
        }
        if (windowTried) {
            DestroyWindowAndDevice(); // also what a failed CreateWindow left
        }
        game.reset();
        if (direct3d) {
            DX8Destroy();
        }
        if (classRegistered) {
            UnregisterClassW(u"QuillmarshClass", instance);
        }
        if (richEdit != nullptr) {
            FreeLibrary(richEdit);
        }
        if (mutex != nullptr) {
            CloseHandle(mutex);
        }
        SetConsoleCtrlHandler(OnConsoleCtrl, FALSE);
    }
    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;
};

} // namespace

void CALLBACK FpsTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    if (cGame* game = cGame::Get()) {
        game->fps = game->frameCount * 2;
        game->frameCount = 0;
    }
}

// [[gnu::hot]] marks what runs on every frame, here and in the device and the stand-ins below
// it: the compiler keeps those functions together, so that a frame's own code, run between the
// driver's, comes back into the cache from few lines and pages.
[[gnu::hot]] void RunMainLoop() {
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
    // First of all, so that the signals that end a program end this one cleanly from here on.
    g_endRequested.store(false);
    StartUp run;
    run.instance = instance;

    // The lock lives beside the data it guards, so the data folder comes first; a folder that
    // cannot be had must never turn into one under the working folder.
    if (!InitSystemPaths()) {
        SayOnStderr(
            cString(u"no usable per-user data folder (XDG_DATA_HOME, or .local/share in the home folder)"));
        return kExitNoDataFolder;
    }
    run.mutex = CreateMutexW(nullptr, FALSE, u"QuillmarshMutex");
    if (run.mutex == nullptr) {
        const DWORD error = GetLastError();
        SayOnStderr(FormatString(u"the single-instance lock in %s cannot be made: %s", DataFolderText(),
                                 SystemErrorText(error)));
        return kExitNoLock;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        return 0; // another instance runs: end silently
    }
    SecureAppFolders();

    ShellState& shell = Shell();
    shell.instance = instance;
    SetShellTitle(cString(u"Quillmarsh"));
    run.richEdit = LoadLibraryW(u"riched20.dll");
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    shell.frequency = frequency.QuadPart > 0 ? frequency.QuadPart : 1;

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
        SayOnStderr(
            FormatString(u"the window class cannot be registered: %s", SystemErrorText(GetLastError())));
        return kExitNoWindowClass;
    }
    run.classRegistered = true;
    if (!DX8Create()) {
        SayOnStderr(cString(u"Direct3D 8 is not available (no usable display)"));
        return kExitNoDirect3D;
    }
    run.direct3d = true;

    cConsole::Register();
    run.game = std::make_unique<cGame>();
    if (g_endRequested.load()) {
        return 0; // asked to end while the settings ran: no window for nothing
    }
    bool windowed = false;
    GetRunWindowed(GetScriptState(), windowed);
    run.windowTried = true;
    if (!CreateWindow(!windowed)) {
        SayOnStderr(cString(u"the main window or its device cannot be created (see the log)"));
        return kExitNoWindow;
    }
    if (run.game->gui != nullptr) {
        run.game->gui->pointerShown = false;
    }
    const ShellClientFactory factory = GetShellClientFactory();
    run.client = factory != nullptr ? factory() : nullptr;
    if (run.client != nullptr) {
        run.client->InitApplication();
    }

    shell.timer = SetTimer(nullptr, 0, 500, FpsTimerProc);
    RunMainLoop();

    // run's destructor ends the run in the order of the shutdown: the game object first, while
    // the window and the device still exist.
    return 0;
}
