#pragma once
// The steps of the level driver's phases that play levels (part of its one translation unit, see
// LevelPlayer.h): 1 and 2, the first level and the restart after it; 3, a long session; 10 + n,
// one level under each seed. The soak's phases are in SoakPhases.h.

#include "tests/e2e/LevelDriverWF.h"

#include "world/Achieve.h"

#include "game/TrainWF.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Pixels of the map's picture (its mountains), away from the points, the path, the window and
// where the pointer rests.
const std::vector<std::pair<int, int>> kMapPicture = {{860, 80}, {720, 60}, {950, 110}};

// The seeds of the game's numbers for a level's plays, one play each in turn: QM_DRIVER_SEEDS
// ("1,2,3"), else QM_DRIVER_SEED, else 1.
std::vector<uint32_t> LevelSeeds() {
    const char* list = std::getenv("QM_DRIVER_SEEDS");
    if (list == nullptr)
        list = std::getenv("QM_DRIVER_SEED");
    std::vector<uint32_t> seeds;
    std::istringstream in(list ? list : "1");
    for (std::string seed; std::getline(in, seed, ',');) {
        if (!seed.empty())
            seeds.push_back(static_cast<uint32_t>(std::strtoul(seed.c_str(), nullptr, 10)));
    }
    if (seeds.empty())
        seeds.push_back(1u);
    return seeds;
}

std::string g_firstOut; // QM_DRIVER_OUT: the first seed's folder; each later seed's is seed<n>/ in it

// The next play takes this seed and its own folder.
void UseSeed(uint32_t seed, bool first) {
    if (g_firstOut.empty())
        g_firstOut = g_out;
    g_seed = seed;
    g_out = first ? g_firstOut : g_firstOut + "/seed" + std::to_string(seed);
    std::filesystem::create_directories(g_out);
    g_playStarted = std::chrono::steady_clock::now();
}

// 1: name the profile, main menu -> map -> "play" -> the start window -> the first level played
// to a win -> the finish window counted up and booked -> the garden (the bank covers "019"): the
// lesson's balloon, "019" bought with a click, "back" -> the map; report the play, the garden
// and the map.
void LevelDriverWF::FirstLevelSteps() {
    m_steps = {
        {u"profile_new", [] { TypeProfileName("Ann"); }},
        {u"main", [] { Click(u"main", u"btStart"); }},
        {u"comics", [] { Click(u"comics", u"skip"); }}, // a new profile's intro
        {u"map",
         [this] {
             Shot("map")();
             PresentedPixels(kMapPicture, m_mapPicture);
             Click(u"map", u"play");
         }},
        {u"start", [this] { StartPlaying(); }, [this] { return !Playing(); }},
        {u"finish", [this] { m_finishShown = 0; }, [this] { return CountedUp("finish"); }},
        {u"achieve", [this] { m_gardenWait = 0; }, [this] { return InGarden(); }},
        {u"map",
         [this] {
             Shot("map_won")();
             // Back from the level, the map shows its own picture, not the level's.
             std::vector<uint32_t> again;
             const bool same = PresentedPixels(kMapPicture, again) && !again.empty() && again == m_mapPicture;
             WriteReport(FinishReport() + m_garden + MapReport() + "mappicture=" + (same ? "1" : "0") + "\n");
             ShowEscape();
         }},
        {u"escape", [] { Click(u"escape", u"btExit"); }},
    };
}

// 2: restart: the main menu over the garden, report the garden; -> map, report the map, quit.
void LevelDriverWF::RestartSteps() {
    m_steps = {
        {u"main",
         [this] {
             Shot("menu_garden")();
             m_garden = GardenReport("menu_");
             Click(u"main", u"btStart");
         }},
        {u"map",
         [this] {
             Shot("map_restart")();
             std::ofstream(g_out + "/report.txt") << m_garden << MapReport();
             ShowEscape();
         }},
        {u"escape", [] { Click(u"escape", u"btExit"); }},
    };
}

