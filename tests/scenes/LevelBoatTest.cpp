// The level's boat side on the real classes: the click on a boat item as a table of refusals
// and the order, the refresh of the vehicle targets (the last boat, the flags following the
// stock), a finished seaport bringing the boat into play, and whole fetches through the event
// queue: wood credited at home, people who set out from the seaport, a second rescue while the
// first person still walks.

#include "tests/scenes/LevelSupport.h"

#include "world/Boat.h"
#include "world/Build.h"
#include "world/Person.h"

#include "engine/base/Locale.h"
#include "game/Player.h"

#include <gtest/gtest.h>

namespace {

// Road cells at x 64, 128, 192 (y 64): the base by the first, the seaport by the last; way
// points 1 and 2 out on the water, a boat, a wood pile, a fish shoal and a stranded person.
class Boating : public Level {
protected:
    void SetUp() override {
        Level::SetUp();
        SolidAtlas(u"boat", u"base", 160, 40, 16);
        SolidAtlas(u"decor00", u"boat_wood", 30, 30);
        level->SetHintWindowFunction(&hint);
        SetLocaleText(cString(u"BoatIsBusy"), cString(u"busy"));
        SetLocaleText(cString(u"BoatIsHidden"), cString(u"hidden"));
    }
    void LoadWater(int boats = 1, bool seaport = true, uint32_t seaportFlags = 0) {
        Bytes b = Header("777");
        Road(b);
        b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
        if (seaport)
            b.U32(OBJ_SEAPORT).Common(21, k192, k32, 9, "seaport00", seaportFlags);
        b.U32(OBJ_BOAT_NODE).Common(22, 300.0f, 300.0f, 3, "1");
        b.U32(OBJ_BOAT_NODE).Common(23, 450.0f, 350.0f, 3, "2");
        for (int i = 0; i < boats; ++i)
            b.U32(OBJ_BOAT).Common(30 + static_cast<uint32_t>(i), 10.0f * static_cast<float>(i), 0.0f, 7,
                                   "boat");
        b.U32(OBJ_BOAT_ITEM).Common(40, 600.0f, 400.0f, 7, "wood");
        b.U32(OBJ_BOAT_ITEM).Common(41, 500.0f, 450.0f, 7, "person");
        b.U32(OBJ_BOAT_ITEM).Common(42, 550.0f, 300.0f, 7, "person1");
        b.U32(OBJ_PERSON).Common(50, k192, k32, 6, "seaport");
        Load(b);
        garden->GetStock() = ResourceVector{{0, 0, 0, 240}};
    }
    template <typename T> T* First(uint32_t mask, size_t i = 0) {
        std::vector<cObject*> found;
        level->FindObjects(found, mask, -1);
        return i < found.size() ? static_cast<T*>(found[i]) : nullptr;
    }
    cBoat* Boat(size_t i = 0) { return First<cBoat>(OBJ_BOAT, i); }
    cBoatItem* Item(size_t i) { return First<cBoatItem>(OBJ_BOAT_ITEM, i); }
    cObject* Seaport() { return First<cObject>(OBJ_SEAPORT); }
    void Launch() { level->OnObjectEvent(Seaport(), static_cast<int32_t>(eGameEvent::BuildingFinished), 0); }
    // The objects' step and the events after it, as the level's step runs them.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            for (int l = 0; l < kObjectLayers; ++l) {
                const std::vector<cObject*> layer = level->GetLayer(l);
                for (cObject* o : layer)
                    o->Update();
            }
            level->HandleEvents();
        }
    }
    // Steps until the boat is parked again (at most limit steps); the steps taken.
    int UntilParked(int limit = 2000) {
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (Boat()->GetJob() == cBoat::AtSeaport && Boat()->GetTarget() == nullptr)
                return i;
        }
        return limit + 1;
    }
    int32_t Saved() const { return garden->GetCurrentPlayer()->levelCounters[cPlayer::LevelPeople]; }

    cRecordingHint hint;
};

} // namespace

TEST_F(Boating, AFinishedSeaportPutsTheBoatAtNodeOneInPlay) {
    LoadWater();
    EXPECT_EQ(Boat()->GetJob(), cBoat::Placed);
    Launch();
    EXPECT_EQ(Boat()->GetJob(), cBoat::AtSeaport);
    EXPECT_EQ(Boat()->GetPos(), (vec2{300.0f, 300.0f}));
    EXPECT_TRUE(Item(0)->IsReady()) << "the refresh ran when the boat came into play";
}

TEST_F(Boating, AReadySeaportLaunchesTheBoatInItsFirstStep) {
    LoadWater(1, true, EDITOR_READY);
    EXPECT_EQ(Boat()->GetJob(), cBoat::Placed);
    Step();
    EXPECT_EQ(Boat()->GetJob(), cBoat::AtSeaport);
    EXPECT_EQ(Boat()->GetPos(), (vec2{300.0f, 300.0f}));
}

