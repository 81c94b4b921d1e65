// The three decoders over an in-memory byte source, with fixtures written by libpng and libjpeg.

#include "engine/io/ImageDecode.h"

#include "tests/support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Serves a byte vector through the source interface in pieces of at most m_chunk bytes. Once the
// bytes run out, each further Read gives 0, which is how the decoders meet the end of a truncated
// fixture.
class MemorySource : public cImageSource {
public:
    explicit MemorySource(const Bytes& bytes, size_t chunk = SIZE_MAX) : m_bytes(bytes), m_chunk(chunk) {}
    size_t Read(void* buffer, size_t bytes) override {
        // The request, the bytes left and the piece size all cap the read. m_pos never passes the
        // vector's size, so the subtraction cannot wrap. With 10 bytes and pieces of 7, requests
        // for 4,096 give 7, then 3, then 0.
        size_t n = std::min({bytes, m_bytes.size() - m_pos, m_chunk});
        // An empty vector may have a null data(), and memcpy must not be given a null pointer even
        // for zero bytes.
        if (n > 0) {
            std::memcpy(buffer, m_bytes.data() + m_pos, n);
        }
        m_pos += n;
        return n;
    }

private:
    // A reference, so the vector must outlive the source. A temporary passed to Decode lives until
    // that whole call has returned, which is long enough.
    const Bytes& m_bytes;
    size_t m_pos = 0;
    size_t m_chunk;
};

// Copies the base level so that it can be compared as one value. An image without levels gives an
// empty vector, so a failed decode shows up as a mismatch and not as a null read.
Bytes LevelBytes(const cImage& image) {
    const uint8_t* p = image.GetLevel(0);
    return p ? Bytes(p, p + image.GetLevelBytes(0)) : Bytes();
}

// The decoders in the file's own byte order (the device order is tested through LoadImage).
int Png(cImageSource& source, const cString& name, cImage& image) {
    return DecodePng(source, name, image);
}
int Jpeg(cImageSource& source, const cString& name, cImage& image) {
    return DecodeJpeg(source, name, image);
}
int Pvr(cImageSource& source, const cString& name, cImage& image) {
    return DecodePvr(source, name, image);
}

// The wrappers above share one signature so that the decoder can be passed in as a plain function
// pointer. A new source is built per call, so decoding the same bytes again starts from the first
// one.
int Decode(int (*decoder)(cImageSource&, const cString&, cImage&), const Bytes& bytes, cImage& image,
           size_t chunk = SIZE_MAX) {
    MemorySource source(bytes, chunk);
    return decoder(source, cString(u"test.img"), image);
}

// ---------------------------------------------------------------- PNG

