// The game object over a real application core, with scenes of the test's own behind the scene
// links: scene switching, window rules, message boxes, settings text, direction sectors, stock
// and bank, level buffers, the sound table and the drawing helpers' frame choice.

#include "game/Garden.h"

#include "app/MessageBoxLink.h"
#include "app/Random.h"
#include "game/Player.h"

#include "engine/base/Locale.h"
#include "engine/core/Widget.h"
#include "engine/gui/GUI.h"
#include "engine/gui/Window.h"
#include "engine/gui/WindowFunction.h"
#include "engine/io/BitStream.h"
#include "engine/io/Image.h"
#include "engine/render/SpriteBatch.h"
#include "engine/sound/SoundManager.h"

#include "tests/support/GameFixture.h"

#include <bass.h>
#include <win32_test.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Points at the fixture's call list between SetUp and TearDown and is null otherwise. The scenes
// have no reference to the fixture, so they report through this global, and Note drops the entry
// when no list is attached.
std::vector<std::string>* g_calls = nullptr;
void Note(const std::string& s) {
    if (g_calls)
        g_calls->push_back(s);
}

class cFakeScene : public oxa::cWidget {
public:
    // The name serves twice: the switching tests find the scene by it when they check the focus,
    // and it ends up in the log entry, so focusing the map logs "focus map".
    explicit cFakeScene(const char16_t* name) : oxa::cWidget(cString(name)) {}
    void OnFocus() override { Note("focus " + Narrow(m_name)); }
};

// Both the widget that receives focus and the link through which the game object drives the level.
// Each logging method notes one line, so the order of the lines proves the order of the calls.
class cFakeLevel : public cFakeScene, public cLevelSceneLink {
public:
    cFakeLevel() : cFakeScene(u"level") {}
    oxa::cWidget* GetWidget() override { return this; }
    void Clear() override { Note("level clear"); }
    bool LoadProgress(cBitStream&) override { return true; }
    void SaveProgress(cBitStream& s, uint32_t) override { s.Clear(); }
    void NewLevel() override { Note("level new"); }
    // Forwards with an empty source, so a level that came from no file is logged without the "
    // from" part.
    void LoadLevel(cBitStream& b) override { LoadLevel(b, cString()); }
    void LoadLevel(cBitStream& b, const cString& source) override {
        const std::string file = Narrow(source);
        // The buffer's size identifies which buffer was loaded. The folder part is cut after the
        // last backslash; with no backslash, rfind gives npos, npos + 1 wraps to 0 and the whole
        // name is kept.
        Note("level load " + std::to_string(b.SizeBytes()) +
             (file.empty() ? "" : " from " + file.substr(file.rfind('\\') + 1)));
    }
    // Writes one integer, so a stored buffer holds exactly 4 bytes while a freshly added one holds
    // 0. LevelBuffers tells its two buffers apart by that difference alone.
    void SaveLevel(cBitStream& b) override {
        b.Clear();
        b.WriteInt(77);
        Note("level save");
    }
    void QueueEvent(cObject*, int32_t code, int32_t arg) override {
        Note("event " + std::to_string(code) + " " + std::to_string(arg));
    }
    void RefreshVehicleItems() override { Note("refresh"); }
};

class cFakeMap : public cFakeScene, public cMapSceneLink {
public:
    cFakeMap() : cFakeScene(u"map") {}
    oxa::cWidget* GetWidget() override { return this; }
    void Clear() override { Note("map clear"); }
    bool LoadProgress(cBitStream& s) override {
        // Logs the integer read back from the stream, which is the form SaveProgress below writes:
        // one 32-bit value.
        Note("map progress " + std::to_string(s.ReadInt()));
        return true;
    }
    // The mask itself becomes the file's content, so a test can read from the bytes on disk which
    // mask the game object passed to this scene.
    void SaveProgress(cBitStream& s, uint32_t mask) override {
        s.Clear();
        s.WriteInt(static_cast<int32_t>(mask));
        Note("map saveprogress");
    }
    bool LoadLevel() override {
        Note("map loadlevel");
        return false;
    }
    void NewLevel() override { Note("map new"); }
    int32_t GetSelectedLevel() override { return selected; }
    // Index of the level the map reports as chosen. It needs at least two level buffers to be
    // valid, which is why the scene switching test adds two first.
    int32_t selected = 1;
};

class cFakeAchieve : public cFakeScene, public cAchieveSceneLink {
public:
    cFakeAchieve() : cFakeScene(u"achieve") {}
    oxa::cWidget* GetWidget() override { return this; }
    void Clear() override { Note("achieve clear"); }
    bool LoadProgress(cBitStream&) override { return true; }
    void SaveProgress(cBitStream& s, uint32_t mask) override {
        s.Clear();
        s.WriteInt(static_cast<int32_t>(mask));
        Note("achieve saveprogress");
    }
    bool LoadLevel() override { return true; }
    void NewLevel() override {}
    // Noted separately from the focus call, because the menu and the achievements share this one
    // scene and differ in this flag.
    void SetMenuMode(bool menu) override { Note(menu ? "menu on" : "menu off"); }
};

