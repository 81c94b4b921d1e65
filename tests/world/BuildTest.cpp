// Buildings against the fake host: work steps in single precision, the switch to standing in
// the building's own step (fireworks, the item 0.1 s later, the puff stopped, events 2 and 7),
// the progress look, the order icons, production, the linked item's regrowth, bonuses; the
// seaport, heliport and hospital with their looks and prices; the tunnel's gradual payment and
// hints; the base's row of heads.

#include "world/Build.h"
#include "world/FinishMan.h"
#include "world/Medic.h"
#include "world/Worker.h"

#include "tests/world/UnitsSupport.h"

#include "engine/base/Locale.h"

#include <string>

namespace {

// One step of play, rounded to single precision. Adding it up thirty times need not give exactly
// 1, which is why several step counts below are one more than the division suggests.
constexpr float kStep = 1.0f / 30.0f;

// The atlases and areas are registered before a test creates its building, so that SetKind finds
// them by name. An area called after the kind with "_br" is the look while being built, and the
// plain name is the look once standing.
class Buildings : public UnitsFixture {
protected:
    void SetUp() override {
        UnitsFixture::SetUp();
        Atlas(u"build00", 1024, 512);
        for (const char16_t* area : {u"house00_br", u"sawmill00_br", u"seaport00_br"})
            Area(area, 0, 0, 1024, 128, 8, 1, 10.0f); // 8 frames of 128 x 128
        // Four frames against the eight of the "_br" row above: GetFrameCount alone then tells a
        // standing building from one still being built.
        for (const char16_t* area : {u"house00", u"sawmill00", u"seaport00"})
            Area(area, 0, 128, 512, 128, 4, 1, 10.0f);
        Area(u"base00", 0, 256, 128, 128, 1, 1, 0.0f);
        Atlas(u"icon00", 256, 256);
        Area(u"build0", 0, 0, 32, 32, 1, 1, 0.0f);
        Area(u"build1", 32, 0, 32, 32, 1, 1, 0.0f);
        Area(u"head", 64, 0, 10, 12, 1, 1, 0.0f);
        // Two rows share the 16 units of height, so one frame is 64 x 8. The progress bar test
        // subtracts half of that, 32 and 4, from the bar's centre.
        Area(u"progress", 0, 64, 64, 16, 1, 2, 0.0f);
        Atlas(u"heliport", 256, 256);
        Area(u"broken", 0, 0, 128, 128, 1, 1, 0.0f);
        Area(u"life", 128, 0, 128, 128, 1, 1, 0.0f);
        AreaEx(u"hospital00_br", {{64, 0, 0, 0, 0.5f, 0.5f, 128, 96}}, 0.0f);
        AreaEx(u"hospital00", {{64, 0, 0, 0, 0.5f, 0.5f, 128, 96}}, 0.0f);
        AreaEx(u"doctor_hat", {{0, 0, 0, 0, 0.1f, 0.1f, 12, 8}}, 0.0f);
        AreaEx(u"tunnelbuild00_br", {{64, 0, 0, 0, 0.5f, 0.5f, 128, 64}}, 0.0f);
        AreaEx(u"tunnelbuild00", {{64, 0, 0, 0, 0.5f, 0.5f, 128, 64}}, 0.0f);
        garden->TakeSprites();
        // State 2 is play. Tests switch to 3 for the time outside play, where the item countdown
        // stops and the base no longer shows its workers at home.
        host.levelState = 2;
    }
    // The building comes back placed and with its kind set, but not yet updated. A test that wants
    // to work on it calls Update once first, which brings it to state 1.
    template <typename T = cBuild> T* New(const char16_t* kind, vec2 at = {300, 200}) {
        T* b = host.Add<T>();
        b->SetPos(at);
        b->SetKind(cString(kind));
        return b;
    }
    void SetStock(const ResourceVector& v) { garden->SetStock(v); }
    // Works the building one step at a time until it reaches its amount; the steps taken.
    static int WorkUntilDone(cBuild* b) {
        int n = 0;
        // Calls Work without Update, so the building has its full amount on return but has not
        // switched its state; the caller's next Update makes it stand. The cap of 10000 ends the
        // loop if work makes no progress. A fresh house needs 136 rounds.
        while (b->GetWorkDone() < b->GetWorkAmount() && n < 10000) {
            b->Work(kStep);
            ++n;
        }
        return n;
    }
    // Quads (6 vertices each) queued by one Draw.
    int QuadsDrawn(cObject* o) {
        // The batch is emptied first so that the count covers this one Draw. Quad 0 is the
        // object's own sprite, and icons, bars and heads follow from quad 1.
        ResetBatch();
        o->Draw();
        return VertexCount() / 6;
    }
    // Takes the smallest x and y of the six vertices, so the order in which the two triangles list
    // their corners does not matter. It reads what the last QuadsDrawn left in the batch, and the
    // index must be below the number that call returned.
    vec2 QuadCorner(int quad) const {
        const Vertex2D* v = Vertices() + quad * 6;
        float x = v[0].x, y = v[0].y;
        for (int i = 1; i < 6; ++i) {
            x = std::min(x, v[i].x);
            y = std::min(y, v[i].y);
        }
        return {x, y};
    }
};

} // namespace

