#pragma once
// The level driver's scripted player: what the driver's parts share of the level under way, and
// the player's class, whose planner and clicks are in LevelPlayerPlan.h and whose watchers and
// report in LevelPlayerWatch.h. Like every part of the driver (see LevelDriver.cpp) it belongs
// to the driver's one translation unit: its definitions live in that unit's anonymous
// namespace, as DriverSupport.h's do.
//
// The player reads the level's source (content/level/levelNNN.level under QM_SOURCE_DIR, or the
// file QM_DRIVER_SOURCE names for a fixture level): its labels and its plan. Whenever whoever
// answers the next planned object is free (a worker at the base; a medic at the hospital for an
// injured person; the boat parked for a boat item) and the stock covers its cost, it clicks that
// object where a player would (the label's point, turned into window pixels as the GUI maps
// them) and checks that someone set out for it; a click that sends nobody is noted with the hint
// it showed and tried again a second later. The level is won when it reaches state 3 with every
// goal done and the window "finish" opens, within the time limit's steps. While the earthquake
// shakes or meteors fly the player waits, as the level takes no click then; the finish fails a
// play in which a person a vehicle fetched was not brought home and counted.

#include "scenes/LevelWidget.h"

#include "world/Boat.h"
#include "world/Helicopter.h"
#include "world/Object.h"
#include "world/Person.h"

#include "game/Garden.h"
#include "game/MapWF.h"
#include "game/Player.h"

#include "tests/e2e/DriverSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kUnitLayer = 6;
constexpr int kRetryUpdates = 30;       // a click that sent nobody is tried again a second later
constexpr int kFinishMarginSteps = 900; // state 3 to the finish window: workers home, then 3 s
// The parade is shot this long after its walkers appear: the first workers are out on the road,
// the men and women at their spots, before the window opens at 3 s.
constexpr int kParadeShotUpdates = 45;

cLevelWidget* Level() {
    cGarden* g = cGarden::Get();
    return g ? dynamic_cast<cLevelWidget*>(g->GetScenes().level) : nullptr;
}

cPlayer* Player() {
    cGarden* g = cGarden::Get();
    return g ? g->GetCurrentPlayer() : nullptr;
}

std::string Fixed(double value, int decimals = 1) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

cFinishWF* Finish() {
    oxa::cWindow* w = Find(u"finish");
    return w ? dynamic_cast<cFinishWF*>(w->GetWindowFunction()) : nullptr;
}

// The stem of the level file the map lists at index n: the n-th of the data folder's level files
// in the game's order, so a level's source is found while the folder still has gaps.
std::string LevelStem(int index) {
    std::vector<std::string> stems;
    std::error_code ec;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator("data/level", ec))
        if (e.path().extension() == ".lvl")
            stems.push_back(e.path().stem().string());
    std::sort(stems.begin(), stems.end());
    if (index >= 0 && static_cast<size_t>(index) < stems.size())
        return stems[static_cast<size_t>(index)];
    char name[32];
    std::snprintf(name, sizeof name, "level%03d", index);
    return name;
}

// The seed of the game's numbers in the play under way.
uint32_t g_seed = 1;

// Plays one level from its source's plan; Play is called on every update.
class cScriptedPlayer {
public:
    // Reads the source of level index n and finds every planned label among the level's objects.
    bool Load(int index, std::string& error);
    // One update of the player; true once the level is over, won or not (Won tells).
    bool Play();

    // What it watches on every update of Play, and the accounting of the crew and the rescues
    // (LevelPlayerWatch.h).
    void WatchBaseText(cLevelWidget& level);
    void WatchVehicles(cLevelWidget& level);
    void WatchHelicopter(cLevelWidget& level);
    void WatchBonuses(cLevelWidget& level);
    void WatchLessons(cLevelWidget& level);
    void WatchRescues(cLevelWidget& level);
    std::string UncountedRescues(cLevelWidget& level) const;
    static std::string Crew(cLevelWidget& level);
    void WatchHazards(cLevelWidget& level);
    void WatchParade(cLevelWidget& level);

    // Counts the fixed steps of play, also those in which input waits its turn and Play is not
    // called; once for every update.
    void CountStep() {
        if (cLevelWidget* level = Level(); level && level->GetState() == 2)
            ++m_steps;
    }

