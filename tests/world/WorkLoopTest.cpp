#include "world/WorkLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 30.0f;

// The frame after every step; one frame per step at 30 fps.
std::vector<int> Frames(cWorkLoop& loop, int steps) {
    std::vector<int> out;
    for (int i = 0; i < steps; ++i) {
        loop.Step(kStep);
        out.push_back(loop.GetFrame());
    }
    return out;
}

std::vector<int> Range(int from, int to) {
    std::vector<int> out;
    for (int i = from; i <= to; ++i)
        out.push_back(i);
    return out;
}

std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

struct LoopCase {
    int a, b, d;
    int loopFirst, loopLast; // frames the loop cycles through
    int tailLast;            // frame kept once the tail ran
};

class WorkLoopCycles : public ::testing::TestWithParam<LoopCase> {};

TEST_P(WorkLoopCycles, LeadInOnceThenCyclesThenTailHoldsItsLastFrame) {
    const LoopCase& c = GetParam();
    cWorkLoop loop;
    loop.Start(c.a, c.b, c.d, 30.0f);
    ASSERT_EQ(loop.GetState(), cWorkLoop::LeadIn);
    EXPECT_EQ(loop.GetFrame(), 0);

    // Lead-in 1 .. a - 1 after frame 0, then two full cycles of the loop.
    const std::vector<int> cycle = Range(c.loopFirst, c.loopLast);
    std::vector<int> expected = Concat(Range(1, c.loopFirst - 1), Concat(cycle, cycle));
    EXPECT_EQ(Frames(loop, static_cast<int>(expected.size())), expected);
    EXPECT_EQ(loop.GetState(), cWorkLoop::Looping);

    loop.BeginTail();
    EXPECT_EQ(loop.GetFrame(), c.loopLast + 1);
    std::vector<int> tail = Range(c.loopLast + 2, c.tailLast);
    tail.push_back(c.tailLast); // the step that reaches the end keeps the last frame
    tail.push_back(c.tailLast);
    EXPECT_EQ(Frames(loop, static_cast<int>(tail.size())), tail);
    EXPECT_EQ(loop.GetState(), cWorkLoop::TailDone);
}

INSTANTIATE_TEST_SUITE_P(Loops, WorkLoopCycles,
                         ::testing::Values(LoopCase{2, 12, 3, 2, 12, 16}, LoopCase{5, 12, 4, 5, 15, 20}));

TEST(WorkLoop, AdvancesAtMostOneFramePerStepAtTheAnimationsRate) {
    cWorkLoop slow;
    slow.Start(2, 12, 3, 9.0f); // one frame every 3 1/3 steps
    EXPECT_EQ(Frames(slow, 8), (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2}));

    cWorkLoop fast;
    fast.Start(2, 12, 3, 120.0f); // faster than the step: still one frame a step
    EXPECT_EQ(Frames(fast, 3), (std::vector<int>{1, 2, 3}));
}

TEST(WorkLoop, AnAnimationWithoutRateLeavesTheLoopOff) {
    for (float fps : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        cWorkLoop loop;
        loop.Start(2, 12, 3, fps);
        EXPECT_FALSE(loop.IsOn()) << fps;
        loop.Step(kStep);
        loop.BeginTail();
        EXPECT_EQ(loop.GetState(), cWorkLoop::Off) << fps;
        EXPECT_EQ(loop.GetFrame(), 0) << fps;
    }
}

TEST(WorkLoop, StopSwitchesOffAtFrameZero) {
    cWorkLoop loop;
    loop.Start(5, 12, 4, 30.0f);
    Frames(loop, 7);
    loop.Stop();
    EXPECT_FALSE(loop.IsOn());
    EXPECT_EQ(loop.GetFrame(), 0);
    loop.Step(kStep);
    EXPECT_EQ(loop.GetFrame(), 0);
}
