// Level play beyond the order itself: the long hover and the highlight's angle, a level without
// its road or base, lists that change while they are walked, what a clear leaves behind, the
// clock's alarm and the time the finish window grades.

#include "tests/scenes/LevelSupport.h"

#include "world/Barrier.h"
#include "world/Worker.h"

#include "engine/base/Locale.h"
#include "game/MapWF.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Road cells at x 64, 128, 192 (y 64): the base by the first, a tree on the middle one, a wood
// pile and the finish by the last, one worker at the base.
class Playing : public Level {
protected:
    // The pictures for the tree and the wood are registered before any level is loaded. The hint
    // recorder is handed to the level here, so the tests can read back which message an order
    // gave.
    void SetUp() override {
        Level::SetUp();
        SolidAtlas(u"bar00", u"tree00", 40, 40);
        SolidAtlas(u"icon00", u"wood", 30, 30);
        level->SetHintWindowFunction(&hint);
    }
    // `more` adds objects of the test's own.
    void LoadPlay(bool withTree = true, bool withRoad = true, bool withBase = true, int workers = 1,
                  const std::function<void(Bytes&)>& more = {}) {
        Bytes b = Header("777");
        if (withRoad)
            Road(b);
        // Without the base there is no start for a route, and without the road there are no cells
        // to walk on. The tests leave out either one to get a level in which nothing can be
        // reached.
        if (withBase)
            b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
        b.U32(OBJ_DECOR).Common(22, k192, k32, 9, "finish");
        // The tree stands on the middle of the three cells, so it cuts the base at x 64 off from
        // the wood at x 200. Without it the whole road is open.
        if (withTree)
            b.U32(OBJ_BARRIER).Common(31, k128, k64, 5, "tree00");
        b.U32(OBJ_ITEM).Common(40, 200.0f, 100.0f, 7, "wood");
        // Ids go up in hundreds (30, 130, 230), which keeps a second worker clear of the tree's
        // 31, the wood's 40 and the ids that `more` adds.
        for (int i = 0; i < workers; ++i)
            b.U32(OBJ_WORKER).Common(30 + static_cast<uint32_t>(i) * 100, k64, k32, 6, "in_base");
        // The extra objects come last, so within their layers they follow the tree and the wood.
        // Index 0 stays valid for Tree() and Wood(), and an added item in layer 7 is found at
        // index 1.
        if (more)
            more(b);
        Load(b);
        // The stock is set after loading, with 100 of each of the four resources. The second one
        // is food: clearing the tree for 10 turns {100, 100, 100, 100} into {100, 90, 100, 100}.
        garden->GetStock() = ResourceVector{{100, 100, 100, 100}};
    }
    // Gives null once layer 5 is empty. Wood() and Worker() have no such check and need a loaded
    // level that holds their object.
    cObject* Tree() { return level->GetLayer(5).empty() ? nullptr : level->GetLayer(5)[0]; }
    cObject* Wood() { return level->GetLayer(7)[0]; }
    cWorker* Worker(size_t i = 0) { return static_cast<cWorker*>(level->GetLayer(6)[i]); }

    cRecordingHint hint;
};

} // namespace

// IsAvailable() answers 0 for an object that can be ordered and 1 for one that cannot. The answer
// is stored by OnHoverLong, so each change of stock or road needs another call before it shows.
TEST_F(Playing, AvailabilityNeedsTheStockAndARouteFromTheBase) {
    LoadPlay();
    level->OnHoverLong(Tree());
    EXPECT_EQ(Tree()->IsAvailable(), 0) << "paid for and its own cell is reached";
    level->OnHoverLong(Wood());
    EXPECT_EQ(Wood()->IsAvailable(), 1) << "behind the tree";
    garden->GetStock() = ResourceVector{};
    level->OnHoverLong(Tree());
    EXPECT_EQ(Tree()->IsAvailable(), 1) << "the tree's 10 food are missing";

    // The pointer is kept because the tree is still the subject of event 1 after SafeDelete has
    // taken it out of play. Handling that event is what opens the road to the wood.
    cObject* tree = Tree();
    level->SafeDelete(tree);
    level->QueueEvent(tree, 1, 0);
    level->HandleEvents();
    level->OnHoverLong(Wood());
    EXPECT_EQ(Wood()->IsAvailable(), 0) << "the wood costs nothing and the road is open";
}

