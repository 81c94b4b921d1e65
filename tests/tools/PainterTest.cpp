// The data builder's pieces: text conversion, the SVG renderer and the encoders.

#include "tests/tools/DataReaders.h"
#include "tools/databuild/Atlas.h"
#include "tools/databuild/FontBuilder.h"
#include "tools/databuild/Jpeg.h"
#include "tools/databuild/Png.h"
#include "tools/databuild/Raster.h"
#include "tools/databuild/SoundBuilder.h"
#include "tools/databuild/Svg.h"
#include "tools/databuild/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <fstream>

namespace {

using namespace databuild;

// Each row is one conversion. For a refused input, bad is the byte offset where the offending
// sequence begins, not where decoding gave up: "x\xE2\x82" runs out at offset 3 but reports 1, the
// lead byte.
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
        // 99 lies beyond every offset in the table, so a refusal that leaves bad unset fails the
        // comparison instead of passing by luck.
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
    // The length 6 is needed because the expected bytes contain a zero: built from the bare
    // literal, the string would end after "A". The literal is split because a hex escape takes
    // every hex digit that follows, so "\xFEA" would be read as one escape.
    EXPECT_EQ(Utf16LeFileBytes(u"A\u0416"), std::string("\xFF\xFE"
                                                        "A\0\x16\x04",
                                                        6));
    // Empty text still yields the two mark bytes, so the file is never zero bytes long.
    EXPECT_EQ(Utf16LeFileBytes(u""), std::string("\xFF\xFE"));
}

// Wraps body in a document of w by h pixels. The body goes in unescaped, so it must be well-formed
// markup. The xlink prefix is declared here because a body may use xlink:href, and an undeclared
// prefix is an XML namespace error.
std::string Svg(int w, int h, const std::string& body) {
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='" +
           std::to_string(w) + "' height='" + std::to_string(h) + "'>" + body + "</svg>";
}

// Renders svg and returns the raster. A failure is recorded with EXPECT because ASSERT returns
// without a value and cannot be used in a function that returns one. The caller therefore carries
// on after a failure, with whatever out holds.
cRaster Render(const std::string& svg, int w, int h) {
    cRaster out;
    std::string error;
    EXPECT_TRUE(RenderSvg(svg, "t.svg", w, h, out, error)) << error;
    return out;
}

TEST(RenderSvg, EdgesAreCoveredByAreaAndColoursComeOutStraight) {
    // The rectangle spans x 2.5 to 5.5, so column 2 is half covered and column 3 fully. With
    // opacity 0.5 the alphas are 255 * 0.5 * 0.5 = 64 and 255 * 0.5 = 128.
    const cRaster r = Render(
        Svg(8, 8, "<rect x='2.5' y='2' width='3' height='4' fill='#ff0000' fill-opacity='0.5'/>"), 8, 8);
    // Stops here when rendering failed, before the Pixel calls read from a raster of another size.
    ASSERT_EQ(r.width, 8);
    EXPECT_EQ(r.Pixel(1, 3)[3], 0);
    EXPECT_NEAR(r.Pixel(2, 3)[3], 64, 2); // half of the pixel, half opaque
    EXPECT_NEAR(r.Pixel(3, 3)[3], 128, 1);
    EXPECT_EQ(r.Pixel(3, 6)[3], 0); // y 2..6: row 6 is outside
    // Cairo keeps premultiplied pixels; the writers take straight colour.
    EXPECT_EQ(r.Pixel(3, 3)[0], 255);
    EXPECT_EQ(r.Pixel(3, 3)[1], 0);
    // The tolerance is wider at low alpha because dividing the alpha out magnifies rounding: a
    // premultiplied red of 63 under alpha 64 comes back as 251, already 4 away from 255.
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
    // At twice the size the green half ends at x = 10. That is a pixel boundary, so column 9 is
    // exactly opaque and column 10 exactly clear, with no partly covered column between them.
    EXPECT_EQ(r.Pixel(9, 10)[3], 255);
    EXPECT_EQ(r.Pixel(10, 10)[3], 0);
    cRaster none;
    // Letters must be outlines; a note that mentions the element is no letter.
    EXPECT_TRUE(RenderSvg(Svg(4, 4, "<!-- no <text> here --><rect width='4' height='4'/>"), "t.svg", 4, 4,
                          none, error))
        << error;
    EXPECT_FALSE(RenderSvg(Svg(4, 4, "<text>A</text>"), "t.svg", 4, 4, none, error));
    // The two ends of the size range, one on each axis: a width of zero, and a height one above
    // kMaxTextureSide.
    EXPECT_FALSE(RenderSvg(doc, "t.svg", 0, 20, none, error));
    EXPECT_FALSE(RenderSvg(doc, "t.svg", 20, kMaxTextureSide + 1, none, error));
}

