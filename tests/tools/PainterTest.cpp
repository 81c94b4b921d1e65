// The data builder's pieces: text conversion, the SVG renderer and the encoders.

#include "tests/tools/DataReaders.h"
#include "tools/databuild/FontBuilder.h"
#include "tools/databuild/Png.h"
#include "tools/databuild/Raster.h"
#include "tools/databuild/SoundBuilder.h"
#include "tools/databuild/Svg.h"
#include "tools/databuild/Utf.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace databuild;

TEST(Utf8ToUtf16, ConvertsAndRejects) {
    struct Case {
        std::string in;
        bool ok;
        std::u16string out; // when ok
        size_t bad;         // when not ok
    };
    const Case cases[] = {
        {"Ab", true, u"Ab", 0},
        {"\xC3\xA9\xE2\x82\xAC", true, u"\u00E9\u20AC", 0},
        {"\xF0\x9F\x98\x80", true, u"\xD83D\xDE00", 0}, // outside the BMP: a surrogate pair
        {"\xEF\xBB\xBFx", true, u"x", 0},               // a UTF-8 mark is dropped
        {"a\xC0\xAF", false, u"", 1},                   // overlong
        {"ab\xED\xA0\x80", false, u"", 2},              // an encoded surrogate
        {"\xF4\x90\x80\x80", false, u"", 0},            // above U+10FFFF
        {"x\xE2\x82", false, u"", 1},                   // cut short
        {"\x80", false, u"", 0},                        // a lone continuation byte
        {"\xC3\x28", false, u"", 0},                    // a lead byte without its continuation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::u16string out;
        size_t bad = 99;
        ASSERT_EQ(Utf8ToUtf16(c.in, out, bad), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.out);
        } else {
            EXPECT_EQ(bad, c.bad);
        }
    }
}

TEST(Utf16LeFileBytes, StartsWithTheMarkAndStoresLowByteFirst) {
    EXPECT_EQ(Utf16LeFileBytes(u"A\u0416"), std::string("\xFF\xFE"
                                                        "A\0\x16\x04",
                                                        6));
    EXPECT_EQ(Utf16LeFileBytes(u""), std::string("\xFF\xFE"));
}

std::string Svg(int w, int h, const std::string& body) {
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='" +
           std::to_string(w) + "' height='" + std::to_string(h) + "'>" + body + "</svg>";
}

cRaster Render(const std::string& svg, int w, int h) {
    cRaster out;
    std::string error;
    EXPECT_TRUE(RenderSvg(svg, "t.svg", w, h, out, error)) << error;
    return out;
}

TEST(RenderSvg, EdgesAreCoveredByAreaAndColoursComeOutStraight) {
    const cRaster r = Render(
        Svg(8, 8, "<rect x='2.5' y='2' width='3' height='4' fill='#ff0000' fill-opacity='0.5'/>"), 8, 8);
    ASSERT_EQ(r.width, 8);
    EXPECT_EQ(r.Pixel(1, 3)[3], 0);
    EXPECT_NEAR(r.Pixel(2, 3)[3], 64, 2); // half of the pixel, half opaque
    EXPECT_NEAR(r.Pixel(3, 3)[3], 128, 1);
    EXPECT_EQ(r.Pixel(3, 6)[3], 0); // y 2..6: row 6 is outside
    // Cairo keeps premultiplied pixels; the writers take straight colour.
    EXPECT_EQ(r.Pixel(3, 3)[0], 255);
    EXPECT_EQ(r.Pixel(3, 3)[1], 0);
    EXPECT_NEAR(r.Pixel(2, 3)[0], 255, 4);
}

TEST(RenderSvg, ScalesTheDocumentToTheAskedSize) {
    int w = 0, h = 0;
    std::string error;
    const std::string doc = Svg(10, 10, "<rect width='5' height='10' fill='#00ff00'/>");
    ASSERT_TRUE(SvgPixelSize(doc, "t.svg", w, h, error)) << error;
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 10);
    const cRaster r = Render(doc, 20, 20);
    EXPECT_EQ(r.Pixel(9, 10)[3], 255);
    EXPECT_EQ(r.Pixel(10, 10)[3], 0);
    cRaster none;
    EXPECT_FALSE(RenderSvg(doc, "t.svg", 0, 20, none, error));
    EXPECT_FALSE(RenderSvg(doc, "t.svg", 20, kMaxTextureSide + 1, none, error));
}

// A picture is self-contained: a reference to a file on disk draws nothing, so no source can
// make the builder read (and ship) what lies outside the content folder.
TEST(RenderSvg, OutsideFilesAreNotRead) {
    datatest::TempDir tmp;
    std::vector<uint8_t> red(4 * 4 * 4);
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i] = red[i + 3] = 255;
    }
    std::string png;
    ASSERT_TRUE(EncodePngRgba(4, 4, red, png));
    std::ofstream(tmp.Path() / "red.png", std::ios::binary) << png;
    const std::string href = "file://" + (tmp.Path() / "red.png").string();
    for (const std::string& body :
         std::vector<std::string>{"<image width='4' height='4' xlink:href='" + href + "'/>",
                                  "<image width='4' height='4' xlink:href='red.png'/>"}) {
        SCOPED_TRACE(body);
        cRaster r;
        std::string error;
        // Either refused or drawn without the image; never the file's pixels.
        if (RenderSvg(Svg(4, 4, body), (tmp.Path() / "t.svg").string(), 4, 4, r, error)) {
            EXPECT_EQ(r.Pixel(2, 2)[3], 0);
        }
    }
}

