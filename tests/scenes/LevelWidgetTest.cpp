// The level scene: the level file, the new-level template, the compile, the rule row at the
// start, states, safe delete, goals counted from game events and the completion test.

#include "tests/scenes/LevelSupport.h"

#include "world/Barrier.h"
#include "world/Build.h"
#include "world/Road.h"
#include "world/Worker.h"

#include <gtest/gtest.h>

TEST_F(Level, NewLevelTemplateIsByteExact) {
    level->NewLevel();
    EXPECT_EQ(level->GetNextObjectId(), 6);
    EXPECT_EQ(level->GetState(), 1);
    ASSERT_NE(level->GetBase(), nullptr);
    // The worker stands on the base.
    const std::vector<cObject*>& units = level->GetLayer(6);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]->GetPos().x, 512.0f);
    EXPECT_EQ(units[0]->GetPos().y, 384.0f);

    cBitStream saved;
    level->SaveLevel(saved);
    Bytes want;
    want.U32(2).Str("").U32(6);
    // Layer 2: the background (centred on the screen), whose kind the empty name made "back".
    want.U32(OBJ_BACK).Common(5, k512, k384, 2, "back");
    // Layer 6: the worker on the base.
    want.U32(OBJ_WORKER).Common(4, k512, k384, 6, "in_base");
    // Layer 9: road (no cells), base, finish.
    want.U32(OBJ_ROAD).U32(0).U32(9);
    want.U32(OBJ_BASE).Common(2, k512, k384, 9, "base00");
    want.U32(OBJ_DECOR).Common(3, k532, k404, 9, "finish");
    EXPECT_EQ(Of(saved), want.b);
}

TEST_F(Level, HeaderOnlyFileStartsItsRuleRowWithoutObjects) {
    cRecordingLog log;
    garden->GetStock() = ResourceVector{{7, 7, 7, 7}};
    cBitStream s = Header("030").Stream();
    level->LoadLevel(s);
    EXPECT_TRUE(Reported(log, u"cLevelWidget::Compile", u"Can't find base or road. Level: \"030\"."));
    EXPECT_FALSE(Reported(log, u"cLevelWidget::Compile", u"Build succeeded."));
    EXPECT_EQ(level->GetState(), 1);
    EXPECT_EQ(level->GetLevelName(), u"030");
    EXPECT_EQ(level->GetNextObjectId(), 10);
    EXPECT_EQ(garden->GetStock(), (ResourceVector{{0, 30, 900, 40}}));
    ASSERT_EQ(level->GetGoals().size(), 1u);
    EXPECT_EQ(level->GetGoals()[0].textKey, u"Picture_12");
    EXPECT_EQ(level->GetTimeLeft(), 210.0f);
    EXPECT_EQ(level->Hazards().GetWeather(), 4);
    EXPECT_EQ(level->Hazards().GetDisasterTrigger(), 0);
    // No road, no base: never complete, even with every goal done.
    level->GetGoals()[0].done = 12;
    EXPECT_FALSE(level->IsLevelComplete());
}

TEST_F(Level, UnknownNameKeepsTheTimeLimitAndClearsTheRest) {
    cBitStream a = Header("019").Stream();
    level->LoadLevel(a);
    EXPECT_EQ(level->Hazards().GetWeather(), 2);
    EXPECT_EQ(level->Lessons().GetFirstLesson(), -1);
    cBitStream b = Header("777").Stream();
    level->LoadLevel(b);
    EXPECT_EQ(garden->GetStock(), ResourceVector{});
    EXPECT_TRUE(level->GetGoals().empty());
    EXPECT_EQ(level->Hazards().GetWeather(), 0);
    EXPECT_EQ(level->Hazards().GetDisasterTrigger(), -1);
    EXPECT_EQ(level->GetTimeLimit(), 405.0f); // the limit of "019"
    EXPECT_EQ(level->GetTimeLeft(), 405.0f);
    cBitStream c = Header("000").Stream();
    level->LoadLevel(c);
    EXPECT_EQ(level->Lessons().GetFirstLesson(), 0);
    ASSERT_EQ(level->GetGoals().size(), 3u);
    EXPECT_EQ(level->GetGoals()[0].textKey, u"Worker_3");
    EXPECT_EQ(level->GetGoals()[1].textKey, u"Burger00_2");
    EXPECT_EQ(level->GetGoals()[2].textKey, u"House00_2");
}

