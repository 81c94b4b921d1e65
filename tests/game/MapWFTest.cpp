// The map and finish window functions: the map's buttons and bank, and the finish window's
// medal grading, staged count-up, skip then book, and the way on, over a real application
// core and game object with fake scenes.

#include "game/MapWF.h"
#include "game/GameControls.h"
#include "game/Garden.h"
#include "game/Player.h"
#include "game/SceneLinks.h"

#include "engine/base/Locale.h"
#include "engine/gui/GUI.h"
#include "engine/gui/PlainCtrls.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"
#include "engine/gui/Window.h"
#include "engine/io/BitStream.h"

#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Supplies the finish window with the time left and the limit, which the tests set through the
// fields. The empty overrides are there to satisfy the interface.
class FakeLevel : public cLevelSceneLink {
public:
    oxa::cWidget* GetWidget() override { return nullptr; }
    void Clear() override {}
    bool LoadProgress(cBitStream&) override { return true; }
    void SaveProgress(cBitStream&, uint32_t) override {}
    void NewLevel() override {}
    void LoadLevel(cBitStream&) override {}
    void SaveLevel(cBitStream&) override {}
    void QueueEvent(cObject*, int32_t, int32_t) override {}
    void RefreshVehicleItems() override {}
    float GetTimeLeft() const override { return timeLeft; }
    float GetTimeLimit() const override { return timeLimit; }
    float timeLeft = 0.0f;
    float timeLimit = 300.0f;
};

// Plays the map scene and writes down the calls that matter as text, in order, for example "raise
// 5 4". The fields selected and medal are answers set by a test; raised is what the code under
// test handed in.
class FakeMap : public cMapSceneLink {
public:
    oxa::cWidget* GetWidget() override { return nullptr; }
    void Clear() override {}
    bool LoadProgress(cBitStream&) override { return true; }
    // The medal last raised stands for the map's progress.
    void SaveProgress(cBitStream& stream, uint32_t) override {
        // Clearing first makes the saved progress exactly one integer, which lets a test compare
        // the whole file on disk.
        stream.Clear();
        stream.WriteInt(raised);
    }
    bool LoadLevel() override { return true; }
    void NewLevel() override {}
    int32_t GetSelectedLevel() override { return selected; }
    int32_t GetLevelMedal(uint32_t level) override {
        calls.push_back("medal " + std::to_string(level));
        // The same medal is returned for every level; the level asked about is only seen in calls.
        return medal;
    }
    void RaiseMedal(uint32_t level, int32_t m) override {
        calls.push_back("raise " + std::to_string(level) + " " + std::to_string(m));
        raised = m;
    }
    void UnlockLevels(uint32_t next) override { calls.push_back("unlock " + std::to_string(next)); }
    int32_t selected = 0;
    int32_t medal = 0;
    int32_t raised = 0;
    std::vector<std::string> calls;
};

// Holds the answers for the garden: earned is reported by each check, canBuy steers the way on
// from the finish window, and awarded collects what was granted.
class FakeAchieve : public cAchieveSceneLink {
public:
    oxa::cWidget* GetWidget() override { return nullptr; }
    void Clear() override {}
    bool LoadProgress(cBitStream&) override { return true; }
    void SaveProgress(cBitStream&, uint32_t) override {}
    bool LoadLevel() override { return true; }
    void NewLevel() override {}
    void SetMenuMode(bool) override {}
    int32_t CheckAchievements() override { return earned; }
    void AwardAchievement(int32_t n) override { awarded.push_back(n); }
    bool CanBuyItem() override { return canBuy; }
    float GetGardenProgress() override { return progress; }
    int32_t earned = 0;
    float progress = 0.0f;
    std::vector<int32_t> awarded;
    bool canBuy = false;
};

class FakeComics : public cComicsSceneLink {
public:
    oxa::cWidget* GetWidget() override { return nullptr; }
    bool LoadComic(const cString&, const cString&) override { return true; }
    bool AddSlideText(void*, const SlideText&) override { return false; }
    void Advance() override { ++advances; }
    int advances = 0;
};

