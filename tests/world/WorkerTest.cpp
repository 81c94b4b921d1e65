// The worker against the fake host: kinds and jobs, the job-change sounds, walking by heading
// (run or bag, the running bonus, the jump into the base), arrival and the work at a target
// (work loop, tail, event 3 every step, work sounds, builders sounding as one), the dynamite
// runner, bounds and the hit test, and the faults: short or rate-less work animations, no
// target, routes of fewer than two points.

#include "world/Worker.h"
#include "world/Barrier.h"
#include "world/Build.h"

#include "tests/world/UnitsSupport.h"

#include "engine/base/Locale.h"

#include <cmath>
#include <string>

namespace {

constexpr float kStep = 1.0f / 30.0f;

std::string Anim(const cWorker& w) {
    return w.GetDirAnim().ToUtf8();
}

// A target that takes a fixed number of work steps and counts them.
class CountedTarget : public cObject {
public:
    CountedTarget(cObjectHost* host, uint32_t mask, int steps) : cObject(host), m_mask(mask), m_left(steps) {}
    uint32_t GetTypeMask() const override { return m_mask; }
    bool Work(float) override {
        ++calls;
        return --m_left <= 0;
    }
    int calls = 0;

private:
    uint32_t m_mask;
    int m_left;
};

class Workers : public UnitsFixture {
protected:
    void SetUp() override {
        UnitsFixture::SetUp();
        WorkerSprites(20, 30.0f);
    }
    cWorker* NewWorker(const char16_t* kind = u"in_base", vec2 at = {100, 100}) {
        cWorker* w = host.Add<cWorker>();
        w->SetPos(at);
        w->SetKind(cString(kind));
        return w;
    }
    // Sends the worker along a straight route ending at the target's position.
    void SendTo(cWorker* w, cObject* target) {
        w->StartTask(Route({w->GetPos(), (w->GetPos() + target->GetPos()) * 0.5f, target->GetPos()}), target);
    }
    void Steps(cObject* o, int n) {
        for (int i = 0; i < n; ++i)
            o->Update();
    }
    // Steps until the worker reaches its target (job 4); the number of steps taken.
    int WalkToTarget(cWorker* w) {
        int n = 0;
        while (w->GetJob() == cWorker::Walking && n < 1000) {
            w->Update();
            ++n;
        }
        return n;
    }
};

} // namespace

TEST_F(Workers, KindsSetJobLayerAndLook) {
    cWorker* atBase = NewWorker(u"in_base");
    EXPECT_EQ(atBase->GetJob(), cWorker::AtBase);
    EXPECT_TRUE(atBase->IsAtBase());
    EXPECT_EQ(atBase->GetLayer(), 6);
    EXPECT_EQ(Anim(*atBase), "run90");
    EXPECT_EQ(atBase->GetState(), 2);
    EXPECT_EQ(host.layers[6].size(), 1u);

    cWorker* trapped = NewWorker(u"in_barrier");
    EXPECT_EQ(trapped->GetJob(), cWorker::Trapped);
    EXPECT_EQ(trapped->GetStepper().mode, cFrameStepper::OnceForward);

    cWorker* hidden = NewWorker(u"hidden");
    EXPECT_EQ(hidden->GetJob(), cWorker::Hidden);
    EXPECT_EQ(Anim(*hidden), "run90");

    cWorker* other = NewWorker(u"medic");
    EXPECT_EQ(other->GetJob(), cWorker::AtBase); // unchanged
    EXPECT_EQ(other->GetTypeMask(), 0x2u);

    // All 59 looks are there.
    int found = 0;
    for (const char16_t* base : {u"run", u"bag", u"wood", u"pick", u"gather", u"srepair", u"repair"})
        for (const char16_t* h : {u"0", u"45", u"90", u"135", u"180", u"225", u"270", u"315"}) {
            other->PlayAnimation(cString(base) + h, 3, true);
            found += other->GetAnimationInfo().IsEmpty() ? 0 : 1;
        }
    for (const char16_t* n : {u"wait270", u"wait270a", u"wait270b"}) {
        other->PlayAnimation(cString(n), 1, true);
        found += other->GetAnimationInfo().IsEmpty() ? 0 : 1;
    }
    EXPECT_EQ(found, 59);
}

