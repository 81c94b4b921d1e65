// The level's bonuses on the real classes: the timers (restarted by a second collection, ended
// after 30 s of play), the building bonuses and their half productions, the indicators (a fourth
// bonus gets none yet works), the flyer and the delayed "good", event 3 at a bonus item, and the
// clear.

#include "tests/scenes/LevelSupport.h"

#include "world/Build.h"
#include "world/Worker.h"

#include "world/curves/NURBS.h"

#include "engine/base/Numbers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Road cells at x 64, 128, 192 (y 64): the base by the first, a standing sawmill, burger bar and
// house with their work places, a worker at home and an item by the last cell. Under the rule
// row "013", whose goal (five cures) keeps the level in play.
class Bonuses : public Level {
protected:
    void LoadBonuses(const char* item = "bonus_food") {
        Bytes b = Header("013");
        Road(b);
        b.U32(OBJ_BASE).Common(20, k64, k32, 9, "base00");
        b.U32(OBJ_DECOR).Common(21, k192, k32, 9, "finish");
        uint32_t id = 30;
        for (const char* kind : {"sawmill00", "burger00", "house00"}) {
            b.U32(OBJ_BUILD).Common(id++, 128.0f, 140.0f, 5, kind, EDITOR_READY);
            b.U32(OBJ_NODE).Common(id++, 128.0f, 90.0f, 3, "");
        }
        b.U32(OBJ_WORKER).Common(id++, k64, k32, 6, "in_base");
        b.U32(OBJ_ITEM).Common(id++, 192.0f, 90.0f, 4, item);
        Load(b);
        for (cObject* o : Builds())
            o->Update(); // ready buildings stand from their first step
        garden->GetStock() = ResourceVector{{100, 100, 100, 100}};
        level->SetState(2);
    }
    std::vector<cBuild*> Builds() {
        std::vector<cObject*> found;
        level->FindObjects(found, OBJ_BUILD, -1);
        std::vector<cBuild*> out;
        for (cObject* o : found)
            out.push_back(static_cast<cBuild*>(o));
        return out;
    }
    cBuild* Build(const char* kind) {
        for (cBuild* b : Builds())
            if (b->GetKind() == cString(std::u16string(kind, kind + std::strlen(kind)).c_str()))
                return b;
        return nullptr;
    }
    cObject* Item() {
        std::vector<cObject*> found;
        level->FindObjects(found, OBJ_ITEM, -1);
        return found.empty() ? nullptr : found.front();
    }
    cWorker* Worker() {
        std::vector<cObject*> found;
        level->FindObjects(found, OBJ_WORKER, 6);
        return found.empty() ? nullptr : static_cast<cWorker*>(found.front());
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            level->TickGame();
    }
};

TEST(BonusNames, KindsByTheExactName) {
    const std::pair<const char16_t*, int32_t> cases[] = {
        {u"bonus_run", 1},        {u"bonus_food", 2}, {u"bonus_wood", 3}, {u"bonus_money", 4},
        {u"bonus_helicopter", 5}, {u"bonus_boat", 6}, {u"bonus_x", 0},    {u"bonus", 0},
        {u"Bonus_run", 0},        {u"bonus_run ", 0}, {u"", 0},           {u"food", 0},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(cLevelBonuses::KindFromName(cString(name)), kind) << cString(name).ToUtf8();
        if (kind != 0) {
            EXPECT_EQ(cLevelBonuses::NameFromKind(kind), cString(name));
        }
    }
    EXPECT_TRUE(cLevelBonuses::NameFromKind(0).IsEmpty());
    EXPECT_TRUE(cLevelBonuses::NameFromKind(7).IsEmpty());
}

TEST_F(Bonuses, ASecondCollectionRestartsTheOneTimerWhichEndsAfterThirtySecondsOfPlay) {
    LoadBonuses();
    cBuild* burger = Build("burger00");
    ASSERT_NE(burger, nullptr);
    level->Bonuses().StartBonus(eBonus::Food, Item());
    EXPECT_TRUE(burger->HasBonus());
    EXPECT_FALSE(Build("house00")->HasBonus()) << "the food bonus boosts the burger bars alone";
    Steps(100);
    level->Bonuses().StartBonus(eBonus::Food, Item());
    ASSERT_EQ(level->Bonuses().Timers().size(), 1u);
    // The timer first steps in the next step: 900 single-precision steps reach 29.999886.
    Steps(900);
    EXPECT_TRUE(level->IsBonusActive(eBonus::Food));
    EXPECT_TRUE(burger->HasBonus());
    Steps(1);
    EXPECT_FALSE(level->IsBonusActive(eBonus::Food));
    EXPECT_FALSE(burger->HasBonus());
    EXPECT_TRUE(level->Bonuses().Timers().empty());
}

TEST_F(Bonuses, TimersStandStillOutsidePlay) {
    LoadBonuses();
    level->Bonuses().StartBonus(eBonus::Run, Item());
    level->SetState(3);
    Steps(1000);
    EXPECT_TRUE(level->IsBonusActive(eBonus::Run));
}

TEST_F(Bonuses, AWoodBonusPaysTheSawmillHalfItsProfitAtAQuarterHalfAndThreeQuartersOfTheCycle) {
    LoadBonuses();
    level->Bonuses().StartBonus(eBonus::Wood, Item());
    std::vector<std::pair<int, int>> paid; // step, wood
    int wood = garden->GetStock()[ResourceVector::Wood];
    for (int step = 1; step <= 300; ++step) {
        level->TickGame();
        const int now = garden->GetStock()[ResourceVector::Wood];
        if (now != wood)
            paid.push_back({step, now - wood});
        wood = now;
    }
    const std::vector<std::pair<int, int>> expected = {{76, 5}, {151, 5}, {226, 5}, {300, 10}};
    EXPECT_EQ(paid, expected) << "2.5 times the profit a cycle";
}