// Records the lines the bursts go to.
class RecordingFinishWF : public cFinishWF {
public:
    std::vector<int32_t> bursts;

protected:
    // Notes the line and then runs the real burst, so the window takes its normal course while it
    // is being watched.
    void Burst(int32_t line) override {
        bursts.push_back(line);
        cFinishWF::Burst(line);
    }
};

// Builds a garden with fake scenes, one current player and the windows that the tested buttons
// lead to. The garden gets plain pointers to the fakes, which are members here. Events go straight
// to a window's function, so a test decides how much time passes.
class MapWindows : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        garden = std::make_unique<cGarden>();
        // The qualified name calls the cMiddle version itself, without virtual dispatch to a
        // version in a derived class.
        garden->cMiddle::InitApplication();
        GameScenes scenes;
        scenes.level = &level;
        scenes.map = &map;
        scenes.achieve = &achieve;
        scenes.comics = &comics;
        garden->SetScenes(scenes);
        player = dynamic_cast<cPlayer*>(garden->CreatePlayer(cString()));
        // The name has to be set before ChangePlayer, which picks the player by it.
        player->displayName = cString(u"Ann");
        garden->AddPlayer(player, true);
        garden->ChangePlayer(cString(u"Ann"));
        // Only the first entry spells out std::pair. It fixes the element type of the list, and
        // the other braces convert to it.
        for (auto [key, text] : {std::pair{u"finishTime", u"Time"},
                                 {u"finishResources", u"Resources"},
                                 {u"finishBuilds", u"Buildings"},
                                 {u"finishPeople", u"People"},
                                 {u"finishFire", u"Fires"},
                                 {u"finishScore", u"Score"}})
            SetLocaleText(cString(key), cString(text));
        // The destinations' windows, to see where the way on leads.
        for (const char16_t* name : {u"achieve", u"comics", u"start", u"main"})
            game->gui->AddWindow(cString(name), std::make_unique<oxa::cWindowFunction>());
    }
    void TearDown() override {
        // The scenes are taken out before the garden goes, and the garden goes before the base
        // fixture, on whose application core it was built.
        garden->SetScenes(GameScenes{});
        garden.reset();
        GameFixture::TearDown();
    }
    // Calls the window function directly and returns its answer; in these tests 1 means that the
    // event was used.
    static int32_t Send(oxa::cWindow* w, int32_t code, int32_t wparam = 0, int32_t lparam = 0) {
        return w->GetWindowFunction()->OnEvent(w, code, wparam, lparam);
    }
    static int32_t Click(oxa::cWindow* w, const char16_t* name) {
        // A click carries the control's index within the window in lparam, so the name is looked
        // up first.
        return Send(w, evClick, 0, oxa::IndexOfCtrl(w, cString(name)));
    }
    bool Shown(const char16_t* name) const {
        return game->gui->IsShown(game->gui->FindWindow(cString(name)));
    }
    static std::string TextOf(oxa::cWindow* w, const char16_t* name) {
        // The name must belong to a label of this window. The tests also read "vals" this way,
        // which counts on cTextBoxSysCtrl being a cLabelCtrl.
        return Narrow(dynamic_cast<oxa::cLabelCtrl*>(oxa::CtrlAt(w, oxa::IndexOfCtrl(w, cString(name))))
                          ->GetText()
                          .Text());
    }

    // Tests that only need the map as a destination call this too, because SetUp makes no window
    // of that name.
    oxa::cWindow* MapWindow() {
        oxa::cWindow* w = game->gui->AddWindow(cString(u"map"), std::make_unique<cMapWF>());
        new oxa::cLabelCtrl(w, cString(u"bank"));
        for (const char16_t* n : {u"play", u"back", u"achieve"})
            new oxa::cButtonSysCtrl(w, cString(n));
        Send(w, evLoaded);
        return w;
    }
    oxa::cWindow* FinishWindow(bool withCup = true) {
        auto owned = std::make_unique<RecordingFinishWF>();
        // Kept so that tests can ask for the stage, the score and the bursts; after the move the
        // window holds the function.
        finish = owned.get();
        oxa::cWindow* w = game->gui->AddWindow(cString(u"finish"), std::move(owned));
        new oxa::cLabelCtrl(w, cString(u"vars"));
        new oxa::cTextBoxSysCtrl(w, cString(u"vals"));
        new oxa::cLabelCtrl(w, cString(u"score"));
        if (withCup)
            new cCupCtrl(w, cString(u"cup"));
        new oxa::cButtonSysCtrl(w, cString(u"close"));
        Send(w, evLoaded);
        return w;
    }
    // The example level: 2 buildings, 1 person, no fires, 40 resources (gas left out), 100.7 s
    // left of 300, 75 s played, a bank of 500.
    void ExampleLevel() {
        player->bank = 500;
        player->levelTime = 75.0f;
        player->levelGathered[ResourceVector::Wood] = 20;
        player->levelGathered[ResourceVector::Food] = 12;
        player->levelGathered[ResourceVector::Money] = 8;
        // Gas gets an amount of its own so that counting it would show: 20 + 12 + 8 is 40, with
        // gas it would be 49.
        player->levelGathered[ResourceVector::Gas] = 9;
        player->levelCounters[0] = 2;
        player->levelCounters[1] = 1;
        player->levelCounters[2] = 0;
        level.timeLeft = 100.7f;
    }
    // Shows the window (the GUI sends it 10) and lets its fade run out.
    void Open(oxa::cWindow* w) {
        game->gui->ShowWindow(w->GetName());
        // No time passes in this update, so a count with something to show stays at its start,
        // while a stage whose amount is zero can already end here.
        Send(w, evUpdate, 0);
    }

    std::unique_ptr<cGarden> garden;
    cPlayer* player = nullptr;
    FakeLevel level;
    FakeMap map;
    FakeAchieve achieve;
    FakeComics comics;
    RecordingFinishWF* finish = nullptr;
};