TEST(Raster, TransparentTexelsTakeTheEdgeColourAndAlphaStays) {
    cRaster r(8, 1);
    uint8_t* p = r.Pixel(0, 0);
    p[0] = 10, p[1] = 200, p[2] = 30, p[3] = 255;
    r.BleedEdges();
    EXPECT_EQ(r.Pixel(1, 0)[1], 200);
    EXPECT_EQ(r.Pixel(3, 0)[0], 10); // three texels away
    EXPECT_EQ(r.Pixel(1, 0)[3], 0);
    // Beyond that, white: the colour of glyphs.
    EXPECT_EQ(r.Pixel(5, 0)[0], 255);
    EXPECT_EQ(r.Pixel(5, 0)[1], 255);
}

TEST(Encoders, EqualInputGivesEqualBytesAndReadsBack) {
    datatest::TempDir tmp;
    std::vector<uint8_t> rgba(5 * 3 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = static_cast<uint8_t>(i * 7);
    }
    std::string a, b;
    ASSERT_TRUE(EncodePngRgba(5, 3, rgba, a));
    ASSERT_TRUE(EncodePngRgba(5, 3, rgba, b));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(EncodePngRgba(5, 4, rgba, b)) << "size and pixels disagree";
    std::ofstream(tmp.Path() / "x.png", std::ios::binary) << a;
    datatest::PngImage img;
    std::string why;
    ASSERT_TRUE(datatest::ReadPng(tmp.Path() / "x.png", img, why)) << why;
    EXPECT_EQ(img.rgba, rgba);

    std::vector<float> samples;
    int rate = 0;
    float quality = 0;
    ASSERT_TRUE(SynthesiseRecipe("length 0.05\ntone sine 440 880 dur=0.05\nnoise dur=0.01 cutoff=3000\n", "s",
                                 samples, rate, quality, why))
        << why;
    std::string o1, o2;
    ASSERT_TRUE(EncodeOggVorbis(samples, rate, quality, "s", o1, why));
    ASSERT_TRUE(EncodeOggVorbis(samples, rate, quality, "s", o2, why));
    EXPECT_EQ(o1, o2);
    std::ofstream(tmp.Path() / "s.ogg", std::ios::binary) << o1;
    datatest::DecodedSound s;
    ASSERT_TRUE(datatest::DecodeOgg(tmp.Path() / "s.ogg", s, why)) << why;
    EXPECT_EQ(s.frames, static_cast<int64_t>(samples.size()));
    EXPECT_EQ(s.channels, 2);
}

TEST(FontBuilder, IconsReplaceTheirCharactersAndMissingCharactersAreLeftOut) {
    datatest::TempDir tmp;
    std::ofstream(tmp.Path() / "dot.svg") << Svg(10, 10, "<circle cx='5' cy='5' r='5' fill='#ff8000'/>");
    // U+4E00 is not in the typeface; U+00BD is, but the icon takes its place.
    std::ofstream(tmp.Path() / "f.font") << "face DejaVuSans.ttf\nsize 16\nchars 0x41 0xBD 0x4E00\n"
                                            "icon 0xBD dot.svg\npadding 1\n";
    cOutputTree out(tmp.Path() / "out");
    std::string error;
    FontBuildResult r;
    ASSERT_TRUE(BuildFont(tmp.Path() / "f.font", QM_FONT_DIR, "font/f", out, error, &r)) << error;
    ASSERT_EQ(r.glyphs.size(), 2u);
    EXPECT_EQ(r.glyphs[0].code, 0x41u);
    EXPECT_FALSE(r.glyphs[0].icon);
    EXPECT_EQ(r.glyphs[1].code, 0xBDu);
    EXPECT_TRUE(r.glyphs[1].icon);
    EXPECT_EQ(r.glyphs[1].cv, r.lineHeight);
    EXPECT_EQ(out.Written(), (std::vector<std::string>{"font/f.png", "font/f.lua"}));
    // The icon is painted in its own colours inside its cell.
    datatest::PngImage img;
    std::string why;
    ASSERT_TRUE(datatest::ReadPng(tmp.Path() / "out" / "font" / "f.png", img, why)) << why;
    const GlyphRecord& icon = r.glyphs[1];
    int orange = 0;
    for (int y = icon.v; y < icon.v + icon.cv; ++y) {
        for (int x = icon.u; x < icon.u + icon.cu; ++x) {
            const uint8_t* px = img.Pixel(x, y);
            orange += px[3] > 200 && px[0] > 200 && px[1] > 100 && px[1] < 160 && px[2] < 40;
        }
    }
    EXPECT_GT(orange, icon.cu * icon.cu / 2);
}

} // namespace