TEST_F(Bonuses, HalvesRoundTowardZeroAndLeaveGasWhole) {
    LoadBonuses();
    cBuild* house = Build("house00");
    ASSERT_NE(house, nullptr);
    house->SetProfit(ResourceVector{{3, -3, 7, 9}});
    level->Bonuses().StartBonus(eBonus::Money, Item());
    level->Bonuses().StartBonus(eBonus::Food, Item()); // the burger bar's half comes on top
    const ResourceVector before = garden->GetStock();
    Build("burger00")->SetProfit(ResourceVector{});
    Steps(76);
    const ResourceVector after = garden->GetStock();
    EXPECT_EQ(after[0] - before[0], 1);
    EXPECT_EQ(after[1] - before[1], -1);
    EXPECT_EQ(after[2] - before[2], 3);
    EXPECT_EQ(after[3] - before[3], 9);
    EXPECT_EQ(house->GetProfit(), (ResourceVector{{3, -3, 7, 9}})) << "the profit is restored";
}

TEST_F(Bonuses, AFourthBonusGetsNoIndicatorYetWorks) {
    std::vector<cBonusCtrl*> indicators;
    cLevelWF* panel = MakeLevelPanel(*game->gui, nullptr, &indicators);
    ASSERT_EQ(indicators.size(), 3u);
    LoadBonuses();
    // Without a panel nothing is shown and nothing is read.
    EXPECT_EQ(level->GoalIconPos(cString(u"bonus_run"), 30.0f), (vec2{0.0f, 0.0f}));
    level->SetLevelWindowFunction(panel);
    level->Bonuses().StartBonus(eBonus::Food, Item());
    level->Bonuses().StartBonus(eBonus::Wood, Item());
    level->Bonuses().StartBonus(eBonus::Run, Item());
    EXPECT_EQ(indicators[0]->GetIconName(), u"bonus_food");
    EXPECT_EQ(indicators[1]->GetIconName(), u"bonus_wood");
    EXPECT_EQ(indicators[2]->GetIconName(), u"bonus_run");
    // The flyer heads for its indicator's centre.
    const Flyer& third = level->Effects().Flyers().At(2);
    EXPECT_EQ(third.path.Evaluate(cLevelBonuses::kFlight), (vec2{800.0f + 140.0f + 30.0f, 40.0f}));
    level->Bonuses().StartBonus(eBonus::Money, Item());
    EXPECT_EQ(level->Effects().Flyers().At(3).path.Evaluate(cLevelBonuses::kFlight), (vec2{0.0f, 0.0f}));
    EXPECT_TRUE(level->IsBonusActive(eBonus::Money));
    EXPECT_TRUE(Build("house00")->HasBonus());
    // A collection again takes the indicator that shows its bonus.
    level->Bonuses().StartBonus(eBonus::Wood, Item());
    EXPECT_EQ(level->Effects().Flyers().At(4).path.Evaluate(cLevelBonuses::kFlight),
              (vec2{870.0f + 30.0f, 40.0f}));
    // The clear hides the three and forgets the timers.
    level->Clear();
    for (const cBonusCtrl* c : indicators)
        EXPECT_TRUE(c->IsIdle());
    EXPECT_TRUE(level->Bonuses().Timers().empty());
    EXPECT_FALSE(level->Bonuses().IsSoundDelayed());
    level->SetLevelWindowFunction(nullptr);
}

TEST_F(Bonuses, TheFlyerLandsAndTheDelayedSoundPlaysTwoSecondsLater) {
    LoadBonuses();
    level->Bonuses().StartBonus(eBonus::Run, Item());
    ASSERT_EQ(level->Effects().Flyers().Size(), 1u);
    for (int i = 0; i < 60; ++i)
        level->Effects().Flyers().Update(kFixedStep);
    EXPECT_EQ(level->Effects().Flyers().Size(), 1u);
    level->Effects().Flyers().Update(kFixedStep);
    EXPECT_EQ(level->Effects().Flyers().Size(), 0u) << "ends on its 61st update";
    Steps(60);
    EXPECT_TRUE(level->Bonuses().IsSoundDelayed());
    level->SetState(3); // the delayed sound steps in every state
    Steps(1);
    EXPECT_FALSE(level->Bonuses().IsSoundDelayed()) << "61 steps reach 2 s";
}

// Event 3 at an item without reward: a bonus item starts its bonus where the worker reaches it,
// any other is carried home (also a kind that only begins with "bonus").
TEST_F(Bonuses, AWorkerAtABonusItemStartsTheBonusAndCarriesNothing) {
    for (const auto& [kind, bonus] : {std::pair<const char*, bool>{"bonus_boat", true}, {"bonus_x", false}}) {
        SCOPED_TRACE(kind);
        LoadBonuses(kind);
        cWorker* worker = Worker();
        cObject* item = Item();
        ASSERT_NE(worker, nullptr);
        ASSERT_NE(item, nullptr);
        curve_NURBS<vec2> route;
        level->FindPath(route, worker, item);
        worker->StartTask(route, item);
        level->OnObjectEvent(worker, static_cast<int32_t>(eGameEvent::WorkerArrived), 0);
        EXPECT_EQ(level->IsBonusActive(eBonus::Boat), bonus);
        EXPECT_EQ(worker->GetCarrying(), bonus ? nullptr : item);
        EXPECT_EQ(worker->GetTarget(), level->GetBase()) << "home either way";
        level->Clear();
    }
}

} // namespace