// Stands in for the message box window and keeps what the game object last set, as plain strings.
// The two button captions are joined with "|" and the two image names with ",", so an empty pair
// of images reads as ",".
class cFakeMessageBox : public oxa::cWindowFunction, public cMessageBoxLink {
public:
    void SetImages(const cString& a, const cString& b) override { images = Narrow(a) + "," + Narrow(b); }
    void SetText(const cString& m, const cString&) override { text = Narrow(m); }
    void SetButtons(const cString& a, const cString& b) override { buttons = Narrow(a) + "|" + Narrow(b); }
    void SetTag(const cString& t) override { tag = t; }
    const cString& GetTag() const override { return tag; }
    int32_t GetResult() const override { return result; }
    std::string images, text, buttons;
    cString tag;
    // 0 stands for the first button, so the default of 1 doesn't confirm an exit by accident.
    int32_t result = 1;
};

// Close events of the recording windows, under the same attach and detach rule as g_calls.
std::vector<std::pair<std::string, int32_t>>* g_events = nullptr;
class cRecordingWF : public oxa::cWindowFunction {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override {
        // Notes the close event alone and then hands every event on to the base class, so the
        // window still behaves as it would without the recording.
        if (g_events && code == evClose)
            g_events->push_back({Narrow(window->GetName()), code});
        return oxa::cWindowFunction::OnEvent(window, code, wparam, lparam);
    }
};

