// The decoders' image size limit (the device's largest texture, installed from above): a file
// whose header claims a larger picture is refused with a warning naming it, before anything is
// allocated for its pixels. Every allocation through operator new is watched in this binary.

#include "engine/io/DataManager.h"
#include "engine/io/Image.h"
#include "engine/io/ImageDecode.h"

#include "tests/support/ImageFixtures.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

// The replacements pair malloc with free themselves; the compiler cannot see that through them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<size_t> g_largest{0};

void* Allocate(size_t size) {
    size_t seen = g_largest.load();
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
    return std::malloc(size ? size : 1);
}
} // namespace

void* operator new(size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}

namespace {

void PutBig32(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v >> 24);
    b[at + 1] = static_cast<uint8_t>(v >> 16);
    b[at + 2] = static_cast<uint8_t>(v >> 8);
    b[at + 3] = static_cast<uint8_t>(v);
}

// A small PNG whose header now claims width x height (checksum mended), with only its own few
// rows of data behind it.
Bytes PngClaiming(uint32_t width, uint32_t height) {
    Bytes png = MakePng(PngSpec{});
    PutBig32(png, 16, width);
    PutBig32(png, 20, height);
    PutBig32(png, 29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17))); // "IHDR" and its 13 bytes
    return png;
}

// A small JPEG whose frame header now claims width x height.
Bytes JpegClaiming(uint16_t width, uint16_t height) {
    Bytes jpeg = MakeJpeg(JpegSpec{});
    const size_t sof = std::string(jpeg.begin(), jpeg.end()).find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    jpeg[sof + 5] = static_cast<uint8_t>(height >> 8);
    jpeg[sof + 6] = static_cast<uint8_t>(height);
    jpeg[sof + 7] = static_cast<uint8_t>(width >> 8);
    jpeg[sof + 8] = static_cast<uint8_t>(width);
    return jpeg;
}

// A PVR header (PVRTC 4 bits per pixel) claiming width x height, and 64 bytes of data.
Bytes PvrClaiming(uint32_t width, uint32_t height) {
    Bytes pvr(52 + 64, 0);
    auto le = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            pvr[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    le(0, 52);
    le(4, height);
    le(8, width);
    le(16, 25);
    std::memcpy(pvr.data() + 44, "PVR!", 4);
    return pvr;
}

class ImageLimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = MakeTempFolder("qm_imagelimit");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override {
        SetImageSizeLimit(0, 0);
        RemoveTempFolder(m_dir);
    }
    cPath Write(const std::string& name, const Bytes& bytes) const {
        WriteFileBytes((m_dir / name).string(), bytes);
        return cPath(cString::FromUtf8("Z:" + (m_dir / name).string()));
    }
    std::filesystem::path m_dir;
};

TEST_F(ImageLimitTest, SidesOutsideTheLimitCountAsTheLargestDecodedSide) {
    SetImageSizeLimit(4096, 2048);
    EXPECT_EQ(GetImageWidthLimit(), 4096);
    EXPECT_EQ(GetImageHeightLimit(), 2048);
    SetImageSizeLimit(65536, -1);
    EXPECT_EQ(GetImageWidthLimit(), cImage::kMaxDecodedSide);
    EXPECT_EQ(GetImageHeightLimit(), cImage::kMaxDecodedSide);
}

// Each decoder, through the data manager's road, with the limit of a device of 8,192 texels:
// a header claiming 16,384 x 16,384 (1 GiB of RGBA) is refused without a large allocation, and a
// side one past the limit is refused while a side at the limit decodes.
TEST_F(ImageLimitTest, HeadersPastTheDeviceAreRefusedBeforeTheirPixels) {
    struct Case {
        const char* file;
        Bytes bytes;
        int result;
        const char* claim; // in the warning; null when it decodes
    };
    const Case cases[] = {
        {"huge.png", PngClaiming(16384, 16384), 4, "16384 x 16384"},
        {"huge.jpg", JpegClaiming(16384, 16384), 4, "16384 x 16384"},
        {"huge.alpha", JpegClaiming(16384, 16384), 4, "16384 x 16384"},
        {"huge.pvr", PvrClaiming(16384, 16384), 4, "16384 x 16384"},
        {"absurd.pvr", PvrClaiming(0xFFFFFFFF, 8), 4, "2147483647 x 8"},
        {"wide.png", MakePng(8193, 1, PNG_COLOR_TYPE_GRAY, Bytes(8193, 7)), 4, "8193 x 1"},
        {"tall.jpg", MakeJpeg(1, 8193, 1, Bytes(8193, 7)), 4, "1 x 8193"},
        {"edge.png", MakePng(8192, 1, PNG_COLOR_TYPE_GRAY, Bytes(8192, 7)), 0, nullptr},
        {"edge.jpg", MakeJpeg(8192, 8, 1, Bytes(8192 * 8, 7)), 0, nullptr},
        {"edge.pvr", PvrClaiming(8192, 8), 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const cPath path = Write(c.file, c.bytes);
        SetImageSizeLimit(8192, 8192);
        cRecordingLog log;
        cImage image;
        g_largest = 0;
        EXPECT_EQ(cDataManager::LoadImage(&image, path), c.result);
        const size_t largest = g_largest;
        if (c.claim == nullptr) {
            EXPECT_GT(image.GetWidth(), 0);
            EXPECT_TRUE(log.entries.empty());
            continue;
        }
        EXPECT_EQ(image.GetLevelCount(), 0);
        EXPECT_LT(largest, size_t{1} << 20) << "allocated for the pixels before refusing";
        ASSERT_EQ(log.entries.size(), 1u);
        const std::string text = cString(log.entries[0].text).ToUtf8();
        EXPECT_EQ(log.entries[0].colour, u"^5");
        EXPECT_NE(text.find("Image too large in file"), std::string::npos) << text;
        EXPECT_NE(text.find(path.GetFull().ToUtf8()), std::string::npos) << text;
        EXPECT_NE(text.find(c.claim), std::string::npos) << text;
        EXPECT_NE(text.find("at most 8192 x 8192"), std::string::npos) << text;
    }
}

// Width and height have limits of their own; without a device the decoders take kMaxDecodedSide.
TEST_F(ImageLimitTest, WidthAndHeightAreLimitedApart) {
    const cPath across = Write("across.png", MakePng(64, 16, PNG_COLOR_TYPE_GRAY, Bytes(64 * 16, 1)));
    const cPath down = Write("down.png", MakePng(16, 64, PNG_COLOR_TYPE_GRAY, Bytes(64 * 16, 1)));
    cImage image;
    SetImageSizeLimit(64, 32);
    EXPECT_EQ(cDataManager::LoadImage(&image, across), 0);
    EXPECT_EQ(cDataManager::LoadImage(&image, down), 4);
    SetImageSizeLimit(0, 0);
    EXPECT_EQ(cDataManager::LoadImage(&image, down), 0);
    EXPECT_EQ(GetImageWidthLimit(), cImage::kMaxDecodedSide);
}

} // namespace
