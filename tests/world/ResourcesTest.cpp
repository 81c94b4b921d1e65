// Resource texts and the game's random numbers: pure functions over their inputs.

#include "world/Resources.h"
#include "app/Random.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// The text with the icon characters spelled as W, F, M, G for readable expectations.
std::string Spell(const cString& text) {
    std::string out;
    for (char16_t c : text.Text()) {
        switch (c) {
            case u'\u00BD':
                out += 'W';
                break;
            case u'\u00BC':
                out += 'F';
                break;
            case u'\u00BE':
                out += 'M';
                break;
            case u'\u2030':
                out += 'G';
                break;
            default:
                // Any other character beyond ASCII becomes '?', so a stray one breaks the
                // comparison instead of passing unseen.
                out += c < 0x80 ? static_cast<char>(c) : '?';
        }
    }
    return out;
}

TEST(ResourceTextTest, FormatResourcesPlainAndColoured) {
    // Zero amounts are skipped and no minus sign is printed; colour alone marks a negative amount.
    // In the coloured form a caret with eight hex digits opens a colour and a double caret closes
    // it, so -3 becomes ^FF0000FF3^^ before its icon. The magnitude of INT_MIN, 2147483648, does
    // not fit in an int.
    const struct {
        ResourceVector v;
        const char* plain;
        const char* coloured;
    } cases[] = {
        {{{5, 0, -3, 0}}, "5W3M", "5^^^FFFFFFFFW^^^FF0000FF3^^^FFFFFFFFM^^"},
        {{{0, 0, 0, 0}}, "", ""},
        {{{0, 12, 0, 7}}, "12F7G", "12^^^FFFFFFFFF^^7^^^FFFFFFFFG^^"},
        {{{INT_MIN, 0, 0, 0}}, "2147483648W", "^FF0000FF2147483648^^^FFFFFFFFW^^"},
    };
    for (const auto& c : cases) {
        // Starts non-empty, so the all-zero case proves that old text is replaced and not appended
        // to.
        cString out(u"old");
        FormatResources(out, c.v, false);
        EXPECT_EQ(Spell(out), c.plain);
        FormatResources(out, c.v, true);
        EXPECT_EQ(Spell(out), c.coloured);
    }
}

TEST(ResourceTextTest, FormatCostRedWhereStockFallsShort) {
    cString out;
    // Cost 10 against stock 9 is coloured and shows the full cost, not the missing 1; 5 against 5
    // is enough and stays plain.
    FormatCost(out, ResourceVector{{10, 0, 5, 0}}, ResourceVector{{9, 0, 5, 0}});
    EXPECT_EQ(Spell(out), "^FF0000FF10^^^FFFFFFFFW^^5^^^FFFFFFFFM^^");
}

TEST(ResourceTextTest, ShortfallIsNegativeMissingAmounts) {
    ResourceVector out;
    // 10 wanted with 4 in stock gives 4 - 10 = -6, while a surplus, such as 5 held against 3,
    // gives 0.
    GetShortfall(out, ResourceVector{{10, 3, 0, -2}}, ResourceVector{{4, 5, 0, 0}});
    EXPECT_EQ(out, (ResourceVector{{-6, 0, 0, 0}}));
    GetShortfall(out, ResourceVector{{INT_MAX, 0, 0, 0}}, ResourceVector{{INT_MIN, 0, 0, 0}});
    EXPECT_EQ(out[0], INT_MIN) << "a shortfall beyond 32 bits saturates instead of wrapping to positive";
}

TEST(RandomTest, SequenceFromSeedZero) {
    uint32_t seed = 0;
    EXPECT_EQ(RandomIntFrom(seed, 0, 9), 1);
    EXPECT_EQ(seed, 1u);
    // The seed steps as seed * 69069 + 1, so 1 becomes 69070. Its low 15 bits are 3534, and 3534
    // modulo the 10 possible values is 4.
    EXPECT_EQ(RandomIntFrom(seed, 0, 9), 4);
    EXPECT_EQ(seed, 69070u);
}

TEST(RandomTest, EdgeRanges) {
    uint32_t seed = 0;
    EXPECT_EQ(RandomIntFrom(seed, 5, 4), 5);
    EXPECT_EQ(seed, 0u) << "an empty range leaves the seed";
    EXPECT_EQ(RandomIntFrom(seed, 3, 3), 3);
    EXPECT_EQ(seed, 1u) << "a one-value range still steps";
    // The full 32-bit range is 2^32 values wide: in 32-bit arithmetic its width wraps to 0.
    seed = 0;
    EXPECT_EQ(RandomIntFrom(seed, INT_MIN, INT_MAX), INT_MIN + 1);
    seed = 0;
    // This range is 4000000001 values wide, too many for a signed int but not for an unsigned one.
    EXPECT_EQ(RandomIntFrom(seed, -2000000000, 2000000000), -2000000000 + 1);
}

TEST(RandomTest, FloatsInRange) {
    uint32_t seed = 0;
    EXPECT_FLOAT_EQ(RandomFloatFrom(seed, 2.0f, 2.0f), 2.0f);
    seed = 0;
    EXPECT_FLOAT_EQ(RandomFloatFrom(seed, 0.0f, 1.0f), 1.0f / 32768.0f);
    EXPECT_FLOAT_EQ(RandomFloatFrom(seed, 0.0f, 32768.0f), 3534.0f);
    for (int i = 0; i < 1000; ++i) {
        const float f = RandomFloatFrom(seed, -1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        // The draw is at most 32767 / 32768, so the largest result is about 0.99994 and the upper
        // bound stays out of reach.
        ASSERT_LT(f, 1.0f);
    }
}

} // namespace