TEST_F(Playing, LongHoverRechecksAfterAThirdOfASecond) {
    LoadPlay();
    level->SetState(2);
    // The pointer rests on the tree, so the first step both finds it as the hovered object and
    // checks it. That step already counts as 1/30 s of hover.
    level->pointer = Tree()->GetPos();
    level->TickGame();
    ASSERT_EQ(level->GetHoveredObject(), Tree());
    EXPECT_EQ(Tree()->IsAvailable(), 0) << "checked on the way in";
    EXPECT_FLOAT_EQ(level->Hover().GetTime(), 1.0f / 30.0f);
    // Emptying the stock does not touch the stored answer. The tree keeps its 0 until the next
    // check, so the switch to 1 marks the step in which that check ran.
    garden->GetStock() = ResourceVector{};
    int steps = 1;
    // The limit of 30 steps ends the loop if the check never comes, and the expectation below then
    // fails.
    while (Tree()->IsAvailable() == 0 && steps < 30) {
        level->TickGame();
        ++steps;
    }
    // Above 0.3 s of hover: the check runs again and the hover time starts over.
    EXPECT_EQ(Tree()->IsAvailable(), 1);
    // Nine steps of 1/30 s add up to 0.3 s, so the tenth, at about 0.333 s, is the first clearly
    // above it. One more step is allowed.
    EXPECT_GE(steps, 10);
    EXPECT_LE(steps, 11);
    EXPECT_EQ(level->Hover().GetTime(), 0.0f);

    // Another object (here none) starts the hover time over.
    level->TickGame();
    // The step just before gave the tree some hover time again, so the zero below comes from
    // leaving it and not from the earlier check.
    level->pointer = {-50.0f, -50.0f};
    level->TickGame();
    EXPECT_EQ(level->GetHoveredObject(), nullptr);
    EXPECT_EQ(level->Hover().GetTime(), 0.0f);
}

TEST_F(Playing, HighlightAngleWrapsToZeroAtTwoPi) {
    LoadPlay();
    float last = level->Hover().GetAngle();
    int steps = 0;
    // The angle grows with each step, so the first value below the one before is the wrap. `last`
    // then holds the highest angle reached, about 6.2.
    while (level->Hover().GetAngle() >= last && steps < 100) {
        last = level->Hover().GetAngle();
        level->TickGame(); // in every state, also while waiting to start
        ++steps;
    }
    EXPECT_EQ(steps, 63); // 62 steps of 0.1 stay below 2 pi; the 63rd reaches it
    // The angle restarts at exactly 0. The remainder of 6.3 - 2 pi, about 0.017, is dropped.
    EXPECT_EQ(level->Hover().GetAngle(), 0.0f);
    EXPECT_LT(last, 6.2831855f);
    EXPECT_GE(last + 0.1f, 6.2831855f);
}

// A level whose compile stopped for want of the road or the base: every order answers
// "PathIsBlocked", nothing is paid, nothing is reachable and the level never completes.
TEST_F(Playing, WithoutRoadOrBaseOrdersAreBlockedAndNothingCompletes) {
    struct Case {
        bool road, base;
    };
    // Each case loads without the tree, so a blocked path can only come from the absent road or
    // base.
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "road " << c.road << " base " << c.base);
        // The recorder outlives the three loads. Its keys are emptied so that each case must
        // produce exactly one message of its own.
        hint.keys.clear();
        LoadPlay(false, c.road, c.base);
        level->SetState(2);
        const ResourceVector stock = garden->GetStock();
        level->OnObjectClick(Wood(), Wood()->GetPos());
        ASSERT_EQ(hint.keys, std::vector<std::string>{"PathIsBlocked"});
        EXPECT_EQ(garden->GetStock(), stock);
        EXPECT_EQ(Worker()->GetJob(), cWorker::AtBase);
        EXPECT_EQ(level->UpdateReachability(), 0);
        level->OnHoverLong(Wood());
        EXPECT_EQ(Wood()->IsAvailable(), 1);
        // A worker that comes home with nowhere to go stays where it is.
        level->QueueEvent(Worker(), 3, 0);
        // The recall queues or moves nothing visible here: the 60 steps that follow, two seconds
        // of play, must leave the level in state 2.
        level->RecallIdleUnits();
        for (int i = 0; i < 60; ++i)
            level->TickGame();
        EXPECT_EQ(level->GetState(), 2);
        EXPECT_FALSE(level->IsLevelComplete());
    }
}