// 3: a long session: name the profile, then win levels 0 and 1 in turn (QM_DRIVER_ROUNDS wins,
// 100 by default), each entered as the map does and booked through the finish window back to
// the map, where the resident memory and the live heap are noted after every win; the report
// gives them after win 10 (half-way in a session of fewer than 20) and after the last; a garden
// the finish leads to is left at once by "back".
void LevelDriverWF::SessionSteps() {
    const char* rounds = std::getenv("QM_DRIVER_ROUNDS");
    m_rounds = rounds ? std::max(1, std::atoi(rounds)) : 100;
    m_steps = {
        {u"profile_new", [] { TypeProfileName("Ann"); }},
        {u"main", [] { EnterLevel(0); }},
    };
    for (int round = 1; round <= m_rounds; ++round) {
        m_steps.push_back({u"start", [this] { StartPlaying(); }, [this] { return !Playing(); }});
        m_steps.push_back({u"finish", [this] { m_finishShown = 0; }, [this] { return CountedUp("finish"); }});
        m_steps.push_back({u"achieve", [] { Click(u"achieve", u"back"); }});
        m_steps.push_back({u"map", [this, round] { AfterWin(round); }});
    }
    m_steps.push_back({u"escape", [] { Click(u"escape", u"btExit"); }});
}

// 10 + n: name the profile, then enter level n as the map does (cGarden::SelectLevel with the
// game's random seed fixed, focus "level", the start window "start"), play it to a win and
// report what the weather, the disaster, the vehicles and the medics did; with QM_DRIVER_LOOK
// set, only look at it for that many updates, with QM_DRIVER_LOCALE in that language (as the
// locale window sets it). QM_DRIVER_SEEDS ("1,2,3") plays the level once per seed in turn: each
// play but the last is booked through the finish window (and the garden's "back") and the level
// entered again from the map; the first play writes into QM_DRIVER_OUT, each later one into its
// sub-folder seed<n>/. A fixture level (tests/e2e/fixtures/level/, laid over the data folder by
// the test) is entered the same way, its source named by QM_DRIVER_SOURCE.
void LevelDriverWF::OneLevelSteps() {
    const int index = g_phase - 10;
    // QM_DRIVER_LOOK: the level is only looked at for that many updates of play.
    const char* look = std::getenv("QM_DRIVER_LOOK");
    const int lookUpdates = look ? std::atoi(look) : 0;
    const std::vector<uint32_t> seeds = LevelSeeds();
    m_steps = {
        {u"profile_new", [] { TypeProfileName("Ann"); }},
        {u"main",
         [index, first = seeds.front()] {
             // QM_DRIVER_LOCALE: the language the level is played in, as the locale
             // window would set it.
             if (const char* locale = std::getenv("QM_DRIVER_LOCALE"))
                 cGame::Get()->SetLocale(cString::FromUtf8(locale));
             UseSeed(first, true);
             EnterLevel(index);
         }},
    };
    if (lookUpdates > 0) {
        m_steps.push_back({u"start", [this] { StartPlaying(); },
                           [this, lookUpdates] {
                               if (!m_playing)
                                   return true;
                               g_player.Play();
                               if (++m_lookedAt < lookUpdates)
                                   return false;
                               m_playing = false;
                               WriteReport();
                               ShowEscape();
                               return true;
                           }});
    } else {
        // Each seed's play in turn; every one but the last is booked through the finish
        // window and the level entered again from the map.
        for (size_t k = 0; k < seeds.size(); ++k) {
            const bool last = k + 1 == seeds.size();
            m_steps.push_back({u"start", [this] { StartPlaying(); }, [this] { return !Playing(); }});
            m_steps.push_back({u"finish",
                               [this] {
                                   m_finishShown = 0;
                                   m_booked = false;
                               },
                               [this, index, last, next = last ? 0u : seeds[k + 1]] {
                                   if (!m_booked) {
                                       const bool counted =
                                           CountedUp("finish" + std::to_string(index), !last);
                                       if (m_medal >= 0 && !m_reported) {
                                           m_reported = true;
                                           WriteReport(FinishReport() + "seed=" + std::to_string(g_seed) +
                                                       "\nwall=" + Fixed(PlaySeconds()) + "\n");
                                       }
                                       if (!counted)
                                           return false;
                                       if (last) {
                                           ShowEscape();
                                           return true;
                                       }
                                       m_booked = true;
                                       return false;
                                   }
                                   return WayOn([index, next] {
                                       UseSeed(next, false);
                                       EnterLevel(index);
                                   });
                               }});
        }
    }
    m_steps.push_back({u"escape", [] { Click(u"escape", u"btExit"); }});
}

