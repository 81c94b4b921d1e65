// The boat, its items and way points against the fake host: the work that completes on its 61st
// step, the speed that depends only on the straight distance, the routes out and home through
// the numbered way points, the arrivals' events, and the edge cases (no node 1, unknown kinds,
// equal numbers, a target where the boat already stands, a target that left play).

#include "world/Boat.h"
#include "world/Build.h"
#include "world/Geometry.h"
#include "world/Person.h"

#include "tests/world/UnitsSupport.h"

#include "engine/base/Locale.h"

#include <cmath>
#include <string>

namespace {

class Boats : public UnitsFixture {
protected:
    void SetUp() override {
        UnitsFixture::SetUp();
        Atlas(u"boat", 1024, 64);
        Area(u"base", 0, 0, 1024, 64, 16, 1, 0.0f); // one frame per heading
        Atlas(u"decor00", 64, 64);
        Area(u"boat_wood", 0, 0, 64, 32, 2, 1, 10.0f);
    }
    cBoatNode* Node(const char16_t* kind, vec2 at) {
        cBoatNode* n = host.Add<cBoatNode>();
        n->SetKind(cString(kind));
        n->SetPos(at);
        return n;
    }
    cBoatItem* Item(const char16_t* kind, vec2 at) {
        cBoatItem* i = host.Add<cBoatItem>();
        i->SetKind(cString(kind));
        i->SetPos(at);
        return i;
    }
    // A boat brought into play at node 1 (or where it stands without one).
    cBoat* Boat(vec2 at) {
        cBoat* b = host.Add<cBoat>();
        b->SetKind(cString(u"boat"));
        b->SetPos(at);
        b->SetJob(cBoat::AtSeaport);
        return b;
    }
    // Updates until the job differs from the one it had; the steps taken.
    static int StepsWhile(cBoat* b, int32_t job, int limit = 5000) {
        for (int i = 1; i <= limit; ++i) {
            b->Update();
            if (b->GetJob() != job)
                return i;
        }
        return limit + 1;
    }
};

TEST_F(Boats, ItemWorkCompletesOnThe61stStepThenTheBoatQueuesItsArrival) {
    cBoatItem* wood = Item(u"wood", {500, 100});
    EXPECT_EQ(wood->GetTypeMask(), 0x40000u);
    EXPECT_EQ(wood->GetState(), 1);
    EXPECT_EQ(wood->GetCost(), (ResourceVector{0, 0, 0, 80}));
    EXPECT_EQ(wood->GetReward(), (ResourceVector{80, 0, 0, 0}));
    for (int i = 0; i < 60; ++i)
        EXPECT_FALSE(wood->Work(kFixedStep));
    EXPECT_FLOAT_EQ(wood->GetWorkDone(), 1.9999994f);
    wood->Update();
    EXPECT_EQ(wood->GetState(), 1);
    EXPECT_FALSE(wood->Work(kFixedStep));
    EXPECT_EQ(wood->GetWorkDone(), 2.0f);
    wood->Update();
    EXPECT_EQ(wood->GetState(), 2);
    EXPECT_TRUE(wood->GetAnimationInfo().IsEmpty()); // no "life": nothing drawn
    EXPECT_FALSE(wood->HitTest(wood->GetPos()));
    EXPECT_TRUE(wood->Work(kFixedStep));
    wood->ClearReward();
    EXPECT_EQ(wood->GetReward(), ResourceVector{});

    // The same through the boat: 61 work steps, the item's update, then the boat hears true.
    Node(u"1", {0, 0});
    cBoatItem* fish = Item(u"fish", {60, 0});
    EXPECT_TRUE(fish->IsFish());
    EXPECT_EQ(fish->GetReward(), (ResourceVector{0, 80, 0, 0}));
    cBoat* boat = Boat({0, 0});
    boat->SetTarget(fish);
    boat->Update(); // sets sail
    ASSERT_EQ(StepsWhile(boat, cBoat::Sailing), 20);
    EXPECT_EQ(boat->GetJob(), cBoat::Working);
    Forget();
    int steps = 0;
    while (CountEvents(10, boat) == 0 && steps < 200) {
        fish->Update();
        boat->Update();
        ++steps;
    }
    EXPECT_EQ(steps, 62);
    EXPECT_EQ(CountEvents(10, boat), 1u);
}

TEST_F(Boats, SailingTimeDependsOnlyOnTheStraightDistance) {
    struct Case {
        int bonus;
        int steps;
    };
    for (const Case c : {Case{0, 300}, Case{6, 200}}) {
        SCOPED_TRACE(c.bonus);
        host.bonus = c.bonus;
        // The way points bend far off the straight line.
        Node(u"1", {0, 0});
        Node(u"2", {300, 400});
        Node(u"3", {600, -400});
        cBoatItem* item = Item(u"wood", {900, 0});
        cBoat* boat = Boat({0, 0});
        boat->SetTarget(item);
        boat->Update();
        ASSERT_EQ(boat->GetJob(), cBoat::Sailing);
        EXPECT_EQ(boat->GetRoute().GetLastParameter(), 900.0f);
        EXPECT_EQ(StepsWhile(boat, cBoat::Sailing), c.steps);
        EXPECT_EQ(boat->GetJob(), cBoat::Working);
        EXPECT_EQ(boat->GetPos(), item->GetPos());
        host.layers = {};
    }
}

TEST_F(Boats, RoutesRunOutAscendingAndHomeDescendingAndTheHeadingFollowsThem) {
    // The scene order is not the numbers' order.
    Node(u"3", {600, 300});
    Node(u"1", {100, 100});
    Node(u"2", {300, 350});
    cBoatItem* item = Item(u"person", {800, 100});
    cSeaport* port = host.Add<cSeaport>();
    port->SetPos({50, 50});
    cBoat* boat = Boat({0, 0});
    EXPECT_EQ(boat->GetPos(), (vec2{100, 100})); // node 1
    EXPECT_EQ(host.refreshes, 1);
    Forget();
    boat->SetTarget(item);
    boat->Update();
    EXPECT_EQ(CountSounds(12), 1u); // "ship_start"
    const curve_NURBS<vec2>& out = boat->GetRoute();
    ASSERT_EQ(out.GetPointCount(), 4);
    const vec2 outPoints[] = {{100, 100}, {300, 350}, {600, 300}, {800, 100}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out.GetPoint(i), outPoints[i]) << i;
    EXPECT_EQ(out.GetParameter(0), 0.0f);
    EXPECT_EQ(out.GetLastParameter(), 700.0f);
    int checked = 0;
    while (boat->GetJob() == cBoat::Sailing) {
        boat->Update();
        const float t = boat->GetRouteParameter();
        if (boat->GetJob() != cBoat::Sailing || t < 2.0f || t > 698.0f)
            continue;
        const vec2 d = out.Evaluate(t + 0.5f) - out.Evaluate(t - 0.5f);
        const float across = std::fabs(std::atan2(d.y, d.x) * 16.0f / kTwoPi -
                                       std::round(std::atan2(d.y, d.x) * 16.0f / kTwoPi));
        if (across > 0.4f && across < 0.6f)
            continue; // on a sector's border the two may round apart
        EXPECT_EQ(boat->GetHeadingFrame(), DirectionIndex(d, 16)) << t;
        ++checked;
    }
    EXPECT_GT(checked, 100);

    // Home from where it worked.
    boat->SetTarget(port);
    boat->Update();
    ASSERT_EQ(boat->GetJob(), cBoat::Sailing);
    const curve_NURBS<vec2>& home = boat->GetRoute();
    ASSERT_EQ(home.GetPointCount(), 4);
    const vec2 homePoints[] = {{800, 100}, {600, 300}, {300, 350}, {100, 100}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(home.GetPoint(i), homePoints[i]) << i;
    const vec2 d = port->GetPos() - vec2{800, 100};
    EXPECT_FLOAT_EQ(home.GetLastParameter(), std::sqrt(Dot(d, d)));
}

TEST_F(Boats, ArrivalsAtTheSeaportQueueTheirEvents) {
    cSeaport* port = host.Add<cSeaport>();
    struct Case {
        const char* name;
        int passenger; // 0 none, 1 a person, 2 an item
        std::vector<int32_t> codes;
        bool keepsTarget;
    };
    const Case cases[] = {
        {"empty", 0, {}, false},
        {"person", 1, {9, 11}, false},
        {"cargo", 2, {10, 11}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cBoat* boat = Boat({0, 0});
        cPerson* person = host.Add<cPerson>();
        cBoatItem* wood = Item(u"wood", {0, 0});
        cObject* passenger = c.passenger == 1   ? static_cast<cObject*>(person)
                             : c.passenger == 2 ? wood
                                                : nullptr;
        boat->SetTarget(port);
        boat->SetPassenger(passenger);
        Forget();
        boat->Update(); // sets sail; the port stands where the boat does
        ASSERT_EQ(boat->GetJob(), cBoat::Sailing);
        boat->Update();
        EXPECT_EQ(boat->GetJob(), cBoat::AtSeaport);
        std::vector<int32_t> codes;
        for (const GameEvent& e : Events())
            codes.push_back(e.code);
        EXPECT_EQ(codes, c.codes);
        if (!Events().empty()) {
            EXPECT_EQ(Events()[0].object, c.passenger == 1 ? static_cast<cObject*>(person) : boat);
        }
        EXPECT_EQ(CountSounds(13), c.passenger != 0 ? 1u : 0u);
        EXPECT_EQ(boat->GetTarget() != nullptr, c.keepsTarget);
        EXPECT_EQ(boat->GetPassenger() != nullptr, c.keepsTarget);
    }
}

TEST_F(Boats, EdgeCases) {
    // No node numbered 1: the boat stays where the file put it.
    Node(u"2", {300, 300});
    cBoat* boat = Boat({40, 50});
    EXPECT_EQ(boat->GetPos(), (vec2{40, 50}));

    // Kinds of way points read as whole numbers.
    for (const auto& [kind, number] :
         std::vector<std::pair<const char16_t*, int>>{{u" 7x", 7}, {u"\t-3", -3}, {u"", 0}, {u"x1", 0}}) {
        EXPECT_EQ(Node(kind, {0, 0})->GetNumber(), number);
    }
    host.layers = {};

    // An unknown item: no price, no work, fetched at once, neither drawn nor clickable.
    cBoatItem* odd = Item(u"boot", {10, 10});
    EXPECT_EQ(odd->GetCost(), ResourceVector{});
    EXPECT_EQ(odd->GetWorkAmount(), 0.0f);
    odd->Update();
    EXPECT_EQ(odd->GetState(), 2);
    EXPECT_FALSE(odd->HitTest({10, 10}));
    ResetBatch();
    odd->Draw();
    EXPECT_EQ(VertexCount(), 0);

    // A target where the boat stands: finished in the first sailing step, no division by 0.
    cBoatItem* here = Item(u"wood", {40, 50});
    boat->SetTarget(here);
    boat->Update();
    ASSERT_EQ(boat->GetJob(), cBoat::Sailing);
    boat->Update();
    EXPECT_EQ(boat->GetJob(), cBoat::Working);
    EXPECT_EQ(boat->GetPos(), (vec2{40, 50}));

    // A target that left play is forgotten: the boat waits where it is.
    boat->Forget(here);
    EXPECT_EQ(boat->GetTarget(), nullptr);
    boat->Update();
    EXPECT_EQ(boat->GetJob(), cBoat::AtSeaport);
}

TEST_F(Boats, EqualNumbersKeepTheSceneOrder) {
    Node(u"1", {0, 0});
    Node(u"2", {100, 0});
    Node(u"2", {100, 100});
    Node(u"2", {200, 100});
    cBoatItem* item = Item(u"wood", {300, 0});
    cBoat* boat = Boat({0, 0});
    boat->SetTarget(item);
    boat->Update();
    const vec2 expected[] = {{0, 0}, {100, 0}, {100, 100}, {200, 100}, {300, 0}};
    ASSERT_EQ(boat->GetRoute().GetPointCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(boat->GetRoute().GetPoint(i), expected[i]) << i;
}

TEST_F(Boats, PlacedBoatIsHiddenAndRocksWhenShown) {
    cBoat* boat = host.Add<cBoat>();
    boat->SetKind(cString(u"boat"));
    boat->SetPos({100, 100});
    ResetBatch();
    boat->Draw();
    EXPECT_EQ(VertexCount(), 0);
    host.editor = true;
    boat->Draw();
    EXPECT_GT(VertexCount(), 0);
    host.editor = false;
    // A target given while placed brings it into play and is dropped (no passenger).
    boat->SetTarget(boat);
    boat->Update();
    EXPECT_EQ(boat->GetJob(), cBoat::AtSeaport);
    EXPECT_EQ(boat->GetTarget(), nullptr);
    const QuadRect rest = boat->cObject::GetBounds();
    const QuadRect b = boat->GetBounds();
    EXPECT_NEAR(b.x - rest.x, std::cos(3.0f * boat->GetPhase()), 1e-5f);
    EXPECT_NEAR(b.y - rest.y, 2.0f * std::sin(4.0f * boat->GetPhase()), 1e-5f);
    EXPECT_FLOAT_EQ(boat->GetAngle(), 3.14159265f / 40.0f * std::cos(4.0f * boat->GetPhase()));
}

TEST_F(Boats, ItemHintShowsThePriceAgainstTheStock) {
    SetLocaleText(cString(u"wood"), cString(u"Wood"));
    SetLocaleText(cString(u"Price"), cString(u"Price: "));
    cBoatItem* wood = Item(u"wood", {0, 0});
    const std::string hint = wood->GetHint().ToUtf8();
    EXPECT_EQ(hint.rfind("Wood\nPrice: ", 0), 0u) << hint;
    EXPECT_NE(hint.find("80"), std::string::npos) << hint;
    EXPECT_TRUE(Item(u"boot", {0, 0})->GetHint().IsEmpty());
}

} // namespace