// Builds a game object over the fixture's application core, with the fakes in place of the real
// scenes. The lists are attached before the scenes and the game object are created, so nothing
// they do from the start is lost.
class GardenTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        g_calls = &calls;
        g_events = &closes;
        level = new cFakeLevel;
        map = new cFakeMap;
        achieve = new cFakeAchieve;
        // No pointer is kept, since GameScenes gets no link for this scene. The tests reach it by
        // its name, through the focus.
        new cFakeScene(u"comics");
        garden = std::make_unique<cGarden>();
        garden->SetScenes(GameScenes{level, map, achieve, nullptr});
    }
    void TearDown() override {
        // The game object goes first, while both lists are still attached and the application core
        // still stands, because its destructor saves settings and progress and calls the scenes.
        // Detaching the lists comes next, so that the core's own teardown writes nothing into
        // them.
        garden.reset();
        g_calls = nullptr;
        g_events = nullptr;
        GameFixture::TearDown();
    }
    // A current player of the game object's own class.
    cPlayer* Player() {
        // Creates the player on first use and returns the same one later. ChangePlayer looks
        // players up by display name, so the new player must be added before it can be made
        // current.
        if (garden->GetCurrentPlayer() == nullptr) {
            cPlayerBase* p = garden->CreatePlayer(cString(u"plrtest"));
            garden->AddPlayer(p, false);
            garden->ChangePlayer(p->GetDisplayName());
        }
        return garden->GetCurrentPlayer();
    }
    // Gives each window its own recording function, so a close shows up in closes under the
    // window's name.
    void AddWindows(std::initializer_list<const char16_t*> names) {
        for (const char16_t* n : names)
            game->gui->AddWindow(cString(n), std::make_unique<cRecordingWF>());
    }
    // Keeps the order in which the windows were closed, so comparing with a list checks the order
    // as well as the set.
    std::vector<std::string> Closed() const {
        std::vector<std::string> out;
        for (const auto& e : closes)
            out.push_back(e.first);
        return out;
    }
    // Opened as binary so that zero bytes and line ends come back unchanged. A file that can't be
    // opened gives an empty string, which then fails the comparison in the calling test.
    std::string ReadFile(const std::string& rel) const {
        std::ifstream in(Posix(rel), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<std::string> calls;
    std::vector<std::pair<std::string, int32_t>> closes;
    cFakeLevel* level = nullptr;
    cFakeMap* map = nullptr;
    cFakeAchieve* achieve = nullptr;
    std::unique_ptr<cGarden> garden;
};

// Each row gives a target, the scene it is left from, and the expected calls, focus and window.
// Empty strings mean that nothing gains focus or is shown, as for a switch to the same scene or to
// an unknown name.
TEST_F(GardenTest, SwitchSceneTable) {
    AddWindows({u"start", u"main", u"achieve", u"map", u"comics", u"level"});
    garden->AddLevel();
    garden->AddLevel();
    const struct {
        const char16_t* to;
        const char16_t* from;
        std::vector<std::string> calls;
        const char* focused;
        const char* shown;
    } cases[] = {
        {u"map", u"map", {}, "", ""},
        {u"level", u"map", {"level load 0", "focus level"}, "level", "start"},
        {u"menu", u"comics", {"menu on", "focus achieve"}, "achieve", "main"},
        {u"achieve", u"menu", {"menu off", "focus achieve"}, "achieve", "achieve"},
        {u"map", u"achieve", {"focus map"}, "map", "map"},
        {u"comics", u"map", {"focus comics"}, "comics", "comics"},
        {u"nowhere", u"map", {}, "", ""},
    };
    for (const auto& c : cases) {
        // No widget has this name, so the focus name reads as empty until SwitchScene sets one.
        // Without this a row that should do nothing would still see the focus of the row before.
        game->SetFocus(cString(u"none"));
        for (oxa::cWindow* w : game->gui->GetShownStack())
            game->gui->HideWindow(w->GetName());
        // Cleared after the reset above, since hiding windows and moving the focus can add entries
        // of their own.
        calls.clear();
        closes.clear();
        garden->SwitchScene(cString(c.to), cString(c.from));
        EXPECT_EQ(calls, c.calls) << Narrow(cString(c.to));
        EXPECT_EQ(Narrow(game->GetFocusName()), c.focused);
        if (*c.shown)
            EXPECT_TRUE(game->gui->IsWindowShown(cString(Widen(c.shown))));
        else
            EXPECT_TRUE(game->gui->GetShownStack().empty());
        // The comics window must be the first one closed when leaving the comics, even though no
        // row shows it beforehand. For other origins a different window may close first, or none.
        const bool fromComics = std::u16string(c.from) == u"comics";
        EXPECT_EQ(!closes.empty() && closes.front().first == "comics", fromComics) << "only from the comics";
    }
    EXPECT_EQ(garden->GetLevelIndex(), 1) << "the map's selected level";
}

// The rules depend on both name and mode: "options" closes nothing in mode 2 but all six windows,
// itself included, in mode 1. The expected lists are in name order, because that is the order in
// which the windows are closed.
TEST_F(GardenTest, ShowWindowClosingRules) {
    AddWindows({u"main", u"options", u"escape", u"level", u"hint", u"profile_add", u"profile_select"});
    const struct {
        const char16_t* name;
        int32_t mode;
        std::vector<std::string> closed;
    } cases[] = {
        {u"options", 2, {}},
        {u"options", 1, {"escape", "hint", "level", "main", "options", "profile_add"}},
        {u"escape", 2, {"options"}},
        {u"hint", 1, {}},
        {u"messagebox", 1, {}},
        {u"profile_select", 1, {"profile_add"}},
        {u"level", 2, {"escape", "hint", "level", "main", "options", "profile_add"}},
    };
    for (const auto& c : cases) {
        for (oxa::cWindow* w : game->gui->GetShownStack())
            game->gui->HideWindow(w->GetName());
        // The same six windows are shown before every row, so each expected list is a choice out
        // of one known set. "profile_select" is left out: it is the window being opened in its
        // row.
        for (const char16_t* n : {u"main", u"options", u"escape", u"level", u"hint", u"profile_add"})
            game->gui->ShowWindow(cString(n));
        closes.clear();
        // The result is 1 in each row, even for "messagebox", for which this test adds no window.
        // The mode is remembered in that case too.
        EXPECT_EQ(garden->ShowWindow(cString(c.name), c.mode), 1);
        EXPECT_EQ(Closed(), c.closed) << Narrow(cString(c.name)) << " mode " << c.mode;
        EXPECT_EQ(garden->GetWindowMode(), c.mode);
    }
}

TEST_F(GardenTest, MessageBoxButtonsAndExitTag) {
    auto owned = std::make_unique<cFakeMessageBox>();
    // The raw pointer is taken before the move, because the window then owns the function. It
    // stays valid for as long as the window does, and the game object's messageBox link borrows it
    // as well.
    cFakeMessageBox* box = owned.get();
    game->gui->AddWindow(cString(u"messagebox"), std::move(owned));
    garden->messageBox = box;
    const struct {
        int32_t icon, buttons;
        const char* images;
        const char* texts;
    } cases[] = {
        {0, 0, "icon_error,icon_error", "Ok|"},
        {1, 1, "icon_info,icon_info", "Ok|Cancel"},
        {3, 2, "icon_question,icon_question", "Yes|No"},
        {9, 7, ",", "unchanged"},
    };
    // The captions are looked up as locale texts. Mapping each key to itself keeps the expected
    // strings independent of any loaded language.
    SetLocaleText(cString(u"Ok"), cString(u"Ok"));
    SetLocaleText(cString(u"Cancel"), cString(u"Cancel"));
    SetLocaleText(cString(u"Yes"), cString(u"Yes"));
    SetLocaleText(cString(u"No"), cString(u"No"));
    for (const auto& c : cases) {
        // A marker that shows whether SetButtons was called. For the out-of-range kind 7 it must
        // survive, while the out-of-range icon 9 does reach SetImages, with two empty names.
        box->buttons = "unchanged";
        garden->ShowMessageBox(static_cast<eMessageIcon>(c.icon), static_cast<eMessageButtons>(c.buttons),
                               cString(u"Sure?"), cString(u"tag"));
        EXPECT_EQ(box->images, c.images);
        EXPECT_EQ(box->buttons, c.texts);
        EXPECT_EQ(box->text, "Sure?");
        EXPECT_EQ(Narrow(box->tag), "tag");
        EXPECT_TRUE(game->gui->IsWindowShown(cString(u"messagebox")));
        EXPECT_EQ(garden->GetWindowMode(), 1);
    }
}

// Quitting needs both the exact tag and result 0. "exit_game=1" with result 0 doesn't quit, so the
// tag is compared whole and not by its beginning.
TEST_F(GardenTest, ExitTagPostsQuitOnlyOnTheFirstButton) {
    auto owned = std::make_unique<cFakeMessageBox>();
    cFakeMessageBox* box = owned.get();
    game->gui->AddWindow(cString(u"messagebox"), std::move(owned));
    garden->messageBox = box;
    const struct {
        const char16_t* tag;
        int32_t result;
        bool quits;
    } cases[] = {
        {u"exit_game", 0, true},
        {u"exit_game", 1, false},
        {u"exit_game=1", 0, false},
        {u"delete=0", 0, false},
    };
    for (const auto& c : cases) {
        // Drops a quit message left by the row before, which would otherwise make the next row
        // look as if it quit.
        Win32TestResetQueue();
        box->tag = cString(c.tag);
        box->result = c.result;
        // Calls the close handler directly, so the box needs neither to be shown nor clicked; tag
        // and result are read from the fake.
        garden->OnWindowClosed(cString(u"messagebox"));
        MSG msg{};
        bool quit = false;
        // Empties the queue completely and remembers a quit seen at any point, so other messages
        // in front of it don't hide it.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            quit = quit || msg.message == WM_QUIT;
        EXPECT_EQ(quit, c.quits) << Narrow(box->tag) << " result " << c.result;
    }
    Win32TestResetQueue();
}

// The text is a script with one assignment per line: volumes have six decimals, the locale stands
// in single quotes and showHints is true in each case here.
TEST_F(GardenTest, SettingsTextByteExact) {
    EXPECT_EQ(
        Narrow(cGarden::BuildSettingsText(true, 0.25f, 0.0f, cString(u"de"))),
        "runWindowed=true\nsoundVolume=0.250000\nmusicVolume=0.000000\nshowHints=true\ncurrentLocale='de'\n");
    // A locale name that could end the string in the script that runs at the next start.
    for (const char16_t* bad : {u"en'\nos.execute('x')--", u"../x", u"", u"a b"}) {
        // A locale name with a quote, a dot, a slash or a space is replaced as a whole by an empty
        // string, not stripped of the bad characters. The other lines stay as they are.
        EXPECT_EQ(Narrow(cGarden::BuildSettingsText(false, 1.0f, 0.5f, cString(bad))),
                  "runWindowed=false\nsoundVolume=1.000000\nmusicVolume=0.500000\nshowHints="
                  "true\ncurrentLocale=''\n");
    }
    // Letters, an underscore and a hyphen pass, so ordinary names with a region or a variant are
    // kept.
    EXPECT_NE(Narrow(cGarden::BuildSettingsText(false, 1, 1, cString(u"pt_BR-x"))).find("'pt_BR-x'"),
              std::string::npos);
}

// The volumes are read from the sound library when the game object is destroyed. Its global
// volumes run from 0 to 10000, so 2500 becomes 0.250000 and 10000 becomes 1.000000.
TEST_F(GardenTest, SettingsFileAtDestruction) {
    const struct {
        DWORD sample, music;
        const char* sound;
        const char* musicText;
    } cases[] = {
        {2500, 10000, "0.250000", "1.000000"},
        {0, 0, "0.000000", "0.000000"},
    };
    std::filesystem::create_directories(Posix("app/conf"));
    for (const auto& c : cases) {
        // Destroys the old object first, because its destructor writes the same settings file.
        // Assigning the new one directly would build it while the old one still lived, and the old
        // one would write afterwards.
        garden.reset();
        garden = std::make_unique<cGarden>();
        game->localeName = cString(u"en");
        BASS_SetConfig(BASS_CONFIG_GVOL_SAMPLE, c.sample);
        BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, c.music);
        garden.reset();
        const std::string expected = std::string("runWindowed=false\nsoundVolume=") + c.sound +
                                     "\nmusicVolume=" + c.musicText +
                                     "\nshowHints=true\ncurrentLocale='en'\n";
        EXPECT_EQ(ReadFile("app/conf/settings.lua"), Utf16Le(expected));
        // The text goes to a temporary name first, and that file must be gone once the settings
        // are in place.
        EXPECT_FALSE(std::filesystem::exists(Posix("app/conf/settings.lua.tmp")));
    }
}