TEST(ImageDecodeTest, PngColourTypesGiveTheirFormats) {
    PngSpec palette;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Two alpha entries for three colours: the entries that are left out count as opaque, so index
    // 2 decodes with alpha 255 while index 0 gets 128.
    palette.trns = {128, 255};
    palette.pixels = {0, 1, 2, 0};

    PngSpec paletteOpaque = palette;
    paletteOpaque.trns.clear();

    PngSpec grey16;
    grey16.colourType = PNG_COLOR_TYPE_GRAY;
    grey16.depth = 16;
    // PNG stores 16-bit samples high byte first, and the decoder keeps that high byte: 0xABFF
    // becomes 0xAB and 0x0001 becomes 0.
    grey16.pixels = {0x12, 0x34, 0xAB, 0xFF, 0x00, 0x01, 0xFF, 0xFF};

    PngSpec grey1;
    grey1.colourType = PNG_COLOR_TYPE_GRAY;
    grey1.depth = 1;
    // Each row starts on a new byte and its first pixel is the top bit. A set bit must widen to
    // 255, not stay 1.
    grey1.pixels = {0x80, 0x40}; // rows "1 0" and "0 1"

    PngSpec greyTrns; // a grey key colour becomes an alpha channel
    greyTrns.colourType = PNG_COLOR_TYPE_GRAY;
    greyTrns.pixels = {7, 8, 9, 7};

    PngSpec rgb;
    rgb.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

    PngSpec greyAlpha;
    greyAlpha.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.pixels = {1, 2, 3, 4, 5, 6, 7, 8};

    PngSpec rgba16;
    rgba16.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba16.depth = 16;
    rgba16.width = 1;
    rgba16.height = 1;
    // The first sample tells dropping the low byte from rounding: 0x1099 is 4249, and 4249 / 257
    // is about 16.5, which would round to 0x11. The expected value is 0x10.
    rgba16.pixels = {0x10, 0x99, 0x20, 0x99, 0x30, 0x99, 0x40, 0x99};

    struct Case {
        const char* what;
        PngSpec spec;
        int32_t format;
        Bytes pixels;
    } cases[] = {
        {"palette + tRNS",
         palette,
         kImageRgba32,
         {255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 128}},
        {"palette", paletteOpaque, kImageRgb24, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0}},
        {"16-bit grey", grey16, kImageGrey, {0x12, 0xAB, 0x00, 0xFF}},
        {"1-bit grey", grey1, kImageGrey, {255, 0, 0, 255}},
        {"rgb", rgb, kImageRgb24, rgb.pixels},
        {"grey + alpha", greyAlpha, kImageGreyAlpha, greyAlpha.pixels},
        {"16-bit rgba", rgba16, kImageRgba32, {0x10, 0x20, 0x30, 0x40}},
    };
    for (const Case& c : cases) {
        Bytes file = MakePng(c.spec);
        cImage image;
        ASSERT_EQ(Decode(Png, file, image), 0) << c.what;
        EXPECT_EQ(image.GetFormatId(), c.format) << c.what;
        EXPECT_EQ(image.GetWidth(), c.spec.width) << c.what;
        EXPECT_EQ(image.GetHeight(), c.spec.height) << c.what;
        EXPECT_EQ(image.GetLevelCount(), 1) << c.what;
        EXPECT_EQ(LevelBytes(image), c.pixels) << c.what;
    }

    // tRNS on a grey image: the key colour 7 becomes transparent.
    PngSpec keyed = greyTrns;
    keyed.trnsGrey = 7;
    const Bytes file = MakePng(keyed);
    cImage image;
    ASSERT_EQ(Decode(Png, file, image), 0);
    EXPECT_EQ(image.GetFormatId(), kImageGreyAlpha);
    // A pixel matching the key keeps its grey value and only its alpha drops to 0, so both 7s stay
    // in the result.
    EXPECT_EQ(LevelBytes(image), (Bytes{7, 0, 8, 255, 9, 255, 7, 0}));
}

TEST(ImageDecodeTest, PngInterlacedDecodesLikePlain) {
    PngSpec spec;
    spec.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    // Neither side is a multiple of 8, the size of the Adam7 pattern, so the passes end in partial
    // groups at the right and bottom edges.
    spec.width = 13;
    spec.height = 11;
    for (int i = 0; i < spec.width * spec.height * 4; ++i) {
        // The cast wraps modulo 256. As 31 is odd, the values repeat only after 256 bytes, or 64
        // pixels, so a pixel put in a nearby wrong place is noticed.
        spec.pixels.push_back(static_cast<uint8_t>(i * 31));
    }
    PngSpec interlaced = spec;
    interlaced.interlace = true;
    cImage plain, adam7;
    ASSERT_EQ(Decode(Png, MakePng(spec), plain), 0);
    ASSERT_EQ(Decode(Png, MakePng(interlaced), adam7), 0);
    // Both images are held against the source pixels, not just against each other, so a mistake
    // common to both paths would still fail.
    EXPECT_EQ(LevelBytes(adam7), spec.pixels);
    EXPECT_EQ(LevelBytes(plain), spec.pixels);
}

TEST(ImageDecodeTest, PngGammaUsesTheFileValue) {
    PngSpec spec;
    spec.colourType = PNG_COLOR_TYPE_GRAY;
    spec.width = 3;
    spec.height = 1;
    // 0 and 255 map to themselves under any gamma curve. Only the middle sample can show whether a
    // correction took place.
    spec.pixels = {0, 128, 255};

    // No chunk (0.45455) and the matching stored value leave the samples alone.
    for (double gamma : {0.0, 0.45455}) {
        spec.gamma = gamma;
        cImage image;
        ASSERT_EQ(Decode(Png, MakePng(spec), image), 0);
        EXPECT_EQ(LevelBytes(image), spec.pixels) << gamma;
    }
    // A linear file (1.0) on a 2.2 screen: 128 -> 255 x (128/255)^(1/2.2).
    spec.gamma = 1.0;
    cImage image;
    ASSERT_EQ(Decode(Png, MakePng(spec), image), 0);
    Bytes got = LevelBytes(image);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], 0);
    // The expected value is about 186.4. A decoder that ignored the stored gamma would leave 128,
    // far outside the tolerance of 1.
    EXPECT_NEAR(got[1], 255.0 * std::pow(128.0 / 255.0, 1.0 / 2.2), 1.0);
    EXPECT_EQ(got[2], 255);
}

