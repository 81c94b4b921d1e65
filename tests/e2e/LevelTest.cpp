// Our levels played to a win end to end: the program with our data folder, on the fake clock
// with fixed seeds, and a scripted player that clicks each level's plan through injected input
// (see LevelDriver.cpp). Each level of the data folder is its own test, entered as the map
// enters it and won with gold under each seed in one run; the first level is also reached from the main menu
// through the map, its finish window books the medal and leads to the garden, where the lesson points at the
// one item the bank covers and the player buys it; back on the map, the medal, and after a restart the main
// menu over the garden with the item bought. The screenshots
// are copied to e2e_shots/<test>/ beside the test for a look.

#include "tests/e2e/DriverRun.h"

#include <gtest/gtest-spi.h>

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

using e2e::DriverRun;
namespace fs = std::filesystem;
using e2e::Fields;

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

// The report of a play and its screenshots, in the run's folder of that seed.
struct Play {
    std::map<std::string, std::string> report;
    fs::path folder;
    std::string log;
};

class LevelTest : public DriverRun {
protected:
    LevelTest() : DriverRun("quillmarsh_level_driver") {}

    // Plays level n entered as the map enters it, once per seed in one run (each but the last
    // booked and the level entered again); the plays, checked as won with every goal met.
    std::vector<Play> PlaySeeds(int index, const std::vector<std::string>& seeds) {
        const int phase = 10 + index;
        std::string list;
        for (const std::string& seed : seeds)
            list += (list.empty() ? "" : ",") + seed;
        SetDriverEnv("QM_DRIVER_SEEDS", list);
        const auto started = std::chrono::steady_clock::now();
        const int code = Run(phase);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        KeepShots(phase);
        std::vector<Play> plays;
        for (size_t k = 0; k < seeds.size(); ++k) {
            Play play;
            play.folder = k == 0 ? Shots(phase) : Shots(phase) / ("seed" + seeds[k]);
            play.report = Fields(e2e::Read(play.folder / "report.txt"));
            play.log = e2e::Read(play.folder / "driver.log");
            SCOPED_TRACE("seed " + seeds[k]);
            // A run that ended early: one failure that says why, not one for every check of the
            // plays it never made.
            if (play.report.empty() || !play.report["failure"].empty()) {
                ADD_FAILURE() << "level " << index << " seed " << seeds[k] << ": "
                              << (play.report.empty() ? "no report" : play.report["failure"])
                              << " (the driver ended with code " << code << "); the last lines of its log:\n"
                              << LastLines(fs::exists(play.folder / "driver.log")
                                               ? play.folder / "driver.log"
                                               : Shots(phase) / "driver.log");
                return plays;
            }
            CheckPlay(index, play);
            plays.push_back(std::move(play));
        }
        EXPECT_EQ(code, 0) << DriverLog(phase);
        std::printf("level %d: %zu plays in %.1f s wall\n", index, seeds.size(), wall);
        return plays;
    }

    // One seed's play as PlaySeeds does; its report.
    std::map<std::string, std::string> PlayLevel(int index) {
        std::vector<Play> plays = PlaySeeds(index, {"1"});
        return plays.empty() ? std::map<std::string, std::string>() : plays.front().report;
    }

