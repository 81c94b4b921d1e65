// The shell driving cGame for real: window messages from synthetic SDL input reach a recording
// scene through the window procedure, the main loop makes the fixed step from the counter (on
// the test clock), deactivation stops the frames and pauses the output, a full-screen switch
// does not end the program, and a second instance ends at once.

#include "engine/platform/Shell.h"

#include "engine/base/Log.h"
#include "engine/base/Path.h"
#include "engine/core/Console.h"
#include "engine/core/Game.h"
#include "engine/core/LogSystem.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Device.h"
#include "engine/platform/ShellClient.h"
#include "engine/render/Font.h"
#include "engine/sound/SoundManager.h"

#include <d3d8_test.h>
#include <win32_test.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Event {
    int kind, value;
    bool operator==(const Event&) const = default;
};

struct Record {
    std::vector<Event> events;
    int ticks = 0;
    int updates = 0;
    std::vector<float> dts;
};

// Counts what cGame gives it; onUpdate runs inside Update (after the frame's dt was measured).
class RecordingScene : public oxa::cWidget {
public:
    RecordingScene(Record& r) : oxa::cWidget(cString(u"rec")), m_r(r) {}
    void Tick() override { ++m_r.ticks; }
    void Update(float dt) override {
        ++m_r.updates;
        m_r.dts.push_back(dt);
        if (onUpdate) {
            onUpdate();
        }
    }
    int OnEvent(int kind, int value) override {
        m_r.events.push_back(Event{kind, value});
        return 1;
    }
    std::function<void()> onUpdate;

private:
    Record& m_r;
};

std::u16string U(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}
cString WinForm(const std::string& posix) {
    std::string w = "Z:" + posix;
    for (char& c : w) {
        c = c == '/' ? '\\' : c;
    }
    return cString(U(w));
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The shell's start-up up to the loop, with the folders in a temporary place.
class LoopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = MainWindowProc;
        wc.lpszClassName = u"QuillmarshClass";
        RegisterClassExW(&wc);
        ASSERT_TRUE(DX8Create());
    }
    void SetUp() override {
        char tmpl[] = "/tmp/qm_loop_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        for (auto m : {ePathMacro::App, ePathMacro::Static}) {
            saved_.push_back(GetPathMacro(m));
        }
        SetPathMacro(ePathMacro::App, WinForm(root_ + "/app"));
        SetPathMacro(ePathMacro::Static, WinForm(root_ + "/data"));
        Win32TestResetQueue();
        cConsole::Register();
        game_ = new cGame();
        ASSERT_TRUE(CreateWindow(false));
        CompatD3D8ResetGlErrorCount();
        Pump();
        scene_ = new RecordingScene(record_);
        game_->SetFocus(cString(u"rec"));
        ASSERT_EQ(game_->GetFocused(), scene_);
        cGame::ResetAccumulator();
    }
    void TearDown() override {
        EXPECT_EQ(CompatD3D8GlErrorCount(), 0u) << "OpenGL errors during the test";
        Win32TestUseFakeClock(false);
        DestroyWindowAndDevice();
        delete game_;
        SetPathMacro(ePathMacro::App, saved_[0]);
        SetPathMacro(ePathMacro::Static, saved_[1]);
        fs::remove_all(root_);
    }

    std::string root_;
    std::vector<cString> saved_;
    cGame* game_ = nullptr;
    RecordingScene* scene_ = nullptr;
    Record record_;
};

TEST_F(LoopTest, InputReachesTheSceneThroughTheWindowProcedure) {
    ASSERT_TRUE(Win32TestPushButton(3, true, 4, 2));
    ASSERT_TRUE(Win32TestPushButton(3, false, 4, 2));
    ASSERT_TRUE(Win32TestPushMotion(700, 500));
    ASSERT_TRUE(Win32TestPushButton(1, true, 10, 20));
    ASSERT_TRUE(Win32TestPushButton(2, false, 10, 20));
    ASSERT_TRUE(Win32TestPushKey("A", true));
    ASSERT_TRUE(Win32TestPushText("a"));
    ASSERT_TRUE(Win32TestPushKey("Return", true)); // TranslateMessage adds the character 13
    Pump();
    std::vector<Event> want = {
        {oxa::seButtonDown, 2}, {oxa::seButtonUp, 2},        {oxa::seMouseMove, 32768700},
        {oxa::seButtonDown, 0}, {oxa::seButtonUp, 1},        {oxa::seKeyDown, 'A'},
        {oxa::seChar, 'a'},     {oxa::seKeyDown, VK_RETURN}, {oxa::seChar, 13},
    };
    EXPECT_EQ(record_.events, want);
}

