// Garden items: the price of the whole kind name and the look it names, whether the bank covers
// the price (a negative bank covers nothing), the fades of the tint by purchase state, the
// pointer only while unbought, the hint, and the progress record through the change hook.

#include "tests/world/WorldSupport.h"

#include "world/Achieve.h"

#include "engine/base/Locale.h"
#include "engine/io/BitStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts the hook's calls.
class CountingAchieve : public cAchieve {
public:
    using cAchieve::cAchieve;
    // Records the call before passing it on, so the base class still decides the result.
    bool OnJobChange(int32_t oldJob, int32_t newJob) override {
        changes.push_back({oldJob, newJob});
        return cAchieve::OnJobChange(oldJob, newJob);
    }
    std::vector<std::pair<int32_t, int32_t>> changes;
};

class Achieve : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // The first two numbers are the offset of the position inside the look and the last two
        // its size. An item at (100, 200) therefore covers 80 to 120 across and 185 to 215 down.
        // Only kind 019 gets an area, so other kinds have no bounds in these tests.
        AreaEx(u"achieve030_019", {{20, 15, 0, 0, 0.1f, 0.1f, 40, 30}}, 0);
    }
    CountingAchieve* Item(const char16_t* kind = u"019") {
        CountingAchieve* item = host.Add<CountingAchieve>();
        item->SetKind(cString(kind));
        item->SetPosXY(100.0f, 200.0f);
        return item;
    }
    // Alpha is the top byte of the colour; the three bytes below it are the tint.
    static uint32_t Alpha(const cObject& o) { return o.GetColour() >> 24; }
};

TEST_F(Achieve, PriceFollowsTheWholeKindName) {
    struct Case {
        const char16_t* kind;
        uint32_t price;
    };
    // "01" and "0190" are near misses: neither a prefix nor a longer name may find a price, and an
    // unknown kind costs 0.
    const Case cases[] = {{u"000", 30000}, {u"005", 50000}, {u"011", 15000}, {u"019", 1000},
                          {u"020", 30000}, {u"01", 0},      {u"0190", 0},    {u"", 0}};
    for (const Case& c : cases) {
        cAchieve* item = Item(c.kind);
        EXPECT_EQ(item->GetPrice(), c.price) << Narrow(std::u16string(c.kind));
    }
}

TEST_F(Achieve, TheKindNamesTheLook) {
    cAchieve* item = Item();
    const QuadRect b = item->GetBounds();
    EXPECT_EQ(b.x, 80.0f);
    EXPECT_EQ(b.y, 185.0f);
    EXPECT_EQ(b.w, 40.0f);
    EXPECT_EQ(item->GetSelectRect().h, 30.0f);
    EXPECT_EQ(Item(u"018")->GetBounds().w, 0.0f) << "no area, no look";
}

TEST_F(Achieve, TheBankCoversThePriceSigned) {
    struct Case {
        int32_t bank;
        const char16_t* kind;
        int available;
    };
    // The compare must be signed: as an unsigned number a bank of -5 would be above 4 billion and
    // cover everything. Unknown kinds cost 0, which a bank of 0 covers but -5 does not. INT32_MIN
    // would overflow if a price were subtracted from it.
    const Case cases[] = {
        {1000, u"019", 1}, {999, u"019", 0}, {50000, u"005", 1},     {-5, u"019", 0},
        {-5, u"zzz", 0},   {0, u"zzz", 1},   {INT32_MIN, u"019", 0},
    };
    for (const Case& c : cases) {
        garden->bank = c.bank;
        EXPECT_EQ(Item(c.kind)->IsAvailable(), c.available)
            << c.bank << " " << Narrow(std::u16string(c.kind));
    }
}

TEST_F(Achieve, BoughtItemFadesInOverFiftyStepsThenStays) {
    CountingAchieve* item = Item();
    item->SetColour(0x00FFFFFF);
    item->SetJob(cAchieve::FadingIn);
    // Each step adds 5, so 50 steps give 250 and the state has not changed yet. The 51st reaches
    // 255 and moves the item on to Bought.
    for (int i = 0; i < 50; ++i)
        item->Update();
    EXPECT_EQ(item->GetColour(), 0xFAFFFFFFu) << "alpha 250";
    EXPECT_EQ(item->GetJob(), cAchieve::FadingIn);
    item->Update();
    EXPECT_EQ(item->GetJob(), cAchieve::Bought);
    EXPECT_EQ(item->GetColour(), 0xFFFFFFFFu);
    // A bought item is set back to full colour by each step, so a tint changed from outside lasts
    // only until the next update.
    item->SetColour(0x10FFFFFF);
    item->Update();
    EXPECT_EQ(item->GetColour(), 0xFFFFFFFFu);
}

