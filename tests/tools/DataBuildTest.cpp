// The data folder as the program will find it: the builder runs on the repository's content/
// into a temporary folder, and every file is read back the way the program reads it.

#include "tools/databuild/DataBuild.h"
#include "tests/tools/DataReaders.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using datatest::PngImage;
using datatest::ScriptFont;
using datatest::ScriptGlyph;

// The repository's content folder, fixed at configure time (the test environment's variables
// are not relied on).
fs::path ContentDir() {
    return QM_CONTENT_DIR;
}

// Runs the builder program once for the whole suite and lets the tests read the one result. The
// tests share the output folder, so they must leave it unchanged; the test that builds something
// else uses a temporary folder of its own.
class DataFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_tmp = new datatest::TempDir();
        s_out = s_tmp->Path() / "data";
        // The command goes through a shell, so the paths stand in single quotes to keep blanks in
        // them from splitting an argument.
        const std::string cmd = std::string("'") + QM_DATABUILD_EXE + "' --quiet --content '" +
                                ContentDir().string() + "' --out '" + s_out.string() + "' --fonts '" +
                                QM_FONT_DIR + "'";
        // The status is stored and not checked here; SetUp checks it before each test.
        s_exit = std::system(cmd.c_str());
    }
    // Deleting the TempDir object ends its hold on the folder, so paths under s_out are for use
    // during the suite.
    static void TearDownTestSuite() {
        delete s_tmp;
        s_tmp = nullptr;
    }
    // A fatal failure in SetUp makes the test framework skip the test body, so a failed build is
    // reported as such and not as a row of unreadable files.
    void SetUp() override { ASSERT_EQ(s_exit, 0) << "the builder failed on content/"; }

    // Collects the regular files below the output folder with the given extension, dot included.
    // They are sorted because directory iteration has no fixed order, and the traces should come
    // in the same order on each run.
    static std::vector<fs::path> Files(const std::string& ext) {
        std::vector<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(s_out)) {
            if (e.is_regular_file() && e.path().extension() == ext) {
                out.push_back(e.path());
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Static because the suite hooks are static and a new fixture object is made for each test.
    static datatest::TempDir* s_tmp;
    static fs::path s_out;
    static int s_exit;
};

datatest::TempDir* DataFolder::s_tmp = nullptr;
fs::path DataFolder::s_out;
// Anything but 0 counts as failure, so the starting value stands for a build that has not run.
int DataFolder::s_exit = -1;

TEST_F(DataFolder, EveryScriptIsUtf16WithByteOrderMarkAndCompiles) {
    const auto scripts = Files(".lua");
    ASSERT_FALSE(scripts.empty());
    for (const fs::path& p : scripts) {
        SCOPED_TRACE(p.string());
        std::u16string text;
        std::string why;
        ASSERT_TRUE(datatest::ReadScriptFile(p, text, why)) << why;
        EXPECT_TRUE(datatest::CompileScript(text, why)) << why;
        const std::string utf8 = datatest::Utf16ToUtf8(text);
        // The same relative path under content/ is the source of a copied script. Scripts
        // generated from other sources, such as font and atlas descriptions, have no such file, so
        // for them the text comparison is skipped and the encoding and compile checks remain.
        const fs::path src = ContentDir() / fs::relative(p, s_out);
        if (fs::exists(src)) {
            std::ifstream in(src, std::ios::binary);
            const std::string original((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            EXPECT_EQ(utf8, original) << "the script's text differs from its UTF-8 source";
        }
    }
}

TEST_F(DataFolder, ShowcaseWindowUsesEveryControlClassWithOurSkinAndFonts) {
    std::u16string text;
    std::string why;
    ASSERT_TRUE(datatest::ReadScriptFile(s_out / "test" / "gui_showcase.lua", text, why)) << why;
    datatest::WindowScriptLog log;
    ASSERT_TRUE(datatest::RunWindowScript(text, log, why)) << why;
    for (const char* fn :
         {"createCtrl", "createImageCtrl", "createLabelCtrl", "createFrameCtrl", "createProgressBarSysCtrl",
          "createTextBoxSysCtrl", "createSliderSysCtrl", "createButtonSysCtrl", "createLinkSysCtrl",
          "createEditSysCtrl", "createCheckBoxSysCtrl", "createListSysCtrl", "createToolbarSysCtrl"}) {
        // Indexing the log adds a zero entry for a function that was not called, so a gap reads as
        // 0 and fails here.
        EXPECT_GT(log.calls[fn], 0) << fn << " is not used";
    }
    for (const auto& [name, count] : log.calls) {
        // A logged name that begins with '!' is a failure, and the message gives the name with its
        // count.
        EXPECT_NE(name[0], '!') << name << " (" << count << " times)";
    }
    // Every texture and font it names is one the builder made.
    for (const std::string& t : log.textures) {
        EXPECT_TRUE(fs::exists(s_out / "texture" / "gui" / (t + ".png"))) << "texture " << t;
    }
    for (const std::string& f : log.fonts) {
        EXPECT_TRUE(fs::exists(s_out / "font" / "en" / (f + ".png"))) << "font " << f;
    }
    // The set drops repeats, so a smaller size than the list means that a name was used twice.
    std::set<std::string> names(log.createdNames.begin(), log.createdNames.end());
    EXPECT_EQ(names.size(), log.createdNames.size()) << "two controls share a name";
}

// Ties a font's file name in the data folder to the typeface file and the pixel size it must have
// been drawn from. FontScriptsDescribeTheirAtlases renders the same face at that size again, so a
// change to a font's source needs the same change here.
struct FontCase {
    const char* name;
    const char* face;
    int size;
};

const FontCase kFonts[] = {{"a_fontsystem14", "DejaVuSansMono.ttf", 14},
                           {"tmpCalibriRegular18", "DejaVuSans.ttf", 18},
                           {"tmpCalibriBold20", "DejaVuSans-Bold.ttf", 20},
                           {"tmpCalibriBold25", "DejaVuSans-Bold.ttf", 25},
                           {"tmpCalibriBold30", "DejaVuSans-Bold.ttf", 30}};

// Three of these code points fall in the Latin-1 range checked for coverage; U+2030 lies beyond
// those ranges, so the icon loop is where its presence is tested.
const char16_t kIcons[] = {0x00BD, 0x00BC, 0x00BE, 0x2030};

// Searches the glyphs in order and returns a pointer into the font's own list, or null when no
// glyph starts with c. The pointer holds as long as the font lives and its list does not change;
// callers check for null first. Glyphs with an empty string are passed over.
const ScriptGlyph* FindGlyph(const ScriptFont& font, char16_t c) {
    for (const ScriptGlyph& g : font.glyphs) {
        if (!g.ch.empty() && g.ch[0] == c) {
            return &g;
        }
    }
    return nullptr;
}

TEST_F(DataFolder, FontScriptsDescribeTheirAtlases) {
    // One FreeType library serves the five fonts; each face is opened and released inside the
    // loop, and the library goes last.
    FT_Library ft = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&ft), 0);
    for (const FontCase& fc : kFonts) {
        SCOPED_TRACE(fc.name);
        const fs::path base = s_out / "font" / "en" / fc.name;
        std::u16string text;
        std::string why;
        ASSERT_TRUE(datatest::ReadScriptFile(base.string() + ".lua", text, why)) << why;
        ScriptFont font;
        ASSERT_TRUE(datatest::RunFontScript(text, font, why)) << why;
        PngImage atlas;
        ASSERT_TRUE(datatest::ReadPng(base.string() + ".png", atlas, why)) << why;
        // Colour type 6 is RGB with alpha. This and the depth check are fatal because the
        // comparisons below read four 8-bit channels for each pixel.
        ASSERT_EQ(atlas.colorType, 6);
        ASSERT_EQ(atlas.bitDepth, 8);

        // The font and its texture carry the file's name, and the script's texture size is the
        // atlas's, so rectangles normalise against the right size even before the texture loads.
        EXPECT_EQ(font.createdName, fc.name);
        EXPECT_EQ(font.textureName, fc.name);
        EXPECT_EQ(font.textureW, atlas.width);
        EXPECT_EQ(font.textureH, atlas.height);
        EXPECT_GE(font.lineHeight, fc.size);

        // Character coverage: printable ASCII, Latin-1 (the icons take four of its places),
        // the Russian alphabet, the icons.
        std::set<char16_t> have;
        // Each entry must stand for a single UTF-16 unit, so that ch[0] is the whole character.
        // The insert reports false when the character is already in the set, which exposes a
        // doubled glyph.
        for (const ScriptGlyph& g : font.glyphs) {
            ASSERT_EQ(g.ch.size(), 1u);
            EXPECT_TRUE(have.insert(g.ch[0]).second)
                << "U+" << std::hex << static_cast<int>(g.ch[0]) << " twice";
        }
        std::vector<char16_t> want;
        for (char16_t c = 0x20; c <= 0x7E; ++c) {
            want.push_back(c);
        }
        // Starts at 0xA1, so the no-break space at 0xA0 is not required.
        for (char16_t c = 0xA1; c <= 0xFF; ++c) {
            want.push_back(c);
        }
        // The range holds the capital and small Russian letters except for the two forms of yo,
        // which Unicode places outside it and which are added separately below.
        for (char16_t c = 0x410; c <= 0x44F; ++c) {
            want.push_back(c);
        }
        want.push_back(0x401);
        want.push_back(0x451);
        for (char16_t c : want) {
            EXPECT_TRUE(have.count(c)) << "missing U+" << std::hex << static_cast<int>(c);
        }

        // Every rectangle is one line high, lies inside the atlas and overlaps no other.
        for (size_t i = 0; i < font.glyphs.size(); ++i) {
            const ScriptGlyph& a = font.glyphs[i];
            EXPECT_EQ(a.cv, font.lineHeight);
            EXPECT_TRUE(a.u >= 0 && a.v >= 0 && a.u + a.cu <= atlas.width && a.v + a.cv <= atlas.height)
                << "U+" << std::hex << static_cast<int>(a.ch[0]);
            EXPECT_EQ(a.fWidth, a.cu) << "glyphs draw at one texel per design unit";
            // Starting at i + 1 compares each pair once and keeps a glyph from being compared with
            // itself.
            for (size_t j = i + 1; j < font.glyphs.size(); ++j) {
                const ScriptGlyph& b = font.glyphs[j];
                // Two rectangles overlap when each starts before the other ends, on both axes. The
                // comparisons are strict, so cells that touch are fine: one from 0 to 10 and a
                // neighbour starting at 10 give 10 < 10, which is false. Glyphs without width
                // cover no pixels and are left out.
                const bool overlap = a.cu > 0 && b.cu > 0 && a.u < b.u + b.cu && b.u < a.u + a.cu &&
                                     a.v < b.v + b.cv && b.v < a.v + a.cv;
                EXPECT_FALSE(overlap) << "U+" << std::hex << static_cast<int>(a.ch[0]) << " and U+"
                                      << static_cast<int>(b.ch[0]);
            }
        }

        // A few letters compared with FreeType's own rendering: the bitmap sits in its cell at
        // one common baseline, with FreeType's bearing and advance.
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(ft, (fs::path(QM_FONT_DIR) / fc.face).c_str(), 0, &face), 0);
        // A width of 0 tells FreeType to use the height for both.
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(fc.size)), 0);
        int baseline = -1;
        // The choice mixes a capital, a letter with a descender, one with an accent, two Cyrillic
        // letters and a sign, so that tops and bottoms differ while the baseline must not.
        for (char16_t c : {u'A', u'g', u'\u00E9', u'\u0416', u'\u044F', u'%'}) {
            SCOPED_TRACE(static_cast<int>(c));
            const ScriptGlyph* g = FindGlyph(font, c);
            ASSERT_NE(g, nullptr);
            ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER), 0);
            // The face has a single glyph slot that the next load overwrites, so the comparisons
            // for this character must finish within this pass.
            const FT_GlyphSlot slot = face->glyph;
            EXPECT_EQ(g->cu, static_cast<int>(slot->bitmap.width));
            EXPECT_EQ(g->fBearingX, slot->bitmap_left);
            // FreeType gives the advance in 1/64 pixel; adding 32 before the shift rounds to the
            // nearest pixel. An advance of 610 is 9.53 pixels and gives 642 >> 6 = 10, while 600
            // is 9.375 and gives 632 >> 6 = 9.
            EXPECT_EQ(g->dx, (slot->advance.x + 32) >> 6);
            int found = -1;
            // Slides FreeType's bitmap down the cell one row at a time and stops at the first
            // offset where the pixels agree. The bound keeps the bitmap's last row inside the
            // cell, and found stays -1 when no offset fits.
            for (int off = 0; off + static_cast<int>(slot->bitmap.rows) <= g->cv && found < 0; ++off) {
                bool same = true;
                for (unsigned y = 0; y < slot->bitmap.rows && same; ++y) {
                    for (unsigned x = 0; x < slot->bitmap.width && same; ++x) {
                        // The match is exact, not approximate: each alpha value must equal
                        // FreeType's coverage. Rows of the bitmap are pitch bytes apart, which can
                        // be more than its width.
                        same = atlas.Alpha(g->u + static_cast<int>(x), g->v + off + static_cast<int>(y)) ==
                               slot->bitmap.buffer[y * slot->bitmap.pitch + x];
                    }
                }
                if (same) {
                    found = off;
                }
            }
            ASSERT_GE(found, 0) << "the atlas cell does not hold the glyph";
            // bitmap_top is the distance from the baseline up to the bitmap's first row. A letter
            // found at row 4 with a top of 13 and one found at row 7 with a top of 10 both put the
            // baseline at row 17. The first letter sets the value that the others must meet.
            const int thisBaseline = found + slot->bitmap_top;
            if (baseline < 0) {
                baseline = thisBaseline;
            }
            EXPECT_EQ(thisBaseline, baseline) << "glyphs sit on different baselines";
            // The glyph's pixels are white; only alpha carries the shape.
            const uint8_t* px =
                atlas.Pixel(g->u + g->cu / 2, g->v + found + static_cast<int>(slot->bitmap.rows) / 2);
            // The sample is the middle of the bitmap, which may be a hole in the letter, so the
            // colour has to be white even where alpha is 0.
            EXPECT_EQ(px[0], 255);
            EXPECT_EQ(px[1], 255);
            EXPECT_EQ(px[2], 255);
        }
        FT_Done_Face(face);

        // The icons: square pictures about one em wide, in colour, that stay inside their cells.
        for (char16_t c : kIcons) {
            SCOPED_TRACE(static_cast<int>(c));
            const ScriptGlyph* g = FindGlyph(font, c);
            ASSERT_NE(g, nullptr);
            // The limits are whole-number divisions: at size 14 they are 112 / 10 = 11 and 168 /
            // 10 = 16 pixels.
            EXPECT_GE(g->cu, fc.size * 8 / 10);
            EXPECT_LE(g->cu, fc.size * 12 / 10);
            EXPECT_GT(g->dx, g->cu) << "an icon needs room before the next character";
            int coloured = 0, covered = 0;
            for (int y = g->v; y < g->v + g->cv; ++y) {
                for (int x = g->u; x < g->u + g->cu; ++x) {
                    const uint8_t* px = atlas.Pixel(x, y);
                    if (px[3] > 128) {
                        ++covered;
                        // The spread between the strongest and weakest channel tells colour from
                        // grey: white or grey pixels give about 0, while more than 60 counts as
                        // coloured. Nearly transparent pixels are left out because their colour
                        // hardly shows.
                        const int hi = std::max({px[0], px[1], px[2]}), lo = std::min({px[0], px[1], px[2]});
                        coloured += hi - lo > 60;
                    }
                }
                // The column right of the cell (padding) is untouched.
                if (g->u + g->cu < atlas.width) {
                    EXPECT_EQ(atlas.Alpha(g->u + g->cu, y), 0);
                }
            }
            // At least about a third of a square as wide as the icon must be well covered, and
            // over a third of that must be coloured, so neither an empty cell nor a plain white
            // glyph passes as an icon.
            EXPECT_GT(covered, g->cu * g->cu / 3);
            EXPECT_GT(coloured, covered / 3);
        }
    }
    FT_Done_FreeType(ft);
}