TEST_F(LoopTest, GraveAccentOpensTheConsoleInsteadOfReachingTheScene) {
    ASSERT_TRUE(Win32TestPushText("`"));
    ASSERT_TRUE(Win32TestPushText("b"));
    Pump();
    // The console takes the toggle; "b" is not taken while it is still closed (no font slides it).
    ASSERT_EQ(record_.events.size(), 1u);
    EXPECT_EQ(record_.events[0], (Event{oxa::seChar, 'b'}));
}

TEST_F(LoopTest, FixedStepFromTheCounterOnTheTestClock) {
    // Sixty frames of 1/60 s after a first frame of 0 s make thirty fixed steps.
    Win32TestUseFakeClock(true);
    scene_->onUpdate = [this] {
        if (record_.updates == 61) {
            PostQuitMessage(0);
        }
        Win32TestAdvanceClock(16'666'667);
    };
    RunMainLoop();
    EXPECT_EQ(record_.updates, 61);
    EXPECT_EQ(record_.ticks, 30);

    // A frame of 0.1 s makes exactly one step and keeps just under one step, so a following
    // frame of 1 ms steps again.
    record_ = Record{};
    cGame::ResetAccumulator();
    scene_->onUpdate = [this] {
        if (record_.updates == 2) {
            EXPECT_EQ(record_.ticks, 1);
            EXPECT_FLOAT_EQ(cGame::GetAccumulator(), 0.0333333276f);
        }
        if (record_.updates == 3) {
            PostQuitMessage(0);
        }
        Win32TestAdvanceClock(record_.updates == 1 ? 100'000'000 : 1'000'000);
    };
    RunMainLoop();
    EXPECT_EQ(record_.ticks, 2);
}

TEST_F(LoopTest, FpsTimerCountsDrawnFramesTwicePerSecond) {
    Win32TestUseFakeClock(true);
    UINT_PTR timer = SetTimer(nullptr, 0, 500, FpsTimerProc);
    scene_->onUpdate = [&] {
        if (record_.updates == 40) {
            PostQuitMessage(0);
        }
        Win32TestAdvanceClock(20'000'000); // 50 frames per second
    };
    RunMainLoop();
    KillTimer(nullptr, timer);
    // The timer went off once, after about 25 frames of 20 ms (the first, refused while the new
    // device is checked, is not drawn): fps = frames counted x 2.
    EXPECT_EQ(game_->fps % 2, 0);
    EXPECT_GE(game_->fps, 44);
    EXPECT_LE(game_->fps, 52);
    EXPECT_LT(game_->frameCount, 25) << "the count restarts at the tick";
}

void CALLBACK Script(HWND, UINT, UINT_PTR, DWORD);
std::function<void()> g_step;
void CALLBACK Script(HWND, UINT, UINT_PTR, DWORD) {
    if (g_step) {
        g_step();
    }
}

TEST_F(LoopTest, InactiveWindowMakesNoFramesAndPausesTheOutput) {
    int stage = 0;
    int updatesWhenLost = 0;
    int updatesWhileInactive = 0;
    bool pausedWhileInactive = false;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, Script);
    g_step = [&] {
        switch (stage++) {
            case 0:
                Win32TestPushWindowEvent(Win32TestWindowEvent::FocusLost);
                break;
            case 1:
                updatesWhenLost = record_.updates;
                break;
            case 2:
                updatesWhileInactive = record_.updates;
                pausedWhileInactive = IsShellInactive() && oxa::GetSoundManager() != nullptr &&
                                      oxa::GetSoundManager()->IsOutputPaused();
                Win32TestPushWindowEvent(Win32TestWindowEvent::FocusGained);
                break;
            case 3:
                PostQuitMessage(0);
                break;
        }
    };
    const int before = record_.updates;
    RunMainLoop();
    KillTimer(nullptr, timer);
    g_step = nullptr;
    EXPECT_GT(updatesWhenLost, before);
    EXPECT_EQ(updatesWhileInactive, updatesWhenLost);
    EXPECT_TRUE(pausedWhileInactive);
    EXPECT_FALSE(IsShellInactive());
    EXPECT_FALSE(oxa::GetSoundManager()->IsOutputPaused());
    EXPECT_GT(record_.updates, updatesWhileInactive);

    // With cGame's keep-running flag set, frames go on while inactive.
    game_->keepRunning = true;
    stage = 0;
    timer = SetTimer(nullptr, 0, 100, Script);
    g_step = [&] {
        switch (stage++) {
            case 0:
                Win32TestPushWindowEvent(Win32TestWindowEvent::FocusLost);
                break;
            case 1:
                updatesWhenLost = record_.updates;
                break;
            case 2:
                updatesWhileInactive = record_.updates;
                PostQuitMessage(0);
                break;
        }
    };
    RunMainLoop();
    KillTimer(nullptr, timer);
    g_step = nullptr;
    EXPECT_GT(updatesWhileInactive, updatesWhenLost);
}

