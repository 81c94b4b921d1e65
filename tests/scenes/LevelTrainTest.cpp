// The tutorial lessons in the level scene: small levels compiled by the data builder (and our
// first level), stepped as the game steps them, with the player's answers given as input.

#include "scenes/LevelWidget.h"
#include "scenes/tutorial/Train.h"

#include "tools/databuild/LevelFile.h"
#include "tools/databuild/LevelSource.h"
#include "tools/databuild/Output.h"

#include "world/Build.h"
#include "world/Worker.h"

#include "app/BaseWF.h"
#include "engine/base/Locale.h"
#include "engine/core/Widget.h"
#include "game/TrainWF.h"

#include "tests/scenes/LevelSupport.h"
#include "tests/support/LessonKeys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The map as the level asks it: one medal for every level.
class cMedalMap : public cMapSceneLink {
public:
    oxa::cWidget* GetWidget() override { return nullptr; }
    void Clear() override {}
    bool LoadProgress(cBitStream&) override { return true; }
    void SaveProgress(cBitStream&, uint32_t) override {}
    bool LoadLevel() override { return false; }
    void NewLevel() override {}
    int32_t GetSelectedLevel() override { return 0; }
    int32_t GetLevelMedal(uint32_t) override { return medal; }
    int32_t medal = 1;
};

// One of every object a lesson points at, beside a road from the base to the finish.
std::string AllTargets(const char* name) {
    return std::string("name ") + name + R"(
back meadow00

road
................
................
................
..############..
................
................
................
................
................
................
................
................
end

base base00 160 224 label base
worker in_base 160 224
worker in_base 160 224
decor finish 800 224 label finish
item food 600 300
item food 280 300
barrier tree00 480 224
worker in_barrier 540 230
build burger00 360 150
node 360 200
build house00 460 150
node 460 200
hospital hospital00 520 150
node 520 200
medic in_base 520 150
medic_item person 620 300
heliport heliport 700 150
node 700 200
person heliport 700 150
helicopter helicopter 900 700
helicopter_item fire_tree 300 400
helicopter_item person 400 400
item gas 560 400
tunnel_build tunnelbuild00 250 150
node 235 170
node 250 175
node 265 170
item picture 700 400
item bonus_food 800 400
seaport seaport 200 500
node 200 440
boat_node 1 250 560
boat boat 250 560
boat_item wood 300 600
boat_item fish 400 600
build tower00 860 150
node 860 200
)";
}

class LevelTrain : public Level {
protected:
    void SetUp() override {
        Level::SetUp();
        for (const char16_t* key : kLessonKeys)
            SetLocaleText(cString(key), cString(key)); // each balloon shows its own key
        panel = MakeLevelPanel(*game->gui);
        oxa::cWindow* w = game->gui->FindWindow(cString(u"level"));
        SetRect(w, u"task_frame00", {820, 40, 180, 120});
        SetRect(w, u"time", {20, 20, 200, 24});
        SetRect(w, u"wood", {300, 10, 60, 30});
        MakeBalloon(withFrame);
        GameScenes scenes = garden->GetScenes();
        scenes.map = &map;
        garden->SetScenes(scenes);
    }
    void TearDown() override { Level::TearDown(); }
    static void SetRect(oxa::cWindow* w, const char16_t* name, oxa::Rect r) {
        GetCtrl(w, cString(name))->SetRect(r.x, r.y, r.w, r.h, 0);
    }
    void MakeBalloon(bool withFrame) {
        auto fn = std::make_unique<cTrainWF>();
        balloon = fn.get();
        trainWindow = game->gui->AddWindow(cString(u"train"), std::move(fn));
        new oxa::cImageCtrl(trainWindow, cString(u"arrow"));
        new oxa::cLabelCtrl(trainWindow, cString(u"text"));
        if (withFrame)
            (new oxa::cImageCtrl(trainWindow, cString(u"frame")))->SetRect(262, 560, 500, 150, 0);
        game->gui->SendEvent(trainWindow, evLoaded, 0, 0);
        level->Lessons().SetBalloon(balloon);
    }

