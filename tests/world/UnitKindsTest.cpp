/*
 * Checks three lookups that turn a kind name, or a target mask with a kind name, into the looks,
 * prices and work settings of a unit. Each lookup has a row type, one parameterised test and a
 * table: a row holds the input first and the expected answer after it, and the test makes one call
 * and compares field by field. The rows share no state and can run in any order. Names that the
 * barrier and building lookups don't know give empty looks, zero prices and a work amount of 1, so
 * callers get a usable answer and no error.
 */
#include "world/UnitKinds.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Rows hold plain char text, so names are compared as UTF-8, which also makes a failure readable.
std::string N(const cString& s) {
    return s.ToUtf8();
}
} // namespace

struct BarrierRow {
    const char16_t* kind;
    const char* life;
    // Empty where the kind leaves nothing behind; in this table only the bridges have a second
    // look.
    const char* death;
    bool extended;
    ResourceVector cost, reward;
    float amount;
    bool tall;
};

class BarrierKinds : public ::testing::TestWithParam<BarrierRow> {};

TEST_P(BarrierKinds, KindGivesLookPriceRewardAndWork) {
    const BarrierRow& r = GetParam();
    const BarrierKindSpec s = FindBarrierKind(cString(r.kind));
    EXPECT_EQ(N(s.life), r.life);
    EXPECT_EQ(N(s.death), r.death);
    EXPECT_EQ(s.extended, r.extended);
    EXPECT_EQ(s.cost, r.cost);
    EXPECT_EQ(s.reward, r.reward);
    // Compared exactly, so a row must hold the same float literal as the lookup.
    EXPECT_EQ(s.workAmount, r.amount);
    EXPECT_EQ(s.tallHighlight, r.tall);
}

// The road rule goes by length and by the two ends of the name: "roadxy_br" passes although its
// middle isn't a number, while eight or ten letters fail. road01_br keeps its own look, so it has
// to be told apart before the general rule applies. Bridges are named after the finished bridge:
// the first look adds "_br" and the second is the name itself.
INSTANTIATE_TEST_SUITE_P(
    Table, BarrierKinds,
    ::testing::Values(
        BarrierRow{u"tree00", "tree00", "", false, {0, 10, 0, 0}, {20, 0, 0, 0}, 3.4f, false},
        BarrierRow{u"stone00", "stone00", "", false, {0, 50, 50, 0}, {}, 4.0f, false},
        BarrierRow{u"stone_big00", "stone_big00", "", false, {0, 100, 100, 0}, {}, 8.0f, false},
        BarrierRow{u"road01_br", "road01_br", "", false, {20, 20, 0, 0}, {}, 3.6f, false},
        // every other nine-letter "road.._br" borrows the first road's look
        BarrierRow{u"road00_br", "road00_br", "", false, {20, 20, 0, 0}, {}, 3.6f, false},
        BarrierRow{u"road07_br", "road00_br", "", false, {20, 20, 0, 0}, {}, 3.6f, false},
        BarrierRow{u"roadxy_br", "road00_br", "", false, {20, 20, 0, 0}, {}, 3.6f, false},
        // other lengths are unknown kinds
        BarrierRow{u"road1_br", "", "", false, {}, {}, 1.0f, false},
        BarrierRow{u"road001_br", "", "", false, {}, {}, 1.0f, false},
        BarrierRow{u"new_road00_br", "new_road00_br", "", true, {20, 20, 0, 0}, {}, 3.6f, true},
        BarrierRow{u"new_road01_br", "new_road01_br", "", true, {20, 20, 0, 0}, {}, 3.6f, false},
        BarrierRow{
            u"bridge_wood00", "bridge_wood00_br", "bridge_wood00", false, {50, 50, 0, 0}, {}, 4.8f, true},
        BarrierRow{
            u"bridge_wood01", "bridge_wood01_br", "bridge_wood01", false, {50, 50, 0, 0}, {}, 4.8f, true},
        BarrierRow{
            u"bridge_auto01", "bridge_auto01_br", "bridge_auto01", false, {100, 100, 0, 0}, {}, 5.6f, true},
        // whole names, case-sensitive
        BarrierRow{u"Tree00", "", "", false, {}, {}, 1.0f, false},
        BarrierRow{u"tree001", "", "", false, {}, {}, 1.0f, false},
        BarrierRow{u"", "", "", false, {}, {}, 1.0f, false}));

struct BuildRow {
    const char16_t* kind;
    // The look before the repair, the kind with "_br" added; the look afterwards is the kind
    // itself.
    const char* broken;
    const char* life;
    bool extended;
    ResourceVector cost, profit;
    float amount;
};

class BuildKinds : public ::testing::TestWithParam<BuildRow> {};