TEST_F(Workers, JobChangesPlayTheirSounds) {
    cWorker* w = NewWorker(u"in_base");
    cObject* base = host.Add<cObject>();
    base->SetPos({300, 100});
    Forget();
    SendTo(w, base);
    EXPECT_EQ(services.sounds, (std::vector<uint32_t>{1})); // "worker_out"
    w->SetJob(cWorker::AtBase);
    EXPECT_EQ(services.sounds, (std::vector<uint32_t>{1, 0})); // "worker_in"
    w->SetJob(cWorker::AtBase);                                // the same job: no hook
    EXPECT_EQ(services.sounds.size(), 2u);

    cWorker* trapped = NewWorker(u"in_barrier");
    Forget();
    SendTo(trapped, base);
    EXPECT_EQ(services.sounds, (std::vector<uint32_t>{25})); // "people_joy", no "worker_out"
}

TEST_F(Workers, TrappedWorkerReplaysAWaitingLookWhenTheLastEnds) {
    cWorker* w = NewWorker(u"in_barrier");
    int replays = 0;
    for (int i = 0; i < 200; ++i) {
        const int before = w->GetFrame();
        w->Update();
        ASSERT_EQ(w->GetStepper().mode, cFrameStepper::OnceForward) << "never left standing still";
        replays += w->GetFrame() < before ? 1 : 0;
    }
    EXPECT_GE(replays, 9); // 20 frames at 30 fps: a new look about every 20 steps
    EXPECT_EQ(w->GetJob(), cWorker::Trapped);
}

TEST_F(Workers, WalkingShowsRunOrBagByHeading) {
    cObject* target = host.Add<cObject>();
    target->SetPos({100, 400}); // straight up
    struct Case {
        ResourceVector cargo;
        bool item;
        const char* anim;
    };
    for (const Case& c : {Case{{}, false, "run90"}, Case{{0, 0, 0, 5}, false, "bag90"},
                          Case{{0, -1, 0, 0}, false, "bag90"}, Case{{}, true, "bag90"}}) {
        cWorker* w = NewWorker(u"in_base");
        w->SetCargo(c.cargo);
        w->SetCarrying(c.item ? target : nullptr);
        SendTo(w, target);
        w->PlayDirAnim(u"run", -1, 0); // facing left before the first step
        w->Update();
        EXPECT_EQ(Anim(*w), c.anim);
    }
}

TEST_F(Workers, TheRunningBonusMovesOnePointFourTimesAsFar) {
    cObject* target = host.Add<cObject>();
    target->SetPos({100, 1000});
    for (int bonus : {0, 1}) {
        host.bonus = bonus;
        cWorker* w = NewWorker(u"in_base");
        SendTo(w, target);
        w->Update();
        const float expected = 5.2f * kStep * (bonus == 1 ? 1.4f : 1.0f);
        EXPECT_EQ(w->GetRouteParameter(), expected) << bonus;
        EXPECT_EQ(w->GetPos().y, w->GetRoute().Evaluate(expected).y);
    }
    host.bonus = 2; // another bonus does not count
    cWorker* w = NewWorker(u"in_base");
    SendTo(w, target);
    w->Update();
    EXPECT_EQ(w->GetRouteParameter(), 5.2f * kStep);
}

TEST_F(Workers, ArrivingDoesNotMoveAndReportsAtAPlainTarget) {
    cObject* target = host.Add<cObject>();
    target->SetPos({100, 200});
    cWorker* w = NewWorker(u"in_base");
    SendTo(w, target);
    vec2 before;
    while (w->GetJob() == cWorker::Walking) {
        before = w->GetPos();
        w->Update();
    }
    EXPECT_EQ(w->GetPos(), before); // the arriving step does not move
    EXPECT_EQ(w->GetJob(), cWorker::Working);
    EXPECT_EQ(Anim(*w), "run90"); // "anything else": run by heading
    EXPECT_EQ(CountEvents(3), 0u);
    Steps(w, 3); // the plain object's Work answers true: event 3 in every step
    EXPECT_EQ(CountEvents(3, w), 3u);
}

