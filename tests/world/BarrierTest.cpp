// Barriers against the fake host: the work steps in single precision (a table), removal in the
// barrier's own next step with event 1, complete-at-once, the progress frame and bar, the hit
// test, hints, the tall highlight; the dynamite barrier's placing time, fuse, puff, small
// explosions and icon, and its emitter references across a scene clear.

#include "world/Barrier.h"

#include "tests/world/UnitsSupport.h"

#include "engine/base/Locale.h"

#include <algorithm>
#include <string>

namespace {

constexpr float kStep = 1.0f / 30.0f;

// The x and y extent of quad q (six vertices each) queued in the batch.
QuadRect QuadAt(const Vertex2D* v, int q) {
    // The limits start inverted, so the first vertex replaces all four of them.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = q * 6; i < q * 6 + 6; ++i) {
        x0 = std::min(x0, v[i].x);
        x1 = std::max(x1, v[i].x);
        y0 = std::min(y0, v[i].y);
        y1 = std::max(y1, v[i].y);
    }
    return QuadRect{x0, y0, x1 - x0, y1 - y0};
}

class Barriers : public UnitsFixture {
protected:
    void SetUp() override {
        UnitsFixture::SetUp();
        // Area takes no atlas name, so each call relies on the Atlas call before it; keep this
        // order when adding areas.
        Atlas(u"bar00", 512, 256);
        for (const char16_t* area : {u"tree00", u"stone00", u"road00_br", u"road01_br", u"bridge_wood00_br"})
            Area(area, 0, 0, 512, 64, 8, 1, 10.0f); // 8 frames of 64 x 64
        // The name without "_br" is the repaired bridge. Its two frames, against eight for the
        // broken one, let a test tell the looks apart.
        Area(u"bridge_wood00", 0, 64, 256, 128, 2, 1, 10.0f);
        Atlas(u"bar01", 256, 256);
        Area(u"avalanche00", 0, 0, 128, 96, 1, 1, 0.0f);
        Atlas(u"icon00", 256, 256);
        Area(u"progress", 0, 0, 64, 16, 1, 2, 0.0f); // two 64 x 8 frames
        Area(u"dynamite", 0, 64, 24, 24, 1, 1, 0.0f);
        garden->TakeSprites();
    }
    cBarrier* NewBarrier(const char16_t* kind, vec2 at = {200, 300}) {
        cBarrier* b = host.Add<cBarrier>();
        b->SetPos(at);
        b->SetKind(cString(kind));
        return b;
    }
    cBarrierDyn* NewDyn(vec2 at = {200, 300}) {
        cBarrierDyn* b = host.Add<cBarrierDyn>();
        b->SetPos(at);
        b->SetKind(cString(u"avalanche00"));
        return b;
    }
};

} // namespace

// The sums are made in float, so they fall just short of the round figure. For tree00, 102 steps
// of 1/30 s should give 3.4 but give 3.3999982, and a 103rd step is needed.
struct WorkSteps {
    const char16_t* kind;
    int steps;                // work steps to complete, one worker at 1/30 s each
    float doneOneStepEarlier; // the work done after steps - 1
};

class BarrierWorkSteps : public Barriers, public ::testing::WithParamInterface<WorkSteps> {};