namespace {

class Lists : public Level {
protected:
    // Calls GameFixture::SetUp() and skips Level::SetUp(), because these tests need a
    // cAdoptingLevel in place of the usual level. `scene` and `level` point to the same object,
    // and the garden must be given it as its level scene.
    void SetUp() override {
        GameFixture::SetUp();
        garden = new cGarden;
        scene = new cAdoptingLevel;
        level = scene;
        GameScenes scenes;
        scenes.level = level;
        garden->SetScenes(scenes);
    }
    cAdoptingLevel* scene = nullptr;
};

} // namespace

TEST_F(Lists, ObjectsChangedDuringTheStepAreUpdatedOnceOrNotAtAll) {
    // The number is the layer, and layers are stepped from low to high. The remover in layer 3
    // therefore acts before the turn of its victim in layer 5.
    cStepper* remover = scene->Add(3);
    cStepper* removed = scene->Add(5);
    cStepper* mover = scene->Add(4);
    cStepper* after = scene->Add(8);
    remover->act = [&] { level->SafeDelete(removed); };
    // Layer 9 has not been reached when the mover leaves layer 4, so a plain walk over the layers
    // would meet it again and step it twice.
    mover->act = [&] { mover->SetLayer(9); };
    level->TickGame();
    EXPECT_EQ(removed->steps, 0) << "out of play before its turn";
    EXPECT_EQ(mover->steps, 1) << "moved to a later layer, stepped once";
    // Layer 8 lies behind both changes, which shows that the walk carries on after an object is
    // removed or moved.
    EXPECT_EQ(after->steps, 1);
    EXPECT_EQ(level->GetLayer(9).back(), mover);
    level->TickGame();
    EXPECT_EQ(removed->steps, 0);
    EXPECT_EQ(mover->steps, 2);
}

TEST_F(Playing, EventsQueuedWhileTheQueueIsWorkedOffAreHandledInTheSamePass) {
    Bytes b = Header("777");
    Road(b);
    b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
    b.U32(OBJ_BARRIER).Common(31, k128, k64, 5, "tree00");
    b.U32(OBJ_WORKER).Common(30, k192, k32, 6, "in_barrier"); // trapped behind the tree
    Load(b);
    ASSERT_EQ(Worker()->GetJob(), cWorker::Trapped);
    cObject* tree = Tree();
    level->SafeDelete(tree);
    // The tree's event frees the way; the recall it runs queues the freed worker's event.
    level->QueueEvent(tree, 1, 0);
    level->HandleEvents();
    // One call must empty the queue although handling the tree's event adds another. If only the
    // events present at the start were handled, the worker would still be trapped after it.
    EXPECT_TRUE(level->Events().GetQueue().empty());
    EXPECT_EQ(Worker()->GetJob(), cWorker::Walking);
    EXPECT_EQ(garden->GetCurrentPlayer()->levelCounters[1], 1) << "the freed worker counts as saved";
}