TEST_F(Level, FirstRoadSecondBaseAndOnlyTheExactFinish) {
    Bytes b = Header("039");
    Road(b);
    Road(b);
    b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
    b.U32(OBJ_BASE).Common(21, k64, k32, 9, "base00");
    b.U32(OBJ_DECOR).Common(22, k192, k32, 9, "finish");
    b.U32(OBJ_DECOR).Common(23, k128, k32, 9, "finish_flag");
    cBitStream s = b.Stream();
    level->LoadLevel(s);
    ASSERT_EQ(level->GetLayer(0).size(), 2u); // the roads' records put them on layer 0
    EXPECT_EQ(level->GetRoad(), level->GetLayer(0)[0]);
    ASSERT_NE(level->GetBase(), nullptr);
    EXPECT_EQ(level->GetBase()->GetId(), 21u);
    ASSERT_NE(level->GetFinish(), nullptr);
    EXPECT_EQ(level->GetFinish()->GetId(), 22u);
}

TEST_F(Level, ReadingStopsAtAnUnknownTypeAndStillStarts) {
    cRecordingLog log;
    Bytes b = Header("039");
    Road(b);
    b.U32(0x80000000u).U32(1).U32(2);
    b.U32(OBJ_BASE).Common(21, k64, k32, 9, "base00");
    cBitStream s = b.Stream();
    level->LoadLevel(s);
    EXPECT_TRUE(Reported(log, u"cLevel::LoadLevel", u"Invalid object type: -2147483648"));
    EXPECT_EQ(level->GetBase(), nullptr);
    EXPECT_EQ(level->GetState(), 1);
    EXPECT_EQ(level->GetGoals().size(), 1u);
}

TEST_F(Level, SavedLevelReadsBackTheSame) {
    Bytes b = Header("039", 42);
    Road(b);
    b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
    b.U32(OBJ_DECOR).Common(22, k192, k32, 9, "finish");
    b.U32(OBJ_WORKER).Common(30, k128, k32, 6, "in_barrier");
    b.U32(OBJ_BARRIER).Common(31, k128, k64, 5, "tree00", 0x1 | 0x4);
    cBitStream s = b.Stream();
    level->LoadLevel(s);
    cBitStream once;
    level->SaveLevel(once);
    level->LoadLevel(once);
    cBitStream twice;
    level->SaveLevel(twice);
    EXPECT_EQ(Of(once), Of(twice));
    EXPECT_EQ(level->GetLevelName(), u"039");
    EXPECT_EQ(level->GetNextObjectId(), 42);
    // The tremble-flagged barrier is listed; its ready flag completes it at once.
    ASSERT_EQ(level->Hazards().GetTrembleBarriers().size(), 1u);
}

TEST_F(Level, RoadBaseAndFinishSurviveSafeDelete) {
    level->NewLevel();
    cObject* road = level->GetRoad();
    level->SafeDelete(road);
    level->SafeDelete(level->GetBase());
    level->SafeDelete(level->GetFinish());
    EXPECT_TRUE(level->GetSafeDeleted().empty());
    level->SafeDelete(level->GetLayer(6)[0]);
    EXPECT_EQ(level->GetSafeDeleted().size(), 1u);
}

