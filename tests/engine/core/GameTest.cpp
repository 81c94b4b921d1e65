// The application core: fixed step, focus, modal counter, input routing and locale switching,
// with a scene that records what reaches it.

#include "engine/core/Game.h"

#include "engine/base/Log.h"
#include "engine/base/Path.h"
#include "engine/core/Console.h"
#include "engine/core/LogSystem.h"
#include "engine/gui/GUI.h"
#include "engine/gui/WindowFunction.h"
#include "engine/render/Render.h"
#include "engine/script/Script.h"

#include "engine/render/Texture.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drives a fresh cGame through its public calls and compares what its scenes, console and script
// globals received with exact expected values. RecordingScene writes the calls it gets into a
// Recorded, so a test reads that record instead of the scene itself. Scenes are made with plain
// new: construction registers them with the running core, which later deletes them. Each test
// therefore makes its records first, and the fixture keeps them alive past the core. Path macros
// and the console factory must be in place before the core is constructed, because construction
// already logs the paths and makes the console.
struct Recorded {
    std::vector<std::pair<int, int>> events;
    std::vector<float> updates;
    int ticks = 0, renders = 0, focus = 0, unfocus = 0;
    // Optional counter raised by the scene's destructor. Null means deletions are not counted, and
    // several records may point to the same counter.
    int* deleted = nullptr;
};

// Counts the draw events its window gets.
class DrawCounter : public oxa::cWindowFunction {
public:
    explicit DrawCounter(int& draws) : m_draws(draws) {}
    int32_t OnEvent(oxa::cWindow*, int32_t code, int32_t, int32_t) override {
        // Only code 1 is counted as a draw, so other events the window receives on being added or
        // shown leave the number unchanged.
        m_draws += code == 1 ? 1 : 0;
        return 0;
    }

private:
    int& m_draws;
};

class RecordingScene : public oxa::cWidget {
public:
    // The answer is what OnEvent returns for every event: 1 plays a scene that consumes input, the
    // default 0 one that lets it pass.
    RecordingScene(const char16_t* name, Recorded& r, int answer = 0)
        : cWidget(cString(name)), m_r(r), m_answer(answer) {}
    // Writes through the record, so the Recorded must still exist when the scene is deleted.
    ~RecordingScene() override {
        if (m_r.deleted != nullptr)
            ++*m_r.deleted;
    }
    void Render() override {
        ++m_r.renders;
        // The base class draws the GUI windows. Without this call the shown window in FocusRules
        // would never get its draw event.
        cWidget::Render();
    }
    // Ticks count the fixed steps, while Update below keeps the frame time it was given. Recording
    // both lets a test tell the two rates apart.
    void Tick() override { ++m_r.ticks; }
    void Update(float dt) override { m_r.updates.push_back(dt); }
    void OnFocus() override { ++m_r.focus; }
    void OnUnfocus() override { ++m_r.unfocus; }
    int OnEvent(int kind, int value) override {
        m_r.events.emplace_back(kind, value);
        return m_answer;
    }

private:
    Recorded& m_r;
    int m_answer;
};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = MakeTempFolder("qm_game");
        ASSERT_FALSE(m_dir.empty());
        m_savedApp = GetPathMacro(ePathMacro::App);
        m_savedStatic = GetPathMacro(ePathMacro::Static);
        // Neither "app" nor "data" is made here, so the core starts without any scripts of its
        // own. Tests that need data files create them below m_dir.
        SetPathMacro(ePathMacro::App, WinForm(m_dir + "/app"));
        SetPathMacro(ePathMacro::Static, WinForm(m_dir + "/data"));
        // The core's log system gets its console from this factory. Console() and CountLines()
        // depend on it.
        cConsole::Register();
        game = new cGame;
    }
    // The core goes first: its destruction deletes the scenes, which may still write to their
    // records. Deleting null is harmless, which lets a test delete the core itself as long as it
    // clears the pointer. The macros are process-wide, so they are put back for later tests.
    void TearDown() override {
        delete game;
        game = nullptr;
        cLog::SetConsoleFactory(ConsoleFactory{});
        SetPathMacro(ePathMacro::App, m_savedApp);
        SetPathMacro(ePathMacro::Static, m_savedStatic);
        RemoveTempFolder(m_dir);
    }

    // Usable only while the core lives, since the log system that owns the console goes with it.
    cConsole* Console() const { return cLog::Get()->GetConsole(); }
    // Console lines that contain the text.
    int CountLines(const std::string& text) const {
        // Counts lines, not occurrences: a line holding the text twice still adds one.
        int n = 0;
        for (const cString& line : Console()->Lines())
            if (Narrow(line).find(text) != std::string::npos)
                ++n;
        return n;
    }

    std::string m_dir;
    cString m_savedApp, m_savedStatic;
    cGame* game = nullptr;
    // outlive the scenes, which the core deletes in TearDown
    std::deque<Recorded> recs;
};