    // Compiles a level source with our art and loads it; the level starts playing.
    void LoadSource(const std::string& text, bool play = true) {
        const std::filesystem::path content(QM_CONTENT_DIR);
        databuild::LevelSource source;
        databuild::LevelArt art;
        std::string bytes, error;
        ASSERT_TRUE(databuild::ReadLevelArt(content / "texture", art, error)) << error;
        ASSERT_TRUE(databuild::ParseLevelSource(text, "test.level", source, error)) << error;
        ASSERT_TRUE(databuild::CompileLevel(source, art, "test.level", bytes, error)) << error;
        cBitStream stream;
        stream.SetData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        level->LoadLevel(stream);
        if (play)
            level->SetState(2);
    }
    void LoadContent(const char* file) {
        std::string text;
        ASSERT_TRUE(databuild::ReadWholeFile(std::filesystem::path(QM_CONTENT_DIR) / "level" / file, text));
        LoadSource(text);
    }

    cTrain* Lesson() const { return level->Lessons().GetLesson(); }
    std::string Text() const { return Lesson() ? Lesson()->GetText().ToUtf8() : std::string(); }
    bool BalloonShown() const { return game->gui->IsWindowShown(cString(u"train")); }
    // The balloon after its fade has run out: in full view, or hidden.
    bool BalloonSettled() {
        for (int i = 0; i < 40; ++i)
            game->gui->SendEvent(trainWindow, evUpdate, 33, 0);
        return BalloonShown() && balloon->GetOpacity() >= 1.0f;
    }
    // Steps until the predicate holds; the number of steps taken, or -1 when it never did.
    template <typename P> int StepUntil(P pred, int most) {
        for (int i = 1; i <= most; ++i) {
            level->Tick();
            if (pred())
                return i;
        }
        return -1;
    }
    int StepUntilShown(int most = 100) {
        return StepUntil([&] { return Lesson() && Lesson()->GetStage() == cTrain::Shown; }, most);
    }
    void Key() { level->OnEvent(oxa::seKeyDown, 'A'); }
    void Press(float x, float y) {
        level->pointer = {x, y};
        level->OnEvent(oxa::seButtonDown, 1);
    }
    cObject* Find(uint32_t mask, const char16_t* kind) {
        std::vector<cObject*> all;
        level->FindObjects(all, mask, -1);
        for (cObject* o : all)
            if (o->GetKind() == cString(kind))
                return o;
        return nullptr;
    }

    cLevelWF* panel = nullptr;
    cTrainWF* balloon = nullptr;
    oxa::cWindow* trainWindow = nullptr;
    cMedalMap map;
    bool withFrame = true;
};

class LevelTrainNoFrame : public LevelTrain {
protected:
    void SetUp() override {
        withFrame = false;
        LevelTrain::SetUp();
    }
};

} // namespace

// The lesson base and the target rule, with none of the scene's play in between.
TEST_F(LevelTrain, TargetIsTheNearestOfItsKindNotTaken) {
    LoadSource(AllTargets("900"));
    // 600, 300 comes first in the file; 280, 300 is nearer.
    std::vector<cObject*> foods;
    level->FindObjects(foods, OBJ_ITEM, -1);
    cObject* farFood = nullptr;
    for (cObject* o : foods)
        if (o->GetKind() == cString(u"food") && o->GetPos().x > 500)
            farFood = o;
    cObject* nearFood = nullptr;
    for (cObject* o : foods)
        if (o->GetKind() == cString(u"food") && o->GetPos().x < 500)
            nearFood = o;
    ASSERT_TRUE(nearFood && farFood);
    EXPECT_EQ(FindTrainTarget(*level, OBJ_ITEM, cString(u"food")), nearFood);
    // Taken: never chosen, whatever its distance.
    nearFood->SetState(3);
    EXPECT_EQ(FindTrainTarget(*level, OBJ_ITEM, cString(u"food")), farFood);
    farFood->SetState(3);
    EXPECT_EQ(FindTrainTarget(*level, OBJ_ITEM, cString(u"food")), nullptr);
    // Without a kind nothing is dropped: the nearest of the mask.
    EXPECT_NE(FindTrainTarget(*level, OBJ_ITEM, cString()), nullptr);
    EXPECT_EQ(FindTrainTarget(*level, OBJ_ITEM, cString(u"no such kind")), nullptr);
}

