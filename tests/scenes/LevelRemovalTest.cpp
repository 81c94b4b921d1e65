// The removal rule: whatever holds an object across steps lets go of it when it leaves play or
// when the scene frees its objects, also in the middle of a step. Run under the address
// sanitizer, a holder that kept a freed object fails here by reading it.

#include "tests/scenes/LevelSupport.h"

#include "scenes/ObjectRemoval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Counts what the scene tells it.
class cCountingWatcher final : public cRemovalWatcher {
public:
    explicit cCountingWatcher(cBaseWidget& scene) : cRemovalWatcher(scene) {}
    void OnObjectRemoved(cObject* object) override { removed.push_back(object); }
    void OnObjectsFreed() override { ++freed; }
    std::vector<cObject*> removed;
    int freed = 0;
};

class cActingLevel : public cAdoptingLevel {
public:
    // The first event handled clears the level.
    bool clearOnEvent = false;
    int eventsHandled = 0;
    void OnObjectEvent(cObject* object, int32_t code, int32_t argument) override {
        ++eventsHandled;
        if (clearOnEvent)
            Clear();
        else
            cAdoptingLevel::OnObjectEvent(object, code, argument);
    }
};

class Removal : public Level {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        scene = new cActingLevel;
        MakeScene(scene);
        SolidAtlas(u"bar00", u"tree00", 40, 40);
        level->SetHintWindowFunction(&hint);
        cStepper::allSteps = 0;
    }
    // A road, the base, the finish, a barrier that trembles, one that waits for the meteors
    // and the background; playing.
    void LoadHazards() {
        Bytes b = Header("777");
        Road(b);
        b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
        b.U32(OBJ_DECOR).Common(22, k192, k32, 9, "finish");
        b.U32(OBJ_BARRIER).Common(31, 300.0f, 200.0f, 5, "tree00", EDITOR_TREMBLE);
        b.U32(OBJ_BARRIER).Common(32, 400.0f, 200.0f, 5, "tree00", EDITOR_METEOR);
        b.U32(OBJ_BACK).Common(23, 0.0f, 0.0f, 0, "back777");
        Load(b);
        level->SetState(2);
        ASSERT_EQ(level->Hazards().GetTrembleBarriers().size(), 1u);
        ASSERT_EQ(level->Hazards().GetMeteors().size(), 1u);
        ASSERT_NE(level->GetBackground(), nullptr);
    }

    cActingLevel* scene = nullptr;
    cRecordingHint hint;
};

} // namespace

TEST_F(Removal, WatchersHearOfEachRemovalOnceAndOfTheClear) {
    cCountingWatcher watcher(*level);
    level->AddRemovalWatcher(&watcher); // registered already: still told once
    cStepper* a = scene->Add(3);
    cStepper* b = scene->Add(4);
    cHeldObject heldA(*level), heldB(*level);
    heldA.Set(a);
    heldB.Set(b);
    level->SafeDelete(b);
    level->SafeDelete(b);
    EXPECT_EQ(watcher.removed, (std::vector<cObject*>{b}));
    EXPECT_EQ(heldA.Get(), a);
    EXPECT_EQ(heldB.Get(), nullptr);
    level->Clear();
    EXPECT_EQ(watcher.freed, 1);
    EXPECT_EQ(heldA.Get(), nullptr);
    level->RemoveRemovalWatcher(&watcher);
    {
        cHeldObject gone(*level); // registers and leaves again
        gone.Set(scene->Add(2));
    }
    level->Clear();
    EXPECT_EQ(watcher.freed, 1) << "a watcher that removed itself is not told";
}

