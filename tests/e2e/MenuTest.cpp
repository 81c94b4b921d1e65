// The menus end to end: the program with our data folder and a driver that plays a session
// through injected input (see MenuDriver.cpp). The first run goes splash -> loading -> main
// menu, names the first profile, adds one, selects, deletes, changes the music volume and the
// language and quits from the pause window; the second run must find all of it kept. Each
// window's screenshot is left in the run's folder for a look.

#include "tests/e2e/DriverRun.h"

namespace {

using e2e::DriverRun;

class MenuTest : public DriverRun {
protected:
    MenuTest() : DriverRun("quillmarsh_menu_driver") {}
};

TEST_F(MenuTest, ProfilesVolumeAndLocaleSurviveARestart) {
    ASSERT_EQ(Run(1), 0) << DriverLog(1);
    const std::string log1 = DriverLog(1);
    EXPECT_NE(log1.find("greeting Welcome, Ann!"), std::string::npos) << log1;
    EXPECT_NE(log1.find("rows 1"), std::string::npos) << log1;
    EXPECT_EQ(log1.find("FAILED"), std::string::npos) << log1;
    for (const char* shot : {"profile_new", "main", "profile_select", "profile_add", "messagebox", "options",
                             "locale", "options_ru", "main_ru", "escape"})
        EXPECT_GT(ShotSize(shot), 1000u) << shot;

    ASSERT_EQ(Run(2), 0) << DriverLog(2);
    EXPECT_EQ(Report(2), "players=Ann\ncurrent=Ann\nmusic=0.25\nlocale=ru\n") << DriverLog(2);
}

} // namespace