TEST_F(Playing, ClearForgetsTheRunAndHidesTheHint) {
    LoadPlay();
    level->SetState(2);
    level->pointer = Tree()->GetPos();
    level->TickGame();
    hint.Show(cString(u"tree"), Tree(), true);
    ASSERT_EQ(hint.GetObject(), Tree());
    // RunState() gives access to the live state. Each field gets a value that differs from its
    // cleared one, so a field that Clear() forgets is caught below.
    LevelRunState& run = level->RunState();
    run.flashTime = 0.1f;
    run.nextStrike = 12.0f;
    run.flashesLeft = 2;
    run.quakeAlert = 1.5f;
    run.meteorAlert = 0.5f;
    run.quakeStep = 7;
    run.shake = {6.0f, -3.0f};
    run.shakeOnly = true;
    run.meteorPhase = 1;
    level->Clear();
    EXPECT_EQ(hint.GetObject(), nullptr);
    EXPECT_FALSE(hint.IsShowing());
    EXPECT_EQ(level->GetHoveredObject(), nullptr);
    EXPECT_EQ(level->Hover().GetTime(), 0.0f);
    const LevelRunState& fresh = level->Hazards().State();
    EXPECT_EQ(fresh.flashTime, 0.0f);
    EXPECT_EQ(fresh.nextStrike, 0.0f);
    EXPECT_EQ(fresh.flashesLeft, 0);
    // The alerts and the quake step rest at -1, since 0 is a value they can hold while running.
    // The other fields checked here go back to zero or false.
    EXPECT_EQ(fresh.quakeAlert, -1.0f);
    EXPECT_EQ(fresh.meteorAlert, -1.0f);
    EXPECT_EQ(fresh.quakeStep, -1);
    EXPECT_EQ(fresh.shake, vec2{});
    EXPECT_FALSE(fresh.shakeOnly);
    EXPECT_EQ(fresh.meteorPhase, 0);
    EXPECT_EQ(level->Hazards().GetDisasterTrigger(), -1);
    EXPECT_TRUE(level->Hazards().GetMeteors().empty());
    EXPECT_TRUE(level->Hazards().GetTrembleBarriers().empty());
    EXPECT_EQ(level->Hazards().GetWeather(), 0);
    EXPECT_EQ(level->Hover().GetAngle(), 0.0f);
}

TEST_F(Playing, LevelWithoutAHintOfItsOwnShowsNone) {
    // Only level 039 gets a hint text here. It is loaded first so that a hint carried over into
    // 030 would show.
    SetLocaleText(cString(u"levelhint039"), cString(u"Pictures along the road."));
    Load(Header("039"));
    EXPECT_EQ(level->GetLevelHint(), u"Pictures along the road.");
    Load(Header("030"));
    EXPECT_TRUE(level->GetLevelHint().IsEmpty()) << "not the hint of the level before";
}

// The finish window grades from the time the level link answers (limit 300 s of level "010").
TEST_F(Playing, FinishGradesTheRealTimeLeft) {
    Load(Header("010"));
    level->SetState(2);
    cLevelSceneLink* link = garden->GetScenes().level;
    // The play times add up over the rows: 199, 200, 299.5 and 300 s of the 300 s limit. With 101
    // s left the medal is 4, with exactly 100 s, a third of the limit, it is already 3, and with
    // nothing left it is 2.
    const struct {
        float play;
        float left;
        int32_t medal;
    } steps[] = {{199.0f, 101.0f, 4}, {1.0f, 100.0f, 3}, {99.5f, 0.5f, 3}, {0.5f, 0.0f, 2}};
    for (const auto& s : steps) {
        level->Update(s.play);
        EXPECT_EQ(link->GetTimeLimit(), 300.0f);
        EXPECT_EQ(link->GetTimeLeft(), s.left);
        EXPECT_EQ(cFinishWF::GradeMedal(link->GetTimeLeft(), link->GetTimeLimit()), s.medal) << s.left;
    }
}

TEST_F(Playing, PressInTheWaitingStateStartsAndOrders) {
    LoadPlay();
    level->pointer = Tree()->GetPos();
    // The level has not been put into state 2 by hand, so this single press has to start the play
    // and also reach the tree as an order.
    level->OnEvent(oxa::seButtonDown, 0);
    EXPECT_EQ(level->GetState(), 2);
    EXPECT_EQ(Worker()->GetJob(), cWorker::Walking);
    EXPECT_EQ(garden->GetStock(), (ResourceVector{{100, 90, 100, 100}})) << "the tree's 10 food";
}