struct BuildSteps {
    const char16_t* kind;
    // Picks the class to create: OBJ_SEAPORT gives a cSeaport, another value a plain cBuild.
    uint32_t mask;
    // Calls of Work up to and including the one that reaches the amount. For 4.5 s, 135 steps
    // would do on paper, but the single precision sum then stands at 4.4999971, so a 136th is
    // needed.
    int steps;
    // Compared exactly, so that a change in how the steps are summed, such as adding in double
    // precision, shows up here.
    float doneOneStepEarlier;
};

class BuildWorkSteps : public Buildings, public ::testing::WithParamInterface<BuildSteps> {};

TEST_P(BuildWorkSteps, StandsInItsNextStepWithEventsThenWorkAnswersTrue) {
    const BuildSteps& c = GetParam();
    cBuild* b = c.mask == OBJ_SEAPORT ? New<cSeaport>(c.kind) : New<cBuild>(c.kind);
    b->SetItemPeriod(30.0f);
    b->Update();
    ASSERT_EQ(b->GetState(), 1);
    // Runs one step fewer than the full count, with an Update after each Work as in play, to show
    // that the building stays in state 1 right up to the last step.
    for (int i = 1; i < c.steps; ++i) {
        ASSERT_FALSE(b->Work(kStep));
        b->Update();
    }
    EXPECT_EQ(b->GetWorkDone(), c.doneOneStepEarlier);
    EXPECT_EQ(b->GetState(), 1);
    // The finishing call still answers false. It would carry the house from 4.4999971 to about
    // 4.533, but the work done is cut to the amount, 4.5. The state and the events wait for the
    // next Update.
    EXPECT_FALSE(b->Work(kStep));
    EXPECT_EQ(b->GetWorkDone(), b->GetWorkAmount());
    EXPECT_TRUE(Events().empty());
    b->Update();
    EXPECT_EQ(b->GetState(), 2);
    // The order matters as well as the content: event 2 comes before event 7, and both are sent in
    // the Update that changes the state, not by Work.
    EXPECT_EQ(Events(), (std::vector<GameEvent>{{b, 2, 0}, {b, 7, 1}}));
    EXPECT_EQ(b->GetFrameCount(), 4); // "life"
    EXPECT_EQ(b->GetStepper().mode, cFrameStepper::LoopForward);
    // A standing building answers true, which tells the caller that there is nothing left to do.
    // The single firework below shows that this extra call starts no second one.
    EXPECT_TRUE(b->Work(kStep));
    ASSERT_EQ(host.fireworks.size(), 1u);
    // 40 units above the building's position of (300, 200).
    EXPECT_EQ(host.fireworks[0].point, (vec2{300, 240}));
    EXPECT_EQ(host.fireworks[0].spread, 70.0f);
    EXPECT_EQ(host.fireworks[0].count, 5);
    EXPECT_EQ(host.fireworks[0].interval, 0.65f);
    EXPECT_EQ(host.fireworks[0].soundEvery, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BuildWorkSteps,
                         ::testing::Values(BuildSteps{u"house00", OBJ_BUILD, 136, 4.4999971f},
                                           BuildSteps{u"seaport", OBJ_SEAPORT, 181, 5.9999957f}));

TEST_F(Buildings, KindsGiveLookPriceAndProfit) {
    cBuild* house = New(u"house00");
    EXPECT_EQ(house->GetCost(), (ResourceVector{60, 0, 0, 0}));
    EXPECT_EQ(house->GetProfit(), (ResourceVector{0, 0, 10, 0}));
    EXPECT_EQ(house->GetWorkAmount(), 4.5f);
    EXPECT_EQ(house->GetFrameCount(), 8);
    EXPECT_EQ(house->GetStepper().mode, cFrameStepper::LoopForward);

    // A kind without an area or a price is accepted: it has an empty look, costs and yields
    // nothing, and keeps a work amount of 1 instead of 0.
    cBuild* unknown = New(u"house09");
    EXPECT_TRUE(unknown->GetAnimationInfo().IsEmpty());
    EXPECT_EQ(unknown->GetCost(), ResourceVector{});
    EXPECT_EQ(unknown->GetProfit(), ResourceVector{});
    EXPECT_EQ(unknown->GetWorkAmount(), 1.0f);
    // Zero and negative amounts become 1, which keeps a positive divisor for the share of work
    // done that chooses the frame.
    for (float v : {0.0f, -3.0f}) {
        house->SetWorkAmount(v);
        EXPECT_EQ(house->GetWorkAmount(), 1.0f);
    }

    // The heliport takes its look, price and work amount from its class, so the kind passed in
    // makes no difference.
    cBuild* heliport = New<cHeliport>(u"whatever");
    EXPECT_EQ(heliport->GetTypeMask(), 0x800u);
    EXPECT_EQ(heliport->GetCost(), (ResourceVector{50, 0, 0, 0}));
    EXPECT_EQ(heliport->GetWorkAmount(), 6.0f);
    EXPECT_FALSE(heliport->GetAnimationInfo().IsEmpty());
    cBuild* hospital = New<cHospital>(u"hospital");
    EXPECT_EQ(hospital->GetTypeMask(), 0x1000000u);
    EXPECT_EQ(hospital->GetCost(), (ResourceVector{80, 0, 80, 0}));
    EXPECT_EQ(hospital->GetWorkAmount(), 6.0f);
    // The height of the hospital areas registered in SetUp, which shows that the bounds come from
    // the sprite.
    EXPECT_EQ(hospital->GetBounds().h, 96.0f);
    cBuild* seaport = New<cSeaport>(u"x");
    EXPECT_EQ(seaport->GetTypeMask(), 0x20000u);
    EXPECT_EQ(seaport->GetProfit(), ResourceVector{});
}

TEST_F(Buildings, HalfDoneBuildingShowsTheMiddleBrokenFrame) {
    cBuild* house = New(u"house00");
    house->Update();
    for (int i = 0; i < 68; ++i) // 2.2666 s: 8 x 0.5037 = 4.03
        house->Work(kStep);
    // Update turns the share of work done into a frame. The frame follows the work and not the
    // clock, so the animation is reported as stopped.
    house->Update();
    EXPECT_EQ(house->GetFrame(), 4);
    EXPECT_TRUE(house->IsAnimationStopped());
    EXPECT_TRUE(house->HitTest(house->GetPos()));
}

TEST_F(Buildings, OrderIconStillWhenTooDearWobblingWhenAffordableGoneOnceAWorkerHoldsAPlace) {
    cBuild* house = New(u"house00", {300, 200}); // bounds 236..364 x 136..264: centre (300, 200)
    cNode* node = host.Add<cNode>();
    house->AttachNode(node);
    house->Update();
    // The one quad is the house itself. A free place is not enough for an icon; the house must be
    // reachable too.
    EXPECT_EQ(QuadsDrawn(house), 1); // not reachable: no icon
    house->SetReachable(true);
    // One short of the price of 60. The icon is drawn but stays put over ten updates: 32 x 32
    // centred on (300, 200) has its corner at (284, 184), and the phase does not advance.
    SetStock({59, 0, 0, 0});
    for (int i = 0; i < 10; ++i) {
        house->Update();
        ASSERT_EQ(QuadsDrawn(house), 2);
        EXPECT_EQ(QuadCorner(1), (vec2{284, 184})); // "build1" centred, still
    }
    EXPECT_EQ(house->GetIconPhase(), 0.0f);
    // Having exactly the price counts as affordable.
    SetStock({60, 0, 0, 0});
    std::vector<vec2> corners;
    for (int i = 0; i < 10; ++i) {
        house->Update();
        ASSERT_EQ(QuadsDrawn(house), 2);
        corners.push_back(QuadCorner(1));
    }
    // The phase grows by one step per Update. At 10 / 30 = 0.333 the corner is at 284 + 7
    // cos(0.333) = 290.6 and 184 + 3 sin(0.667) = 185.9. At phase 0 the offset is 7 to the right,
    // so the icon leaves the centre as soon as it starts to wobble.
    const float phase = house->GetIconPhase();
    EXPECT_EQ(phase, 10 * kStep);
    EXPECT_NEAR(corners.back().x, 284.0f + 7.0f * std::cos(phase), 1e-3f);
    EXPECT_NEAR(corners.back().y, 184.0f + 3.0f * std::sin(2.0f * phase), 1e-3f);
    EXPECT_NE(corners.front().y, corners.back().y);
    EXPECT_EQ(std::string(garden->GetSpriteInfo(u"icon00", u"build0").texture->GetName().ToUtf8()),
              std::string(garden->GetSpriteInfo(u"icon00", u"build1").texture->GetName().ToUtf8()));

    cObject* w = host.Add<FakeWorker>();
    // Takes the only place, so the icon goes although the house is still reachable and affordable.
    house->OccupyNode(w);
    EXPECT_EQ(QuadsDrawn(house), 1);
}

TEST_F(Buildings, ProgressBarAboveRightOfTheCentre) {
    cBuild* house = New(u"house00", {300, 200});
    house->Update();
    house->Work(kStep);
    // The house and the two parts of the bar, present after a single step of work. The bar is
    // centred 16 to the right of and 24 above the house, at (316, 224).
    ASSERT_EQ(QuadsDrawn(house), 3);
    EXPECT_EQ(QuadCorner(1), (vec2{316 - 32, 224 - 4}));
}

TEST_F(Buildings, ProductionPaysTheProfitWithAFloatingTextOnlyWhileStanding) {
    SetStock({});
    cBuild* sawmill = New(u"sawmill00", {300, 200});
    // Still being built: the tick pays nothing and shows no text.
    sawmill->ProductionTick();
    EXPECT_EQ(garden->GetStock(), ResourceVector{});
    EXPECT_TRUE(host.texts.empty());
    // The short way to a standing building: the next Update switches the state without any work.
    sawmill->SetReady(true);
    sawmill->Update();
    ASSERT_EQ(sawmill->GetState(), 2);
    sawmill->ProductionTick();
    // Ticks do not wait for one another, so two in a row pay 10 twice and leave two texts.
    sawmill->ProductionTick();
    EXPECT_EQ(garden->GetStock(), (ResourceVector{20, 0, 0, 0}));
    ASSERT_EQ(host.texts.size(), 2u);
    cString ten;
    FormatResources(ten, ResourceVector{10, 0, 0, 0}, false);
    EXPECT_EQ(host.texts[0].text, std::string(ten.ToUtf8()));
    EXPECT_EQ(host.texts[0].point, (vec2{300, 264})); // half the 128-high "life" above

    // It stands, but its profit is zero, so the tick leaves the stock at 20.
    cBuild* seaport = New<cSeaport>(u"seaport");
    seaport->SetReady(true);
    seaport->Update();
    seaport->ProductionTick();
    EXPECT_EQ(garden->GetStock(), (ResourceVector{20, 0, 0, 0}));
}

TEST_F(Buildings, StandingShowsTheItemAMomentLaterThenRegrowsItAfterItsPeriod) {
    cBuild* house = New(u"house00");
    cObject* item = host.Add<cObject>();
    item->SetPos({350, 150});
    item->SetState(2);
    house->LinkItem(item);
    EXPECT_EQ(item->GetState(), 3); // hidden until the house stands
    EXPECT_EQ(house->GetLinkedItem(), item);
    house->SetItemPeriod(22.0f);
    house->Update();
    WorkUntilDone(house);
    house->Update(); // stands; the countdown's first step in the same step
    ASSERT_EQ(house->GetState(), 2);
    // Starts at 1 because the Update that made the house stand has already taken the first step of
    // the countdown.
    int steps = 1;
    // Standing puts the item's clock at 21.9 of 22, not at zero, so the first item appears almost
    // at once. Three steps of 1/30 leave a tiny remainder of the 0.1000004, and the fourth uses it
    // up.
    while (item->GetState() == 3 && steps < 100) {
        house->Update();
        ++steps;
    }
    EXPECT_EQ(steps, 4); // 0.1 s: 22 - 21.9 is 0.1000004 in single precision, four steps
    // The first appearance is silent; the sound belongs to regrowth.
    EXPECT_EQ(CountSounds(8), 0u);

    // Collected: back after the period plus one step, with a burst and the regrowth sound.
    item->SetState(3);
    // Counted before the wait, since the pool may already hold bursts from earlier; the test then
    // looks for exactly one more.
    const int bursts = Particles().GetPool(2).GetEmitterCount();
    steps = 0;
    while (item->GetState() == 3 && steps < 2000) {
        house->Update();
        ++steps;
    }
    EXPECT_EQ(steps, 22 * 30 + 1);
    EXPECT_EQ(CountSounds(8), 1u);
    EXPECT_EQ(Particles().GetPool(2).GetEmitterCount(), bursts + 1);

    // Outside play the countdown stands still.
    item->SetState(3);
    host.levelState = 3;
    // Well past the 661 steps that brought the item back in play, so a running countdown would
    // have shown it.
    for (int i = 0; i < 1000; ++i)
        house->Update();
    EXPECT_EQ(item->GetState(), 3);
}

TEST_F(Buildings, AReadyBuildingStandsInItsFirstStepWithoutFireworksAndItsItemWaitsAPeriod) {
    cBuild* house = New(u"house00");
    cObject* item = host.Add<cObject>();
    house->LinkItem(item);
    house->SetItemPeriod(22.0f);
    house->SetReady(true);
    house->Update();
    EXPECT_EQ(house->GetState(), 2);
    // Standing through SetReady skips the fireworks but still sends event 2, so listeners learn of
    // the building either way.
    EXPECT_TRUE(host.fireworks.empty());
    EXPECT_EQ(CountEvents(2, house), 1u);
    int steps = 1;
    while (item->GetState() == 3 && steps < 2000) {
        house->Update();
        ++steps;
    }
    // 661 steps, against 4 for a house that was built by work: here the item's clock starts from
    // zero.
    EXPECT_EQ(steps, 22 * 30 + 1); // the idle answer, then the whole period
}

TEST_F(Buildings, LinkItemWithoutProfitLeavesTheItemAlone) {
    cBuild* seaport = New<cSeaport>(u"seaport");
    cObject* item = host.Add<cObject>();
    item->SetState(2);
    seaport->LinkItem(item);
    // Without a profit the link is refused as a whole: the item is not hidden and the building
    // keeps no pointer to it.
    EXPECT_EQ(item->GetState(), 2);
    EXPECT_EQ(seaport->GetLinkedItem(), nullptr);
}

TEST_F(Buildings, DustPuffFromTheFirstWorkStoppedOnStandingAndHarmlessAfterAClear) {
    cBuild* house = New(u"house00");
    house->Update();
    house->Work(kStep);
    ParticleEmitter* puff = Particles().GetEmitter(house->GetDust());
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(puff->position.x, 300.0f);
    const ParticleEmitterRef first = house->GetDust();
    house->Work(kStep);
    EXPECT_EQ(house->GetDust(), first); // one puff per building
    WorkUntilDone(house);
    house->Update();
    // Standing marks the puff as finished but leaves it in the pool, where the old reference still
    // finds it. The building drops its own reference.
    EXPECT_TRUE(Particles().GetEmitter(first)->flags & kEmitterFinished);
    EXPECT_FALSE(house->GetDust());

    cBuild* other = New(u"sawmill00");
    other->Update();
    other->Work(kStep);
    // The building still holds its reference from before the clear, and a new puff may take the
    // same slot. Stopping the old puff must then do nothing, or it would end an effect that
    // belongs to something else.
    Particles().Clear(); // the scene cleared the pools
    const ParticleEmitterRef fresh = Particles().AddPuff(3.0f);
    WorkUntilDone(other);
    other->Update();
    ASSERT_EQ(other->GetState(), 2);
    EXPECT_FALSE(Particles().GetEmitter(fresh)->flags & kEmitterFinished);
}

TEST_F(Buildings, BonusBurstsOnlyWhenStandingAndPulsesTheBounds) {
    cBuild* house = New(u"house00");
    house->Update();
    const int before = Particles().GetPool(2).GetEmitterCount();
    // The bonus is remembered while the house is being built, but no burst is added until it
    // stands.
    house->SetBonus(true);
    EXPECT_TRUE(house->HasBonus());
    EXPECT_EQ(Particles().GetPool(2).GetEmitterCount(), before);
    house->SetReady(true);
    house->Update();
    for (bool on : {true, false}) {
        // Used to find the burst: emitters get consecutive serials, so the one SetBonus creates
        // next has the trail's serial plus 1.
        const ParticleEmitterRef probe = Particles().AddTrail();
        house->SetBonus(on);
        const auto* burst =
            static_cast<const ParticleEmitter*>(Particles().GetPool(2).FindEmitter(probe.serial + 1));
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->colourStart, on ? 0xFF008000u : 0xFFFF5000u);
        EXPECT_EQ(burst->burstCount, 30);
    }
    // Switched on again because the loop ended with the bonus off; the phase starts at 0.
    house->SetBonus(true);
    const QuadRect still = house->GetBounds(); // phase 0: 3 units wider on each side
    house->Update();
    const QuadRect moved = house->GetBounds();
    EXPECT_EQ(still.w, 128.0f + 6.0f);
    EXPECT_EQ(still.h, 128.0f);
    // Five times the step: 5 / 30 = 1/6. The height is then 128 + 6 sin(1/6), about 128.995.
    EXPECT_EQ(house->GetBonusPhase(), 1.0f / 6.0f);
    EXPECT_NEAR(moved.h, 128.0f + 6.0f * std::sin(1.0f / 6.0f), 1e-4f);
}

