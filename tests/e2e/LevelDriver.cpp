// The program with a scripted player of our levels: the game as the real program builds it
// (scenes included), on the window stand-in's fake clock (one fixed step per frame), with the
// game's random seed fixed, plus the invisible window "dump" whose function plays through
// injected input and saves screenshots.
//
// QM_DRIVER_PHASE names the session: 1 (the first level played, its finish, the garden and the
// map), 2 (the restart after it), 3 (a long session) and 10 + n (level n under each seed) are
// told in LevelPhases.h; 4 (the soak: the whole game from a new profile) and 5 (its restart) in
// SoakPhases.h. QM_DRIVER_OUT: the folder for the screenshots, driver.log and report.txt. Frames
// are drawn one in QM_DRIVER_DRAW; unless given, none but the screenshots' in a level's plays
// (every update still runs: what the player meets does not depend on drawing) and one in 30 in
// the soak, a frame a second of play (its first two levels aside, see SoakPhases.h); every frame in the other
// phases. A level not won ends the program at once with exit code 4 and a report that names the open goals,
// the plan step waited on and the time left.
//
// Its parts, one translation unit (DriverSupport.h's globals are one per program, in an
// anonymous namespace): the scripted player (LevelPlayer.h), its planner and clicks
// (LevelPlayerPlan.h), what it watches and reports (LevelPlayerWatch.h), the report helpers
// (LevelReports.h), the window function and the steps of a play (LevelDriverWF.h), and the
// phases' steps (LevelPhases.h, SoakPhases.h).

#include "scenes/GameScenes.h"

#include "tests/e2e/LevelPhases.h"
#include "tests/e2e/LevelPlayerPlan.h"
#include "tests/e2e/LevelPlayerWatch.h"
#include "tests/e2e/SoakPhases.h"

#include <memory>

int main() {
    const int code = RunDriver(
        []() -> std::unique_ptr<oxa::cWindowFunction> { return std::make_unique<LevelDriverWF>(); },
        InstallGameScenes, [](int phase) { return phase == 4    ? 30u
                                                  : phase >= 10 ? kDrawShotsOnly
                                                                : 1u; });
    return g_failed ? 4 : code;
}
