// The whole game played through in one process, as a new player would: the scripted player of
// LevelDriver.cpp (phase 4) names a new profile, presses "Play", skips the intro, then wins
// every level of the data folder in map order through the map's "play", taking each finish
// window's way on (buying the garden's cheapest affordable item when it leads there, skipping
// the finale comic after the last level), and quits. A restart (phase 5) reads the medals, the
// purchases and the achievements back. Memory, the scenes' objects and the particle emitters
// must not grow from level to level, and the log holds no warning but those of a first start.
// QM_SOAK_LEVELS plays only the first levels (the sanitizer build plays five).

#include "tests/e2e/DriverRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::Fields;

long Number(const std::map<std::string, std::string>& report, const std::string& key) {
    auto it = report.find(key);
    return it == report.end() ? -1 : std::strtol(it->second.c_str(), nullptr, 10);
}

// The index after which the finish window plays the closing comic.
constexpr int kFinaleIndex = 49;

// What a first start may warn about: the player's settings and the start script, which a new
// installation does not have yet.
const char* const kAllowedWarnings[] = {
    "conf\\settings.lua not found on disk", "conf\\settings.lua: not found",
    "conf\\autoexec.lua not found on disk", "conf\\autoexec.lua: not found"};

// The log's warning and error lines that the allowed list does not cover.
std::vector<std::string> UnexpectedWarnings(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.find("class='warning'") == std::string::npos &&
            line.find("class='error'") == std::string::npos)
            continue;
        const bool allowed =
            std::any_of(std::begin(kAllowedWarnings), std::end(kAllowedWarnings),
                        [&](const char* text) { return line.find(text) != std::string::npos; });
        if (!allowed)
            out.push_back(line);
    }
    return out;
}

class SoakTest : public e2e::DriverRun {
protected:
    SoakTest() : DriverRun("quillmarsh_level_driver") {}
};

TEST(SoakLog, OnlyTheFirstStartsWarningsAreAllowed) {
    const std::string log =
        "<span class='text'>CreateRender: Ok</span><br />\n"
        "<span class='warning'>File Z:\\a\\conf\\settings.lua not found on disk</span>\n"
        "<span class='warning'>luafile: error in file data\\conf\\autoexec.lua: not found</span>\n"
        "<span class='warning'>Can't load object. Object type: 7</span>\n"
        "<span class='error'>Begin. BeginScene failed</span>\n";
    const std::vector<std::string> found = UnexpectedWarnings(log);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found[0].find("Can't load object"), std::string::npos);
    EXPECT_NE(found[1].find("BeginScene"), std::string::npos);
}

