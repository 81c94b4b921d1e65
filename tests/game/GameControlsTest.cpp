// The game's own controls: text-area layout, animation cells, sector segments, the timed
// notification controls' states, and the medal's entrance, read back from the sprite batch.

#include "game/GameControls.h"
#include "game/GameControlFunctions.h"
#include "game/Garden.h"

#include "app/TextureInfo.h"

#include "engine/gui/GUI.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/Window.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"
#include "engine/script/Script.h"

#include "tests/support/TestFont.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <vector>

namespace {

class GameControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::SetFallbackGui(&gui);
        gui::SetSpriteBatch(&batch);
        window = gui.AddWindow(cString(u"w"));
        sounds.clear();
        bursts.clear();
        SetGameControlHooks({[](uint32_t id) { sounds.push_back(id); },
                             [](int32_t count, float spread, uint32_t colour, float x, float y) {
                                 bursts.push_back({count, spread, colour, x, y});
                             }});
    }
    void TearDown() override {
        SetGameControlHooks({});
        gui::SetSpriteBatch(nullptr);
        gui::SetFallbackGui(nullptr);
    }
    // Vertices drawn by one Draw call.
    std::vector<Vertex2D> Drawn(oxa::cCtrl& ctrl) {
        batch.SetRunCount(0);
        ctrl.Draw();
        std::vector<Vertex2D> out;
        for (int r = 0; r < batch.GetRunCount(); ++r) {
            const BatchRun& run = batch.GetRun(r);
            out.insert(out.end(), batch.GetVertices() + run.first,
                       batch.GetVertices() + run.first + run.count);
        }
        return out;
    }
    static void Updates(oxa::cCtrl& ctrl, int count, int32_t ms) {
        for (int i = 0; i < count; ++i)
            ctrl.OnEvent(evUpdate, ms, 0);
    }
    // An atlas over a 64 x 64 texture with whole-texture areas of those names.
    static void MakeAtlas(const char16_t* name, std::initializer_list<const char16_t*> areas) {
        CreateNamedTexture(cString(name), cImage(1, 7, 64, 64));
        TextureInfoHandle atlas = CreateTextureInfo(cString(name));
        for (const char16_t* a : areas)
            atlas->AddGridNode(cString(a), FrameRect{0, 0, 1, 1}, 1, 1, 30);
    }

    struct Burst {
        int32_t count;
        float spread;
        uint32_t colour;
        float x, y;
    };
    static inline std::vector<uint32_t> sounds;
    static inline std::vector<Burst> bursts;
    cGUI gui{1024, 768};
    cSpriteBatch batch;
    oxa::cWindow* window = nullptr;
};

TEST_F(GameControlsTest, TextAreaStacksLinesUpwardAndAligns) {
    MakeTestFont(u"area", 16, 10, 2);
    auto& area = *new cTextAreaCtrl(window, cString(u"t")); // the window owns it
    area.SetFont(cString(u"area"), 0);
    area.SetRect(100, 200, 5, 5, 0);
    area.SetText(cString(u"a\naaaa"), 0);
    EXPECT_EQ(area.GetText(), cString(u"a\naaaa\n"));
    ASSERT_EQ(area.GetLines().size(), 2u);
    EXPECT_EQ(area.GetRect().w, 46.0f); // 3 x (10 + 2) + 10
    EXPECT_EQ(area.GetRect().h, 32.0f);
    EXPECT_EQ(area.GetLines()[1].y, 200.0f); // the last line at the control's y
    EXPECT_EQ(area.GetLines()[0].y, 216.0f);

    struct Case {
        uint32_t align;
        float shortLine, longLine; // offsets: a line's width without its spacing, placed in 46
    } cases[] = {{oxa::Align::Left, 0, 0}, {oxa::Align::Center, 19, 1}, {oxa::Align::Right, 38, 2}};
    for (const Case& c : cases) {
        area.SetAlign(c.align | oxa::Align::Top, 0);
        EXPECT_EQ(area.GetLines()[0].x, 100 + c.shortLine) << c.align;
        EXPECT_EQ(area.GetLines()[1].x, 100 + c.longLine) << c.align;
    }
    area.Move(5, -10, 0);
    EXPECT_EQ(area.GetLines()[1].x, 107.0f);
    EXPECT_EQ(area.GetLines()[1].y, 190.0f);
    EXPECT_TRUE(area.HitTest(106, 191));
    EXPECT_FALSE(area.HitTest(105, 191)); // strictly inside
}

