/*
 * Checks cImage on small hand-made pictures: how levels are counted, sized and cleared, what the
 * format table answers, and the operations that change pixels in place. Most pixel tests create an
 * image, write known bytes into level 0 with Fill, run one operation and read the level back with
 * LevelBytes. The operations pass over formats they do not handle without changing them, and
 * several tests pin that down. Byte counts are written out as numbers, so a change to the format
 * table or to block rounding shows here.
 */
#include "engine/io/Image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Gives an empty vector for a level that does not exist, so comparisons fail cleanly where a null
// pointer would be read.
std::vector<uint8_t> LevelBytes(const cImage& image, int32_t level = 0) {
    const uint8_t* p = image.GetLevel(level);
    return p ? std::vector<uint8_t>(p, p + image.GetLevelBytes(level)) : std::vector<uint8_t>();
}

void Fill(cImage& image, const std::vector<uint8_t>& bytes) {
    // A fatal assertion leaves only this function, not the calling test. It prevents writing past
    // the level, but the test then goes on with unfilled pixels.
    ASSERT_GE(image.GetLevelBytes(0), bytes.size());
    std::memcpy(image.GetLevel(0), bytes.data(), bytes.size());
}

} // namespace

TEST(ImageTest, DefaultImageIsOneByOneWithOneEmptyLevel) {
    cImage image;
    EXPECT_EQ(image.GetFormatId(), kImageNone);
    EXPECT_EQ(image.GetWidth(), 1);
    EXPECT_EQ(image.GetHeight(), 1);
    // One level of zero bytes, not zero levels: this is what sets a new image apart from one whose
    // Create failed.
    EXPECT_EQ(image.GetLevelCount(), 1);
    EXPECT_EQ(image.GetLevelSize(0), 0u);
}

TEST(ImageTest, CreateCountsAndCutsLevels) {
    // Asking for 0 levels still creates the base level: 256 x 64 x 4 is 65,536 bytes.
    cImage image(0, kImageRgba32, 256, 64);
    ASSERT_EQ(image.GetLevelCount(), 1);
    EXPECT_EQ(image.GetLevelBytes(0), 65536u);

    // 20 levels are cut to 9, since 256 reaches 1 after eight halvings. Each side stops at 1 by
    // itself, so level 6 is 4 x 1.
    ASSERT_TRUE(image.Create(20, kImageRgba32, 256, 64));
    ASSERT_EQ(image.GetLevelCount(), 9);
    EXPECT_EQ(image.GetLevelSize(1), 128u * 32 * 4);
    EXPECT_EQ(image.GetLevelSize(6), 4u * 1 * 4); // height already at 1
    EXPECT_EQ(image.GetLevelSize(8), 4u);         // 1 x 1
    for (int32_t i = 0; i < image.GetLevelCount(); ++i) {
        EXPECT_EQ(image.GetLevelBytes(i), image.GetLevelSize(i)) << "level " << i;
    }
    EXPECT_EQ(image.GetLevel(9), nullptr);

    // A zero side leaves no levels; the old ones are gone.
    EXPECT_FALSE(image.Create(1, kImageRgba32, 0, 64));
    EXPECT_EQ(image.GetLevelCount(), 0);
    EXPECT_EQ(image.GetLevel(0), nullptr);
}

TEST(ImageTest, CreateZeroFillsEveryLevel) {
    cImage image(3, kImageGrey, 8, 8);
    for (int32_t i = 0; i < 3; ++i) {
        for (uint8_t b : LevelBytes(image, i)) {
            ASSERT_EQ(b, 0);
        }
    }
}

TEST(ImageTest, MaxLevels) {
    EXPECT_EQ(cImage::MaxLevels(1, 1), 1);
    EXPECT_EQ(cImage::MaxLevels(256, 64), 9);
    // The longer side decides and halves are rounded down: 255, 127, 63, 31, 15, 7, 3, 1 makes 8
    // levels.
    EXPECT_EQ(cImage::MaxLevels(3, 255), 8);
    EXPECT_EQ(cImage::MaxLevels(1024, 1024), 11);
    EXPECT_EQ(cImage::MaxLevels(0, 0), 0);
}

