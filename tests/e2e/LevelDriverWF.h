#pragma once
// The level driver's window function "dump" (part of its one translation unit, see
// LevelPlayer.h): its declaration, the choice of the phase's steps, and the steps every phase
// plays a level with: the level entered as the map does with the game's random seed fixed, the
// start window closed and the level played by the scripted player, the finish window counted up
// and booked, the way on back to the map. The phases' own steps are in LevelPhases.h (1, 2, 3,
// 10 + n) and SoakPhases.h (4, 5).

#include "tests/e2e/LevelReports.h"

#include "app/Random.h"
#include "game/GameControls.h"

#include "engine/gui/SysCtrls.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

bool g_failed = false; // the program then ends with exit code 4

std::string ButtonText(const char16_t* window, const char16_t* name) {
    auto* button = dynamic_cast<oxa::cButtonSysCtrl*>(Ctrl(window, name));
    return button ? Utf8(button->GetCaption().GetText()) : std::string();
}

std::chrono::steady_clock::time_point g_playStarted = std::chrono::steady_clock::now();

double PlaySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_playStarted).count();
}

// As the map's "play" does, with the level chosen here.
void EnterLevel(int index) {
    cGarden* g = cGarden::Get();
    cGame* game = cGame::Get();
    // A player comes to a level from the map. The scene left before it gets its word in first:
    // the garden's clears the particles, which would take the weather the level loads with.
    if (game->GetFocusName() != u"map")
        game->SetFocus(cString(u"map"));
    // The level draws from the game's numbers as it loads and starts (a person's look, the
    // storm's first strike): the same every run.
    RandomTestFixSeed(g_seed);
    g->SelectLevel(index);
    game->SetFocus(cString(u"level"));
    g->ShowWindow(cString(u"start"), eWindowMode::Menu);
}

class LevelDriverWF : public StepDriverWF {
public:
    LevelDriverWF();

    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;

private:
    // The steps of each phase: 1, 2, 3 and 10 + n (LevelPhases.h), 4 and 5 (SoakPhases.h).
    void FirstLevelSteps();
    void RestartSteps();
    void SessionSteps();
    void OneLevelSteps();
    void SoakSteps();
    void SoakRestartSteps();

    // The steps of a play, which every phase that plays shares.
    void StartPlaying();
    bool Playing();
    bool CountedUp(const std::string& shot, bool book = true);
    bool WayOn(const std::function<void()>& onMap);
    std::string FinishReport() const;

    // Those of one phase (LevelPhases.h, SoakPhases.h).
    void AfterWin(int round);
    bool InGarden();
    void SoakOnMap(int level);
    bool HoverPoints();
    bool SoakWayOn(int level);

    std::ostringstream m_soak;    // the soak's figures level by level
    int m_hoverAt = 0;            // updates of the hover pass over the map's points
    std::string m_hovers;         // the hints they showed
    int m_playUpdates = 0;        // updates (fixed steps) of the play under way
    int m_purchases = 0;          // garden items the soak bought
    bool m_finale = false;        // the finale comic was shown
    std::string m_wayOn;          // the soak's way on after each finish
    cAchieve* m_buying = nullptr; // the item the soak's click buys
    bool m_playing = false;
    bool m_booked = false;   // the finish of the play booked: on the way on
    bool m_reported = false; // the play's report written
    int m_wayCalm = 0;       // updates the way on's window has stood still
    bool m_backClicked = false;
    int m_lookedAt = 0;   // updates of a fixture that is only looked at
    int m_rounds = 0;     // wins of the long session
    std::string m_memory; // its figures after win 10
    std::string m_texts;  // what the briefing's and the panel's buttons read
    int m_finishShown = 0;
    int m_medal = -1;
    int m_cup = -1;
    std::vector<uint32_t> m_mapPicture; // the map's picture before the level
    std::string m_garden;               // what the garden showed
    int m_gardenStage = 0;
    int m_gardenWait = 0;
};

