// The achievements garden: the rules and their award, buying by click through bought items
// (also in menu mode), the bank compared signed, the garden's progress, the lesson's balloon,
// the clear that lets the hint go, "achieve.dat" in a real profile folder, and the picture
// read back from an offscreen device: the highlight grown and framed by affordability, and the
// items whole while the intro is pending.

#include "scenes/AchieveWidget.h"

#include "tests/scenes/LevelSupport.h"

#include "tools/databuild/Output.h"
#include "tools/databuild/SceneFile.h"

#include "world/Achieve.h"

#include "app/Middle.h"
#include "engine/base/Locale.h"
#include "engine/gui/GUI.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/Window.h"
#include "engine/gui/WindowFunction.h"
#include "engine/io/FileReplace.h"
#include "game/HintWF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Logs each call and then passes it to the real hint, so a test can check both the calls and what
// the hint still holds through GetObject.
class RecordingHint : public cHintGDWF {
public:
    void Show(const cString& text, cObject* object, bool isLong) override {
        calls.push_back("show " + Narrow(text.Text()));
        cHintGDWF::Show(text, object, isLong);
    }
    void Hide() override {
        calls.push_back("hide");
        cHintGDWF::Hide();
    }
    std::vector<std::string> calls;
};

// One balloon request as the scene made it, with the step count at that moment, so a test can
// measure the time to the first balloon and the gap between two.
struct Lesson {
    std::string text;
    vec2 point;
    float offset;
    uint32_t flips;
    int step;
};

// The real garden with only its surroundings replaced: the pointer is a plain field, and the
// balloon calls are noted instead of shown. The pointer starts at (-100, -100), away from the
// places where the tests put their items, so nothing is hovered until a test moves it.
class TestGarden : public cAchieveWidget {
public:
    vec2 pointer{-100.0f, -100.0f};
    std::vector<Lesson> lessons;
    int closed = 0;
    int steps = 0;

    // An item of the kind at the point on the layer, as the scene file makes it.
    cAchieve* Add(const char16_t* kind, float x, float y, int layer = 5) {
        auto* item = static_cast<cAchieve*>(CreateObject(OBJ_ACHIEVE));
        // The id comes from the scene's own counter, which is then advanced by hand. Ids must stay
        // unique because the saved purchases are matched to items by id.
        item->SetId(static_cast<uint32_t>(GetNextObjectId()));
        SetNextObjectId(GetNextObjectId() + 1);
        item->SetPosXY(x, y);
        item->SetLayer(layer);
        item->SetKind(cString(kind));
        return item;
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Counted before the tick, so a lesson raised during the first tick carries step 1,
            // not 0.
            ++steps;
            TickGame();
        }
    }

protected:
    vec2 PointerPos() const override { return pointer; }
    void ShowLesson(const cString& text, const vec2& point, float offset, uint32_t flips) override {
        lessons.push_back({Narrow(text.Text()), point, offset, flips, steps});
    }
    void CloseLesson() override { ++closed; }
};

// Announcements the garden sends to the level.
class PopupLevel : public cLevelWidget {
public:
    // Icon and text are joined by one space, so the award for ten buildings reads "000 Ten
    // buildings".
    void ForwardToPopup(const cString& icon, const cString& text) override {
        popups.push_back(Narrow(icon.Text()) + " " + Narrow(text.Text()));
    }
    std::vector<std::string> popups;
};

class FakeMap : public cMapSceneLink {
public:
    oxa::cWidget* GetWidget() override { return nullptr; }
    void Clear() override {}
    bool LoadProgress(cBitStream&) override { return true; }
    void SaveProgress(cBitStream&, uint32_t) override {}
    bool LoadLevel() override { return true; }
    void NewLevel() override {}
    int32_t GetSelectedLevel() override { return 0; }
    // Index 1 is the second level, the one the lesson's condition depends on. The other levels
    // answer 4, so a test steers the lesson through secondMedal alone.
    int32_t GetLevelMedal(uint32_t level) override { return level == 1 ? secondMedal : 4; }
    int32_t secondMedal = 1;
};

