// Animation recipes: frames drawn from one SVG template and a parameter table, cut to what they
// show, packed, and described by extended atlas entries that the texture script makes.

#include "tools/databuild/Animation.h"
#include "tests/tools/DataReaders.h"
#include "tools/databuild/DataBuild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;
using datatest::ScriptAnimation;

TEST(AnimationTemplate, FieldsAreFilledAndOtherBracesKept) {
    const std::vector<std::pair<std::string, double>> values = {{"a", 1.5}, {"b", 2}, {"z", 0}, {"n_2", -3}};
    struct Case {
        const char* in;
        const char* out; // nullptr: an error naming `why`
        const char* why;
    };
    const Case cases[] = {
        {"x={a} y={-a}", "x=1.5 y=-1.5", ""},
        {"{a*b} {-a*b*b} {n_2}", "3 -6 -3", ""},
        {"{-z}", "0", ""}, // no "-0" in a document
        {"{a}{b}", "1.52", ""},
        {"<style>rect { fill: red }</style>{}{1}", "<style>rect { fill: red }</style>{}{1}", ""},
        {"{zz}", nullptr, "{zz} has no value"},
        {"{a*zz}", nullptr, "{zz} has no value"},
        {"{a", nullptr, "malformed field"},
        {"{a*}", nullptr, "malformed field"},
        {"{a*2}", nullptr, "malformed field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string filled, error;
        const bool ok = databuild::FillTemplate(c.in, values, filled, error);
        if (c.out) {
            ASSERT_TRUE(ok) << error;
            EXPECT_EQ(filled, c.out);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
        }
    }
}

// A red bar whose place and width the table sets; a blue dot in the corner when facing away.
constexpr const char* kTemplate =
    "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
    "<rect x='{x}' y='2' width='{w}' height='4' fill='#ff0000'/>"
    "<rect x='0' y='0' width='1' height='1' fill='#0000ff' opacity='{away}'/></svg>";

constexpr const char* kRecipe = "template bar/bar.svg\n"
                                "frame 20 10\n"
                                "anchor 10 8\n"
                                "padding 1\n"
                                "set x 0\n"
                                "set w 3\n"
                                "animation slide 3 12\n"
                                "keys x 0 2 2 10\n"
                                "wave w 4 2 4\n"
                                "animation turn 1 5 directions\n";

fs::path WriteContent(const fs::path& root, const std::string& recipe, const std::string& svg) {
    const fs::path content = root / "content";
    fs::create_directories(content / "texture" / "bar");
    std::ofstream(content / "texture" / "bar.anim", std::ios::binary) << recipe;
    std::ofstream(content / "texture" / "bar" / "bar.svg", std::ios::binary) << svg;
    return content;
}

TEST(AnimationBuild, FramesAreCutPackedAndDescribedByTheirEntries) {
    datatest::TempDir tmp;
    const fs::path content = WriteContent(tmp.Path(), kRecipe, kTemplate);
    const fs::path out = tmp.Path() / "data";
    databuild::BuildReport report;
    ASSERT_TRUE(databuild::BuildData({content, out, QM_FONT_DIR}, report))
        << (report.errors.empty() ? "" : report.errors[0]);
    // The template is the recipe's, not a texture of its own.
    EXPECT_EQ(std::set<std::string>(report.written.begin(), report.written.end()),
              (std::set<std::string>{"texture/bar.lua", "texture/bar.png"}));

    datatest::PngImage img;
    std::u16string text;
    std::string why;
    ASSERT_TRUE(datatest::ReadPng(out / "texture" / "bar.png", img, why)) << why;
    ASSERT_TRUE(datatest::ReadScriptFile(out / "texture" / "bar.lua", text, why)) << why;
    std::vector<ScriptAnimation> entries;
    ASSERT_TRUE(datatest::RunAnimationScript(text, entries, why)) << why;

    std::vector<std::string> names;
    for (const ScriptAnimation& e : entries) {
        names.push_back(e.name);
        EXPECT_EQ(e.texture, "bar");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"slide", "turn0", "turn45", "turn90", "turn135", "turn180",
                                               "turn225", "turn270", "turn315"}));
    ASSERT_EQ(entries[0].frames.size(), 3u);
    EXPECT_EQ(entries[0].fps, 12);
    EXPECT_EQ(entries[1].fps, 5);

    // What each frame's rectangle selects in the texture: its size, all of it the frame's picture.
    auto check = [&](const datatest::ScriptFrameEx& f, double w, double h, double dx, double dy, bool dot) {
        EXPECT_EQ(f.w, w);
        EXPECT_EQ(f.h, h);
        EXPECT_EQ(f.dx, dx);
        EXPECT_EQ(f.dy, dy);
        const int x0 = static_cast<int>(std::lround(f.u * img.width));
        const int y0 = static_cast<int>(std::lround((1.0 - f.v - f.cv) * img.height)); // rows from the bottom
        EXPECT_EQ(std::lround(f.cu * img.width), f.w);
        EXPECT_EQ(std::lround(f.cv * img.height), f.h);
        ASSERT_TRUE(x0 >= 0 && y0 >= 0 && x0 + f.w <= img.width && y0 + f.h <= img.height);
        // The bar is the bottom four rows, red and opaque; the dot sits at the top-left corner.
        for (int y = static_cast<int>(h) - 4; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = img.Pixel(x0 + x, y0 + y);
                ASSERT_TRUE(p[0] == 255 && p[2] == 0 && p[3] == 255) << "texel " << x << ", " << y;
            }
        }
        if (dot) {
            EXPECT_EQ(img.Pixel(x0, y0)[2], 255);
        }
        // Padding: the texel outside the frame belongs to no picture.
        if (x0 + f.w < img.width) {
            EXPECT_EQ(img.Alpha(x0 + static_cast<int>(f.w), y0 + static_cast<int>(h) - 1), 0);
        }
    };
    // keys x 2, 6, 10; wave w 4, 6, 4; the anchor (10, 8) measured from each cut frame's
    // left edge, and upwards from its bottom edge (the bar ends two rows above the anchor).
    check(entries[0].frames[0], 4, 4, 8, -2, false);
    check(entries[0].frames[1], 6, 4, 4, -2, false);
    check(entries[0].frames[2], 4, 4, 0, -2, false);
    // Facing away (45, 90, 135) adds the dot: the cut grows to the top-left corner.
    for (size_t k = 1; k < entries.size(); ++k) {
        SCOPED_TRACE(entries[k].name);
        ASSERT_EQ(entries[k].frames.size(), 1u);
        const bool away = k >= 2 && k <= 4;
        if (away) {
            check(entries[k].frames[0], 3, 6, 10, -2, true);
        } else {
            check(entries[k].frames[0], 3, 4, 10, -2, false);
        }
    }

    // Unchanged sources write nothing again.
    databuild::BuildReport again;
    ASSERT_TRUE(databuild::BuildData({content, out, QM_FONT_DIR}, again));
    EXPECT_TRUE(again.written.empty());
}