TEST_F(Level, StatesChangeOnceAndTheFinishIsArmed) {
    level->NewLevel();
    level->SetStartWindowClosed(true);
    level->SetState(1); // already 1: nothing
    EXPECT_TRUE(level->Run().IsStartWindowClosed());
    level->SetState(2);
    EXPECT_FALSE(level->Run().IsStartWindowClosed());
    level->SetState(3);
    EXPECT_TRUE(level->Run().IsFinishPending());
    EXPECT_EQ(level->Run().GetFinishTimer(), 0.0f);
    EXPECT_EQ(level->GetState(), 3);
}

TEST_F(Level, GoalEventsAndTheRoadDecideCompletion) {
    Bytes b = Header("039");
    Road(b);
    b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
    b.U32(OBJ_DECOR).Common(22, k192, k32, 9, "finish");
    b.U32(OBJ_ITEM).Common(40, k128, k32, 9, "picture");
    b.U32(OBJ_BARRIER).Common(31, k128, k64, 5, "tree00");
    cBitStream s = b.Stream();
    level->LoadLevel(s);
    cObject* picture = level->GetLayer(9).back();
    ASSERT_TRUE(picture->IsKindOf(OBJ_ITEM));
    for (int i = 0; i < 5; ++i)
        level->QueueEvent(picture, 7, static_cast<int32_t>(eGoalKind::Collect));
    level->HandleEvents();
    EXPECT_TRUE(level->Events().GetQueue().empty());
    EXPECT_TRUE(IsGoalDone(level->GetGoals(), 0));
    // The tree stands on the middle cell: no road joins base and finish yet.
    EXPECT_FALSE(level->IsLevelComplete());
    cObject* tree = level->GetLayer(5)[0];
    level->QueueEvent(tree, 1, 0);
    level->HandleEvents();
    EXPECT_TRUE(level->IsLevelComplete());
}

namespace {

// A level of three road cells (x 64, 128, 192 at y 64): the base by the first, a tree on the
// middle one, the finish by the last, one worker at the base and stock to pay the tree.
class Play : public Level {
protected:
    void Load(const char* name) {
        Bytes b = Header(name);
        Road(b);
        b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
        b.U32(OBJ_DECOR).Common(22, k192, k32, 9, "finish");
        b.U32(OBJ_BARRIER).Common(31, k128, k64, 5, "tree00");
        b.U32(OBJ_WORKER).Common(30, k64, k32, 6, "in_base");
        cBitStream s = b.Stream();
        level->LoadLevel(s);
        garden->GetStock() = ResourceVector{{100, 100, 100, 100}};
    }
    cObject* Tree() { return level->GetLayer(5).empty() ? nullptr : level->GetLayer(5)[0]; }
    cWorker* Worker() { return static_cast<cWorker*>(level->GetLayer(6)[0]); }
};

} // namespace

TEST_F(Play, KeyStartsTheLevelOnceAndEscapeDoesNot) {
    Load("777");
    level->OnEvent(oxa::seKeyDown, 27);
    EXPECT_EQ(level->GetState(), 1);
    level->OnEvent(oxa::seKeyDown, 'A');
    EXPECT_EQ(level->GetState(), 2);
}

TEST_F(Play, ClearingTheTreeJoinsTheRoadAndTheFinishOpensOnTheNinetyFirstIdleStep) {
    Load("777"); // no rule row: no goals, so the road alone decides
    level->SetState(2);
    level->TickGame();
    EXPECT_EQ(level->GetState(), 2); // the tree blocks the way
    const ResourceVector before = garden->GetStock();
    ASSERT_NE(Tree(), nullptr);
    level->OnObjectClick(Tree(), Tree()->GetPos());
    EXPECT_NE(garden->GetStock(), before); // the tree's price is paid
    EXPECT_EQ(Worker()->GetJob(), cWorker::Walking);
    int steps = 0;
    while (level->GetState() == 2 && steps < 3000) {
        level->TickGame();
        ++steps;
    }
    ASSERT_EQ(level->GetState(), 3) << "the tree was never cleared";
    EXPECT_TRUE(level->Run().IsFinishPending());
    // The worker still walks home with the wood; the finish waits for it.
    int idle = 0;
    while (level->Run().IsFinishPending() && steps < 6000) {
        if (level->AllWorkersIdle())
            ++idle;
        level->TickGame();
        ++steps;
    }
    EXPECT_FALSE(level->Run().IsFinishPending());
    // The step in which the worker got home was the first idle one; 90 more follow it, so the
    // window opens on the 91st (3 s of single-precision steps fall just short on the 90th).
    EXPECT_EQ(idle, 90);
    // The tree cost 10 food and its 20 wood came home.
    EXPECT_EQ(garden->GetStock(), (ResourceVector{{120, 90, 100, 100}}));
}