TEST(ImageTest, CalcSizeFollowsTheFormatTable) {
    // Plain formats take width x height x bytes per pixel. DXT counts whole 4 x 4 blocks, so 5 x 5
    // in DXT5 needs 2 x 2 blocks of 16 bytes, 64 in all. PVRTC counts small sides as 8, so 4 x 4
    // at 4 bits takes 32 bytes. Ids outside the table take 0.
    struct Case {
        int32_t format, w, h;
        size_t bytes;
    } cases[] = {
        {kImageNone, 16, 16, 0},
        {kImageGrey, 5, 3, 15},
        {kImageGreyAlpha, 5, 3, 30},
        {kImageRgb565, 5, 3, 30},
        {kImageRgb24, 5, 3, 45},
        {kImageRgba16, 5, 3, 30},
        {kImageRgb32, 5, 3, 60},
        {kImageRgba32, 5, 3, 60},
        {kImageDxt1, 2, 2, 8},
        {kImageDxt5, 2, 2, 16},
        {kImageDxt3, 16, 8, 128},
        {kImageDxt1, 16, 8, 64},
        {kImagePvrtc4Rgb, 4, 4, 32},
        {kImagePvrtc4Rgba, 16, 16, 128},
        {kImagePvrtc2Rgb, 4, 4, 16},
        {kImagePvrtc2Rgba, 32, 8, 64},
        {15, 16, 16, 0},
        {-1, 16, 16, 0},
        // A side that is not a multiple of 4 still needs its last block row or column.
        {kImageDxt1, 6, 4, 16},
        {kImageDxt5, 5, 5, 64},
    };
    for (const Case& c : cases) {
        // The format stands between width and height in this call.
        EXPECT_EQ(cImage::CalcSize(c.w, GetImageFormat(c.format), c.h), c.bytes)
            << "format " << c.format << " " << c.w << "x" << c.h;
    }
}

TEST(ImageTest, FormatTableRows) {
    EXPECT_EQ(GetImageFormat(7).channels, 4);
    EXPECT_TRUE(GetImageFormat(7).hasAlpha);
    EXPECT_FALSE(GetImageFormat(6).hasAlpha);
    EXPECT_EQ(GetImageFormat(4).channels, 3);
    EXPECT_TRUE(GetImageFormat(8).compressed);
    EXPECT_FALSE(GetImageFormat(13).hasAlpha);
    EXPECT_TRUE(GetImageFormat(14).hasAlpha);
    // An unknown id gets the row of format 0, so the lookup always has a row to return for it.
    EXPECT_EQ(GetImageFormat(99).id, 0);
}

TEST(ImageTest, CloneIsDeep) {
    cImage image(2, kImageGrey, 4, 2);
    Fill(image, {1, 2, 3, 4, 5, 6, 7, 8});
    // Marks the second level, so that a clone copying only the base level would be caught.
    image.GetLevel(1)[0] = 9;
    std::unique_ptr<cImage> copy = image.Clone();
    ASSERT_EQ(copy->GetLevelCount(), 2);
    EXPECT_EQ(LevelBytes(*copy), LevelBytes(image));
    EXPECT_EQ(copy->GetLevel(1)[0], 9);
    // Changing the original after cloning must leave the copy at 1, which shows that the two share
    // no pixel memory.
    image.GetLevel(0)[0] = 77;
    EXPECT_EQ(copy->GetLevel(0)[0], 1);
    EXPECT_NE(copy->GetLevel(0), image.GetLevel(0));
}

TEST(ImageTest, SwapRedBlueOnlyForByteFormatsAndLevelZero) {
    cImage rgb(1, kImageRgb24, 2, 1);
    Fill(rgb, {1, 2, 3, 4, 5, 6});
    rgb.SwapRedBlue();
    EXPECT_EQ(LevelBytes(rgb), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));

    for (int32_t format : {kImageRgb32, kImageRgba32}) {
        // Level 1 is a single pixel here. Its bytes 0 and 2 are set apart so that a swap reaching
        // past level 0 would be seen.
        cImage image(2, format, 2, 1);
        Fill(image, {1, 2, 3, 4, 5, 6, 7, 8});
        image.GetLevel(1)[0] = 1;
        image.GetLevel(1)[2] = 3;
        image.SwapRedBlue();
        EXPECT_EQ(LevelBytes(image), (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8})) << format;
        EXPECT_EQ(image.GetLevel(1)[0], 1);
        EXPECT_EQ(image.GetLevel(1)[2], 3);
    }

    // Wide enough for whole groups of pixels and a remainder.
    for (int32_t width : {1, 3, 4, 5, 8, 13}) {
        // 13 x 3 is 39 pixels, so groups of four leave three over, while 1 x 3 never fills a
        // group.
        cImage image(1, kImageRgba32, width, 3);
        std::vector<uint8_t> bytes(image.GetLevelBytes(0));
        for (size_t i = 0; i < bytes.size(); ++i) {
            // Red and blue of a pixel always differ by 22 modulo 256, so a pixel left unswapped
            // cannot pass unnoticed.
            bytes[i] = static_cast<uint8_t>(i * 11 + 5);
        }
        Fill(image, bytes);
        image.SwapRedBlue();
        for (size_t i = 0; i < bytes.size(); i += 4) {
            // The expected bytes come from a plain swap, one pixel at a time, independent of how
            // the image groups its work.
            std::swap(bytes[i], bytes[i + 2]);
        }
        EXPECT_EQ(LevelBytes(image), bytes) << width;
    }

    cImage grey(1, kImageGreyAlpha, 2, 1);
    Fill(grey, {1, 2, 3, 4});
    grey.SwapRedBlue();
    EXPECT_EQ(LevelBytes(grey), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(ImageTest, ExpandToRgbaAddsOpaqueAlpha) {
    cImage image(1, kImageRgb24, 2, 1);
    Fill(image, {1, 2, 3, 4, 5, 6});
    image.ExpandToRGBA();
    EXPECT_EQ(image.GetFormatId(), kImageRgba32);
    // Two pixels grow from 6 bytes to 8, so the recorded level size has to change along with the
    // format.
    EXPECT_EQ(image.GetLevelSize(0), 8u);
    EXPECT_EQ(LevelBytes(image), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));

    // A grey image is not widened: its format and its 2 bytes stay as they are.
    cImage grey(1, kImageGrey, 2, 1);
    grey.ExpandToRGBA();
    EXPECT_EQ(grey.GetFormatId(), kImageGrey);
    EXPECT_EQ(grey.GetLevelBytes(0), 2u);
}