TEST_F(GameTest, ConstructionPublishesPointerAndLogsPaths) {
    EXPECT_EQ(cGame::Get(), game);
    EXPECT_FALSE(game->keepRunning);
    EXPECT_TRUE(game->consoleSwitch);
    EXPECT_EQ(game->modalCounter, 0);
    EXPECT_EQ(game->frameTime, 0.01f);
    EXPECT_TRUE(game->GetFocusName().IsEmpty());
    ASSERT_NE(game->gui, nullptr);
    EXPECT_NE(game->batch, nullptr);
    EXPECT_EQ(game->gui->GetDesignWidth(), 1024.0f);
    EXPECT_NE(GetScriptState(), nullptr);
    // Console lines keep their colour codes, so the searched text has to contain the "^6" marks
    // too.
    EXPECT_EQ(CountLines("cGame^6: ^6System paths:"), 1);
    EXPECT_EQ(CountLines("  {AppPath} = " + Narrow(WinForm(m_dir + "/app"))), 1);
    EXPECT_EQ(CountLines("  {UserPath} = "), 1);
    // the settings script of the first start is missing: logged, not fatal
    EXPECT_EQ(CountLines("luafile: error in file"), 1);
}

TEST_F(GameTest, DestructionDeletesScenesAndClearsPointer) {
    int deleted = 0;
    Recorded& a = recs.emplace_back();
    Recorded& b = recs.emplace_back();
    // Both scenes share one counter, so 2 at the end means each was deleted exactly once or the
    // sum would differ.
    a.deleted = b.deleted = &deleted;
    new RecordingScene(u"a", a);
    new RecordingScene(u"b", b);
    EXPECT_EQ(game->GetScenes().size(), 2u);
    game->SetFocus(cString(u"a"));
    delete game;
    // Cleared so that TearDown does not delete the core a second time.
    game = nullptr;
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(cGame::Get(), nullptr);
    EXPECT_EQ(GetScriptState(), nullptr);
    EXPECT_FALSE(LogAvailable());
}

TEST_F(GameTest, FixedStepKeepsOnlyTheRemainder) {
    Recorded& r = recs.emplace_back();
    new RecordingScene(u"s", r);
    game->SetFocus(cString(u"s"));

    // A frame of 0.1 s holds almost three steps of 1/30 s but gives a single tick. Two whole steps
    // are taken off and about 0.03333333 s remains, a hair under one step, so the next 0.001 s is
    // enough for another tick.
    game->Update(0.1f);
    EXPECT_EQ(r.ticks, 1);
    EXPECT_EQ(cGame::GetAccumulator(), 0.0333333276f);
    game->Update(0.001f); // just over one step again
    EXPECT_EQ(r.ticks, 2);
    EXPECT_EQ(r.updates, (std::vector<float>{0.1f, 0.001f}));
    EXPECT_EQ(game->frameTime, 0.001f);

    // The accumulator is static and still holds about 0.001 s from the calls above. From zero, 60
    // frames of 1/60 s make one second, which is 30 steps.
    cGame::ResetAccumulator();
    r.ticks = 0;
    for (int i = 0; i < 60; ++i)
        game->Update(1.0f / 60.0f);
    EXPECT_EQ(r.ticks, 30);
    // The update list was not cleared: 2 earlier frames plus 60. Unlike ticks, updates come once
    // per frame.
    EXPECT_EQ(r.updates.size(), 62u);
}