TEST(ImageDecodeTest, PngBadSignatureIsBadFormat) {
    Bytes good = MakePng(PngSpec{});
    Bytes wrong = good;
    wrong[1] = 'p';
    // Shorter than the 8-byte signature, so the comparison cannot even be completed. That gives
    // the same code as a wrong signature.
    Bytes shortFile(good.begin(), good.begin() + 5);
    for (const Bytes& file : {Bytes{}, shortFile, wrong, MakeJpeg(JpegSpec{})}) {
        cImage image;
        EXPECT_EQ(Decode(Png, file, image), 3);
        // A new cImage starts with one empty level, so a count of 0 shows that the failing decoder
        // cleared the image.
        EXPECT_EQ(image.GetLevelCount(), 0);
    }
}

TEST(ImageDecodeTest, PngCorruptBodyIsDecoderFailure) {
    PngSpec spec;
    spec.width = 64;
    spec.height = 64;
    spec.pixels.resize(64 * 64 * 3);
    for (size_t i = 0; i < spec.pixels.size(); ++i) {
        spec.pixels[i] = static_cast<uint8_t>(i * 13);
    }
    const Bytes good = MakePng(spec);
    // The search finds the chunk's type, which follows its 4-byte length. The compressed data
    // therefore starts at idat + 4.
    const size_t idat = std::string(good.begin(), good.end()).find("IDAT");
    ASSERT_NE(idat, std::string::npos);

    // 8 bytes of signature, then 4 of length, 4 of type, 13 of header fields and 4 of checksum
    // make 33. The header is complete and the file ends before any pixel data.
    Bytes headerOnly(good.begin(), good.begin() + 33); // signature + IHDR
    Bytes cutInData(good.begin(), good.begin() + static_cast<long>(idat) + 40);
    Bytes badCrc = good;
    // The checksum fills bytes 29 to 32, the last four of those 33. The header fields themselves
    // stay valid.
    badCrc[29] ^= 0xFF; // inside the IHDR checksum
    Bytes badData = good;
    // Alters the first 20 bytes of compressed data, including the zlib header, and leaves the
    // chunk's checksum as it was.
    for (size_t i = idat + 4; i < idat + 24; ++i) {
        badData[i] ^= 0x5A;
    }
    // A correct signature followed by nonsense passes the first check and fails in the library, so
    // the result is 4 and not 3.
    Bytes garbage(good.begin(), good.begin() + 8);
    garbage.resize(200, 0xEE);

    for (const Bytes& file : {headerOnly, cutInData, badCrc, badData, garbage}) {
        cImage image;
        EXPECT_EQ(Decode(Png, file, image), 4);
        EXPECT_EQ(image.GetLevelCount(), 0);
    }
}

TEST(ImageDecodeTest, PngSideLimit) {
    PngSpec spec;
    spec.colourType = PNG_COLOR_TYPE_GRAY;
    spec.height = 1;
    // The limit is inclusive: a side of exactly kMaxDecodedSide decodes and one more is refused.
    spec.width = cImage::kMaxDecodedSide;
    cImage image;
    EXPECT_EQ(Decode(Png, MakePng(spec), image), 0);
    EXPECT_EQ(image.GetWidth(), cImage::kMaxDecodedSide);
    spec.width = cImage::kMaxDecodedSide + 1;
    EXPECT_EQ(Decode(Png, MakePng(spec), image), 4);
    // This image held a decoded picture a moment ago, so the refusal must also have dropped the
    // old level.
    EXPECT_EQ(image.GetLevelCount(), 0);
    // Swapping makes the image one pixel wide and one row too tall, so the height is shown to be
    // checked as well as the width.
    std::swap(spec.width, spec.height);
    EXPECT_EQ(Decode(Png, MakePng(spec), image), 4);
}

// ---------------------------------------------------------------- JPEG