TEST_F(Playing, NoOrdersWhileTheGroundShakesOrMeteorsFly) {
    struct Case {
        int32_t quakeStep, meteorPhase;
        bool ordered;
    };
    const Case cases[] = {{3, 0, false}, {0, 1, false}, {-18, -1, true}}; // armed or waiting: orders go on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quakeStep << " " << c.meteorPhase);
        // Loading anew for each case brings the worker back to the base, so a walking worker can
        // only come from this case's click.
        LoadPlay();
        level->SetState(2);
        // The hazard fields are set after the level has started and before the press, since they
        // are read when the order is given.
        level->RunState().quakeStep = c.quakeStep;
        level->RunState().meteorPhase = c.meteorPhase;
        level->pointer = Tree()->GetPos();
        level->OnEvent(oxa::seButtonDown, 0);
        EXPECT_EQ(Worker()->GetJob() == cWorker::Walking, c.ordered);
    }
}

TEST_F(Playing, ClickGoesToTheObjectDrawnLast) {
    Bytes b = Header("777");
    // All three items share one spot, so only the drawing order can decide. Item 42 comes last in
    // the file but lies in layer 6, below both items of layer 7.
    b.U32(OBJ_ITEM).Common(40, 300.0f, 300.0f, 7, "wood");
    b.U32(OBJ_ITEM).Common(41, 300.0f, 300.0f, 7, "wood");
    b.U32(OBJ_ITEM).Common(42, 300.0f, 300.0f, 6, "wood");
    Load(b);
    const vec2 p{300.0f, 300.0f};
    cObject* top = level->Orders().ObjectAt(p);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetId(), 41u) << "later in its layer";
    // Removing the top item uncovers the next at once, without a step in between, which gives the
    // order 41, 40, 42.
    level->SafeDelete(top);
    EXPECT_EQ(level->Orders().ObjectAt(p)->GetId(), 40u) << "layer 7 before layer 6";
    level->SafeDelete(level->Orders().ObjectAt(p));
    EXPECT_EQ(level->Orders().ObjectAt(p)->GetId(), 42u);
}

TEST_F(Playing, OrdersAndTheirHints) {
    LoadPlay(true, true, true, 2);
    level->SetState(2);
    // A second worker for the tree pays nothing more.
    level->OnObjectClick(Tree(), Tree()->GetPos());
    // Both clicks come before any step, so the tree still stands. The price is taken with the
    // first order only: 100 - 10 leaves 90 food, not 80.
    level->OnObjectClick(Tree(), Tree()->GetPos());
    EXPECT_EQ(Worker(0)->GetJob(), cWorker::Walking);
    EXPECT_EQ(Worker(1)->GetJob(), cWorker::Walking);
    EXPECT_EQ(garden->GetStock(), (ResourceVector{{100, 90, 100, 100}}));
    EXPECT_TRUE(hint.keys.empty());
    // With everyone out: the blocked wood pile first, then the reachable tree.
    level->OnObjectClick(Wood(), Wood()->GetPos());
    level->OnObjectClick(Tree(), Tree()->GetPos());
    EXPECT_EQ(hint.keys, (std::vector<std::string>{"PathIsBlocked", "NeedMoreWorkers"}));
}

TEST_F(Playing, BuildingWhoseCellIsTakenCannotBeOrderedButTheBarrierOnItCan) {
    SolidAtlas(u"bar00", u"stone00", 40, 40);
    Bytes b = Header("777");
    Road(b);
    b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
    // The nearest road cell to the house at (192, 130) is the one at (192, 64), where the stone is
    // placed.
    b.U32(OBJ_BUILD).Common(40, 192.0f, 130.0f, 5, "house00");
    b.U32(OBJ_BARRIER).Common(41, k192, k64, 5, "stone00"); // on the house's cell
    b.U32(OBJ_WORKER).Common(30, k64, k32, 6, "in_base");
    Load(b);
    garden->GetStock() = ResourceVector{{100, 100, 100, 100}};
    level->SetState(2);
    // The house was loaded before the stone, so it has index 0 in layer 5 and the stone has index
    // 1.
    level->OnObjectClick(level->GetLayer(5)[0], {});
    EXPECT_EQ(hint.keys, std::vector<std::string>{"PathIsBlocked"});
    EXPECT_EQ(Worker()->GetJob(), cWorker::AtBase);
    level->OnObjectClick(level->GetLayer(5)[1], {});
    EXPECT_EQ(Worker()->GetJob(), cWorker::Walking);
    // The stone's price alone is gone, 50 each of the second and third resource. The refused house
    // took nothing.
    EXPECT_EQ(garden->GetStock(), (ResourceVector{{100, 50, 50, 100}}));
}

