// The program with a driver for the road between the menu and the levels: the game as the real
// program builds it (scenes included), plus the invisible window "dump" whose function plays the
// session through injected input and saves a screenshot of each window once it has faded in.
//
// QM_DRIVER_PHASE 1: name the profile, main menu -> map -> "play" -> the briefing of the selected
// level, then quit from the pause window. 2: restart: main menu -> map, write what the map holds
// (selected level, medals of levels 0 and 1) to report.txt, quit. QM_DRIVER_OUT: the folder for
// the screenshots (PNG), the log and the report.

#include "game/Garden.h"
#include "game/SceneLinks.h"
#include "scenes/GameScenes.h"

#include "tests/e2e/DriverSupport.h"

#include <fstream>
#include <string>

namespace {

void Report() {
    cGarden* g = cGarden::Get();
    cMapSceneLink* map = g ? g->GetScenes().map : nullptr;
    std::ofstream out(g_out + "/report.txt");
    out << "map=" << (map ? 1 : 0) << "\n";
    if (map) {
        out << "selected=" << map->GetSelectedLevel() << "\n";
        out << "medal0=" << map->GetLevelMedal(0) << "\n";
        out << "medal1=" << map->GetLevelMedal(1) << "\n";
    }
    out << "level=" << (g ? g->GetLevelIndex() : -1) << "\n";
}

class MapDriverWF : public StepDriverWF {
public:
    MapDriverWF() {
        if (g_phase == 1) {
            m_steps = {
                {u"profile_new", [=] { TypeProfileName("Ann"); }},
                {u"main", [=] { Click(u"main", u"btStart"); }},
                {u"comics", [=] { Click(u"comics", u"skip"); }}, // a new profile's intro
                {u"map",
                 [=] {
                     Shot("map")();
                     Click(u"map", u"play");
                 }},
                {u"start",
                 [=] {
                     Shot("start")();
                     Report();
                     ShowEscape();
                 }},
                {u"escape", [=] { Click(u"escape", u"btExit"); }},
            };
        } else {
            m_steps = {
                {u"main", [=] { Click(u"main", u"btStart"); }},
                {u"map",
                 [=] {
                     Shot("map_restart")();
                     Report();
                     ShowEscape();
                 }},
                {u"escape", [=] { Click(u"escape", u"btExit"); }},
            };
        }
    }
};

} // namespace

int main() {
    return RunDriver(
        []() -> std::unique_ptr<oxa::cWindowFunction> { return std::make_unique<MapDriverWF>(); },
        InstallGameScenes);
}
