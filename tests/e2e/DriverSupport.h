#pragma once
// What the end-to-end drivers share: the program with an invisible window "dump" whose function
// walks through a session of steps on the update events, pushing input through the window
// stand-in as a player would and saving screenshots. Each driver is its own program, includes
// this once and hands its window function to RunDriver from its main.

#include "game/GameParts.h"
#include "game/Garden.h"

#include "app/BaseWF.h"

#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/gui/PlainCtrls.h"
#include "engine/gui/Window.h"
#include "engine/platform/Shell.h"
#include "engine/platform/ShellClient.h"
#include "engine/render/Render.h"

#include <d3d8_test.h>
#include <png.h>
#include <win32_test.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The folder for the screenshots, driver.log and report.txt (QM_DRIVER_OUT) and the phase of
// the session (QM_DRIVER_PHASE), read by RunDriver before the game starts.
inline std::string g_out = ".";
inline int g_phase = 1;
inline const std::chrono::steady_clock::time_point g_started = std::chrono::steady_clock::now();

inline std::string Utf8(const cString& s) {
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

// A line of driver.log, after the wall-clock seconds since the driver started.
inline void Note(const std::string& line) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - g_started).count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%6.1f s] ", seconds);
    std::ofstream(g_out + "/driver.log", std::ios::app) << stamp << line << "\n";
}

inline cGUI& Gui() {
    return *cGame::Get()->gui;
}

