// Scene sources compiled into the map's scene file: the framing, a point's record byte by byte,
// the order by layer with ids in source order, the path of evenly spaced points, and errors.

#include "tools/databuild/SceneFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Builds the value low byte first, so the result doesn't depend on the host's byte order. The
// bytes 00 02 00 00 give 0x200. The caller must keep at + 3 inside the string, because nothing
// here checks it.
uint32_t U32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}

// Copies the bits that U32 put together instead of converting the number, so a compare with an
// exact float checks the stored pattern.
float F32(const std::string& b, size_t at) {
    const uint32_t v = U32(b, at);
    float f = 0;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

// The 27 fixed bytes are id 4, x 4, y 4, four more, the mirror flag 1, layer 4, name length 2 and
// editor flags 4. With five 2-byte letters and the index a point takes 45 bytes.
constexpr size_t kPointRecord = 4 + 27 + 2 * 5 + 4; // mask, common record with "point", index

TEST(SceneFile, PointRecordAndFraming) {
    std::string bytes, error;
    ASSERT_TRUE(databuild::CompileScene("# a comment\npoint 100 200 7\n", "m", bytes, error)) << error;
    ASSERT_EQ(bytes.size(), 8 + kPointRecord);
    EXPECT_EQ(U32(bytes, 0), 2u);     // version
    EXPECT_EQ(U32(bytes, 4), 2u);     // next object id
    EXPECT_EQ(U32(bytes, 8), 0x200u); // cPoint
    EXPECT_EQ(U32(bytes, 12), 1u);    // id
    EXPECT_EQ(F32(bytes, 16), 100.0f);
    EXPECT_EQ(F32(bytes, 20), 200.0f);
    EXPECT_EQ(bytes[28], '\0');    // not mirrored
    EXPECT_EQ(U32(bytes, 29), 5u); // layer
    // A 2-byte length, then two bytes per letter. The explicit 12 is needed because the literal
    // holds zeros that would otherwise end the string at its second byte.
    EXPECT_EQ(bytes.substr(33, 12), std::string("\x05\0p\0o\0i\0n\0t\0", 12));
    EXPECT_EQ(U32(bytes, 45), 0u); // editor flags
    EXPECT_EQ(U32(bytes, 49), 7u); // level index
}

TEST(SceneFile, LayersInOrderIdsFromTheSource) {
    std::string bytes, error;
    ASSERT_TRUE(databuild::CompileScene("point 1 2 0\nback map00\ndecor 7 5 6 ;a;b\n", "m", bytes, error))
        << error;
    // The background is the second source line, so it is written first but keeps id 2. The point
    // on layer 5 follows with id 1, and the scenery of layer 7 ends the file.
    EXPECT_EQ(U32(bytes, 8), 0x4000u) << "the background's layer 0 comes first";
    EXPECT_EQ(U32(bytes, 12), 2u);
    // The background has no bytes after its common record, so with the five letters of map00 the
    // next record starts at 8 + 4 + 27 + 10 = 49.
    const size_t second = 8 + 4 + 27 + 2 * 5;
    EXPECT_EQ(U32(bytes, second), 0x200u);
    EXPECT_EQ(U32(bytes, second + 4), 1u);
    EXPECT_EQ(U32(bytes, second + kPointRecord), 0x10u);
}

TEST(SceneFile, GardenItemHasTheCommonRecordOnItsLayer) {
    std::string bytes, error;
    ASSERT_TRUE(databuild::CompileScene("item 6 300 120 019\ndecor 2 0 0 ;;ach_base0\n", "g", bytes, error))
        << error;
    // The scenery's name field is all eleven characters of ";;ach_base0", which puts the item at 8
    // + 4 + 27 + 22 = 61.
    const size_t item = 8 + 4 + 27 + 2 * 11; // after the scenery of layer 2
    ASSERT_EQ(bytes.size(), item + 4 + 27 + 2 * 3);
    EXPECT_EQ(U32(bytes, 4), 3u);
    EXPECT_EQ(U32(bytes, item), 0x8000u);
    EXPECT_EQ(U32(bytes, item + 4), 1u);
    EXPECT_EQ(F32(bytes, item + 8), 300.0f);
    EXPECT_EQ(U32(bytes, item + 21), 6u);
    // The literal is split because a digit right after \0 would be read as part of the same octal
    // escape, and a byte would be lost.
    EXPECT_EQ(bytes.substr(item + 25, 8), std::string("\x03\0"
                                                      "0\0"
                                                      "1\0"
                                                      "9\0",
                                                      8));
}

TEST(SceneFile, PathSpreadsItsLevelsEvenly) {
    std::string bytes, error;
    ASSERT_TRUE(databuild::CompileScene("path 3 0 0 5 100 51\n", "m", bytes, error)) << error;
    ASSERT_EQ(bytes.size(), 8 + 3 * kPointRecord);
    // Levels 3 to 5 make three points, so the middle one lies halfway. Its y of 25.5 is stored as
    // 26.
    const float xs[] = {0, 50, 100}, ys[] = {0, 26, 51};
    for (size_t i = 0; i < 3; ++i) {
        const size_t at = 8 + i * kPointRecord;
        EXPECT_EQ(F32(bytes, at + 8), xs[i]);
        EXPECT_EQ(F32(bytes, at + 12), ys[i]);
        // The level index is the last field of a point's record, hence the offset counted back
        // from the record's end.
        EXPECT_EQ(U32(bytes, at + kPointRecord - 4), 3 + i);
    }
}

TEST(SceneFile, VersionOneHasNoEditorFlags) {
    std::string bytes, error;
    ASSERT_TRUE(databuild::CompileScene("version 1\npoint 0 0 0\n", "m", bytes, error)) << error;
    EXPECT_EQ(U32(bytes, 0), 1u);
    // Only the four bytes of editor flags go: 8 + 45 - 4 = 49 in all.
    EXPECT_EQ(bytes.size(), 8 + kPointRecord - 4);
}

TEST(SceneFile, BadLinesNameTheirLine) {
    // Among these are missing and surplus fields, an unknown word, a path whose last level is
    // below its first, and an item on layer 10, where layer 6 is accepted above.
    const char* cases[] = {"point 1 2\n",       "\ndecor 12 0 0 k\n", "path 5 0 0 3 1 1\n",
                           "tree 1 2\n",        "point 1 2 3 4\n",    "back\n",
                           "item 10 0 0 001\n", "item 3 0 0\n"};
    for (const char* source : cases) {
        std::string bytes, error;
        EXPECT_FALSE(databuild::CompileScene(source, "m", bytes, error)) << source;
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(error.rfind("m:", 0), 0u) << error;
    }
    std::string bytes, error;
    databuild::CompileScene("\ndecor 12 0 0 k\n", "m", bytes, error);
    EXPECT_EQ(error.substr(0, 4), "m:2:");
}

} // namespace