TEST_F(Workers, WalkingHomeJumpsIntoTheBasePastTheNextToLastPoint) {
    cObject* base = host.Add<cObject>();
    struct BaseObject : cObject {
        using cObject::cObject;
        uint32_t GetTypeMask() const override { return OBJ_BASE; }
    };
    cObject* home = host.Add<BaseObject>();
    home->SetPos({400, 100});
    base->SetPos({400, 100});
    const curve_NURBS<vec2> route = Route({{100, 100}, {200, 100}, {300, 100}, {400, 100}}); // 0, 4/3, 8/3, 4
    for (cObject* target : {home, base}) {
        cWorker* w = NewWorker(u"in_base");
        w->StartTask(route, target);
        const float jumpAfter = route.GetParameter(2) + 0.2f;
        int steps = 0;
        while (w->GetRouteParameter() <= jumpAfter) {
            w->Update();
            ++steps;
        }
        if (target == home) {
            EXPECT_EQ(w->GetRouteParameter(), route.GetLastParameter());
            w->Update();
            EXPECT_EQ(w->GetJob(), cWorker::Working); // in the base one step later
        } else {
            EXPECT_LT(w->GetRouteParameter(), route.GetLastParameter()); // walks the last stretch
        }
    }
}

TEST_F(Workers, StartTaskCopiesTheWholeRoute) {
    curve_NURBS<vec2> route = Route({{0, 0}, {50, 0}, {100, 0}});
    route.SetEndMode(1);
    route.SetOrder(3);
    cWorker* w = NewWorker();
    w->StartTask(route, nullptr);
    route.Clear();
    EXPECT_EQ(w->GetRoute().GetPointCount(), 3);
    EXPECT_EQ(w->GetRoute().GetEndMode(), 1);
    EXPECT_EQ(w->GetRoute().GetOrder(), 3);
    EXPECT_EQ(w->GetRoute().GetParameter(2), 3.0f);
    EXPECT_EQ(w->GetRouteParameter(), 0.0f);
    EXPECT_EQ(w->GetJob(), cWorker::Walking);
}

TEST_F(Workers, WorkLoopAtAStoneLeadsInLoopsAndTailsThenReports) {
    cBarrier* stone = host.Add<cBarrier>();
    stone->SetPos({100, 160});
    stone->SetKind(cString(u"stone00"));
    stone->Update(); // standing
    cWorker* w = NewWorker(u"in_base", {100, 100});
    SendTo(w, stone);
    WalkToTarget(w);
    ASSERT_EQ(w->GetJob(), cWorker::Working);
    EXPECT_EQ(Anim(*w), "pick90");
    EXPECT_EQ(w->GetWorkSound(), 4);
    EXPECT_EQ(w->GetWorkLoop().GetState(), cWorkLoop::LeadIn);

    std::vector<int> frames;
    while (CountEvents(1, stone) == 0) {
        w->Update();
        stone->Update();
        frames.push_back(w->GetWorkLoop().GetFrame());
    }
    // 4.0 s of work in 121 steps; the stone goes in its own step, and the worker's next Work
    // answers true and starts the tail.
    EXPECT_EQ(frames.size(), 121u);
    EXPECT_EQ(frames[0], 1);
    EXPECT_EQ(*std::min_element(frames.begin() + 1, frames.end()), 2);
    EXPECT_EQ(*std::max_element(frames.begin(), frames.end()), 12);
    EXPECT_EQ(w->GetWorkLoop().GetState(), cWorkLoop::Looping);
    w->Update();
    EXPECT_EQ(w->GetWorkLoop().GetState(), cWorkLoop::Tail);
    EXPECT_EQ(w->GetWorkLoop().GetFrame(), 13);
    for (int f : {14, 15, 16}) {
        w->Update();
        EXPECT_EQ(w->GetWorkLoop().GetFrame(), f);
        EXPECT_EQ(CountEvents(3), 0u);
    }
    w->Update(); // the tail ends on 16 and the worker reports in the same step
    EXPECT_EQ(w->GetWorkLoop().GetState(), cWorkLoop::TailDone);
    EXPECT_EQ(CountEvents(3, w), 1u);
    w->Update();
    w->Update();
    EXPECT_EQ(CountEvents(3, w), 3u); // every step until the level gives a new job
    EXPECT_EQ(w->GetWorkLoop().GetFrame(), 16);
}