// Follows two players through one change and the shutdown. The first change has no player to save,
// so its list holds no save call; the second saves Ann before Bob is loaded.
TEST_F(GardenTest, ProgressFilesAtChangeAndShutdown) {
    auto* ann = new cPlayer(cString(u"p1"));
    ann->displayName = cString(u"Ann");
    auto* bob = new cPlayer(cString(u"p2"));
    bob->displayName = cString(u"Bob");
    garden->AddPlayer(ann, false);
    garden->AddPlayer(bob, false);
    garden->ChangePlayer(cString(u"Ann"));
    EXPECT_EQ(calls, (std::vector<std::string>{"map loadlevel"}))
        << "no map.dat: the map reloads its scene file";
    calls.clear();
    garden->ChangePlayer(cString(u"Bob"));
    EXPECT_EQ(calls, (std::vector<std::string>{"map saveprogress", "achieve saveprogress", "map loadlevel"}));
    // The mask 0x200, lowest byte first. The length of 4 is given explicitly, because a plain
    // literal would end at its first zero byte.
    EXPECT_EQ(ReadFile("app/profile/p1/map.dat"), std::string("\x00\x02\x00\x00", 4));
    // The achievements get a mask of their own, 0x8000, so the two scenes' files can't be mistaken
    // for each other.
    EXPECT_EQ(ReadFile("app/profile/p1/achieve.dat"), std::string("\x00\x80\x00\x00", 4));
    EXPECT_TRUE(std::filesystem::exists(Posix("app/profile/p1/player.dat")))
        << "the bank goes with the progress, as one set";
    calls.clear();
    garden.reset();
    // The destructor saves the current player, Bob. Counting the entries, instead of comparing the
    // whole list, leaves the shutdown free to make other calls.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "map saveprogress"), 1)
        << "the second request writes nothing";
    EXPECT_TRUE(std::filesystem::exists(Posix("app/profile/p2/map.dat")));
    EXPECT_TRUE(std::filesystem::exists(Posix("app/profile/p1/player.dat")));
    EXPECT_TRUE(std::filesystem::exists(Posix("app/profile/p2/player.dat")));
    // Four zero bytes, then the length 3 in two bytes, then "Bob" in two-byte characters. The
    // string is built from a range because the content is full of zeros.
    const std::vector<char> counter = {0, 0, 0, 0, 3, 0, 'B', 0, 'o', 0, 'b', 0};
    EXPECT_EQ(ReadFile("app/profile/counter.dat"), std::string(counter.begin(), counter.end()));
}

