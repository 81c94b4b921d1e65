#pragma once
// The game's random numbers: a linear congruential generator (seed = seed x 69069 + 1, unsigned
// 32-bit, wrapping) of which the low 15 bits are used. RandomInt and RandomFloat step the one
// game seed that the middle layer keeps (seeded from the time of day at start); the particle
// system steps generators of its own through the seed-taking forms. Main thread only.

#include <cstdint>

// low..high inclusive for high >= low. high - low == -1 answers low and leaves the seed alone.
// The range is computed in 64-bit, so a width beyond 32 bits does not overflow.
int32_t RandomIntFrom(uint32_t& seed, int32_t low, int32_t high);
// low + (high - low) x f, f in [0, 1) in steps of 1/32768, as a 32-bit float.
float RandomFloatFrom(uint32_t& seed, float low, float high);

// The same over the game seed (cMiddle's). Without a middle layer they use a process-wide
// fallback seed, so a caller before the game object exists still gets numbers.
int32_t RandomInt(int32_t low, int32_t high);
float RandomFloat(float low, float high);

// Tests only (the program never calls these): from RandomTestFixSeed on, RandomInt and
// RandomFloat step a seed of the test's own that starts at the given value, so a run of the
// whole program plays the same way whatever time of day the middle layer seeds from, and
// whenever it does. RandomTestReleaseSeed goes back to the middle layer's seed.
void RandomTestFixSeed(uint32_t seed);
void RandomTestReleaseSeed();