TEST_F(Workers, ShortOrRatelessWorkAnimationsDrawNothingAndStillReport) {
    cBarrier* tree = host.Add<cBarrier>();
    tree->SetPos({100, 160});
    tree->SetKind(cString(u"tree00"));
    tree->Update();
    // A "wood" animation of 6 frames: the loop runs to 15 and the tail to 20 anyway.
    WorkerEntry(u"worker040_wood90", 6, 30.0f);
    cWorker* w = NewWorker(u"in_base", {100, 100});
    SendTo(w, tree);
    WalkToTarget(w);
    Steps(w, 3);
    ASSERT_EQ(w->GetWorkLoop().GetFrame(), 3);
    EXPECT_EQ(w->GetBounds().h, 48.0f);
    ResetBatch();
    w->Draw();
    EXPECT_EQ(VertexCount(), 6);
    Steps(w, 5);
    ASSERT_EQ(w->GetWorkLoop().GetFrame(), 8);
    const QuadRect b = w->GetBounds();
    EXPECT_EQ(b.w, 0.0f);
    EXPECT_EQ(b.h, 0.0f);
    ResetBatch();
    w->Draw();
    EXPECT_EQ(VertexCount(), 0);
    int steps = 0;
    while (CountEvents(3, w) == 0 && steps++ < 200) {
        w->Update();
        tree->Update();
    }
    EXPECT_EQ(w->GetWorkLoop().GetFrame(), 20);
    EXPECT_EQ(CountEvents(1, tree), 1u);
}

TEST_F(Workers, RatelessWorkAnimationLeavesTheLoopOffAndReportsWhenDone) {
    WorkerEntry(u"worker080_repair90", 20, 0.0f);
    CountedTarget* house = host.Add<CountedTarget>(static_cast<uint32_t>(OBJ_BUILD), 5);
    house->SetPos({100, 200});
    cWorker* w = NewWorker(u"in_base", {100, 100});
    SendTo(w, house);
    WalkToTarget(w);
    EXPECT_FALSE(w->GetWorkLoop().IsOn());
    Steps(w, 4);
    EXPECT_EQ(CountEvents(3), 0u);
    w->Update();
    EXPECT_EQ(house->calls, 5);
    EXPECT_EQ(CountEvents(3, w), 1u);
}

TEST_F(Workers, WorkingWithoutATargetReportsAndCallsNoWork) {
    cWorker* w = NewWorker(u"in_base");
    w->StartTask(Route({{100, 100}}), nullptr);
    w->Update(); // a one-point route is finished at once
    ASSERT_EQ(w->GetJob(), cWorker::Working);
    w->Update();
    EXPECT_EQ(CountEvents(3, w), 1u);
}

TEST_F(Workers, ItemsSoundEveryStepBuildingsEveryHalfSecond) {
    CountedTarget* item = host.Add<CountedTarget>(static_cast<uint32_t>(OBJ_ITEM), 1000);
    item->SetPos({100, 200});
    cWorker* w = NewWorker(u"in_base", {100, 100});
    SendTo(w, item);
    WalkToTarget(w);
    Forget();
    Steps(w, 5);
    EXPECT_EQ(CountSounds(7), 5u); // "take" every step

    // Two builders at one house with two work places: one "build" every 0.5 s, also while a
    // third worker, earlier in the list, is still on its way there.
    CountedTarget* house = host.Add<CountedTarget>(static_cast<uint32_t>(OBJ_BUILD), 100000);
    house->SetPos({300, 300});
    cNode* a = host.Add<cNode>();
    cNode* b = host.Add<cNode>();
    house->AttachNode(a);
    house->AttachNode(b);
    cWorker* coming = NewWorker(u"in_base", {0, 0});
    coming->StartTask(Route({{0, 0}, {5000, 0}}), house);
    cWorker* first = NewWorker(u"in_base", {300, 200});
    cWorker* second = NewWorker(u"in_base", {300, 250});
    house->OccupyNode(first);
    house->OccupyNode(second);
    SendTo(first, house);
    SendTo(second, house);
    WalkToTarget(first);
    WalkToTarget(second);
    Forget();
    std::vector<int> at;
    for (int step = 1; step <= 90; ++step) {
        first->Update();
        second->Update();
        for (uint32_t s : services.sounds)
            if (s == 2)
                at.push_back(step);
        services.sounds.clear();
    }
    ASSERT_EQ(at.size(), 6u); // 3 s
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_EQ(at[i] - at[i - 1], at[1] - at[0]);
    EXPECT_NEAR((at[1] - at[0]) * kStep, 0.5f, kStep);

    // Alone at a one-place target each builder sounds for itself.
    house->ClearNodes();
    Forget();
    Steps(first, 16);
    Steps(second, 16);
    EXPECT_EQ(CountSounds(2), 2u);
}