TEST(AnimationBuild, BadRecipesFailWithTheirLine) {
    struct Case {
        const char* recipe;
        const char* svg;
        const char* expect;
    };
    const Case cases[] = {
        {"frame 20 10\nanimation a 1 10\n", kTemplate, "bar.anim:2: 'template' and 'frame' come before"},
        {"template bar/bar.svg\nframe 0 10\n", kTemplate, "bar.anim:2: frame sizes"},
        {"template bar/bar.svg\nframe 20 10\nanimation a 0 10\n", kTemplate,
         "bar.anim:3: an animation has 1"},
        {"template bar/bar.svg\nframe 20 10\nanimation a 2 0\n", kTemplate, "bar.anim:3: frames per second"},
        {"template bar/bar.svg\nframe 20 10\nanimation a 2 5 heading 360\n", kTemplate,
         "a heading is 0 to 359"},
        {"template bar/bar.svg\nframe 20 10\nanimation a 2 5 sideways\n", kTemplate, "malformed line"},
        {"template bar/bar.svg\nframe 20 10\nwave x 0 1 0\n", kTemplate, "bar.anim:3: a wave's period"},
        {"template bar/bar.svg\nframe 20 10\nkeys x 4 0 2 1\n", kTemplate,
         "bar.anim:3: key frames must ascend"},
        {"template bar/bar.svg\nframe 20 10\nkeys x 4\n", kTemplate, "malformed 'keys' line"},
        {"template bar/bar.svg\nframe 20 10\nset x one\n", kTemplate, "not a number: 'one'"},
        {"template bar/bar.svg\nframe 20 10\n", kTemplate, "needs at least one 'animation'"},
        {"template bar/none.svg\nframe 20 10\nanimation a 1 5\n", kTemplate, "cannot read"},
        {"template bar/bar.svg\nframe 20 10\nset w 2\nanimation a 2 5\n", kTemplate,
         "a frame 0: the template's field {x} has no value"},
        {"template bar/bar.svg\nframe 20 10\nset x 0\nset w 2\nanimation a 1 5\n", "<svg", "a frame 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        datatest::TempDir tmp;
        const fs::path content = WriteContent(tmp.Path(), c.recipe, c.svg);
        databuild::BuildReport report;
        EXPECT_FALSE(databuild::BuildData({content, tmp.Path() / "data", QM_FONT_DIR}, report));
        ASSERT_EQ(report.errors.size(), 1u);
        EXPECT_NE(report.errors[0].find(c.expect), std::string::npos) << report.errors[0];
        EXPECT_TRUE(report.written.empty());
    }
}

} // namespace