TEST_F(GameControlsTest, AnimationCellsRunThroughTheGridAndBadGridsClamp) {
    auto& anim = *new cAnimationCtrl(window, cString(u"a")); // the window owns it
    anim.SetTileset(4, 2, 0);
    EXPECT_EQ(anim.GetStepper().count, 8);
    EXPECT_EQ(anim.GetStepper().fps, 30.0f);
    anim.OnEvent(evUpdate, 167, 0); // five frames at 30 per second
    ASSERT_EQ(anim.GetStepper().frame, 5);
    const oxa::Rect uv = anim.GetUVRect();
    EXPECT_FLOAT_EQ(uv.x, 0.25f);
    EXPECT_FLOAT_EQ(uv.y, 0.0f);
    EXPECT_FLOAT_EQ(uv.w, 0.25f);
    EXPECT_FLOAT_EQ(uv.h, 0.5f);

    anim.SetTileset(0, -3, 12); // no division by zero: one cell
    anim.OnEvent(evUpdate, 1000, 0);
    EXPECT_EQ(anim.GetStepper().count, 1);
    EXPECT_EQ(anim.GetStepper().frame, 0);
    anim.SetTileset(1 << 20, 1 << 20, 30); // a grid this size is cut, never allocated
    EXPECT_EQ(anim.GetStepper().count, cTextureInfo::kMaxFrames);
}

TEST_F(GameControlsTest, SectorSegmentsFollowProgress) {
    auto& sector = *new cSectorCtrl(window, cString(u"s")); // the window owns it
    sector.SetRect(0, 0, 40, 20, 0);
    struct Case {
        float progress;
        size_t segments;
    } cases[] = {{0.0f, 16}, {0.1f, 16}, {0.5f, 32}, {1.0f, 64}};
    for (const Case& c : cases) {
        sector.progress = c.progress;
        const std::vector<Vertex2D> v = Drawn(sector);
        ASSERT_EQ(v.size(), c.segments * 3) << c.progress;
        EXPECT_FLOAT_EQ(v[0].x, 20.0f); // centre
        EXPECT_FLOAT_EQ(v[0].y, 10.0f);
        EXPECT_NEAR(v.back().x, 20.0f, 1e-4); // ends at twelve o'clock, radius 20
        EXPECT_NEAR(v.back().y, 30.0f, 1e-4);
    }
}

TEST_F(GameControlsTest, AchievementFadesInHoldsAndFadesOut) {
    MakeAtlas(u"gui_main", {u"ach_back", u"ach_top"});
    MakeAtlas(u"gui_cup", {u"cup_fire"});
    auto& ach = *new cAchieveCtrl(window, cString(u"ach")); // the window owns it
    EXPECT_FALSE(ach.TestFlags(oxa::CtrlVisible));
    ach.SetRect(10, 10, 300, 64, 0);
    ach.Show(cString(u"cup_fire"), cString(u"Well done"));
    EXPECT_EQ(sounds, (std::vector<uint32_t>{16}));
    EXPECT_TRUE(ach.TestFlags(oxa::CtrlVisible));
    Updates(ach, 2, 250);
    EXPECT_EQ(ach.GetColour() >> 24, 127u); // alpha 0.5
    Updates(ach, 2, 250);
    EXPECT_EQ(ach.GetState(), 2);
    EXPECT_EQ(ach.GetColour(), 0xFFFFFFFFu);
    EXPECT_EQ(Drawn(ach).size(), 3u * 6u); // back, icon, top (the text box has no font here)
    Updates(ach, 20, 250);
    EXPECT_EQ(ach.GetState(), 3);
    Updates(ach, 3, 250);
    EXPECT_FALSE(ach.IsIdle());
    Updates(ach, 1, 250);
    EXPECT_TRUE(ach.IsIdle());
    EXPECT_FALSE(ach.TestFlags(oxa::CtrlVisible));
}

