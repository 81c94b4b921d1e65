// The level's helicopter side on the real classes: the click on a helicopter item as a table of
// refusals and the order, the refresh of its items, a finished heliport bringing the helicopter
// in to land and park, and whole errands through the event queue: a fire put out and a person
// lifted off a roof who walks home from the heliport.

#include "tests/scenes/LevelSupport.h"

#include "world/Build.h"
#include "world/Helicopter.h"
#include "world/Person.h"

#include "engine/base/Locale.h"
#include "game/Player.h"

#include <gtest/gtest.h>

namespace {

// Road cells at x 64, 128, 192 (y 64): the base by the first, the heliport by the last; a
// helicopter off screen, a burning tree and two people on roofs.
class Flying : public Level {
protected:
    void SetUp() override {
        Level::SetUp();
        SolidAtlas(u"helicopter", u"base", 640, 40, 16);
        SolidAtlas(u"screw", u"run", 160, 40, 4);
        SolidAtlas(u"decor00", u"fire_tree", 40, 40);
        // The hint is a member of the fixture and records what the level would show. The two
        // locale texts are set to short known words, so a refusal can be recognised by its exact
        // text.
        level->SetHintWindowFunction(&hint);
        SetLocaleText(cString(u"HelicopterIsBusy"), cString(u"busy"));
        SetLocaleText(cString(u"HelicopterIsHidden"), cString(u"hidden"));
    }
    // Clears and reloads the scene, so pointers taken before a call must not be used after it. The
    // items keep their record order: Item(0) is the burning tree, Item(1) the man and Item(2) the
    // woman. The single person waits at the heliport to play whoever is brought back.
    void LoadRoofs(int helicopters = 1, bool heliport = true) {
        Bytes b = Header("778");
        Road(b);
        b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
        if (heliport)
            b.U32(OBJ_HELIPORT).Common(21, k192, k32, 9, "heliport00");
        for (int i = 0; i < helicopters; ++i)
            b.U32(OBJ_HELICOPTER).Common(30 + static_cast<uint32_t>(i), 0.0f, 0.0f, 8, "helicopter");
        b.U32(OBJ_HELICOPTER_ITEM).Common(40, 600.0f, 400.0f, 7, "fire_tree");
        b.U32(OBJ_HELICOPTER_ITEM).Common(41, 500.0f, 450.0f, 7, "person");
        b.U32(OBJ_HELICOPTER_ITEM).Common(42, 550.0f, 300.0f, 7, "person1");
        b.U32(OBJ_PERSON).Common(50, k192, k32, 6, "heliport");
        Load(b);
        // An errand costs 80 gas, so 240 pays for three and gas is no obstacle unless a test
        // lowers it.
        garden->GetStock() = ResourceVector{{0, 0, 0, 240}};
    }
    // Searches every layer (-1) and returns null when there are fewer than i + 1 matches. The cast
    // is unchecked, so the mask must name the kind that T stands for.
    template <typename T> T* First(uint32_t mask, size_t i = 0) {
        std::vector<cObject*> found;
        level->FindObjects(found, mask, -1);
        return i < found.size() ? static_cast<T*>(found[i]) : nullptr;
    }
    cHelicopter* Helicopter(size_t i = 0) { return First<cHelicopter>(OBJ_HELICOPTER, i); }
    cHelicopterItem* Item(size_t i) { return First<cHelicopterItem>(OBJ_HELICOPTER_ITEM, i); }
    cObject* Heliport() { return First<cObject>(OBJ_HELIPORT); }
    // Sends the event straight to the level's handler, so no builder or building time is needed.
    void Finish() { level->OnObjectEvent(Heliport(), static_cast<int32_t>(eGameEvent::BuildingFinished), 0); }
    // The objects' step and the events after it, as the level's step runs them.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            for (int l = 0; l < kObjectLayers; ++l) {
                // A copy of the layer, so an object that adds or removes others during its update
                // does not upset the loop.
                const std::vector<cObject*> layer = level->GetLayer(l);
                for (cObject* o : layer)
                    o->Update();
            }
            // Run once after all layers, so an event raised by any object in this step is handled
            // before the next step begins.
            level->HandleEvents();
        }
    }
    // Steps until the helicopter is parked without a target (at most limit steps); the steps.
    int UntilParked(int limit = 3000) {
        for (int i = 1; i <= limit; ++i) {
            Step();
            // Both conditions are needed: a helicopter just sent off may still be parked but
            // already has a target, and one waiting without a target need not be parked.
            if (Helicopter()->GetJob() == cHelicopter::Parked && Helicopter()->GetTarget() == nullptr)
                return i;
        }
        // One more than the limit, so the callers' check for fewer than 3000 steps fails when it
        // never parks.
        return limit + 1;
    }
    int32_t Counter(int i) const { return garden->GetCurrentPlayer()->levelCounters[i]; }

    cRecordingHint hint;
};

} // namespace