class Garden : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        CreateNamedTexture(cString(u"achtex"), cImage(1, kImageRgba32, 64, 64));
        // Looks for the kinds that the tests add by hand: 40 x 30 with the centre at (20, 15), so
        // an item at (300, 200) covers x 280..320 and y 185..215.
        for (const char16_t* kind : {u"000", u"003", u"019", u"020"})
            CreateTextureInfoEx(cString(u"achieve030_") + kind)
                ->SetFrames(cString(u"achtex"), {{20, 15, 0, 0, 0.5f, 0.5f, 40, 30}}, 0);
        MakeGarden();
    }
    // Kept apart from SetUp so that GardenDraw can open its device and create the highlight
    // texture before the scene is constructed.
    void MakeGarden() {
        garden = new cGarden;
        player = dynamic_cast<cPlayer*>(garden->CreatePlayer(cString(u"plrtest")));
        garden->AddPlayer(player, false);
        garden->ChangePlayer(player->GetDisplayName());
        // The normal state is a garden whose intro was already seen; the test of the intro sets
        // this flag itself.
        player->introPending = false;
        scene = new TestGarden; // the application core owns the scenes
        level = new PopupLevel;
        scene->SetHintWindowFunction(&hint);
        GameScenes scenes;
        scenes.level = level;
        scenes.map = &map;
        scenes.achieve = scene;
        garden->SetScenes(scenes);
    }
    void TearDown() override {
        // The scenes are emptied and taken out of the garden before it is deleted, so it holds no
        // pointers to them while it goes. They are not deleted here because the garden's scenes
        // belong to the application core.
        scene->Clear();
        level->Clear();
        garden->SetScenes(GameScenes{});
        delete garden;
        GameFixture::TearDown();
    }
    // Turns the game's profile folder into a path for the standard library: the first two
    // characters are cut off and backslashes become slashes. The folder is also created, so files
    // can be written straight into it.
    std::string Profile(const char* folder) {
        std::string path = Narrow(cMiddle::ProfileFolder().Text()) + folder;
        path = path.substr(2);
        std::replace(path.begin(), path.end(), '\\', '/');
        std::filesystem::create_directories(path);
        return path;
    }

    cGarden* garden = nullptr;
    cPlayer* player = nullptr;
    TestGarden* scene = nullptr;
    PopupLevel* level = nullptr;
    FakeMap map;
    RecordingHint hint;
};

TEST_F(Garden, TenBuildingsEarnEighteenWhichPaysOnceAndIsAnnounced) {
    SetLocaleText(cString(u"Achieve017f"), cString(u"Ten buildings"));
    player->lifetimeCounters[cPlayer::LifetimeBuildings] = 10;
    player->bank = 300;
    ASSERT_EQ(scene->CheckAchievements(), 18);
    scene->AwardAchievement(18);
    // The award adds 5000 to the 300 already there, while the lifetime income counts the 5000
    // alone. Achievement numbers start at 1 and the flags at 0, so number 18 is flag 17.
    EXPECT_EQ(player->bank, 5300);
    EXPECT_EQ(player->lifetimeBankIncome, 5000);
    EXPECT_EQ(player->achievements[17], 1);
    EXPECT_EQ(level->popups, (std::vector<std::string>{"000 Ten buildings"}));
    // The counter still stands at 10, so it is the flag set by the award that keeps the rule from
    // answering again.
    EXPECT_EQ(scene->CheckAchievements(), 0);

    // Nothing for 0, a flag already set, or a number no flag has.
    for (int32_t n : {0, 18, 31, -1, INT_MIN}) {
        // Each refused number must leave the bank as it was. INT_MIN is among them because taking
        // one from it to get a flag index would overflow, so the range has to be checked first.
        scene->AwardAchievement(n);
        EXPECT_EQ(player->bank, 5300) << n;
    }
    EXPECT_EQ(level->popups.size(), 1u);
}