TEST_F(MapWindows, MapShowsTheBankAndItsButtonsLead) {
    player->bank = -250;
    oxa::cWindow* w = MapWindow();
    game->gui->ShowWindow(cString(u"map"));
    EXPECT_EQ(TextOf(w, u"bank"), "-250");

    // No level was added to the garden, so the index stays 0, yet the briefing still opens.
    map.selected = 3;
    Send(w, evKeyDown, 13);
    EXPECT_EQ(garden->GetLevelIndex(), 0) << "no level buffers: the selection has nothing to pick";
    EXPECT_TRUE(Shown(u"start"));
    Send(w, evKeyDown, 27);
    EXPECT_TRUE(Shown(u"main"));
    EXPECT_EQ(Click(w, u"achieve"), 1);
    EXPECT_TRUE(Shown(u"achieve"));
}

TEST_F(MapWindows, GardenWindowShowsBankAndProgressAndLeadsBackToTheMap) {
    MapWindow();
    // Has its own window name, because SetUp already put a plain window called "achieve" into the
    // GUI.
    oxa::cWindow* w = game->gui->AddWindow(cString(u"garden_test"), std::make_unique<cAchieveWF>());
    new oxa::cLabelCtrl(w, cString(u"bank"));
    auto* house = new oxa::cProgressBarSysCtrl(w, cString(u"house"));
    new oxa::cButtonSysCtrl(w, cString(u"back"));
    Send(w, evLoaded);
    player->bank = -5;
    achieve.progress = 0.25f;
    Send(w, evShown);
    EXPECT_EQ(TextOf(w, u"bank"), "-5");
    EXPECT_FLOAT_EQ(house->GetProgress(), 0.25f);
    // A purchase in the scene shows at the next update.
    player->bank = 4000;
    achieve.progress = 0.5f;
    Send(w, evUpdate, 33);
    EXPECT_EQ(TextOf(w, u"bank"), "4000");
    EXPECT_FLOAT_EQ(house->GetProgress(), 0.5f);
    EXPECT_EQ(Click(w, u"back"), 1);
    EXPECT_TRUE(Shown(u"map"));

    // Without "bank" and "house" the updates skip them; "back" still leads.
    game->gui->HideWindow(cString(u"map"));
    oxa::cWindow* bare = game->gui->AddWindow(cString(u"garden_bare"), std::make_unique<cAchieveWF>());
    new oxa::cButtonSysCtrl(bare, cString(u"back"));
    Send(bare, evLoaded);
    Send(bare, evShown);
    Send(bare, evUpdate, 33);
    EXPECT_EQ(Click(bare, u"back"), 1);
    EXPECT_TRUE(Shown(u"map"));
}