// The rectangle as the engine's font normalises it (origin moved to the bottom of the texture)
// still selects the glyph's pixels: a check that the script's pixel rectangles use the top-left
// convention the font functions expect.
TEST_F(DataFolder, NormalisedGlyphRectangleSelectsTheGlyph) {
    std::u16string text;
    std::string why;
    const fs::path base = s_out / "font" / "en" / "tmpCalibriRegular18";
    ASSERT_TRUE(datatest::ReadScriptFile(base.string() + ".lua", text, why)) << why;
    ScriptFont font;
    ASSERT_TRUE(datatest::RunFontScript(text, font, why)) << why;
    PngImage atlas;
    ASSERT_TRUE(datatest::ReadPng(base.string() + ".png", atlas, why)) << why;
    const ScriptGlyph* g = FindGlyph(font, u'M');
    ASSERT_NE(g, nullptr);
    const double W = font.textureW, H = font.textureH;
    // Turns the pixel rectangle into fractions of the texture with v counted from the bottom. With
    // a height of 256, a top at row 32 and 24 rows, dv is 0.09375 and v is 1 - 0.125 - 0.09375 =
    // 0.78125. Going back, the top is (1 - 0.875) * 256 = 32 and the bottom (1 - 0.78125) * 256 =
    // 56.
    const double du = g->cu / W, dv = g->cv / H, u = g->u / W, v = 1.0 - g->v / H - dv;
    // Device rows run top down (v' = 1 - v): the quad's top edge (v + dv) is row g->v.
    const int top = static_cast<int>(std::lround((1.0 - (v + dv)) * H));
    // Rounding matters: the division can leave a result a hair below a whole number, and plain
    // truncation would then shift the rectangle by a pixel.
    const int bottom = static_cast<int>(std::lround((1.0 - v) * H));
    const int left = static_cast<int>(std::lround(u * W)),
              right = static_cast<int>(std::lround((u + du) * W));
    int inside = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            inside += atlas.Alpha(x, y) > 0;
        }
    }
    // Asks for more than four inked pixels per column on average, which an M gives and a rectangle
    // lying over blank space does not.
    EXPECT_GT(inside, g->cu * 4) << "the normalised rectangle misses the glyph";
}