    bool Won() const { return m_won; }
    int Index() const { return m_index; }

    // What happened, as key=value lines.
    std::string Report() const;

private:
    struct PlanStep {
        std::string label;
        cObject* object;
        vec2 point;      // the label's point in design units
        int retryAt = 0; // "plan auto": the update from which a click that sent nobody is tried again
    };

    // The planner and its clicks (LevelPlayerPlan.h).
    static cObject* FindObject(cLevelWidget& level, const std::string& kind, const vec2& point);
    static bool InPlay(cLevelWidget& level, const cObject* object);
    static bool WorkerAtBase(cLevelWidget& level);
    static bool MedicAtHospital(cLevelWidget& level);
    static cBoat* Boat(cLevelWidget& level);
    static cHelicopter* FirstHelicopter(cLevelWidget& level);
    static bool ReadyFor(cLevelWidget& level, const cObject* object);
    static bool Takeable(cLevelWidget& level, const cObject* object);
    static int CountSent(cLevelWidget& level, const cObject* object);
    static bool Aim(cLevelWidget& level, const PlanStep& step, vec2& aim);
    void CheckClick(cLevelWidget& level);
    void Retry(PlanStep& step);
    bool ChooseNext(cLevelWidget& level);
    std::string Status() const;
    bool Fail(const std::string& why);

    int m_index = 0;
    std::string m_name;
    std::vector<PlanStep> m_plan;
    bool m_auto = false; // "plan auto": m_plan's steps from m_next on are candidates, taken by ChooseNext
    size_t m_next = 0;
    int m_budget = 0;
    int m_steps = 0; // fixed steps in state 2
    int m_updates = 0;
    int m_cooldown = 0;
    bool m_pending = false;
    int m_sentBefore = 0;
    int m_clicks = 0;
    int m_finishWait = 0;
    int m_wonAt = -1;
    int m_paradeSeen = -1; // the update in which the parade's walkers appeared
    int m_walkers = 0;
    int m_paradeWorkers = 0;
    int m_walkersOut = 0;                       // workers on their way when the parade was shot
    int m_medicWork = 0;                        // updates in which a medic was at work
    int m_boatSailing = 0;                      // updates in which the boat was under way
    std::string m_crewAtWin;                    // Crew() when state 3 came
    int m_persons = 0;                          // planned helicopter items that are people
    std::map<const cPerson*, int> m_personJobs; // each person's job at the last look
    int m_arrivals = 0;                         // walks home that ended
    mutable int m_rescues = 0;                  // people fetched, as last counted
    int m_hazardWaits = 0;                      // updates the player waited out a shake or meteors
    int m_bonusesRunning = 0;                   // the most bonuses that ran at once
    int m_bonusUpdates = 0;                     // updates since the first bonus started
    bool m_shotReady = false;
    int m_readySteps = 0; // updates the first helicopter click waited for its shot
    bool m_shotFlight = false, m_shotWater = false, m_shotPerson = false;
    const cObject* m_lifted = nullptr;    // the last person the helicopter was seen lifting, only compared
    std::string m_baseText;               // the first floating text seen over the base
    std::string m_lessons;                // the keys of the balloons shown, in turn
    int m_lessonKeys = 0;                 // keys pressed to answer a balloon
    int m_lessonRead = 0;                 // updates the current balloon has been in full view
    const cTrain* m_lessonSeen = nullptr; // the last lesson seen shown, only compared
    std::string m_lessonKey;
    bool m_swirlShot = false, m_snowShot = false, m_flashShot = false, m_alertShot = false;
    bool m_meteorAlertShot = false, m_shakeShot = false, m_meteorShot = false;
    std::vector<std::string> m_deferredShots;
    bool m_quake = false;     // the earthquake struck
    bool m_meteors = false;   // the meteors flew
    int m_meteorsLanded = -1; // the step in which the last one landed
    float m_seconds = 0.0f;
    float m_timeLeft = 0.0f;
    bool m_won = false;
    std::string m_reason;
    std::string m_failure;
};

cScriptedPlayer g_player;

} // namespace