TEST_F(SoakTest, TheWholeGameIsPlayedThroughFromANewProfileAndReadBack) {
    int built = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(e2e::BinaryDir()) / "data" / "level"))
        built += e.path().extension() == ".lvl" ? 1 : 0;
    ASSERT_GT(built, 0);
    int expected = built;
    if (const char* cap = std::getenv("QM_SOAK_LEVELS")) {
        SetDriverEnv("QM_SOAK_LEVELS", cap);
        expected = std::min(built, std::max(1, std::atoi(cap)));
    }

    const auto started = std::chrono::steady_clock::now();
    const int code = Run(4);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    KeepShots(4);
    auto soak = Fields(Report(4));
    ASSERT_EQ(code, 0) << soak["failure"] << "\n" << DriverLog(4);
    ASSERT_EQ(Number(soak, "levels"), expected) << Report(4);

    // Every level won (the level tests ask for gold; here a medal is enough).
    for (int level = 0; level < expected; ++level)
        EXPECT_GE(Number(soak, "medal" + std::to_string(level)), 2) << level << "\n" << Report(4);

    // The way on after each finish: the garden or the map, the closing comic only after the
    // last index; every way ends on the map. Something was affordable once the first gold came.
    std::istringstream ways(soak["wayon"]);
    int finishes = 0;
    for (std::string way; std::getline(ways, way, ',');) {
        if (way.empty())
            continue;
        ++finishes;
        EXPECT_EQ(way.substr(way.rfind(' ') + 1), "map") << way;
        // To the garden exactly when the bank could buy something there.
        EXPECT_EQ(way.find("affordable"), std::string::npos) << finishes << ": " << way;
        EXPECT_EQ(way.find("comics") != std::string::npos, finishes - 1 == kFinaleIndex)
            << finishes << ": " << way;
    }
    EXPECT_EQ(finishes, expected) << soak["wayon"];
    EXPECT_EQ(soak["finale"], expected > kFinaleIndex ? "1" : "0") << soak["wayon"];
    EXPECT_GT(Number(soak, "purchases"), 0) << soak["wayon"];
    EXPECT_EQ(Number(soak, "purchases"), Number(soak, "bought"));
    EXPECT_GT(ShotSize("map_end", 4), 1000u);
    if (expected > kFinaleIndex) {
        EXPECT_GT(ShotSize("finale", 4), 1000u);
    }

    // Nothing grows from level to level: the resident memory after the last level within 10 %
    // of that after level 2, the map's and garden's objects the same, no emitter more. The
    // finale's pictures are decoded when it first shows, after the last level: the last level
    // judged is the one before it.
    if (expected >= 2) {
        const int last = std::min(expected, kFinaleIndex);
        const long rss2 = Number(soak, "rss2"), rssLast = Number(soak, "rss" + std::to_string(last));
        EXPECT_LE(rssLast * 10, rss2 * 11)
            << "resident KiB after level 2: " << rss2 << ", after level " << last << ": " << rssLast;
        for (int level = 2; level <= expected; ++level) {
            const std::string n = std::to_string(level);
            EXPECT_EQ(Number(soak, "objects" + n), Number(soak, "objects1")) << "after level " << n;
            EXPECT_LE(Number(soak, "emitters" + n), Number(soak, "emitters2")) << "after level " << n;
        }
    }

    // The log of the whole session: only a first start's warnings.
    const std::string log = ReadUtf16Ascii(root_ / "xdg" / "tarvendel" / "Quillmarsh" / "_log.html");
    EXPECT_FALSE(log.empty());
    for (const std::string& line : UnexpectedWarnings(log))
        ADD_FAILURE() << "log: " << line;

    double thinned = 0;
    int thinnedLevels = 0;
    for (int level = 2; level < expected; ++level, ++thinnedLevels)
        thinned += std::strtod(soak["rate" + std::to_string(level)].c_str(), nullptr);
    std::printf(
        "soak: %d levels in %.1f s wall; fixed steps per second: %s drawing every frame (level 0), %s "
        "drawing none but the shots (level 1), %.1f drawing one in 30 (the rest); peak resident "
        "%ld KiB; resident after level 2 %ld KiB, after the last %ld KiB\n",
        expected, wall, soak["rate0"].c_str(), soak["rate1"].c_str(),
        thinnedLevels ? thinned / thinnedLevels : 0.0, Number(soak, "peakrss"), Number(soak, "rss2"),
        Number(soak, "rss" + std::to_string(expected)));

    // The restart finds a medal on every level played, the purchases and the achievements.
    ASSERT_EQ(Run(5), 0) << DriverLog(5);
    KeepShots(5);
    auto again = Fields(Report(5));
    for (int level = 0; level < expected; ++level) {
        const std::string key = "medal" + std::to_string(level);
        EXPECT_EQ(again[key], soak[key]) << Report(5);
        // Its point names the level on hover.
        EXPECT_EQ(again["hover" + std::to_string(level)], "Level " + std::to_string(level + 1)) << Report(5);
    }
    EXPECT_EQ(again["bought"], soak["bought"]) << Report(5);
    if (expected == built) {
        EXPECT_FALSE(soak["achievements"].empty()) << "the whole game earns achievements";
    }
    EXPECT_EQ(again["achievements"], soak["achievements"]) << Report(5);
}

} // namespace