TEST_F(LevelTrain, EqualDistancesGoToTheFirstFound) {
    std::string text = AllTargets("900");
    // Two more food items mirrored about the base's x, the first above the other in the file.
    text += "item food 100 300\nitem food 220 300\n";
    LoadSource(text);
    std::vector<cObject*> foods;
    level->FindObjects(foods, OBJ_ITEM, -1);
    cObject* first = nullptr;
    for (cObject* o : foods)
        if (o->GetKind() == cString(u"food") && (o->GetPos().x == 100.0f || o->GetPos().x == 220.0f)) {
            first = o;
            break;
        }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FindTrainTarget(*level, OBJ_ITEM, cString(u"food")), first);
}

// The first level: the food balloon on the 30th step, closed one step after the food is
// taken, then the tree balloon 18 steps after its lesson was made, once 10 food are in stock;
// then the rest of the chain played through, as a player answers each balloon.
TEST_F(LevelTrain, FirstLevelGuidesStepByStep) {
    LoadContent("level000.level");
    ASSERT_NE(Lesson(), nullptr);
    EXPECT_EQ(level->Lessons().GetFirstLesson(), 0);
    EXPECT_EQ(StepUntilShown(), 30);
    EXPECT_EQ(Text(), "TrainTakeFood");
    EXPECT_TRUE(BalloonShown());
    cObject* food = Lesson()->GetTargetObject();
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food, FindTrainTarget(*level, OBJ_ITEM, cString(u"food")));
    const QuadRect b = food->GetBounds();
    EXPECT_FLOAT_EQ(Lesson()->GetPointX(), b.x + b.w / 2);
    EXPECT_FLOAT_EQ(Lesson()->GetPointY(), b.y + b.h / 2);
    const float radius = food->GetApproachRadius();
    EXPECT_FLOAT_EQ(Lesson()->GetOffset(), radius > 1.1920929e-7f ? radius : std::min(b.w, b.h) / 3);

    level->Orders().OrderObject(food, food->GetPos());
    ASSERT_GT(StepUntil([&] { return food->GetState() == 3; }, 3000), 0);
    cTrain* takeFood = Lesson();
    level->Tick();
    EXPECT_EQ(Lesson(), takeFood);
    EXPECT_EQ(takeFood->GetStage(), cTrain::Done);
    EXPECT_TRUE(BalloonShown());
    // The close request is made with the next step, and the next lesson with it.
    level->Tick();
    ASSERT_NE(Lesson(), nullptr);
    EXPECT_EQ(Text(), "TrainBarTree");
    // The worker brings the food home meanwhile: the stock is kept short of 10.
    const int shown = StepUntil(
        [&] {
            garden->GetStock()[ResourceVector::Food] = 9;
            return Lesson()->GetStage() != cTrain::Waiting;
        },
        200);
    EXPECT_EQ(shown, -1) << "waits for 10 food";
    garden->GetStock()[ResourceVector::Food] = 10;
    EXPECT_EQ(StepUntilShown(), 1) << "the delay has long run";

    // Again from the start: with food in stock the tree shows 18 steps after its lesson came.
    LoadContent("level000.level");
    ASSERT_EQ(StepUntilShown(), 30);
    food = Lesson()->GetTargetObject();
    food->SetState(3);
    level->Tick();
    level->Tick();
    ASSERT_EQ(Text(), "TrainBarTree");
    garden->GetStock() = ResourceVector{900, 900, 900, 900};
    EXPECT_EQ(StepUntilShown(), 18);

    // The rest of the chain, each balloon answered as it asks.
    std::vector<std::string> texts{Text()};
    std::vector<uint32_t> flips{Lesson()->GetFlips()};
    cTrain* ordered = nullptr;
    int sinceOrder = 0;
    const int steps = StepUntil(
        [&] {
            cTrain* t = Lesson();
            if (t == nullptr)
                return true;
            if (t->GetStage() != cTrain::Shown)
                return false;
            if (texts.back() != Text()) {
                texts.push_back(Text());
                flips.push_back(t->GetFlips());
            }
            if (t->NeedsClick()) {
                EXPECT_NE(t->GetTargetControl(), nullptr) << Text();
                Key();
            } else if ((t != ordered || ++sinceOrder % 90 == 0) && t->GetTargetObject()) {
                ordered = t; // again now and then: the crew may have been out
                if (t->GetTargetObject()->IsKindOf(OBJ_WORKER)) {
                    // A trapped worker is freed by clearing the tree in his way.
                    if (cObject* tree = FindTrainTarget(*level, OBJ_BARRIER, cString(u"tree00")))
                        level->Orders().OrderObject(tree, tree->GetPos());
                } else {
                    level->Orders().OrderObject(t->GetTargetObject(), t->GetTargetObject()->GetPos());
                }
            }
            return false;
        },
        20000);
    ASSERT_GT(steps, 0) << "stuck at " << Text() << " stage " << (Lesson() ? Lesson()->GetStage() : 9);
    const std::vector<std::string> expected{"TrainBarTree",   "TrainSaveWorker", "TrainBuildBurger",
                                            "TrainPanelTask", "TrainLevelTime",  "TrainBuildHouse"};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(flips.back(), 0x0Cu);
    EXPECT_FALSE(BalloonSettled());
}

