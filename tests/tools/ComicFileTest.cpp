// Comic sources compiled into the comics scene's file: one part byte by byte, the placement's
// matrix, the bending grid, and the source mistakes refused with their line.

#include "tools/databuild/ComicFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Compiles short comic sources held in strings with databuild::CompileComic and checks either the
// bytes it returns or the error text. The readers build on each other: F32 takes its bits from
// U32, and Apply takes its matrix from F32, so the tests see the output as plain numbers at byte
// offsets. The offsets are sums of the sizes of the fields that come before, so a change to the
// file layout moves the later ones in three tests at once.
uint32_t U32(const std::string& b, size_t at) {
    uint32_t v = 0;
    // Byte i supplies the bits from 8 * i up, lowest byte first. The cast to uint8_t comes before
    // the widening because a signed char of 0xFF, as in the tint 80FF0000, would otherwise
    // sign-extend over the higher bytes.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}

uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

float F32(const std::string& b, size_t at) {
    const uint32_t v = U32(b, at);
    float f = 0;
    // The copy reinterprets the bits without the undefined behaviour of a pointer cast.
    std::memcpy(&f, &v, sizeof f);
    return f;
}

// Where a point lands under the row-vector matrix at offset m.
void Apply(const std::string& b, size_t m, float x, float y, float& ox, float& oy) {
    // Floats 0, 4 and 12 give x, floats 1, 5 and 13 give y; z counts as 0, so the third row is
    // left out.
    ox = x * F32(b, m) + y * F32(b, m + 16) + F32(b, m + 48);
    oy = x * F32(b, m + 4) + y * F32(b, m + 20) + F32(b, m + 52);
}

} // namespace