TEST_F(Playing, KeyAfterTheWinSkipsTheParadeOnceTheCrewIsHome) {
    LoadPlay();
    level->SetState(2);
    level->OnObjectClick(Tree(), Tree()->GetPos());
    // The level is won while the worker is still out at the tree, which is what keeps the finish
    // waiting.
    level->SetState(3);
    level->OnEvent(oxa::seKeyDown, 'A');
    // The key puts the timer straight to 3 s, the end of the wait, so only the absent worker holds
    // the window back.
    EXPECT_EQ(level->Run().GetFinishTimer(), 3.0f);
    int steps = 0;
    // 3000 steps are 100 s of play, a limit that stops the loop if the worker never gets home.
    while (!level->AllWorkersIdle() && steps < 3000) {
        EXPECT_TRUE(level->Run().IsFinishPending()) << "the worker is still out, step " << steps;
        level->TickGame();
        ++steps;
    }
    ASSERT_TRUE(level->AllWorkersIdle());
    EXPECT_FALSE(level->Run().IsFinishPending()) << "opened in the first step with the crew home";
}

TEST_F(Playing, TrappedWorkersDoNotHoldTheFinish) {
    Bytes b = Header("777");
    b.U32(OBJ_WORKER).Common(30, k192, k32, 6, "in_barrier");
    Load(b);
    EXPECT_TRUE(level->AllWorkersIdle());
    level->SetState(2);
    level->SetState(3);
    // No key is pressed here, so the wait runs its full length: 91 steps of 1/30 s are just over 3
    // s.
    for (int i = 0; i < 91; ++i)
        level->TickGame();
    EXPECT_FALSE(level->Run().IsFinishPending());
}

TEST_F(Playing, AlarmBurstsAtTheTimeBarWhenAThirdOfTheTimeIsLeft) {
    // The burst is placed at the time bar, so a window "level" with a control "time" must exist
    // before the alarm is due.
    oxa::cWindow* w = game->gui->AddWindow(cString(u"level"));
    new oxa::cProgressBarSysCtrl(w, cString(u"time"));
    Load(Header("000")); // 420 s: the alarm at 280 s
    level->SetState(2);
    const cParticlePoolBase& trails = garden->GetParticleSystem().GetPool(2);
    // 279.9 s stays just short of the alarm. The next 0.1 s reaches 280 s, leaving 140 of the 420
    // s, and a later update must not add a second burst.
    level->Update(279.9f);
    EXPECT_EQ(trails.GetEmitterCount(), 0);
    level->Update(0.1f);
    EXPECT_EQ(trails.GetEmitterCount(), 1);
    level->Update(0.1f);
    EXPECT_EQ(trails.GetEmitterCount(), 1) << "once";
}

TEST_F(Playing, AchievementNoticesTakeTheFirstIdlePopup) {
    std::vector<cAchieveCtrl*> popups;
    cLevelWF* panel = MakeLevelPanel(*game->gui, &popups);
    ASSERT_EQ(popups.size(), 3u);
    ASSERT_FALSE(panel->HasError());
    level->ForwardToPopup(cString(u"cup"), cString(u"one")); // no panel yet: nothing
    EXPECT_TRUE(popups[0]->IsIdle());
    level->SetLevelWindowFunction(panel);
    // The middle popup is made busy beforehand, so the second notice has to pass over it and land
    // in the third. Its own text must stay.
    popups[1]->Show(cString(u"cup"), cString(u"busy"));
    level->ForwardToPopup(cString(u"cup"), cString(u"one"));
    level->ForwardToPopup(cString(u"cup"), cString(u"two"));
    EXPECT_EQ(popups[0]->GetTextBox().GetText(), u"one");
    EXPECT_EQ(popups[1]->GetTextBox().GetText(), u"busy");
    EXPECT_EQ(popups[2]->GetTextBox().GetText(), u"two");
    level->ForwardToPopup(cString(u"cup"), cString(u"three")); // all busy: not shown
    for (cAchieveCtrl* p : popups)
        EXPECT_NE(p->GetTextBox().GetText(), u"three");
}