TEST_F(Removal, EachHolderLetsGoOfAnObjectThatLeavesPlayDuringTheStep) {
    struct Case {
        const char* holder;
        std::function<cObject*(cLevelWidget&)> held; // the object held before the step
        std::function<bool(cLevelWidget&, cObject*)> stillHeld;
    };
    const std::vector<Case> cases = {
        {"hovered", [](cLevelWidget& t) { return t.GetLayer(7).back(); },
         [](cLevelWidget& t, cObject* o) { return t.GetHoveredObject() == o; }},
        {"tremble list", [](cLevelWidget& t) { return t.Hazards().GetTrembleBarriers().front(); },
         [](cLevelWidget& t, cObject* o) {
             const std::vector<cObject*>& list = t.Hazards().GetTrembleBarriers();
             return std::find(list.begin(), list.end(), o) != list.end();
         }},
        {"meteors", [](cLevelWidget& t) { return t.Hazards().GetMeteors().front().barrier; },
         [](cLevelWidget& t, cObject* o) {
             for (const MeteorRecord& m : t.Hazards().GetMeteors())
                 if (m.barrier == o)
                     return true;
             return false;
         }},
        {"background", [](cLevelWidget& t) { return const_cast<cObject*>(t.GetBackground()); },
         [](cLevelWidget& t, cObject* o) { return t.GetBackground() == o; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder);
        LoadHazards();
        cStepper* remover = scene->Add(3);
        cStepper* hovered = scene->Add(7);
        hovered->hit = true;
        level->TickGame(); // the actor under the pointer becomes the hovered object
        ASSERT_EQ(level->GetHoveredObject(), hovered);
        cObject* target = c.held(*level);
        ASSERT_TRUE(c.stillHeld(*level, target));
        remover->act = [&] { level->SafeDelete(target); };
        level->TickGame();
        remover->act = nullptr;
        EXPECT_FALSE(c.stillHeld(*level, target));
        // The objects are freed; every holder has let go, so the next steps read nothing freed.
        level->Clear();
        level->TickGame();
        level->TickGame();
    }
}

TEST_F(Removal, ObjectUnderThePointerThatLeavesPlayDuringThePassIsNotHovered) {
    for (bool itself : {false, true}) {
        SCOPED_TRACE(itself ? "in its own step" : "later in the pass");
        LoadHazards();
        cStepper* under = scene->Add(4);
        under->hit = true;
        cStepper* remover = itself ? under : scene->Add(8);
        remover->act = [this, under] { level->SafeDelete(under); };
        level->TickGame();
        EXPECT_EQ(level->GetHoveredObject(), nullptr);
        EXPECT_TRUE(level->Events().GetQueue().empty());
    }
}

// A step that takes another object out of play leaves the rest of its own turn and of the pass
// as they were: its hit test still runs, and every object after it is stepped, but for the one
// that went.
TEST_F(Removal, ATurnThatRemovesAnotherObjectGoesOnAndSoDoesThePass) {
    for (int victimLayer : {3, 7}) {
        SCOPED_TRACE(victimLayer < 5 ? "an object already stepped" : "an object still to come");
        LoadHazards();
        cStepper* victim = scene->Add(victimLayer);
        cStepper* remover = scene->Add(5);
        cStepper* after = scene->Add(9);
        victim->hit = true;
        remover->hit = true;
        remover->act = [&] {
            level->SafeDelete(victim);
            remover->act = nullptr;
        };
        level->TickGame();
        EXPECT_EQ(level->GetHoveredObject(), remover);
        EXPECT_EQ(remover->steps, 1);
        EXPECT_EQ(after->steps, 1);
        EXPECT_EQ(victim->steps, victimLayer < 5 ? 1 : 0);
        level->TickGame();
        EXPECT_EQ(remover->steps, 2);
        EXPECT_EQ(after->steps, 2);
    }
}

// The step's list of objects is read again only after a change to the layers: after each kind
// of change, each of the next two steps visits the objects as the layers hold them at its start
// (a unit that passes another is put in its place by the first step's sort).
TEST_F(Removal, EachStepVisitsTheLayersAsTheyStandAtItsStart) {
    LoadHazards();
    std::vector<cObject*> steppers, visited;
    const auto add = [&](int layer, float y) {
        cStepper* s = scene->Add(layer);
        s->SetPosXY(10.0f, y);
        s->act = [&visited, s] { visited.push_back(s); };
        steppers.push_back(s);
        return s;
    };
    cStepper* a = add(3, 0.0f);
    cStepper* b = add(3, 0.0f);
    cStepper* c = add(4, 0.0f);
    cStepper* near = add(6, 300.0f);
    add(6, 200.0f);
    add(6, 100.0f);
    const auto standing = [&] {
        std::vector<cObject*> order;
        for (int l = 0; l < kObjectLayers; ++l)
            for (cObject* o : level->GetLayer(l))
                if (std::find(steppers.begin(), steppers.end(), o) != steppers.end())
                    order.push_back(o);
        return order;
    };
    const struct {
        const char* change;
        std::function<void()> make;
    } cases[] = {
        {"none", [] {}},
        {"an object made", [&] { add(5, 0.0f); }},
        {"an object moved to another layer", [&] { a->SetLayer(4); }},
        {"an object to the top of its layer", [&] { level->MoveToTop(a); }},
        {"an object to the bottom of its layer", [&] { level->MoveToBottom(a); }},
        {"an object out of play", [&] { level->SafeDelete(b); }},
        {"a unit past the others", [&] { near->SetPosXY(10.0f, 50.0f); }},
        {"the unit back", [&] { near->SetPosXY(10.0f, 400.0f); }},
    };
    level->TickGame(); // the units in their depth order
    for (const auto& k : cases) {
        SCOPED_TRACE(k.change);
        k.make();
        for (int step = 0; step < 2; ++step) {
            const std::vector<cObject*> expected = standing();
            visited.clear();
            level->TickGame();
            EXPECT_EQ(visited, expected) << "step " << step + 1;
        }
    }
    EXPECT_EQ(c->steps, 17);
}

TEST_F(Removal, ClearInTheMiddleOfTheObjectsPassEndsThePass) {
    LoadHazards();
    cStepper* hovered = scene->Add(2);
    hovered->hit = true;
    level->TickGame();
    ASSERT_EQ(level->GetHoveredObject(), hovered);
    hint.Show(cString(u"here"), hovered, true);
    cStepper* clearer = scene->Add(3);
    for (int layer : {4, 6, 8})
        scene->Add(layer)->hit = true;
    clearer->act = [&] {
        level->QueueEvent(clearer, static_cast<int32_t>(eGameEvent::GoalProgress),
                          static_cast<int32_t>(eGoalKind::Save));
        level->Clear();
    };
    cStepper::allSteps = 0;
    level->TickGame();
    EXPECT_EQ(cStepper::allSteps, 2) << "the actor before and the clearer; nothing after the clear";
    EXPECT_EQ(level->GetHoveredObject(), nullptr);
    EXPECT_EQ(hint.GetObject(), nullptr);
    EXPECT_TRUE(level->Events().GetQueue().empty());
    EXPECT_TRUE(level->Hazards().GetTrembleBarriers().empty());
    EXPECT_TRUE(level->Hazards().GetMeteors().empty());
    EXPECT_EQ(level->GetBackground(), nullptr);
    level->TickGame();
}

// The rest of a turn (the production tick) may take later objects out of play or clear the
// scene: what it removed is not stepped after it.
TEST_F(Removal, ProductionTickThatRemovesOrClearsEndsTheirTurns) {
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "clears the level" : "removes a later object");
        // A row with goals, so that the level plays on to its production step.
        Bytes b = Header("013");
        Road(b);
        b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
        b.U32(OBJ_DECOR).Common(21, k192, k32, 9, "finish");
        Load(b);
        level->SetState(2);
        cStepper* producer = scene->Add(3);
        cStepper* later = scene->Add(8);
        bool produced = false;
        producer->produce = [&] {
            produced = true;
            clear ? level->Clear() : level->SafeDelete(later);
        };
        int laterSteps = 0;
        later->act = [&] { ++laterSteps; };
        int steps = 0;
        for (; steps < 400 && !produced; ++steps)
            level->TickGame();
        ASSERT_TRUE(produced) << "a production step within " << steps << " steps";
        EXPECT_EQ(laterSteps, steps - 1) << "stepped before the production step, not in it";
        level->TickGame();
        EXPECT_EQ(laterSteps, steps - 1);
    }
}

TEST_F(Removal, ClearWhileTheEventsAreWorkedOffDropsTheRest) {
    LoadHazards();
    cStepper* a = scene->Add(3);
    cStepper* b = scene->Add(4);
    level->QueueEvent(a, static_cast<int32_t>(eGameEvent::GoalProgress),
                      static_cast<int32_t>(eGoalKind::Build));
    level->QueueEvent(b, static_cast<int32_t>(eGameEvent::GoalProgress),
                      static_cast<int32_t>(eGoalKind::Build));
    scene->clearOnEvent = true;
    level->HandleEvents();
    EXPECT_EQ(scene->eventsHandled, 1) << "the second event's object was freed with the first";
    EXPECT_TRUE(level->Events().GetQueue().empty());
}
