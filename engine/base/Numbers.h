#pragma once
// Numbers that every layer shares.

// The fixed step of the game rules and the GUI, in seconds: the single-precision value of 1/30
// (0.033333335), which the accumulator both tests against and subtracts. Step counts depend on
// this exact value.
inline constexpr float kFixedStep = 1.0f / 30.0f;

// 2 pi as the nearest single-precision value.
inline constexpr float kTwoPi = 6.2831855f;