// The garden's button is there only while a garden scene and its window are: otherwise it would
// lead to a screen with no way back.
TEST_F(MapWindows, GardenButtonOnlyWithAGardenToGoTo) {
    oxa::cWindow* w = MapWindow();
    // Looks the button up anew at each call, so each check reads its present flags.
    const auto gardenButton = [&] { return oxa::CtrlAt(w, oxa::IndexOfCtrl(w, cString(u"achieve"))); };
    game->gui->ShowWindow(cString(u"map"));
    EXPECT_TRUE(gardenButton()->TestFlags(oxa::CtrlVisible));

    // Works on a copy with one pointer changed, so the level, map and comics scenes stay in place.
    GameScenes scenes = garden->GetScenes();
    scenes.achieve = nullptr;
    garden->SetScenes(scenes);
    // The button is judged when the window is shown, so the test hides the map and shows it again
    // after changing the scenes.
    game->gui->HideWindow(cString(u"map"));
    game->gui->ShowWindow(cString(u"map"));
    EXPECT_FALSE(gardenButton()->TestFlags(oxa::CtrlVisible)) << "no garden scene";
    Send(w, evKeyDown, 13);
    EXPECT_TRUE(Shown(u"start")) << "the map's other ways stay";

    scenes.achieve = &achieve;
    garden->SetScenes(scenes);
    game->gui->ShowWindow(cString(u"map"));
    EXPECT_TRUE(gardenButton()->TestFlags(oxa::CtrlVisible)) << "shown again once the garden is back";
}

