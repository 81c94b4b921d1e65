// The road between the menu and the levels end to end: the program with our data folder and a
// driver that plays through injected input (see MapDriver.cpp). The first run names the profile
// and goes main menu -> map -> "play" -> the briefing of the first level; the second run finds
// the map again with the first level open and selected. The map's screenshots are left in the
// run's folder for a look.

#include "tests/e2e/DriverRun.h"

namespace {

using e2e::DriverRun;

class MapTest : public DriverRun {
protected:
    MapTest() : DriverRun("quillmarsh_map_driver") {}
};

TEST_F(MapTest, MenuToMapToTheLevelAndBackAfterARestart) {
    ASSERT_EQ(Run(1), 0) << DriverLog(1);
    const std::string log1 = DriverLog(1);
    EXPECT_EQ(log1.find("FAILED"), std::string::npos) << log1;
    for (const char* shot : {"map", "start"})
        EXPECT_GT(ShotSize(shot), 1000u) << shot;
    // "play" started the selected level, the first one; the map had opened it.
    EXPECT_EQ(Report(1), "map=1\nselected=0\nmedal0=1\nmedal1=0\nlevel=0\n") << log1;

    ASSERT_EQ(Run(2), 0) << DriverLog(2);
    EXPECT_EQ(Report(2), "map=1\nselected=0\nmedal0=1\nmedal1=0\nlevel=0\n") << DriverLog(2);
}

} // namespace
