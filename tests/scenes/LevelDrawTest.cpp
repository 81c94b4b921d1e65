// The level's picture on a real offscreen device, read back as pixels: layer 1 adds to what is
// below, the hover highlight lies over layer 2 in the frame of the object's availability, the
// base lights up once the briefing is closed, the particles' alpha pass lies between layers 7
// and 8, the storm flash, the press-any-key and alert texts, the earthquake's shake, a tremble
// barrier hidden until the quake, a meteor drawn in flight, and the flyers' trails above the
// windows.

#include "tests/scenes/LevelSupport.h"

#include "engine/base/Locale.h"
#include "engine/gui/GUI.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/Window.h"

#include "tests/support/TestFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// 4 design units to a pixel.
constexpr int kWidth = 256, kHeight = 192;
const Rgba kGrey{90, 90, 90, 255}, kBlue{0, 0, 120, 255}, kGreen{0, 255, 0, 255}, kRed{255, 0, 0, 255};

class LevelDraw : public Level {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        device.Open(kWidth, kHeight);
        SolidAtlas(u"grey", u"a", 64, 64, 1, {kGrey});
        SolidAtlas(u"blue", u"a", 64, 64, 1, {kBlue});
        SolidAtlas(u"red", u"a", 64, 64, 1, {kRed});
        SolidAtlas(u"icon00", u"wood", 64, 64, 1, {{200, 200, 0, 255}});
        SolidAtlas(u"bar00", u"tree00", 40, 40, 1, {{120, 60, 0, 255}});
        // Frame 0 (can be ordered) green, frame 1 (cannot) red.
        SolidAtlas(u"highlight", u"highlight", 128, 64, 2, {kGreen, kRed});
        for (const char16_t* name :
             {u"part00", u"part01", u"part02", u"part03", u"part04", u"part05", u"part06", u"part07"})
            SolidAtlas(name, u"all", 8, 8, 1, {{255, 255, 255, 255}});
        MakeTestFont(u"tmpCalibriBold30", 30, 20);
        MakeScene(); // the scene takes the highlight sprite and the font when it is made
        garden->GetParticleSystem().BindTextures();
    }
    void TearDown() override {
        level->Clear();
        level = nullptr;
        device.Close();
        Level::TearDown();
    }

    // Road cells at y 64 (x 64, 128, 192), the base by the first; grey under blue (layer 0 and
    // 1) at (200, 600); the wood pile (layer 2) at (600, 400), its nearest cell the last one.
    void LoadPicture(bool treeOnTheRoad) {
        Bytes b = Header("777");
        Road(b);
        b.U32(OBJ_BASE).Common(20, 64.0f, 150.0f, 9, "base00");
        b.U32(OBJ_DECOR).Common(21, 200.0f, 600.0f, 0, ";grey;a");
        b.U32(OBJ_DECOR).Common(22, 200.0f, 600.0f, 1, ";blue;a");
        b.U32(OBJ_ITEM).Common(23, 600.0f, 400.0f, 2, "wood");
        if (treeOnTheRoad)
            b.U32(OBJ_BARRIER).Common(24, k128, k64, 5, "tree00");
        Load(b);
        level->TickGame(); // the looks play from the first step
    }

    void Frame() {
        device.Begin();
        level->Render();
        device.End();
    }
    // The pixel at a point of the design space.
    Rgba At(float x, float y) const { return device.Pixel(static_cast<int>(x / 4), static_cast<int>(y / 4)); }
    static void ExpectNear(const Rgba& got, const Rgba& want, const char* what) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[c], 3) << what << ", channel " << c;
    }

    WorldDevice device;
};

} // namespace

TEST_F(LevelDraw, LayerOneAddsAndTheHighlightShowsWhetherTheObjectCanBeOrdered) {
    struct Case {
        bool tree;
        Rgba highlight;
    };
    for (const Case c : {Case{false, kGreen}, Case{true, kRed}}) {
        SCOPED_TRACE(c.tree ? "road blocked" : "road open");
        LoadPicture(c.tree);
        level->SetState(2);
        Frame();
        ExpectNear(At(600, 400), {200, 200, 0, 255}, "nothing hovered: the wood pile");
        level->pointer = {600.0f, 400.0f};
        level->TickGame();
        ASSERT_NE(level->GetHoveredObject(), nullptr);
        Frame();
        ExpectNear(At(200, 600), {90, 90, 210, 255}, "blue added to grey");
        ExpectNear(At(600, 400), c.highlight, "the highlight over the wood pile");
        // The select rectangle reaches 10 units beyond the bounds, widened by 2 cos(0.1).
        ExpectNear(At(561, 390), c.highlight, "the highlight's widened edge");
        ExpectNear(At(550, 390), {0x20, 0x20, 0x20, 255}, "outside the highlight");
        ExpectNear(At(64, 150), {0x20, 0x20, 0x20, 255}, "no base highlight while playing");
    }
}