// A picture is self-contained: a reference to a file on disk draws nothing, so no source can
// make the builder read (and ship) what lies outside the content folder.
TEST(RenderSvg, OutsideFilesAreNotRead) {
    datatest::TempDir tmp;
    // Sixteen RGBA pixels, zero to begin with. The loop sets only red and alpha, which makes them
    // opaque red, so the picture would show up as alpha 255 if it were ever drawn.
    std::vector<uint8_t> red(4 * 4 * 4);
    for (size_t i = 0; i < red.size(); i += 4) {
        red[i] = red[i + 3] = 255;
    }
    std::string png;
    ASSERT_TRUE(EncodePngRgba(4, 4, red, png));
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the rendering below starts. Binary mode keeps newline bytes in the PNG from being
    // translated on platforms that do so.
    std::ofstream(tmp.Path() / "red.png", std::ios::binary) << png;
    const std::string href = "file://" + (tmp.Path() / "red.png").string();
    // Both ways to name the file: an absolute file URL, and a bare name that would resolve next to
    // the document. For the second, RenderSvg gets a document path inside the same folder, so
    // red.png really exists where a lookup would go.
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
    // One row with a single opaque texel at the left end. The other seven keep the raster's
    // initial contents, which the test expects to have alpha 0.
    cRaster r(8, 1);
    uint8_t* p = r.Pixel(0, 0);
    p[0] = 10, p[1] = 200, p[2] = 30, p[3] = 255;
    // Only colour may change here. The opaque texel's colour must reach texel 3, while texel 5 is
    // too far away and turns white; texel 4 is left unchecked.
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
        // The values wrap past 255 and the alpha bytes vary too, starting with 21 for the first
        // pixel. The exact comparison after reading back therefore also shows that colour is not
        // multiplied by alpha on the way.
        rgba[i] = static_cast<uint8_t>(i * 7);
    }
    std::string a, b;
    ASSERT_TRUE(EncodePngRgba(5, 3, rgba, a));
    ASSERT_TRUE(EncodePngRgba(5, 3, rgba, b));
    EXPECT_EQ(a, b);
    // Five by four pixels need 80 bytes and the buffer has 60. The encoder has to compare the two,
    // or it would read past the end.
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
    // An Ogg stream carries a serial number in its pages, so two encodings match only if that
    // number does not change from run to run.
    ASSERT_TRUE(EncodeOggVorbis(samples, rate, quality, "s", o1, why));
    ASSERT_TRUE(EncodeOggVorbis(samples, rate, quality, "s", o2, why));
    EXPECT_EQ(o1, o2);
    std::ofstream(tmp.Path() / "s.ogg", std::ios::binary) << o1;
    datatest::DecodedSound s;
    ASSERT_TRUE(datatest::DecodeOgg(tmp.Path() / "s.ogg", s, why)) << why;
    // samples holds one value per frame, although the decoded file has two channels. The frame
    // count must therefore equal samples.size(), not half of it, and encoding may neither pad nor
    // trim the sound.
    EXPECT_EQ(s.frames, static_cast<int64_t>(samples.size()));
    EXPECT_EQ(s.channels, 2);
}