TEST_F(Play, BlockedAndUnaffordableOrdersChangeNothing) {
    Load("777");
    level->SetState(2);
    garden->GetStock() = ResourceVector{};
    level->OnObjectClick(Tree(), Tree()->GetPos());
    EXPECT_EQ(Worker()->GetJob(), cWorker::AtBase);
    // Nothing behind the tree can be reached while it stands.
    garden->GetStock() = ResourceVector{{100, 100, 100, 100}};
    std::vector<cObject*> units{Worker()};
    EXPECT_FALSE(level->OrderWorkersByPath(units, level->GetFinish()));
    EXPECT_TRUE(units.empty());
}

TEST_F(Play, WithoutRoadOrBaseNothingIsOrderedAndNothingCompletes) {
    Bytes b = Header("777");
    b.U32(OBJ_DECOR).Common(22, k192, k32, 9, "finish");
    b.U32(OBJ_BARRIER).Common(31, k128, k64, 5, "tree00");
    b.U32(OBJ_WORKER).Common(30, k64, k32, 6, "in_base");
    cBitStream s = b.Stream();
    level->LoadLevel(s);
    garden->GetStock() = ResourceVector{{100, 100, 100, 100}};
    level->SetState(2);
    level->OnObjectClick(Tree(), Tree()->GetPos());
    EXPECT_EQ(Worker()->GetJob(), cWorker::AtBase);
    EXPECT_EQ(garden->GetStock(), (ResourceVector{{100, 100, 100, 100}}));
    for (int i = 0; i < 30; ++i)
        level->TickGame();
    EXPECT_EQ(level->GetState(), 2);
}

TEST_F(Play, ClockRunsOnlyWhilePlayingAndStopsAtZero) {
    Load("000"); // 420 s
    level->Update(10.0f);
    EXPECT_EQ(level->GetTimeLeft(), 420.0f);
    level->SetState(2);
    level->Update(279.0f);
    EXPECT_EQ(garden->GetCurrentPlayer()->levelTime, 279.0f);
    level->Update(1.0f); // 280 s: the alarm's moment, a third of the time left
    EXPECT_EQ(level->GetTimeLeft(), 140.0f);
    level->Update(500.0f);
    EXPECT_EQ(level->GetTimeLeft(), 0.0f);
}