    static void CheckPlay(int index, Play& play) {
        auto& report = play.report;
        const std::string& log = play.log;
        EXPECT_EQ(report["won"], "1") << report["failure"] << "\n" << log;
        EXPECT_EQ(report["level"], std::to_string(index));
        for (const std::string& shot :
             {"start" + std::to_string(index), "level" + std::to_string(index) + "_play",
              "level" + std::to_string(index) + "_won", "level" + std::to_string(index) + "_parade",
              "level" + std::to_string(index) + "_text", "finish" + std::to_string(index)})
            EXPECT_GT(ShotSizeIn(play.folder, shot), 1000u) << shot;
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
        // Every person a vehicle fetched came home and was counted.
        EXPECT_EQ(report["rescues"], report["arrivals"]) << log;
        // What the player reads: the briefing's and the panel's buttons, the medal's cup.
        EXPECT_FALSE(report["startbutton"].empty());
        EXPECT_FALSE(report["menubutton"].empty());
        EXPECT_EQ(report["cup"], std::to_string(4 - static_cast<int>(Number(report, "medal"))));
        EXPECT_EQ(static_cast<int>(Number(report, "medal")),
                  ExpectedMedal(Number(report, "timeleft"), Number(report, "limit")))
            << e2e::Read(play.folder / "report.txt");
        std::printf("level %d (%s) seed %s: %s steps, %s s played, %s s of %s left, medal %s, %s parade "
                    "walkers, %s s wall\n",
                    index, report["name"].c_str(), report["seed"].c_str(), report["steps"].c_str(),
                    report["seconds"].c_str(), report["timeleft"].c_str(), report["limit"].c_str(),
                    report["medal"].c_str(), report["walkers"].c_str(), report["wall"].c_str());
    }
};

// The fixture levels of tests/e2e/fixtures/level (built into e2e_fixtures/ beside the data
// folder), laid over the run's data folder: they sort after the game's own levels.
class FixtureLevelTest : public LevelTest {
protected:
    // The index the map would enter the fixture level by; its source goes to the player.
    int UseFixture(const std::string& stem) {
        namespace fs = std::filesystem;
        const fs::path built = fs::path(e2e::BinaryDir()) / "e2e_fixtures";
        LayOverData(built);
        const char* source = std::getenv("QM_SOURCE_DIR");
        SetDriverEnv("QM_DRIVER_SOURCE",
                     std::string(source ? source : ".") + "/tests/e2e/fixtures/level/" + stem + ".level");
        std::vector<std::string> levels;
        for (const fs::path& folder : {fs::path(e2e::BinaryDir()) / "data" / "level", built / "level"}) {
            for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
                if (e.path().extension() == ".lvl")
                    levels.push_back(e.path().stem().string());
            }
        }
        std::sort(levels.begin(), levels.end());
        const auto it = std::find(levels.begin(), levels.end(), stem);
        EXPECT_NE(it, levels.end()) << stem << " was not built";
        return static_cast<int>(it - levels.begin());
    }
};

// Three medics, one cut off behind a tree, cure five people and a worker: every injured person
// healed and counted, the freed medic home again, the healed worker in the crew.
TEST_F(FixtureLevelTest, MedicsCureEveryInjuredPerson) {
    const int index = UseFixture("level900");
    auto report = PlayLevel(index);
    EXPECT_EQ(report["name"], "013");
    EXPECT_EQ(report["injured"], "0") << Report(10 + index);
    EXPECT_EQ(report["medics"], "3") << Report(10 + index);
    EXPECT_EQ(report["medicshome"], "3") << Report(10 + index);
    EXPECT_EQ(report["workers"], "4") << Report(10 + index);
    EXPECT_GT(ShotSize("level" + std::to_string(index) + "_medic", 10 + index), 1000u);
}

// The seaport built, the boat fetches five people, a raft of wood and the fish: the people
// walked ashore to the base and counted, the wood in the stock (70 - 50 for the port + 80).
TEST_F(FixtureLevelTest, TheBoatBringsPeopleWoodAndFishAshore) {
    const int index = UseFixture("level901");
    auto report = PlayLevel(index);
    EXPECT_EQ(report["name"], "014");
    EXPECT_EQ(report["boatwaiting"], "0") << Report(10 + index);
    EXPECT_EQ(report["boat"], "1") << Report(10 + index);
    EXPECT_EQ(report["wood"], "100") << Report(10 + index);
    EXPECT_GT(ShotSize("level" + std::to_string(index) + "_boat", 10 + index), 1000u);
}