// The expected size of one interface texture and the parts of it that are used as separate
// pictures. Cells are in image pixels with row 0 at the top, and they must lie inside the size
// given, because the test reads their pixels directly.
struct TextureCase {
    const char* name;
    int w, h;
    // Pixel cells (x, y, w, h) that each hold one look; none may be empty, no two alike.
    std::vector<std::array<int, 4>> cells;
};

// The cells need not fill a texture: the three button states take rows 0 to 119 of 128, and what
// lies in the rest is not tested.
const TextureCase kTextures[] = {
    {"gui_button", 128, 128, {{0, 0, 128, 40}, {0, 40, 128, 40}, {0, 80, 128, 40}}},
    {"gui_checkbox", 64, 64, {{0, 0, 32, 32}, {32, 0, 32, 32}, {0, 32, 32, 32}, {32, 32, 32, 32}}},
    {"gui_slider",
     128,
     128,
     {{0, 0, 96, 16},
      {0, 16, 96, 16},
      {0, 32, 32, 32},
      {32, 32, 32, 32},
      {64, 32, 16, 96},
      {80, 32, 16, 96}}},
    {"gui_edit", 64, 64, {{0, 0, 64, 64}}},
    {"gui_list", 64, 32, {{0, 0, 64, 32}}},
    {"gui_progress", 256, 64, {{0, 0, 256, 32}, {0, 32, 256, 32}}},
    {"gui_window", 128, 128, {{0, 0, 128, 128}}},
    {"gui_title", 128, 32, {{0, 0, 128, 32}}},
    {"cursor_pointer", 32, 32, {{0, 0, 32, 32}}},
    {"widescreen", 64, 64, {{0, 0, 64, 64}}},
    {"icon_error", 64, 64, {{0, 0, 64, 64}}},
    {"icon_info", 64, 64, {{0, 0, 64, 64}}},
    {"icon_warning", 64, 64, {{0, 0, 64, 64}}},
    {"icon_question", 64, 64, {{0, 0, 64, 64}}},
    {"icon_head", 64, 64, {{0, 0, 64, 64}}},
};

