// The helicopter and its items against the fake host: the flight's speed and height, the arrival
// height over a table of flight lengths, take-off and landing times, the work at a person and at
// a burning tree, the fly-in to the heliport, and the edge cases (unknown kinds, a target that
// left play).

#include "world/Helicopter.h"
#include "world/Build.h"
#include "world/Geometry.h"

#include "tests/world/UnitsSupport.h"

#include <cmath>

namespace {

// Steps a helicopter through its jobs against the fake host and counts the updates each one takes.
// A parked helicopter given a target goes through RotorStarting, TakingOff and Flying; an item
// then leads to AtTarget, a heliport to Landing, RotorStopping and Parked. Tests either walk that
// chain or jump into it by setting job, height and position directly. Sounds and events pile up in
// the fixture, so Forget() is called before the stretch whose records are to be counted.
class Helicopters : public UnitsFixture {
protected:
    void SetUp() override {
        UnitsFixture::SetUp();
        Atlas(u"helicopter", 1024, 256);
        Area(u"base", 0, 0, 1024, 64, 16, 1, 0.0f); // one frame per heading
        Area(u"shadow", 0, 64, 64, 64, 1, 1, 0.0f);
        Area(u"screw", 0, 128, 256, 64, 4, 1, 10.0f);
        Atlas(u"screw", 256, 64);
        Area(u"run", 0, 0, 256, 64, 4, 1, 20.0f);
        Atlas(u"decor00", 256, 64);
        Area(u"fire_tree", 0, 0, 128, 64, 2, 1, 10.0f);
        // Starts at texel 128 of 256, so its first frame has u = 0.5 while "fire_tree" starts at
        // 0; the tree test tells the two pictures apart by that.
        Area(u"done_tree", 128, 0, 64, 64, 1, 1, 0.0f);
        Atlas(u"icon00", 64, 32);
        Area(u"exclamation", 0, 0, 32, 32, 1, 1, 0.0f);
        Area(u"fire", 32, 0, 32, 32, 1, 1, 0.0f);
        PeopleSprites(2, 10.0f);
        for (const char16_t* e : {u"man010_idle", u"man020_idle"})
            WorkerEntry(e, 2, 10.0f);
    }
    cHelicopterItem* Item(const char16_t* kind, vec2 at) {
        cHelicopterItem* i = host.Add<cHelicopterItem>();
        i->SetPos(at);
        i->SetKind(cString(kind));
        return i;
    }
    cHelicopter* Helicopter(vec2 at, int32_t job) {
        cHelicopter* h = host.Add<cHelicopter>();
        h->SetKind(cString(u"helicopter"));
        h->SetJob(job);
        h->SetPos(at);
        return h;
    }
    // A helicopter at the start of a flight of the length along +x, at the height.
    cHelicopter* InFlight(cObject* target, float height) {
        cHelicopter* h = Helicopter({0, 0}, cHelicopter::TakingOff);
        // The target goes in before the job becomes Flying, because callers read the flight's
        // length and acceleration straight after this helper, with no Update between.
        h->SetTarget(target);
        h->SetHeight(height);
        h->SetJob(cHelicopter::Flying);
        return h;
    }
    // Updates until the job differs from the one it had; the steps taken.
    static int StepsWhile(cHelicopter* h, int32_t job, int limit = 20000) {
        for (int i = 1; i <= limit; ++i) {
            h->Update();
            if (h->GetJob() != job)
                return i;
        }
        // One more than any real count, so a helicopter stuck in its job cannot pass for one that
        // changed on the last step.
        return limit + 1;
    }
};

TEST_F(Helicopters, SpeedGrowsToCruiseThenBrakesToItsFloor) {
    cHelicopterItem* far = Item(u"fire_tree", {3000, 0});
    cHelicopter* h = InFlight(far, 100.0f);
    EXPECT_EQ(h->GetSpeed(), 0.0f);
    // At 30 steps a second, 230 adds 7.666667 a step: 184 after 24 steps and 191.6667 after 25,
    // which is past the cruise speed. The 26th step brings it back to 190 and ends the
    // acceleration.
    EXPECT_EQ(h->GetAcceleration(), 230.0f);
    EXPECT_EQ(h->GetFlightLength(), 3000.0f);
    float flown = 0.0f;
    for (int i = 1; i <= 25; ++i) {
        h->Update();
        // The speed is read after the update, so the sum matches a step that first raises the
        // speed and then moves by it.
        flown += h->GetSpeed() * kFixedStep;
        if (i == 1) {
            EXPECT_FLOAT_EQ(h->GetSpeed(), 7.666667f);
        }
        if (i == 24) {
            EXPECT_FLOAT_EQ(h->GetSpeed(), 184.00003f);
        }
    }
    EXPECT_FLOAT_EQ(h->GetSpeed(), 191.6667f);
    EXPECT_FLOAT_EQ(h->GetPos().x, flown); // the 25th step flew at 191.67
    h->Update();
    EXPECT_EQ(h->GetSpeed(), 190.0f);
    EXPECT_EQ(h->GetAcceleration(), 0.0f);
    // Cruise until less than 78.4 is left, then braking; a speed below 19 is 19 on the next step
    // and held. Whether the flight lasts until then depends on where braking began.
    bool floored = false;
    // A cruise step covers 190 / 30 = 6.33, so the 13 lengths from 3000 to 3006 shift the point
    // where braking begins across nearly a whole step.
    for (float length = 3000.0f; length < 3006.5f; length += 0.5f) {
        SCOPED_TRACE(length);
        far->SetPos({length, 0});
        cHelicopter* b = InFlight(far, 100.0f);
        bool below = false;
        while (b->GetJob() == cHelicopter::Flying) {
            const float before = b->GetSpeed();
            // Measured before the update, so the step that starts braking may still see up to one
            // cruise step more than 78.4 left, about 84.7 in all.
            const float left = length - b->GetPos().x;
            b->Update();
            if (b->GetAcceleration() == 0.0f) {
                EXPECT_EQ(b->GetSpeed(), 190.0f);
            } else if (b->GetAcceleration() < 0.0f) {
                EXPECT_LT(left, 78.4f + 190.0f * kFixedStep);
                if (below) {
                    EXPECT_EQ(b->GetSpeed(), 19.0f);
                    floored = true;
                }
                // Stays set once a speed under 19 is seen, so the steps after it must read exactly
                // 19. It is set in the braking branch alone; otherwise the slow start of the
                // flight would count as reaching the floor.
                below = before < 19.0f || below;
                below = b->GetSpeed() < 19.0f || below;
            }
        }
        EXPECT_EQ(b->GetJob(), cHelicopter::AtTarget);
        EXPECT_EQ(b->GetPos(), far->GetPos());
    }
    // Without this, the check for 19 could pass by never having run at any of the lengths.
    EXPECT_TRUE(floored);

    // A flight shorter than the acceleration needs never brakes.
    cHelicopter* near = InFlight(Item(u"fire_tree", {60, 0}), 40.0f);
    // Getting up to cruise takes 25 steps and about 83 of distance, so a flight of 60 ends while
    // still accelerating, although all of it lies within the 78.4 where braking would otherwise
    // apply.
    while (near->GetJob() == cHelicopter::Flying) {
        near->Update();
        EXPECT_GT(near->GetAcceleration(), 0.0f);
    }
    EXPECT_EQ(near->GetJob(), cHelicopter::AtTarget);
}

TEST_F(Helicopters, ArrivalHeightIsNeverBelowTheWorkHeight) {
    cHelicopterItem* target = Item(u"fire_tree", {0, 0});
    struct Case {
        float height;
        int bonus;
    };
    for (const Case c : {Case{40, 0}, Case{100, 0}, Case{40, 5}, Case{100, 5}}) {
        host.bonus = c.bonus;
        float lowest = 1000.0f;
        float lowestAt = 0.0f;
        for (float length = 20.0f; length <= 3000.0f; length += 0.5f) {
            target->SetPos({length, 0});
            cHelicopter* h = InFlight(target, c.height);
            StepsWhile(h, cHelicopter::Flying);
            ASSERT_EQ(h->GetJob(), cHelicopter::AtTarget) << length;
            if (h->GetHeight() < lowest) {
                lowest = h->GetHeight();
                lowestAt = length;
            }
            // Takes the helicopter just flown off its layer, 8; the sweep makes nearly 6000 of
            // them for each case, and they would otherwise pile up in the host.
            host.layers[8].pop_back();
        }
        SCOPED_TRACE(testing::Message()
                     << "height " << c.height << " bonus " << c.bonus << " lowest at " << lowestAt);
        EXPECT_GE(lowest, 40.0f);
    }
}

TEST_F(Helicopters, TakeOffAndLandingTakeTheirStepsFasterWithTheBonus) {
    struct Case {
        int bonus;
        int climb;
    };
    // A climb of 40 in 20 steps is 2 a step; with the bonus of 5 it takes 16 steps, or 2.5 a step.
    // Landing from the same height takes the same count.
    for (const Case c : {Case{0, 20}, Case{5, 16}}) {
        SCOPED_TRACE(c.bonus);
        host.bonus = c.bonus;
        cHelicopterItem* item = Item(u"fire_tree", {300, 0});
        cHelicopter* h = Helicopter({0, 0}, cHelicopter::Parked);
        Forget();
        h->SetTarget(item);
        // This update moves Parked on to RotorStarting and is not part of the count below, where
        // 24 steps at 30 a second make the 0.8 s.
        h->Update();
        EXPECT_EQ(h->GetJob(), cHelicopter::RotorStarting);
        EXPECT_EQ(CountSounds(static_cast<uint32_t>(eGameSound::HeliStart)), 1u);
        EXPECT_EQ(StepsWhile(h, cHelicopter::RotorStarting), 24); // 0.8 s whatever the bonus
        EXPECT_EQ(StepsWhile(h, cHelicopter::TakingOff), c.climb);
        EXPECT_EQ(h->GetHeight(), 40.0f);
        EXPECT_EQ(h->GetJob(), cHelicopter::Flying);
        // Landing from 40, then the rotor stops and the helicopter parks.
        h->SetJob(cHelicopter::Landing);
        EXPECT_EQ(StepsWhile(h, cHelicopter::Landing), c.climb);
        EXPECT_EQ(h->GetHeight(), 0.0f);
        EXPECT_EQ(CountSounds(static_cast<uint32_t>(eGameSound::HeliStop)), 1u);
        EXPECT_EQ(StepsWhile(h, cHelicopter::RotorStopping), 24);
        EXPECT_EQ(h->GetJob(), cHelicopter::Parked);
        EXPECT_EQ(h->GetTarget(), nullptr);
        EXPECT_EQ(CountEvents(11, h), 1u);
        // Empties the host so that the next bonus starts without this round's item and helicopter.
        host.layers = {};
    }
}

TEST_F(Helicopters, APersonIsHoveredDownToWorkedAndReportedBackAtWorkHeight) {
    cHelicopterItem* person = Item(u"person1", {0, 0});
    EXPECT_TRUE(person->IsPerson());
    EXPECT_EQ(person->GetTypeMask(), 0x1000u);
    EXPECT_EQ(person->GetCost(), (ResourceVector{0, 0, 0, 80}));
    EXPECT_EQ(person->GetWorkAmount(), 2.0f);
    EXPECT_EQ(person->GetIndicator().Frame(0)->u, 0.0f); // "exclamation"
    cHelicopter* h = InFlight(person, 40.0f);
    h->Update(); // a flight of no length arrives at once, 2.5 higher
    ASSERT_EQ(h->GetJob(), cHelicopter::AtTarget);
    EXPECT_EQ(h->GetHeight(), 42.5f);
    // Undoes the 2.5 gained on arrival, so the way down is exactly 40 and the step counts below
    // come out whole.
    h->SetHeight(40.0f);
    Forget();
    int step = 0;
    int ground = 0;
    int doneAt = 0;
    while (CountEvents(8, h) == 0 && step < 400) {
        ++step;
        // The person steps before the helicopter. Work that ends in step 61 therefore becomes
        // state 2 at the start of step 62, in time for the helicopter to see it in that same step.
        person->Update();
        h->Update();
        if (ground == 0 && h->GetHeight() == 0.0f)
            ground = step;
        if (doneAt == 0 && person->GetWorkDone() >= 2.0f)
            doneAt = step;
    }
    EXPECT_EQ(ground, 60); // 40 down in 60 steps
    // Work runs during the descent, not after it: 61 work steps are done by step 61, only one step
    // after the ground is reached.
    EXPECT_EQ(doneAt, 61); // 2 s of work end on the 61st work step
    EXPECT_EQ(person->GetState(), 2);
    EXPECT_EQ(step, 62 + 60); // back up in 60 once the work is done, then event 8
    EXPECT_EQ(h->GetHeight(), 40.0f);
    EXPECT_EQ(CountSounds(static_cast<uint32_t>(eGameSound::PeopleJoy)), 1u);
    EXPECT_EQ(CountEvents(7), 0u); // a person is no fire
    EXPECT_TRUE(person->GetAnimationInfo().IsEmpty());
    EXPECT_FALSE(person->HitTest(person->GetPos()));
}

TEST_F(Helicopters, ABurningTreeIsPutOutAfter91WorkSteps) {
    cHelicopterItem* tree = Item(u"fire_tree", {200, 100});
    EXPECT_FALSE(tree->IsPerson());
    EXPECT_EQ(tree->GetIndicator().Frame(0)->u, 0.5f); // "fire"
    // A copy of the handle, kept because the tree gives up its own once the fire is out and the
    // emitter must still be looked up then.
    const ParticleEmitterRef fire = tree->GetFireEmitter();
    ASSERT_TRUE(fire);
    ASSERT_NE(Particles().GetEmitter(fire), nullptr);
    EXPECT_EQ(Particles().GetEmitter(fire)->position.x, 200.0f);
    EXPECT_EQ(Particles().GetEmitter(fire)->position.y, 100.0f);
    cHelicopter* h = InFlight(tree, 40.0f);
    h->SetPos({200, 100});
    // Skips the flight, so the height stays at 40 without the rise that comes with an arrival.
    h->SetJob(cHelicopter::AtTarget);
    Forget();
    int steps = 0;
    while (CountEvents(8, h) == 0 && steps < 400) {
        ++steps;
        tree->Update();
        h->Update();
        if (steps == 1) {
            ASSERT_TRUE(tree->GetWaterEmitter());
            // The tree stands at y = 100, so the water starts 30 further along y.
            EXPECT_EQ(Particles().GetEmitter(tree->GetWaterEmitter())->position.y, 130.0f);
            EXPECT_EQ(CountSounds(static_cast<uint32_t>(eGameSound::Stew)), 1u);
        }
    }
    EXPECT_EQ(steps, 92); // 91 work steps, state 2 in the next update, reported at once
    EXPECT_EQ(CountSounds(static_cast<uint32_t>(eGameSound::Stew)), 1u);
    ASSERT_EQ(CountEvents(7, tree), 1u);
    // The tree's event comes first in the list because the tree steps before the helicopter, whose
    // own event 8 ends the loop.
    EXPECT_EQ(Events()[0], (GameEvent{tree, 7, 4}));
    EXPECT_FALSE(tree->GetFireEmitter());
    EXPECT_FALSE(tree->GetWaterEmitter());
    const ParticleEmitter* stopped = Particles().GetEmitter(fire);
    // A stopped emitter may already be gone from the system or still be there marked as finished;
    // both count as stopped.
    EXPECT_TRUE(stopped == nullptr || (stopped->flags & kEmitterFinished) != 0);
    ASSERT_FALSE(tree->GetAnimationInfo().IsEmpty());
    EXPECT_EQ(tree->GetAnimationInfo().Frame(0)->u, 0.5f); // "done_tree"
    EXPECT_EQ(h->GetHeight(), 40.0f);                      // a tree is worked from above
}

TEST_F(Helicopters, UnknownKindsHaveNoPriceAndCountNoFire) {
    // Kinds match exactly: a capital letter, a trailing space or a different number is enough to
    // make one unknown.
    for (const char16_t* kind : {u"", u"Fire_tree", u"fire_tree ", u"person2"}) {
        cHelicopterItem* item = Item(kind, {0, 0});
        EXPECT_EQ(item->GetCost(), ResourceVector{});
        EXPECT_EQ(item->GetWorkAmount(), 0.0f);
        EXPECT_FALSE(item->GetFireEmitter());
        Forget();
        item->Update();
        // With a work amount of 0 the first Update already reaches state 2, and it must do so
        // without the event or sound of a fire put out.
        EXPECT_EQ(item->GetState(), 2);
        EXPECT_TRUE(Events().empty());
        EXPECT_TRUE(services.sounds.empty());
        EXPECT_TRUE(item->Work(kFixedStep));
    }
}

TEST_F(Helicopters, AFinishedHeliportBringsItInFromOffScreenToLandAndPark) {
    cHeliport* port = host.Add<cHeliport>();
    port->SetPos({400, 300});
    cHelicopter* h = host.Add<cHelicopter>();
    h->SetKind(cString(u"helicopter"));
    EXPECT_EQ(h->GetLayer(), 8);
    EXPECT_EQ(h->GetState(), 2);
    EXPECT_EQ(h->GetJob(), cHelicopter::NotArrived);
    Forget();
    h->SetTarget(port);
    // The first arrival goes straight from NotArrived to Flying at height 100, with no rotor start
    // or climb, though the start sound is still played.
    h->Update();
    EXPECT_EQ(h->GetJob(), cHelicopter::Flying);
    EXPECT_EQ(h->GetHeight(), 100.0f);
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(CountSounds(static_cast<uint32_t>(eGameSound::HeliStart)), 1u);
    // On the circle of 640 + half the body's diagonal about the screen's middle.
    const vec2 d = h->GetFlightStart() - vec2{512, 384};
    // Half the diagonal of a 1024 x 768 screen is 640 and half that of the 64 x 64 body about
    // 45.25, so at 685.25 from the middle the whole body is outside, whatever the direction.
    EXPECT_NEAR(std::sqrt(Dot(d, d)), 640.0f + std::sqrt(64.0f * 64.0f * 2.0f) / 2.0f, 0.01f);
    EXPECT_EQ(h->GetFlightEnd(), port->GetPos());
    EXPECT_EQ(h->GetHeadingTarget(), DirectionIndex(port->GetPos() - h->GetFlightStart(), 16));
    StepsWhile(h, cHelicopter::Flying);
    EXPECT_EQ(h->GetJob(), cHelicopter::Landing);
    EXPECT_EQ(h->GetHeadingFrame(), h->GetHeadingTarget());
    StepsWhile(h, cHelicopter::Landing);
    StepsWhile(h, cHelicopter::RotorStopping);
    EXPECT_EQ(h->GetJob(), cHelicopter::Parked);
    EXPECT_EQ(h->GetPos(), port->GetPos());
    EXPECT_EQ(CountEvents(11, h), 1u);
    EXPECT_EQ(CountEvents(9), 0u);

    // Home with a passenger: it sets out once the helicopter parks.
    cObject* passenger = host.Add<FakeWorker>();
    h->SetPassenger(passenger);
    // Parking clears the target, so the port has to be given again even though the helicopter
    // already stands on it.
    h->SetTarget(port);
    Forget();
    h->Update();
    EXPECT_EQ(h->GetJob(), cHelicopter::RotorStarting);
    // The loop stops on Parked, which is also where the helicopter began, so it relies on the
    // update above having left that job.
    for (int i = 0; i < 200 && h->GetJob() != cHelicopter::Parked; ++i)
        h->Update();
    EXPECT_EQ(h->GetJob(), cHelicopter::Parked);
    ASSERT_EQ(Events().size(), 2u);
    // The passenger's event comes before the helicopter's own parking event, and the passenger is
    // dropped by then.
    EXPECT_EQ(Events()[0], (GameEvent{passenger, 9, 0}));
    EXPECT_EQ(Events()[1], (GameEvent{h, 11, 0}));
    EXPECT_EQ(h->GetPassenger(), nullptr);
}

TEST_F(Helicopters, ATargetThatLeftPlayIsNeitherFlownToNorWorked) {
    cHelicopterItem* tree = Item(u"fire_tree", {500, 0});
    cHelicopter* h = InFlight(tree, 40.0f);
    for (int i = 0; i < 10; ++i)
        h->Update();
    const vec2 at = h->GetPos();
    // Tells the helicopter to let go of the tree, unlike the fixture's Forget() without an
    // argument, which clears the records. The tree itself stays alive, so its work can still be
    // read at the end.
    h->Forget(tree);
    for (int i = 0; i < 100; ++i)
        h->Update();
    EXPECT_EQ(h->GetJob(), cHelicopter::Flying);
    EXPECT_EQ(h->GetPos(), at);
    // The same rule at the other end of a flight: with no target the job neither works nor moves
    // on.
    h->SetJob(cHelicopter::AtTarget);
    h->Update();
    EXPECT_EQ(h->GetJob(), cHelicopter::AtTarget);
    EXPECT_EQ(tree->GetWorkDone(), 0.0f);
}

TEST_F(Helicopters, AReadyItemStepsItsIndicatorAndPulse) {
    cHelicopterItem* item = Item(u"person", {0, 0});
    item->Update();
    EXPECT_EQ(item->GetPulse(), 0.0f);
    item->SetReady(true);
    for (int i = 0; i < 30; ++i)
        item->Update();
    EXPECT_NEAR(item->GetPulse(), 1.0f, 1e-5f);
    // The phase wraps to 0 once it reaches a full turn.
    for (int i = 0; i < 200; ++i)
        item->Update();
    EXPECT_LT(item->GetPulse(), kTwoPi);
    // The phase grows by 1 a second. It passes a full turn at step 189 (6.3) and restarts from 0,
    // so the other 41 steps give about 1.367 against the 1.383 computed here; the tolerance covers
    // the overshoot lost at the wrap.
    EXPECT_NEAR(item->GetPulse(), 230.0f / 30.0f - kTwoPi, 0.05f);
}

} // namespace
