// Our levels played to a win end to end: the program with our data folder, on the fake clock
// with a fixed seed, and a scripted player that clicks each level's plan through injected input
// (see LevelDriver.cpp). Each level is entered as the map enters it and must be won within its
// time limit; the first level is also reached from the main menu through the map, its finish
// window books the medal, and the medal is still on the map after a restart. The screenshots
// are copied to e2e_shots/<test>/ beside the test for a look.

#include "tests/e2e/DriverRun.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace {

using e2e::DriverRun;

std::map<std::string, std::string> Fields(const std::string& report) {
    std::map<std::string, std::string> out;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

// A number of the report; 0 when the report lacks it (a failed run), so the checks fail rather
// than throw.
double Number(const std::map<std::string, std::string>& report, const std::string& key) {
    auto it = report.find(key);
    return it == report.end() ? 0.0 : std::strtod(it->second.c_str(), nullptr);
}

// The medal the finish window grades, worked out apart from the program: gold with a third of
// the limit left (the single-precision third, compared in double), silver with any time left.
int ExpectedMedal(double timeLeft, double limit) {
    if (timeLeft >= limit * 0.3333333432674408)
        return 4;
    return timeLeft > 0 ? 3 : 2;
}

class LevelTest : public DriverRun {
protected:
    LevelTest() : DriverRun("quillmarsh_level_driver") {}

    // Plays level n entered as the map enters it; the report of the won level.
    std::map<std::string, std::string> PlayLevel(int index) {
        const int phase = 10 + index;
        const int code = Run(phase);
        KeepShots(phase);
        const std::string log = DriverLog(phase);
        auto report = Fields(Report(phase));
        EXPECT_EQ(code, 0) << report["failure"] << "\n" << log;
        EXPECT_EQ(report["won"], "1") << report["failure"] << "\n" << log;
        EXPECT_EQ(report["level"], std::to_string(index));
        for (const std::string& shot :
             {"start" + std::to_string(index), "level" + std::to_string(index) + "_play",
              "level" + std::to_string(index) + "_won", "level" + std::to_string(index) + "_parade",
              "level" + std::to_string(index) + "_text", "finish" + std::to_string(index)})
            EXPECT_GT(ShotSize(shot, phase), 1000u) << shot;
        // The parade: one running worker per crew member, the first of them out when shot.
        EXPECT_GT(Number(report, "paradeworkers"), 0.0) << log;
        EXPECT_GE(Number(report, "walkers"), Number(report, "paradeworkers")) << log;
        EXPECT_GT(Number(report, "walkersout"), 0.0) << log;
        // A delivery at the base shows its floating text there.
        EXPECT_FALSE(report["basetext"].empty()) << log;
        // Won with margin: the whole plan clicked, time to spare, every goal met.
        EXPECT_GT(Number(report, "timeleft"), 0.0) << log;
        for (const auto& [key, value] : report) {
            if (key.rfind("goal", 0) == 0) {
                const size_t space = value.rfind(' '), slash = value.rfind('/');
                EXPECT_NE(slash, std::string::npos) << value;
                if (slash != std::string::npos) {
                    EXPECT_EQ(value.substr(space + 1, slash - space - 1), value.substr(slash + 1)) << value;
                }
            }
        }
        // What the player reads: the briefing's and the panel's buttons, the medal's cup.
        EXPECT_FALSE(report["startbutton"].empty());
        EXPECT_FALSE(report["menubutton"].empty());
        EXPECT_EQ(report["cup"], std::to_string(4 - static_cast<int>(Number(report, "medal"))));
        EXPECT_EQ(static_cast<int>(Number(report, "medal")),
                  ExpectedMedal(Number(report, "timeleft"), Number(report, "limit")))
            << Report(phase);
        std::printf("level %d (%s): %s steps, %s s played, %s s of %s left, medal %s, %s parade walkers\n",
                    index, report["name"].c_str(), report["steps"].c_str(), report["seconds"].c_str(),
                    report["timeleft"].c_str(), report["limit"].c_str(), report["medal"].c_str(),
                    report["walkers"].c_str());
        return report;
    }
};

TEST_F(LevelTest, FirstLevelIsWonByItsPlan) {
    EXPECT_EQ(PlayLevel(0)["name"], "000");
}

TEST_F(LevelTest, SecondLevelIsWonByItsPlan) {
    EXPECT_EQ(PlayLevel(1)["name"], "039");
}

// The helicopter's fixture: fires put out from the air and people lifted off roofs who walk home
// from the heliport; won only with every fire out, and every person carried counted as saved.
TEST_F(LevelTest, HelicopterFixtureIsWonFromTheAir) {
    const int phase = 20;
    const int code = Run(phase);
    KeepShots(phase);
    const std::string log = DriverLog(phase);
    auto report = Fields(Report(phase));
    EXPECT_EQ(code, 0) << report["failure"] << "\n" << log;
    EXPECT_EQ(report["won"], "1") << report["failure"] << "\n" << log;
    EXPECT_EQ(report["name"], "001");
    EXPECT_EQ(report["fires"], "4") << log;
    EXPECT_EQ(report["persons"], "2");
    EXPECT_EQ(report["saved"], report["persons"]) << log;
    for (const char* shot :
         {"heli_ready", "heli_flight", "heli_water", "heli_person", "level1_won", "finish_fixture"})
        EXPECT_GT(ShotSize(shot, phase), 1000u) << shot;
    std::printf("fixture %s: %s steps, %s s of %s left, %s fires, %s saved\n", report["name"].c_str(),
                report["steps"].c_str(), report["timeleft"].c_str(), report["limit"].c_str(),
                report["fires"].c_str(), report["saved"].c_str());
}

TEST_F(LevelTest, AWinLeadsThroughTheFinishWindowToTheMapAndItsMedalStays) {
    ASSERT_EQ(Run(1), 0) << Fields(Report(1))["failure"] << "\n" << DriverLog(1);
    KeepShots(1);
    auto won = Fields(Report(1));
    ASSERT_EQ(won["won"], "1") << won["failure"] << "\n" << DriverLog(1);
    EXPECT_EQ(won["level"], "0");
    const int medal = ExpectedMedal(Number(won, "timeleft"), Number(won, "limit"));
    EXPECT_EQ(won["medal"], std::to_string(medal)) << Report(1);
    EXPECT_EQ(won["cup"], std::to_string(4 - medal)) << Report(1);
    // Booked: the medal on level 0, level 1 opened and selected, the score in the bank.
    EXPECT_EQ(won["medal0"], std::to_string(medal)) << Report(1);
    EXPECT_EQ(won["medal1"], "1") << Report(1);
    EXPECT_EQ(won["selected"], "1") << Report(1);
    EXPECT_GT(Number(won, "bank"), 0) << Report(1);
    EXPECT_EQ(won["mappicture"], "1") << "the map after the level shows another picture";
    for (const char* shot : {"map", "start0", "level0_play", "level0_won", "finish", "map_won"})
        EXPECT_GT(ShotSize(shot), 1000u) << shot;

    ASSERT_EQ(Run(2), 0) << DriverLog(2);
    KeepShots(2);
    auto again = Fields(Report(2));
    EXPECT_EQ(again["medal0"], std::to_string(medal)) << Report(2);
    EXPECT_EQ(again["medal1"], "1") << Report(2);
    EXPECT_EQ(again["selected"], "1") << Report(2);
    EXPECT_EQ(again["bank"], won["bank"]) << Report(2);
    EXPECT_GT(ShotSize("map_restart", 2), 1000u);
}

} // namespace