// Every order the level refuses says why beside the clicked object: the price not covered (with
// the shortfall), the dynamite still to be fetched, no road to the dynamite's barrier, no road
// to the object, no worker at the base. Nothing is paid and nobody sets out.
TEST_F(Playing, EveryRefusedOrderSaysWhy) {
    // Each text is set to its own key, so the beginning of a shown hint tells which reason was
    // chosen.
    for (const char16_t* key :
         {u"NeedMore", u"NeedDynamite", u"ClearPathToBarrier", u"PathIsBlocked", u"NeedMoreWorkers"})
        SetLocaleText(cString(key), cString(key));
    struct Case {
        const char* name;
        ResourceVector stock;
        bool workerOut;
        const char* clicked; // "tree", "wood", "barrier" (the dynamite's), "dynamite"
        const char* text;    // what the hint begins with
    };
    const Case cases[] = {
        {"tree unpaid", ResourceVector{}, false, "tree", "NeedMore"},
        {"dynamite still lying", ResourceVector{{100, 100, 100, 100}}, false, "barrier", "NeedDynamite"},
        {"no road to the barrier", ResourceVector{{100, 100, 100, 100}}, false, "dynamite",
         "ClearPathToBarrier"},
        {"wood behind the tree", ResourceVector{{100, 100, 100, 100}}, false, "wood", "PathIsBlocked"},
        {"crew out", ResourceVector{{100, 100, 100, 100}}, true, "tree", "NeedMoreWorkers"},
    };
    SolidAtlas(u"bar01", u"avalanche00", 40, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPlay(true, true, true, 1, [](Bytes& b) {
            // This barrier stands on the last cell, behind the tree, while its dynamite at (64,
            // 100) lies near the base. The dynamite can be reached but is refused, because the
            // road to the barrier is closed.
            b.U32(OBJ_BARRIER_DYN).Common(32, k192, k64, 5, "avalanche00");
            b.U32(OBJ_ITEM).Common(41, 64.0f, 100.0f, 7, "dynamite");
        });
        level->SetState(2);
        if (c.workerOut)
            level->OnObjectClick(Tree(), Tree()->GetPos()); // the only worker sets out
        // Set after the only worker has left, so the price of that first order is covered and does
        // not show in the comparison at the end.
        garden->GetStock() = c.stock;
        std::vector<cObject*> found;
        level->FindObjects(found, OBJ_BARRIER_DYN, -1);
        cObject* barrier = found.front();
        cObject* clicked = std::string(c.clicked) == "tree"      ? Tree()
                           : std::string(c.clicked) == "wood"    ? Wood()
                           : std::string(c.clicked) == "barrier" ? barrier
                                                                 : level->GetLayer(7)[1];
        const cWorker* worker = Worker();
        const int32_t jobBefore = worker->GetJob();
        ASSERT_EQ(jobBefore == cWorker::AtBase, !c.workerOut);
        // Drops what the setup may have recorded, so the one text counted below belongs to the
        // refused click.
        hint.Forget();
        // The click counts as handled even though the order is refused.
        EXPECT_TRUE(level->OnObjectClick(clicked, clicked->GetPos()));
        ASSERT_EQ(hint.texts.size(), 1u);
        // rfind with position 0 matches only at the very start, which leaves room for the
        // shortfall that follows the key when the price is not covered.
        EXPECT_EQ(hint.texts[0].rfind(c.text, 0), 0u) << hint.texts[0];
        EXPECT_EQ(hint.objects[0], clicked);
        EXPECT_EQ(hint.GetObject(), clicked);
        EXPECT_EQ(worker->GetJob(), jobBefore);
        EXPECT_EQ(garden->GetStock(), c.stock);
        level->Clear();
    }
}
