// cDataManager through the real file layer: loose files and zip entries under a fresh temporary
// folder, image fixtures written with libpng and libjpeg.

#include "engine/io/DataManager.h"

#include "engine/io/BitStream.h"
#include "engine/io/Image.h"

#include "tests/support/ImageFixtures.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Copies the pixels of level 0 so that whole images can be compared in one check. An image without
// pixels gives an empty result and not a read through null.
Bytes LevelBytes(const cImage& image) {
    const uint8_t* p = image.GetLevel(0);
    return p ? Bytes(p, p + image.GetLevelBytes(0)) : Bytes();
}

// Each test works in its own temporary folder, which is removed afterwards. Names may lead into an
// archive: "pack.zip/tex/pic.jpg" is the entry tex/pic.jpg of pack.zip, and the engine gets it as
// one path.
class DataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = MakeTempFolder("qm_datamanager");
        // With an empty folder the names would be relative to the working directory, so the test
        // stops here.
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override { RemoveTempFolder(m_dir); }

    std::string Posix(const std::string& name) const { return (m_dir / name).string(); }
    // The engine sees POSIX paths in Windows form on drive Z:.
    cPath PathOf(const std::string& name) const { return cPath(cString::FromUtf8("Z:" + Posix(name))); }

    void WriteFile(const std::string& name, const Bytes& bytes) const { WriteFileBytes(Posix(name), bytes); }
    // A file that cannot be opened reads as empty, the same as an empty file.
    Bytes ReadFile(const std::string& name) const {
        std::ifstream in(Posix(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Each entry is opened, written and closed before the next one. The method returns void
    // because the fatal checks inside it need that.
    void WriteZip(const std::string& name, const std::vector<std::pair<std::string, Bytes>>& entries) const {
        zipFile zip = zipOpen(Posix(name).c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(zip, nullptr);
        for (const auto& [entry, bytes] : entries) {
            ASSERT_EQ(zipOpenNewFileInZip(zip, entry.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                          Z_DEFLATED, Z_DEFAULT_COMPRESSION),
                      ZIP_OK);
            ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
            ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
        }
        // Closing writes the directory of the archive; without it no entry can be found again.
        ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    }

    std::filesystem::path m_dir;
};

const Bytes kRgbPixels = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}; // 2 x 2
// The pixels of kRgbPixels with red and blue exchanged and an opaque alpha added: 10, 20, 30
// becomes 30, 20, 10, 255.
const Bytes kBgraPixels = {30, 20, 10, 255, 60, 50, 40, 255, 90, 80, 70, 255, 120, 110, 100, 255};

// ---------------------------------------------------------------- images

TEST_F(DataManagerTest, LoadImagePicksTheDecoderByExactExtension) {
    const Bytes png = MakePng(2, 2, PNG_COLOR_TYPE_RGB, kRgbPixels);
    const Bytes grey = MakeJpeg(4, 4, 1, Bytes(16, 90));
    // A header of 52 bytes and 32 bytes of pixels: 8 x 8 at 4 bits each is 256 bits. The header
    // fields are wider than a byte with the low byte first, so setting one byte of each is enough.
    Bytes pvr(52 + 32, 0);
    pvr[4] = 8;   // height
    pvr[8] = 8;   // width
    pvr[16] = 25; // PVRTC 4 bits per pixel
    std::memcpy(pvr.data() + 44, "PVR!", 4);
    // The same valid PNG goes under five names, so that a different result can come only from the
    // extension.
    for (const char* name : {"a.png", "a.PNG", "a.Png", "a.bmp", "a"}) {
        WriteFile(name, png);
    }
    // A mask is JPEG data under another extension and is decoded as such.
    WriteFile("mask.alpha", grey);
    WriteFile("grey.jpg", grey);
    WriteFile("png-named.jpg", png);
    WriteFile("t.pvr", pvr);

    struct Case {
        const char* name;
        int result;
        int32_t format;
    } cases[] = {
        {"a.png", 0, kImageRgba32},
        {"a.PNG", 3, 0},
        {"a.Png", 3, 0},
        {"a.bmp", 3, 0},
        {"a", 3, 0},
        {"missing.png", 2, 0},
        {"mask.alpha", 0, kImageGrey},
        {"grey.jpg", 0, kImageGrey},
        {"png-named.jpg", 4, 0},
        {"t.pvr", 0, kImagePvrtc4Rgb},
    };
    for (const Case& c : cases) {
        cImage image;
        // 0 is success, 2 a file that cannot be opened, 3 an extension without a decoder and 4 a
        // decoder that gives up. The name alone picks the decoder: png-named.jpg goes to the JPEG
        // one, which fails on PNG data with 4.
        EXPECT_EQ(cDataManager::LoadImage(&image, PathOf(c.name)), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(image.GetFormatId(), c.format) << c.name;
        }
    }
    // The file is good, so the 4 comes from the null image.
    EXPECT_EQ(cDataManager::LoadImage(nullptr, PathOf("a.png")), 4);
}

TEST_F(DataManagerTest, LoadImageGivesDeviceOrder) {
    const Bytes rgba = {10, 20, 30, 1, 40, 50, 60, 2, 70, 80, 90, 3, 100, 110, 120, 4};
    WriteFile("rgb.png", MakePng(2, 2, PNG_COLOR_TYPE_RGB, kRgbPixels));
    WriteFile("rgba.png", MakePng(2, 2, PNG_COLOR_TYPE_RGB_ALPHA, rgba));
    // Two pixels that use palette entries 0 and 1. The transparency list holds one value, so entry
    // 0 gets alpha 7 and entry 1 stays opaque at 255.
    WriteFile("palette.png", MakePng(2, 1, PNG_COLOR_TYPE_PALETTE, {0, 1}, {{200, 100, 50}, {1, 2, 3}}, {7}));

    cImage image;
    ASSERT_EQ(cDataManager::LoadImage(&image, PathOf("rgb.png")), 0);
    EXPECT_EQ(image.GetFormatId(), kImageRgba32);
    EXPECT_EQ(LevelBytes(image), kBgraPixels);

    // The same image object is loaded again; each load replaces the size, format and pixels of the
    // one before.
    ASSERT_EQ(cDataManager::LoadImage(&image, PathOf("rgba.png")), 0);
    EXPECT_EQ(image.GetFormatId(), kImageRgba32);
    EXPECT_EQ(LevelBytes(image), (Bytes{30, 20, 10, 1, 60, 50, 40, 2, 90, 80, 70, 3, 120, 110, 100, 4}));

    ASSERT_EQ(cDataManager::LoadImage(&image, PathOf("palette.png")), 0);
    EXPECT_EQ(image.GetFormatId(), kImageRgba32);
    EXPECT_EQ(LevelBytes(image), (Bytes{50, 100, 200, 7, 3, 2, 1, 255}));

    // The plain decoder keeps the file's order and its 24-bit format.
    ASSERT_EQ(cDataManager::LoadPNG(PathOf("rgb.png"), image), 0);
    EXPECT_EQ(image.GetFormatId(), kImageRgb24);
    EXPECT_EQ(LevelBytes(image), kRgbPixels);
}

// LoadImage's decoders pack B, G, R, A themselves; that must equal the plain decode followed by
// the swap and the expansion, for every colour type and both libraries.
TEST_F(DataManagerTest, LoadImageEqualsDecodeThenSwapAndExpand) {
    // 960 bytes are exactly what the largest cases need: 24 x 10 with four channels of 8 bits, and
    // 12 x 10 with four channels of 16 bits. The smaller formats use only the front part.
    Bytes noisy(24 * 10 * 4);
    for (size_t i = 0; i < noisy.size(); ++i) {
        // An uneven pattern makes exchanged channels or shifted rows show up as a difference,
        // which a flat colour would hide.
        noisy[i] = static_cast<uint8_t>(i * 37 + i / 7);
    }
    const std::vector<png_color> palette = {{200, 100, 50}, {1, 2, 3}, {9, 99, 199}};
    const Bytes indices = {0, 1, 2, 1, 0, 2, 2, 1};
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t format; // after LoadImage
    } cases[] = {
        {"rgb.png", MakePng(24, 10, PNG_COLOR_TYPE_RGB, noisy), kImageRgba32},
        {"rgba.png", MakePng(24, 10, PNG_COLOR_TYPE_RGB_ALPHA, noisy), kImageRgba32},
        {"grey.png", MakePng(24, 10, PNG_COLOR_TYPE_GRAY, noisy), kImageGrey},
        {"greyalpha.png", MakePng(24, 10, PNG_COLOR_TYPE_GRAY_ALPHA, noisy), kImageGreyAlpha},
        {"palette.png", MakePng(4, 2, PNG_COLOR_TYPE_PALETTE, indices, palette), kImageRgba32},
        {"palette-trns.png", MakePng(4, 2, PNG_COLOR_TYPE_PALETTE, indices, palette, {0, 128}), kImageRgba32},
        {"rgb16.png", MakePng(12, 10, PNG_COLOR_TYPE_RGB, noisy, {}, {}, 16), kImageRgba32},
        {"rgba16.png", MakePng(12, 10, PNG_COLOR_TYPE_RGB_ALPHA, noisy, {}, {}, 16), kImageRgba32},
        {"rgb-adam7.png", MakePng(24, 10, PNG_COLOR_TYPE_RGB, noisy, {}, {}, 8, true), kImageRgba32},
        {"rgba-adam7.png", MakePng(24, 10, PNG_COLOR_TYPE_RGB_ALPHA, noisy, {}, {}, 8, true), kImageRgba32},
        {"rgb.jpg", MakeJpeg(24, 10, 3, noisy), kImageRgba32},
        {"grey.jpg", MakeJpeg(24, 10, 1, noisy), kImageGrey},
    };
    for (const Case& c : cases) {
        WriteFile(c.name, c.bytes);
        const bool jpeg = std::string(c.name).ends_with(".jpg");
        cImage expected, got;
        // The two plain decoders take their arguments in opposite order: the JPEG one wants the
        // image first, the PNG one the path.
        ASSERT_EQ(jpeg ? cDataManager::LoadJPEG(expected, PathOf(c.name))
                       : cDataManager::LoadPNG(PathOf(c.name), expected),
                  0)
            << c.name;
        // This is the slow way to the same pixels, working on the finished image. Grey images keep
        // their format through both steps, which is why the table expects the same format from
        // either way.
        expected.SwapRedBlue();
        expected.ExpandToRGBA();
        ASSERT_EQ(cDataManager::LoadImage(&got, PathOf(c.name)), 0) << c.name;
        EXPECT_EQ(got.GetFormatId(), c.format) << c.name;
        EXPECT_EQ(expected.GetFormatId(), c.format) << c.name;
        EXPECT_EQ(got.GetWidth(), expected.GetWidth()) << c.name;
        // The bytes must match exactly, for JPEG too, since both ways start from the same
        // compressed file.
        EXPECT_EQ(LevelBytes(got), LevelBytes(expected)) << c.name;
    }
}

TEST_F(DataManagerTest, LoadImageReportsDecoderFailures) {
    Bytes png = MakePng(16, 16, PNG_COLOR_TYPE_RGB, Bytes(16 * 16 * 3, 33));
    // The closing chunk of a PNG takes 12 bytes, so the other 8 come off the image data chunk: its
    // checksum and the last 4 bytes of its data.
    png.erase(png.end() - 20, png.end()); // cut inside the image data
    WriteFile("cut.png", png);
    Bytes notPng = png;
    // Breaks the signature. The result changes from 4 to 3: the file is turned away as not being a
    // PNG before any decoding starts.
    notPng[0] = 'x';
    WriteFile("bad.png", notPng);
    WriteFile("empty.png", {});
    cImage image;
    EXPECT_EQ(cDataManager::LoadImage(&image, PathOf("cut.png")), 4);
    EXPECT_EQ(cDataManager::LoadImage(&image, PathOf("bad.png")), 3);
    EXPECT_EQ(cDataManager::LoadImage(&image, PathOf("empty.png")), 3);
    // There is no folder.zip at all; that counts as a file that cannot be opened, like a missing
    // loose file.
    EXPECT_EQ(cDataManager::LoadImage(&image, PathOf("folder.zip/none.png")), 2);
}

TEST_F(DataManagerTest, ImagesLoadFromZipEntries) {
    Bytes rgb(32 * 16 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) {
        // Red is 200, green and blue are 40 in every pixel. A flat colour loses little in JPEG, so
        // the narrow tolerance of 4 below is enough.
        rgb[i] = static_cast<uint8_t>(i % 3 == 0 ? 200 : 40);
    }
    const Bytes jpeg = MakeJpeg(32, 16, 3, rgb);
    const Bytes png = MakePng(2, 2, PNG_COLOR_TYPE_RGB, kRgbPixels);
    WriteFile("loose.jpg", jpeg);
    WriteZip("pack.zip", {{"tex/pic.jpg", jpeg}, {"tex/pic.png", png}});

    cImage loose, zipped;
    ASSERT_EQ(cDataManager::LoadImage(&loose, PathOf("loose.jpg")), 0);
    ASSERT_EQ(cDataManager::LoadImage(&zipped, PathOf("pack.zip/tex/pic.jpg")), 0);
    EXPECT_EQ(zipped.GetFormatId(), kImageRgba32);
    EXPECT_EQ(zipped.GetWidth(), 32);
    EXPECT_EQ(zipped.GetHeight(), 16);
    // Both copies hold the same compressed bytes, so the pixels have to be identical and no
    // tolerance is needed.
    EXPECT_EQ(LevelBytes(zipped), LevelBytes(loose));
    const Bytes got = LevelBytes(zipped);
    EXPECT_NEAR(got[2], 200, 4); // red, now third
    EXPECT_NEAR(got[0], 40, 4);
    EXPECT_EQ(got[3], 255);

    ASSERT_EQ(cDataManager::LoadImage(&zipped, PathOf("pack.zip/TEX/PIC.PNG")), 3); // extension is exact
    ASSERT_EQ(cDataManager::LoadImage(&zipped, PathOf("pack.zip/TEX/PIC.png")), 0); // entry names fold case
    EXPECT_EQ(LevelBytes(zipped), kBgraPixels);
    // An archive that exists but lacks the entry gives the same 2 as a missing loose file.
    EXPECT_EQ(cDataManager::LoadImage(&zipped, PathOf("pack.zip/tex/none.jpg")), 2);
}

TEST_F(DataManagerTest, AlphaMaskMergesIntoTheColourImage) {
    const Bytes mask = {0, 64, 128, 255, 0, 64, 128, 255, 0, 64, 128, 255, 0, 64, 128, 255};
    WriteFile("a.png", MakePng(4, 4, PNG_COLOR_TYPE_RGB, Bytes(48, 100)));
    WriteFile("a.alpha", MakeJpeg(4, 4, 1, mask));
    // Two pixels wide where the colour image has four, for the mismatch tested at the end.
    WriteFile("small.alpha", MakeJpeg(2, 4, 1, Bytes(8, 50)));

    cImage colour, alpha;
    ASSERT_EQ(cDataManager::LoadImage(&colour, PathOf("a.png")), 0);
    ASSERT_EQ(cDataManager::LoadImage(&alpha, PathOf("a.alpha")), 0);
    // The mask comes first and is only read; the second image gets the alpha.
    cImage::MergeAlpha(alpha, colour);
    EXPECT_EQ(colour.GetFormatId(), kImageRgba32);
    const Bytes got = LevelBytes(colour);
    ASSERT_EQ(got.size(), 64u);
    for (size_t i = 0; i < 16; ++i) {
        // The mask value of pixel i ends up in byte i * 4 + 3. The mask went through JPEG, so it
        // comes back only roughly, hence the tolerance. The colour came from a PNG and must still
        // be exactly 100.
        EXPECT_NEAR(got[i * 4 + 3], mask[i], 6) << "pixel " << i;
        EXPECT_EQ(got[i * 4], 100) << "pixel " << i;
    }

    cImage other;
    ASSERT_EQ(cDataManager::LoadImage(&other, PathOf("a.png")), 0);
    const Bytes before = LevelBytes(other);
    ASSERT_EQ(cDataManager::LoadImage(&alpha, PathOf("small.alpha")), 0);
    cImage::MergeAlpha(alpha, other);
    // A mask of another size is ignored and the image keeps its pixels, alpha included.
    EXPECT_EQ(LevelBytes(other), before);
}

// ---------------------------------------------------------------- text files

TEST_F(DataManagerTest, ReadTextFileCases) {
    struct Case {
        const char* what;
        Bytes bytes;
        int result;
        std::u16string text;
    } cases[] = {
        {"with byte-order mark", {0xFF, 0xFE, 'h', 0, 'i', 0}, 0, u"hi"},
        {"only the mark", {0xFF, 0xFE}, 0, u""},
        {"odd length", {0xFF, 0xFE, 'A', 0, 'B'}, 0, u"AB"},
        {"odd length, one byte of text", {0xFF, 0xFE, 0x34}, 0, u"\x34"},
        {"embedded zero cuts", {0xFF, 0xFE, 'A', 0, 0, 0, 'B', 0}, 0, u"A"},
        {"high units", {0xFF, 0xFE, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}, 0, u"\u20AC\U0001F600"},
        {"no mark", {'h', 0, 'i', 0}, 3, u"unchanged"},
        {"big-endian mark", {0xFE, 0xFF, 0, 'h'}, 3, u"unchanged"},
        {"empty", {}, 3, u"unchanged"},
        {"one byte", {0xFF}, 3, u"unchanged"},
    };
    for (const Case& c : cases) {
        WriteFile("t.txt", c.bytes);
        // The text starts with a known value, so the failing rows also prove that a refused file
        // leaves the caller's string alone.
        cString text(u"unchanged");
        // The mark FF FE is required, and units follow with the low byte first: AC 20 is U+20AC.
        // An odd last byte becomes a unit with a high byte of 0, and a zero unit ends the text. A
        // file without the right mark, or too short to hold it, gives 3.
        EXPECT_EQ(cDataManager::ReadTextFile(PathOf("t.txt"), &text), c.result) << c.what;
        EXPECT_EQ(text.Text(), c.text) << c.what;
    }
    // The file still holds the single byte of the last case, which would give 3; the null target
    // is answered with 4 instead.
    EXPECT_EQ(cDataManager::ReadTextFile(PathOf("t.txt"), nullptr), 4);
    cString text;
    EXPECT_EQ(cDataManager::ReadTextFile(PathOf("missing.txt"), &text), 2);
}

TEST_F(DataManagerTest, TextFilesRoundTripOnDiskAndReadFromZip) {
    // The line end shows that \r\n is written as it stands, and the last character takes two
    // units.
    const cString text(std::u16string(u"print('x')\r\n-- \u00e9\u20AC\U0001F600"));
    ASSERT_EQ(cDataManager::WriteTextFile(PathOf("s.lua"), text), 0);
    // The expected file is built by hand from the mark and each unit, low byte first, so an error
    // shared by writer and reader cannot cancel out.
    Bytes expected = {0xFF, 0xFE};
    for (char16_t unit : text.Text()) {
        expected.push_back(static_cast<uint8_t>(unit & 0xFF));
        expected.push_back(static_cast<uint8_t>(unit >> 8));
    }
    EXPECT_EQ(ReadFile("s.lua"), expected);
    cString back;
    ASSERT_EQ(cDataManager::ReadTextFile(PathOf("s.lua"), &back), 0);
    EXPECT_EQ(back, text);

    ASSERT_EQ(cDataManager::WriteTextFile(PathOf("empty.txt"), cString()), 0);
    // An empty text still gets its mark; a file without one would be refused on reading.
    EXPECT_EQ(ReadFile("empty.txt"), (Bytes{0xFF, 0xFE}));

    WriteZip("gui.zip", {{"main.lua", expected}});
    ASSERT_EQ(cDataManager::ReadTextFile(PathOf("gui.zip/main.lua"), &back), 0);
    EXPECT_EQ(back, text);

    // A zip entry cannot be written: both writers answer the bad open mode (3), write nothing
    // and leave the archive untouched.
    const Bytes archive = ReadFile("gui.zip");
    EXPECT_EQ(cDataManager::WriteTextFile(PathOf("gui.zip/main.lua"), cString(u"new")), 3);
    cBitStream stream;
    stream.WriteByte(0xAB);
    EXPECT_EQ(cDataManager::WriteBinaryFile(&stream, PathOf("gui.zip/main.lua")), 3);
    EXPECT_EQ(ReadFile("gui.zip"), archive);

    // Writers do not create folders; a missing one gives 2.
    EXPECT_EQ(cDataManager::WriteTextFile(PathOf("no-such-folder/x.txt"), text), 2);
}

// A write the device refuses (here a full device) is a failure, not a success.
TEST_F(DataManagerTest, WritersReportAFailedWrite) {
    // /dev/full opens normally and then refuses each write for lack of space. Systems without it
    // skip the test.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    const cPath full(cString(u"Z:/dev/full"));
    // With the mark this makes 200002 bytes, far more than a usual stream buffer holds, so the
    // writes reach the device before the file is closed.
    const cString text(std::u16string(100000, u'x'));
    EXPECT_EQ(cDataManager::WriteTextFile(full, text), 4);
    cBitStream stream;
    for (int i = 0; i < 100000; ++i) {
        stream.WriteByte(static_cast<uint8_t>(i));
    }
    EXPECT_EQ(cDataManager::WriteBinaryFile(&stream, full), 4);
}

// ---------------------------------------------------------------- binary files

TEST_F(DataManagerTest, BinaryFilesRoundTrip) {
    cBitStream out;
    out.WriteInt(0x12345678);
    out.WriteString(cString(u"ab"));
    out.WriteByte(7);
    ASSERT_EQ(cDataManager::WriteBinaryFile(&out, PathOf("p.dat")), 0);
    // Eleven bytes: four for the int, two for the count, four for "ab" and one for the 7. The
    // stream is stored as it is, with no header.
    EXPECT_EQ(ReadFile("p.dat"), (Bytes{0x78, 0x56, 0x34, 0x12, 2, 0, 'a', 0, 'b', 0, 7}));

    cBitStream in;
    in.WriteByte(99); // replaced by the file's bytes
    ASSERT_EQ(cDataManager::ReadBinaryFile(PathOf("p.dat"), &in), 0);
    EXPECT_EQ(in.SizeBits(), 11 * 8);
    EXPECT_EQ(in.ReadInt(), 0x12345678);
    EXPECT_EQ(in.ReadString(), cString(u"ab"));
    EXPECT_EQ(in.ReadByte(), 7);

    WriteZip("level.zip", {{"lvl/001.lvl", ReadFile("p.dat")}});
    cBitStream zipped;
    ASSERT_EQ(cDataManager::ReadBinaryFile(PathOf("level.zip/lvl/001.lvl"), &zipped), 0);
    EXPECT_EQ(zipped.ReadInt(), 0x12345678);
}

TEST_F(DataManagerTest, BinaryFileEdgeCases) {
    // The stream has been used and cleared, so it holds no bytes. Writing it succeeds and leaves
    // an empty file.
    cBitStream cleared;
    cleared.WriteInt(5);
    cleared.Clear();
    ASSERT_EQ(cDataManager::WriteBinaryFile(&cleared, PathOf("empty.dat")), 0);
    EXPECT_TRUE(std::filesystem::exists(Posix("empty.dat")));
    EXPECT_EQ(ReadFile("empty.dat"), Bytes{});

    cBitStream in;
    // The empty file that the writer just made is refused by the reader: a binary file without
    // content counts as bad data, 3, and not as an empty stream.
    EXPECT_EQ(cDataManager::ReadBinaryFile(PathOf("empty.dat"), &in), 3);
    EXPECT_EQ(cDataManager::ReadBinaryFile(PathOf("missing.dat"), &in), 2);
    // The missing target is reported before the empty content, which would give 3.
    EXPECT_EQ(cDataManager::ReadBinaryFile(PathOf("empty.dat"), nullptr), 4);
    EXPECT_EQ(cDataManager::WriteBinaryFile(nullptr, PathOf("x.dat")), 4);
    // The null stream was refused before the file was opened; otherwise an empty x.dat would be
    // lying here.
    EXPECT_FALSE(std::filesystem::exists(Posix("x.dat")));
    EXPECT_EQ(cDataManager::WriteBinaryFile(&in, PathOf("no-such-folder/x.dat")), 2);
}

TEST_F(DataManagerTest, ReadWholeFileKeepsToItsBound) {
    WriteFile("s.ogg", Bytes{1, 2, 3, 4, 5});
    WriteFile("none.ogg", Bytes{});
    WriteZip("snd.zip", {{"s.ogg", ReadFile("s.ogg")}});
    std::unique_ptr<uint8_t[]> block;
    size_t bytes = 0;
    for (const char* name : {"s.ogg", "snd.zip/s.ogg"}) {
        // The bound equals the size and is still allowed, for a loose file and for a zip entry.
        ASSERT_EQ(cDataManager::ReadWholeFile(PathOf(name), 5, block, bytes), 0) << name;
        ASSERT_EQ(bytes, 5u) << name;
        EXPECT_EQ(Bytes(block.get(), block.get() + bytes), (Bytes{1, 2, 3, 4, 5})) << name;
        // One byte above the bound is refused before anything is read.
        block.reset();
        // Too large is 4 here, whereas ReadBinaryFile answers 3 for a file above its bound. The
        // block was emptied first, so the null check shows that nothing was allocated.
        EXPECT_EQ(cDataManager::ReadWholeFile(PathOf(name), 4, block, bytes), 4) << name;
        EXPECT_EQ(block, nullptr) << name;
    }
    EXPECT_EQ(cDataManager::ReadWholeFile(PathOf("none.ogg"), 5, block, bytes), 3);
    EXPECT_EQ(cDataManager::ReadWholeFile(PathOf("missing.ogg"), 5, block, bytes), 2);
}

// A data file with a bound: one past it is refused before anything is read, an empty one too,
// each with a warning that names it; a pipe in its place is refused at once with what it is.
TEST_F(DataManagerTest, BoundedBinaryFilesNameWhatTheyRefuse) {
    WriteFile("five.lvl", Bytes{1, 2, 3, 4, 5});
    WriteFile("none.lvl", Bytes{});
    // Nobody writes to the pipe, so an ordinary blocking open for reading would hang the test; the
    // pipe has to be recognised without that.
    ASSERT_EQ(mkfifo(Posix("pipe.lvl").c_str(), 0600), 0);
    WriteZip("levels.zip", {{"five.lvl", Bytes{1, 2, 3, 4, 5}}});
    const struct {
        const char* name;
        uint64_t bound;
        int result;
        const char* warning; // empty: none
    } cases[] = {
        {"five.lvl", 5, 0, ""},
        {"levels.zip/five.lvl", 5, 0, ""},
        {"five.lvl", 4, 3, "five.lvl refused: 5 bytes, more than the 4 a data file may have"},
        {"levels.zip/five.lvl", 4, 3, "five.lvl refused: 5 bytes, more than the 4 a data file may have"},
        {"none.lvl", 5, 3, "none.lvl refused: it is empty"},
        {"pipe.lvl", 5, 2, "pipe.lvl cannot be opened: it is a named pipe, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.bound));
        // A new log for each case, made before the call, so that entries cannot carry over from
        // the case before.
        cRecordingLog log;
        cBitStream in;
        // The bound is inclusive: 5 bytes pass with a bound of 5 and fail with 4. Size and
        // emptiness give 3, while the pipe gives 2 because it cannot be opened as a file. The zip
        // entry follows the same rule with the same message.
        EXPECT_EQ(cDataManager::ReadBinaryFile(PathOf(c.name), &in, c.bound), c.result);
        EXPECT_EQ(in.SizeBytes(), c.result == 0 ? 5u : 0u) << "nothing read when refused";
        if (c.warning[0] == '\0') {
            EXPECT_TRUE(log.entries.empty());
            continue;
        }
        ASSERT_EQ(log.entries.size(), 1u);
        // The warning is searched for the expected part and not compared whole, so text around
        // that part, such as the folder, does not matter.
        EXPECT_NE(Narrow(cString(log.entries[0].text)).find(c.warning), std::string::npos)
            << Narrow(cString(log.entries[0].text));
    }
}

// A per-user binary file: what is not a file is refused with its reason (logged), a missing one
// quietly, an empty one as bad data; a zip path is never a per-user file.
TEST_F(DataManagerTest, UserBinaryFilesAreReadOnlyWhenTheyAreFiles) {
    WriteFile("sound.dat", Bytes{1, 2, 3});
    WriteFile("empty.dat", Bytes{});
    std::filesystem::create_directories(Posix("folder.dat"));
    // The link points to a good file, so its refusal is due to the link alone.
    std::filesystem::create_symlink(Posix("sound.dat"), Posix("link.dat"));
    ASSERT_EQ(mkfifo(Posix("pipe.dat").c_str(), 0600), 0);
    WriteZip("pack.zip", {{"a.dat", Bytes{1}}});
    const struct {
        const char* name;
        int result;
        const char* problem;
        bool logged;
    } cases[] = {
        {"sound.dat", 0, "", false},
        {"missing.dat", 2, "", false},
        {"empty.dat", 3, "it is empty", false},
        {"folder.dat", 2, "it is a folder", true},
        {"link.dat", 2, "it is a symbolic link, which is not followed", true},
        {"pipe.dat", 2, "it is a named pipe, not a file", true},
        {"pack.zip/a.dat", 2, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cRecordingLog log;
        cBitStream in;
        // Starts with a dummy text, so the rows that expect no problem also prove that the call
        // empties the string.
        cString problem(u"x");
        EXPECT_EQ(cDataManager::ReadUserBinaryFile(PathOf(c.name), &in, problem), c.result);
        EXPECT_EQ(Narrow(problem), c.problem);
        // Only the folder, the link and the pipe are logged. The empty file returns its reason
        // without a log entry, and the missing file and the zip path give neither.
        EXPECT_EQ(log.entries.size(), c.logged ? 1u : 0u);
        if (c.result == 0) {
            EXPECT_EQ(in.SizeBytes(), 3u);
        }
    }
}

} // namespace