TEST_F(Flying, AFinishedHeliportBringsTheHelicopterInToLandAndPark) {
    LoadRoofs();
    EXPECT_EQ(Helicopter()->GetJob(), cHelicopter::NotArrived);
    EXPECT_EQ(Helicopter()->GetLayer(), 8);
    Finish();
    // The event only hands out the target; the job changes from NotArrived to Flying in the step
    // after it.
    EXPECT_EQ(Helicopter()->GetTarget(), Heliport());
    Step();
    EXPECT_EQ(Helicopter()->GetJob(), cHelicopter::Flying);
    EXPECT_EQ(Helicopter()->GetHeight(), 100.0f);
    EXPECT_FALSE(Item(0)->IsReady()) << "in the air it fetches nothing yet";
    ASSERT_LT(UntilParked(), 3000);
    EXPECT_EQ(Helicopter()->GetPos(), Heliport()->GetPos());
    EXPECT_EQ(Helicopter()->GetHeight(), 0.0f);
    EXPECT_TRUE(Item(0)->IsReady()) << "event 11 refreshed the items once parked";
    EXPECT_TRUE(Item(1)->IsReady());
}

TEST_F(Flying, ClickOnAHelicopterItemAsATable) {
    struct Case {
        const char* name;
        int gas;
        int helicopters;
        int job; // -1: not arrived
        const char* hint;
        bool sent;
    };
    // Each refusal row spoils one condition and leaves the others good: the row with 79 gas, for
    // example, has a parked helicopter. Job 1 is the parked state and 4 stands for one in the
    // middle of an errand.
    const Case cases[] = {
        {"79 gas", 79, 1, 1, "NeedMore", false},
        {"no helicopter", 80, 0, -1, "", false},
        {"not arrived", 80, 1, -1, "hidden", false},
        {"busy", 80, 1, 4, "busy", false},
        {"parked", 80, 1, 1, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cRecordingLog log;
        LoadRoofs(c.helicopters);
        if (c.job >= 1)
            Helicopter()->SetJob(c.job);
        // Set after loading, which would otherwise leave the 240 gas from LoadRoofs.
        garden->GetStock() = ResourceVector{{0, 0, 0, c.gas}};
        // Wipes the text of the previous row, so a row that expects no hint cannot pass or fail on
        // an old one.
        hint.Show(cString(), nullptr, false);
        cHelicopterItem* tree = Item(0);
        // The click counts as handled even when the order is refused, so the result says nothing
        // about whether a helicopter was sent.
        EXPECT_TRUE(level->OnHelicopterHitTest(tree, tree->GetPos()));
        const std::string shown = hint.GetText().ToUtf8();
        // The hint names the missing amount, here 80 - 79 = 1; the wording around it is not
        // checked.
        if (std::string(c.hint) == "NeedMore")
            EXPECT_NE(shown.find("1"), std::string::npos) << shown;
        else
            EXPECT_EQ(shown, c.hint);
        // Gas is taken only when the helicopter is really sent: 80 goes to 0, while refused rows
        // keep theirs.
        EXPECT_EQ(garden->GetStock()[ResourceVector::Gas], c.sent ? c.gas - 80 : c.gas);
        EXPECT_EQ(tree->IsBusy(), c.sent);
        if (c.helicopters > 0) {
            // A refusal must leave the helicopter without a target as well, or it would fly off
            // unpaid.
            EXPECT_EQ(Helicopter()->GetTarget(), c.sent ? tree : nullptr);
        } else {
            EXPECT_TRUE(
                Reported(log, u"cLevelWidget::OnHelicopterHitTest", u"Helicopter not found on level: 778"));
        }
        level->Clear();
    }
}

TEST_F(Flying, RefreshTakesTheLastHelicopterAndHoverAsksTheFirst) {
    LoadRoofs(2);
    // Only the first of the two is parked. Readiness looks at the last one found, so the items
    // stay not ready.
    Helicopter(0)->SetJob(cHelicopter::Parked);
    level->RefreshVehicleItems();
    EXPECT_FALSE(Item(0)->IsReady()) << "the last one has not arrived";
    Helicopter(1)->SetJob(cHelicopter::Parked);
    // No refresh is called here: the change of job has to reach the items by itself. The same goes
    // for the two changes of gas below.
    EXPECT_TRUE(Item(0)->IsReady());
    // 240 - 200 leaves 40, under the price of 80. Adding 40 gives exactly 80, which is enough.
    garden->SpendResources(ResourceVector{{0, 0, 0, 200}});
    EXPECT_FALSE(Item(0)->IsReady());
    garden->AddResources(ResourceVector{{0, 0, 0, 40}});
    EXPECT_TRUE(Item(0)->IsReady());
    level->OnHoverLong(Item(0));
    // 0 means available and 1 means not.
    EXPECT_EQ(Item(0)->IsAvailable(), 0);
    // The second helicopter is still parked, so the answer can only turn to unavailable if the
    // hover asks the first.
    Helicopter(0)->SetJob(cHelicopter::Flying);
    level->OnHoverLong(Item(0));
    EXPECT_EQ(Item(0)->IsAvailable(), 1);
}

TEST_F(Flying, AFireIsPutOutAndTheHelicopterFliesHome) {
    LoadRoofs();
    Helicopter()->SetJob(cHelicopter::Parked);
    // Puts the helicopter on its pad directly and skips the flight in, which has its own test.
    Helicopter()->SetPos(Heliport()->GetPos());
    cHelicopterItem* tree = Item(0);
    // The fire must be burning at the start, or its absence at the end would say nothing about the
    // errand.
    ASSERT_TRUE(tree->GetFireEmitter());
    level->OnHelicopterHitTest(tree, tree->GetPos());
    // Covers the whole round trip: out to the tree, the work there, the flight back and the
    // landing.
    ASSERT_LT(UntilParked(), 3000);
    EXPECT_EQ(tree->GetState(), 2);
    EXPECT_FALSE(tree->GetFireEmitter());
    EXPECT_EQ(Counter(cPlayer::LevelFires), 1);
    EXPECT_EQ(Helicopter()->GetPos(), Heliport()->GetPos());
    EXPECT_EQ(Helicopter()->GetPassenger(), nullptr);
    EXPECT_EQ(First<cPerson>(OBJ_PERSON)->GetJob(), cPerson::Waiting) << "nobody was carried";
}

TEST_F(Flying, APersonIsLiftedOffTheRoofAndWalksHomeFromTheHeliport) {
    LoadRoofs();
    Helicopter()->SetJob(cHelicopter::Parked);
    Helicopter()->SetPos(Heliport()->GetPos());
    cHelicopterItem* woman = Item(2);
    level->OnHelicopterHitTest(woman, woman->GetPos());
    // Starts at the flying height of 100 and keeps the minimum over the steps until someone is on
    // board.
    float lowest = 100.0f;
    for (int i = 0; i < 3000 && Helicopter()->GetPassenger() == nullptr; ++i) {
        Step();
        lowest = std::min(lowest, Helicopter()->GetHeight());
    }
    EXPECT_EQ(lowest, 0.0f) << "it hovered down to her";
    cPerson* person = First<cPerson>(OBJ_PERSON);
    // The passenger is the person already waiting at the heliport, given the look of the one on
    // the roof; no new person is made.
    ASSERT_EQ(Helicopter()->GetPassenger(), person);
    EXPECT_EQ(std::string(person->GetLook().ToUtf8()), "woman");
    EXPECT_EQ(Helicopter()->GetTarget(), Heliport());
    ASSERT_LT(UntilParked(), 3000);
    EXPECT_EQ(person->GetJob(), cPerson::WalkingHome);
    // She is counted when her walk ends and not when the helicopter lands, so the steps go on
    // after it has parked.
    for (int i = 0; i < 3000 && Counter(cPlayer::LevelPeople) < 1; ++i)
        Step();
    EXPECT_EQ(Counter(cPlayer::LevelPeople), 1);
}

TEST_F(Flying, WithoutAHeliportADoneErrandChangesNothing) {
    LoadRoofs(1, false);
    Helicopter()->SetJob(cHelicopter::Parked);
    cHelicopterItem* man = Item(1);
    level->OnHelicopterHitTest(man, man->GetPos());
    // Long enough to arrive, finish the work and then report many times over. With nowhere to take
    // the man, the helicopter stays at its target and each report must leave everything as it was.
    Step(400);
    EXPECT_EQ(man->GetState(), 2);
    EXPECT_EQ(Helicopter()->GetJob(), cHelicopter::AtTarget);
    EXPECT_EQ(Helicopter()->GetTarget(), man);
    EXPECT_EQ(Helicopter()->GetPassenger(), nullptr);
    std::vector<cObject*> people;
    level->FindObjects(people, OBJ_PERSON, -1);
    EXPECT_EQ(people.size(), 1u) << "no one comes ashore at every report";
}

TEST_F(Flying, ARestartWithATreeBurningLeavesNoStaleFire) {
    LoadRoofs();
    cParticleSystem& particles = garden->GetParticleSystem();
    const ParticleEmitterRef before = Item(0)->GetFireEmitter();
    // The old handle has to be live before the restart for its later failure to mean anything.
    ASSERT_NE(particles.GetEmitter(before), nullptr);
    LoadRoofs(); // the restart: the scene is cleared and read again
    EXPECT_EQ(particles.GetEmitter(before), nullptr) << "the clear emptied the pools under the old tree";
    const ParticleEmitterRef after = Item(0)->GetFireEmitter();
    ASSERT_NE(particles.GetEmitter(after), nullptr);
    EXPECT_NE(after, before);
    // The new fire may reuse the place of the old one in the pool, so a stale handle must be
    // refused and not stop whatever is there now. The flag check after this call shows that the
    // new fire still burns.
    EXPECT_FALSE(particles.StopEmitter(before)) << "the old handle stops nothing";
    EXPECT_EQ(particles.GetEmitter(after)->flags & kEmitterFinished, 0u);
}