namespace {

struct LessonRow {
    const char* text;
    const char* target; // an object's kind, or the control's name
    bool control;
    bool click;
    uint32_t flips;
    int delaySteps;
};

struct ChainCase {
    const char* level;
    int group;
    std::vector<LessonRow> lessons;
};

} // namespace

// Every chain in the order of its table, walked to its end: each lesson shown after its delay
// with its text, target, click and flips, then answered (a key for those that ask for one, the
// tunnel's work begun for real, the rest marked done) until the chain ends and is dropped.
TEST_F(LevelTrain, EveryChainInItsOrder) {
    const ChainCase chains[] = {
        {"000",
         0,
         {{"TrainTakeFood", "food", false, false, 0x21, 30},
          {"TrainBarTree", "tree00", false, false, 0x21, 18},
          {"TrainSaveWorker", "in_barrier", false, false, 0x21, 18},
          {"TrainBuildBurger", "burger00", false, false, 0x21, 18},
          {"TrainPanelTask", "task_frame00", true, true, 0x21, 18},
          {"TrainLevelTime", "time", true, true, 0x21, 18},
          {"TrainBuildHouse", "house00", false, false, 0x0C, 18}}},
        {"009",
         1,
         {{"TrainHospital", "hospital00", false, true, 0x24, 18},
          {"TrainCureMan", "person", false, false, 0x21, 18}}},
        {"016",
         2,
         {{"TrainFire", "fire_tree", false, false, 0x21, 18}, {"TrainGas", "gas", false, true, 0x21, 18}}},
        {"027",
         3,
         {{"TrainTunnelBuild", "tunnelbuild00", false, false, 0x21, 18},
          {"TrainNeedWood", "wood", true, true, 0x21, 18},
          {"TrainAddWorker", "tunnelbuild00", false, false, 0x21, 18},
          {"TrainRemoveWorker", "in_base", false, false, 0x21, 18},
          {"TrainMaxWorkers", "tunnelbuild00", false, true, 0x21, 18}}},
        {"004",
         4,
         {{"TrainPicture", "picture", false, true, 0x21, 18},
          {"TrainBonusFood", "bonus_food", false, true, 0x09, 18}}},
        {"015",
         5,
         {{"TrainBuildSeaport", "seaport", false, false, 0x21, 18},
          {"TrainBoatWood", "wood", false, false, 0x21, 18},
          {"TrainFishing", "fish", false, false, 0x21, 18},
          {"TrainTower", "tower00", false, true, 0x21, 18}}},
        {"008", 6, {{"TrainSavePeople", "person", false, true, 0x21, 18}}},
    };
    for (const ChainCase& chain : chains) {
        SCOPED_TRACE(chain.level);
        LoadSource(AllTargets(chain.level));
        garden->GetStock() = ResourceVector{900, 900, 900, 900};
        if (chain.group == 3) {
            // Three work places at the tunnel (without its picture its bounds take in one).
            cObject* tunnel = Find(OBJ_TUNNEL_BUILD, u"tunnelbuild00");
            std::vector<cObject*> nodes;
            level->FindObjects(nodes, OBJ_NODE, -1);
            tunnel->ClearNodes();
            for (cObject* node : nodes) {
                const vec2 d = node->GetPos() - tunnel->GetPos();
                if (d.x * d.x + d.y * d.y < 40.0f * 40.0f)
                    tunnel->AttachNode(node);
            }
            ASSERT_EQ(tunnel->CountFreeNodes(), 3);
        }
        EXPECT_EQ(level->Lessons().GetFirstLesson(), chain.group);
        ASSERT_NE(Lesson(), nullptr);
        for (const LessonRow& row : chain.lessons) {
            SCOPED_TRACE(row.text);
            EXPECT_EQ(Text(), row.text);
            EXPECT_FLOAT_EQ(Lesson()->GetDelay(), row.delaySteps == 30 ? 1.0f : 0.6f);
            ASSERT_EQ(StepUntilShown(row.delaySteps), row.delaySteps);
            cTrain* t = Lesson();
            EXPECT_EQ(t->NeedsClick(), row.click);
            EXPECT_EQ(t->GetFlips(), row.flips);
            EXPECT_TRUE(BalloonShown());
            if (row.control) {
                ASSERT_NE(t->GetTargetControl(), nullptr);
                EXPECT_EQ(std::string(t->GetTargetControl()->GetName().ToUtf8()), row.target);
                const oxa::Rect r = t->GetTargetControl()->GetRect();
                EXPECT_FLOAT_EQ(t->GetPointX(), r.x + r.w / 2);
                EXPECT_FLOAT_EQ(t->GetPointY(), r.y + r.h / 2);
                EXPECT_FLOAT_EQ(t->GetOffset(), r.h / 2);
            } else {
                ASSERT_NE(t->GetTargetObject(), nullptr);
                EXPECT_EQ(std::string(t->GetTargetObject()->GetKind().ToUtf8()), row.target);
                // Measured before the objects' step: a walking or bobbing target has moved a
                // little since.
                const QuadRect b = t->GetTargetObject()->GetBounds();
                EXPECT_NEAR(t->GetPointX(), b.x + b.w / 2, 2.0f);
                EXPECT_NEAR(t->GetPointY(), b.y + b.h / 2, 2.0f);
            }
            if (row.click) {
                Key();
            } else if (std::string(row.text) == "TrainTunnelBuild") {
                level->Orders().OrderObject(t->GetTargetObject(), t->GetTargetObject()->GetPos());
                ASSERT_GT(StepUntil([&] { return t->GetStage() != cTrain::Shown; }, 3000), 0);
            } else {
                t->SetStage(cTrain::Done);
            }
            if (std::string(row.text) == "TrainNeedWood") // a second worker to the tunnel
                level->Orders().OrderObject(Find(OBJ_TUNNEL_BUILD, u"tunnelbuild00"), {600, 600});
            // Closed with the next step, which hands over.
            EXPECT_TRUE(BalloonSettled());
            ASSERT_EQ(StepUntil([&] { return Lesson() != t || t->GetStage() == cTrain::Dropped; }, 2), 1);
            EXPECT_FALSE(BalloonSettled());
        }
        ASSERT_NE(Lesson(), nullptr);
        EXPECT_TRUE(Lesson()->IsChainEnded());
        level->Tick();
        EXPECT_EQ(Lesson(), nullptr) << "dropped at the step after its end";
    }
}