TEST(ImageDecodeTest, JpegComponentsGiveTheirFormats) {
    JpegSpec rgb;
    rgb.width = 8;
    rgb.height = 8;
    // JPEG is lossy, so the picture is one flat colour. There are no edges to ring, and each
    // channel can be expected back within 3 of its value after the colour conversion.
    rgb.pixels.assign(8 * 8 * 3, 0);
    for (size_t i = 0; i < rgb.pixels.size(); i += 3) {
        rgb.pixels[i] = 200;
        rgb.pixels[i + 1] = 100;
        rgb.pixels[i + 2] = 50;
    }
    JpegSpec grey;
    grey.components = 1;
    grey.space = JCS_GRAYSCALE;
    // 9 x 5 does not fill whole 8 x 8 blocks. The padding must be cut off again, leaving exactly
    // 45 bytes.
    grey.width = 9;
    grey.height = 5;
    grey.pixels.assign(9 * 5, 77);
    JpegSpec cmyk;
    cmyk.components = 4;
    cmyk.space = JCS_CMYK;

    // One image takes all three results, so each decode has to replace the format and size left by
    // the one before.
    cImage image;
    ASSERT_EQ(Decode(Jpeg, MakeJpeg(rgb), image), 0);
    EXPECT_EQ(image.GetFormatId(), kImageRgb24);
    EXPECT_EQ(image.GetWidth(), 8);
    Bytes got = LevelBytes(image);
    ASSERT_EQ(got.size(), 8u * 8 * 3);
    EXPECT_NEAR(got[0], 200, 3);
    EXPECT_NEAR(got[1], 100, 3);
    EXPECT_NEAR(got[2], 50, 3);

    ASSERT_EQ(Decode(Jpeg, MakeJpeg(grey), image), 0);
    EXPECT_EQ(image.GetFormatId(), kImageGrey);
    EXPECT_EQ(image.GetWidth(), 9);
    EXPECT_EQ(image.GetHeight(), 5);
    EXPECT_EQ(LevelBytes(image), Bytes(9 * 5, 77));

    ASSERT_EQ(Decode(Jpeg, MakeJpeg(cmyk), image), 0);
    // Four components match no image format. The decoder still reports success and sets the size,
    // so a caller has to look at the format as well as the result code.
    EXPECT_EQ(image.GetFormatId(), kImageNone);
    EXPECT_EQ(image.GetWidth(), 16);
}

TEST(ImageDecodeTest, JpegReadsThroughSmallPiecesAndSkipsLongMarkers) {
    JpegSpec spec;
    spec.width = 40;
    spec.height = 24;
    spec.appBytes = 10000; // skipped by the library across several 4,096-byte refills
    const Bytes file = MakeJpeg(spec);
    // The reference is the same picture without the long marker, so any difference in pixels comes
    // from skipping or refilling.
    spec.appBytes = 0;
    cImage reference;
    ASSERT_EQ(Decode(Jpeg, MakeJpeg(spec), reference), 0);

    // With pieces of 7 or 1 bytes the source returns less than was asked for long before its end.
    // A short read must not be taken for the end of the file; only 0 means that.
    for (size_t chunk : {size_t(SIZE_MAX), size_t(4096), size_t(7), size_t(1)}) {
        cImage image;
        ASSERT_EQ(Decode(Jpeg, file, image, chunk), 0) << chunk;
        EXPECT_EQ(LevelBytes(image), LevelBytes(reference)) << chunk;
    }
}

TEST(ImageDecodeTest, JpegTruncatedEndsAtTheSubstitutedEndCode) {
    JpegSpec spec;
    spec.width = 64;
    spec.height = 64;
    Bytes file = MakeJpeg(spec);
    // The first half still holds the frame header, so the size is known. Missing picture data
    // counts as success here, whereas a file cut before its frame header gives 4 in the next test.
    file.resize(file.size() / 2);
    cImage image;
    EXPECT_EQ(Decode(Jpeg, file, image), 0);
    EXPECT_EQ(image.GetWidth(), 64);
    EXPECT_EQ(image.GetHeight(), 64);
    // The level has its full 12,288 bytes although the data stopped early.
    EXPECT_EQ(image.GetLevelBytes(0), 64u * 64 * 3);
}

// Unlike the PNG decoder, this one has no separate code for a foreign file: empty input, random
// bytes and a PNG all give 4.
TEST(ImageDecodeTest, JpegFailuresAreDecoderFailures) {
    const Bytes good = MakeJpeg(JpegSpec{});
    Bytes noImage(good.begin(), good.begin() + 2); // start-of-image only
    Bytes garbage(300, 0x42);
    Bytes badFrame = good;
    // FF C0 is the marker of a baseline frame header. It is followed by a 2-byte length, which
    // puts the sample precision at sof + 4.
    const size_t sof = std::string(good.begin(), good.end()).find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    badFrame[sof + 4] = 7; // sample precision 7 bits: refused by the library
    JpegSpec wide;
    wide.width = cImage::kMaxDecodedSide + 1;
    wide.height = 1;
    wide.components = 1;
    wide.space = JCS_GRAYSCALE;
    for (const Bytes& file : {Bytes{}, noImage, garbage, badFrame, MakeJpeg(wide), MakePng(PngSpec{})}) {
        cImage image;
        EXPECT_EQ(Decode(Jpeg, file, image), 4);
        EXPECT_EQ(image.GetLevelCount(), 0);
    }
}