TEST(Encoders, JpegKeepsThePictureAndRefusesTransparency) {
    datatest::TempDir tmp;
    cRaster picture(40, 24);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            uint8_t* px = picture.Pixel(x, y);
            // Red climbs to 39 * 6 = 234 and green falls to 200 - 23 * 4 = 108. Neither wraps, so
            // both stay smooth ramps that lossy compression reproduces closely. Blue alone has a
            // sharp step.
            px[0] = static_cast<uint8_t>(x * 6);
            px[1] = static_cast<uint8_t>(200 - y * 4);
            px[2] = x < 20 ? 40 : 220;
            px[3] = 255;
        }
    }
    std::string a, b, error;
    ASSERT_TRUE(EncodeJpeg(picture, 92, a, error)) << error;
    ASSERT_TRUE(EncodeJpeg(picture, 92, b, error)) << error;
    EXPECT_EQ(a, b);
    std::ofstream(tmp.Path() / "x.jpg", std::ios::binary) << a;
    datatest::PngImage img;
    std::string why;
    ASSERT_TRUE(datatest::ReadJpeg(tmp.Path() / "x.jpg", img, why)) << why;
    ASSERT_EQ(img.width, 40);
    ASSERT_EQ(img.height, 24);
    int worst = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 40; ++x) {
            for (int k = 0; k < 3; ++k) {
                // The hard blue edge at x = 20 rings a little; everywhere else stays close.
                if (x < 18 || x > 21) {
                    // Columns 18 to 21 are left out. The largest single channel error elsewhere is
                    // kept, so one bad pixel cannot hide in an average.
                    worst = std::max(worst, std::abs(img.Pixel(x, y)[k] - picture.Pixel(x, y)[k]));
                }
            }
        }
    }
    EXPECT_LE(worst, 12);

    // One step below opaque, in a single pixel, is enough for a refusal. The message must name
    // that pixel with x before y.
    picture.Pixel(3, 5)[3] = 254;
    EXPECT_FALSE(EncodeJpeg(picture, 92, a, error));
    EXPECT_NE(error.find("not opaque at pixel 3, 5"), std::string::npos) << error;
    EXPECT_FALSE(EncodeJpeg(picture, 0, a, error));
}

TEST(PackShelves, KeepsTheOrderAndThePaddingAndRefusesWhatCannotFit) {
    int w = 0, h = 0;
    std::vector<PackPlace> at;
    // Each item takes its width plus the padding, after a first padding at the left: x is 2, then
    // 2 + 60 + 2 = 64, then 64 + 30 + 2 = 96. The row ends at 96 + 30 + 2 = 128, which just fits
    // the width. Places come back in input order.
    ASSERT_TRUE(PackShelves({{60, 30}, {30, 20}, {30, 10}}, 2, w, h, at));
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 64); // one row of 34 pixels: 32 would not hold the padding
    EXPECT_EQ(at[0].x, 2);
    EXPECT_EQ(at[1].x, 64);
    EXPECT_EQ(at[2].x, 96);
    EXPECT_EQ(at[2].y, 2);
    EXPECT_FALSE(PackShelves({{4096, 4}}, 1, w, h, at)) << "the padding makes it too wide";
    // 1 + 4094 + 1 = 4096 fits exactly, whereas the 4096 wide item above would need 4098.
    EXPECT_TRUE(PackShelves({{4094, 4}}, 1, w, h, at));
}