TEST_F(Buildings, HintsCountFreePlacesOrListPriceAndProfit) {
    SetLocaleText(cString(u"TaskRemain"), cString(u"Working"));
    SetLocaleText(cString(u"AddWorker"), cString(u"free:"));
    SetLocaleText(cString(u"house00"), cString(u"House"));
    SetLocaleText(cString(u"Price"), cString(u"Price "));
    SetLocaleText(cString(u"Profit"), cString(u"Profit "));
    SetStock({});
    cBuild* house = New(u"house00");
    cString cost, profit;
    // The cost is formatted against a stock, so the expected text is built with the same empty
    // stock that the garden was given above.
    FormatCost(cost, house->GetCost(), ResourceVector{});
    FormatResources(profit, house->GetProfit(), true);
    EXPECT_EQ(house->GetHint().ToUtf8(), "House\nPrice " + std::string(cost.ToUtf8()) + "\nProfit " +
                                             std::string(profit.ToUtf8()) + "\n");
    cNode* a = host.Add<cNode>();
    cNode* b = host.Add<cNode>();
    house->AttachNode(a);
    house->AttachNode(b);
    // One of two places is taken. From the first worker on, the hint drops price and profit and
    // counts the places left, here 2 - 1 = 1.
    house->OccupyNode(host.Add<FakeWorker>());
    EXPECT_EQ(house->GetHint().ToUtf8(), std::string("Working (free: 1)"));
}