TEST_F(DataFolder, TexturesAreRgbaPngsWithTheirLayouts) {
    for (const TextureCase& tc : kTextures) {
        SCOPED_TRACE(tc.name);
        PngImage img;
        std::string why;
        ASSERT_TRUE(datatest::ReadPng(s_out / "texture" / "gui" / (std::string(tc.name) + ".png"), img, why))
            << why;
        EXPECT_EQ(img.width, tc.w);
        EXPECT_EQ(img.height, tc.h);
        ASSERT_EQ(img.colorType, 6) << "32-bit RGBA expected";
        ASSERT_EQ(img.bitDepth, 8);
        std::vector<std::vector<uint8_t>> looks;
        for (const auto& c : tc.cells) {
            std::vector<uint8_t> cell;
            int visible = 0;
            for (int y = c[1]; y < c[1] + c[3]; ++y) {
                for (int x = c[0]; x < c[0] + c[2]; ++x) {
                    const uint8_t* px = img.Pixel(x, y);
                    // Copies the pixel's four channels, so two cells that differ in alpha alone
                    // still count as different.
                    cell.insert(cell.end(), px, px + 4);
                    visible += px[3] > 128;
                }
            }
            // An eighth of the cell is the least that must be more than half opaque; for a button
            // state of 128 x 40 that is 640 pixels.
            EXPECT_GT(visible, c[2] * c[3] / 8) << "cell " << c[0] << "," << c[1] << " is (nearly) empty";
            for (const auto& other : looks) {
                // Vectors of unequal length already differ. Equal length does not need equal
                // shape: a 96 x 16 and a 16 x 96 slider part have the same number of bytes and are
                // compared as well.
                if (other.size() == cell.size()) {
                    EXPECT_NE(other, cell) << "two states look the same";
                }
            }
            // The cell is moved in after the comparison, so it is not held against itself.
            looks.push_back(std::move(cell));
        }
    }
}

TEST_F(DataFolder, PointerHotSpotIsAtTheTopLeft) {
    PngImage img;
    std::string why;
    ASSERT_TRUE(datatest::ReadPng(s_out / "texture" / "gui" / "cursor_pointer.png", img, why)) << why;
    // The sprite hangs to the lower right of the pointer position, so the tip must be within a
    // couple of pixels of the picture's top-left corner.
    int tip = 99;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            if (img.Alpha(x, y) > 200) {
                // x + y is the number of steps from the corner to the pixel along both axes, and
                // the smallest over the nearly opaque pixels marks the tip. A picture with no such
                // pixel keeps the starting value of 99 and fails the limit of 4.
                tip = std::min(tip, x + y);
            }
        }
    }
    EXPECT_LE(tip, 4);
}

// Every texture of the data folder loads without the engine's warning about sides that are no
// power of two.
TEST_F(DataFolder, EveryTextureHasPowerOfTwoSides) {
    // Subtracting 1 flips the lowest set bit and those below it, so the AND is zero when a single
    // bit was set: 64 & 63 is 0, but 96 & 95 is 64. Zero would pass the AND, hence the test for a
    // positive value.
    auto pow2 = [](int v) { return v > 0 && (v & (v - 1)) == 0; };
    for (const char* ext : {".png", ".jpg"}) {
        for (const fs::path& p : Files(ext)) {
            SCOPED_TRACE(p.string());
            PngImage img;
            std::string why;
            // The second character of the extension, 'p' or 'j', picks the decoder. Both fill the
            // same image type, so the size check is shared.
            ASSERT_TRUE(ext[1] == 'p' ? datatest::ReadPng(p, img, why) : datatest::ReadJpeg(p, img, why))
                << why;
            EXPECT_TRUE(pow2(img.width) && pow2(img.height)) << img.width << " x " << img.height;
        }
    }
    // With no JPEG files the loop above would pass without testing one.
    EXPECT_FALSE(Files(".jpg").empty());
}