TEST_F(Level, MeteorBarriersWaitAboveTheScreenOffTheRoad) {
    Bytes b = Header("777");
    Road(b);
    b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
    b.U32(OBJ_DECOR).Common(22, k192, k32, 9, "finish");
    b.U32(OBJ_BARRIER).Common(31, k128, k64, 5, "tree00", 0x2); // on the middle cell
    b.U32(OBJ_BARRIER).Common(32, 300.0f, 200.0f, 5, "stone00", 0x2 | 0x1);
    b.U32(OBJ_BARRIER).Common(33, 400.0f, 200.0f, 5, "stone00", 0x2);
    b.U32(OBJ_BARRIER).Common(34, 500.0f, 200.0f, 5, "stone00", 0x1); // tremble only
    Load(b);
    const std::vector<MeteorRecord>& meteors = level->Hazards().GetMeteors();
    ASSERT_EQ(meteors.size(), 3u);
    const vec2 d = vec2{140.0f, 200.0f} / Length(vec2{140.0f, 200.0f});
    const vec2 landings[] = {{128.0f, 64.0f}, {300.0f, 200.0f}, {400.0f, 200.0f}};
    for (size_t i = 0; i < meteors.size(); ++i) {
        const MeteorRecord& m = meteors[i];
        SCOPED_TRACE(i);
        const vec2 start = landings[i] + 900.0f * (1.0f + 1.1f * static_cast<float>(i)) * d;
        EXPECT_EQ(m.to, landings[i]);
        EXPECT_EQ(m.from, start);
        EXPECT_EQ(m.current, start);
        EXPECT_EQ(m.barrier->GetPos(), start);
        EXPECT_EQ(m.speed, 700.0f);
        EXPECT_EQ(m.elapsed, 0.0f);
        EXPECT_TRUE(m.soundPending);
        EXPECT_FALSE(m.smoke);
        EXPECT_EQ(m.barrier->GetId(), 31u + i);
    }
    // The third starts 900 x 3.2 = 2880 units out: about 4.1 s of flight.
    EXPECT_NEAR(meteors[2].duration, 2880.0f / 700.0f, 1e-3f);
    // The tree waiting for its flight no longer blocks the road: with no goals the level is done.
    EXPECT_TRUE(level->IsLevelComplete());
    // The meteor flag does not keep a barrier from the tremble list.
    EXPECT_EQ(level->Hazards().GetTrembleBarriers().size(), 2u);
}

TEST_F(Level, BuildingsKnowWhetherARoadJoinsThemToTheBase) {
    Bytes b = Header("777");
    Road(b, {64.0f, 128.0f, 192.0f, 256.0f});
    b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
    b.U32(OBJ_BUILD).Common(40, 128.0f, 100.0f, 5, "house00");  // before the tree
    b.U32(OBJ_BUILD).Common(41, 256.0f, 100.0f, 5, "burger00"); // behind it
    b.U32(OBJ_BARRIER).Common(31, 192.0f, 64.0f, 5, "tree00");
    Load(b);
    const std::vector<cObject*>& layer = level->GetLayer(5);
    ASSERT_EQ(layer.size(), 3u);
    auto* house = static_cast<cBuild*>(layer[0]);
    auto* burger = static_cast<cBuild*>(layer[1]);
    EXPECT_TRUE(house->IsReachable()) << "set by the compile";
    EXPECT_FALSE(burger->IsReachable());
    EXPECT_EQ(level->UpdateReachability(), 1);
    cObject* tree = layer[2];
    level->SafeDelete(tree);
    level->QueueEvent(tree, 1, 0); // the tree is gone
    level->HandleEvents();
    EXPECT_TRUE(burger->IsReachable());
    EXPECT_EQ(level->UpdateReachability(), 2);
}

TEST_F(Level, LevelNameThatIsAPathLeavesTheBackgroundAndStillStarts) {
    cRecordingLog log;
    Bytes b = Header("../../../tmp/x");
    Road(b);
    b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
    b.U32(OBJ_BACK).Common(5, k512, k384, 2, "back00");
    Load(b);
    ASSERT_NE(level->GetBackground(), nullptr);
    EXPECT_EQ(level->GetBackground()->GetKind(), u"back00");
    EXPECT_TRUE(
        Reported(log, u"cBack::SetKind", u"Background kind back../../../tmp/x refused: only a-z, 0-9 and _"));
    EXPECT_EQ(level->GetState(), 1);
    EXPECT_EQ(level->GetLevelName(), u"../../../tmp/x");
    EXPECT_TRUE(Reported(log, u"cLevelWidget::Compile", u"Build succeeded."));
}