TEST(ImageTest, MergeAlphaTakesTheMaskFirstBytePerPixel) {
    cImage grey(1, kImageGrey, 2, 1);
    Fill(grey, {10, 20});
    cImage greyAlpha(1, kImageGreyAlpha, 2, 1);
    // The 99s are the mask's own alpha bytes. They must not turn up in the result, which shows
    // that the mask is stepped by its pixel size and read at the first byte.
    Fill(greyAlpha, {30, 99, 40, 99});

    cImage rgb(1, kImageRgb24, 2, 1);
    Fill(rgb, {1, 2, 3, 4, 5, 6});
    // The mask comes first and is only read; the second image is changed and becomes RGBA.
    cImage::MergeAlpha(grey, rgb);
    EXPECT_EQ(rgb.GetFormatId(), kImageRgba32);
    EXPECT_EQ(LevelBytes(rgb), (std::vector<uint8_t>{1, 2, 3, 10, 4, 5, 6, 20}));

    for (int32_t format : {kImageRgb32, kImageRgba32}) {
        cImage colour(1, format, 2, 1);
        Fill(colour, {1, 2, 3, 4, 5, 6, 7, 8});
        cImage::MergeAlpha(greyAlpha, colour);
        EXPECT_EQ(colour.GetFormatId(), kImageRgba32);
        // The fourth byte is overwritten, not blended: 4 becomes 30 and 8 becomes 40, whether or
        // not the format counted it as alpha before.
        EXPECT_EQ(LevelBytes(colour), (std::vector<uint8_t>{1, 2, 3, 30, 5, 6, 7, 40})) << format;
    }
}

TEST(ImageTest, MergeAlphaLeavesOtherCasesUnchanged) {
    cImage mask(1, kImageGrey, 2, 1);
    Fill(mask, {10, 20});
    cImage wideMask(1, kImageGrey, 3, 1);
    cImage compressedMask(1, kImageDxt1, 2, 1);
    cImage emptyMask(1, kImageGrey, 2, 1);
    emptyMask.Free();

    struct Case {
        const char* what;
        // A reference, so the masks above must outlive the table. It also lets emptyMask be used
        // in its freed state.
        const cImage& mask;
        int32_t colourFormat;
    } cases[] = {
        {"mask of another size", wideMask, kImageRgb24}, {"compressed mask", compressedMask, kImageRgb24},
        {"mask without levels", emptyMask, kImageRgb24}, {"grey colour image", mask, kImageGrey},
        {"16-bit colour image", mask, kImageRgba16},
    };
    for (const Case& c : cases) {
        cImage colour(1, c.colourFormat, 2, 1);
        std::vector<uint8_t> before(colour.GetLevelBytes(0));
        for (size_t i = 0; i < before.size(); ++i) {
            // Nonzero values make a cleared or reallocated level visible. The vector's length
            // follows the format: 2, 4 or 6 bytes for the two pixels.
            before[i] = static_cast<uint8_t>(i + 1);
        }
        Fill(colour, before);
        cImage::MergeAlpha(c.mask, colour);
        EXPECT_EQ(colour.GetFormatId(), c.colourFormat) << c.what;
        EXPECT_EQ(LevelBytes(colour), before) << c.what;
    }
}