LevelDriverWF::LevelDriverWF() {
    m_fakeClock = true;
    if (g_phase == 1)
        FirstLevelSteps();
    else if (g_phase == 2)
        RestartSteps();
    else if (g_phase == 3)
        SessionSteps();
    else if (g_phase == 4)
        SoakSteps();
    else if (g_phase == 5)
        SoakRestartSteps();
    else
        OneLevelSteps();
}

int32_t LevelDriverWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (code == evUpdate && m_playing) {
        g_player.CountStep();
        ++m_playUpdates;
    }
    return StepDriverWF::OnEvent(window, code, wparam, lparam);
}

// On the start window: fix the seed, learn the plan, close the briefing.
void LevelDriverWF::StartPlaying() {
    g_player = cScriptedPlayer();
    m_reported = false;
    m_medal = -1;
    m_cup = -1;
    RandomTestFixSeed(g_seed);
    if (g_phase == 4)
        g_playStarted = std::chrono::steady_clock::now();
    m_playUpdates = 0;
    cGarden* g = cGarden::Get();
    const int index = g ? g->GetLevelIndex() : -1;
    Shot("start" + std::to_string(index))();
    std::string error;
    if (!g_player.Load(index, error)) {
        Note("FAILED " + error);
        std::ofstream(g_out + "/report.txt") << "failure=" << error << "\n";
        g_failed = true;
        PostQuitMessage(0);
        return;
    }
    m_playing = true;
    m_texts = "startbutton=" + ButtonText(u"start", u"close") + "\n" +
              "menubutton=" + ButtonText(u"level", u"menu") + "\n";
    Click(u"start", u"close");
}

// While the level is played: the player's update; false once it is over (a level not won
// ends the program).
bool LevelDriverWF::Playing() {
    if (!m_playing)
        return false;
    if (!g_player.Play())
        return true;
    m_playing = false;
    WriteReport();
    const double wall = PlaySeconds();
    if (g_phase == 4 && wall > 0.0)
        m_soak << "rate" << g_player.Index() << "=" << Fixed(m_playUpdates / wall) << "\n";
    if (!g_player.Won()) {
        g_failed = true;
        PostQuitMessage(0);
    }
    return false;
}

// The finish window once its count-up has run (about six seconds): its picture, then, when
// booking, the click on "close" (a second one when the first only ended the counting).
bool LevelDriverWF::CountedUp(const std::string& shot, bool book) {
    cFinishWF* f = Finish();
    if (f == nullptr)
        return false;
    if (m_medal >= 0 && !Gui().IsShown(Find(u"finish")))
        return true; // booked: the window has gone
    if (++m_finishShown < 9 * 30)
        return false;
    if (m_medal < 0) {
        m_medal = f->GetMedal();
        Note("finish: medal " + std::to_string(m_medal) + ", score " + std::to_string(f->GetScoreNow()) +
             " of " + std::to_string(f->GetScoreTarget()));
        Shot(shot)();
        // The medal as the player sees it: the cup shown and grown into place.
        auto* cup = dynamic_cast<cCupCtrl*>(Ctrl(u"finish", u"cup"));
        m_cup = cup && cup->TestFlags(oxa::CtrlVisible) && cup->GetTime() == 0.0f ? cup->GetMedal() : -1;
    }
    if (!book)
        return true;
    if ((m_finishShown - 9 * 30) % 30 == 0)
        Click(u"finish", u"close"); // again a second later while the window stays
    return false;
}

// After a booked finish, on the way on: the garden left by "back"; on the map, onMap acts and
// the answer is true.
bool LevelDriverWF::WayOn(const std::function<void()>& onMap) {
    if (Settled(u"achieve")) {
        if (!m_backClicked && ++m_wayCalm >= 4) {
            Click(u"achieve", u"back");
            m_backClicked = true;
            m_wayCalm = 0;
        }
        return false;
    }
    if (!Settled(u"map")) {
        m_wayCalm = 0;
        return false;
    }
    if (++m_wayCalm < 4)
        return false;
    m_wayCalm = 0;
    m_backClicked = false;
    onMap();
    return true;
}

std::string LevelDriverWF::FinishReport() const {
    return "medal=" + std::to_string(m_medal) + "\ncup=" + std::to_string(m_cup) + "\n" + m_texts;
}

} // namespace
