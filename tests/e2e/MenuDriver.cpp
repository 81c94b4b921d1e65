// The program with a driver: the game as the real program builds it, plus an invisible window
// "dump" (the one window the middle layer never closes) whose function walks through a menu
// session on the update events, pushing input through the window stand-in as a player would,
// saving a screenshot of each window once it has faded in, and writing what it found.
//
// QM_DRIVER_PHASE 1: first start: name the profile, add one, select, delete, change the music
// volume and the language, quit from the pause window. 2: restart: write the profiles, the
// volume and the locale to report.txt, then quit the same way. QM_DRIVER_OUT: the folder for
// the screenshots (PNG) and the report.

#include "game/GameParts.h"
#include "game/Garden.h"

#include "app/BaseWF.h"
#include "app/PlayerBase.h"

#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/gui/InputCtrls.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/Window.h"
#include "engine/platform/Shell.h"
#include "engine/platform/ShellClient.h"
#include "engine/render/Render.h"
#include "engine/sound/SoundManager.h"

#include <d3d8_test.h>
#include <png.h>
#include <win32_test.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string g_out = ".";
int g_phase = 1;

std::string Utf8(const cString& s) {
    std::string out;
    for (const char16_t* p = s.c_str(); *p; ++p) {
        const char16_t c = *p;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void Note(const std::string& line) {
    std::ofstream(g_out + "/driver.log", std::ios::app) << line << "\n";
}

cGUI& Gui() {
    return *cGame::Get()->gui;
}

// The last presented frame as an RGB PNG.
bool Screenshot(const std::string& name) {
    cRender* render = GetRender();
    std::vector<unsigned char> bgra;
    UINT w = 0, h = 0;
    if (!render || !CompatD3D8ReadPresentedFrame(render->Device(), bgra, w, h))
        return false;
    FILE* f = std::fopen((g_out + "/" + name + ".png").c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    for (UINT y = 0; y < h; ++y) {
        const unsigned char* src = bgra.data() + static_cast<size_t>(y) * w * 4;
        for (UINT x = 0; x < w; ++x) {
            row[x * 3 + 0] = src[x * 4 + 2];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 0];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

// Design units (y up) to client pixels (y down), the inverse of the GUI's mapping.
void ToScreen(float dx, float dy, int& sx, int& sy) {
    const float sw = static_cast<float>(Gui().GetScreenWidth()),
                sh = static_cast<float>(Gui().GetScreenHeight());
    const float dw = Gui().GetDesignWidth(), dh = Gui().GetDesignHeight();
    const float w43 = sh * 4 / 3;
    if (w43 < sw)
        sx = static_cast<int>((sw - w43) / 2 + dx * w43 / dw);
    else
        sx = static_cast<int>(dx * sw / dw);
    sy = static_cast<int>(sh - dy * sh / dh);
}

// Input for later updates: (updates to wait, action). A press comes a few updates after the
// pointer moved there, as a hand would, so the control under it is hovered first.
std::vector<std::pair<int, std::function<void()>>> g_later;

void ClickAt(float dx, float dy) {
    int x = 0, y = 0;
    ToScreen(dx, dy, x, y);
    Win32TestPushMotion(x, y);
    g_later.emplace_back(3, [x, y] {
        Win32TestPushButton(1, true, x, y);
        Win32TestPushButton(1, false, x, y);
    });
}

oxa::cWindow* Find(const char16_t* window) {
    return Gui().HasWindow(cString(window)) ? Gui().FindWindow(cString(window)) : nullptr;
}

oxa::cCtrl* Ctrl(const char16_t* window, const char16_t* name) {
    return GetCtrl(Find(window), cString(name));
}

bool Click(const char16_t* window, const char16_t* name) {
    oxa::cCtrl* c = Ctrl(window, name);
    if (!c)
        return false;
    const oxa::Rect r = c->GetRect();
    ClickAt(r.x + r.w / 2, r.y + r.h / 2);
    return true;
}

void Key(const char* name) {
    Win32TestPushKey(name, true);
    Win32TestPushKey(name, false);
}

// Whether the window is shown and every shown window has finished fading (one fading out
// would still take the input).
bool Settled(const char16_t* name) {
    oxa::cWindow* w = Find(name);
    if (!w || !Gui().IsShown(w))
        return false;
    for (oxa::cWindow* other : Gui().GetShownStack()) {
        auto* fn = dynamic_cast<cBaseWF*>(other->GetWindowFunction());
        if (Gui().IsShown(other) && fn && fn->GetAlpha() < 1.0f)
            return false;
    }
    return true;
}

cString TextOf(oxa::cCtrl* c) {
    auto* label = dynamic_cast<oxa::cLabelCtrl*>(c);
    return label ? label->GetText() : cString();
}

// One step of the session: waits for its window, then acts once.
struct Step {
    const char16_t* window;
    std::function<void()> act;
};

class DriverWF : public oxa::cWindowFunction {
public:
    DriverWF() {
        auto shot = [](const char* name) {
            return [name] { Note(std::string("shot ") + name + (Screenshot(name) ? "" : " FAILED")); };
        };
        if (g_phase == 1) {
            m_steps = {
                {u"profile_new",
                 [=] {
                     shot("profile_new")();
                     for (int i = 0; i < 10; ++i)
                         Key("Backspace");
                     Win32TestPushText("Ann");
                     Key("Return");
                 }},
                {u"main",
                 [=] {
                     shot("main")();
                     Click(u"main", u"btProfile");
                 }},
                {u"profile_select",
                 [=] {
                     shot("profile_select")();
                     Click(u"profile_select", u"btAdd");
                 }},
                {u"profile_add",
                 [=] {
                     for (int i = 0; i < 10; ++i)
                         Key("Backspace");
                     Win32TestPushText("  Bob  ");
                     shot("profile_add")();
                     Key("Return");
                 }},
                {u"profile_select", [=] { SelectRow(0); }},
                {u"profile_select",
                 [=] {
                     Note("selected " + std::to_string(Selected()));
                     shot("profile_select_two")();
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
                     shot("messagebox")();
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
                     shot("options")();
                     Click(u"options", u"btLanguage");
                 }},
                {u"locale",
                 [=] {
                     shot("locale")();
                     Click(u"locale", u"ru");
                 }},
                {u"options",
                 [=] {
                     shot("options_ru")();
                     Click(u"options", u"btBack");
                 }},
                {u"main",
                 [=] {
                     shot("main_ru")();
                     if (cGarden* g = cGarden::Get())
                         g->ShowWindow(cString(u"escape"), 2);
                 }},
                {u"escape",
                 [=] {
                     shot("escape")();
                     Click(u"escape", u"btExit");
                 }},
            };
        } else {
            m_steps = {
                {u"main",
                 [=] {
                     shot("main_restart")();
                     Report();
                     if (cGarden* g = cGarden::Get())
                         g->ShowWindow(cString(u"escape"), 2);
                 }},
                {u"escape", [=] { Click(u"escape", u"btExit"); }},
            };
        }
    }

    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override {
        if (code == evUpdate && !m_primed) {
            // The device keeps the presented frames for reading only once one has been read.
            std::vector<unsigned char> ignored;
            UINT w = 0, h = 0;
            if (GetRender())
                m_primed = CompatD3D8ReadPresentedFrame(GetRender()->Device(), ignored, w, h);
        }
        if (code == evUpdate && !g_later.empty()) {
            if (--g_later.front().first <= 0) {
                auto act = std::move(g_later.front().second);
                g_later.erase(g_later.begin());
                act();
            }
            return cWindowFunction::OnEvent(window, code, wparam, lparam);
        }
        if (code == evUpdate && m_next < m_steps.size()) {
            ++m_waited;
            const Step& step = m_steps[m_next];
            // A few updates more after the fade, so the frame on screen shows the window whole.
            if (Settled(step.window) && ++m_calm >= 4) {
                Note("step " + std::to_string(m_next) + " " + Utf8(cString(step.window)));
                step.act();
                ++m_next;
                m_calm = 0;
                m_waited = 0;
            } else if (!Settled(step.window)) {
                m_calm = 0;
            }
            if (m_waited > 30 * 60) { // a minute without the window: give up, the test reports it
                Note("stuck waiting for " + Utf8(cString(step.window)));
                PostQuitMessage(3);
                m_next = m_steps.size();
            }
        }
        return cWindowFunction::OnEvent(window, code, wparam, lparam);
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

    std::vector<Step> m_steps;
    bool m_primed = false;
    size_t m_next = 0;
    int m_calm = 0;
    int m_waited = 0;
};

} // namespace

int main() {
    if (const char* out = std::getenv("QM_DRIVER_OUT"))
        g_out = out;
    if (const char* phase = std::getenv("QM_DRIVER_PHASE"))
        g_phase = std::atoi(phase);
    InstallGameParts();
    SetShellClientFactory([]() -> cShellClient* {
        auto* garden = new cGarden;
        oxa::cWindow* dump = Gui().AddWindow(cString(u"dump"), std::make_unique<DriverWF>());
        dump->active = false;
        Gui().ShowWindow(cString(u"dump"));
        return garden;
    });
    return WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
}