// Sectors are centred on their directions, so with n = 8 each is 45 degrees wide and sector 0
// reaches from -22.5 to 22.5. Thus (0, 1) at 90 degrees gives 90 / 45 = 2 and (0, -1) at 270 gives
// 6. The tiny negative angles matter because adding a full turn to them rounds to a full turn in
// float, which could yield n itself. No sectors, a NaN or a zero vector give 0.
TEST_F(GardenTest, DirectionSectors) {
    const float below = -(3.14159265f / 8.0f) - 1e-7f; // a hair below sector 0's lower edge
    const struct {
        vec2 v;
        uint32_t n;
        int32_t sector;
    } cases[] = {
        {{1, 0}, 8, 0},       {{0, 1}, 8, 2},
        {{1, -0.01f}, 8, 0},  {{-1, 0}, 8, 4},
        {{0, -1}, 8, 6},      {{std::cos(below), std::sin(below)}, 8, 7},
        {{1, -1e-30f}, 1, 0}, {{1, -1e-7f}, 3, 0},
        {{1, 0}, 0, 0},       {{std::numeric_limits<float>::quiet_NaN(), 1}, 8, 0},
        {{0, 0}, 8, 0},
    };
    for (const auto& c : cases) {
        const int32_t s = cGarden::GetDirectionIndex(c.v, c.n);
        EXPECT_EQ(s, c.sector) << c.v.x << "," << c.v.y << " n=" << c.n;
        // With n = 0 the result is 0, which isn't below n, so the range check applies to real
        // sector counts only.
        if (c.n > 0) {
            EXPECT_LT(s, static_cast<int32_t>(c.n));
        }
    }
}