// The opaque pictures: the loading screen, its bar and the splash slides, each read the way the
// program's JPEG decoder reads them.
TEST_F(DataFolder, JpegPicturesHaveTheirSizes) {
    const struct {
        const char* path;
        int w, h;
    } cases[] = {{"texture/system/gui_loading.jpg", 1024, 1024},
                 {"texture/system/gui_loading_progress.jpg", 512, 32},
                 {"texture/splash/splash00.jpg", 1024, 1024},
                 {"texture/splash/splash01.jpg", 1024, 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        PngImage img;
        std::string why;
        ASSERT_TRUE(datatest::ReadJpeg(s_out / c.path, img, why)) << why;
        EXPECT_EQ(img.width, c.w);
        EXPECT_EQ(img.height, c.h);
    }
    // The bar is drawn over the screen's trough: a bright filling against the dark slot.
    PngImage screen, bar;
    std::string why;
    ASSERT_TRUE(datatest::ReadJpeg(s_out / "texture/system/gui_loading.jpg", screen, why)) << why;
    ASSERT_TRUE(datatest::ReadJpeg(s_out / "texture/system/gui_loading_progress.jpg", bar, why)) << why;
    // The trough's middle, design (512, 132) with y up, in the squeezed 1024 x 1024 picture.
    const uint8_t* slot = screen.Pixel(512, static_cast<int>((768 - 132) * 1024 / 768));
    // The middle of the 512 x 32 bar, away from its edges.
    const uint8_t* fill = bar.Pixel(256, 16);
    // The limit of 210 is for the three channels together, an average of 70 each.
    EXPECT_LT(slot[0] + slot[1] + slot[2], 3 * 70) << "the trough is dark";
    EXPECT_GT(fill[1], slot[1] + 80) << "the filling is bright green";
}

// Counts the pixels of a rectangle whose alpha is strictly above the threshold. The rectangle is
// not clipped, so callers pass one that lies inside the image. Tests use a higher threshold to ask
// whether a picture shows and a low one to ask whether a border is clear.
int CountVisible(const PngImage& img, int x0, int y0, int w, int h, int threshold) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            n += img.Alpha(x, y) > threshold;
        }
    }
    return n;
}

// Adds up alpha instead of counting pixels, so a picture that fades while covering the same area
// gives a smaller result. The fade tests rely on that. Like CountVisible, it expects a rectangle
// inside the image.
long SumAlpha(const PngImage& img, int x0, int y0, int w, int h) {
    long n = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            n += img.Alpha(x, y);
        }
    }
    return n;
}

// Reads one particle texture by name. The check is EXPECT because the framework's ASSERT macros
// return without a value and so cannot stand in a function that returns an image. After a failed
// read the caller therefore still gets img and goes on, with the failure recorded.
PngImage ParticleTexture(const fs::path& out, const char* name) {
    PngImage img;
    std::string why;
    EXPECT_TRUE(datatest::ReadPng(out / "texture" / "particle" / (std::string(name) + ".png"), img, why))
        << why;
    return img;
}

// Particles are squares drawn over the whole texture: a covered texel on the border would show
// the square's edge.
TEST_F(DataFolder, ParticleSquaresFadeOutBeforeTheirEdges) {
    for (const char* name : {"part00", "part01", "part04", "part05", "part07"}) {
        SCOPED_TRACE(name);
        const PngImage img = ParticleTexture(s_out, name);
        ASSERT_GT(img.width, 0);
        // Without this a blank texture would pass the border test; more than a twentieth of the
        // pixels must show.
        EXPECT_GT(CountVisible(img, 0, 0, img.width, img.height, 64), img.width * img.height / 20)
            << "nearly empty";
        int border = 0;
        for (int x = 0; x < img.width; ++x) {
            // Keeps the strongest alpha met on the top and bottom rows, and the next loop adds the
            // left and right columns. The conversions to int give the list one type, which
            // std::max needs.
            border = std::max({border, int(img.Alpha(x, 0)), int(img.Alpha(x, img.height - 1))});
        }
        for (int y = 0; y < img.height; ++y) {
            border = std::max({border, int(img.Alpha(0, y)), int(img.Alpha(img.width - 1, y))});
        }
        EXPECT_LE(border, 8);
    }
}