TEST_F(LoopTest, CloseAndLogoffEndTheLoopButAFullScreenSwitchDoesNot) {
    // Switch: the old window's WM_DESTROY posts the quit message, which the drain discards.
    DestroyWindowAndDevice();
    ASSERT_TRUE(CreateWindow(true));
    EXPECT_TRUE(IsFullscreen());
    DestroyWindowAndDevice();
    ASSERT_TRUE(CreateWindow(false));
    EXPECT_FALSE(IsFullscreen());
    scene_->onUpdate = [this] {
        if (record_.updates == 3) {
            PostQuitMessage(0);
        }
    };
    RunMainLoop();
    EXPECT_EQ(record_.updates, 3) << "the switch must not leave a quit message behind";

    // Closing the window ends the loop and leaves the window to the shutdown.
    scene_->onUpdate = [this] {
        if (record_.updates == 5) {
            Win32TestPushWindowEvent(Win32TestWindowEvent::Close);
        }
    };
    RunMainLoop();
    EXPECT_TRUE(IsWindow(GetMainWindow()));

    // SIGTERM arrives as a logoff.
    scene_->onUpdate = [this] {
        if (record_.updates == 8) {
            Win32TestPushQuit();
        }
    };
    RunMainLoop();
    EXPECT_GE(record_.updates, 8);
}

TEST_F(LoopTest, AltTabAwayFromFullScreenMinimisesAndTheFirstDtBackIsSmall) {
    DestroyWindowAndDevice();
    ASSERT_TRUE(CreateWindow(true));
    Pump();
    ASSERT_NE(oxa::GetSoundManager(), nullptr);
    int stage = 0;
    size_t updatesAtReturn = 0;
    bool awayState = false;
    UINT_PTR timer = SetTimer(nullptr, 0, 150, Script);
    g_step = [&] {
        switch (stage++) {
            case 0:
                Win32TestPushWindowEvent(Win32TestWindowEvent::FocusLost);
                break;
            case 1:
                awayState = IsShellInactive() && IsIconic(GetMainWindow()) &&
                            oxa::GetSoundManager()->IsOutputPaused();
                break;
            case 2:
                updatesAtReturn = record_.dts.size();
                Win32TestPushWindowEvent(Win32TestWindowEvent::FocusGained);
                break;
            case 3:
                PostQuitMessage(0);
                break;
        }
    };
    RunMainLoop();
    KillTimer(nullptr, timer);
    g_step = nullptr;
    EXPECT_TRUE(awayState) << "minimised, inactive and the output paused";
    EXPECT_FALSE(IsIconic(GetMainWindow()));
    EXPECT_FALSE(oxa::GetSoundManager()->IsOutputPaused());
    ASSERT_GT(record_.dts.size(), updatesAtReturn);
    // Away for about 300 ms; the first frame back counts none of it.
    EXPECT_LT(record_.dts[updatesAtReturn], 0.1f);
}

TEST_F(LoopTest, AboutItemOpensTheAboutBox) {
    Win32TestCaptureMessageBoxes(true);
    ASSERT_TRUE(Win32TestChooseSystemMenuItem(GetMainWindow(), kAboutCommand));
    Pump();
    Win32TestCaptureMessageBoxes(false);
    EXPECT_NE(std::string(Win32TestLastMessageBoxText()).find("Quillmarsh"), std::string::npos);
}

