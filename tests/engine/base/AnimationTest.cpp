/*
 * Drives a frame stepper, a float and an integer tween, and a few value helpers with fixed time
 * steps, then compares return values and public fields. For the stepper, Start sets mode, frame
 * count and rate, and Step turns elapsed seconds into whole frames, moves the frame by them and
 * returns how many. For the tweens, speed is set before SetTarget, which derives the duration that
 * later Step calls use up. Tests write fields such as frame and direction directly to reach states
 * that Start alone does not produce.
 */
#include "engine/base/Animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// At 10 frames per second, 0.25 s holds two whole frames. The second step asks for more than the
// one frame left, so the frame is held at 3, the last index of 4; the count is only required to be
// positive.
TEST(FrameStepper, OnceForwardStopsOnLastFrame) {
    cFrameStepper s;
    s.Start(cFrameStepper::OnceForward, 4, 10.0f);
    EXPECT_EQ(s.Step(0.25f), 2);
    EXPECT_EQ(s.frame, 2);
    EXPECT_GT(s.Step(0.25f), 0);
    EXPECT_EQ(s.frame, 3);
    EXPECT_EQ(s.mode, cFrameStepper::Stopped);
    EXPECT_EQ(s.accumulator, 0.0f);
    EXPECT_EQ(s.Step(1.0f), 0);
}

TEST(FrameStepper, BackwardModes) {
    cFrameStepper s;
    s.Start(cFrameStepper::LoopBackward, 4, 10.0f);
    EXPECT_EQ(s.frame, 3);
    EXPECT_EQ(s.direction, -1);
    s.frame = 1;
    EXPECT_EQ(s.Step(5 * s.secondsPerFrame), 5);
    EXPECT_EQ(s.frame, 0); // 1 - 5 = -4 wraps to 0

    // Starts on frame 3; two frames per step give 3 to 1, then the second step would pass 0 and is
    // stopped there.
    s.Start(cFrameStepper::OnceBackward, 4, 10.0f);
    s.Step(0.25f);
    EXPECT_EQ(s.frame, 1);
    s.Step(0.25f);
    EXPECT_EQ(s.frame, 0);
    EXPECT_EQ(s.mode, cFrameStepper::Stopped);

    s.Start(cFrameStepper::LoopForward, 3, 10.0f);
    s.Step(0.45f);
    EXPECT_EQ(s.frame, 1); // 4 frames on from 0
}

// An end frame shows once per turn, so three frames repeat every 2 * (3 - 1) = 4 steps and eight
// steps make two full cycles.
TEST(FrameStepper, PingPongVisitsBothEnds) {
    cFrameStepper s;
    s.Start(cFrameStepper::PingPong, 3, 1.0f);
    std::vector<int> seen{s.frame};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(s.Step(1.0f), 1);
        seen.push_back(s.frame);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 1, 0, 1, 2, 1, 0}));
}