// Pixels of the last presented frame, client pixels (y down), as 0xRRGGBB; false without a frame
// or for a point outside it.
inline bool PresentedPixels(const std::vector<std::pair<int, int>>& points, std::vector<uint32_t>& rgb) {
    cRender* render = GetRender();
    std::vector<unsigned char> bgra;
    UINT w = 0, h = 0;
    if (!render || !CompatD3D8ReadPresentedFrame(render->Device(), bgra, w, h))
        return false;
    rgb.clear();
    for (const auto& [x, y] : points) {
        if (x < 0 || y < 0 || static_cast<UINT>(x) >= w || static_cast<UINT>(y) >= h)
            return false;
        const unsigned char* p = bgra.data() + (static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4;
        rgb.push_back((uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]);
    }
    return true;
}

// The last presented frame as an RGB PNG.
inline bool Screenshot(const std::string& name) {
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

// Frames are drawn one in g_drawOneIn (QM_DRIVER_DRAW; 1 draws all): the others are refused as
// by a device that cannot draw now, while every update still runs.
inline unsigned g_drawOneIn = 1;
// A count that draws no frame but those a screenshot asks for.
inline constexpr unsigned kDrawShotsOnly = 1u << 30;
inline unsigned g_drawNow = 1; // the count in force, which a driver may change for a while
// Shots waiting for their frame: (updates to wait, name).
inline std::vector<std::pair<int, std::string>> g_pendingShots;

inline void TakeShot(const std::string& name) {
    Note("shot " + name + (Screenshot(name) ? "" : " FAILED"));
}

// A step's action that saves the frame of the moment as name.png and notes it. While frames are
// thinned, the next frame is drawn for it and read once presented, two updates later (an
// update runs between a frame's drawing and its presenting).
inline std::function<void()> Shot(const std::string& name) {
    return [name] {
        if (g_drawNow <= 1) {
            TakeShot(name);
            return;
        }
        CompatD3D8DrawNextFrame();
        g_pendingShots.emplace_back(2, name);
    };
}

// Draws one frame in n from now on (every frame for 0 and 1).
inline void DrawOneFrameIn(unsigned n) {
    g_drawNow = n;
    CompatD3D8DrawOneFrameIn(n);
}

// Takes the shots whose frame has been presented; once per update.
inline void TakePendingShots() {
    for (size_t i = 0; i < g_pendingShots.size();) {
        if (--g_pendingShots[i].first > 0) {
            ++i;
            continue;
        }
        TakeShot(g_pendingShots[i].second);
        g_pendingShots.erase(g_pendingShots.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Design units (y up) to client pixels (y down), the inverse of the GUI's mapping.
inline void ToScreen(float dx, float dy, int& sx, int& sy) {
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
inline std::vector<std::pair<int, std::function<void()>>> g_later;

// button: the stand-in's number, 1 the left (the default), 3 the right.
inline void ClickAt(float dx, float dy, int button = 1) {
    int x = 0, y = 0;
    ToScreen(dx, dy, x, y);
    Win32TestPushMotion(x, y);
    g_later.emplace_back(3, [x, y, button] {
        Win32TestPushButton(button, true, x, y);
        Win32TestPushButton(button, false, x, y);
    });
}

inline oxa::cWindow* Find(const char16_t* window) {
    return Gui().HasWindow(cString(window)) ? Gui().FindWindow(cString(window)) : nullptr;
}

inline oxa::cCtrl* Ctrl(const char16_t* window, const char16_t* name) {
    return GetCtrl(Find(window), cString(name));
}

inline bool Click(const char16_t* window, const char16_t* name) {
    oxa::cCtrl* c = Ctrl(window, name);
    if (!c)
        return false;
    const oxa::Rect r = c->GetRect();
    ClickAt(r.x + r.w / 2, r.y + r.h / 2);
    return true;
}

inline void Key(const char* name) {
    Win32TestPushKey(name, true);
    Win32TestPushKey(name, false);
}

// Types a profile name into the focused edit box over whatever it holds, and confirms it.
inline void TypeProfileName(const char* name) {
    for (int i = 0; i < 10; ++i)
        Key("Backspace");
    Win32TestPushText(name);
    Key("Return");
}

// Opens the pause window over whatever is shown; a step on "escape" then clicks "btExit".
inline void ShowEscape() {
    if (cGarden* g = cGarden::Get())
        g->ShowWindow(cString(u"escape"), eWindowMode::Over);
}

// Whether the window is shown and every shown window has finished fading (one fading out
// would still take the input).
inline bool Settled(const char16_t* name) {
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

inline cString TextOf(oxa::cCtrl* c) {
    auto* label = dynamic_cast<oxa::cLabelCtrl*>(c);
    return label ? label->GetText() : cString();
}

// One step of the session: waits for its window, then acts once. With `until`, the step then
// stays on every update (shown window or not) until that answers true.
struct Step {
    const char16_t* window;
    std::function<void()> act;
    std::function<bool()> until = {};
};

// The fake clock's advance per update: one fixed step, 1/30 s, to the nanosecond the shell's
// single-precision frame time rounds to the step itself.
inline constexpr int64_t kStepNanoseconds = 33333334;
// The longest a step may hold on (its own limits come first): ten minutes of updates.
inline constexpr int kHoldUpdates = 30 * 600;

// Runs the steps in order, each once its window has settled; input queued with ClickAt goes
// first. A minute without the awaited window ends the program with exit code 3. With the fake
// clock on, the clock moves one fixed step per update from the first update on, so every frame
// makes exactly one fixed step however long it takes to draw.
class StepDriverWF : public oxa::cWindowFunction {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override {
        if (code == evUpdate && m_fakeClock) {
            Win32TestUseFakeClock(true);
            Win32TestAdvanceClock(kStepNanoseconds);
        }
        if (code == evUpdate)
            TakePendingShots();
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
        if (code == evUpdate && m_holding) {
            if (m_steps[m_next].until()) {
                m_holding = false;
                ++m_next;
                m_waited = 0;
            } else if (++m_waited > kHoldUpdates) {
                Note("stuck in step " + std::to_string(m_next) + " " + Utf8(cString(m_steps[m_next].window)));
                PostQuitMessage(3);
                m_holding = false;
                m_next = m_steps.size();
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
                if (step.until)
                    m_holding = true;
                else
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

protected:
    std::vector<Step> m_steps;
    bool m_fakeClock = false;
    bool m_primed = false;
    bool m_holding = false;
    size_t m_next = 0;
    int m_calm = 0;
    int m_waited = 0;
};

inline std::unique_ptr<oxa::cWindowFunction> (*g_makeDriver)() = nullptr;

// The driver program's main: reads the phase and the output folder, installs the game's parts
// (and the scenes, when given) as the real program does, and runs the real start road with the
// invisible window "dump" whose function makeDriver makes once the GUI exists.
// drawFor answers how many frames in one are drawn in a phase when QM_DRIVER_DRAW is not set
// (every frame without it).
inline int RunDriver(std::unique_ptr<oxa::cWindowFunction> (*makeDriver)(), void (*installScenes)() = nullptr,
                     unsigned (*drawFor)(int phase) = nullptr) {
    if (const char* out = std::getenv("QM_DRIVER_OUT"))
        g_out = out;
    if (const char* phase = std::getenv("QM_DRIVER_PHASE"))
        g_phase = std::atoi(phase);
    if (const char* draw = std::getenv("QM_DRIVER_DRAW"))
        g_drawOneIn = static_cast<unsigned>(std::max(1, std::atoi(draw)));
    else if (drawFor)
        g_drawOneIn = std::max(1u, drawFor(g_phase));
    DrawOneFrameIn(g_drawOneIn);
    if (std::getenv("QM_DRIVER_HANG")) {
        // A driver that hangs, for the test of the guard that stops one.
        Note("hanging, as asked");
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    InstallGameParts();
    if (installScenes)
        installScenes();
    g_makeDriver = makeDriver;
    SetShellClientFactory([]() -> std::unique_ptr<cShellClient> {
        auto garden = std::make_unique<cGarden>();
        oxa::cWindow* dump = Gui().AddWindow(cString(u"dump"), g_makeDriver());
        dump->active = false;
        Gui().ShowWindow(cString(u"dump"));
        return garden;
    });
    return WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace
