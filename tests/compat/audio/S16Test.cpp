// Float samples to 16 bits: the values themselves, and the block conversion a sample load uses
// against the one-value form, for every kind of value and every block length around the
// vector width (mono and stereo, so the tails and the interleaving are covered).

#include "compat/audio/S16.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using qm_audio::ToS16;
using qm_audio::ToS16Frames;

constexpr float kStep = 1.0f / 32768.0f;

TEST(S16, RoundsHalfAwayFromZeroClipsAndSendsNaNToTheBottom) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float v;
        int16_t want;
    } cases[] = {
        {0.0f, 0},
        {-0.0f, 0},
        {0.5f * kStep, 1},
        {-0.5f * kStep, -1},
        {1.5f * kStep, 2},
        {2.5f * kStep, 3}, // not to even
        {-2.5f * kStep, -3},
        {std::nextafter(0.5f, 0.0f) * kStep, 0},
        {std::nextafter(-0.5f, 0.0f) * kStep, 0},
        {100.49f * kStep, 100},
        {32766.5f * kStep, 32767},
        {1.0f, 32767},
        {2.0f, 32767},
        {-1.0f, -32768},
        {-32767.5f * kStep, -32768},
        {-32767.4f * kStep, -32767},
        {-3.0f, -32768},
        {inf, 32767},
        {-inf, -32768},
        {std::numeric_limits<float>::quiet_NaN(), -32768},
        {3.0e9f, 32767}, // beyond a 32-bit integer
        {-3.0e9f, -32768},
    };
    std::vector<float> values;
    for (const auto& c : cases) {
        EXPECT_EQ(ToS16(c.v), c.want) << c.v;
        values.push_back(c.v);
    }
    // The same values through the block form, as one mono run and as both sides of a stereo run.
    std::vector<int16_t> mono(values.size()), stereo(2 * values.size());
    ToS16Frames(values.data(), values.data(), values.size(), false, mono.data());
    std::vector<float> reversed(values.rbegin(), values.rend());
    ToS16Frames(values.data(), reversed.data(), values.size(), true, stereo.data());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(mono[i], cases[i].want) << values[i];
        EXPECT_EQ(stereo[2 * i], cases[i].want) << values[i];
        EXPECT_EQ(stereo[2 * i + 1], cases[values.size() - 1 - i].want) << reversed[i];
    }
}

TEST(S16, BlocksOfEveryLengthMatchTheOneValueForm) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> wide(-1.2f, 1.2f);
    std::uniform_int_distribution<int> halves(-65537, 65537);
    for (size_t frames = 0; frames <= 19; ++frames) {
        for (int trial = 0; trial < 50; ++trial) {
            std::vector<float> left(frames), right(frames);
            for (size_t i = 0; i < frames; ++i) {
                // Every other value an exact half step, where rounding decides.
                left[i] = i % 2 ? wide(rng) : static_cast<float>(halves(rng)) * 0.5f * kStep;
                right[i] = i % 2 ? static_cast<float>(halves(rng)) * 0.5f * kStep : wide(rng);
            }
            // One guard value past the end shows that no block writes beyond its frames.
            std::vector<int16_t> mono(frames + 1, 0x5a5a), stereo(2 * frames + 1, 0x5a5a);
            ToS16Frames(left.data(), right.data(), frames, false, mono.data());
            ToS16Frames(left.data(), right.data(), frames, true, stereo.data());
            for (size_t i = 0; i < frames; ++i) {
                ASSERT_EQ(mono[i], ToS16(left[i])) << frames << " " << i;
                ASSERT_EQ(stereo[2 * i], ToS16(left[i])) << frames << " " << i;
                ASSERT_EQ(stereo[2 * i + 1], ToS16(right[i])) << frames << " " << i;
            }
            ASSERT_EQ(mono[frames], 0x5a5a);
            ASSERT_EQ(stereo[2 * frames], 0x5a5a);
        }
    }
}

} // namespace