TEST_F(LoopTest, OpenConsoleDrawsOverTheUpperHalf) {
    // An untextured font is enough: glyphs draw as plain quads.
    FontHandle font = GetOrCreateFont(cString(u"a_fontsystem14"));
    font->Init(cString(), cString(), 0, 16);
    font->AddGlyph(cString(u" "), 0, 0, 8, 16, 8, 0, 8);
    game_->SetFocus(cString(u"none")); // no scene: the frame shows the clear colour
    cConsole* console = cLog::Get()->GetConsole();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(console->OnChar(cConsole::kToggle));
    game_->frameTime = 1.0f;                  // slide all the way in one frame
    for (int frame = 0; frame < 3; ++frame) { // the first frames reset the new device
        if (Begin()) {
            game_->Render();
            End();
            SwapBuffers();
        }
    }
    EXPECT_EQ(console->Height(), 384.0f);
    std::vector<unsigned char> bgra;
    UINT w = 0, h = 0;
    ASSERT_TRUE(CompatD3D8ReadPresentedFrame(DX8GetDevice(), bgra, w, h));
    ASSERT_GT(w, 0u);
    auto pixel = [&](UINT x, UINT y) { return &bgra[(static_cast<size_t>(y) * w + x) * 4]; };
    // Lower half: the clear colour (0, 0.25, 0.25). Upper half: 220/255 black over it.
    const unsigned char* below = pixel(w / 2, h * 3 / 4);
    EXPECT_EQ(below[2], 0);
    EXPECT_NEAR(below[1], 63, 2);
    EXPECT_NEAR(below[0], 63, 2);
    const unsigned char* above = pixel(w / 2, h / 4);
    EXPECT_EQ(above[2], 0);
    EXPECT_NEAR(above[1], 63 * 35 / 255, 3);
    EXPECT_NEAR(above[0], 63 * 35 / 255, 3);
    console->ReleaseFont();
    GetFontRegistry().erase(cString(u"a_fontsystem14"));
}

TEST(ShellStart, SecondInstanceEndsAtOnceWithZero) {
    char tmpl[] = "/tmp/qm_lock_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Win32TestSetLockFolder(tmpl);
    HANDLE first = CreateMutexW(nullptr, FALSE, u"QuillmarshMutex");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 0);
    EXPECT_EQ(cGame::Get(), nullptr) << "nothing may start";
    EXPECT_EQ(GetMainWindow(), nullptr);
    CloseHandle(first);
    Win32TestSetLockFolder(nullptr);
    fs::remove_all(tmpl);
}

// What the game object saw of the shell when it was started and when it was deleted.
struct ClientLife {
    bool windowAtInit = false, gameAtInit = false, pointerShownAtInit = true;
    bool deleted = false, windowAtDelete = false;
    int inits = 0;
};
ClientLife g_life;

class RecordingClient : public cShellClient {
public:
    ~RecordingClient() override {
        g_life.deleted = true;
        g_life.windowAtDelete = GetMainWindow() != nullptr;
    }
    int InitApplication() override {
        ++g_life.inits;
        g_life.windowAtInit = GetMainWindow() != nullptr;
        g_life.gameAtInit = cGame::Get() != nullptr;
        g_life.pointerShownAtInit = cGame::Get() && cGame::Get()->gui && cGame::Get()->gui->pointerShown;
        PostQuitMessage(0);
        return 7; // an error code: the shell goes on regardless
    }
};

TEST(ShellStart, GameObjectFromTheFactoryLivesWhileTheWindowExists) {
    char tmpl[] = "/tmp/qm_client_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl;
    Win32TestSetLockFolder(tmpl);
    const char* savedXdg = getenv("XDG_DATA_HOME");
    const std::string xdg = savedXdg ? savedXdg : "";
    setenv("XDG_DATA_HOME", (root + "/share").c_str(), 1);
    fs::create_directories(root + "/share/tarvendel/Quillmarsh/conf");
    {
        std::ofstream settings(root + "/share/tarvendel/Quillmarsh/conf/settings.lua", std::ios::binary);
        settings << "runWindowed = true\n";
    }
    g_life = ClientLife{};
    SetShellClientFactory(
        []() -> std::unique_ptr<cShellClient> { return std::make_unique<RecordingClient>(); });
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), 0);
    SetShellClientFactory(nullptr);
    EXPECT_EQ(g_life.inits, 1);
    EXPECT_TRUE(g_life.windowAtInit);
    EXPECT_TRUE(g_life.gameAtInit);
    EXPECT_FALSE(g_life.pointerShownAtInit) << "the shell hides the pointer before the game object";
    EXPECT_TRUE(g_life.deleted);
    EXPECT_TRUE(g_life.windowAtDelete) << "the game object goes before the window";
    EXPECT_EQ(GetMainWindow(), nullptr);
    EXPECT_EQ(cGame::Get(), nullptr);
    if (savedXdg) {
        setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    Win32TestSetLockFolder(nullptr);
    fs::remove_all(root);
}

} // namespace