TEST_F(Buildings, TunnelIsPaidWhileItIsDug) {
    SetLocaleText(cString(u"tunnelbuild00"), cString(u"Tunnel"));
    SetLocaleText(cString(u"Price"), cString(u"Price "));
    SetLocaleText(cString(u"PriceLeft"), cString(u"Left "));
    SetLocaleText(cString(u"AddWorker"), cString(u"Add a worker"));
    cTunnelBuild* tunnel = New<cTunnelBuild>(u"tunnelbuild00");
    // The cost is merely what must be in stock to start digging; the full price is the remaining
    // amount, 500, which is paid during the work.
    EXPECT_EQ(tunnel->GetCost(), (ResourceVector{2, 0, 0, 0}));
    EXPECT_EQ(tunnel->GetRemaining(), (ResourceVector{500, 0, 0, 0}));
    tunnel->Update();
    EXPECT_TRUE(tunnel->HitTest(tunnel->GetPos() + vec2{0, 10})); // no free place needed
    cString left;
    FormatResources(left, tunnel->GetRemaining(), true);
    EXPECT_EQ(tunnel->GetHint().ToUtf8(), "Tunnel\nPrice " + std::string(left.ToUtf8()));

    SetStock({1, 0, 0, 0});
    // With 1 in stock and 2 needed, Work answers true to send the worker away, although the tunnel
    // is unfinished. Nothing is taken from the stock.
    EXPECT_TRUE(tunnel->Work(kStep)); // cannot pay its smallest payment
    EXPECT_EQ(garden->GetStock(), (ResourceVector{1, 0, 0, 0}));

    // Two workers: one wood at a time, a "-" text every 3 wood.
    SetStock({1000, 0, 0, 0});
    cNode* a = host.Add<cNode>();
    cNode* b = host.Add<cNode>();
    // A third place that stays free, so that the hint below begins with the call for another
    // worker.
    cNode* c = host.Add<cNode>();
    tunnel->AttachNode(a);
    tunnel->AttachNode(b);
    tunnel->AttachNode(c);
    FakeWorker* first = host.Add<FakeWorker>();
    FakeWorker* second = host.Add<FakeWorker>();
    tunnel->OccupyNode(first);
    tunnel->OccupyNode(second);
    // Two calls per step, one for each worker. The 600 calls at 1.5 / 30 = 0.05 wood come to about
    // 30 wood.
    for (int step = 0; step < 300; ++step) {
        ASSERT_FALSE(tunnel->Work(kStep));
        ASSERT_FALSE(tunnel->Work(kStep));
    }
    const int paid = 1000 - garden->GetStock()[0];
    EXPECT_EQ(paid, 500 - tunnel->GetRemaining()[0]);
    EXPECT_NEAR(paid, 600 * 1.5f / 30.0f, 2.0f); // 1.5 wood per worker-second
    ASSERT_FALSE(host.texts.empty());
    cString three;
    FormatResources(three, ResourceVector{3, 0, 0, 0}, false);
    for (const FakeHost::Text& t : host.texts)
        EXPECT_EQ(t.text, "-" + std::string(three.ToUtf8()));
    // Whole threes only: 30 paid gives 10 texts, while 29 would give 9, with the rest waiting for
    // the next text.
    EXPECT_EQ(host.texts.size(), static_cast<size_t>(paid / 3));
    // The tunnel measures its work in wood paid and not in seconds, so its progress is the paid
    // part of 500.
    EXPECT_EQ(tunnel->GetWorkAmount(), 500.0f);
    EXPECT_EQ(tunnel->GetWorkDone(), static_cast<float>(paid));
    FormatResources(left, tunnel->GetRemaining(), true);
    EXPECT_EQ(tunnel->GetHint().ToUtf8(), "Add a worker\nTunnel\nLeft " + std::string(left.ToUtf8()));

    int calls = 0;
    // About 470 wood remain at 0.05 a call, some 9400 calls, far below the cap. No Update runs in
    // this loop, so the tunnel switches to state 2 within Work, unlike a plain building.
    while (!tunnel->Work(kStep) && calls < 100000)
        ++calls;
    EXPECT_EQ(tunnel->GetState(), 2);
    EXPECT_EQ(garden->GetStock()[0], 500);
    EXPECT_EQ(CountEvents(2, tunnel), 1u);
    tunnel->ReleaseNode(first);
    tunnel->ReleaseNode(second);
    EXPECT_EQ(tunnel->GetHint().ToUtf8(), std::string("Tunnel"));
}