TEST_F(GameTest, FocusRules) {
    Recorded& a = recs.emplace_back();
    Recorded& b = recs.emplace_back();
    new RecordingScene(u"menu", a);
    new RecordingScene(u"level", b);
    new RecordingScene(u"menu", b); // a duplicate name is registered but never found
    EXPECT_EQ(game->GetScenes().size(), 3u);

    // Starting from 2 shows that a successful focus change sets the counter to zero rather than
    // lowering it by one.
    game->modalCounter = 2;
    game->SetFocus(cString(u"menu"));
    EXPECT_EQ(Narrow(game->GetFocusName()), "menu");
    EXPECT_EQ(a.focus, 1);
    // Record b also belongs to the second "menu" scene, so a zero here proves that the first one
    // registered was chosen.
    EXPECT_EQ(b.focus, 0);
    EXPECT_EQ(game->modalCounter, 0);
    EXPECT_EQ(CountLines("Set focus to widget with name 'menu'."), 1);

    // Focusing the scene that already has focus changes nothing: no new OnFocus, no OnUnfocus, and
    // the counter keeps its 1.
    game->modalCounter = 1;
    game->SetFocus(cString(u"menu"));
    EXPECT_EQ(CountLines("Widget with name 'menu' is focused already."), 1);
    EXPECT_EQ(a.focus, 1);
    EXPECT_EQ(a.unfocus, 0);
    EXPECT_EQ(game->modalCounter, 1);

    // A failed lookup still takes the focus away from the old scene, but leaves the modal counter
    // alone. The reset belongs to finding a new scene.
    game->SetFocus(cString(u"Level")); // case matters
    EXPECT_EQ(a.unfocus, 1);
    EXPECT_EQ(game->GetFocused(), nullptr);
    EXPECT_TRUE(game->GetFocusName().IsEmpty());
    EXPECT_EQ(CountLines("Widget with name 'Level' not found."), 1);
    EXPECT_EQ(game->modalCounter, 1);
    // No scene: the clear colour only; a shown window is not drawn either (the scene draws the GUI).
    int draws = 0;
    game->gui->AddWindow(cString(u"shown"), std::make_unique<DrawCounter>(draws));
    game->gui->ShowWindow(cString(u"shown"));
    game->Render();
    EXPECT_EQ(a.renders + b.renders, 0);
    EXPECT_EQ(draws, 0);

    // The counter was still 1 from the failed lookup, so the zero below comes from this successful
    // change.
    game->SetFocus(cString(u"level"));
    EXPECT_EQ(b.focus, 1);
    EXPECT_EQ(game->modalCounter, 0);
    game->Render();
    EXPECT_EQ(draws, 1) << "the focused scene draws the windows";
}

