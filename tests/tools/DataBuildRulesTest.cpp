// The builder's rules on content of a test's own: a rebuild rewrites only what changed, bad
// sources fail by name and leave no output, and what the folders of a source make.

#include "tests/tools/DataReaders.h"
#include "tools/databuild/DataBuild.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The repository's content folder, fixed at configure time (the test environment's variables
// are not relied on).
fs::path ContentDir() {
    return QM_CONTENT_DIR;
}

// Maps each regular file's path below root, written with forward slashes like the names in the
// build report, to its modification time and its bytes. Comparing both tells a file left alone
// from one rewritten with the same content.
std::map<std::string, std::pair<int64_t, std::string>> Snapshot(const fs::path& root) {
    std::map<std::string, std::pair<int64_t, std::string>> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) {
            continue;
        }
        struct stat st {};
        stat(e.path().c_str(), &st);
        std::ifstream in(e.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The time is kept in nanoseconds, since two builds can fall within the same second and
        // whole seconds would hide a rewrite.
        out[fs::relative(e.path(), root).generic_string()] = {
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, bytes};
    }
    return out;
}

TEST(DataBuildIncremental, RebuildWritesNothingAndAChangeRewritesOnlyItsOutput) {
    datatest::TempDir tmp;
    const fs::path content = tmp.Path() / "content";
    // The build runs on a copy because the test edits a source below.
    fs::copy(ContentDir(), content, fs::copy_options::recursive);
    databuild::BuildOptions opt{content, tmp.Path() / "data", QM_FONT_DIR};

    databuild::BuildReport first;
    ASSERT_TRUE(databuild::BuildData(opt, first)) << (first.errors.empty() ? "" : first.errors[0]);
    ASSERT_FALSE(first.written.empty());
    const auto before = Snapshot(opt.out);

    // One rebuild shows both: every output but the changed one comes out byte for byte the same
    // and is left untouched (each builder is deterministic), and the changed one is rewritten.
    {
        // The inner block closes the stream, so the added line is on disk before the second build
        // reads the file.
        std::ofstream snd(content / "sound" / "gui" / "click.snd", std::ios::app);
        snd << "tone sine 300 300 dur=0.02 amp=0.2\n";
    }
    databuild::BuildReport changed;
    ASSERT_TRUE(databuild::BuildData(opt, changed));
    EXPECT_EQ(changed.written, std::vector<std::string>{"sound/gui/click.ogg"});
    // The first build wrote into an empty folder, so its count is the number of outputs; with one
    // rewritten, the rest must be reported as unchanged. The earlier check that the list is not
    // empty keeps the subtraction from wrapping below zero.
    EXPECT_EQ(changed.unchanged, first.written.size() - 1);
    const auto after = Snapshot(opt.out);
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [path, entry] : before) {
        if (path != "sound/gui/click.ogg") {
            // Time and bytes are compared together, so a rewrite with equal bytes fails here too.
            EXPECT_EQ(after.at(path), entry)
                << path << ": a rebuild touched an output whose source did not change";
        }
    }
    EXPECT_NE(after.at("sound/gui/click.ogg").second, before.at("sound/gui/click.ogg").second);
}

struct BadContent {
    const char* file;
    std::string bytes;
    const char* expect; // part of the error message
};

