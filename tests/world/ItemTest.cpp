// Pick-up items: kinds, rewards and icons, collection in one work step, drawing by state and
// editor mode, the bonus bob and glow, hits, and the hint.

#include "tests/world/WorldSupport.h"

#include "world/Item.h"

#include "engine/base/Locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

class Items : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        Atlas(u"icon00", 512, 64);
        Area(u"food", 0, 0, 40, 30, 1, 1, 0);
        Area(u"wood", 40, 0, 40, 40, 1, 1, 0);
        Area(u"bonus_gold", 80, 0, 48, 48, 2, 1, 10);
        Area(u"diamond0", 200, 0, 10, 10, 1, 1, 0);
        Area(u"diamond1", 220, 0, 20, 20, 1, 1, 0);
        Area(u"diamond2", 250, 0, 30, 30, 1, 1, 0);
        Atlas(u"bonus", 256, 64);
        Area(u"base", 0, 0, 256, 64, 4, 1, 10); // 64 x 64 glow frames
    }
    cItem* Item(const char16_t* kind) {
        cItem* item = host.Add<cItem>();
        item->SetKind(kind);
        return item;
    }
};

TEST_F(Items, KindsPickIconAndReward) {
    struct Case {
        const char16_t* kind;
        float width; // of the icon, 0 for none
        ResourceVector reward;
        bool bonus;
    };
    ResourceVector food, wood, gas;
    food[ResourceVector::Food] = 20;
    wood[ResourceVector::Wood] = 20;
    gas[ResourceVector::Gas] = 20;
    const Case cases[] = {
        {u"food", 40, food, false},    {u"wood", 40, wood, false},
        {u"gas", 0, gas, false},      // no icon in this atlas, still the reward
        {u"foodstuff", 0, {}, false}, // only begins with "food": no food pack
        {u"Food", 0, {}, false},       {u"bonus_money", 24, {}, true},
        {u"bonus_party", 0, {}, true}, // a bonus without an item sprite
        {u"dynamite", 0, {}, false},
    };
    for (const Case& c : cases) {
        cItem* item = Item(c.kind);
        const std::string name = cString(c.kind).ToUtf8();
        EXPECT_EQ(item->GetAnimationInfo().frameWidth, c.width) << name;
        EXPECT_EQ(item->GetReward(), c.reward) << name;
        EXPECT_EQ(item->IsBonus(), c.bonus) << name;
    }
    // A worker stops at the item's edge: half the smaller frame side.
    EXPECT_EQ(Item(u"food")->GetApproachRadius(), 15.0f);
}

TEST_F(Items, PicturesPickOneOfThreeDiamondsAndSparkleAgain) {
    std::set<float> widths;
    for (int i = 0; i < 40; ++i)
        widths.insert(Item(u"picture")->GetAnimationInfo().frameWidth);
    EXPECT_EQ(widths, (std::set<float>{10, 20, 30}));

    cItem* p = Item(u"picture");
    EXPECT_EQ(p->GetStepper().mode, cFrameStepper::OnceForward);
    EXPECT_EQ(Item(u"food")->GetStepper().mode, cFrameStepper::LoopForward);
}

TEST_F(Items, OneWorkStepCollects) {
    cItem* item = Item(u"food");
    item->SetBusy(true);
    item->Update();
    EXPECT_EQ(item->GetState(), 2);
    ResetBatch();
    item->Draw();
    EXPECT_EQ(VertexCount(), 6);

    EXPECT_TRUE(item->Work(kFixedStep));
    EXPECT_EQ(item->GetState(), 3);
    EXPECT_FALSE(item->IsBusy());
    EXPECT_EQ(item->GetWorkDone(), 0.0f);
    EXPECT_EQ(item->GetReward()[ResourceVector::Food], 20);
    item->SetPos({100, 100});
    EXPECT_FALSE(item->HitTest({100, 100}));
    ResetBatch();
    item->Draw();
    EXPECT_EQ(VertexCount(), 0);
    host.editor = true; // the editor shows collected items
    item->Draw();
    EXPECT_EQ(VertexCount(), 6);

    cItem* half = Item(u"wood");
    half->Update();
    EXPECT_FALSE(half->Work(0.004f));
    host.editor = false;
    ResetBatch();
    half->Draw(); // not drawn once half the work is done
    EXPECT_EQ(VertexCount(), 6);
    EXPECT_FALSE(half->Work(0.0015f));
    ResetBatch();
    half->Draw();
    EXPECT_EQ(VertexCount(), 0);
}

TEST_F(Items, HitOnlyWhileAPlaceIsFree) {
    cItem* item = Item(u"wood");
    item->SetPos({100, 100});
    item->Update();
    EXPECT_TRUE(item->HitTest({110, 110}));
    EXPECT_FALSE(item->HitTest({120, 100})); // on the border
    item->SetBusy(true);
    EXPECT_FALSE(item->HitTest({110, 110}));
}

TEST_F(Items, BonusBobsAndGlowsInPlace) {
    cItem* bonus = Item(u"bonus_money");
    bonus->SetPos({200, 200});
    const float y0 = bonus->GetBounds().y;
    for (int i = 0; i < 5; ++i)
        bonus->Update();
    EXPECT_FLOAT_EQ(bonus->GetBounds().y, y0 + 3.0f * std::sin(0.5f));
    ResetBatch();
    bonus->Draw();
    ASSERT_EQ(VertexCount(), 12);
    EXPECT_FLOAT_EQ(Vertices()[0].y, y0 + 3.0f * std::sin(0.5f)); // the icon bobs, unfloored
    EXPECT_EQ(Vertices()[6].x, 168.0f);                           // the 64 x 64 glow stays centred
    EXPECT_EQ(Vertices()[6].y, 168.0f);

    // The phase wraps to 0 on reaching two pi: 63 steps.
    for (int i = 5; i < 63; ++i)
        bonus->Update();
    EXPECT_EQ(bonus->GetBounds().y, y0);

    GetTextureInfoRegistry()[cString(u"bonus")].reset();
    cItem* plain = Item(u"bonus_money");
    plain->Update();
    ResetBatch();
    plain->Draw();
    EXPECT_EQ(VertexCount(), 6); // a missing glow only drops the glow
}

TEST_F(Items, HintShowsTextAndProfit) {
    SetLocaleText(u"food", u"Food pack");
    SetLocaleText(u"Profit", u"Profit: ");
    cString amounts;
    ResourceVector food;
    food[ResourceVector::Food] = 20;
    FormatResources(amounts, food, true);
    EXPECT_EQ(Item(u"food")->GetHint(), cString(u"Food pack\nProfit: ") + amounts + u"\n");
    EXPECT_EQ(Item(u"dynamite")->GetHint(), u"");
    SetLocaleText(u"dynamite", u"Boom");
    EXPECT_EQ(Item(u"dynamite")->GetHint(), u"Boom\n");
}

} // namespace
