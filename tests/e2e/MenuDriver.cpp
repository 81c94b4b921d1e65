// The program with a driver: the game as the real program builds it, plus an invisible window
// "dump" (the one window the middle layer never closes) whose function walks through a menu
// session on the update events, pushing input through the window stand-in as a player would,
// saving a screenshot of each window once it has faded in, and writing what it found.
//
// QM_DRIVER_PHASE 1: first start: name the profile, add one, select, delete, change the music
// volume and the language, quit from the pause window. 2: restart: write the profiles, the
// volume and the locale to report.txt, then quit the same way. QM_DRIVER_OUT: the folder for
// the screenshots (PNG) and the report.

#include "game/Garden.h"

#include "app/PlayerBase.h"

#include "engine/gui/InputCtrls.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"
#include "engine/sound/SoundManager.h"

#include "tests/e2e/DriverSupport.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

class DriverWF : public StepDriverWF {
public:
    DriverWF() {
        if (g_phase == 1) {
            m_steps = {
                {u"profile_new",
                 [=] {
                     Shot("profile_new")();
                     TypeProfileName("Ann");
                 }},
                {u"main",
                 [=] {
                     Shot("main")();
                     Click(u"main", u"btProfile");
                 }},
                {u"profile_select",
                 [=] {
                     Shot("profile_select")();
                     Click(u"profile_select", u"btAdd");
                 }},
                {u"profile_add",
                 [=] {
                     for (int i = 0; i < 10; ++i)
                         Key("Backspace");
                     Win32TestPushText("  Bob  ");
                     Shot("profile_add")();
                     Key("Return");
                 }},
                {u"profile_select", [=] { SelectRow(0); }},
                {u"profile_select",
                 [=] {
                     Note("selected " + std::to_string(Selected()));
                     Shot("profile_select_two")();
                     Click(u"profile_select", u"btOk");
                 }},
                {u"main",
                 [=] {
                     Note("greeting " + Utf8(TextOf(Ctrl(u"main", u"lbProfile"))));
                     Click(u"main", u"btProfile");
                 }},
                {u"profile_select", [=] { SelectRow(1); }},
                {u"profile_select",
                 [=] {
                     Note("selected " + std::to_string(Selected()));
                     Click(u"profile_select", u"btDelete");
                 }},
                {u"messagebox",
                 [=] {
                     Shot("messagebox")();
                     Click(u"messagebox", u"ok");
                 }},
                {u"profile_select",
                 [=] {
                     Note("rows " + std::to_string(RowCount()));
                     Key("Escape");
                 }},
                {u"main", [=] { Click(u"main", u"btOptions"); }},
                {u"options", [=] { DragMusic(0.25f); }},
                {u"options",
                 [=] {
                     Shot("options")();
                     Click(u"options", u"btLanguage");
                 }},
                {u"locale",
                 [=] {
                     Shot("locale")();
                     Click(u"locale", u"ru");
                 }},
                {u"options",
                 [=] {
                     Shot("options_ru")();
                     Click(u"options", u"btBack");
                 }},
                {u"main",
                 [=] {
                     Shot("main_ru")();
                     ShowEscape();
                 }},
                {u"escape",
                 [=] {
                     Shot("escape")();
                     Click(u"escape", u"btExit");
                 }},
            };
        } else {
            m_steps = {
                {u"main",
                 [=] {
                     Shot("main_restart")();
                     Report();
                     ShowEscape();
                 }},
                {u"escape", [=] { Click(u"escape", u"btExit"); }},
            };
        }
    }

private:
    static oxa::cListSysCtrl* List() {
        return dynamic_cast<oxa::cListSysCtrl*>(Ctrl(u"profile_select", u"lstProfile"));
    }
    static uint32_t RowCount() { return List() ? List()->GetCount() : 0; }
    static uint32_t Selected() { return List() ? List()->FindSelected(0) : 99; }
    static void SelectRow(uint32_t row) {
        if (oxa::cListSysCtrl* list = List(); list && row < list->GetCount()) {
            // A row takes the pointer over its text only.
            if (auto* item = dynamic_cast<oxa::cLabelCtrl*>(list->GetItem(row))) {
                const oxa::Rect r = item->GetTextRect();
                ClickAt(r.x + r.w / 2, r.y + r.h / 2);
            }
        }
    }
    static void DragMusic(float value) {
        auto* s = dynamic_cast<oxa::cSliderCtrl*>(Ctrl(u"options", u"slMusic"));
        if (!s)
            return;
        const oxa::Rect thumb = s->GetThumbRect(), track = s->GetTrackRect();
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ToScreen(thumb.x + thumb.w / 2, thumb.y + thumb.h / 2, x0, y0);
        ToScreen(track.x + track.w * value, thumb.y + thumb.h / 2, x1, y1);
        Win32TestPushMotion(x0, y0);
        g_later.emplace_back(3, [=] { Win32TestPushButton(1, true, x0, y0); });
        g_later.emplace_back(2, [=] { Win32TestPushMotion((x0 + x1) / 2, y1); });
        g_later.emplace_back(2, [=] { Win32TestPushMotion(x1, y1); });
        g_later.emplace_back(2, [=] { Win32TestPushButton(1, false, x1, y1); });
    }
    static void Report() {
        cGarden* g = cGarden::Get();
        std::string players;
        for (cPlayerBase* p = g ? g->FirstPlayer() : nullptr; p; p = g->NextPlayer())
            players += (players.empty() ? "" : ",") + Utf8(p->GetDisplayName());
        oxa::cSoundManager* sm = oxa::GetSoundManager();
        char music[32];
        std::snprintf(music, sizeof music, "%.2f",
                      sm ? sm->GetVolume(oxa::cSoundManager::KIND_MUSIC) : -1.0f);
        std::ofstream out(g_out + "/report.txt");
        out << "players=" << players << "\n";
        out << "current=" << (g && g->GetCurrentPlayerBase() ? Utf8(g->GetCurrentPlayerName()) : "") << "\n";
        out << "music=" << music << "\n";
        out << "locale=" << Utf8(cGame::Get()->localeName) << "\n";
    }
};

} // namespace

int main() {
    return RunDriver([]() -> std::unique_ptr<oxa::cWindowFunction> { return std::make_unique<DriverWF>(); });
}