TEST(DataBuildErrors, BadSourcesFailWithTheirNameAndLeaveNoOutput) {
    // In the first case the bytes before 0xC3 are print('caf, ten of them, hence byte 10: 0xC3
    // opens a two-byte sequence that '(' cannot continue. In g.jpg.svg the rectangle covers rows 0
    // to 6, which leaves pixel 0, 7 clear. In i.atlas a width of 9 does not divide into 2 columns.
    // The range 0xD800-0xD801 holds surrogates, which are not characters.
    const BadContent cases[] = {
        {"gui/bad.lua", "print('caf\xC3(')\n", "not UTF-8 at byte 10"},
        {"gui/overlong.lua", "x = '\xC0\xAF'\n", "not UTF-8 at byte 5"},
        {"texture/a.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect",
         "a.svg: not an SVG document"},
        {"texture/b.svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 8 8'/>",
         "needs a width and height in pixels"},
        {"texture/c.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='8.5' height='8'/>", "whole pixels"},
        {"texture/d.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='5000' height='8'/>",
         "whole pixels"},
        {"texture/e.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='0' height='8'/>", "whole pixels"},
        {"texture/g.jpg.svg",
         "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' height='7'/></svg>",
         "g.jpg.svg: not opaque at pixel 0, 7"},
        {"texture/h.atlas", "area a nothere.svg 8 8\n", "cannot read"},
        {"texture/n.svg",
         "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><!-- <text> in a note is fine -->"
         "<text x='0' y='8'>A</text></svg>",
         "n.svg: letters must be drawn as outlines"},
        {"texture/i.atlas", "area a i.svg 9 8 2 1\n",
         "i.atlas:1: area a: 9 x 8 does not cut into 2 x 1 whole frames"},
        {"texture/j.atlas", "area a j.svg 0 8\n", "j.atlas:1: sizes and frame counts"},
        {"texture/k.atlas", "area a k.svg 8 8 1 1 0\n", "k.atlas:1: frames per second"},
        {"texture/l.atlas", "# nothing\n", "needs at least one 'area'"},
        {"texture/m.atlas", "frame a m.svg 8 8\n", "m.atlas:1: unknown or malformed line 'frame'"},
        {"font/f.font", "face DejaVuSans.ttf\nsize 12\nchars 0x41\nicon 0x42 nothere.svg\n",
         "cannot read icon"},
        {"font/g.font", "face NoSuchFace.ttf\nsize 12\nchars 0x41-0x5A\n", "cannot open typeface"},
        {"font/h.font", "face DejaVuSans.ttf\nsize 12\nchars 0xD800-0xD801\n",
         "h.font:3: bad character range"},
        {"sound/i.snd", "tone sine 440 440 dur=0.1\n", "needs 'length'"},
        {"sound/j.snd", "length 0.1\ntone sine 440 440 amp=0\n", "silent"},
        {"sound/k.snd", "length 0.1\nchirp 440\n", "k.snd:2: unknown line 'chirp'"},
        {"image/l.png", "\x89PNG", "no rule for files ending in '.png'"},
    };
    for (const BadContent& c : cases) {
        SCOPED_TRACE(c.file);
        datatest::TempDir tmp;
        const fs::path content = tmp.Path() / "content";
        // This also makes the content folder itself, which the files written next to the bad one
        // need.
        fs::create_directories((content / c.file).parent_path());
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the build.
        std::ofstream(content / c.file, std::ios::binary) << c.bytes;
        std::ofstream(content / "good.lua", std::ios::binary) << "x = 1\n";
        // Hidden files and folders are skipped, not reported.
        std::ofstream(content / ".good.lua.swp", std::ios::binary) << "\xFF";
        fs::create_directories(content / ".git");
        std::ofstream(content / ".git" / "HEAD", std::ios::binary) << "ref";
        databuild::BuildOptions opt{content, tmp.Path() / "data", QM_FONT_DIR};
        databuild::BuildReport report;
        EXPECT_FALSE(databuild::BuildData(opt, report));
        // Exactly one error also shows that the hidden entries were not reported. The check is
        // fatal because the next line reads the first element.
        ASSERT_EQ(report.errors.size(), 1u);
        EXPECT_NE(report.errors[0].find(c.expect), std::string::npos) << report.errors[0];
        // The bad item writes nothing; the good one beside it is still built.
        EXPECT_EQ(report.written, std::vector<std::string>{"good.lua"});
    }
}

TEST(DataBuildRules, PicturesOfAnAtlasAndFontIconsMakeNoTextureOfTheirOwn) {
    datatest::TempDir tmp;
    const fs::path content = tmp.Path() / "content";
    // The circle leaves the corners clear, which suits a PNG but not a JPEG; that is why f.jpg.svg
    // gets a full rectangle below.
    const std::string dot =
        "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><circle cx='2' cy='2' "
        "r='2' fill='#f80'/></svg>";
    for (const char* f :
         {"texture/ui/cups/gold.svg", "texture/ui/cups/deep/silver.svg", "texture/ui/cupsx/c.svg",
          "texture/ui/d.svg", "font/icons/e.svg", "texture/f.jpg.svg"}) {
        fs::create_directories((content / f).parent_path());
        std::ofstream(content / f)
            << (std::string(f).find(".jpg") != std::string::npos
                    ? "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect "
                      "width='4' height='4' fill='#123'/></svg>"
                    : dot);
    }
    // The areas take pictures from cups and from a folder inside it. The folder cupsx shares the
    // first letters of the name but is not part of the atlas, so its picture must still become a
    // texture.
    std::ofstream(content / "texture/ui/cups.atlas")
        << "area gold cups/gold.svg 4 4\narea silver cups/deep/silver.svg 4 4\n";
    databuild::BuildReport report;
    ASSERT_TRUE(databuild::BuildData({content, tmp.Path() / "data", QM_FONT_DIR}, report))
        << (report.errors.empty() ? "" : report.errors[0]);
    std::set<std::string> written(report.written.begin(), report.written.end());
    // Comparing whole sets catches an extra texture as well as a lacking one: gold, silver and the
    // font icon e must not show up. The set makes the order of the report irrelevant.
    EXPECT_EQ(written, (std::set<std::string>{"texture/f.jpg", "texture/ui/cups.lua", "texture/ui/cups.png",
                                              "texture/ui/cupsx/c.png", "texture/ui/d.png"}));
}

TEST(DataBuildErrors, TwoSourcesForOneOutputAreRefused) {
    datatest::TempDir tmp;
    const fs::path content = tmp.Path() / "content";
    fs::create_directories(content / "font");
    // A script keeps its name in the output and a font description makes a script named after
    // itself, so both sources claim font/f.lua.
    std::ofstream(content / "font" / "f.lua") << "x = 1\n";
    std::ofstream(content / "font" / "f.font") << "face DejaVuSans.ttf\nsize 12\nchars 0x41-0x42\n";
    databuild::BuildReport report;
    EXPECT_FALSE(databuild::BuildData({content, tmp.Path() / "data", QM_FONT_DIR}, report));
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find("both make font/f.lua"), std::string::npos) << report.errors[0];
}

} // namespace