TEST_F(Workers, DynamiteRunnerEndsExactlyOnThePreviousWayPoint) {
    cBarrierDyn* dyn = host.Add<cBarrierDyn>();
    dyn->SetPos({400, 100});
    dyn->SetKind(cString(u"avalanche00"));
    dyn->Update();
    cWorker* w = NewWorker(u"in_base", {100, 100});
    const curve_NURBS<vec2> route = Route({{100, 100}, {200, 130}, {300, 90}, {400, 100}});
    w->StartTask(route, dyn);
    WalkToTarget(w);
    ASSERT_EQ(w->GetJob(), cWorker::Working);
    EXPECT_EQ(Anim(*w), "gather0");
    int steps = 0;
    while (w->GetJob() == cWorker::Working && steps++ < 100)
        w->Update();
    ASSERT_EQ(w->GetJob(), cWorker::Fleeing);
    EXPECT_EQ(w->GetRouteParameter(), route.GetLastParameter());
    EXPECT_GT(dyn->GetFuse(), 0.0f);
    while (CountEvents(3, w) == 0 && steps++ < 400) {
        w->Update();
        if (CountEvents(3, w) == 0) {
            EXPECT_EQ(Anim(*w).substr(0, 3), "run");
        }
    }
    EXPECT_EQ(w->GetPos(), route.GetPoint(2));
    EXPECT_EQ(Anim(*w), "run180"); // running back the way it came
}

TEST_F(Workers, FleeingOnShortRoutesUsesTheFirstPointOrStaysPut) {
    cWorker* one = NewWorker(u"in_base", {50, 60});
    one->StartTask(Route({{10, 20}}), nullptr);
    one->SetJob(cWorker::Fleeing);
    one->Update();
    EXPECT_EQ(one->GetPos(), (vec2{10, 20}));
    EXPECT_EQ(CountEvents(3, one), 1u);

    cWorker* none = NewWorker(u"in_base", {50, 60});
    none->StartTask(curve_NURBS<vec2>{}, nullptr);
    none->SetJob(cWorker::Fleeing);
    none->Update();
    EXPECT_EQ(none->GetPos(), (vec2{50, 60}));
    EXPECT_EQ(CountEvents(3, none), 1u);
}

