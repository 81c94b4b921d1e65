// The level window's production clock as the player sees it: the window built from our data
// folder's script, its picture loaded from there, drawn on a real offscreen device at a few
// fractions of the production period and read back as pixels. The dial must fill clockwise from
// twelve o'clock with the opaque filling, leaving the rest of its disc untouched.

#include "game/GameControls.h"
#include "game/Garden.h"

#include "engine/base/Path.h"
#include "engine/core/Console.h"
#include "engine/core/Game.h"
#include "engine/core/LogSystem.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/Window.h"
#include "engine/render/TextureFile.h"

#include "tests/game/DataWindows.h"
#include "tests/support/DeviceFixture.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

namespace {

constexpr int kWidth = 1024, kHeight = 768; // the design space, one pixel a unit
constexpr uint32_t kBackground = 0xFFFF00FF;

class LevelDialDraw : public DeviceFixture {
protected:
    void SetUp() override {
        const char* binary = std::getenv("QM_BINARY_DIR");
        ASSERT_NE(binary, nullptr);
        const std::string data = std::string(binary) + "/data";
        ASSERT_TRUE(std::filesystem::exists(data + "/texture/gui/gui_progress.png"))
            << "data folder not built";
        m_root = MakeTempFolder("qm_level_dial");
        ASSERT_FALSE(m_root.empty());
        m_savedApp = GetPathMacro(ePathMacro::App);
        m_savedStatic = GetPathMacro(ePathMacro::Static);
        SetPathMacro(ePathMacro::App, WinForm(m_root + "/app"));
        SetPathMacro(ePathMacro::Static, WinForm(data));
        cConsole::Register();
        m_game = new cGame;
        OpenDevice(kWidth, kHeight);
        // What the loading screen loads before the windows are built: they take their pictures
        // by name as their scripts run.
        ASSERT_EQ(LoadTextureFile(cPath(u"{StaticPath}/texture/gui/gui_progress.png")), 0);
        m_garden = new cGarden;
        BuildDataWindows(*m_garden);
        oxa::cWindow* level = m_game->gui->FindWindow(cString(u"level"));
        ASSERT_NE(level, nullptr);
        for (const auto& c : level->GetControls())
            if (c->GetName() == u"minute")
                m_dial = dynamic_cast<cSectorCtrl*>(c.get());
        ASSERT_NE(m_dial, nullptr) << "the level window has no sector control \"minute\"";
    }
    void TearDown() override {
        delete m_garden;
        DeviceFixture::TearDown();
        delete m_game;
        cLog::SetConsoleFactory(ConsoleFactory{});
        SetPathMacro(ePathMacro::App, m_savedApp);
        SetPathMacro(ePathMacro::Static, m_savedStatic);
        RemoveTempFolder(m_root);
    }

    void DrawDial(float progress) {
        m_dial->progress = progress;
        BeginFrame(kBackground);
        gui::Begin2D(kWidth, kHeight, false);
        gui::SetBlend(1, 0.05f);
        gui::BatchReset();
        m_dial->Draw();
        gui::BatchFlush();
        gui::SetBlend(0, 0);
        gui::End2D();
        Present();
    }

    // The pixel at a clock angle (radians clockwise from twelve) and a share of the radius.
    Rgba AtClock(float angle, float share) const {
        const oxa::Rect r = m_dial->GetRect();
        const float cx = r.x + r.w / 2, cy = r.y + r.h / 2, radius = std::max(r.w, r.h) / 2;
        return At(static_cast<int>(std::lround(cx + share * radius * std::sin(angle))),
                  static_cast<int>(std::lround(cy + share * radius * std::cos(angle))));
    }

    std::string m_root;
    cString m_savedApp, m_savedStatic;
    cGame* m_game = nullptr;
    cGarden* m_garden = nullptr;
    cSectorCtrl* m_dial = nullptr;
};

bool IsFilling(const Rgba& p) {
    return p[1] >= p[0] + 20 && p[1] >= p[2] + 20; // green: any background through it would show as magenta
}
bool IsBackground(const Rgba& p) {
    return p == Rgba{255, 0, 255, 255};
}

TEST_F(LevelDialDraw, FillsClockwiseFromTwelveWithTheOpaqueFilling) {
    constexpr float kTurn = 2 * std::numbers::pi_v<float>;
    // Samples keep a few degrees from the sector's edges, where pixels are shared.
    constexpr float kEdge = 0.12f;
    for (const float progress : {0.125f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        DrawDial(progress);
        const float swept = progress * kTurn;
        for (float angle = 0.0f; angle < kTurn; angle += kTurn / 48) {
            for (const float share : {0.25f, 0.55f, 0.85f}) {
                const Rgba p = AtClock(angle, share);
                if (angle > kEdge && angle < swept - kEdge) {
                    EXPECT_TRUE(IsFilling(p))
                        << "progress " << progress << ", angle " << angle << ", radius share " << share
                        << ": " << p[0] << " " << p[1] << " " << p[2];
                } else if (angle > swept + kEdge && angle < kTurn - kEdge) {
                    EXPECT_TRUE(IsBackground(p)) << "progress " << progress << ", angle " << angle
                                                 << ", radius share " << share << ": drawn past the progress";
                }
            }
        }
        // Nothing outside the disc.
        for (const float angle : {0.785f, 2.356f, 3.927f, 5.498f})
            EXPECT_TRUE(IsBackground(AtClock(angle, 1.3f)))
                << "progress " << progress << ", corner " << angle;
    }
}

} // namespace