// The helicopter puts out four burning trees and lifts a man and a woman off two roofs, who walk
// home from the heliport: won only with every fire out, every person carried counted as saved.
TEST_F(FixtureLevelTest, TheHelicopterPutsOutFiresAndLiftsPeopleOffRoofs) {
    const int index = UseFixture("level902");
    auto report = PlayLevel(index);
    EXPECT_EQ(report["name"], "001");
    EXPECT_EQ(report["fires"], "4") << Report(10 + index);
    EXPECT_EQ(report["persons"], "2");
    EXPECT_EQ(report["saved"], report["persons"]) << Report(10 + index);
    for (const char* shot : {"heli_ready", "heli_flight", "heli_water", "heli_person"})
        EXPECT_GT(ShotSize(shot, 10 + index), 1000u) << shot;
}

// The woman is fetched while the man fetched before her still walks home from the heliport:
// both rescues come home and count.
TEST_F(FixtureLevelTest, ARescueWhileTheLastPersonStillWalksCountsToo) {
    const int index = UseFixture("level905");
    auto report = PlayLevel(index);
    EXPECT_EQ(report["name"], "001");
    EXPECT_EQ(report["rescues"], "2") << Report(10 + index);
    EXPECT_EQ(report["saved"], "2") << Report(10 + index);
}

// One level of every vehicle, the medics and two bonuses: three fires put out and three people
// lifted off roofs by the helicopter, a swimmer and a raft brought ashore by the boat, three
// people cured; the run bonus and the helicopter's bonus collected on the way.
TEST_F(FixtureLevelTest, EveryVehicleTheMedicsAndTheBonusesWinOneLevel) {
    const int index = UseFixture("level903");
    auto report = PlayLevel(index);
    EXPECT_EQ(report["name"], "031");
    EXPECT_EQ(report["fires"], "3") << Report(10 + index);
    EXPECT_EQ(report["saved"], "7") << "3 from roofs, 1 from the water, 3 cured\n" << Report(10 + index);
    EXPECT_EQ(report["injured"], "0") << Report(10 + index);
    EXPECT_EQ(report["boatwaiting"], "0") << Report(10 + index);
    EXPECT_GE(Number(report, "bonuses"), 1.0) << Report(10 + index);
    for (const char* shot : {"_flyer", "_bonus", "_medic", "_boat"})
        EXPECT_GT(ShotSize("level" + std::to_string(index) + shot, 10 + index), 1000u) << shot;
    for (const char* shot : {"heli_flight", "heli_water", "heli_person"})
        EXPECT_GT(ShotSize(shot, 10 + index), 1000u) << shot;
}

// A level without a written plan ("plan auto"): the player takes the labelled objects by its
// fixed rule and wins, every candidate answered.
TEST_F(FixtureLevelTest, APlanAutoLevelIsWonByThePlayersRule) {
    const int index = UseFixture("level904");
    auto report = PlayLevel(index);
    EXPECT_EQ(report["name"], "006");
    EXPECT_EQ(report["plan"], "12/12") << Report(10 + index);
    EXPECT_EQ(report["medal"], "4") << Report(10 + index);
}

// A driver that hangs (it never makes an update) is stopped at the test's guard: the run fails
// once, naming the test and the driver's last lines, and the driver is gone.
TEST_F(LevelTest, AHungDriverIsKilledAtTheGuardAndReported) {
    SetDriverEnv("QM_DRIVER_HANG", "1");
    RestartGuard(10);
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        EXPECT_EQ(Run(10), -1);
    }
    RestartGuard(GuardSeconds());
    ASSERT_EQ(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(
        message.find("LevelTest.AHungDriverIsKilledAtTheGuardAndReported: quillmarsh_level_driver (phase 10) "
                     "still ran at the test's guard of 10 s"),
        std::string::npos)
        << message;
    EXPECT_NE(message.find("hanging, as asked"), std::string::npos) << message;
}