TEST_F(Buildings, BaseAndHospitalShowOneIconPerUnitAtHome) {
    cBase* base = host.Add<cBase>();
    base->SetPos({100, 100});
    base->SetKind(cString(u"base00"));
    // The base stands as soon as its kind is set, without work or an Update.
    EXPECT_EQ(base->GetState(), 2);
    for (const char16_t* kind : {u"in_base", u"in_base", u"in_barrier", u"in_base"}) {
        cWorker* w = host.Add<cWorker>();
        w->SetKind(cString(kind));
    }
    // The "in_barrier" worker is not at home, so four workers give three heads. They start 20
    // above the base's position and are 15 apart.
    ASSERT_EQ(QuadsDrawn(base), 4); // the base and three heads
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QuadCorner(1 + i), (vec2{100.0f + 15.0f * static_cast<float>(i), 120.0f}));
    host.levelState = 3;
    // The same workers are still there, but outside play they are not counted.
    EXPECT_EQ(QuadsDrawn(base), 1);

    // Won: one head per parade worker still waiting at the base, none for men and women.
    for (const auto& [kind, delay] :
         {std::pair{u"worker", 0.0f}, {u"worker", 1.0f}, {u"worker", 2.0f}, {u"man", 1.0f}}) {
        cFinishMan* man = host.Add<cFinishMan>();
        man->SetKind(cString(kind));
        man->StartRoute(Route({{100, 100}, {200, 100}}), delay);
    }
    EXPECT_EQ(QuadsDrawn(base), 3); // the worker without a delay has left already
    // One step more changes nothing: the remaining delays are 1 s and 2 s.
    for (cObject* o : host.layers[6])
        o->Update();
    EXPECT_EQ(QuadsDrawn(base), 3);
    // Together with the update above this makes 31 steps, just over 1 s. The delay of 1 s has run
    // out and that of 2 s has not.
    for (int i = 0; i < 30; ++i)
        for (cObject* o : host.layers[6])
            o->Update();
    EXPECT_EQ(QuadsDrawn(base), 2); // only the third waits
    host.levelState = 2;
    EXPECT_EQ(QuadsDrawn(base), 4); // playing again: the workers at home
    host.levelState = 3;

    cHospital* hospital = New<cHospital>(u"hospital", {400, 100});
    // Three medics at home, one trapped outside: three hats, counted through the unit base.
    for (const char16_t* kind : {u"in_base", u"in_base", u"in_barrier", u"in_base"})
        host.Add<cMedic>()->SetKind(cString(kind));
    EXPECT_EQ(QuadsDrawn(hospital), 1); // still broken: no hats
    hospital->SetReady(true);
    hospital->Update();
    // The level state is 3 here, so the hats do not depend on play as the worker heads do; what
    // they need is a standing hospital.
    ASSERT_EQ(QuadsDrawn(hospital), 4);
    EXPECT_EQ(QuadCorner(1), (vec2{400, 120}));
    EXPECT_EQ(QuadCorner(2), (vec2{415, 120}));
    EXPECT_EQ(QuadCorner(3), (vec2{430, 120}));
}
