/*
 * Steps a 32-bit seed that wraps on overflow and scales its low 15 bits, 0 to 32767, to the range
 * asked for. GameSeed hands the state out by reference so that draws advance it: the fixed test
 * seed first, then the middle layer's, else the fallback.
 */
#include "app/Random.h"

#include "app/Middle.h"

namespace {

uint32_t Step(uint32_t& seed) {
    seed = seed * 69069u + 1u;
    return seed & 0x7FFFu;
}

uint32_t g_fallbackSeed = 0;
bool g_testSeedFixed = false;
uint32_t g_testSeed = 0;

uint32_t& GameSeed() {
    if (g_testSeedFixed)
        return g_testSeed;
    cMiddle* middle = cMiddle::Get();
    return middle ? middle->randomSeed : g_fallbackSeed;
}

} // namespace

int32_t RandomIntFrom(uint32_t& seed, int32_t low, int32_t high) {
    // 64 bits keep the widest range from overflowing. Seed 0 steps to 1, so 1 to 6 gives 2.
    const int64_t width = static_cast<int64_t>(high) - low + 1;
    if (width == 0) {
        return low;
    }
    const int64_t r = Step(seed);
    // Truncating remainder, as the signed division gives it; for a negative width the result
    // still lies in 0..|width| - 1.
    const int64_t answer = static_cast<int64_t>(low) + r % width;
    return static_cast<int32_t>(static_cast<uint32_t>(answer));
}

float RandomFloatFrom(uint32_t& seed, float low, float high) {
    const float f = static_cast<float>(Step(seed)) / 32768.0f;
    return low + (high - low) * f;
}

int32_t RandomInt(int32_t low, int32_t high) {
    return RandomIntFrom(GameSeed(), low, high);
}

float RandomFloat(float low, float high) {
    return RandomFloatFrom(GameSeed(), low, high);
}

void RandomTestFixSeed(uint32_t seed) {
    g_testSeedFixed = true;
    g_testSeed = seed;
}

void RandomTestReleaseSeed() {
    g_testSeedFixed = false;
}