// Gold (4) needs more than a third of the limit left, silver (3) any time above zero, and bronze
// (2) is the rest, including a negative time. With a limit of 300, 101 s gives gold and exactly
// 100 s still gives silver.
TEST_F(MapWindows, MedalTable) {
    struct Case {
        float left, limit;
        int32_t medal;
    };
    const Case cases[] = {
        {101.0f, 300.0f, 4}, {100.0f, 300.0f, 3}, // 300 x the float 1/3 is 100.00000298
        {0.5f, 300.0f, 3},   {0.0f, 300.0f, 2},   {-3.0f, 300.0f, 2}, {200.0f, 300.0f, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cFinishWF::GradeMedal(c.left, c.limit), c.medal) << c.left;
}

// Follows one level from the first update to the final score. With 100.7 s left of 300 the medal
// is gold, and the count starts at the bank of 500 and ends at 11140.
TEST_F(MapWindows, CountsUpStageByStageToTheScore) {
    ExampleLevel();
    oxa::cWindow* w = FinishWindow();
    Open(w);
    EXPECT_EQ(finish->GetMedal(), cFinishWF::kGold);
    EXPECT_EQ(finish->GetScoreTarget(), 11140);
    EXPECT_EQ(TextOf(w, u"vars"), "Time:\nResources:\nBuildings:\nPeople:") << "no fires line";
    EXPECT_EQ(TextOf(w, u"score"), "Score: 500");

    Send(w, evUpdate, 500);
    EXPECT_EQ(finish->GetStage(), cFinishWF::kTime);
    // Half of the one-second count is over, so half of 75 s shows: 37.5, cut to 00:37. The three
    // line breaks keep the places of the stages still to come.
    EXPECT_EQ(TextOf(w, u"vals"), "00:37\n\n\n");
    // Each one-second count, then the 5-per-second counts of 2 and 1; one update more per stage.
    for (int i = 0; i < 100 && finish->GetScoreNow() != finish->GetScoreTarget(); ++i)
        Send(w, evUpdate, 100);
    EXPECT_EQ(finish->GetStage(), cFinishWF::kScore);
    EXPECT_EQ(TextOf(w, u"vals"), "01:15\n40\n2\n1");
    EXPECT_EQ(TextOf(w, u"score"), "Score: 11140");
    const cCupCtrl* cup = dynamic_cast<cCupCtrl*>(oxa::CtrlAt(w, oxa::IndexOfCtrl(w, cString(u"cup"))));
    // The cup counts from gold as 0, while the window's own grade for gold is 4.
    EXPECT_EQ(cup->GetMedal(), 0) << "gold";
    // Time, resources, buildings, people: one burst on each line; the fires stage has no line.
    EXPECT_EQ(finish->bursts, (std::vector<int32_t>{0, 1, 2, 3}));
}

// With no people the fires move up to the fourth line, index 3, which the people hold in the
// example level. The burst has to follow the line shown and not the number of the stage.
TEST_F(MapWindows, ZeroCountsEndAtOnceAndBurstsKeepToTheirLines) {
    player->levelTime = 0.0f;
    player->levelCounters[2] = 3; // fires, but no people
    level.timeLeft = 0.0f;
    oxa::cWindow* w = FinishWindow();
    Open(w);
    EXPECT_EQ(finish->GetMedal(), cFinishWF::kBronze);
    EXPECT_EQ(TextOf(w, u"vars"), "Time:\nResources:\nBuildings:\nFires:");
    EXPECT_EQ(finish->GetStage(), cFinishWF::kResources) << "a zero time ends in the first update";
    for (int i = 0; i < 30; ++i)
        Send(w, evUpdate, 100);
    EXPECT_EQ(finish->bursts, (std::vector<int32_t>{0, 1, 2, 3})) << "the fires burst on the fires line";
    EXPECT_EQ(finish->GetScoreTarget(), 600);
}

// Closing takes two steps. The first only jumps to the end values; the second books the bank, the
// medal, the next level and the achievement, then saves them.
TEST_F(MapWindows, CloseSkipsThenBooks) {
    ExampleLevel();
    // Starts from zero so that the income afterwards is just the gain of this level, 10640.
    player->lifetimeBankIncome = 0;
    garden->SelectLevel(5);
    oxa::cWindow* w = FinishWindow();
    Open(w);
    Send(w, evUpdate, 100);
    // The space bar does the same as a click on "close".
    EXPECT_EQ(Send(w, evKeyDown, 32), 1);
    EXPECT_EQ(finish->GetScoreNow(), 11140) << "the first click shows the end values";
    EXPECT_EQ(player->bank, 500) << "nothing booked yet";
    EXPECT_TRUE(map.calls.empty());
    // The remaining stages end one per update, each with its burst.
    for (int i = 0; i < 5; ++i)
        Send(w, evUpdate, 1);
    EXPECT_EQ(finish->GetStage(), cFinishWF::kScore);
    EXPECT_EQ(finish->bursts, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(TextOf(w, u"vals"), "01:15\n40\n2\n1");

    achieve.earned = 7;
    EXPECT_EQ(Click(w, u"close"), 1);
    EXPECT_EQ(player->bank, 11140);
    EXPECT_EQ(player->lifetimeBankIncome, 11140 - 500);
    // The index is read back and not taken to be 5, since without level buffers the selection has
    // nothing to pick.
    const int32_t index = garden->GetLevelIndex();
    // The comparison covers the whole list: the medal is raised before the next level is unlocked,
    // and the earlier medal is not asked for on this level.
    EXPECT_EQ(map.calls, (std::vector<std::string>{"raise " + std::to_string(index) + " 4",
                                                   "unlock " + std::to_string(index + 1)}));
    EXPECT_EQ(achieve.awarded, (std::vector<int32_t>{7}));

    // Booked is kept: a crash from here on finds the bank and the medal on disk together.
    cPlayer onDisk(player->GetFolderName());
    ASSERT_TRUE(onDisk.LoadProfile());
    EXPECT_EQ(onDisk.bank, 11140);
    // From here on the name map means this file stream and hides the fixture's fake scene.
    std::ifstream map(Posix("app/profile/" + Narrow(player->GetFolderName()) + "/map.dat"), std::ios::binary);
    // The gold medal 4 as a four-byte integer, lowest byte first. The length has to be given,
    // because the text would otherwise end at the first zero byte.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(map)), std::istreambuf_iterator<char>()),
              std::string("\4\0\0\0", 4));
}

// A last medal of 1 counts as not yet won and leads to the comics whatever can be bought. With a
// last medal of 3 the garden comes up if something can be bought, and otherwise the map.
TEST_F(MapWindows, WayOnAfterBooking) {
    // Level 49 won for the first time leads to the finale; again, to the garden or the map.
    struct Case {
        int32_t lastMedal;
        bool canBuy;
        const char16_t* shown;
    };
    const Case cases[] = {
        {1, false, u"comics"}, {1, true, u"comics"}, {3, true, u"achieve"}, {3, false, u"map"}};
    for (const Case& c : cases) {
        // Index 49 needs fifty levels. Only the first round adds them; later rounds find the count
        // already reached.
        while (garden->GetLevelCount() < 50)
            garden->AddLevel();
        garden->SelectLevel(49);
        ASSERT_EQ(garden->GetLevelIndex(), 49);
        map.medal = c.lastMedal;
        map.calls.clear();
        achieve.canBuy = c.canBuy;
        // Clears what the round before has shown, so that each case is judged by its own way on.
        game->gui->HideWindow(cString(u"achieve"));
        game->gui->HideWindow(cString(u"comics"));
        // The finish window is built in the first round and used again after that; hiding it first
        // lets Open start it afresh.
        oxa::cWindow* w = game->gui->FindWindow(cString(u"finish"));
        if (w == nullptr)
            w = FinishWindow();
        game->gui->HideWindow(cString(u"finish"));
        Open(w);
        // The first click skips the count, the second books and leaves.
        Click(w, u"close");
        Click(w, u"close");
        // The old medal must be asked for before the new one is raised, or a first win could no
        // longer be told from a repeat.
        EXPECT_EQ(map.calls.front(), "medal 49");
        EXPECT_EQ(Shown(u"comics"), std::u16string(c.shown) == u"comics") << c.lastMedal << c.canBuy;
        EXPECT_EQ(Shown(u"achieve"), std::u16string(c.shown) == u"achieve") << c.lastMedal << c.canBuy;
    }
}

// Without the cup the window function reports an error at loading. A click then goes unused, with
// the answer 0, and nothing is booked.
TEST_F(MapWindows, FinishWithoutItsControlsStaysOff) {
    oxa::cWindow* w = FinishWindow(false);
    const auto* fn = dynamic_cast<const cFinishWF*>(w->GetWindowFunction());
    EXPECT_TRUE(fn->HasError());
    player->bank = 40;
    Open(w);
    EXPECT_EQ(Click(w, u"close"), 0);
    EXPECT_EQ(player->bank, 40);
}

} // namespace

TEST_F(MapWindows, ComicsNextTurnsThePageSkipAndEscapeLeaveForTheMap) {
    MapWindow();
    oxa::cWindow* w = game->gui->AddWindow(cString(u"comics"), std::make_unique<cComicsWF>());
    for (const char16_t* n : {u"next", u"skip"})
        new oxa::cButtonSysCtrl(w, cString(n));
    Send(w, evLoaded);
    // Each row gives the action, the number of pages it should turn and whether the map should
    // open. Space is the counterexample: it does neither.
    const struct {
        const char* what;
        std::function<void()> act;
        int advances;
        bool toMap;
    } cases[] = {
        {"next", [&] { Click(w, u"next"); }, 1, false},
        {"skip", [&] { Click(w, u"skip"); }, 0, true},
        {"Escape", [&] { Send(w, evKeyDown, 27); }, 0, true},
        {"another key", [&] { Send(w, evKeyDown, 32); }, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both traces of the round before, the shown map and the page count, are cleared before
        // the next action.
        game->gui->HideWindow(cString(u"map"));
        Open(w);
        comics.advances = 0;
        c.act();
        EXPECT_EQ(comics.advances, c.advances);
        EXPECT_EQ(Shown(u"map"), c.toMap);
    }
}