// A lesson that asks for a click: any key, a press inside the balloon's frame or 10 s of
// waiting finish it; a press elsewhere does not.
TEST_F(LevelTrain, ClickLessonsAreAcknowledged) {
    const struct {
        const char* how;
        std::function<void()> act;
        bool done;
    } cases[] = {
        {"key", [this] { Key(); }, true},
        {"escape", [this] { level->OnEvent(oxa::seKeyDown, 27); }, true},
        {"press in the frame", [this] { Press(300, 600); }, true},
        {"press beside the frame", [this] { Press(200, 600); }, false},
        {"press on the frame's border", [this] { Press(262, 600); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        LoadSource(AllTargets("004"));
        ASSERT_EQ(StepUntilShown(), 18);
        c.act();
        EXPECT_EQ(Lesson()->GetStage(), c.done ? cTrain::Done : cTrain::Shown);
    }

    // The wait: 10 s of steps from the one that showed the balloon.
    LoadSource(AllTargets("004"));
    ASSERT_EQ(StepUntilShown(), 18);
    cTrain* picture = Lesson();
    EXPECT_EQ(StepUntil([&] { return picture->GetStage() == cTrain::Done; }, 400), 299);
    // The next wait starts from nothing again.
    ASSERT_EQ(StepUntilShown(), 19);
    ASSERT_EQ(Text(), "TrainBonusFood");
    EXPECT_EQ(StepUntil([&] { return Lesson()->GetStage() == cTrain::Done; }, 400), 299);
}

// The tower lesson ends when the tower is built or when it is acknowledged, whichever first.
TEST_F(LevelTrain, TowerEndsEitherWay) {
    for (const bool build : {true, false}) {
        SCOPED_TRACE(build ? "built" : "acknowledged");
        LoadSource(AllTargets("015"));
        garden->GetStock() = ResourceVector{900, 900, 900, 900};
        for (int i = 0; i < 3; ++i) { // seaport, wood, fish
            ASSERT_GT(StepUntilShown(), 0) << Text();
            Lesson()->SetStage(cTrain::Done);
            level->Tick();
        }
        ASSERT_EQ(Text(), "TrainTower");
        ASSERT_EQ(StepUntilShown(), 18);
        cObject* tower = Lesson()->GetTargetObject();
        ASSERT_NE(tower, nullptr);
        if (build)
            tower->SetState(static_cast<int>(eBuildState::Built));
        else
            Key();
        level->Tick();
        EXPECT_EQ(Lesson()->GetStage(), build ? cTrain::Done : cTrain::Dropped);
    }
}

// A balloon without its frame: its function is disabled; a press is not read, keys still work.
TEST_F(LevelTrainNoFrame, BalloonWithoutFrameTakesKeys) {
    ASSERT_TRUE(balloon->IsDisabled());
    LoadSource(AllTargets("004"));
    ASSERT_EQ(StepUntilShown(), 18);
    Press(300, 600);
    EXPECT_EQ(Lesson()->GetStage(), cTrain::Shown);
    Key();
    EXPECT_EQ(Lesson()->GetStage(), cTrain::Done);
}

// Hints off, or a replay of a level already won: the lesson goes at the next step and its
// balloon is asked to close.
TEST_F(LevelTrain, DroppedWithoutHintsOrOnAReplay) {
    for (const int medal : {0, 1, 2, 3, 4}) {
        for (const bool hints : {true, false}) {
            SCOPED_TRACE(medal);
            SCOPED_TRACE(hints);
            map.medal = 1;
            garden->GetCurrentPlayer()->hints = true;
            LoadSource(AllTargets("004"));
            ASSERT_EQ(StepUntilShown(), 18);
            map.medal = medal;
            garden->GetCurrentPlayer()->hints = hints;
            level->Tick();
            const bool dropped = !hints || medal >= 2;
            EXPECT_EQ(Lesson() == nullptr, dropped);
            EXPECT_EQ(BalloonSettled(), !dropped);
        }
    }
    map.medal = 1;
    garden->GetCurrentPlayer()->hints = true;
}

// What the lessons cannot point at: a missing target stops the chain for the level; a level
// without a base has nothing to measure from and shows nothing.
TEST_F(LevelTrain, MissingTargetsStopTheChainSilently) {
    std::string text = AllTargets("000");
    for (size_t at; (at = text.find("item food")) != std::string::npos;)
        text.erase(at, text.find('\n', at) - at + 1);
    LoadSource(text);
    EXPECT_EQ(StepUntil([&] { return Lesson()->GetStage() == cTrain::Dropped; }, 100), 30);
    EXPECT_EQ(StepUntil([&] { return Lesson()->GetStage() != cTrain::Dropped || BalloonShown(); }, 600), -1);
    EXPECT_EQ(Text(), "TrainTakeFood");

    Bytes b = Header("000");
    Road(b);
    Load(b);
    level->SetState(2);
    ASSERT_NE(Lesson(), nullptr);
    EXPECT_EQ(StepUntil([&] { return BalloonShown(); }, 100), -1);
    EXPECT_EQ(Lesson()->GetStage(), cTrain::Dropped);
}

// Only the tutorial rows make a lesson; a clear deletes it and closes its balloon.
TEST_F(LevelTrain, OnlyTutorialRowsTeachAndAClearEndsTheLesson) {
    for (const char* name : {"001", "039", "099", "1"}) {
        SCOPED_TRACE(name);
        LoadSource(AllTargets(name));
        EXPECT_EQ(Lesson(), nullptr);
        EXPECT_EQ(level->Lessons().GetFirstLesson(), -1);
    }
    LoadSource(AllTargets("000"));
    ASSERT_EQ(StepUntilShown(), 30);
    ASSERT_TRUE(BalloonSettled());
    level->Clear();
    EXPECT_EQ(Lesson(), nullptr);
    EXPECT_FALSE(BalloonSettled());
}

// The pause window's way back to the level closes every window, the balloon too, and its
// language window changes the locale meanwhile: the lesson still waiting puts its balloon up
// again, in the new language, at the next step of play; a lesson not yet shown, or done, does
// not. A language change while the balloon stays up changes its text at once.
TEST_F(LevelTrain, TheShownBalloonComesBackInTheNewLanguage) {
    const auto balloonText = [this] {
        return std::string(
            static_cast<oxa::cLabelCtrl*>(GetCtrl(trainWindow, cString(u"text")))->GetText().ToUtf8());
    };
    LoadSource(AllTargets("004"));
    ASSERT_EQ(StepUntilShown(), 18);
    ASSERT_TRUE(BalloonSettled());
    EXPECT_EQ(balloonText().substr(0, 12), "TrainPicture");

    SetLocaleText(cString(u"TrainPicture"), cString(u"Картина"));
    level->OnEvent(oxa::seLocaleChanged, 0);
    EXPECT_EQ(Text(), "Картина");
    EXPECT_EQ(balloonText().substr(0, std::string("Картина").size()), "Картина");

    game->gui->CloseWindow(cString(u"train"));
    EXPECT_FALSE(BalloonSettled());
    level->Tick();
    EXPECT_TRUE(BalloonSettled()) << "up again with the next step";
    EXPECT_EQ(balloonText().substr(0, std::string("Картина").size()), "Картина");
    EXPECT_EQ(Lesson()->GetStage(), cTrain::Shown);
    // Closed and still fading: up again too.
    game->gui->CloseWindow(cString(u"train"));
    level->Tick();
    EXPECT_TRUE(BalloonSettled());

    // Done: its balloon closes for good.
    Key();
    level->Tick();
    EXPECT_FALSE(BalloonSettled());
    ASSERT_EQ(Text(), "TrainBonusFood");
    EXPECT_EQ(Lesson()->GetStage(), cTrain::Waiting);
    level->Tick();
    EXPECT_FALSE(BalloonShown()) << "not before its delay";
    SetLocaleText(cString(u"TrainPicture"), cString(u"TrainPicture"));
}