// ---------------------------------------------------------------- PVR

Bytes MakePvr(uint32_t width, uint32_t height, uint32_t flags, uint32_t alphaMask, const char* tag,
              const Bytes& data) {
    // Starts from zeros, so header fields that are not written below read as 0.
    Bytes out(52, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // Writes the low byte first whatever the machine's own order: 0x100 becomes 00 01 00
            // 00.
            out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        }
    };
    put(0, 52);
    // The file stores height before width, the reverse of this function's parameters.
    put(4, height);
    put(8, width);
    put(16, flags);
    put(40, alphaMask);
    // Copies the four characters without the terminator, so the tag must have at least four.
    std::memcpy(out.data() + 44, tag, 4);
    for (uint8_t b : data) {
        out.push_back(b);
    }
    return out;
}

TEST(ImageDecodeTest, PvrFormatsFlagsAndSizes) {
    Bytes data(32);
    for (size_t i = 0; i < data.size(); ++i) {
        // The values run from 1 to 32 and are never 0, so real data cannot be confused with the
        // zero filling expected after it.
        data[i] = static_cast<uint8_t>(i + 1);
    }
    // The low flag value picks 2 bits per pixel (24) or 4 (25), and any nonzero alpha mask, even
    // 1, selects the RGBA variant. Headers the decoder does not accept give 3, while sides that
    // are too large give 4.
    struct Case {
        const char* what;
        uint32_t width, height, flags, alpha;
        const char* tag;
        int result;
        int32_t format;
    } cases[] = {
        {"2 bpp rgb", 8, 8, 24, 0, "PVR!", 0, kImagePvrtc2Rgb},
        {"2 bpp rgba", 8, 8, 24, 0xFF000000u, "PVR!", 0, kImagePvrtc2Rgba},
        {"4 bpp rgb", 8, 8, 25, 0, "PVR!", 0, kImagePvrtc4Rgb},
        {"4 bpp rgba", 8, 8, 25, 1, "PVR!", 0, kImagePvrtc4Rgba},
        {"mipmap flag", 8, 8, 25 | 0x100, 0, "PVR!", 3, 0},
        {"twiddle flag", 8, 8, 24 | 0x200, 0, "PVR!", 3, 0},
        {"other pixel format", 8, 8, 19, 0, "PVR!", 3, 0},
        {"wrong tag", 8, 8, 25, 0, "PVR?", 3, 0},
        {"zero width", 0, 8, 25, 0, "PVR!", 3, 0},
        {"zero height", 8, 0, 25, 0, "PVR!", 3, 0},
        {"absurd width", 0x7FFFFFFF, 8, 25, 0, "PVR!", 4, 0},
        {"absurd height", 8, 0xFFFFFFFF, 24, 0, "PVR!", 4, 0},
        {"largest side", 16384, 8, 25, 0, "PVR!", 0, kImagePvrtc4Rgb},
    };
    for (const Case& c : cases) {
        cImage image;
        ASSERT_EQ(Decode(Pvr, MakePvr(c.width, c.height, c.flags, c.alpha, c.tag, data), image), c.result)
            << c.what;
        // A refused file has no format, size or data to compare, only the cleared image.
        if (c.result != 0) {
            EXPECT_EQ(image.GetLevelCount(), 0) << c.what;
            continue;
        }
        EXPECT_EQ(image.GetFormatId(), c.format) << c.what;
        EXPECT_EQ(image.GetWidth(), static_cast<int32_t>(c.width)) << c.what;
        EXPECT_EQ(image.GetHeight(), static_cast<int32_t>(c.height)) << c.what;
        ASSERT_EQ(image.GetLevelCount(), 1) << c.what;
        const size_t level = image.GetLevelSize(0);
        const Bytes got = LevelBytes(image);
        // The data after the header, then zeros where the file ran out.
        for (size_t i = 0; i < level; ++i) {
            ASSERT_EQ(got[i], i < data.size() ? data[i] : 0) << c.what << " byte " << i;
        }
    }
}

TEST(ImageDecodeTest, PvrShortHeaderReadsAsZeros) {
    Bytes file = MakePvr(8, 8, 25, 0, "PVR!", {});
    // The first 40 bytes keep a valid size and pixel format, so the missing tag alone accounts for
    // the refusal.
    file.resize(40); // the tag is missing: zeros, not "PVR!"
    cImage image;
    EXPECT_EQ(Decode(Pvr, file, image), 3);
    // An empty file gives 3 here, while the JPEG decoder answers 4 for the same input.
    EXPECT_EQ(Decode(Pvr, Bytes{}, image), 3);
}

} // namespace