// Fire and explosions play all 32 cells of an 8 x 4 sheet once per particle, drawn in opaque
// white: the sheet itself must start visible, change from cell to cell and fade out at the end.
TEST_F(DataFolder, ParticleSheetsPlayOneLifeAndFadeOut) {
    for (const char* name : {"part03", "part06"}) {
        SCOPED_TRACE(name);
        const PngImage img = ParticleTexture(s_out, name);
        // Both sides must divide evenly, or the cell size would be cut down and later cells would
        // be read from the wrong place.
        ASSERT_EQ(img.width % 8, 0);
        ASSERT_EQ(img.height % 4, 0);
        const int cw = img.width / 8, ch = img.height / 4;
        std::vector<long> alpha;
        for (int f = 0; f < 32; ++f) {
            // Cells run left to right and then down: cell 10 is column 10 % 8 = 2 of row 10 / 8 =
            // 1.
            alpha.push_back(SumAlpha(img, (f % 8) * cw, (f / 8) * ch, cw, ch));
        }
        const long most = *std::max_element(alpha.begin(), alpha.end());
        EXPECT_GT(alpha[0], 0) << "the first cell is empty";
        // The comparison is with the fullest cell and not the first, since a burst may grow before
        // it fades.
        EXPECT_LT(alpha[31], most / 10) << "the last cell does not fade out";
        for (int f = 1; f < 32; ++f) {
            bool same = true;
            for (int y = 0; y < ch && same; ++y) {
                for (int x = 0; x < cw && same; ++x) {
                    // Compares the four bytes of a pixel with the pixel at the same place in the
                    // cell before. The first difference clears same, which ends both loops; a pair
                    // that never differs fails below.
                    same = std::equal(img.Pixel((f % 8) * cw + x, (f / 8) * ch + y),
                                      img.Pixel((f % 8) * cw + x, (f / 8) * ch + y) + 4,
                                      img.Pixel(((f - 1) % 8) * cw + x, ((f - 1) / 8) * ch + y));
                }
            }
            EXPECT_FALSE(same) << "cells " << f - 1 << " and " << f << " are alike";
        }
        // Nothing spills from one cell into its neighbour: the cell borders stay clear.
        for (int f = 0; f < 32; ++f) {
            const int x0 = (f % 8) * cw, y0 = (f / 8) * ch;
            // Adds the visible pixels of the cell's four edges. Corners are counted twice, which
            // does no harm because the sum must be 0.
            EXPECT_EQ(CountVisible(img, x0, y0, cw, 1, 16) + CountVisible(img, x0, y0 + ch - 1, cw, 1, 16) +
                          CountVisible(img, x0, y0, 1, ch, 16) +
                          CountVisible(img, x0 + cw - 1, y0, 1, ch, 16),
                      0)
                << "cell " << f;
        }
    }
}

// Swirl rays take one of eight rows of 1/8 of the texture; u runs from the centre outward.
TEST_F(DataFolder, RaysKeepToTheirRowsAndFadeAtTheTip) {
    const PngImage img = ParticleTexture(s_out, "part02");
    ASSERT_EQ(img.height % 8, 0);
    const int rh = img.height / 8;
    for (int r = 0; r < 8; ++r) {
        SCOPED_TRACE(r);
        const int y0 = r * rh;
        // The first and last row of each ray's strip must be almost clear, with alpha of at most
        // 4, so that filtering at the strip's edge has next to nothing to mix in from the
        // neighbour.
        EXPECT_EQ(
            CountVisible(img, 0, y0, img.width, 1, 4) + CountVisible(img, 0, y0 + rh - 1, img.width, 1, 4), 0)
            << "the ray reaches into the next row";
        const long nearCentre = SumAlpha(img, img.width / 8, y0, img.width / 8, rh);
        const long tip = SumAlpha(img, img.width - img.width / 16, y0, img.width / 16, rh);
        EXPECT_GT(nearCentre, 0);
        // The near sample is the second eighth of the width and the tip is the last sixteenth, so
        // the tip is doubled to compare equal widths. At 256 wide these are columns 32 to 63 and
        // 240 to 255, and the tip must carry less than a quarter of the alpha.
        EXPECT_LT(tip * 2, nearCentre / 4) << "the tip does not fade";
    }
}

// One atlas with the areas it must contain. Areas beyond these are allowed, because the test looks
// up the listed names and does not count what the script defines.
struct AtlasCase {
    const char* path; // texture path without extension, under the data folder
    std::vector<std::tuple<const char*, int, int>> areas; // name, columns, rows
};