// A play that cannot end (its plan never builds the houses): the player's step budget stops it
// with one failure that names the level, the seed and the plan step, and the program ends.
TEST_F(FixtureLevelTest, APlayThatCannotBeWonIsStoppedByItsStepBudget) {
    const int index = UseFixture("level906");
    SetDriverEnv("QM_DRIVER_SEEDS", "2");
    EXPECT_EQ(Run(10 + index), 4);
    const std::string failure = Fields(Report(10 + index))["failure"];
    EXPECT_EQ(failure.rfind("level 006 seed 2: not won within the time limit's ", 0), 0u) << failure;
    EXPECT_NE(failure.find("; plan step 1/1;"), std::string::npos) << failure;
    EXPECT_NE(failure.find("open goals: "), std::string::npos) << failure;
}

// The weather fixtures: "020" (the swirl and the earthquake), "003" (the storm and the meteors)
// and "002" (snow, only looked at), played as their sources' plans.
class WeatherTest : public FixtureLevelTest {
protected:
    // Plays the fixture (to a win, or looking at it for 420 updates); its report.
    std::map<std::string, std::string> PlayFixture(const std::string& stem, bool toWin) {
        const int index = UseFixture(stem);
        phase_ = 10 + index;
        if (toWin) {
            auto report = PlayLevel(index);
            EXPECT_EQ(report["plan"].substr(0, report["plan"].find('/')),
                      report["plan"].substr(report["plan"].find('/') + 1));
            return report;
        }
        SetDriverEnv("QM_DRIVER_LOOK", "420");
        const int code = Run(phase_);
        KeepShots(phase_);
        auto report = Fields(Report(phase_));
        EXPECT_EQ(code, 0) << report["failure"] << "\n" << DriverLog(phase_);
        EXPECT_TRUE(report["failure"].empty()) << report["failure"] << "\n" << DriverLog(phase_);
        return report;
    }
    uintmax_t FixtureShot(const std::string& name) const { return ShotSize(name, phase_); }

    int phase_ = 0;
};

TEST_F(WeatherTest, TheSwirlLevelIsWonThroughItsEarthquake) {
    auto report = PlayFixture("level910", true);
    EXPECT_EQ(report["name"], "020");
    EXPECT_EQ(report["weather"], "1");
    EXPECT_EQ(report["quake"], "1") << DriverLog(phase_);
    EXPECT_EQ(report["meteors"], "0");
    EXPECT_GT(Number(report, "hazardwaits"), 0.0) << "the player waits while the ground shakes";
    for (const char* shot : {"fixture020_swirl", "fixture020_quakealert", "fixture020_shake"})
        EXPECT_GT(FixtureShot(shot), 1000u) << shot;
}

TEST_F(WeatherTest, TheStormLevelIsWonThroughItsMeteorShower) {
    auto report = PlayFixture("level911", true);
    EXPECT_EQ(report["name"], "003");
    EXPECT_EQ(report["weather"], "2");
    EXPECT_EQ(report["meteors"], "1") << DriverLog(phase_);
    EXPECT_GT(Number(report, "hazardwaits"), 0.0) << "the player waits while the meteors fly";
    EXPECT_GT(std::strtol(report["meteorslanded"].c_str(), nullptr, 10), 0) << DriverLog(phase_);
    for (const char* shot : {"fixture003_flash", "fixture003_meteoralert", "fixture003_meteors"})
        EXPECT_GT(FixtureShot(shot), 1000u) << shot;
}

TEST_F(WeatherTest, TheSnowFalls) {
    auto report = PlayFixture("level912", false);
    EXPECT_EQ(report["name"], "002");
    EXPECT_EQ(report["weather"], "4");
    EXPECT_GT(FixtureShot("fixture002_snow"), 1000u);
}

// The same balloons in Russian, shot for their texts inside the frame.
TEST_F(LevelTest, FirstLevelsLessonsSpeakRussian) {
    SetDriverEnv("QM_DRIVER_LOCALE", "ru");
    auto report = PlayLevel(0);
    EXPECT_EQ(report["lessons"], "TrainTakeFood TrainBarTree TrainSaveWorker TrainBuildBurger TrainPanelTask "
                                 "TrainLevelTime TrainBuildHouse");
    for (const char* shot : {"lesson_TrainTakeFood", "lesson_TrainPanelTask", "lesson_TrainLevelTime"})
        EXPECT_GT(ShotSize(shot, 10), 1000u) << shot;
}