TEST_F(Garden, RulesAnswerInAscendingNumberAndReadCountersSigned) {
    struct Case {
        const char* what;
        int32_t money, fires, pictures, buildings, people;
        std::vector<int32_t> earned; // in the order the checks answer them
    };
    // One counter can satisfy several rules: 30 fires earn 6 and 15, while 14 fires earn neither.
    // The rows with negative counters would earn nearly everything if the values were compared as
    // unsigned, since -1 would become the largest number.
    const Case cases[] = {
        {"fifteen and thirty fires", 0, 30, 0, 0, 0, {6, 15}},
        {"level money", 11000, 0, 0, 0, 0, {2, 4}},
        {"just short of every rule", 1999, 14, 39, 9, 54, {}},
        {"people saved", 0, 0, 0, 0, 150, {10, 14, 17}},
        {"pictures and buildings", 0, 0, 100, 250, 0, {7, 9, 16, 18, 19}},
        {"damaged counters", -1, -1, -1, -1, -1, {}},
        {"counters at the lowest", INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one player, and a flag left from an earlier row would silence its rule in
        // a later one.
        std::fill(std::begin(player->achievements), std::end(player->achievements), 0);
        player->lifetimeLevelMoney = c.money;
        player->lifetimeCounters[cPlayer::LifetimeFires] = c.fires;
        player->lifetimeCounters[cPlayer::LifetimePictures] = c.pictures;
        player->lifetimeCounters[cPlayer::LifetimeBuildings] = c.buildings;
        player->lifetimeCounters[cPlayer::LifetimePeople] = c.people;
        std::vector<int32_t> earned;
        // The check only names an achievement; the award sets its flag, which lets the next check
        // move on to a higher number. The limit of 20 ends the loop if an award ever fails to set
        // its flag.
        for (int32_t n = scene->CheckAchievements(); n != 0 && earned.size() < 20;
             n = scene->CheckAchievements()) {
            earned.push_back(n);
            scene->AwardAchievement(n);
        }
        EXPECT_EQ(earned, c.earned);
    }
}

TEST_F(Garden, ALevelStepEndsWithTheCheckAndAtMostOneAward) {
    // Thirty fires satisfy rules 6 and 15 at once, so the two awards of 5000 have to be spread
    // over two level steps, the lower number first.
    player->lifetimeCounters[cPlayer::LifetimeFires] = 30;
    level->TickGame();
    EXPECT_EQ(player->achievements[5], 1);
    EXPECT_EQ(player->achievements[14], 0) << "one a step";
    EXPECT_EQ(player->bank, 5000);
    level->TickGame();
    EXPECT_EQ(player->achievements[14], 1);
    EXPECT_EQ(player->bank, 10000);
}

TEST_F(Garden, ClickBuysTheLastUnboughtItemThatTheBankCovers) {
    SetLocaleText(cString(u"Achieve019"), cString(u"Gnome"));
    struct Case {
        const char* what;
        int32_t bank;
        int32_t job; // of the item after the click
        int32_t bankAfter;
    };
    // The price of "019" is 1000. A bank of 1500 keeps 500 after the click, while 999 is one short
    // and stays untouched. The negative row fails if the bank is compared as unsigned, where -5
    // would cover any price.
    const Case cases[] = {
        {"exactly the price", 1000, cAchieve::FadingIn, 0},
        {"more than the price", 1500, cAchieve::FadingIn, 500},
        {"one short", 999, cAchieve::NotBought, 999},
        {"a negative bank", -5, cAchieve::NotBought, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->NewLevel();
        cAchieve* item = scene->Add(u"019", 300.0f, 200.0f);
        player->bank = c.bank;
        EXPECT_EQ(scene->CanBuyItem(), c.job == cAchieve::FadingIn);
        scene->SetMenuMode(false);
        scene->pointer = {300.0f, 200.0f};
        scene->Step(); // hovered: the hint shows
        // The step before has already shown the hint once. Emptying the log here leaves only what
        // the click itself causes.
        hint.calls.clear();
        const cParticlePoolBase& bursts = garden->GetParticleSystem().GetPool(2);
        // The particle system lives on from row to row, so the burst is measured as a difference
        // and not as a total.
        const int before = bursts.GetEmitterCount();
        scene->OnEvent(oxa::seButtonDown, 0);
        EXPECT_EQ(item->GetJob(), c.job);
        EXPECT_EQ(player->bank, c.bankAfter);
        EXPECT_EQ(bursts.GetEmitterCount(), before + (c.job == cAchieve::FadingIn ? 1 : 0)) << "the burst";
        if (c.job == cAchieve::NotBought) {
            EXPECT_EQ(hint.calls, (std::vector<std::string>{"show Gnome"})) << "the hint again";
        } else {
            EXPECT_EQ(scene->closed, 1) << "the balloon asked to close";
            EXPECT_FALSE(scene->CanBuyItem());
            // The counter belongs to the scene, which all rows share, so it is set back for the
            // next purchase.
            scene->closed = 0;
        }
    }
}

TEST_F(Garden, ClickPassesBoughtItemsAndBuysInMenuModeToo) {
    player->bank = 100000;
    cAchieve* below = scene->Add(u"000", 300.0f, 200.0f, 5);
    cAchieve* above = scene->Add(u"020", 300.0f, 200.0f, 6);
    // The bought item lies on the higher layer at the same point, so the click meets both and must
    // pass through to the unbought one on layer 5. That one costs 30000, which takes the bank from
    // 100000 to 70000.
    above->SetJob(cAchieve::Bought);
    scene->SetMenuMode(true);
    scene->pointer = {300.0f, 200.0f};
    scene->Step();
    EXPECT_EQ(scene->GetHoveredObject(), nullptr) << "no hover in menu mode";
    // This click carries 2 where the other tests send 0, and it buys all the same.
    scene->OnEvent(oxa::seButtonDown, 2);
    EXPECT_EQ(below->GetJob(), cAchieve::FadingIn);
    EXPECT_EQ(player->bank, 70000);
    // Only bought items under the pointer: nothing.
    scene->OnEvent(oxa::seButtonDown, 0);
    // Both items are now bought or fading in, so a second click at the same point must not charge
    // again.
    EXPECT_EQ(player->bank, 70000);
    EXPECT_EQ(above->GetJob(), cAchieve::Bought);
}

TEST_F(Garden, EscapeClicksBackOfTheGardenWindow) {
    // Notes only the lparam of click events, which is the index of the clicked control in its
    // window.
    struct Clicks : oxa::cWindowFunction {
        explicit Clicks(std::vector<int32_t>& out) : got(out) {}
        int32_t OnEvent(oxa::cWindow*, int32_t code, int32_t, int32_t lparam) override {
            if (code == evClick)
                got.push_back(lparam);
            return 1;
        }
        std::vector<int32_t>& got;
    };
    std::vector<int32_t> clicks;
    oxa::cWindow* w = game->gui->AddWindow(cString(u"achieve"), std::make_unique<Clicks>(clicks));
    // "panel" is added first so that "back" gets index 1. A handler that always reported the first
    // control would then be noticed.
    new oxa::cButtonSysCtrl(w, cString(u"panel"));
    new oxa::cButtonSysCtrl(w, cString(u"back"));
    // Key 13 must do nothing; only 27, the escape key, clicks "back".
    scene->OnEvent(oxa::seKeyDown, 13);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(scene->OnEvent(oxa::seKeyDown, 27), 0) << "never consumed";
    EXPECT_EQ(clicks, (std::vector<int32_t>{1})) << "the click of \"back\"";
}

TEST_F(Garden, ProgressCountsBoughtAndFadingItems) {
    // An empty garden must answer zero and not divide by its item count.
    EXPECT_EQ(scene->GetGardenProgress(), 0.0f) << "no items";
    std::vector<cAchieve*> items;
    for (int i = 0; i < 20; ++i)
        items.push_back(scene->Add(u"019", 10.0f * static_cast<float>(i), 100.0f, i % 10));
    for (int i : {0, 3, 7})
        items[static_cast<size_t>(i)]->SetJob(cAchieve::Bought);
    for (int i : {12, 19})
        items[static_cast<size_t>(i)]->SetJob(cAchieve::FadingIn);
    // Three bought and two fading items make 5 of 20, which is 0.25. A fading item is already paid
    // for, so it counts in full.
    EXPECT_FLOAT_EQ(scene->GetGardenProgress(), 0.25f);
}

TEST_F(Garden, LessonPointsAtTheFirstAffordableItemAboutOnceASecond) {
    SetLocaleText(cString(u"TrainAchieve"), cString(u"Buy it"));
    scene->Add(u"000", 100.0f, 100.0f, 4); // 30000: too dear
    scene->Add(u"019", 500.0f, 300.0f, 5);
    scene->Add(u"003", 700.0f, 300.0f, 5);
    // 20000 is below the 30000 of "000", so that item is passed over although it stands on the
    // lower layer 4. The lesson goes to "019", the first one the bank covers.
    player->bank = 20000;
    scene->SetMenuMode(false);
    scene->Step(70);
    // The first balloon comes at step 30 to 33 and the second 30 to 33 steps later, so by step 66
    // at the latest. A third could not come before step 90, so 70 steps give exactly two.
    ASSERT_EQ(scene->lessons.size(), 2u);
    const Lesson& first = scene->lessons[0];
    EXPECT_EQ(first.text, "Buy it");
    EXPECT_EQ(first.point.x, 500.0f);
    EXPECT_EQ(first.point.y, 300.0f);
    EXPECT_FLOAT_EQ(first.offset, 40.0f / 3.0f);
    EXPECT_EQ(first.flips, 0x21u);
    EXPECT_GE(first.step, 30);
    EXPECT_LE(first.step, 33);
    const int gap = scene->lessons[1].step - first.step;
    EXPECT_GE(gap, 30);
    EXPECT_LE(gap, 33);

    // A purchase closes the balloon; the next one points at the next affordable item.
    scene->pointer = {500.0f, 300.0f};
    scene->OnEvent(oxa::seButtonDown, 0);
    EXPECT_EQ(scene->closed, 1);
    scene->lessons.clear();
    // The purchase took 1000 and left 19000, which still covers "003" at x 700. Forty steps are
    // enough for one more balloon.
    scene->Step(40);
    ASSERT_FALSE(scene->lessons.empty());
    EXPECT_EQ(scene->lessons[0].point.x, 700.0f);
}

TEST_F(Garden, LessonOnlyForTheFirstWinWithHintsOutsideTheMenu) {
    scene->Add(u"019", 500.0f, 300.0f);
    player->bank = 5000;
    struct Case {
        const char* what;
        bool hints, menu;
        int32_t secondMedal;
    };
    // Each row spoils one condition and keeps the others as the lesson needs them: hints on,
    // outside the menu, and a medal of 1 for the second level. The bank of 5000 covers the item
    // throughout, so it cannot be the reason for the silence.
    const Case cases[] = {
        {"hints off", false, false, 1},
        {"menu mode", true, true, 1},
        {"the second level already won", true, false, 2},
        {"the second level locked", true, false, 0},
    };
    for (const Case& c : cases) {
        player->hints = c.hints;
        scene->SetMenuMode(c.menu);
        map.secondMedal = c.secondMedal;
        scene->Step(70);
        EXPECT_TRUE(scene->lessons.empty()) << c.what;
    }
    // Nothing affordable: no balloon either.
    player->hints = true;
    scene->SetMenuMode(false);
    map.secondMedal = 1;
    // Now the other conditions all hold and only the bank falls short, by one.
    player->bank = 999;
    scene->Step(70);
    EXPECT_TRUE(scene->lessons.empty());
}

TEST_F(Garden, HoverShowsTheShortHintAndTheClearLetsItGo) {
    SetLocaleText(cString(u"Achieve019"), cString(u"Gnome"));
    cAchieve* item = scene->Add(u"019", 300.0f, 200.0f);
    scene->SetMenuMode(false);
    scene->pointer = {300.0f, 200.0f};
    scene->Step();
    EXPECT_EQ(scene->GetHoveredObject(), item);
    EXPECT_EQ(hint.calls, (std::vector<std::string>{"show Gnome"}));
    EXPECT_EQ(hint.GetObject(), item);

    // A focus change forgets the item, not the hint, which still holds it: the clear that
    // frees the item (a profile change reloads the garden) must let the hint go.
    scene->OnFocus();
    EXPECT_EQ(scene->GetHoveredObject(), item) << "refound under the pointer outside menu mode";
    scene->SetMenuMode(true);
    scene->OnFocus();
    EXPECT_EQ(scene->GetHoveredObject(), nullptr);
    scene->OnUnfocus();
    hint.calls.clear();
    // This test writes no scene file, so the load fails, yet the old items have been cleared by
    // then. The hint must be hidden even on this failing path.
    ASSERT_TRUE(scene->LoadLevel() == false);
    EXPECT_EQ(hint.calls, (std::vector<std::string>{"hide"}));
    EXPECT_EQ(hint.GetObject(), nullptr);
    // The pointer still rests where the freed item stood, so this step would show up a stale
    // pointer.
    scene->Step();
    EXPECT_EQ(scene->GetHoveredObject(), nullptr);
}

TEST_F(Garden, PurchasesKeptInTheProfileFolder) {
    // The scene file: three items, read back as the game reads it.
    for (const char16_t* kind : {u"000", u"019", u"020"})
        scene->Add(kind, 100.0f, 100.0f);
    std::filesystem::create_directories(root + "/data/level");
    scene->SaveLevel();
    ASSERT_TRUE(scene->LoadLevel());
    const std::vector<cObject*> items = scene->GetLayer(5);
    ASSERT_EQ(items.size(), 3u);
    for (const cObject* o : items)
        EXPECT_EQ(static_cast<const cAchieve*>(o)->GetJob(), cAchieve::NotBought);

    const std::string folder = Profile("plrtest");
    // Taken before the reload below, which frees these items; after it the pointers in the list
    // must not be used, but the id is the same in the scene file.
    const uint32_t firstId = items[0]->GetId();
    static_cast<cAchieve*>(items[1])->SetJob(cAchieve::Bought);
    static_cast<cAchieve*>(items[2])->SetJob(cAchieve::FadingIn);
    player->SaveProgressFiles();
    std::ifstream in(folder + "/achieve.dat", std::ios::binary);
    const std::string dat((std::istreambuf_iterator<char>(in)), {});
    // A leading word of 4 bytes, then 12 bytes for each item: type, id and job. Three items make
    // 40 bytes, so unbought items are written too.
    ASSERT_EQ(dat.size(), 4u + 3u * 12u);

    // The scene file knows no purchases, so this puts the items back to unbought and the jobs
    // checked below can come only from "achieve.dat".
    scene->LoadLevel();
    player->LoadProgressFiles();
    std::vector<int32_t> jobs;
    for (const cObject* o : scene->GetLayer(5))
        jobs.push_back(static_cast<const cAchieve*>(o)->GetJob());
    EXPECT_EQ(jobs, (std::vector<int32_t>{0, 2, 1}));

    // A record whose id no item has is skipped; the next one still applies.
    Bytes b;
    // The leading word stays 1 although two records follow, so it is not a count. No item has id
    // 77, and reading must go on past that record to the one for firstId.
    b.U32(1).U32(OBJ_ACHIEVE).U32(77).U32(2).U32(OBJ_ACHIEVE).U32(firstId).U32(2);
    std::ofstream(folder + "/achieve.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.b.data()), static_cast<std::streamsize>(b.b.size()));
    scene->LoadLevel();
    player->LoadProgressFiles();
    EXPECT_EQ(static_cast<const cAchieve*>(scene->GetLayer(5)[0])->GetJob(), cAchieve::Bought);
    EXPECT_EQ(static_cast<const cAchieve*>(scene->GetLayer(5)[1])->GetJob(), cAchieve::NotBought);

    // A profile without the file gets the garden fresh from the scene file.
    std::filesystem::remove(folder + "/achieve.dat");
    // The first item was bought a moment ago in memory. With no file to read, loading must still
    // reset it, or one player's purchases would carry over to the next.
    player->LoadProgressFiles();
    for (const cObject* o : scene->GetLayer(5))
        EXPECT_EQ(static_cast<const cAchieve*>(o)->GetJob(), cAchieve::NotBought);
}

// A purchase and a change of player each save the player's whole set, so a crash afterwards
// finds the item and its price together; a crash inside the save (before its renames) finds the
// old set whole.
TEST_F(Garden, APurchaseAndAChangeOfPlayerKeepTheBankAndTheItemsTogether) {
    const std::string folder = Profile("plrtest");
    player->displayName = cString(u"Ann");
    auto* bob = static_cast<cPlayer*>(garden->CreatePlayer(cString(u"plrbob")));
    bob->displayName = cString(u"Bob");
    garden->AddPlayer(bob, false);
    cAchieve* gnome = scene->Add(u"019", 300.0f, 200.0f);
    cAchieve* tower = scene->Add(u"000", 600.0f, 200.0f);
    const uint32_t gnomeId = gnome->GetId(), towerId = tower->GetId();
    scene->SetMenuMode(false);
    player->bank = 50000;
    // Puts a complete old set on disk, which the check inside the later save compares against.
    ASSERT_TRUE(garden->SaveCurrentProfile());
    // On disk: the bank, and the job of the item of that id.
    auto bankOnDisk = [&] {
        // A fresh player object reads the file, so the answer cannot come from the player in
        // memory. INT_MIN marks a failed load and equals none of the expected banks.
        cPlayer read(cString(u"plrtest"));
        return read.LoadProfile() ? read.bank : INT_MIN;
    };
    // Walks the 12-byte records after the leading word, with the id at offset 4 and the job at
    // offset 8 of each. It answers -1 when no record has the id.
    auto jobOnDisk = [&](uint32_t id) {
        std::ifstream in(folder + "/achieve.dat", std::ios::binary);
        const std::string d((std::istreambuf_iterator<char>(in)), {});
        auto at = [&d](size_t i) {
            uint32_t v = 0;
            // Reads a little-endian word from its highest byte down: bytes 01 02 00 00 give 0, 0,
            // 2 and then 0x201. The cast to uint8_t keeps a byte above 127 from being
            // sign-extended.
            for (int k = 3; k >= 0; --k)
                v = v << 8 | static_cast<uint8_t>(d[i + static_cast<size_t>(k)]);
            return v;
        };
        for (size_t i = 4; i + 12 <= d.size(); i += 12) {
            if (at(i + 4) == id)
                return static_cast<int32_t>(at(i + 8));
        }
        return -1;
    };
    ASSERT_EQ(bankOnDisk(), 50000);
    ASSERT_EQ(jobOnDisk(gnomeId), cAchieve::NotBought);

    // Inside the save, before the first rename, the new set is written beside the old one.
    static std::function<void()> seeOldSet;
    int seen = 0;
    seeOldSet = [&] {
        ++seen;
        EXPECT_EQ(bankOnDisk(), 50000);
        EXPECT_EQ(jobOnDisk(gnomeId), cAchieve::NotBought);
        // Both temporary files must exist before the first rename. If each file were written and
        // renamed in turn, a crash between them could leave a new bank beside old items.
        EXPECT_TRUE(std::filesystem::exists(folder + "/player.dat.tmp"));
        EXPECT_TRUE(std::filesystem::exists(folder + "/achieve.dat.tmp"));
    };
    // The hook's lambda captures nothing and reaches the checks through the static function
    // object, which does capture this test's locals.
    cFileReplacement::SetBeforeRenameHook([](const cPath&) { seeOldSet(); });
    scene->pointer = {300.0f, 200.0f};
    scene->Step();
    scene->OnEvent(oxa::seButtonDown, 0);
    // Taken off before the change of player, whose own save would otherwise run checks that still
    // expect the old bank of 50000.
    cFileReplacement::SetBeforeRenameHook(nullptr);
    ASSERT_EQ(gnome->GetJob(), cAchieve::FadingIn);
    EXPECT_EQ(seen, 1) << "one save, of the whole set";
    EXPECT_EQ(bankOnDisk(), 49000) << "the price is kept with the item";
    EXPECT_EQ(jobOnDisk(gnomeId), cAchieve::FadingIn);

    // Changed in memory only (as a level or the garden may change them), then another player.
    player->bank -= 2000;
    tower->SetJob(cAchieve::Bought);
    garden->ChangePlayer(cString(u"Bob"));
    ASSERT_EQ(Narrow(garden->GetCurrentPlayerName()), "Bob");
    // 49000 after the purchase, less the 2000 spent in memory. No save was asked for here, so the
    // change of player itself must have written it.
    EXPECT_EQ(bankOnDisk(), 47000) << "the old player's bank went with its garden";
    EXPECT_EQ(jobOnDisk(towerId), cAchieve::Bought);
}

TEST_F(Garden, UnreadableRecordsStopTheSceneFileButKeepWhatWasRead) {
    Bytes b;
    // The second word is the next object id, which is checked below as 5. One good "019" record
    // follows, and then a type the scene does not know.
    b.U32(2).U32(5);
    b.U32(OBJ_ACHIEVE).Common(1, 10.0f, 20.0f, 5, "019");
    b.U32(0x6);
    std::filesystem::create_directories(root + "/data/level");
    std::ofstream(root + "/data/level/achieve.lvx", std::ios::binary)
        .write(reinterpret_cast<const char*>(b.b.data()), static_cast<std::streamsize>(b.b.size()));
    // The load still counts as successful: reading stops at the unknown type, and the item before
    // it stays.
    ASSERT_TRUE(scene->LoadLevel());
    ASSERT_EQ(scene->GetLayer(5).size(), 1u);
    EXPECT_EQ(scene->GetNextObjectId(), 5);
    EXPECT_TRUE(Logged("Invalid object type: 6")) << ::testing::PrintToString(NewLines());
}

// Our garden as the builder compiles it, read by the scene: the 21 items once each with their
// prices, the scenery, nothing refused, written back byte for byte; and every look the scene
// names is an entry of the garden's texture scripts.
TEST_F(Garden, OurGardenLoadsAsTheSceneSavesIt) {
    const std::filesystem::path content(QM_CONTENT_DIR);
    std::string text, bytes, error;
    ASSERT_TRUE(databuild::ReadWholeFile(content / "level" / "achieve.scene", text));
    ASSERT_TRUE(databuild::CompileScene(text, "achieve.scene", bytes, error)) << error;
    std::filesystem::create_directories(root + "/data/level");
    const std::string file = root + "/data/level/achieve.lvx";
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(scene->LoadLevel());
    EXPECT_FALSE(Logged("Invalid object type"));
    EXPECT_FALSE(Logged("Can't load object"));

    std::string scripts;
    for (const auto& e : std::filesystem::directory_iterator(content / "texture" / "achieve")) {
        std::string one;
        if (e.path().extension() == ".lua" && databuild::ReadWholeFile(e.path(), one))
            scripts += one;
    }
    const auto named = [&](const std::string& area) {
        // Matches the call as literal text. The closing quote makes the whole name count, so
        // "achieve030_01" is not found inside "achieve030_019".
        return scripts.find("createTextureInfoEx(\"" + area + "\")") != std::string::npos;
    };
    std::vector<std::string> kinds;
    size_t scenery = 0;
    for (int layer = 0; layer < kObjectLayers; ++layer) {
        for (const cObject* o : scene->GetLayer(layer)) {
            const std::string kind = Narrow(o->GetKind().Text());
            if (const auto* item = dynamic_cast<const cAchieve*>(o)) {
                kinds.push_back(kind);
                EXPECT_GT(item->GetPrice(), 0u) << kind;
                EXPECT_TRUE(named("achieve030_" + kind)) << kind;
            } else {
                ++scenery;
                // Searching backwards from position 0 can match only at the start, so this is a
                // test for the prefix. The two semicolons are then dropped to get the texture's
                // name.
                ASSERT_EQ(kind.rfind(";;ach_", 0), 0u) << kind;
                EXPECT_TRUE(named(kind.substr(2))) << kind;
            }
        }
    }
    // Items come out layer by layer, not by number, so they are sorted before the comparison with
    // "000" to "020". Comparing the whole lists catches a missing kind as well as one placed
    // twice.
    std::sort(kinds.begin(), kinds.end());
    std::vector<std::string> all;
    for (int i = 0; i <= 20; ++i)
        all.push_back((i < 10 ? "00" : "0") + std::to_string(i));
    EXPECT_EQ(kinds, all);
    EXPECT_GE(scenery, 4u);
    EXPECT_EQ(scene->GetGardenProgress(), 0.0f);

    // Writes over the very file that was loaded, so the bytes read back are the scene's own
    // output.
    scene->SaveLevel();
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), bytes)
        << "the file is what the scene saves";
}

// 2 design units to a pixel.
constexpr int kWidth = 512, kHeight = 384;
const Rgba kItem{0, 0, 200, 255}, kDear{255, 0, 0, 255}, kCovered{0, 255, 0, 255},
    kClear{0x20, 0x20, 0x20, 255};

class GardenDraw : public Garden {
protected:
    void SetUp() override {
        // Skips Garden::SetUp on purpose: that would make the scene before the device is open and
        // the highlight exists.
        GameFixture::SetUp();
        device.Open(kWidth, kHeight);
        // Frame 0 (too dear) red, frame 1 (covered) green.
        SolidAtlas(u"highlight", u"highlight_rc", 256, 128, 2, {kDear, kCovered});
        BandedTexture(u"itemtex", 64, 64, {kItem});
        CreateTextureInfoEx(cString(u"achieve030_019"))
            ->SetFrames(cString(u"itemtex"), {{20, 15, 0, 0, 1, 1, 40, 30}}, 0);
        MakeGarden(); // the scene takes the highlight when it is made
    }
    void TearDown() override {
        // The scene is emptied while the device is still open. Garden::TearDown clears it a second
        // time, so clearing an empty scene has to be harmless.
        scene->Clear();
        device.Close();
        Garden::TearDown();
    }
    // Draws without a tick, so the picture shows exactly the state the test has set up.
    void Frame() {
        device.Begin();
        scene->Render();
        device.End();
    }
    // Takes design units and halves them to pixels, so (512, 384) reads pixel (256, 192).
    Rgba At(float x, float y) const { return device.Pixel(static_cast<int>(x / 2), static_cast<int>(y / 2)); }
    static void ExpectNear(const Rgba& got, const Rgba& want, const std::string& what) {
        // Only red, green and blue are compared, with a tolerance of 3 for rounding in drawing;
        // alpha is left out.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[c], 3) << what << ", channel " << c;
    }

    WorldDevice device;
};

TEST_F(GardenDraw, HighlightGrowsToEightyFourAndItsFrameShowsAffordability) {
    struct Case {
        int32_t bank;
        Rgba frame;
    };
    for (const Case c : {Case{1000, kCovered}, Case{999, kDear}}) {
        SCOPED_TRACE(c.bank);
        scene->NewLevel();
        scene->Add(u"019", 512.0f, 384.0f); // 40 x 30 at (492, 369)
        player->bank = c.bank;
        scene->SetMenuMode(false);
        scene->pointer = {512.0f, 384.0f};
        scene->Step(); // hovered; the phase is 0.1: the pulse adds 2 cos 0.1 across, 2 sin 0.1 up
        ASSERT_NE(scene->GetHoveredObject(), nullptr);
        Frame();
        // 128 x 138 about the item's centre before the pulse: x 448..576, y 315..453.
        ExpectNear(At(449, 384), c.frame, "left edge");
        ExpectNear(At(575, 384), c.frame, "right edge");
        ExpectNear(At(512, 317), c.frame, "bottom edge");
        ExpectNear(At(512, 451), c.frame, "top edge");
        // The colour here is the highlight's and not the item's blue, so the frame covers its
        // middle too.
        ExpectNear(At(512, 384), c.frame, "the centre is filled");
        // The outer samples lie 6 or 7 units beyond the frame, for example 448 - 441 = 7 and 315 -
        // 309 = 6. The pulse adds at most 2, so it cannot reach them.
        ExpectNear(At(441, 384), kClear, "left of it");
        ExpectNear(At(583, 384), kClear, "right of it");
        ExpectNear(At(512, 309), kClear, "below it");
        ExpectNear(At(512, 459), kClear, "above it");
    }
}

TEST_F(GardenDraw, IntroPendingShowsEveryUnboughtItemWhole) {
    for (bool intro : {true, false}) {
        SCOPED_TRACE(intro ? "intro pending" : "intro seen");
        scene->NewLevel();
        scene->Add(u"019", 300.0f, 300.0f);
        player->introPending = intro;
        scene->OnFocus();
        garden->GetParticleSystem().Clear(); // no swirl over the picture
        Frame();
        // With the intro pending the unbought item is drawn in its own colour; once the intro is
        // seen, only the background shows there. The pointer is still at its far starting place,
        // so no highlight can disturb the sample.
        ExpectNear(At(300, 300), intro ? kItem : kClear, "the item");
        scene->OnUnfocus();
    }
}

} // namespace
