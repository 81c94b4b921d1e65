/*
 * Exercises a level's goal list from filling it to showing it as text. The fixture gives each test
 * an empty list; tests put goals in with AddGoal, feed events through CountGoalProgress, which
 * returns the index of the goal it credited or -1, then read the outcome through the done checks
 * and FormatGoal. The locale table has to exist before the texts are set, and it is destroyed
 * after each test.
 */
#include "game/LevelGoals.h"

#include "engine/base/Locale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LevelGoals : public ::testing::Test {
protected:
    void SetUp() override {
        CreateLocaleTable();
        SetLocaleText(cString(u"House00_3"), cString(u"Build houses"));
        SetLocaleText(cString(u"TaskDone"), cString(u"done"));
        SetLocaleText(cString(u"TaskRemain"), cString(u"left"));
    }
    void TearDown() override { DestroyLocaleTable(); }

    std::string Text(int32_t index, bool progress) {
        // Starts with junk so that an index out of range passes only if FormatGoal really empties
        // the string.
        cString out(u"stale");
        FormatGoal(goals, out, index, progress);
        return out.ToUtf8();
    }

    LevelGoalList goals;
};

} // namespace

TEST_F(LevelGoals, FirstOpenMatchIsFilledBeforeTheNext) {
    // Both goals match the same event and need 2 and 1, so three events return 0, 0, 1 and a
    // fourth returns -1.
    AddGoal(0x8, goals, cString(u"A"), cString(u"house00"), 2, eGoalKind::Build);
    AddGoal(0x8, goals, cString(u"B"), cString(u"house00"), 1, eGoalKind::Build);
    EXPECT_EQ(CountGoalProgress(goals, 0x8, cString(u"house00"), eGoalKind::Build), 0);
    EXPECT_FALSE(IsGoalDone(goals, 0));
    EXPECT_EQ(CountGoalProgress(goals, 0x8, cString(u"house00"), eGoalKind::Build), 0);
    EXPECT_TRUE(IsGoalDone(goals, 0));
    EXPECT_FALSE(AreGoalsDone(goals));
    EXPECT_EQ(CountGoalProgress(goals, 0x8, cString(u"house00"), eGoalKind::Build), 1);
    EXPECT_TRUE(AreGoalsDone(goals));
    // Every goal full: nothing counts, nothing overflows.
    EXPECT_EQ(CountGoalProgress(goals, 0x8, cString(u"house00"), eGoalKind::Build), -1);
    EXPECT_EQ(goals[0].done, 2);
    EXPECT_EQ(goals[1].done, 1);
}

// An event that differs from the goal under test in a single field. The mask 0x2 | 0x2000 includes
// the goal's 0x2 and must still miss, so masks are compared for equality, not overlap.
struct Miss {
    const char* what;
    uint32_t mask;
    const char16_t* kind;
    eGoalKind goalKind;
};

TEST_F(LevelGoals, EventsThatDoNotMatchCountNothing) {
    AddGoal(0x2, goals, cString(u"Worker_3"), cString(u"in_barrier"), 3, eGoalKind::Save);
    const Miss misses[] = {
        {"a person's mask is not the worker's", 0x2000, u"in_barrier", eGoalKind::Save},
        {"a group that holds the mask", 0x2 | 0x2000, u"in_barrier", eGoalKind::Save},
        {"another kind of progress", 0x2, u"in_barrier", eGoalKind::Collect},
        {"another kind name", 0x2, u"in_barrier2", eGoalKind::Save},
        {"kind names are case-sensitive", 0x2, u"In_barrier", eGoalKind::Save},
    };
    for (const Miss& m : misses) {
        EXPECT_EQ(CountGoalProgress(goals, m.mask, cString(m.kind), m.goalKind), -1) << m.what;
    }
    // The -1 results alone would not reveal a count raised on a miss.
    EXPECT_EQ(goals[0].done, 0);
}

TEST_F(LevelGoals, GoalKindZeroAcceptsAnyProgress) {
    // Needs 2, so the second event cannot be turned away because the goal is full.
    AddGoal(0x20, goals, cString(u"Picture_2"), cString(u"picture"), 2, eGoalKind::Any);
    EXPECT_EQ(CountGoalProgress(goals, 0x20, cString(u"picture"), eGoalKind::Collect), 0);
    EXPECT_EQ(CountGoalProgress(goals, 0x20, cString(u"picture"), eGoalKind::Fire), 0);
}

TEST_F(LevelGoals, EmptyListIsDoneAndIndexesOutOfRangeAreNot) {
    EXPECT_TRUE(AreGoalsDone(goals));
    EXPECT_FALSE(IsGoalDone(goals, 0));
    AddGoal(0x8, goals, cString(u"House00_3"), cString(u"house00"), 3, eGoalKind::Build);
    // With one goal only index 0 is valid; -1 and 1 lie just outside on either side.
    EXPECT_FALSE(IsGoalDone(goals, -1));
    EXPECT_FALSE(IsGoalDone(goals, 1));
    EXPECT_EQ(Text(1, true), "");
    EXPECT_EQ(Text(-1, false), "");
    ClearGoals(goals);
    EXPECT_TRUE(goals.empty());
}

TEST_F(LevelGoals, FormatWithAndWithoutProgress) {
    AddGoal(0x8, goals, cString(u"House00_3"), cString(u"house00"), 3, eGoalKind::Build);
    EXPECT_EQ(Text(0, false), "Build houses");
    // The number is what remains, not what is done: 3 - 0 = 3, then 3 - 1 = 2 after one event.
    EXPECT_EQ(Text(0, true), "Build houses (left 3)");
    CountGoalProgress(goals, 0x8, cString(u"house00"), eGoalKind::Build);
    EXPECT_EQ(Text(0, true), "Build houses (left 2)");
    CountGoalProgress(goals, 0x8, cString(u"house00"), eGoalKind::Build);
    CountGoalProgress(goals, 0x8, cString(u"house00"), eGoalKind::Build);
    EXPECT_EQ(Text(0, true), "^00FF00FFBuild houses (done)^^");
    EXPECT_EQ(Text(0, false), "Build houses");
}