TEST_F(GameTest, ModalCounterFreezesTheSceneButNotTheGui) {
    Recorded& r = recs.emplace_back();
    // This scene answers 1, so a 0 from the input calls below can only mean that the event never
    // reached it.
    new RecordingScene(u"s", r, 1);
    game->SetFocus(cString(u"s"));
    oxa::cWindow* window = game->gui->AddWindow(cString(u"w"));
    ASSERT_NE(window, nullptr);
    // Posting puts the event in the queue without handling it. The emptied queue later serves as
    // the sign that the GUI was updated.
    game->gui->PostEvent(evClick, window, 0, 0);
    ASSERT_EQ(game->gui->GetQueueLength(), 1u);

    game->modalCounter = 1;
    game->Render();
    // Longer than one step of 1/30 s, so a fixed update is due whatever the accumulator held
    // before.
    game->Update(0.05f);
    EXPECT_EQ(game->OnKeyDown(0x41), 0);
    EXPECT_EQ(game->OnMouseDown(10, 10, 0), 0);
    EXPECT_EQ(r.renders, 1); // still drawn
    EXPECT_EQ(r.ticks, 0);
    EXPECT_TRUE(r.updates.empty());
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(game->gui->GetQueueLength(), 0u); // the GUI made its fixed update
    // The frame is counted although the scene was frozen.
    EXPECT_EQ(game->frameCount, 1);

    game->modalCounter = 0;
    game->Update(0.05f);
    EXPECT_EQ(r.ticks, 1);
    // The same key as before now returns the scene's own 1, so only the counter had held it back.
    EXPECT_EQ(game->OnKeyDown(0x41), 1);
}

TEST_F(GameTest, InputReachesTheSceneWithItsKinds) {
    Recorded& r = recs.emplace_back();
    new RecordingScene(u"s", r);
    game->SetFocus(cString(u"s"));
    game->OnMouseDown(5, 6, 2);
    game->OnMouseUp(5, 6, 2);
    game->OnMouseMove(700, 500);
    game->OnMouseMove(-1, 70000); // each half cut to 16 bits
    game->OnKeyDown(0x26);
    game->OnChar(u'q');
    // Each pair is kind and value. Buttons carry the button number, not the position. A move packs
    // y into the high 16 bits and x into the low: 500 * 65536 + 700 = 32768700. In the second move
    // -1 becomes 0xFFFF and 70000 becomes 4464.
    const std::vector<std::pair<int, int>> expected = {
        {4, 2},    {5, 2},    {6, 32768700}, {6, static_cast<int>((70000u & 0xFFFFu) << 16 | 0xFFFFu)},
        {1, 0x26}, {3, u'q'},
    };
    EXPECT_EQ(r.events, expected);
    // a scene that does not consume answers 0
    EXPECT_EQ(game->OnChar(u'x'), 0);
}

TEST_F(GameTest, ConsoleTakesKeysOnlyWhileTheSwitchIsOn) {
    Recorded& r = recs.emplace_back();
    new RecordingScene(u"s", r);
    game->SetFocus(cString(u"s"));
    // the grave accent opens the console, which takes it
    EXPECT_EQ(game->OnChar(cConsole::kToggle), 1);
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(game->OnChar(cConsole::kToggle), 1); // closes it again
    // With the switch off the same character goes past the console and arrives at the scene as
    // kind 3, like any other typed character.
    game->consoleSwitch = false;
    game->OnChar(cConsole::kToggle);
    EXPECT_EQ(r.events, (std::vector<std::pair<int, int>>{{3, cConsole::kToggle}}));
}

// The state cache's force-all switch is a console command of the running program.
TEST_F(GameTest, ConsoleSwitchesTheStateCacheToSendEveryState) {
    ASSERT_NE(GetRender(), nullptr);
    EXPECT_FALSE(GetRender()->GetForceAllStates());
    // The assert checks the function's answer inside the script, and the next line checks that the
    // render object really changed.
    EXPECT_TRUE(Console()->Execute(cString(u"assert(forceAllStates(true) == true)")));
    EXPECT_TRUE(GetRender()->GetForceAllStates());
    // no boolean: unchanged, and the answer tells the setting
    EXPECT_TRUE(Console()->Execute(cString(u"assert(forceAllStates(1) == true)")));
    EXPECT_TRUE(GetRender()->GetForceAllStates());
    EXPECT_TRUE(Console()->Execute(cString(u"assert(forceAllStates(false) == false)")));
    EXPECT_FALSE(GetRender()->GetForceAllStates());
}