// The atlases the game looks sprites up in, with the areas it asks for.
TEST_F(DataFolder, AtlasesNameTheAreasTheGameAsksFor) {
    const AtlasCase cases[] = {
        {"texture/gui/gui_main",
         {{"ach_back", 1, 1},
          {"ach_top", 1, 1},
          {"bonus_back", 1, 1},
          {"bonus_timer", 1, 1},
          {"bonus_glass", 1, 1}}},
        {"texture/gui/gui_cup",
         {{"gold", 1, 1},
          {"silver", 1, 1},
          {"bronze", 1, 1},
          {"000", 1, 1},
          {"bonus_run", 1, 1},
          {"bonus_food", 1, 1},
          {"bonus_wood", 1, 1},
          {"bonus_money", 1, 1},
          {"bonus_helicopter", 1, 1},
          {"bonus_boat", 1, 1}}},
        {"texture/level/icon00",
         {{"progress", 1, 2},
          {"food", 1, 1},
          {"wood", 1, 1},
          {"money", 1, 1},
          {"gas", 1, 1},
          {"bonus_run", 1, 1},
          {"bonus_gold", 1, 1},
          {"build0", 1, 1},
          {"build1", 1, 1},
          {"head", 1, 1},
          {"dynamite", 1, 1},
          {"exclamation", 2, 1},
          {"fire", 2, 1},
          {"finish", 2, 1},
          {"diamond0", 4, 1},
          {"diamond1", 4, 1},
          {"diamond2", 4, 1}}},
        {"texture/level/build00",
         {{"shadow", 1, 1},
          {"house00", 1, 1},
          {"house00_br", 1, 1},
          {"burger00", 1, 1},
          {"burger00_br", 1, 1},
          {"sawmill00", 1, 1},
          {"sawmill00_br", 1, 1},
          {"seaport00", 1, 1},
          {"seaport00_br", 1, 1},
          {"base00", 1, 1}}},
        {"texture/level/road00", {{"base", 4, 1}}},
        {"texture/level/bar01", {{"avalanche00", 1, 1}}},
        {"texture/level/highlight", {{"highlight", 2, 1}}},
        {"texture/level/bonus", {{"base", 4, 1}}},
        {"texture/level/bar00",
         {{"tree00", 1, 1},
          {"stone00", 1, 1},
          {"stone_big00", 1, 1},
          {"road00_br", 1, 1},
          {"road01_br", 1, 1},
          {"bridge_wood00", 1, 1},
          {"bridge_wood00_br", 1, 1},
          {"bridge_wood01", 1, 1},
          {"bridge_wood01_br", 1, 1},
          {"bridge_auto00", 1, 1},
          {"bridge_auto00_br", 1, 1},
          {"bridge_auto01", 1, 1},
          {"bridge_auto01_br", 1, 1}}},
    };
    for (const AtlasCase& c : cases) {
        SCOPED_TRACE(c.path);
        const fs::path base = s_out / c.path;
        PngImage img;
        std::string why;
        ASSERT_TRUE(datatest::ReadPng(base.string() + ".png", img, why)) << why;
        std::u16string text;
        ASSERT_TRUE(datatest::ReadScriptFile(base.string() + ".lua", text, why)) << why;
        datatest::ScriptAtlas atlas;
        ASSERT_TRUE(datatest::RunTextureScript(text, atlas, why)) << why;
        // Script and picture are found by the same path, and the name given inside the script must
        // match its last part.
        EXPECT_EQ(atlas.createdName, base.filename().string()) << "the atlas must carry its texture's name";
        for (const auto& [name, columns, rows] : c.areas) {
            SCOPED_TRACE(name);
            const auto it = std::find_if(atlas.areas.begin(), atlas.areas.end(),
                                         [&](const datatest::ScriptArea& a) { return a.name == name; });
            ASSERT_NE(it, atlas.areas.end()) << "missing area";
            EXPECT_EQ(it->columns, columns);
            EXPECT_EQ(it->rows, rows);
            // Fatal, because the frame checks below read pixels directly and an area reaching
            // outside the picture would lead them out of bounds.
            ASSERT_TRUE(it->x >= 0 && it->y >= 0 && it->x + it->w <= img.width &&
                        it->y + it->h <= img.height);
            // Every frame shows something; texel rows of the script count from the bottom.
            const int fw = it->w / it->columns, fh = it->h / it->rows;
            std::vector<std::vector<uint8_t>> frames;
            for (int f = 0; f < columns * rows; ++f) {
                const int x0 = it->x + (f % columns) * fw;
                // The script counts y from the bottom, so the area's top row in the image is the
                // height minus (y + h), and frames go down from there. With a height of 256, y 64,
                // h 64 and two frames one above the other, the first starts at row 128 and the
                // second at row 160.
                const int y0 = img.height - (it->y + it->h) + (f / columns) * fh;
                EXPECT_GT(CountVisible(img, x0, y0, fw, fh, 32), fw * fh / 50)
                    << "frame " << f << " is empty";
                std::vector<uint8_t> px;
                for (int y = y0; y < y0 + fh; ++y) {
                    // Appends one row of the frame, fw pixels of 4 bytes, so that px holds the
                    // frame alone and not its neighbours in the atlas.
                    px.insert(px.end(), img.Pixel(x0, y), img.Pixel(x0, y) + fw * 4);
                }
                for (const auto& other : frames) {
                    // Each frame is compared with the earlier ones of its area, so an animation
                    // cannot repeat a picture.
                    EXPECT_FALSE(other == px) << "two frames are alike";
                }
                frames.push_back(std::move(px));
            }
        }
    }
}

// Extended entries drawn for buildings: each in its texture, every frame showing something.
TEST_F(DataFolder, ExtendedBuildingsHaveTheirBrokenAndStandingLooks) {
    const fs::path base = s_out / "texture/level/build01";
    PngImage img;
    std::u16string text;
    std::string why;
    ASSERT_TRUE(datatest::ReadPng(base.string() + ".png", img, why)) << why;
    ASSERT_TRUE(datatest::ReadScriptFile(base.string() + ".lua", text, why)) << why;
    std::vector<datatest::ScriptAnimation> entries;
    ASSERT_TRUE(datatest::RunAnimationScript(text, entries, why)) << why;
    for (const char* name :
         {"tower00", "tower00_br", "hospital00", "hospital00_br", "tunnelbuild00", "tunnelbuild00_br"}) {
        SCOPED_TRACE(name);
        const auto it =
            std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.name == name; });
        // Fatal, since the iterator is used right after and must not be the end of the list.
        ASSERT_NE(it, entries.end()) << "missing entry";
        EXPECT_EQ(it->texture, "build01");
        // An entry without frames would skip the loop below and pass unseen.
        ASSERT_FALSE(it->frames.empty());
        for (const datatest::ScriptFrameEx& f : it->frames) {
            const int x0 = static_cast<int>(std::lround(f.u * img.width));
            // u, v and cv are fractions of the texture with v counted from the bottom, so the
            // frame's top edge is 1 - v - cv. For v 0.25 and cv 0.5 in a picture 256 high, that is
            // row 64. The frame's w and h, by contrast, are used as pixel counts without scaling.
            const int y0 = static_cast<int>(std::lround((1.0 - f.v - f.cv) * img.height));
            EXPECT_GT(CountVisible(img, x0, y0, static_cast<int>(f.w), static_cast<int>(f.h), 32),
                      f.w * f.h / 10);
        }
    }
}