TEST_F(Achieve, UnboughtItemPreviewsUnderThePointerAndFadesAway) {
    cAchieve* item = Item();
    item->SetColour(0x00FFFFFF);
    host.hovered = item;
    std::vector<uint32_t> alphas;
    // The preview gains 10 a step: 190 after the 19th update, 200 after the 20th, and the 21st
    // shows that it stops there.
    for (int i = 0; i < 21; ++i) {
        item->Update();
        alphas.push_back(Alpha(*item));
    }
    EXPECT_EQ(alphas[18], 190u);
    EXPECT_EQ(alphas[19], 200u) << "200 in 20 steps";
    EXPECT_EQ(alphas[20], 200u);
    EXPECT_EQ(item->GetColour() & 0xFFFFFFu, 0xFFFFFFu);
    host.hovered = nullptr;
    item->Update();
    EXPECT_EQ(Alpha(*item), 190u);
    // Taking 10 from an alpha of 9 would wrap round in unsigned arithmetic and flash the item to
    // nearly full.
    item->SetColour(0x09FFFFFF);
    item->Update();
    EXPECT_EQ(Alpha(*item), 0u) << "below 10 goes to 0, never round";
    item->Update();
    EXPECT_EQ(Alpha(*item), 0u);
}

TEST_F(Achieve, IntroPendingOrEditorShowsEveryItemWhole) {
    // Pass 0 sets only the pending intro and pass 1 only the editor, so each is shown to be enough
    // alone. The item turns whole in one step, without a fade, and its purchase state stays as it
    // was.
    for (int pass = 0; pass < 2; ++pass) {
        cAchieve* item = Item();
        item->SetColour(0x00FFFFFF);
        garden->introPending = pass == 0;
        host.editor = pass == 1;
        item->Update();
        EXPECT_EQ(item->GetColour(), 0xFFFFFFFFu) << pass;
        EXPECT_EQ(item->GetJob(), cAchieve::NotBought);
    }
}

TEST_F(Achieve, PointerAndHintOnlyWhileUnbought) {
    SetLocaleText(cString(u"Achieve019"), cString(u"Gnome"));
    cAchieve* item = Item();
    EXPECT_TRUE(item->HitTest({100.0f, 200.0f}));
    // The left edge is at 100 - 20 = 80, and a point exactly on it does not count.
    EXPECT_FALSE(item->HitTest({80.0f, 200.0f})) << "the border is outside";
    EXPECT_EQ(Narrow(item->GetHint().Text()), "Gnome");
    // The item stops answering the pointer as soon as the fade starts, not when it ends.
    for (int32_t job : {cAchieve::FadingIn, cAchieve::Bought}) {
        item->SetJob(job);
        EXPECT_FALSE(item->HitTest({100.0f, 200.0f})) << job;
        EXPECT_TRUE(item->GetHint().IsEmpty()) << job;
    }
}

TEST_F(Achieve, ProgressRecordGoesThroughTheHookOnlyOnAChange) {
    CountingAchieve* item = Item();
    cBitStream out;
    item->SetJob(cAchieve::Bought);
    ASSERT_TRUE(item->SaveProgress(out));
    // The record is the state alone, in four bytes with the low byte first; Bought is 2.
    ASSERT_EQ(out.SizeBytes(), 4u);
    EXPECT_EQ(out.Data()[0], 2);

    CountingAchieve* fresh = Item();
    cBitStream in;
    in.SetData(out.Data(), out.SizeBytes());
    ASSERT_TRUE(fresh->LoadProgress(in, 1));
    EXPECT_EQ(fresh->GetJob(), cAchieve::Bought);
    ASSERT_EQ(fresh->changes.size(), 1u);
    EXPECT_EQ(fresh->changes[0], (std::pair<int32_t, int32_t>{0, 2}));
    // The same bytes are handed over again for a second load. This time the item already holds
    // state 2, so the count of changes must stay at one.
    in.SetData(out.Data(), out.SizeBytes());
    fresh->LoadProgress(in, 1);
    EXPECT_EQ(fresh->changes.size(), 1u) << "the state already held calls no hook";
}

} // namespace