// Each draw steps the seed to seed * 69069 + 1: from 0 to 1, then from 1 to 69070. The drawn
// values 1 and 4 belong to those two states.
TEST_F(GardenTest, RandomNumbersStepTheMiddleLayersSeed) {
    garden->randomSeed = 0;
    EXPECT_EQ(RandomInt(0, 9), 1);
    EXPECT_EQ(RandomInt(0, 9), 4);
    EXPECT_EQ(garden->randomSeed, 69070u);
    // An empty range returns its one value but still steps the seed, so such a draw shifts the
    // numbers after it.
    EXPECT_FLOAT_EQ(RandomFloat(2.0f, 2.0f), 2.0f);
    EXPECT_NE(garden->randomSeed, 69070u);
}

// A pinned seed takes precedence over garden->randomSeed: although that is set to 12345, the draws
// are the 1 and 4 that seed 0 gives.
TEST_F(GardenTest, AFixedTestSeedOutlastsTheTimeOfDaySeed) {
    RandomTestFixSeed(0);
    garden->randomSeed = 12345; // as the start-up seeds it from the time of day, after the fix
    EXPECT_EQ(RandomInt(0, 9), 1);
    EXPECT_EQ(RandomInt(0, 9), 4);
    const uint32_t middle = garden->randomSeed;
    RandomTestFixSeed(0);
    EXPECT_EQ(RandomInt(0, 9), 1) << "fixing again starts over";
    EXPECT_EQ(garden->randomSeed, middle) << "the middle layer's seed is left alone";
    // Hands drawing back to the game object's seed, which then steps from 0 to 1 as usual. It also
    // keeps the pinned seed from reaching later tests.
    RandomTestReleaseSeed();
    garden->randomSeed = 0;
    EXPECT_EQ(RandomInt(0, 9), 1);
    EXPECT_EQ(garden->randomSeed, 1u);
}

// The four amounts are wood, food, money and gas, in that order. Stock and bank follow different
// rules: spending from the stock is all or nothing, while spending from the bank takes what is
// there.
TEST_F(GardenTest, StockAndBank) {
    cPlayer* p = Player();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(garden->HasResources(ResourceVector{{0, 0, 0, 0}}));
    // A negative cost is met even by an empty stock, since -1 is not above 0.
    EXPECT_TRUE(garden->HasResources(ResourceVector{{-1, 0, 0, 0}}));
    EXPECT_FALSE(garden->HasResources(ResourceVector{{1, 0, 0, 0}}));
    calls.clear();
    garden->AddResources(ResourceVector{});
    EXPECT_TRUE(calls.empty()) << "nothing earned changes no vehicle target";
    garden->AddResources(ResourceVector{{0, 0, 0, 10}});
    EXPECT_EQ(calls, (std::vector<std::string>{"refresh"})) << "vehicle targets cost gas";
    calls.clear();
    garden->AddResources(ResourceVector{{5, 2, 30, 0}});
    // One refresh for the whole vector, although three amounts change and none of them is gas.
    EXPECT_EQ(calls, (std::vector<std::string>{"refresh"}));
    EXPECT_EQ(p->lifetimeLevelMoney, 30);
    // The gathered totals add up over both calls: 10 gas from the first, the rest from the second.
    EXPECT_EQ(p->levelGathered, (ResourceVector{{5, 2, 30, 10}}));
    // 6 wood against a stock of 5 is refused, and the stock must come out unchanged.
    EXPECT_FALSE(garden->SpendResources(ResourceVector{{6, 0, 0, 0}}));
    EXPECT_EQ(garden->GetStock(), (ResourceVector{{5, 2, 30, 10}}));
    EXPECT_TRUE(garden->SpendResources(ResourceVector{{5, 1, 0, 0}}));
    EXPECT_EQ(garden->GetStockWood(), 0);
    EXPECT_EQ(garden->GetStockFood(), 1);
    EXPECT_EQ(garden->GetStockMoney(), 30);

    garden->AddMoney(100);
    garden->SpendMoney(40);
    EXPECT_EQ(garden->GetMoney(), 60);
    garden->SpendMoney(61);
    EXPECT_EQ(garden->GetMoney(), 0) << "too little bank empties it";
    // Counts what was paid in; the two withdrawals don't reduce it.
    EXPECT_EQ(p->lifetimeBankIncome, 100);
}