TEST_P(BuildKinds, KindGivesLookPriceProfitAndWork) {
    const BuildRow& r = GetParam();
    const BuildKindSpec s = FindBuildKind(cString(r.kind));
    EXPECT_EQ(N(s.broken), r.broken);
    EXPECT_EQ(N(s.life), r.life);
    EXPECT_EQ(s.extended, r.extended);
    EXPECT_EQ(s.cost, r.cost);
    EXPECT_EQ(s.profit, r.profit);
    EXPECT_EQ(s.workAmount, r.amount);
}

// Each of the four buildings yields 10 of a different resource: the sawmill the first, the burger
// house the second, the house the third and the tower the fourth. There is no rule by prefix here,
// so "house01" is as unknown as the capitalised "House00".
INSTANTIATE_TEST_SUITE_P(
    Table, BuildKinds,
    ::testing::Values(
        BuildRow{u"house00", "house00_br", "house00", false, {60, 0, 0, 0}, {0, 0, 10, 0}, 4.5f},
        BuildRow{u"burger00", "burger00_br", "burger00", false, {40, 0, 0, 0}, {0, 10, 0, 0}, 4.5f},
        BuildRow{u"sawmill00", "sawmill00_br", "sawmill00", false, {20, 0, 0, 0}, {10, 0, 0, 0}, 4.5f},
        BuildRow{u"tower00", "tower00_br", "tower00", true, {70, 0, 0, 0}, {0, 0, 0, 10}, 4.5f},
        BuildRow{u"house01", "", "", false, {}, {}, 1.0f},
        BuildRow{u"House00", "", "", false, {}, {}, 1.0f}));

struct SetupRow {
    uint32_t mask;
    const char16_t* kind;
    const char16_t* animation; // null: the current animation stays
    bool loop;
    // Compared only when loop is true; the zeros in the other rows are fillers and expect nothing.
    int a, b, d;
    int sound;
    float repeat;
};

class WorkSetups : public ::testing::TestWithParam<SetupRow> {};

TEST_P(WorkSetups, TargetPicksAnimationLoopAndSound) {
    const SetupRow& r = GetParam();
    const WorkSetup s = FindWorkSetup(r.mask, cString(r.kind));
    // A string can't be built from a null pointer, so null becomes "(keep)". Comparing the raw
    // pointers would compare addresses and not the text.
    auto name = [](const char16_t* n) {
        return n == nullptr ? std::u16string(u"(keep)") : std::u16string(n);
    };
    EXPECT_EQ(name(s.animation), name(r.animation));
    EXPECT_EQ(s.loop, r.loop);
    if (r.loop) {
        EXPECT_EQ(s.a, r.a);
        EXPECT_EQ(s.b, r.b);
        EXPECT_EQ(s.d, r.d);
    }
    EXPECT_EQ(s.sound, r.sound);
    EXPECT_EQ(s.repeat, r.repeat);
}

// The mask picks the group and the kind decides within it: under 0x4 a stone, a tree, a road and a
// bridge all differ. The same avalanche00 keeps its animation under 0x4 but gathers under 0x100.
// Keeping the animation (null) is not the fallback: a target that matches nothing, such as mask 0
// with an empty kind, gets "run".
INSTANTIATE_TEST_SUITE_P(
    Table, WorkSetups,
    ::testing::Values(SetupRow{0x20, u"food00", nullptr, false, 0, 0, 0, 7, 0.0f},
                      SetupRow{0x4, u"stone_big00", u"pick", true, 2, 12, 3, 4, 0.526f},
                      SetupRow{0x4, u"tree00", u"wood", true, 5, 12, 4, 5, 0.526f},
                      SetupRow{0x4, u"road00_br", u"srepair", true, 5, 12, 4, 6, 0.517f},
                      SetupRow{0x4, u"new_road01_br", u"srepair", true, 5, 12, 4, 6, 0.517f},
                      SetupRow{0x4, u"bridge_auto00", u"srepair", true, 5, 12, 4, 2, 0.517f},
                      SetupRow{0x4, u"avalanche00", nullptr, false, 0, 0, 0, -1, 0.0f},
                      SetupRow{0x100, u"avalanche00", u"gather", false, 0, 0, 0, 7, 0.5f},
                      // the heliport's row comes before the other buildings'
                      SetupRow{0x800, u"heliport", u"srepair", true, 5, 12, 4, 2, 0.517f},
                      SetupRow{0x8, u"house00", u"repair", true, 2, 12, 3, 2, 0.5f},
                      SetupRow{0x20000, u"seaport", u"repair", true, 2, 12, 3, 2, 0.5f},
                      SetupRow{0x200000, u"tunnelbuild00", u"repair", true, 2, 12, 3, 2, 0.5f},
                      SetupRow{0x1000000, u"hospital", u"repair", true, 2, 12, 3, 2, 0.5f},
                      SetupRow{0x40, u"base00", u"run", false, 0, 0, 0, -1, 0.0f},
                      SetupRow{0, u"", u"run", false, 0, 0, 0, -1, 0.0f}));
