// The program with a driver for the road between the menu and the levels: the game as the real
// program builds it (scenes included), plus the invisible window "dump" whose function plays the
// session through injected input and saves a screenshot of each window once it has faded in.
//
// QM_DRIVER_PHASE 1: name the profile, main menu -> map -> "play" -> the briefing of the selected
// level, then quit from the pause window. 2: restart: main menu -> map, write what the map holds
// (selected level, medals of levels 0 and 1) to report.txt, quit. QM_DRIVER_OUT: the folder for
// the screenshots (PNG), the log and the report.

#include "game/GameParts.h"
#include "game/Garden.h"
#include "game/SceneLinks.h"
#include "scenes/GameScenes.h"

#include "engine/platform/Shell.h"
#include "engine/platform/ShellClient.h"

#include "tests/e2e/DriverSupport.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

int g_phase = 1;

void Escape() {
    if (cGarden* g = cGarden::Get())
        g->ShowWindow(cString(u"escape"), 2);
}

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
        auto shot = [](const char* name) {
            return [name] { Note(std::string("shot ") + name + (Screenshot(name) ? "" : " FAILED")); };
        };
        if (g_phase == 1) {
            m_steps = {
                {u"profile_new",
                 [=] {
                     for (int i = 0; i < 10; ++i)
                         Key("Backspace");
                     Win32TestPushText("Ann");
                     Key("Return");
                 }},
                {u"main", [=] { Click(u"main", u"btStart"); }},
                {u"map",
                 [=] {
                     shot("map")();
                     Click(u"map", u"play");
                 }},
                {u"start",
                 [=] {
                     shot("start")();
                     Report();
                     Escape();
                 }},
                {u"escape", [=] { Click(u"escape", u"btExit"); }},
            };
        } else {
            m_steps = {
                {u"main", [=] { Click(u"main", u"btStart"); }},
                {u"map",
                 [=] {
                     shot("map_restart")();
                     Report();
                     Escape();
                 }},
                {u"escape", [=] { Click(u"escape", u"btExit"); }},
            };
        }
    }
};

} // namespace

int main() {
    if (const char* out = std::getenv("QM_DRIVER_OUT"))
        g_out = out;
    if (const char* phase = std::getenv("QM_DRIVER_PHASE"))
        g_phase = std::atoi(phase);
    InstallGameParts();
    InstallGameScenes();
    SetShellClientFactory([]() -> cShellClient* {
        auto* garden = new cGarden;
        oxa::cWindow* dump = Gui().AddWindow(cString(u"dump"), std::make_unique<MapDriverWF>());
        dump->active = false;
        Gui().ShowWindow(cString(u"dump"));
        return garden;
    });
    return WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
}