TEST_F(Boating, ClickOnABoatItemAsATable) {
    struct Case {
        const char* name;
        int gas;
        int boats;
        int job; // -1: leave it placed
        const char* hint;
        bool sent;
    };
    const Case cases[] = {
        {"79 gas", 79, 1, 1, "NeedMore", false}, {"no boat", 80, 0, -1, "", false},
        {"placed", 80, 1, -1, "hidden", false},  {"busy", 80, 1, 2, "busy", false},
        {"parked", 80, 1, 1, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadWater(c.boats);
        if (c.job >= 1)
            Launch();
        if (c.job == 2)
            Boat()->SetJob(cBoat::Sailing);
        garden->GetStock() = ResourceVector{{0, 0, 0, c.gas}};
        hint.Show(cString(), nullptr, false);
        cBoatItem* wood = Item(0);
        EXPECT_TRUE(level->OnBoatHitTest(wood, wood->GetPos()));
        const std::string shown = hint.GetText().ToUtf8();
        if (std::string(c.hint) == "NeedMore")
            EXPECT_NE(shown.find("1"), std::string::npos) << shown;
        else
            EXPECT_EQ(shown, c.hint);
        EXPECT_EQ(garden->GetStock()[ResourceVector::Gas], c.sent ? c.gas - 80 : c.gas);
        EXPECT_EQ(wood->IsBusy(), c.sent);
        if (c.boats > 0) {
            EXPECT_EQ(Boat()->GetTarget(), c.sent ? wood : nullptr);
        }
        level->Clear();
    }
}

TEST_F(Boating, RefreshTakesTheLastBoatAndFollowsTheStock) {
    LoadWater(2);
    // Only the first boat comes into play: the last one, placed, leaves every item unready.
    Launch();
    level->RefreshVehicleItems();
    EXPECT_FALSE(Item(0)->IsReady());
    Boat(1)->SetJob(cBoat::AtSeaport);
    EXPECT_TRUE(Item(0)->IsReady());
    // A payment, then money income, then gas income.
    garden->SpendResources(ResourceVector{{0, 0, 0, 200}});
    EXPECT_FALSE(Item(0)->IsReady());
    garden->AddResources(ResourceVector{{0, 0, 10, 0}});
    EXPECT_FALSE(Item(0)->IsReady());
    garden->AddResources(ResourceVector{{0, 0, 0, 40}});
    EXPECT_TRUE(Item(0)->IsReady()) << "a gas pack brought home";
    level->OnHoverLong(Item(0));
    EXPECT_EQ(Item(0)->IsAvailable(), 0);
    garden->GetStock() = ResourceVector{};
    level->OnHoverLong(Item(0));
    EXPECT_EQ(Item(0)->IsAvailable(), 1);
}

TEST_F(Boating, WoodIsFetchedAndCreditedAtHome) {
    LoadWater();
    Launch();
    cBoatItem* wood = Item(0);
    level->OnBoatHitTest(wood, wood->GetPos());
    ASSERT_LT(UntilParked(), 2000);
    EXPECT_EQ(garden->GetStock(), (ResourceVector{{80, 0, 0, 160}}));
    EXPECT_EQ(wood->GetState(), 2);
    EXPECT_EQ(wood->GetReward(), ResourceVector{});
    EXPECT_EQ(Boat()->GetPos(), (vec2{300.0f, 300.0f})) << "parked at node 1";
}

TEST_F(Boating, PeopleFetchedSetOutFromTheSeaportAndASecondRescueCountsToo) {
    LoadWater();
    Launch();
    cBoatItem* man = Item(1);
    level->OnBoatHitTest(man, man->GetPos());
    ASSERT_LT(UntilParked(), 2000);
    cPerson* first = First<cPerson>(OBJ_PERSON);
    EXPECT_EQ(first->GetJob(), cPerson::WalkingHome);
    EXPECT_EQ(std::string(first->GetLook().ToUtf8()), "man");
    // The second rescue lands while the first still walks: a new person comes ashore for it,
    // and the first keeps walking.
    cBoatItem* woman = Item(2);
    Boat()->SetTarget(woman);
    level->OnObjectEvent(Boat(), static_cast<int32_t>(eGameEvent::BoatArrived), 0);
    cObject* second = Boat()->GetPassenger();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(std::string(static_cast<cPerson*>(second)->GetLook().ToUtf8()), "woman");
    EXPECT_EQ(Boat()->GetTarget(), Seaport());
    const float walked = first->GetRouteParameter();
    for (int i = 0; i < 3000 && Saved() < 2; ++i)
        Step();
    EXPECT_GT(first->GetRouteParameter(), walked) << "the first walk was not restarted";
    EXPECT_EQ(Saved(), 2);
}

TEST_F(Boating, AnItemThatLeavesPlayIsForgottenByTheBoat) {
    LoadWater();
    Launch();
    cBoatItem* wood = Item(0);
    level->OnBoatHitTest(wood, wood->GetPos());
    Step(3);
    level->SafeDelete(wood);
    EXPECT_EQ(Boat()->GetTarget(), nullptr);
    Step(400);
    EXPECT_EQ(garden->GetStock()[ResourceVector::Wood], 0);
}