// The levels of the build's data folder in the map's order (its listing sorted), by stem.
std::vector<std::string> BuiltLevels() {
    std::vector<std::string> stems;
    std::error_code ec;
    for (const fs::directory_entry& e :
         fs::directory_iterator(fs::path(e2e::BinaryDir()) / "data" / "level", ec)) {
        if (e.path().extension() == ".lvl")
            stems.push_back(e.path().stem().string());
    }
    std::sort(stems.begin(), stems.end());
    return stems;
}

// The seeds each level is played with: QM_LEVEL_SEEDS ("1,2,3" unless given).
std::vector<std::string> LevelSeeds() {
    const char* given = std::getenv("QM_LEVEL_SEEDS");
    std::istringstream in(given ? given : "1,2,3");
    std::vector<std::string> seeds;
    for (std::string seed; std::getline(in, seed, ',');) {
        if (!seed.empty())
            seeds.push_back(seed);
    }
    return seeds;
}

// The tutorial rows and the lessons their chain shows, in turn, to its end; the keys pressed to
// answer the balloons that ask for a click (-1: a balloon that its own progress may close too).
struct LessonChain {
    const char* row;
    const char* lessons;
    int keys;
};
const LessonChain kLessonChains[] = {
    {"000",
     "TrainTakeFood TrainBarTree TrainSaveWorker TrainBuildBurger TrainPanelTask TrainLevelTime "
     "TrainBuildHouse",
     2},
    {"009", "TrainHospital TrainCureMan", 1},
    {"016", "TrainFire TrainGas", 1},
    {"027", "TrainTunnelBuild TrainNeedWood TrainAddWorker TrainRemoveWorker TrainMaxWorkers", 2},
    {"004", "TrainPicture TrainBonusFood", 2},
    {"015", "TrainBuildSeaport TrainBoatWood TrainFishing TrainTower", -1},
    {"008", "TrainSavePeople", 1},
};