TEST(FrameStepper, PingPongEnteredAtAnEndFacingOutwardsTurnsRound) {
    struct Case {
        int32_t startMode;
        int32_t count;
        std::vector<int> expected;
    } cases[] = {
        // backward start: last frame, direction -1, then switched to ping-pong without restart
        {cFrameStepper::LoopBackward, 4, {2, 1, 0, 1, 2, 3}},
        // forward start at frame 0 with direction forced outwards
        {cFrameStepper::LoopForward, 3, {1, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        cFrameStepper s;
        s.Start(c.startMode, c.count, 1.0f);
        if (c.startMode == cFrameStepper::LoopForward)
            s.direction = -1;
        // Passing false keeps the current frame and direction, which is the state under test; a
        // restart would replace both.
        s.SetMode(cFrameStepper::PingPong, false);
        std::vector<int> seen;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            s.Step(1.0f);
            ASSERT_GE(s.frame, 0);
            ASSERT_LT(s.frame, c.count);
            seen.push_back(s.frame);
        }
        EXPECT_EQ(seen, c.expected);
    }
    // a frame outside the range (a damaged record) is clamped, never kept
    cFrameStepper s;
    s.Start(cFrameStepper::PingPong, 3, 1.0f);
    // 9 is brought down to 2, the last valid frame; the direction points outwards there, so the
    // step turns round and lands on 1.
    s.frame = 9;
    s.Step(1.0f);
    EXPECT_EQ(s.frame, 1);
}

TEST(FrameStepper, DegenerateInputsNeverAdvance) {
    cFrameStepper one;
    one.Start(cFrameStepper::LoopForward, 1, 10.0f);
    EXPECT_EQ(one.Step(5.0f), 0);
    EXPECT_EQ(one.frame, 0);
    EXPECT_EQ(one.accumulator, 0.0f);

    // None of these rates gives a usable frame duration. NaN needs its own case because it
    // compares false with everything, so a check for "less than or equal to zero" would let it
    // through.
    const float rates[] = {0.0f, -5.0f, std::nanf("")};
    for (float fps : rates) {
        cFrameStepper s;
        s.Start(cFrameStepper::LoopForward, 4, fps);
        EXPECT_EQ(s.Step(1.0f), 0) << fps;
        EXPECT_EQ(s.frame, 0);
    }
    cFrameStepper s;
    s.Start(cFrameStepper::LoopForward, 4, 10.0f);
    EXPECT_EQ(s.Step(std::nanf("")), 0);

    // a huge step stays in range and costs no time
    cFrameStepper p;
    p.Start(cFrameStepper::PingPong, 5, 30.0f);
    // At 30 frames per second this is about 3e13 frames, more than an int32_t holds, so only the
    // range of the resulting frame is checked.
    p.Step(1e12f);
    EXPECT_GE(p.frame, 0);
    EXPECT_LT(p.frame, 5);
    cFrameStepper f;
    f.Start(cFrameStepper::LoopForward, 7, 30.0f);
    f.Step(std::numeric_limits<float>::max());
    EXPECT_GE(f.frame, 0);
    EXPECT_LT(f.frame, 7);
}

TEST(FrameStepper, SetModeRules) {
    cFrameStepper s;
    s.Start(cFrameStepper::LoopForward, 5, 10.0f);
    s.Step(0.25f);
    s.SetMode(7, true); // stored, nothing else
    EXPECT_EQ(s.mode, 7);
    EXPECT_EQ(s.frame, 2);
    s.SetMode(cFrameStepper::OnceBackward, true);
    EXPECT_EQ(s.frame, 4);
    EXPECT_EQ(s.direction, -1);
    // Stopping without restart freezes the picture on the current frame; with restart it goes back
    // to frame 0.
    s.SetMode(cFrameStepper::Stopped, false);
    EXPECT_EQ(s.frame, 4);
    s.SetMode(cFrameStepper::Stopped, true);
    EXPECT_EQ(s.frame, 0);
}

TEST(Tween, FloatMovesAndReaches) {
    cTween t;
    t.speed = 5.0f;
    t.SetTarget(10.0f);
    EXPECT_FLOAT_EQ(t.duration, 2.0f);
    std::vector<int> answers;
    for (int i = 0; i < 5; ++i)
        answers.push_back(t.Step(0.5f));
    // Step answers 1 while moving, 2 on the one step that reaches the target, and 0 once idle. A
    // distance of 10 at speed 5 takes 2 s, so the fourth half second arrives.
    EXPECT_EQ(answers, (std::vector<int>{1, 1, 1, 2, 0}));
    EXPECT_EQ(t.current, 10.0f);
    t.SetTarget(5.0f);
    t.Step(0.5f);
    EXPECT_FLOAT_EQ(t.current, 7.5f);
}

TEST(Tween, NoMovementAnswersIdleAtOnce) {
    cTween fresh;
    EXPECT_EQ(fresh.Step(0.1f), 0);

    // In order: target equal to the start, zero, negative and NaN speed, and a move of about 1e-9
    // s that counts as no time at all. In each case SetTarget itself puts current on the target,
    // so no Step ever answers 2.
    struct Case {
        float speed, target;
    } cases[] = {{2.0f, 0.0f}, {0.0f, 3.0f}, {-1.0f, 3.0f}, {std::nanf(""), 3.0f}, {1e9f, 1.0f}};
    for (const Case& c : cases) {
        cTween t;
        t.speed = c.speed;
        t.SetTarget(c.target);
        EXPECT_EQ(t.duration, 0.0f);
        EXPECT_FALSE(std::isnan(t.current));
        EXPECT_EQ(t.current, c.target);
        EXPECT_EQ(t.Step(0.1f), 0) << c.speed;
    }
}

TEST(Tween, IntegerTruncatesAndRestartsOnSpeed) {
    cIntTween t;
    t.speed = 3.0f;
    t.SetTarget(10);
    EXPECT_EQ(t.Step(1.0f), 1);
    EXPECT_EQ(t.current, 3);
    // A new speed restarts the move from the current value: 7 units remain at speed 7, so the rest
    // takes 1 s.
    t.SetSpeed(7.0f);
    EXPECT_EQ(t.from, 3);
    EXPECT_EQ(t.Step(0.5f), 1);
    EXPECT_EQ(t.current, 6); // 3 + 7 * 0.5 = 6.5 truncated
    EXPECT_EQ(t.Step(1.0f), 2);
    EXPECT_EQ(t.current, 10);
    t.SetSpeed(0.0f);
    EXPECT_EQ(t.Step(1.0f), 0);

    cIntTween wide;
    wide.current = std::numeric_limits<int32_t>::min();
    wide.speed = 1e9f;
    // The distance is 2^32 - 1, which overflows int32_t, so it has to be computed in a wider type.
    // The tolerance allows for float rounding at this size.
    wide.SetTarget(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(wide.Step(wide.duration / 2), 1);
    EXPECT_NEAR(wide.current, 0, 1000);
}

TEST(ValueHelpers, PackAndRect) {
    // Arguments come as red, green, blue, alpha, while alpha lands in the top byte. Scaling
    // truncates: 0.5 * 255 = 127.5 becomes 0x7F.
    EXPECT_EQ(PackARGB(1.0f, 0.5f, 0.0f, 1.0f), 0xFFFF7F00u);
    EXPECT_EQ(PackARGB(0.0f, 0.0f, 1.0f, 0.0f), 0x000000FFu);
    // NaN and a value far too large both give a zero channel; the large one does not saturate to
    // 0xFF.
    EXPECT_EQ(PackARGB(std::nanf(""), 1e20f, 0.0f, 1.0f), 0xFF000000u);
    const float zero[4] = {0, 0, 0, 0};
    const float negZero[4] = {0, -0.0f, 0, 0};
    EXPECT_TRUE(IsZeroRect(zero));
    // Negative zero equals zero as a float, so a plain == comparison would fail this check; the
    // sign bit counts.
    EXPECT_FALSE(IsZeroRect(negZero));
    const float v = -2.5f;
    EXPECT_EQ(Abs(v), 2.5f);
    EXPECT_EQ(AbsValue(-1.0f), 1.0f);
    EXPECT_EQ(SquareRoot(16.0f), 4.0f);
}

} // namespace
