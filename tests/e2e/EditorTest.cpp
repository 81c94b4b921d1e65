// The level editor end to end: the program with our data folder, "editorMode" for the level,
// the map and the garden in its autoexec.lua, and a driver that plays through injected input
// (see EditorDriver.cpp). The first run places a palette entry in each scene with the pointer
// and saves it with Ctrl+S, answering yes to the question; in the level it also reads a
// command's tip, finds a fallen tree unpickable while its layer is locked, unlocks the layer in
// the pick locks, drags the tree and saves. After a restart every placed object and the tree
// are where they were left. The run has its own copy of the data folder's conf/ and level/, so
// neither the script nor a save reaches the build; each scene's screenshot in editor mode is
// kept for a look.

#include "tests/e2e/DriverRun.h"

#include <sstream>

namespace {

using e2e::DriverRun;
namespace fs = std::filesystem;

class EditorTest : public DriverRun {
protected:
    EditorTest() : DriverRun("quillmarsh_editor_driver") {}

    // conf/ and level/ copied from the build's data folder, autoexec.lua (UTF-16LE with its
    // byte-order mark, as the program reads every script) turning the mode on.
    void LayOwnConfAndLevels() {
        const fs::path data = fs::path(e2e::BinaryDir()) / "data", extra = root_ / "extra";
        fs::create_directories(extra);
        for (const char* folder : {"conf", "level"})
            fs::copy(data / folder, extra / folder, fs::copy_options::recursive);
        const std::string script =
            "editorMode('achieve', true)\neditorMode('map', true)\neditorMode('level', true)\n";
        std::ofstream out(extra / "conf" / "autoexec.lua", std::ios::binary | std::ios::trunc);
        out.put(static_cast<char>(0xFF)).put(static_cast<char>(0xFE));
        for (const char c : script)
            out.put(c).put('\0');
        out.close();
        LayOverData(extra);
        // Under the sanitizers the leak checker's tracer crashes while it stops this program's
        // main thread at exit (a fault in the checker: the run is clean without it), so the
        // program runs here without the leak check; the editor's own tests keep it.
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            SetDriverEnv("ASAN_OPTIONS", std::string(asan) + ":detect_leaks=0");
    }
    // The report's line that starts with the prefix, empty when there is none.
    static std::string LineOf(const std::string& report, const std::string& prefix) {
        std::istringstream in(report);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(prefix, 0) == 0)
                return line;
        }
        return "";
    }
    // "<x>,<y>" at the line's end.
    static std::pair<int, int> PlaceOf(const std::string& line) {
        const size_t space = line.rfind(' '), comma = line.rfind(',');
        if (space == std::string::npos || comma == std::string::npos || comma < space)
            return {-1, -1};
        return {std::stoi(line.substr(space + 1, comma - space - 1)), std::stoi(line.substr(comma + 1))};
    }
    static int CountOf(const std::string& line) {
        std::istringstream in(line.substr(line.find(' ') + 1));
        int count = -1;
        in >> count;
        return count;
    }
};

TEST_F(EditorTest, AnObjectPlacedInEachSceneAndSavedWithCtrlSIsThereAfterARestart) {
    const fs::path built = fs::path(e2e::BinaryDir()) / "data" / "level";
    const std::string level0 = e2e::Read(built / "level000.lvl"), map = e2e::Read(built / "map.lvx"),
                      garden = e2e::Read(built / "achieve.lvx");
    LayOwnConfAndLevels();

    ASSERT_EQ(Run(1), 0) << DriverLog(1);
    KeepShots(1);
    const std::string log1 = DriverLog(1), report1 = Report(1);
    EXPECT_EQ(log1.find("FAILED"), std::string::npos) << log1;
    for (const char* shot : {"garden_editor", "map_editor", "level_editor", "editor_tooltip", "editor_locks",
                             "level_save_question", "editor_moved"})
        EXPECT_GT(ShotSize(shot), 1000u) << shot;

    for (const std::string scene : {"garden", "map", "level"}) {
        const std::string before = LineOf(report1, "before " + scene + " ");
        const std::string placed = LineOf(report1, scene + " ");
        ASSERT_FALSE(before.empty()) << report1 << log1;
        ASSERT_FALSE(placed.empty()) << report1 << log1;
        EXPECT_EQ(CountOf(placed), CountOf(before.substr(7)) + 1) << report1;
        // The press's point, to the rounding of pixels to design units.
        EXPECT_NE(placed.find(" 150,400"), std::string::npos) << report1;
        // The info command wears its tick once D has turned the display on, and not before.
        EXPECT_EQ(LineOf(report1, "tick " + scene + " off "), "tick " + scene + " off 0") << report1;
        EXPECT_EQ(LineOf(report1, "tick " + scene + " on "), "tick " + scene + " on 1") << report1;
        // Ctrl+S asked first.
        EXPECT_EQ(LineOf(report1, "asked " + scene + " "), "asked " + scene + " 1") << report1;
    }
    // The command's tip after the pointer rested on it.
    EXPECT_NE(LineOf(report1, "tip level ").find("Ctrl+S"), std::string::npos) << report1;
    // The tree: locked at first (layers 0 to 4 are), picked once layer 4 is open, its command
    // ticked while the locks are shown, dragged by (40, -30) and saved after the question.
    EXPECT_EQ(LineOf(report1, "locked level "), "locked level 0") << report1;
    // A house (layer 5) is pickable from the start.
    EXPECT_EQ(LineOf(report1, "open level "), "open level 1 house00") << report1;
    EXPECT_EQ(LineOf(report1, "tick level freeze "), "tick level freeze 1") << report1;
    EXPECT_EQ(LineOf(report1, "picked level "), "picked level 1 tree00") << report1;
    EXPECT_EQ(LineOf(report1, "asked tree "), "asked tree 1") << report1;
    const std::string treeBefore = LineOf(report1, "before tree "),
                      treeMoved = LineOf(report1, "moved tree ");
    ASSERT_FALSE(treeBefore.empty()) << report1;
    ASSERT_FALSE(treeMoved.empty()) << report1;
    const auto [x0, y0] = PlaceOf(treeBefore);
    const auto [x1, y1] = PlaceOf(treeMoved);
    EXPECT_NEAR(x1 - x0, 40, 1) << report1;
    EXPECT_NEAR(y1 - y0, -30, 1) << report1;

    ASSERT_EQ(Run(2), 0) << DriverLog(2);
    KeepShots(2);
    const std::string report2 = Report(2);
    for (const std::string scene : {"garden", "map", "level"})
        EXPECT_EQ(LineOf(report2, scene + " "), LineOf(report1, scene + " ")) << report2 << DriverLog(2);
    EXPECT_EQ("moved " + LineOf(report2, "tree "), treeMoved) << report2;
    // The saves went to the run's own level folder: the build's files are as they were.
    EXPECT_EQ(e2e::Read(built / "level000.lvl"), level0);
    EXPECT_EQ(e2e::Read(built / "map.lvx"), map);
    EXPECT_EQ(e2e::Read(built / "achieve.lvx"), garden);
    // Nor did the script: the build's data folder has none.
    EXPECT_FALSE(fs::exists(fs::path(e2e::BinaryDir()) / "data" / "conf" / "autoexec.lua"));
}

} // namespace