TEST_F(LevelDraw, BaseLightsUpAndTheKeyTextShowsOnceTheBriefingIsClosed) {
    SetLocaleText(cString(u"LevelPressAnyKey"), cString(u"Press"));
    level->OnEvent(oxa::seLocaleChanged, 0);
    LoadPicture(false);
    Frame();
    ExpectNear(At(64, 150), {0x20, 0x20, 0x20, 255}, "briefing still up");
    level->SetStartWindowClosed(true);
    Frame();
    ExpectNear(At(64, 150), kGreen, "the base's highlight, frame 0");
    // "Press": five glyphs centred at the top, 15 units up.
    int lit = 0, outside = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool white = device.Pixel(x, y) == Rgba{255, 255, 255, 255};
            if (white && x >= 100 && x < 156)
                ++lit;
            else if (white)
                ++outside;
        }
    EXPECT_GT(lit, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(LevelDraw, ParticlesLieBetweenLayersSevenAndEight) {
    Bytes b = Header("777");
    Road(b);
    b.U32(OBJ_BASE).Common(20, 64.0f, 150.0f, 9, "base00");
    b.U32(OBJ_DECOR).Common(21, 800.0f, 600.0f, 7, ";blue;a");
    b.U32(OBJ_DECOR).Common(22, 852.0f, 600.0f, 8, ";red;a"); // from x 820
    Load(b);
    Frame(); // the particles take their view from the last pass
    garden->GetParticleSystem().AddExplosion({810.0f, 600.0f});
    level->Tick();
    level->Tick();
    Frame();
    ExpectNear(At(810, 600), {255, 255, 255, 255}, "the explosion over layer 7");
    ExpectNear(At(828, 600), kRed, "layer 8 over the explosion");
    ExpectNear(At(776, 620), kBlue, "layer 7 beside it");
}

TEST_F(LevelDraw, StormFlashAlertAndShake) {
    SetLocaleText(cString(u"AlertTremble"), cString(u"Quake"));
    LoadPicture(false);
    level->SetWeather(2);
    level->RunState().flashTime = 0.1f;
    Frame();
    ExpectNear(At(900, 700), {0x60, 0x60, 0x60, 255}, "grey flash added to the background");
    level->RunState().flashTime = 0.0f;

    // The alert blinks red-orange with the countdown's fraction as its alpha: 0.5 here.
    level->RunState().quakeAlert = 1.5f;
    Frame();
    int orange = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 100; x < 156; ++x) {
            const Rgba p = device.Pixel(x, y);
            orange += p[0] > 120 && p[0] < 150 && p[1] > 30 && p[1] < 50 && p[2] < 25 ? 1 : 0;
        }
    EXPECT_GT(orange, 0);
    level->RunState().quakeAlert = -1.0f;

    // Shaken 40 units to the right: the grey square (x 168 to 232) moves to 208 to 272, both
    // layers in the storm's grey tint.
    const Rgba both{78, 78, 198, 255};
    ExpectNear(At(180, 600), both, "before the shake");
    level->RunState().shake = {40.0f, 0.0f};
    Frame();
    ExpectNear(At(180, 600), {0x20, 0x20, 0x20, 255}, "left behind by the shake");
    ExpectNear(At(260, 600), both, "the square's new right part");
}

TEST_F(LevelDraw, FlyerTrailsLieAboveTheWindows) {
    LoadPicture(false);
    cGUI& gui = *game->gui;
    gui.SetScreenSize(kWidth, kHeight);
    gui.pointerShown = false;
    SolidAtlas(u"panel", u"all", 8, 8, 1, {{0, 120, 0, 255}});
    oxa::cWindow* window = gui.AddWindow(cString(u"panel"));
    window->active = true;
    gui.ShowWindow(cString(u"panel"));
    auto* cover = new oxa::cProgressBarSysCtrl(window, cString(u"cover"));
    cover->SetTexture(cString(u"panel"), 0);
    cover->SetRect(0, 0, 1024, 768, 0);
    cover->SetUVRect(0, 0, 1, 1, 0);
    cover->SetProgress(1.0f);
    Frame();
    ExpectNear(At(200, 600), {0, 120, 0, 255}, "the window over the level");
    garden->GetParticleSystem().EmitBurst(1, 0.0f, 0xFF000040u, {512.0f, 384.0f});
    level->Tick();
    level->Tick();
    Frame();
    // The particle is a few units wide: look for it about its place.
    int blue = 0;
    for (int y = 90; y < 102; ++y)
        for (int x = 122; x < 134; ++x) {
            const Rgba p = device.Pixel(x, y);
            if (p[1] >= 117 && p[1] <= 123)
                blue = std::max(blue, p[2]);
        }
    EXPECT_GT(blue, 0x10) << "the trail added over the window";
    ExpectNear(At(200, 600), {0, 120, 0, 255}, "the window beside it");
}

TEST_F(LevelDraw, AWaitingTrembleBarrierIsNotDrawnAndAMeteorSpinsInFlight) {
    const Rgba kTree{120, 60, 0, 255};
    Bytes b = Header("777");
    Road(b);
    b.U32(OBJ_BASE).Common(20, 64.0f, 150.0f, 9, "base00");
    b.U32(OBJ_BARRIER).Common(24, 600.0f, 400.0f, 5, "tree00", EDITOR_TREMBLE);
    b.U32(OBJ_BARRIER).Common(25, 300.0f, 300.0f, 5, "tree00", EDITOR_METEOR);
    Load(b);
    level->TickGame();
    Frame();
    ExpectNear(At(600, 400), {0x20, 0x20, 0x20, 255}, "the tremble barrier before the quake");
    level->RunState().meteorPhase = 1;
    for (int i = 0; i < 33; ++i)
        level->Hazards().UpdateMeteors(1.0f / 30.0f);
    const MeteorRecord& m = level->Hazards().GetMeteors().at(0);
    ASSERT_LT(Distance(m.current, m.to), 200.0f);
    ASSERT_GT(m.angle, 10.0f);
    Frame();
    // A 40-unit square turned about its centre still covers the middle of its box.
    ExpectNear(At(m.current.x + 20.0f, m.current.y + 20.0f), kTree, "the meteor in flight");
    ExpectNear(At(320.0f, 320.0f), {0x20, 0x20, 0x20, 255}, "not yet on its landing point");
    level->RunState().meteorPhase = 0;
    Frame();
    ExpectNear(At(m.current.x + 20.0f, m.current.y + 20.0f), {0x20, 0x20, 0x20, 255}, "drawn only in flight");
}