TEST_F(Workers, TheSameSectorEveryStepNeverRestartsTheAnimation) {
    cWorker* w = NewWorker(u"in_base");
    w->PlayDirAnim(u"run", 1, 0);
    std::vector<int> frames;
    for (int i = 0; i < 6; ++i) {
        w->PlayDirAnim(u"run", 1.0f, 0.3f * static_cast<float>(i % 2)); // both within sector 0
        w->Update();
        frames.push_back(w->GetFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    w->PlayDirAnim(u"run", 0, -1);
    EXPECT_EQ(Anim(*w), "run270");
}

TEST_F(Workers, BoundsStandFifteenUnitsUpAndOnlyATunnelWorkerIsClickable) {
    cWorker* w = NewWorker(u"in_base", {100, 100});
    const QuadRect b = w->GetBounds();
    EXPECT_EQ(b.x, 84.0f); // offset 16
    EXPECT_EQ(b.y, 115.0f);
    EXPECT_EQ(b.w, 32.0f);
    EXPECT_EQ(b.h, 48.0f);
    const vec2 inside{100, 130};
    EXPECT_FALSE(w->HitTest(inside));
    CountedTarget* tunnel = host.Add<CountedTarget>(static_cast<uint32_t>(OBJ_TUNNEL_BUILD), 1000);
    CountedTarget* house = host.Add<CountedTarget>(static_cast<uint32_t>(OBJ_BUILD), 1000);
    for (CountedTarget* t : {tunnel, house}) {
        t->SetPos({100, 100});
        w->StartTask(Route({{100, 100}}), t);
        w->Update();
        ASSERT_EQ(w->GetJob(), cWorker::Working);
        EXPECT_EQ(w->HitTest(inside), t == tunnel);
        EXPECT_FALSE(w->HitTest({100, 100})); // below the lifted sprite
    }
    SetLocaleText(cString(u"FreeWorker"), cString(u"Click to free"));
    EXPECT_EQ(w->GetHint().ToUtf8(), std::string("Click to free"));
}

TEST_F(Workers, BaseAndHiddenWorkersAreDrawnOnlyInTheEditor) {
    cWorker* w = NewWorker(u"hidden");
    ResetBatch();
    w->Draw();
    EXPECT_EQ(VertexCount(), 0);
    host.editor = true;
    w->Draw();
    ASSERT_GE(VertexCount(), 12); // the grey box, then the sprite
    EXPECT_EQ(Vertices()[0].colour, 0xFFC0C0C0u);
}

TEST_F(Workers, NodeFreesThePlaceOfAWorkerSentElsewhere) {
    cObject* house = host.Add<cObject>();
    cObject* other = host.Add<cObject>();
    cNode* node = host.Add<cNode>();
    house->AttachNode(node);
    cWorker* w = NewWorker();
    ASSERT_EQ(house->OccupyNode(w), node);
    w->StartTask(Route({{0, 0}, {10, 0}}), house);
    node->Update();
    EXPECT_EQ(node->GetOccupant(), w);
    w->StartTask(Route({{0, 0}, {10, 0}}), other);
    node->Update();
    EXPECT_EQ(node->GetOccupant(), nullptr);
}

TEST_F(Workers, WalksAFivePointRouteToATreeWorksItAndCarriesTheWoodHome) {
    cBase* base = host.Add<cBase>();
    base->SetPos({100, 100});
    base->SetKind(cString(u"base00"));
    cBarrier* tree = host.Add<cBarrier>();
    tree->SetPos({500, 100});
    tree->SetKind(cString(u"tree00"));
    cWorker* w = NewWorker(u"in_base", {100, 100});
    tree->Update();
    ASSERT_EQ(tree->OccupyNode(w), tree);
    const curve_NURBS<vec2> out = Route({{100, 100}, {200, 100}, {300, 120}, {400, 100}, {470, 100}});
    const curve_NURBS<vec2> home = Route({{470, 100}, {400, 100}, {300, 120}, {200, 100}, {100, 100}});
    Forget();
    w->StartTask(out, tree);

    // The test plays the level: event 1 hands the reward over, event 3 at the tree sends the
    // worker home, event 3 at the base takes it in.
    int step = 0, workSteps = 0, homeSteps = 0;
    bool sawBag = false;
    while (!w->IsAtBase() && step < 2000) {
        ++step;
        if (w->GetJob() == cWorker::Working && w->GetTarget() == tree && tree->GetState() == 2)
            ++workSteps;
        w->Update();
        tree->Update();
        sawBag = sawBag || Anim(*w).starts_with("bag");
        homeSteps += w->GetTarget() == base ? 1 : 0;
        std::vector<GameEvent> events;
        events.swap(Events());
        for (const GameEvent& e : events) {
            if (e.code == 1) {
                w->SetCargo(tree->GetReward());
                tree->ClearReward();
            } else if (e.code == 3 && w->GetTarget() == tree) {
                tree->ReleaseNode(w);
                w->StartTask(home, base);
            } else if (e.code == 3 && w->GetTarget() == base) {
                w->SetJob(cWorker::AtBase);
            }
        }
    }
    ASSERT_TRUE(w->IsAtBase());
    EXPECT_EQ(workSteps, 103);
    EXPECT_EQ(tree->GetState(), 3);
    EXPECT_EQ(w->GetCargo(), (ResourceVector{20, 0, 0, 0}));
    EXPECT_TRUE(sawBag);
    // "worker_out", the chops of "bar_tree" every 16 steps while working, "worker_in".
    EXPECT_EQ(services.sounds.front(), 1u);
    EXPECT_EQ(services.sounds.back(), 0u);
    EXPECT_EQ(CountSounds(5), 103u / 16u);
    // Home is 5 parameter units at 5.2 a second (29 steps to walk it all); past 3.75 + 0.2 the
    // worker jumps into the base: 23 steps, one to arrive, one to report.
    EXPECT_EQ(homeSteps, 25);
    EXPECT_FALSE(tree->IsBusy());
}