TEST_F(Level, WorkPlacesWithinHalfTheDiagonalAreAttached) {
    SolidAtlas(u"build00", u"house00_br", 60, 80);
    SolidAtlas(u"build00", u"house00", 60, 80);
    Bytes b = Header("777");
    Road(b);
    b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
    b.U32(OBJ_BUILD).Common(40, 300.0f, 300.0f, 5, "house00"); // 60 x 80: half the diagonal is 50
    b.U32(OBJ_NODE).Common(50, 330.0f, 340.0f, 4, "");         // exactly 50 away
    b.U32(OBJ_NODE).Common(51, 270.0f, 260.0f, 4, "");         // exactly 50 away
    b.U32(OBJ_NODE).Common(52, 331.0f, 340.0f, 4, "");         // just beyond
    Load(b);
    auto* house = static_cast<cBuild*>(level->GetLayer(5)[0]);
    ASSERT_EQ(house->GetBounds().w, 60.0f);
    ASSERT_EQ(house->GetNodes().size(), 2u);
    EXPECT_EQ(house->GetNodes()[0]->GetId(), 50u);
    EXPECT_EQ(house->GetNodes()[1]->GetId(), 51u);
}

TEST_F(Level, ItemPeriodsFollowEachResourcesProducersInOrder) {
    Bytes b = Header("777");
    Road(b);
    b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
    const char* kinds[] = {"burger00", "house00", "burger00", "sawmill00", "burger00", "burger00"};
    uint32_t id = 40;
    for (const char* kind : kinds)
        b.U32(OBJ_BUILD).Common(id++, 300.0f, 300.0f, 5, kind);
    Load(b);
    // Food: the four burger bars 22, 30, 40, 40 s; money: the house 22 s; wood: the sawmill 22 s.
    const float want[] = {22.0f, 22.0f, 30.0f, 22.0f, 40.0f, 40.0f};
    const std::vector<cObject*>& layer = level->GetLayer(5);
    ASSERT_EQ(layer.size(), 6u);
    for (size_t i = 0; i < layer.size(); ++i) {
        const cTween& t = static_cast<cBuild*>(layer[i])->GetItemCountdown();
        EXPECT_EQ(t.current, want[i]) << kinds[i] << " " << i;
        EXPECT_EQ(t.to, want[i]);
        EXPECT_EQ(t.duration, 0.0f);
    }
}

// A damaged level file is named with its first fault and the byte where it starts; the name it
// holds is quoted, escaped and cut, whatever bytes it is.
TEST_F(Level, DamagedLevelFileIsNamedWithItsFirstFaultAndWhere) {
    const std::u16string file = u"data\\level\\level007.lvl";
    Bytes unknownType = Header("007");
    Road(unknownType);
    std::u16string at;
    for (const char digit : std::to_string(unknownType.b.size()))
        at += static_cast<char16_t>(digit);
    unknownType.U32(0x12345);
    std::string longName(100, 'x');
    longName[0] = '"';
    longName[1] = '\x01';
    const struct {
        const char* name;
        Bytes bytes;
        std::u16string load; // what cLevelWidget::LoadLevel says, "" for nothing
        std::u16string compile;
    } cases[] = {
        {"a mask of no class", unknownType,
         u"\"007\" in " + file + u": the type 74565 of no object at byte " + at, u""},
        {"a name of any bytes", Header(longName.c_str()), u"",
         u"Can't find base or road. Level: \"\\\"\\u0001" + std::u16string(62, u'x') + u"\"... in " + file +
             u"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cRecordingLog log;
        cBitStream s = c.bytes.Stream();
        level->LoadLevel(s, cString(file.c_str()));
        std::string said;
        for (const auto& e : log.entries)
            said += Narrow(e.sender) + ": " + Narrow(e.text) + "\n";
        if (!c.load.empty()) {
            EXPECT_TRUE(Reported(log, u"cLevelWidget::LoadLevel", c.load)) << said;
        }
        if (!c.compile.empty()) {
            EXPECT_TRUE(Reported(log, u"cLevelWidget::Compile", c.compile)) << said;
        }
    }
}