// Every area of the script selects its own picture in the texture, at the recipe's size and grid.
TEST(AtlasBuilder, ScriptRectanglesSelectTheirPictures) {
    datatest::TempDir tmp;
    std::ofstream(tmp.Path() / "red.svg") << Svg(5, 3, "<rect width='5' height='3' fill='#ff0000'/>");
    std::ofstream(tmp.Path() / "blue.svg") << Svg(8, 8, "<rect width='8' height='8' fill='#0000ff'/>");
    std::ofstream(tmp.Path() / "tall.svg") << Svg(1, 2, "<rect width='1' height='2' fill='#0000ff'/>");
    // Two frames side by side: green on the left, white on the right.
    std::ofstream(tmp.Path() / "pair.svg") << Svg(
        16, 8, "<rect width='8' height='8' fill='#00ff00'/><rect x='8' width='8' height='8' fill='#fff'/>");
    // An area line gives name, picture, width and height, then optionally columns, rows and frame
    // rate. Without those, the expected values are 1, 1 and 30. The name small appears twice on
    // purpose here: both areas must survive, in script order, each with its own picture.
    std::ofstream(tmp.Path() / "t.atlas") << "# test\narea small red.svg 10 6\narea tall tall.svg 20 40\n"
                                             "area pair pair.svg 64 32 2 1 12.5\narea small blue.svg 4 4\n";
    cOutputTree out(tmp.Path() / "out");
    std::string error;
    AtlasBuildResult r;
    // The output name has a folder, which decides where the two files go. The script itself
    // creates the texture under the last part alone, "t".
    ASSERT_TRUE(BuildAtlas(tmp.Path() / "t.atlas", "texture/t", out, error, &r)) << error;
    EXPECT_EQ(out.Written(), (std::vector<std::string>{"texture/t.png", "texture/t.lua"}));
    datatest::PngImage img;
    std::string why;
    ASSERT_TRUE(datatest::ReadPng(tmp.Path() / "out" / "texture" / "t.png", img, why)) << why;
    std::u16string text;
    ASSERT_TRUE(datatest::ReadScriptFile(tmp.Path() / "out" / "texture" / "t.lua", text, why)) << why;
    datatest::ScriptAtlas atlas;
    ASSERT_TRUE(datatest::RunTextureScript(text, atlas, why)) << why;
    EXPECT_EQ(atlas.createdName, "t");
    ASSERT_EQ(atlas.areas.size(), 4u);
    struct Want {
        const char* name;
        int w, h, columns, rows;
        double fps;
        uint8_t r, g, b; // the colour at the middle of the first frame
    };
    // Same order as the area lines, since the loop matches them by index. Every requested size
    // keeps its picture's proportions, such as 5 by 3 drawn at 10 by 6, so each picture can fill
    // its area completely.
    const Want want[] = {{"small", 10, 6, 1, 1, 30, 255, 0, 0},
                         {"tall", 20, 40, 1, 1, 30, 0, 0, 255},
                         {"pair", 64, 32, 2, 1, 12.5, 0, 255, 0},
                         {"small", 4, 4, 1, 1, 30, 0, 0, 255}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(want[i].name);
        const datatest::ScriptArea& a = atlas.areas[i];
        EXPECT_EQ(a.name, want[i].name);
        EXPECT_EQ(a.w, want[i].w);
        EXPECT_EQ(a.h, want[i].h);
        EXPECT_EQ(a.columns, want[i].columns);
        EXPECT_EQ(a.rows, want[i].rows);
        EXPECT_DOUBLE_EQ(a.fps, want[i].fps);
        // Must hold before any pixel is read below, since those reads take their coordinates
        // straight from the script.
        ASSERT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= img.width && a.y + a.h <= img.height);
        // Script rows count from the bottom; image rows from the top.
        const int top = img.height - a.y - a.h;
        // Halving the width of one frame, not of the whole area, keeps the sample off the seam.
        // For pair that is 64 / 2 / 2 = 16, the middle of the green frame, while a.w / 2 = 32
        // would land on the border with white.
        const uint8_t* mid = img.Pixel(a.x + a.w / a.columns / 2, top + a.h / 2);
        EXPECT_EQ(mid[0], want[i].r);
        EXPECT_EQ(mid[1], want[i].g);
        EXPECT_EQ(mid[2], want[i].b);
        EXPECT_EQ(mid[3], 255);
        // Fully covered to the edge, and transparent just outside it (the padding).
        EXPECT_EQ(img.Alpha(a.x, top), 255);
        EXPECT_EQ(img.Alpha(a.x + a.w - 1, top + a.h - 1), 255);
        // An area at the left edge of the image has no pixel to its left to look at.
        if (a.x > 0) {
            EXPECT_EQ(img.Alpha(a.x - 1, top), 0);
        }
        // Compares each pair of areas once. Two rectangles overlap only if they do so on both
        // axes; the strict comparisons let areas touch.
        for (size_t j = 0; j < i; ++j) {
            const datatest::ScriptArea& b = atlas.areas[j];
            EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
                << "overlaps " << b.name;
        }
    }
    const datatest::ScriptArea& pair = atlas.areas[2];
    // The second frame starts 32 pixels in, so its middle is at 32 + 16 = 48, and 16 rows above
    // the area's bottom is half its height. Red tells the frames apart: 255 in white, 0 in green.
    EXPECT_EQ(img.Pixel(pair.x + 48, img.height - pair.y - 16)[0], 255) << "the second frame is white";
}