TEST_P(BarrierWorkSteps, CompleteOnTheCountedStepRemovedInItsNextStep) {
    const WorkSteps& c = GetParam();
    cBarrier* b = NewBarrier(c.kind);
    // A new barrier starts standing, state 2, only in its first own step; work offered before that
    // is not counted.
    b->Update();
    ASSERT_EQ(b->GetState(), 2);
    b->SetBusy(true);
    // Runs steps - 1 work calls with an update after each, to show that the barrier does not go
    // early.
    for (int i = 1; i < c.steps; ++i) {
        ASSERT_FALSE(b->Work(kStep));
        b->Update();
        ASSERT_EQ(b->GetState(), 2) << i;
    }
    // Compared exactly on purpose: another order of additions or a wider type would change the
    // last digits, and with them the number of steps.
    EXPECT_EQ(b->GetWorkDone(), c.doneOneStepEarlier);
    EXPECT_LT(b->GetWorkDone(), b->GetWorkAmount());
    // The call that fills the amount cuts the work off at it and frees the barrier, but sends no
    // event. Removal waits for the barrier's own Update, and only then does Work answer true.
    EXPECT_FALSE(b->Work(kStep)); // the amount is reached, still false
    EXPECT_EQ(b->GetWorkDone(), b->GetWorkAmount());
    EXPECT_FALSE(b->IsBusy());
    EXPECT_EQ(CountEvents(1), 0u);
    b->Update();
    EXPECT_EQ(b->GetState(), 3);
    EXPECT_EQ(Events(), (std::vector<GameEvent>{{b, 1, 0}}));
    EXPECT_TRUE(b->Work(kStep));
    // A further step in state 3 must not send the event again.
    b->Update();
    EXPECT_EQ(CountEvents(1), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BarrierWorkSteps,
                         ::testing::Values(WorkSteps{u"tree00", 103, 3.3999982f},
                                           WorkSteps{u"stone00", 121, 3.9999976f},
                                           WorkSteps{u"road00_br", 109, 3.599998f},
                                           WorkSteps{u"bridge_wood00", 145, 4.7999969f}));

TEST_F(Barriers, LookFollowsTheProgressAndBridgesShowTheirWholeLookOnceRepaired) {
    cBarrier* tree = NewBarrier(u"tree00");
    EXPECT_EQ(tree->GetApproachRadius(), 32.0f);
    EXPECT_EQ(tree->GetCost(), (ResourceVector{0, 10, 0, 0}));
    EXPECT_EQ(tree->GetReward(), (ResourceVector{20, 0, 0, 0}));
    tree->Update();
    for (int i = 0; i < 51; ++i)
        tree->Work(kStep);
    tree->Update();
    EXPECT_EQ(tree->GetFrame(), 3); // 8 x 1.7 / 3.4 = 3.99..: truncated
    // Step 52 brings the work to about 1.73, and 8 x 1.73 / 3.4 = 4.08 gives frame 4. The frame
    // comes from the work done, so the animation itself stands still.
    tree->Work(kStep);
    tree->Update();
    EXPECT_EQ(tree->GetFrame(), 4);
    EXPECT_TRUE(tree->IsAnimationStopped());
    tree->ClearReward();
    EXPECT_EQ(tree->GetReward(), ResourceVector{});

    cBarrier* bridge = NewBarrier(u"bridge_wood00");
    // Skips the work: the next update takes the new barrier straight to state 3.
    bridge->SetCompleteAtOnce(true);
    bridge->Update();
    EXPECT_EQ(bridge->GetState(), 3);
    EXPECT_EQ(bridge->GetFrameCount(), 2); // "death": the whole bridge, looping
    EXPECT_EQ(bridge->GetStepper().mode, cFrameStepper::LoopForward);
    EXPECT_FALSE(bridge->GetAnimationInfo().IsEmpty());
    cBarrier* stone = NewBarrier(u"stone00");
    stone->SetCompleteAtOnce(true);
    stone->Update();
    EXPECT_TRUE(stone->GetAnimationInfo().IsEmpty()); // no "death": no longer drawn
}

TEST_F(Barriers, AReadyBarrierIsGoneInItsFirstStepWithEventOne) {
    cBarrier* b = NewBarrier(u"road01_br");
    b->SetCompleteAtOnce(true);
    b->Update();
    EXPECT_EQ(b->GetState(), 3);
    // The request is used up by the step that carries it out.
    EXPECT_FALSE(b->IsCompleteAtOnce());
    EXPECT_EQ(Events(), (std::vector<GameEvent>{{b, 1, 0}}));
}

TEST_F(Barriers, WorkOutsideStandingAnswersTrueAndTheOwnStepIdlesInOtherStates) {
    cBarrier* b = NewBarrier(u"tree00");
    // True tells the worker that there is nothing to do here, and no work is added.
    EXPECT_TRUE(b->Work(kStep)); // still new
    EXPECT_EQ(b->GetWorkDone(), 0.0f);
    b->Update();
    b->SetState(7); // kept by a disaster
    // In a state other than new or standing the request is neither carried out nor dropped, so it
    // is still set after the update.
    b->SetCompleteAtOnce(true);
    b->Update();
    EXPECT_EQ(b->GetState(), 7);
    EXPECT_TRUE(b->IsCompleteAtOnce());
}

TEST_F(Barriers, SetWorkAmountRefusesNothingButKeepsItPositive) {
    cBarrier* b = NewBarrier(u"tree00");
    b->Update();
    // Gives the first pass some progress to lose, since setting the amount also puts the work done
    // back to 0.
    b->Work(kStep);
    for (float v : {0.0f, -2.0f}) {
        b->SetWorkAmount(v);
        EXPECT_EQ(b->GetWorkAmount(), 1.0f);
        EXPECT_EQ(b->GetWorkDone(), 0.0f);
    }
    b->SetWorkAmount(2.5f);
    EXPECT_EQ(b->GetWorkAmount(), 2.5f);
}

TEST_F(Barriers, ClickableOnlyStandingWithAFreePlace) {
    cBarrier* b = NewBarrier(u"tree00", {200, 300});
    const vec2 inside{200, 300};
    b->Update();
    EXPECT_TRUE(b->HitTest(inside));
    // The frame is 64 wide and centred on x = 200, so its right edge is 232, and the edge is
    // outside.
    EXPECT_FALSE(b->HitTest({232, 300})); // on the border
    cNode* n1 = host.Add<cNode>();
    cNode* n2 = host.Add<cNode>();
    // Until now the barrier had no places at all and could still be clicked; with places attached,
    // at least one must be free.
    b->AttachNode(n1);
    b->AttachNode(n2);
    cObject* w1 = host.Add<FakeWorker>();
    cObject* w2 = host.Add<FakeWorker>();
    b->OccupyNode(w1);
    EXPECT_TRUE(b->HitTest(inside));
    b->OccupyNode(w2);
    EXPECT_FALSE(b->HitTest(inside)); // every place taken
    // Frees a place first, so that the last refusal can come only from the removal.
    b->ReleaseNode(w2);
    b->SetCompleteAtOnce(true);
    b->Update();
    EXPECT_FALSE(b->HitTest(inside)); // removed
}

TEST_F(Barriers, HintCountsFreePlacesWhileWorkersAreAtIt) {
    SetLocaleText(cString(u"TaskRemain"), cString(u"Working"));
    SetLocaleText(cString(u"AddWorker"), cString(u"free places:"));
    SetLocaleText(cString(u"road_br"), cString(u"Broken road"));
    SetLocaleText(cString(u"Price"), cString(u"Price: "));
    SetLocaleText(cString(u"Profit"), cString(u"Gives: "));
    // The title is looked up as "road_br", without the digits of the kind, so one text serves the
    // numbered roads.
    cBarrier* b = NewBarrier(u"road07_br");
    cNode* n1 = host.Add<cNode>();
    cNode* n2 = host.Add<cNode>();
    b->AttachNode(n1);
    b->AttachNode(n2);
    cObject* w = host.Add<FakeWorker>();
    // One of the two places is taken, which switches the hint from title and price to the working
    // text with the one place left.
    b->OccupyNode(w);
    EXPECT_EQ(b->GetHint().ToUtf8(), std::string("Working (free places: 1)"));

    b->ReleaseNode(w);
    cString price;
    // The expected price comes from the same formatter, so this test fixes the order and line ends
    // of the hint, not how a price is written.
    FormatCost(price, b->GetCost(), ResourceVector{});
    EXPECT_EQ(b->GetHint().ToUtf8(), "Broken road\nPrice: " + std::string(price.ToUtf8()) + "\n");

    cBarrier* tree = NewBarrier(u"tree00"); // no locale text for the title: no title line
    cString reward;
    FormatResources(reward, tree->GetReward(), true);
    FormatCost(price, tree->GetCost(), ResourceVector{});
    EXPECT_EQ(tree->GetHint().ToUtf8(),
              "Price: " + std::string(price.ToUtf8()) + "\nGives: " + std::string(reward.ToUtf8()) + "\n");
}

TEST_F(Barriers, ProgressBarBelowTheBarrierOnceWorkStarted) {
    cBarrier* b = NewBarrier(u"tree00", {200, 300});
    b->Update();
    ResetBatch();
    b->Draw();
    EXPECT_EQ(VertexCount(), 6); // the barrier only
    for (int i = 0; i < 51; ++i)
        b->Work(kStep);
    ResetBatch();
    b->Draw();
    // Three quads of six vertices: the barrier, then the bar's frame, then its fill. The indices 1
    // and 2 below depend on this drawing order.
    ASSERT_EQ(VertexCount(), 18);
    const QuadRect bar = QuadAt(Vertices(), 1);
    EXPECT_EQ(bar.x + bar.w / 2, 200.0f);
    EXPECT_EQ(bar.y + bar.h / 2, 284.0f);
    const QuadRect fill = QuadAt(Vertices(), 2);
    // 51 of about 102 steps are done, so the fill is half as wide as the bar. The tolerance covers
    // the rounding of the summed steps.
    EXPECT_NEAR(fill.w, bar.w * 0.5f, 0.01f);
}

TEST_F(Barriers, TallHighlightFollowsTheHeight) {
    cBarrier* bridge = NewBarrier(u"bridge_wood00", {200, 300});
    EXPECT_TRUE(bridge->HasTallHighlight());
    // 64 x 64 is not taller than wide: the base rectangle.
    const QuadRect flat = bridge->GetSelectRect();
    // The margin of 10 is added on both sides, which makes 84.
    EXPECT_EQ(flat.w, 64.0f + 20.0f);
    EXPECT_EQ(flat.h, 0.7f * 64.0f + 10.0f);
    Atlas(u"bar00", 512, 256);
    Area(u"bridge_wood00_br", 0, 0, 70, 140, 1, 1, 0.0f);
    // Setting the same kind again makes the barrier pick up the area just replaced, now 70 x 140
    // and taller than wide.
    bridge->SetKind(cString(u"bridge_wood00"));
    const QuadRect b = bridge->GetBounds();
    const QuadRect tall = bridge->GetSelectRect();
    // The height is taken as 0.7 of the width: 140 / 0.7 = 200. The rectangle is centred on the
    // bridge, whose half width is 35, and with the margins becomes 220 x 160.
    const float w = 140.0f / 0.7f;
    EXPECT_EQ(tall.x, b.x + 35.0f - w / 2 - 10.0f);
    EXPECT_EQ(tall.y, b.y - 10.0f);
    EXPECT_EQ(tall.w, w + 20.0f);
    EXPECT_EQ(tall.h, 160.0f);
}

TEST_F(Barriers, DynamitePlacingTimeIsTheGatherAnimationsLength) {
    struct Case {
        int frames;
        float fps;
        float placing;
    };
    // 12 frames at 24 a second take 0.5 s. No frames, a rate of 0 or no entry at all, which -1
    // stands for, give 0.01, so the time stays positive and nothing is divided by 0.
    for (const Case& c :
         {Case{12, 24.0f, 0.5f}, Case{0, 24.0f, 0.01f}, Case{12, 0.0f, 0.01f}, Case{-1, 0, 0.01f}}) {
        // Without this an entry from the case before would still be found, and the last case would
        // not test a missing one.
        GetTextureInfoExRegistry().clear();
        if (c.frames >= 0)
            WorkerEntry(u"worker060_gather0", c.frames, c.fps);
        cBarrierDyn* d = NewDyn();
        EXPECT_EQ(d->GetPlacingTime(), c.placing) << c.frames << " frames at " << c.fps;
        EXPECT_EQ(d->GetCost(), ResourceVector{});
    }
}

TEST_F(Barriers, DynamiteFuseBurnsFiveSecondsWithPuffExplosionsAndIcon) {
    WorkerEntry(u"worker060_gather0", 3, 30.0f); // 0.1 s of placing
    cBarrierDyn* d = NewDyn({200, 300});
    EXPECT_EQ(d->GetApproachRadius(), 48.0f);
    // Unlike the plain barrier, dynamite answers false before it stands.
    EXPECT_FALSE(d->Work(kStep)); // not standing yet
    d->Update();
    EXPECT_FALSE(d->Work(kStep));
    EXPECT_FALSE(d->Work(kStep));
    // Three steps of 1/30 s make up the 0.1 s, and the call that completes the placing answers
    // true itself. The plain barrier still answers false at that point.
    EXPECT_TRUE(d->Work(kStep)); // 0.1 s placed
    EXPECT_EQ(d->GetFuse(), 5.0f);
    EXPECT_TRUE(d->Work(kStep)); // a second worker does not light it again
    EXPECT_EQ(d->GetFuse(), 5.0f);
    EXPECT_TRUE(d->HitTest({200, 300})); // clickable whatever its state

    // Drops what was recorded so far, so the events and sounds below belong to the burning fuse
    // alone.
    Forget();
    int explosions = 0, iconSteps = 0, puffFrom = -1;
    int step = 0;
    // The limit of 400 makes a fuse that never ends fail the test instead of hanging it.
    while (d->GetState() == 2 && step < 400) {
        ++step;
        d->Update();
        ResetBatch();
        d->Draw();
        // 12 vertices are two quads, the barrier and the icon above its fuse time; without the
        // icon there are 6.
        iconSteps += VertexCount() == 12 ? 1 : 0;
        if (puffFrom < 0 && Particles().GetEmitter(d->GetPuff()) != nullptr)
            puffFrom = step;
    }
    // Five seconds are 150 steps, but the float subtractions leave a small rest that takes one
    // more.
    EXPECT_EQ(step, 151);
    EXPECT_EQ(Events(), (std::vector<GameEvent>{{d, 1, 0}}));
    for (uint32_t s : services.sounds) {
        EXPECT_TRUE(s >= 26 && s <= 28);
        ++explosions;
    }
    // Small explosions every 0.3 s while the fuse is between 1 and 4.5 s.
    EXPECT_GE(explosions, 10);
    EXPECT_LE(explosions, 12);
    EXPECT_EQ(iconSteps, 15); // the first half second after placing (15 steps leave 4.5000005)
    EXPECT_EQ(puffFrom, 91);  // below 2 s left
    EXPECT_TRUE(d->GetAnimationInfo().IsEmpty());
    ParticleEmitter* puff = Particles().GetEmitter(d->GetPuff());
    ASSERT_NE(puff, nullptr);
    // The explosion only marks the puff as finished; the emitter is still there to be looked up
    // afterwards.
    EXPECT_TRUE(puff->flags & kEmitterFinished);
    EXPECT_EQ(puff->position.x, 200.0f);
    EXPECT_FALSE(d->HitTest({200, 300})); // vanished: no bounds left
}

TEST_F(Barriers, AStaleEmitterReferenceStopsNothingAfterASceneClear) {
    // One frame at 30 a second is a single step of placing, so the one Work call below lights the
    // fuse.
    WorkerEntry(u"worker060_gather0", 1, 30.0f);
    cBarrierDyn* d = NewDyn();
    d->Update();
    d->Work(kStep);
    // Burns about 3.3 s and leaves about 1.7 s, below the 2 s at which the puff starts but before
    // the explosion.
    for (int i = 0; i < 100; ++i)
        d->Update();
    ASSERT_NE(Particles().GetEmitter(d->GetPuff()), nullptr);
    Particles().Clear(); // the scene cleared its pools
    // The new emitter may take the place of the cleared one, while the barrier still holds its old
    // reference. If only the place were compared, the explosion would finish this stranger.
    const ParticleEmitterRef other = Particles().AddPuff(5.0f);
    // About 50 more steps use up the fuse; the second condition stops the loop as soon as the
    // barrier is gone.
    for (int i = 0; i < 100 && d->GetState() == 2; ++i)
        d->Update();
    ASSERT_EQ(d->GetState(), 3);
    ASSERT_NE(Particles().GetEmitter(other), nullptr);
    EXPECT_FALSE(Particles().GetEmitter(other)->flags & kEmitterFinished);
}