// Every level of the data folder, its own ctest test: won with gold (a third of the limit left)
// under each seed, every goal met, every rescue counted; a tutorial row walks its lessons'
// chain to its end in the first play (the booked medal drops the lessons of the later ones).
class EveryLevelTest : public LevelTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryLevelTest, IsWonWithGoldUnderEachSeed) {
    const std::vector<std::string> levels = BuiltLevels();
    const int index = static_cast<int>(std::find(levels.begin(), levels.end(), GetParam()) - levels.begin());
    const std::vector<std::string> seeds = LevelSeeds();
    ASSERT_FALSE(seeds.empty());
    std::vector<Play> plays = PlaySeeds(index, seeds);
    if (plays.size() != seeds.size())
        return; // PlaySeeds has said why
    for (size_t k = 0; k < plays.size(); ++k) {
        auto& report = plays[k].report;
        EXPECT_EQ(report["seed"], seeds[k]) << plays[k].log;
        EXPECT_EQ(report["medal"], "4") << "gold under seed " << seeds[k] << ": " << report["timeleft"]
                                        << " of " << report["limit"] << " s left";
        EXPECT_EQ(report["plan"].substr(0, report["plan"].find('/')),
                  report["plan"].substr(report["plan"].find('/') + 1))
            << "the whole plan clicked under seed " << seeds[k];
    }
    auto& first = plays.front().report;
    for (const LessonChain& chain : kLessonChains) {
        if (first["name"] != chain.row)
            continue;
        EXPECT_EQ(first["lessons"], chain.lessons) << plays.front().log;
        if (chain.keys >= 0) {
            EXPECT_EQ(first["lessonkeys"], std::to_string(chain.keys));
        }
        // One balloon of the chain for a look: its first, which stays until it is done.
        const std::string lesson = std::string(chain.lessons).substr(0, std::string(chain.lessons).find(' '));
        EXPECT_GT(ShotSizeIn(plays.front().folder, "lesson_" + lesson), 1000u) << lesson;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelTest, ::testing::ValuesIn(BuiltLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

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
    for (const char* shot :
         {"map", "start0", "level0_play", "level0_won", "finish", "garden_before", "garden_after", "map_won"})
        EXPECT_GT(ShotSize(shot), 1000u) << shot;

    // The garden: the finish led there with the bank covering "019" (1000) and nothing dearer
    // (15000 is the next price), the balloon's arrow inside "019", the purchase took 1000 and
    // faded the item in, and the balloon closed.
    EXPECT_EQ(won["before_focus"], "achieve") << Report(1);
    const double before = Number(won, "before_bank");
    EXPECT_GE(before, 1000) << Report(1);
    EXPECT_LT(before, 15000) << Report(1);
    EXPECT_EQ(won["before_item019"], "0") << Report(1);
    EXPECT_EQ(won["trainshown"], "1") << Report(1);
    const double x = Number(won, "itemx"), y = Number(won, "itemy");
    EXPECT_GT(Number(won, "arrowx"), x) << Report(1);
    EXPECT_LT(Number(won, "arrowx"), x + Number(won, "itemw")) << Report(1);
    EXPECT_GT(Number(won, "arrowy"), y) << Report(1);
    EXPECT_LT(Number(won, "arrowy"), y + Number(won, "itemh")) << Report(1);
    EXPECT_EQ(Number(won, "after_bank"), before - 1000) << Report(1);
    EXPECT_EQ(won["after_item019"], "2") << Report(1);
    EXPECT_NEAR(Number(won, "after_progress"), 1.0 / 21.0, 1e-4) << Report(1);
    EXPECT_EQ(won["trainafter"], "0") << Report(1);
    EXPECT_EQ(Number(won, "bank"), before - 1000) << "the map shows the bank after the purchase";

    ASSERT_EQ(Run(2), 0) << DriverLog(2);
    KeepShots(2);
    auto again = Fields(Report(2));
    EXPECT_EQ(again["medal0"], std::to_string(medal)) << Report(2);
    EXPECT_EQ(again["medal1"], "1") << Report(2);
    EXPECT_EQ(again["selected"], "1") << Report(2);
    EXPECT_EQ(again["bank"], won["bank"]) << Report(2);
    EXPECT_GT(ShotSize("map_restart", 2), 1000u);
    // The main menu stands over the garden, "019" still bought.
    EXPECT_EQ(again["menu_focus"], "achieve") << Report(2);
    EXPECT_EQ(again["menu_item019"], "2") << Report(2);
    EXPECT_GT(ShotSize("menu_garden", 2), 1000u);
}

} // namespace

// The first balloon of each tutorial row but the seaport's (our seaport's kind is not the one
// its lesson names), in a small fixture level of that row's name, only looked at.
class LessonFixtureTest : public WeatherTest {
protected:
    void ExpectFirstBalloon(const char* stem, const char* name, const std::string& lesson) {
        auto report = PlayFixture(stem, false);
        EXPECT_EQ(report["name"], name);
        EXPECT_EQ(report["lessons"].substr(0, report["lessons"].find(' ')), lesson) << DriverLog(phase_);
        EXPECT_GT(FixtureShot("lesson_" + lesson), 1000u);
    }
};

TEST_F(LessonFixtureTest, TheHospitalRowShowsItsBalloon) {
    ExpectFirstBalloon("level920", "009", "TrainHospital");
}

TEST_F(LessonFixtureTest, TheFireRowShowsItsBalloon) {
    ExpectFirstBalloon("level921", "016", "TrainFire");
}

TEST_F(LessonFixtureTest, TheTunnelRowShowsItsBalloon) {
    ExpectFirstBalloon("level922", "027", "TrainTunnelBuild");
}

TEST_F(LessonFixtureTest, ThePictureRowShowsItsBalloon) {
    ExpectFirstBalloon("level923", "004", "TrainPicture");
}

TEST_F(LessonFixtureTest, TheRoofRowShowsItsBalloon) {
    ExpectFirstBalloon("level924", "008", "TrainSavePeople");
}