TEST(SoundBuilder, NoteLinesPlayEachNoteAtItsStepAndRestOnDots) {
    std::vector<float> samples;
    int rate = 0;
    float quality = 0;
    std::string why;
    // At 8000 samples a second a step of 0.1 s is 800 samples: A4 fills 0 to 799, the dot 800 to
    // 1599 and A5 1600 to 2399. The last 800 stay silent because the notes end before the length
    // does. Zero attack and release leave no fades at the borders.
    ASSERT_TRUE(SynthesiseRecipe("rate 8000\nlength 0.4\nnotes sine step=0.1 attack=0 release=0 : A4 . A5\n",
                                 "m", samples, rate, quality, why))
        << why;
    ASSERT_EQ(samples.size(), 3200u);
    // Largest absolute sample in a span of seconds, with the end excluded. There is no bounds
    // check, so a span must lie within the 3200 samples asserted above.
    auto loudest = [&](double from, double to) {
        float m = 0;
        for (size_t i = static_cast<size_t>(from * rate); i < static_cast<size_t>(to * rate); ++i)
            m = std::max(m, std::fabs(samples[i]));
        return m;
    };
    EXPECT_GT(loudest(0.0, 0.1), 0.5f);
    // Starting at 0.101 skips the first 8 samples after the border. From there on the rest must be
    // exactly zero, not merely quiet.
    EXPECT_EQ(loudest(0.101, 0.2), 0.0f); // the rest
    EXPECT_GT(loudest(0.2, 0.3), 0.5f);
    EXPECT_EQ(loudest(0.301, 0.4), 0.0f);
    // A5 crosses zero twice as often as A4 would: 880 Hz over 0.1 s is 88 periods.
    int crossings = 0;
    // Starts at 1601 because each step also looks at the sample before it, and 1600 is the first
    // of A5. Two sign changes in each of 88 periods give 176; A4 would give about 88, far outside
    // the tolerance.
    for (size_t i = 1601; i < 2400; ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
    EXPECT_NEAR(crossings, 176, 3);

    // What stands out in each line: the note letter H, the octave 9, no colon before the notes,
    // and a wave called hum.
    for (const char* bad : {"notes sine : H4", "notes sine : C9", "notes sine step=0.1 C4", "notes hum : C4"})
        EXPECT_FALSE(
            SynthesiseRecipe(std::string("length 1\n") + bad + "\n", "b", samples, rate, quality, why))
            << bad;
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
    // Three characters are asked for and two glyphs remain. A character without a glyph is dropped
    // while the build still succeeds, so callers see the gap only in this list.
    ASSERT_EQ(r.glyphs.size(), 2u);
    EXPECT_EQ(r.glyphs[0].code, 0x41u);
    EXPECT_FALSE(r.glyphs[0].icon);
    EXPECT_EQ(r.glyphs[1].code, 0xBDu);
    EXPECT_TRUE(r.glyphs[1].icon);
    // An icon's cell is as tall as the text line, whatever size its picture declares.
    EXPECT_EQ(r.glyphs[1].cv, r.lineHeight);
    EXPECT_EQ(out.Written(), (std::vector<std::string>{"font/f.png", "font/f.lua"}));
    // The icon is painted in its own colours inside its cell.
    datatest::PngImage img;
    std::string why;
    ASSERT_TRUE(datatest::ReadPng(tmp.Path() / "out" / "font" / "f.png", img, why)) << why;
    const GlyphRecord& icon = r.glyphs[1];
    int orange = 0;
    // Unlike the areas of an atlas script, the cell's v is used directly as an image row, counted
    // from the top.
    for (int y = icon.v; y < icon.v + icon.cv; ++y) {
        for (int x = icon.u; x < icon.u + icon.cu; ++x) {
            const uint8_t* px = img.Pixel(x, y);
            // The fill is 255, 128, 0. The ranges allow for rounding but reject the blended rim
            // and the white of ordinary glyphs. Each comparison chain adds 0 or 1.
            orange += px[3] > 200 && px[0] > 200 && px[1] > 100 && px[1] < 160 && px[2] < 40;
        }
    }
    // A circle covers about 78% of its bounding square. In a cell 16 wide that is some 201 of 256
    // pixels, and more than 128 are required, which leaves room for the soft rim.
    EXPECT_GT(orange, icon.cu * icon.cu / 2);
}

} // namespace