TEST_F(GameControlsTest, BonusRunsItsSecondsThenBurstsAndFades) {
    MakeAtlas(u"gui_main", {u"bonus_back", u"bonus_timer", u"bonus_glass"});
    auto& bonus = *new cBonusCtrl(window, cString(u"b")); // the window owns it
    bonus.SetRect(100, 100, 64, 64, 0);
    bonus.Show(cString(u"bonus_run"), 10);
    Updates(bonus, 2, 250); // the fade-in takes 0.5 s
    EXPECT_EQ(bonus.GetState(), 2);
    EXPECT_FLOAT_EQ(bonus.GetRemaining(), 9.5f);
    Updates(bonus, 37, 250);
    EXPECT_TRUE(bursts.empty());
    Updates(bonus, 1, 250);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].count, 20);
    EXPECT_EQ(bursts[0].spread, 5.0f);
    EXPECT_EQ(bursts[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(bursts[0].x, 132.0f);
    EXPECT_EQ(bursts[0].y, 132.0f);
    Updates(bonus, 3, 250);
    EXPECT_EQ(bonus.GetState(), 3);
    Updates(bonus, 1, 250);
    EXPECT_TRUE(bonus.IsIdle());
    EXPECT_EQ(bursts.size(), 1u);
}

TEST_F(GameControlsTest, CupShrinksIntoPlaceAndUnknownMedalDrawsNothing) {
    MakeAtlas(u"gui_cup", {u"gold", u"silver", u"bronze"});
    auto& cup = *new cCupCtrl(window, cString(u"c")); // the window owns it
    cup.SetRect(0, 0, 100, 100, 0);
    cup.Show(3);
    EXPECT_TRUE(Drawn(cup).empty());
    cup.Show(1);
    std::vector<Vertex2D> v = Drawn(cup);
    ASSERT_EQ(v.size(), 6u);
    auto width = [](const std::vector<Vertex2D>& q) {
        auto [lo, hi] = std::minmax_element(q.begin(), q.end(), [](auto& a, auto& b) { return a.x < b.x; });
        return hi->x - lo->x;
    };
    EXPECT_FLOAT_EQ(width(v), 128.0f); // twice the frame size
    EXPECT_EQ(v[0].colour >> 24, 0u);
    Updates(cup, 7, 100);
    v = Drawn(cup);
    EXPECT_FLOAT_EQ(width(v), 64.0f);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
}

TEST_F(GameControlsTest, LuaFunctionsCheckWindowAndControlHandles) {
    ASSERT_TRUE(CreateScript());
    ASSERT_TRUE(RegisterGameControls());
    lua_State* L = GetScriptState();
    lua_pushlightuserdata(L, window);
    lua_setglobal(L, "win");
    EXPECT_EQ(RunScriptBuffer(cString(u"a = createAnimationCtrl(win, 'anim')\n"
                                      "setAnimationCtrlTileset(a, 3, 2, 10)\n"
                                      "l = createLabelCtrl(win, 'label')\n"
                                      "setAnimationCtrlTileset(l, 0, 0, 0)\n" // another class: nothing
                                      "setAnimationCtrlTileset(42, 0, 0, 0)\n"
                                      "none = createTextAreaCtrl(nil, 'x')\n"
                                      "t = createTextAreaCtrl(win, 'text')\n")),
              0);
    ASSERT_EQ(window->GetControls().size(), 3u);
    auto* anim = dynamic_cast<cAnimationCtrl*>(window->GetControls()[0].get());
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->GetStepper().count, 6);
    EXPECT_EQ(anim->GetStepper().fps, 10.0f);
    EXPECT_NE(dynamic_cast<cTextAreaCtrl*>(window->GetControls()[2].get()), nullptr);
    EXPECT_EQ(RunScriptBuffer(cString(u"assert(none == nil)")), 0);
    DestroyScript();
}

struct FakeComics : cComicsSceneLink {
    oxa::cWidget* GetWidget() override { return nullptr; }
    bool LoadComic(const cString&, const cString&) override { return true; }
    void AddSlideText(void* comic, const SlideText& text) override {
        comics.push_back(comic);
        texts.push_back(text);
    }
    std::vector<void*> comics;
    std::vector<SlideText> texts;
};

TEST_F(GameControlsTest, SlideTextsGoToTheComicsSceneOnly) {
    ASSERT_TRUE(CreateScript());
    ASSERT_TRUE(RegisterGameControls());
    EXPECT_EQ(RunScriptBuffer(cString(u"r0 = addSlideText(nil, 'hi', 1, 2, {x = 3})")), 0);
    EXPECT_EQ(GetGlobalNumber("r0", -1), 1.0f); // no game object
    {
        cGarden garden;
        EXPECT_EQ(RunScriptBuffer(cString(u"r1 = addSlideText(nil, 'hi', 1, 2, {x = 3})")), 0);
        EXPECT_EQ(GetGlobalNumber("r1", -1), 1.0f); // no comics scene
        FakeComics comics;
        garden.SetScenes(GameScenes{nullptr, nullptr, nullptr, &comics});
        lua_pushlightuserdata(GetScriptState(), &comics);
        lua_setglobal(GetScriptState(), "comic");
        EXPECT_EQ(RunScriptBuffer(cString(u"r2 = addSlideText(comic, 'hi', 7.9, -2.5, {x = 3.5})")), 0);
        EXPECT_EQ(GetGlobalNumber("r2", -1), 0.0f);
        ASSERT_EQ(comics.texts.size(), 1u);
        EXPECT_EQ(comics.comics[0], &comics);
        EXPECT_EQ(comics.texts[0].text, cString(u"hi"));
        EXPECT_EQ(comics.texts[0].a, 7);
        EXPECT_EQ(comics.texts[0].b, -2); // toward zero
        EXPECT_EQ(comics.texts[0].x, 3.5f);
        EXPECT_EQ(comics.texts[0].y, 0.0f); // missing counts as 0
        garden.SetScenes(GameScenes{});
    }
    DestroyScript();
}

} // namespace