// The worker's extended entries: every animation the crew looks up, work animations long enough
// for their work loops, and frames whose offsets put the feet at the object's position.
TEST_F(DataFolder, WorkerAnimationsCoverEveryHeadingAndWorkLoop) {
    const fs::path base = s_out / "texture/level/worker00";
    PngImage img;
    std::u16string text;
    std::string why;
    ASSERT_TRUE(datatest::ReadPng(base.string() + ".png", img, why)) << why;
    ASSERT_TRUE(datatest::ReadScriptFile(base.string() + ".lua", text, why)) << why;
    std::vector<datatest::ScriptAnimation> entries;
    ASSERT_TRUE(datatest::RunAnimationScript(text, entries, why)) << why;
    std::map<std::string, const datatest::ScriptAnimation*> byName;
    for (const auto& e : entries) {
        // The map points into entries, which must not grow or move after this. Of two entries with
        // the same name the later one is kept.
        byName[e.name] = &e;
    }
    // Minimum frames: a work loop (a, b, d) plays up to frame a + b + d - 1.
    std::vector<std::pair<std::string, size_t>> wanted = {
        {"worker010_wait270", 2}, {"worker010_wait270a", 2}, {"worker010_wait270b", 2}};
    // Name stems with the fewest frames each may have; the heading in degrees is added to the stem
    // below.
    const std::pair<const char*, size_t> directional[] = {
        {"worker020_run", 2},    {"worker030_bag", 2},      {"worker040_wood", 21},  {"worker050_pick", 17},
        {"worker060_gather", 1}, {"worker070_srepair", 21}, {"worker080_repair", 17}};
    for (const auto& [stem, frames] : directional) {
        // Eight headings from 0 to 315 in steps of 45, written without leading zeros, so the run
        // animations are named worker020_run0, worker020_run45 and on to worker020_run315.
        for (int h = 0; h < 360; h += 45) {
            wanted.emplace_back(stem + std::to_string(h), frames);
        }
    }
    // Three waiting animations plus 7 stems times 8 headings make 59. The count must be changed
    // along with the lists, and it guards against an entry dropped by accident.
    ASSERT_EQ(wanted.size(), 59u);
    for (const auto& [name, frames] : wanted) {
        SCOPED_TRACE(name);
        const auto it = byName.find(name);
        ASSERT_NE(it, byName.end()) << "missing animation";
        const datatest::ScriptAnimation& e = *it->second;
        EXPECT_EQ(e.texture, "worker00");
        EXPECT_GT(e.fps, 0);
        // A longer animation is accepted; a shorter one would end before the work loop does.
        EXPECT_GE(e.frames.size(), frames);
        for (size_t i = 0; i < e.frames.size(); ++i) {
            SCOPED_TRACE(i);
            const datatest::ScriptFrameEx& f = e.frames[i];
            const int x0 = static_cast<int>(std::lround(f.u * img.width));
            const int y0 = static_cast<int>(std::lround((1.0 - f.v - f.cv) * img.height));
            const int w = static_cast<int>(f.w), h = static_cast<int>(f.h);
            // Besides keeping the pixel reads inside the picture, this refuses frames too small to
            // show a figure.
            ASSERT_TRUE(w > 8 && h > 20 && x0 >= 0 && y0 >= 0 && x0 + w <= img.width && y0 + h <= img.height);
            EXPECT_GT(CountVisible(img, x0, y0, w, h, 32), w * h / 5) << "frame is nearly empty";
            // Feet at the bottom of the picture, where the position is.
            EXPECT_NEAR(f.dy, 0.0, 4.0);
            // The horizontal offset must fall strictly between the frame's left and right edges,
            // so the object's position lies under the figure and not beside it.
            EXPECT_TRUE(f.dx > 0 && f.dx < f.w);
        }
    }
}

TEST_F(DataFolder, GuiSamplesDecodeAsShortUnclippedSounds) {
    for (const char* name : {"click", "mouse_in", "typing"}) {
        SCOPED_TRACE(name);
        datatest::DecodedSound s;
        std::string why;
        ASSERT_TRUE(datatest::DecodeOgg(s_out / "sound" / "gui" / (std::string(name) + ".ogg"), s, why))
            << why;
        EXPECT_EQ(s.rate, 44100);
        EXPECT_GE(s.channels, 1);
        // The length is frames divided by the rate, so 2205 frames at 44100 are 0.05 seconds. The
        // cast keeps the division from dropping the fraction, which would turn sounds under a
        // second into 0.
        const double seconds = static_cast<double>(s.frames) / s.rate;
        EXPECT_GT(seconds, 0.02);
        EXPECT_LT(seconds, 0.5);
        // The peak is the check for content: a silent file can have the right rate and length.
        EXPECT_GT(s.peak, 0.1f) << "nearly silent";
        EXPECT_LE(s.peak, 1.0f) << "clipped";
    }
}

// ---- A level folder of its own ---------------------------------------------------------------

// A folder of level sources of its own builds only them, with the content folder's art and
// pictures: the same bytes as the level built among the content, and nothing else.
TEST_F(DataFolder, ALevelFolderBuildsItsLevelsAloneWithTheContentsArt) {
    datatest::TempDir tmp;
    const fs::path levels = tmp.Path() / "levels";
    fs::create_directories(levels);
    // A real level is copied under a new number, so the output gets another name while its content
    // should stay the same as that of level000.
    fs::copy_file(ContentDir() / "level" / "level000.level", levels / "level900.level");
    std::ofstream(levels / "notes.md") << "# notes are no source\n";
    // The fourth member names the level folder. The content folder is still given, because the
    // level's art and pictures come from there.
    databuild::BuildOptions options{ContentDir(), tmp.Path() / "out", QM_FONT_DIR, levels};
    databuild::BuildReport report;
    EXPECT_TRUE(databuild::BuildData(options, report));
    std::vector<std::string> written = report.written;
    // Sorted so that the test does not depend on the order in which the builder reports its work.
    std::sort(written.begin(), written.end());
    // The whole list is compared, so a script, font or sound built from the content folder would
    // fail the test. The two background pictures come along because the level uses them.
    EXPECT_EQ(written, (std::vector<std::string>{"level/level900.lvl", "texture/back/back000_b.jpg",
                                                 "texture/back/back000_t.jpg"}));
    const auto bytes = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string built = bytes(tmp.Path() / "out" / "level" / "level900.lvl");
    // A file that cannot be opened reads as an empty string, so without this check two such files
    // would compare as equal.
    EXPECT_FALSE(built.empty());
    // The reference is the level the suite's build made from the full content folder, so the two
    // ways of building must agree byte for byte.
    EXPECT_EQ(built, bytes(s_out / "level" / "level000.lvl"));
    // Anything else there is a mistake, named.
    std::ofstream(levels / "stray.lua") << "x = 1\n";
    databuild::BuildReport stray;
    // Builds again with the same options, now with a Lua script among the levels. The note in
    // Markdown is still there, and the single error shows that it is passed over while the script
    // is refused by name.
    EXPECT_FALSE(databuild::BuildData(options, stray));
    ASSERT_EQ(stray.errors.size(), 1u);
    EXPECT_NE(stray.errors[0].find("stray.lua: only level sources"), std::string::npos) << stray.errors[0];
}

} // namespace