// A 1 x 1 PNG with a texture script beside it that records which folder it came from.
void WriteTextureWithScript(const std::string& folder, const std::string& title) {
    std::filesystem::create_directories(folder);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = 1;
    image.format = PNG_FORMAT_RGBA;
    const unsigned char pixel[4] = {255, 255, 255, 255};
    // A fatal assertion in a helper leaves only the helper. The calling test would carry on with
    // the failure recorded.
    ASSERT_TRUE(
        png_image_write_to_file(&image, (folder + "/" + title + ".png").c_str(), 0, pixel, 0, nullptr));
    // The script appends its title to the global "loaded" with "|" between entries, so the string
    // shows both which scripts ran and in what order.
    WriteUtf16Script(folder + "/" + title + ".lua",
                     "loaded = (loaded and loaded .. '|' or '') .. '" + title + "'\n");
}

TEST_F(GameTest, SetLocaleFallsBackToEnglishAndTellsEveryScene) {
    WriteUtf16Script(m_dir + "/data/conf/locale_en.lua", "english = 1\n");
    WriteUtf16Script(m_dir + "/data/conf/locale_de.lua", "german = 1\n");
    WriteTextureWithScript(m_dir + "/data/font/en", "font_en");
    WriteTextureWithScript(m_dir + "/data/font/de", "font_de");
    // Only English has a folder here, which is what makes the German locale fall back for textures
    // while its fonts are found.
    WriteTextureWithScript(m_dir + "/data/texture/locale/en", "tex_en");

    Recorded& a = recs.emplace_back();
    Recorded& b = recs.emplace_back();
    new RecordingScene(u"a", a);
    new RecordingScene(u"b", b);
    game->SetFocus(cString(u"a"));

    // Moves the collected titles into currentLocale, the global that C++ can read back, and clears
    // "loaded". Each call thus reports only the scripts run since the previous one, or an empty
    // string if there were none.
    auto loaded = [] {
        RunScriptBuffer(cString(u"currentLocale = loaded or ''; loaded = nil"));
        return Narrow(GetCurrentLocale(cString()));
    };
    game->SetLocale(cString(u"xx"));
    EXPECT_EQ(Narrow(game->localeName), "en");
    EXPECT_EQ(CountLines("Locale with name xx not found, change to en"), 1);
    EXPECT_EQ(GetGlobalNumber("english", 0.0f), 1.0f);
    EXPECT_EQ(loaded(), "font_en|tex_en"); // each texture's script ran after its texture existed
    EXPECT_TRUE(GetTextureRegistry()[cString(u"font_en")]);
    // Kind 8 with value 0 is the locale notice. Scene b gets it without having focus.
    EXPECT_EQ(a.events, (std::vector<std::pair<int, int>>{{8, 0}}));
    EXPECT_EQ(b.events, (std::vector<std::pair<int, int>>{{8, 0}})); // not only the focused scene

    game->SetLocale(cString(u"de"));
    EXPECT_EQ(Narrow(game->localeName), "de");
    EXPECT_EQ(loaded(), "font_de|tex_en"); // no German textures: the English ones
}

// A name is never made into script text: a quote in it cannot run code.
TEST_F(GameTest, SetLocaleNameNeverBecomesScriptSource) {
    WriteUtf16Script(m_dir + "/data/conf/locale_en.lua", "english = 1\n");
    // Pasted between quotes in a script, this name would end the string, assign "injected" and
    // comment out the rest. The global staying at its default of 0 shows that nothing of it ran.
    game->SetLocale(cString(u"x') injected = 1 --"));
    EXPECT_EQ(Narrow(game->localeName), "en");
    EXPECT_EQ(GetGlobalNumber("injected", 0.0f), 0.0f);
}

TEST(GameWithout, SceneWithoutCoreIsNotRegistered) {
    // The scene below lives on the stack. A running core would register it and later delete it, so
    // the test must stop here if one exists.
    ASSERT_EQ(cGame::Get(), nullptr);
    Recorded r;
    RecordingScene orphan(u"orphan", r);
    EXPECT_EQ(orphan.GetName(), u"orphan");
    orphan.Render(); // no GUI to draw: nothing happens
}

} // namespace