TEST_F(GardenTest, LevelBuffers) {
    // No buffers: nothing moves, nothing is stored, nothing is selected.
    garden->MoveLevelDown();
    garden->MoveLevelUp();
    garden->StoreLevel();
    garden->DeleteLevel();
    garden->SelectLevel(0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(garden->AddLevel(), 0);
    // Stores the level into buffer 0 before the second is added, so buffer 0 has 4 bytes and
    // buffer 1 has none.
    garden->StoreLevel();
    EXPECT_EQ(garden->AddLevel(), 1);
    EXPECT_EQ(garden->GetLevelCount(), 2u);
    EXPECT_EQ(garden->GetLevelBuffer(1)->SizeBytes(), 0u);
    EXPECT_EQ(garden->GetLevelBuffer(0)->SizeBytes(), 4u);
    garden->MoveLevelDown(); // on the last: nothing
    EXPECT_EQ(garden->GetLevelIndex(), 1);
    // Swaps the current buffer with the one before it, and the selection follows the moved buffer.
    // The 4 stored bytes are therefore at index 1 afterwards.
    garden->MoveLevelUp();
    EXPECT_EQ(garden->GetLevelIndex(), 0);
    EXPECT_EQ(garden->GetLevelBuffer(1)->SizeBytes(), 4u);
    calls.clear();
    garden->NextLevel();
    garden->NextLevel(); // past the end: ignored
    garden->PrevLevel();
    garden->PrevLevel(); // at 0: nothing
    EXPECT_EQ(calls, (std::vector<std::string>{"level load 4", "level load 0"}));
    // Selects the 4-byte buffer at index 1. Deleting it moves the selection to index 0 and loads
    // the empty buffer there, hence "level load 0".
    garden->NextLevel();
    calls.clear();
    garden->DeleteLevel();
    EXPECT_EQ(garden->GetLevelIndex(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"level load 0"}));
}

// Each level file contains its own name, so both the size and the content show where a buffer came
// from: 5 bytes for b.lvl, 12 for the others.
TEST_F(GardenTest, SaveLevelsReplacesTheSetOnlyWhenEveryWriteWorked) {
    std::filesystem::create_directories(Posix("levels"));
    for (const char* name : {"level000.lvl", "level001.lvl", "level002.lvl", "b.lvl"})
        ASSERT_TRUE(WriteFileBytes(Posix(std::string("levels/") + name), std::string(name)));
    WriteFileBytes(Posix("levels/notes.txt"), std::string("keep"));
    std::filesystem::create_directories(Posix("levels/sub.lvl"));
    const cString folder = WinForm(Posix("levels"));
    // Four, because notes.txt has the wrong extension and sub.lvl is a folder.
    EXPECT_EQ(garden->LoadLevels(folder), 4);
    EXPECT_EQ(garden->GetLevelBuffer(0)->SizeBytes(), 5u) << "b.lvl comes first in name order";
    // A level read from a file is loaded with its file's name, for the log to name it.
    calls.clear();
    garden->SelectLevel(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"level load 12 from level000.lvl"}));
    // Makes the buffer from b.lvl current again, which is the one DeleteLevel removes further
    // down.
    garden->SelectLevel(0);

    // A write that cannot succeed: the temporary name of the second file is a folder.
    std::filesystem::create_directories(Posix("levels/level001.lvl.tmp"));
    // Buffers are saved under numbered names by index, so b.lvl's content would go to
    // level000.lvl. Had the first file been replaced before the second failed, level000.lvl would
    // now read "b.lvl".
    EXPECT_FALSE(garden->SaveLevels(folder));
    EXPECT_EQ(ReadFile("levels/level000.lvl"), "level000.lvl") << "old set kept whole";
    EXPECT_EQ(ReadFile("levels/b.lvl"), "b.lvl");
    EXPECT_FALSE(std::filesystem::exists(Posix("levels/level000.lvl.tmp")));
    // Clears the obstacle, since the second save uses the same temporary name.
    std::filesystem::remove(Posix("levels/level001.lvl.tmp"));

    // With b.lvl's buffer gone, the remaining three move up to indices 0 to 2, so each is written
    // back under the name it was read from.
    garden->DeleteLevel(); // four buffers become three
    EXPECT_TRUE(garden->SaveLevels(folder));
    EXPECT_EQ(ReadFile("levels/level000.lvl"), "level000.lvl");
    EXPECT_EQ(ReadFile("levels/level002.lvl"), "level002.lvl");
    EXPECT_FALSE(std::filesystem::exists(Posix("levels/b.lvl"))) << "the old set's extra file goes";
    EXPECT_EQ(ReadFile("levels/notes.txt"), "keep");
    EXPECT_TRUE(std::filesystem::is_directory(Posix("levels/sub.lvl")));
}