TEST(ComicFile, OneQuadByteByByte) {
    std::string bytes, error;
    ASSERT_TRUE(databuild::CompileComic("steps 90\nlayer a\\b.png -7\n part 0 0 0 1 0\n tint 80FF0000\n"
                                        " quad 10 20 110 70 # a comment\n",
                                        "c", bytes, error))
        << error;
    // The path is 7 UTF-16 units behind a 2-byte length, so part is 4 + 2 + 14 + 4 = 24 and
    // vertices is 24 + 4 + 64 + 4 = 96. The file then ends at 96 + 96 + 4 + 12 = 208 bytes.
    const size_t path = 4, part = path + 2 + 2 * 7 + 4, vertices = part + 4 + 64 + 4;
    ASSERT_EQ(bytes.size(), vertices + 4 * 24 + 4 + 2 * 6);
    EXPECT_EQ(U32(bytes, 0), 90u);
    EXPECT_EQ(U16(bytes, path), 7u);
    EXPECT_EQ(U16(bytes, path + 2 + 2), u'\\');
    EXPECT_EQ(U32(bytes, path + 2 + 14), 1u); // parts
    EXPECT_EQ(U32(bytes, part), 0u);          // start
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(F32(bytes, part + 4 + 4 * i), i % 5 == 0 ? 1.0f : 0.0f) << i; // identity
    EXPECT_EQ(U32(bytes, vertices - 4), 4u);
    // Corners row by row from the bottom left; v runs up with y.
    const float want[4][4] = {{10, 20, 0, 0}, {110, 20, 1, 0}, {10, 70, 0, 1}, {110, 70, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        const size_t v = vertices + 24 * static_cast<size_t>(i);
        EXPECT_EQ(F32(bytes, v), want[i][0]);
        EXPECT_EQ(F32(bytes, v + 4), want[i][1]);
        EXPECT_EQ(F32(bytes, v + 8), -7.0f) << "the layer's depth";
        EXPECT_EQ(U32(bytes, v + 12), 0x80FF0000u);
        EXPECT_EQ(F32(bytes, v + 16), want[i][2]);
        EXPECT_EQ(F32(bytes, v + 20), want[i][3]);
    }
    const size_t tri = vertices + 4 * 24;
    EXPECT_EQ(U32(bytes, tri), 2u);
    // The indices are checked for range alone; the corner order within a triangle is left open.
    for (int i = 0; i < 6; ++i)
        EXPECT_LT(U16(bytes, tri + 4 + 2 * static_cast<size_t>(i)), 4u);
}

TEST(ComicFile, PlacementTurnsAndScalesAboutTheCentreThenMoves) {
    std::string bytes, error;
    ASSERT_TRUE(
        databuild::CompileComic("steps 9\nlayer a 0\npart 0 5 -3 2 90\nquad 0 0 1 1\n", "c", bytes, error))
        << error;
    const size_t m = 4 + 2 + 2 + 4 + 4;
    float x = 0, y = 0;
    Apply(bytes, m, 512, 384, x, y);
    EXPECT_NEAR(x, 517, 1e-3);
    EXPECT_NEAR(y, 381, 1e-3) << "the centre only moves";
    // The offset (100, 0) doubles to (200, 0), turns to (0, 200), and the move of (5, -3) gives
    // 512 + 5 and 384 + 200 - 3.
    Apply(bytes, m, 612, 384, x, y);
    EXPECT_NEAR(x, 517, 1e-3);
    EXPECT_NEAR(y, 581, 1e-3) << "100 right of the centre: 200 above it";
}

TEST(ComicFile, GridBendsItsTopRow) {
    std::string bytes, error;
    ASSERT_TRUE(databuild::CompileComic("steps 9\nlayer a 0\npart 0 0 0 1 0\ngrid 0 0 100 50 4 2 8\n", "c",
                                        bytes, error))
        << error;
    const size_t vertices = 4 + 2 + 2 + 4 + 4 + 64 + 4;
    ASSERT_EQ(U32(bytes, vertices - 4), 15u); // 5 x 3
    EXPECT_EQ(F32(bytes, vertices), 0.0f) << "the bottom row stays";
    // Rows hold 5 vertices and their first x is 0, so the value is pure bend: 8 * (1/2)^2 = 2,
    // where a linear bend would give 4.
    EXPECT_EQ(F32(bytes, vertices + 24 * 5), 2.0f) << "the middle row a quarter of the way";
    EXPECT_EQ(F32(bytes, vertices + 24 * 10), 8.0f) << "the top row the whole bend";
    EXPECT_EQ(U32(bytes, vertices + 15 * 24), 16u); // triangles
}

TEST(ComicFile, SourceMistakesAreRefusedWithTheirLine) {
    // Several cases sit just past a limit: 2147483648 steps, depth 129, 65 columns, and start 9
    // with 9 steps.
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"layer a 0\n", "c:0: no steps line"},
        {"steps 0\n", "c:1: steps needs a number 1..2147483647"},
        {"steps 2147483648\n", "c:1: steps needs a number 1..2147483647"},
        {"steps 9\nlayer a 129\n", "c:2: layer needs PATH DEPTH (-128..128)"},
        {"steps 9\npart 0 0 0 1 0\n", "c:2: part before any layer"},
        {"steps 9\nlayer a 0\npart 9 0 0 1 0\n",
         "c:3: part needs START (below the step count) X Y SCALE ANGLE"},
        {"steps 9\nlayer a 0\npart 1 0 0 1 0\n", "c:3: a layer's parts start at 0 and then at rising steps"},
        {"steps 9\nlayer a 0\npart 0 0 0 1 0\npart 0 0 0 1 0\n",
         "c:4: a layer's parts start at 0 and then at rising steps"},
        {"steps 9\nlayer a 0\nquad 0 0 1 1\n", "c:3: quad outside a part"},
        {"steps 9\nlayer a 0\npart 0 0 0 1 0\ngrid 0 0 1 1 65 1 0\n",
         "c:4: grid needs X0 Y0 X1 Y1 COLS ROWS (1..64) BEND"},
        {"steps 9\nlayer a 0\npart 0 0 0 1 0\ntint red\n", "c:4: tint needs AARRGGBB"},
        {"steps 9 10\n", "c:1: unexpected '10'"},
        {"steps 9\nframe\n", "c:2: unknown line 'frame'"},
    };
    for (const auto& c : cases) {
        std::string bytes, error;
        EXPECT_FALSE(databuild::CompileComic(c.source, "c", bytes, error)) << c.source;
        EXPECT_EQ(error, c.error) << c.source;
    }
}
