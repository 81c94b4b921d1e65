// The data builder's pieces: text conversion, the shape painter and the encoders.

#include "tests/tools/DataReaders.h"
#include "tools/databuild/Canvas.h"
#include "tools/databuild/FontBuilder.h"
#include "tools/databuild/Png.h"
#include "tools/databuild/ShapeScript.h"
#include "tools/databuild/SoundBuilder.h"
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

Paint Fill(const char* a, const char* b = nullptr) {
    Paint p;
    p.hasFill = true;
    ParseColor(a, p.fill0);
    ParseColor(b ? b : a, p.fill1);
    return p;
}

TEST(Canvas, EdgesAreCoveredByArea) {
    cCanvas c(8, 8);
    Shape r;
    r.kind = ShapeKind::Rect;
    r.p = {2.5f, 2, 3, 4, 0};
    c.Draw(r, Fill("#ffffff"), {});
    EXPECT_FLOAT_EQ(c.At(1, 3)[3], 0.0f);
    EXPECT_NEAR(c.At(2, 3)[3], 0.5f, 1e-5); // half of the pixel is inside
    EXPECT_FLOAT_EQ(c.At(3, 3)[3], 1.0f);
    EXPECT_FLOAT_EQ(c.At(3, 6)[3], 0.0f); // y 2..6: row 6 is outside
}

TEST(Canvas, StrokeStaysInsideTheEdgeAndEraseCutsOut) {
    cCanvas c(16, 16);
    Shape r;
    r.kind = ShapeKind::Rect;
    r.p = {0, 0, 16, 16, 0};
    Paint stroke;
    stroke.hasStroke = true;
    ParseColor("#ff0000", stroke.stroke);
    stroke.strokeWidth = 2;
    c.Draw(r, stroke, {});
    EXPECT_FLOAT_EQ(c.At(0, 8)[3], 1.0f);
    EXPECT_FLOAT_EQ(c.At(1, 8)[3], 1.0f);
    EXPECT_FLOAT_EQ(c.At(2, 8)[3], 0.0f);
    EXPECT_FLOAT_EQ(c.At(8, 8)[3], 0.0f);

    Shape dot;
    dot.kind = ShapeKind::Circle;
    dot.p = {1, 8, 3, 0, 0};
    Paint erase = Fill("#000000");
    erase.erase = true;
    c.Draw(dot, erase, {});
    EXPECT_FLOAT_EQ(c.At(0, 8)[3], 0.0f);
    EXPECT_FLOAT_EQ(c.At(0, 0)[3], 1.0f);
}

TEST(Canvas, GradientRunsDownTheShapeAndTransparentTexelsTakeTheEdgeColour) {
    cCanvas c(4, 10);
    Shape r;
    r.kind = ShapeKind::Rect;
    r.p = {0, 0, 2, 10, 0};
    c.Draw(r, Fill("#000000", "#ffffff"), {});
    const auto px = c.Rgba8();
    auto at = [&](int x, int y, int k) { return px[(static_cast<size_t>(y) * 4 + x) * 4 + k]; };
    EXPECT_LT(at(0, 0, 0), 20);
    EXPECT_GT(at(0, 9, 0), 235);
    // Column 2 is empty: alpha 0 but the colour of its neighbour, so filtering does not darken.
    EXPECT_EQ(at(2, 9, 3), 0);
    EXPECT_NEAR(at(2, 9, 0), at(1, 9, 0), 16);
    // Far from any shape a transparent texel is white, the glyph colour.
    cCanvas empty(3, 3);
    EXPECT_EQ(empty.Rgba8()[0], 255);
}

TEST(ShapeScript, IncludeFitsTheOtherBoxIntoTheRectangle) {
    std::string error;
    datatest::TempDir tmp;
    std::ofstream(tmp.Path() / "dot.shape") << "box 10 10\nrect 0 0 10 10 fill=#00ff00\n";
    ShapeDoc doc;
    ASSERT_TRUE(ParseShapeText("canvas 40 20\noffset 10 0\ninclude dot.shape 0 0 20 20\n", "t", tmp.Path(),
                               {}, doc, error))
        << error;
    cCanvas c(doc.canvasW, doc.canvasH);
    DrawShapeDoc(doc, c, {});
    EXPECT_FLOAT_EQ(c.At(9, 10)[3], 0.0f);
    EXPECT_FLOAT_EQ(c.At(10, 10)[3], 1.0f);
    EXPECT_FLOAT_EQ(c.At(29, 10)[3], 1.0f);
    EXPECT_FLOAT_EQ(c.At(30, 10)[3], 0.0f);
    EXPECT_FLOAT_EQ(c.At(20, 10)[1], 1.0f);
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
    std::ofstream(tmp.Path() / "dot.shape") << "box 10 10\ncircle 5 5 5 fill=#ff8000\n";
    // U+4E00 is not in the typeface; U+00BD is, but the icon takes its place.
    std::ofstream(tmp.Path() / "f.font") << "face DejaVuSans.ttf\nsize 16\nchars 0x41 0xBD 0x4E00\n"
                                            "icon 0xBD dot.shape\npadding 1\n";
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