// Back on the map after a win of the long session: the memory figures, then the next level
// or, after the last win, the report and the pause window.
void LevelDriverWF::AfterWin(int round) {
    const long rss = ResidentKiB(), heap = LiveHeapKiB();
    Note("win " + std::to_string(round) + ": resident " + std::to_string(rss) + " KiB, live heap " +
         std::to_string(heap) + " KiB");
    // The figures to compare the last with: after win 10, or half-way through a short session.
    const int reference = m_rounds >= 20 ? 10 : std::max(1, m_rounds / 2);
    if (round == reference)
        m_memory = "reference=" + std::to_string(reference) + "\nrss10=" + std::to_string(rss) +
                   "\nheap10=" + std::to_string(heap) + "\n";
    if (round < m_rounds) {
        EnterLevel(round % 2);
        return;
    }
    std::ofstream(g_out + "/report.txt") << "wins=" << m_rounds << "\n"
                                         << m_memory << "rsslast=" << rss << "\nheaplast=" << heap << "\n";
    ShowEscape();
}

// In the garden after the first win: once the lesson's balloon shows, its arrow and the
// garden before the purchase; a click on "019"; once it has faded in, the garden after it
// and "back". True once "back" has been clicked.
bool LevelDriverWF::InGarden() {
    ++m_gardenWait;
    cAchieve* item = GardenItem(u"019");
    if (item == nullptr) {
        m_garden = "garden=none\n";
        Click(u"achieve", u"back");
        return true;
    }
    if (m_gardenStage == 0) {
        // The balloon has faded in whole.
        oxa::cWindow* train = Find(u"train");
        auto* lesson = train ? dynamic_cast<cTrainWF*>(train->GetWindowFunction()) : nullptr;
        const bool shown = lesson && Gui().IsShown(train) && lesson->GetOpacity() >= 1.0f;
        if (!shown && m_gardenWait < 5 * 30)
            return false;
        Shot("garden_before")();
        const QuadRect b = item->GetBounds();
        std::ostringstream out;
        out << GardenReport("before_") << "trainshown=" << (shown ? 1 : 0) << "\n";
        if (oxa::cCtrl* arrow = Ctrl(u"train", u"arrow")) {
            const oxa::Rect r = arrow->GetRect();
            out << "arrowx=" << r.x << "\narrowy=" << r.y << "\n";
        }
        out << "itemx=" << b.x << "\nitemy=" << b.y << "\nitemw=" << b.w << "\nitemh=" << b.h << "\n";
        m_garden = out.str();
        ClickAt(b.x + b.w / 2, b.y + b.h / 2);
        m_gardenStage = 1;
        m_gardenWait = 0;
        return false;
    }
    if (m_gardenStage == 1) {
        // Bought, faded in (at most 51 steps) and the burst settled.
        if (item->GetJob() != cAchieve::Bought && m_gardenWait < 5 * 30)
            return false;
        if (m_gardenWait < 75)
            return false;
        Shot("garden_after")();
        m_garden +=
            GardenReport("after_") + "trainafter=" + (Gui().IsShown(Find(u"train")) ? "1" : "0") + "\n";
        Click(u"achieve", u"back");
        m_gardenStage = 2;
        return true;
    }
    return true;
}

} // namespace
