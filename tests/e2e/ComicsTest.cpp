// The comics end to end: the program with our data folder and a driver that plays through
// injected input (see ComicsDriver.cpp). A new profile's "Play" shows the intro with its
// captions; "next" shows its last picture and "next" again leads to the map; in the finale a
// press on the picture turns to its last one; after a restart "Play" goes straight to the map. The
// screenshots are left in the run's folder for a look.

#include "tests/e2e/DriverRun.h"

namespace {

using e2e::DriverRun;

class ComicsTest : public DriverRun {
protected:
    ComicsTest() : DriverRun("quillmarsh_comics_driver") {}
};

TEST_F(ComicsTest, NewProfileSeesTheIntroOnceAndTheFinalePlays) {
    ASSERT_EQ(Run(1), 0) << DriverLog(1);
    const std::string log1 = DriverLog(1);
    EXPECT_EQ(log1.find("FAILED"), std::string::npos) << log1;
    for (const char* shot : {"intro0_first", "intro0_middle", "intro0_last", "finish0_first", "finish0_last"})
        EXPECT_GT(ShotSize(shot), 1000u) << shot;
    // The scene keeps its last comic current after leaving; the player's intro is done.
    EXPECT_EQ(Report(1), "intro0_first=intro0 step opening/540 texts 5 focus comics pending 1\n"
                         "intro0_last=intro0 step 539/540 texts 5 focus comics pending 1\n"
                         "intro=intro0 step 539/540 texts 5 focus map pending 0\n"
                         "finish0_first=finish0 step opening/480 texts 4 focus comics pending 0\n"
                         "finish0_last=finish0 step 479/480 texts 4 focus comics pending 0\n"
                         "finale=finish0 step 479/480 texts 4 focus map pending 0\n")
        << log1;

    ASSERT_EQ(Run(2), 0) << DriverLog(2);
    EXPECT_EQ(Report(2), "restart=none step - texts - focus map pending 0\n")
        << "straight to the map" << DriverLog(2);
}

} // namespace