// The table has 36 entries, 0 to 35. Numbers outside it play nothing and have no sample, which is
// why 36 and 1000 are tried.
TEST_F(GardenTest, SoundTable) {
    oxa::cSoundManager* sm = oxa::GetSoundManager();
    ASSERT_NE(sm, nullptr);
    PlaySound(static_cast<eGameSound>(36));
    PlaySound(eGameSound::WorkerIn); // before the table: nothing
    new oxa::cSoundManager::cSoundBuffer(cString(u"storm"), 0);
    new oxa::cSoundManager::cSoundBuffer(cString(u"click"), 0);
    new oxa::cSoundManager::cSoundBuffer(cString(u"mystery"), 0);
    new oxa::cSoundManager::cSoundBuffer(cString(u"storm"), 0);
    // Forgets earlier log lines, so the counts below cover ParseSounds alone.
    ForgetLines();
    garden->ParseSounds();
    const int32_t first = sm->FindSample(cString(u"storm"));
    // FindSample returns the first "storm". Three more buffers were created after it, so the last
    // one, of the same name, sits three places on.
    EXPECT_EQ(garden->GetSoundSample(31), first + 3) << "the later of two equal names wins";
    EXPECT_EQ(garden->GetSoundSample(30), 0);
    EXPECT_EQ(garden->GetSoundSample(36), 0);
    // One entry for each number but 31, the only one that found its sample: 36 - 1 = 35.
    EXPECT_EQ(CountLogged("ParseResources: sound not loaded:"), 35u);
    EXPECT_FALSE(Logged("sound not loaded: 31"));
    EXPECT_TRUE(Logged("ParseSounds: unusable sound found: mystery"));
    // "click" fills no entry here either, yet it is accepted without the complaint that "mystery"
    // gets.
    EXPECT_FALSE(Logged("unusable sound found: click"));
    PlaySound(static_cast<eGameSound>(36));
    PlaySound(static_cast<eGameSound>(1000));
}

TEST_F(GardenTest, ProgressBarFallsBackToFrameZeroAndShadowIsFloored) {
    // The frame added below covers the left half of this 64 x 16 texture, so it is 32 x 16 pixels
    // with u from 0 to 0.5.
    CreateNamedTexture(u"icon00", cImage(1, kImageRgba32, 64, 16));
    TextureInfoHandle atlas = CreateTextureInfo(cString(u"icon00"));
    atlas->AddGridNode(cString(u"progress"), FrameRect{0, 0, 0.5f, 1}, 1, 1, 30);
    garden->TakeSprites();
    cSpriteBatch& batch = *game->batch;
    // Empties the batch, so run 0 and its vertices come from the next draw.
    batch.SetRunCount(0);
    garden->DrawProgress(vec2{100, 100}, 0.5f);
    ASSERT_EQ(batch.GetRunCount(), 1);
    ASSERT_EQ(batch.GetRun(0).count, 12) << "bar and filling, both from the one frame";
    // Read again after the shadow is drawn, so the test relies on the batch filling the same array
    // from its start once the run count is set to 0.
    const Vertex2D* v = batch.GetVertices();
    float maxU = 0;
    for (int i = 0; i < 12; ++i)
        maxU = std::max(maxU, v[i].u);
    EXPECT_FLOAT_EQ(maxU, 0.5f);
    // The filling is half the frame wide in both space and texture.
    float fillMaxX = 0, fillMaxU = 0;
    // Six vertices make one quad: 0 to 5 are the bar, 6 to 11 the filling.
    for (int i = 6; i < 12; ++i) {
        fillMaxX = std::max(fillMaxX, v[i].x);
        fillMaxU = std::max(fillMaxU, v[i].u);
    }
    // The 32-pixel bar is centred on x = 100 and starts at 84. Half of it is 16 pixels, so the
    // filling ends at 84 + 16 = 100, and its u ends at 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(fillMaxX, 100.0f);
    EXPECT_FLOAT_EQ(fillMaxU, 0.25f);

    // The shadow: its first frame centred on the point, floored to whole pixels, tinted.
    CreateNamedTexture(u"build00", cImage(1, kImageRgba32, 64, 32));
    CreateTextureInfo(cString(u"build00"))
        ->AddGridNode(cString(u"shadow"), FrameRect{0, 0, 0.5f, 0.5f}, 1, 1, 30);
    // Taken again because the shadow's texture did not exist at the first call.
    garden->TakeSprites();
    batch.SetRunCount(0);
    garden->DrawShadow(vec2{10.7f, 20.3f}, 0x80FF0000u);
    ASSERT_EQ(batch.GetRunCount(), 1);
    ASSERT_EQ(batch.GetRun(0).count, 6);
    float minX = 1e9f, minY = 1e9f;
    for (int i = 0; i < 6; ++i) {
        minX = std::min(minX, v[i].x);
        minY = std::min(minY, v[i].y);
        EXPECT_EQ(v[i].colour, 0x80FF0000u);
    }
    // The frame is 32 x 16, so its half width is 16. Since -5.3 is negative, flooring gives -6,
    // where cutting off the fraction would give -5.
    EXPECT_EQ(minX, -6.0f) << "10.7 - 16 floored";
    EXPECT_EQ(minY, 12.0f) << "20.3 - 8 floored";
    // Both registries are shared beyond this test, so the textures made here are removed before
    // another test looks up the same names.
    GetTextureInfoRegistry().clear();
    GetTextureRegistry().clear();
}

} // namespace
