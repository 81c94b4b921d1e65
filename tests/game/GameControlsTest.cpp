// The game's own controls: text-area layout, animation cells, sector segments, the timed
// notification controls' states, and the medal's entrance, read back from the sprite batch.

#include "game/GameControls.h"
#include "game/GameControlFunctions.h"
#include "game/Garden.h"
#include "game/SceneLinks.h"

#include "app/TextureInfo.h"

#include "engine/gui/GUI.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/Window.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"
#include "engine/script/Script.h"

#include "tests/support/TestFiles.h"
#include "tests/support/TestFont.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// Drives the game's controls without a running game: the tests put controls in a window, send them
// update events in milliseconds, and compare their state and the vertices they draw. The fixture
// points the GUI code at its own cGUI and sprite batch, and installs hooks that record sounds and
// bursts. The script tests create the script, register the game's functions, run Lua text and then
// look at the window or at Lua globals. EditorPaletteTest builds on the fixture with a faked
// pointer and active scene, which the palette reads through the hooks.
class GameControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::SetFallbackGui(&gui);
        gui::SetSpriteBatch(&batch);
        window = gui.AddWindow(cString(u"w"));
        // The recorders are static and outlive a test, so what an earlier test left is dropped
        // here.
        sounds.clear();
        bursts.clear();
        SetGameControlHooks({[](eGameSound id) { sounds.push_back(static_cast<uint32_t>(id)); },
                             [](int32_t count, float spread, uint32_t colour, float x, float y) {
                                 bursts.push_back({count, spread, colour, x, y});
                             }});
    }
    void TearDown() override {
        // Empty hooks take the place of the recorders, so nothing is recorded after the test.
        SetGameControlHooks({});
        // The batch and the GUI are members that die with the fixture, so the global pointers to
        // them are taken back first.
        gui::SetSpriteBatch(nullptr);
        gui::SetFallbackGui(nullptr);
    }
    // Vertices drawn by one Draw call.
    std::vector<Vertex2D> Drawn(oxa::cCtrl& ctrl) {
        // Discards what was drawn before, so the result holds the vertices of this call alone.
        batch.SetRunCount(0);
        ctrl.Draw();
        std::vector<Vertex2D> out;
        for (int r = 0; r < batch.GetRunCount(); ++r) {
            const BatchRun& run = batch.GetRun(r);
            // Runs are joined in the order they were drawn, so with quads of six vertices the
            // second quad starts at index 6.
            out.insert(out.end(), batch.GetVertices() + run.first,
                       batch.GetVertices() + run.first + run.count);
        }
        return out;
    }
    // Sends separate events rather than one long one: 2 updates of 250 ms give 0.5 s in two steps.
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
    // Static because the hook lambdas capture nothing and could not reach a member of the fixture
    // object.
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
    // The 5 x 5 size does not last: once there is text, the control takes its width and height
    // from the lines.
    area.SetRect(100, 200, 5, 5, 0);
    area.SetText(cString(u"a\naaaa"), 0);
    // The text is read back with a newline after its last line, though none was given there.
    EXPECT_EQ(area.GetText(), cString(u"a\naaaa\n"));
    ASSERT_EQ(area.GetLines().size(), 2u);
    EXPECT_EQ(area.GetRect().w, 46.0f); // 3 x (10 + 2) + 10
    // Two lines of 16.
    EXPECT_EQ(area.GetRect().h, 32.0f);
    EXPECT_EQ(area.GetLines()[1].y, 200.0f); // the last line at the control's y
    // Y grows upward, so the first line lies one line height above the last: 200 + 16.
    EXPECT_EQ(area.GetLines()[0].y, 216.0f);

    // A line counts as its full width less one spacing: 10 - 2 = 8 for one glyph and 46 - 2 = 44
    // for four. Centred, that leaves (46 - 8) / 2 = 19 and (46 - 44) / 2 = 1; to the right, 46 - 8
    // = 38 and 46 - 44 = 2.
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
    // The last case left the text aligned right, so the long line goes from 100 + 2 to 107.
    EXPECT_EQ(area.GetLines()[1].x, 107.0f);
    EXPECT_EQ(area.GetLines()[1].y, 190.0f);
    // The moved rectangle starts at 105, 190. A point one unit inside hits, and one on the left
    // edge does not.
    EXPECT_TRUE(area.HitTest(106, 191));
    EXPECT_FALSE(area.HitTest(105, 191)); // strictly inside
}

TEST_F(GameControlsTest, AnimationCellsRunThroughTheGridAndBadGridsClamp) {
    auto& anim = *new cAnimationCtrl(window, cString(u"a")); // the window owns it
    // A rate of 0 falls back to 30 frames a second, and 4 x 2 cells give the count of 8.
    anim.SetTileset(4, 2, 0);
    EXPECT_EQ(anim.GetStepper().count, 8);
    EXPECT_EQ(anim.GetStepper().fps, 30.0f);
    anim.OnEvent(evUpdate, 167, 0); // five frames at 30 per second
    ASSERT_EQ(anim.GetStepper().frame, 5);
    const oxa::Rect uv = anim.GetUVRect();
    // Frame 5 in a grid of four columns is column 5 mod 4 = 1 in row 5 / 4 = 1. Column 1 starts at
    // 1/4. The second row starts at v 0, so the first row is the upper half of the v range.
    EXPECT_FLOAT_EQ(uv.x, 0.25f);
    EXPECT_FLOAT_EQ(uv.y, 0.0f);
    EXPECT_FLOAT_EQ(uv.w, 0.25f);
    EXPECT_FLOAT_EQ(uv.h, 0.5f);

    anim.SetTileset(0, -3, 12); // no division by zero: one cell
    // A full second at 12 frames a second would pass many cells; with one cell the frame has to
    // stay 0.
    anim.OnEvent(evUpdate, 1000, 0);
    EXPECT_EQ(anim.GetStepper().count, 1);
    EXPECT_EQ(anim.GetStepper().frame, 0);
    // The product would be 2 to the power 40, more than 32 bits hold, so the limit has to work
    // without relying on a 32-bit product.
    anim.SetTileset(1 << 20, 1 << 20, 30); // a grid this size is cut, never allocated
    EXPECT_EQ(anim.GetStepper().count, cTextureInfo::kMaxFrames);
}

TEST_F(GameControlsTest, SectorSegmentsFollowProgress) {
    auto& sector = *new cSectorCtrl(window, cString(u"s")); // the window owns it
    sector.SetRect(0, 0, 40, 20, 0);
    // The counts fit 64 x progress with a floor of 16: 0.5 gives 32, while 0.1 would give 6.4 and
    // is raised to 16.
    struct Case {
        float progress;
        size_t segments;
    } cases[] = {{0.0f, 16}, {0.1f, 16}, {0.5f, 32}, {1.0f, 64}};
    for (const Case& c : cases) {
        sector.progress = c.progress;
        const std::vector<Vertex2D> v = Drawn(sector);
        // Separate triangles of three vertices for a segment, so a full sector has 64 x 3 = 192.
        ASSERT_EQ(v.size(), c.segments * 3) << c.progress;
        EXPECT_FLOAT_EQ(v[0].x, 20.0f); // centre
        EXPECT_FLOAT_EQ(v[0].y, 10.0f);
        // The end lies 20 above the centre at y 10, so the radius is half the width of 40, not
        // half the height. It stays there in all four cases; progress moves the other end of the
        // arc.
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
    // The sound comes from Show itself, before any update.
    EXPECT_EQ(sounds, (std::vector<uint32_t>{16}));
    EXPECT_TRUE(ach.TestFlags(oxa::CtrlVisible));
    Updates(ach, 2, 250);
    // Half of the one-second fade-in: 0.5 x 255 = 127.5, cut to 127.
    EXPECT_EQ(ach.GetColour() >> 24, 127u); // alpha 0.5
    Updates(ach, 2, 250);
    EXPECT_EQ(ach.GetState(), 2);
    EXPECT_EQ(ach.GetColour(), 0xFFFFFFFFu);
    EXPECT_EQ(Drawn(ach).size(), 3u * 6u); // back, icon, top (the text box has no font here)
    // 20 x 250 ms = 5 s of holding at full colour, after which the fade-out begins.
    Updates(ach, 20, 250);
    EXPECT_EQ(ach.GetState(), 3);
    // The fade-out takes 1 s: after 0.75 s the control is still busy, and the fourth update ends
    // it and hides it.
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
    // The countdown already runs during the fade-in: 10 - 0.5 = 9.5.
    EXPECT_FLOAT_EQ(bonus.GetRemaining(), 9.5f);
    // 37 x 0.25 = 9.25 s leave 0.25 s on the clock, so there is no burst yet. The next update
    // brings it to zero.
    Updates(bonus, 37, 250);
    EXPECT_TRUE(bursts.empty());
    Updates(bonus, 1, 250);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].count, 20);
    EXPECT_EQ(bursts[0].spread, 5.0f);
    EXPECT_EQ(bursts[0].colour, 0xFFFFFFFFu);
    // The burst comes from the centre of the control: 100 + 64 / 2 = 132.
    EXPECT_EQ(bursts[0].x, 132.0f);
    EXPECT_EQ(bursts[0].y, 132.0f);
    // Fading out takes 1 s, so three updates leave it in state 3 and the fourth makes it idle.
    Updates(bonus, 3, 250);
    EXPECT_EQ(bonus.GetState(), 3);
    Updates(bonus, 1, 250);
    EXPECT_TRUE(bonus.IsIdle());
    // The burst belongs to the moment the time runs out and is not repeated during the fade.
    EXPECT_EQ(bursts.size(), 1u);
}

TEST_F(GameControlsTest, CupShrinksIntoPlaceAndUnknownMedalDrawsNothing) {
    MakeAtlas(u"gui_cup", {u"gold", u"silver", u"bronze"});
    auto& cup = *new cCupCtrl(window, cString(u"c")); // the window owns it
    cup.SetRect(0, 0, 100, 100, 0);
    // A medal number without an image draws nothing, and the valid Show that follows on the same
    // control still works.
    cup.Show(3);
    EXPECT_TRUE(Drawn(cup).empty());
    cup.Show(1);
    std::vector<Vertex2D> v = Drawn(cup);
    ASSERT_EQ(v.size(), 6u);
    // The width is the spread of x over all the vertices, so it does not depend on their order in
    // the quad.
    auto width = [](const std::vector<Vertex2D>& q) {
        auto [lo, hi] = std::minmax_element(q.begin(), q.end(), [](auto& a, auto& b) { return a.x < b.x; });
        return hi->x - lo->x;
    };
    // The size comes from the 64-pixel frame and not from the control's 100 x 100 rectangle: 2 x
    // 64 at the start, with alpha 0.
    EXPECT_FLOAT_EQ(width(v), 128.0f); // twice the frame size
    EXPECT_EQ(v[0].colour >> 24, 0u);
    // 0.7 s is enough for the whole entrance: the medal ends at the frame's own size and fully
    // opaque.
    Updates(cup, 7, 100);
    v = Drawn(cup);
    EXPECT_FLOAT_EQ(width(v), 64.0f);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
}

TEST_F(GameControlsTest, LuaFunctionsCheckWindowAndControlHandles) {
    ASSERT_TRUE(CreateScript());
    ASSERT_TRUE(RegisterGameControls());
    lua_State* L = GetScriptState();
    // Scripts hold windows and controls as light userdata, so the test hands over the window in
    // that form.
    lua_pushlightuserdata(L, window);
    lua_setglobal(L, "win");
    EXPECT_EQ(RunScriptBuffer(cString(u"a = createAnimationCtrl(win, 'anim')\n"
                                      "setAnimationCtrlTileset(a, 3, 2, 10)\n"
                                      "l = createLabelCtrl(win, 'label')\n"
                                      "setAnimationCtrlTileset(l, 0, 0, 0)\n" // another class: nothing
                                      "setAnimationCtrlTileset(42, 0, 0, 0)\n"
                                      "none = createTextAreaCtrl(nil, 'x')\n"
                                      "t = createTextAreaCtrl(win, 'text')\n"
                                      "p = createEditorToolbarCtrl(win, 'palette')\n")),
              0);
    // Five create calls ran, but the one with a nil window adds nothing. The rest stand in the
    // order of creation: animation, label, text area, palette.
    ASSERT_EQ(window->GetControls().size(), 4u);
    auto* anim = dynamic_cast<cAnimationCtrl*>(window->GetControls()[0].get());
    ASSERT_NE(anim, nullptr);
    // 3 x 2 cells from the first tileset call; the calls with a label and with a plain number left
    // them alone.
    EXPECT_EQ(anim->GetStepper().count, 6);
    EXPECT_EQ(anim->GetStepper().fps, 10.0f);
    EXPECT_NE(dynamic_cast<cTextAreaCtrl*>(window->GetControls()[2].get()), nullptr);
    EXPECT_EQ(std::u16string(window->GetControls()[3]->GetClassName()), u"cEditorToolbarCtrl");
    EXPECT_EQ(window->GetControls()[3]->GetName(), cString(u"palette"));
    // A failed assert would make the run return something other than 0, so this checks that the
    // refused creation gave nil.
    EXPECT_EQ(RunScriptBuffer(cString(u"assert(none == nil)")), 0);
    DestroyScript();
}

// Notes each call before judging the handle, so a refused text is recorded as well. The scene's
// own address serves as the handle of its one comic.
struct FakeComics : cComicsSceneLink {
    oxa::cWidget* GetWidget() override { return nullptr; }
    bool LoadComic(const cString&, const cString&) override { return true; }
    bool AddSlideText(void* comic, const SlideText& text) override {
        comics.push_back(comic);
        texts.push_back(text);
        return comic == this; // the one comic this scene holds
    }
    std::vector<void*> comics;
    std::vector<SlideText> texts;
};

TEST_F(GameControlsTest, SlideTextsGoToTheComicsSceneOnly) {
    ASSERT_TRUE(CreateScript());
    ASSERT_TRUE(RegisterGameControls());
    EXPECT_EQ(RunScriptBuffer(cString(u"r0 = addSlideText(nil, 'hi', 1, 2, {x = 3})")), 0);
    // The Lua function returns 0 for success and 1 for failure. The default of -1 is neither, so a
    // global that was never set would show up.
    EXPECT_EQ(GetGlobalNumber("r0", -1), 1.0f); // no game object
    {
        cGarden garden;
        EXPECT_EQ(RunScriptBuffer(cString(u"r1 = addSlideText(nil, 'hi', 1, 2, {x = 3})")), 0);
        EXPECT_EQ(GetGlobalNumber("r1", -1), 1.0f); // no comics scene
        FakeComics comics;
        garden.SetScenes(GameScenes{nullptr, nullptr, nullptr, &comics});
        // The same address that AddSlideText compares with its own, so this handle is accepted.
        lua_pushlightuserdata(GetScriptState(), &comics);
        lua_setglobal(GetScriptState(), "comic");
        EXPECT_EQ(RunScriptBuffer(cString(u"r2 = addSlideText(comic, 'hi', 7.9, -2.5, {x = 3.5})")), 0);
        EXPECT_EQ(GetGlobalNumber("r2", -1), 0.0f);
        ASSERT_EQ(comics.texts.size(), 1u);
        EXPECT_EQ(comics.comics[0], &comics);
        EXPECT_EQ(comics.texts[0].text, cString(u"hi"));
        EXPECT_EQ(comics.texts[0].a, 7);
        EXPECT_EQ(comics.texts[0].b, -2); // toward zero
        // The position keeps its fraction, while the two numbers before the table are cut to whole
        // ones.
        EXPECT_EQ(comics.texts[0].x, 3.5f);
        EXPECT_EQ(comics.texts[0].y, 0.0f); // missing counts as 0
        EXPECT_EQ(RunScriptBuffer(cString(u"r3 = addSlideText(nil, 'hi', 1, 2, {})")), 0);
        EXPECT_EQ(GetGlobalNumber("r3", -1), 1.0f) << "a handle the scene refuses";
        // Locals are destroyed in reverse order, so comics goes before the garden. Its pointer is
        // taken out of the garden first.
        garden.SetScenes(GameScenes{});
    }
    DestroyScript();
}

// --- editor palette ------------------------------------------------------------------------

// A rectangle as four numbers, for comparing and printing.
std::array<float, 4> R(const oxa::Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

// A palette entry that records the pointer events it gets.
struct RecordingEntry : cEditorToolbarItemCtrl {
    explicit RecordingEntry(std::vector<std::string>& log, int id) : log(log), id(id) {}
    int32_t OnEvent(int32_t code, int32_t wparam, int32_t lparam) override {
        // Enter and leave are noted before the event goes on to the base class, so the entry still
        // acts as usual.
        if (code == evMouseEnter || code == evMouseLeave)
            log.push_back(std::to_string(id) + (code == evMouseEnter ? " in" : " out"));
        return cEditorToolbarItemCtrl::OnEvent(code, wparam, lparam);
    }
    std::vector<std::string>& log;
    int id;
};

// Keeps the editor commands in order of arrival; the other calls do nothing, as the palette test
// has no use for them.
struct RecordingScene : cObjectSceneLink {
    oxa::cWidget* GetWidget() override { return nullptr; }
    void Clear() override {}
    bool LoadProgress(cBitStream&) override { return true; }
    void SaveProgress(cBitStream&, uint32_t) override {}
    void EditorCommand(int32_t value, const cString& name, int32_t index) override {
        commands.push_back({value, Narrow(name), index});
    }
    struct Command {
        int32_t value;
        std::string name;
        int32_t index;
        // Lets a whole list of commands be compared with an expected one in a single check.
        bool operator==(const Command&) const = default;
    };
    std::vector<Command> commands;
};

class EditorPaletteTest : public GameControlsTest {
protected:
    void SetUp() override {
        GameControlsTest::SetUp();
        // Far outside the palettes, so nothing is hovered until a test moves the pointer.
        pointer = {-1000, -1000};
        scene = nullptr;
        GameControlHooks hooks;
        hooks.pointer = [](float& x, float& y) {
            x = pointer[0];
            y = pointer[1];
            return true;
        };
        hooks.activeScene = []() -> cObjectSceneLink* { return scene; };
        // Replaces the hooks set by the base SetUp as a whole, which is why it comes after that
        // call. Sounds and bursts are not recorded in the palette tests.
        SetGameControlHooks(hooks);
    }
    void TearDown() override {
        // The registries are global. Emptying them lets the next test create textures and atlases
        // under the same names, as two tests do with "pal".
        GetTextureInfoRegistry().clear();
        GetTextureInfoExRegistry().clear();
        GetTextureRegistry().clear();
        GameControlsTest::TearDown();
    }
    // Entries 0..count-1 (value 10 + i, item name "e<i>") into a palette of the window.
    cEditorToolbarCtrl& Palette(int count) {
        auto& palette = *new cEditorToolbarCtrl(window, cString(u"palette")); // the window owns it
        for (int i = 0; i < count; ++i) {
            auto* entry = new RecordingEntry(log, i);
            entry->value = 10 + i;
            entry->itemName = cString(Widen("e" + std::to_string(i)).c_str());
            // Inserting at the current count appends, so the index of an entry equals its id at
            // first.
            palette.InsertItem(palette.GetCount(), entry, 0);
        }
        return palette;
    }
    // The pointer moves, then the palette lays out (as a window move or a new entry does).
    static void PointAt(cEditorToolbarCtrl& palette, float x, float y) {
        pointer = {x, y};
        // Moving the pointer alone changes nothing here; the hovered entry is worked out during
        // the layout.
        palette.UpdateLayout();
    }

    // Static for the same reason as the recorders of the base fixture: the hook lambdas have no
    // captures.
    static inline std::array<float, 2> pointer;
    static inline cObjectSceneLink* scene = nullptr;
    std::vector<std::string> log;
};

TEST_F(EditorPaletteTest, EntriesAreSquaresFillingTheRectangleFromTheFirstVisible) {
    // Entries are squares with the side of the palette's height, and the visible count is the
    // number of whole ones that fit the width: 100 / 40 gives 2. The count says what fits, not
    // what is left: from entry 3 of 5, 120 / 30 still gives 4, though two entries are placed. A
    // height of 0 gives 0 instead of a division.
    struct Case {
        float w, h;
        uint32_t first;
        uint32_t visible;
        std::vector<std::array<float, 2>> placed; // the entries from first, left to right
    } cases[] = {
        {100, 40, 0, 2, {{10, 20}, {50, 20}}},           // 2.5 entries wide: two whole ones
        {120, 40, 1, 3, {{10, 20}, {50, 20}, {90, 20}}}, // exactly three, from entry 1
        {120, 30, 3, 4, {{10, 20}, {40, 20}}},           // four fit, two remain after the first
        {20, 40, 0, 0, {}},                              // narrower than one entry
        {100, 0, 0, 0, {}},                              // no height: no item size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " from " << c.first);
        cEditorToolbarCtrl& palette = Palette(5);
        palette.SetRect(10, 20, c.w, c.h, 0x08); // the parts play no part: item size h x h
        // Gives all entries a recognisable rectangle, so that those the next layout does not place
        // can be told from those it does.
        for (uint32_t i = 0; i < palette.GetCount(); ++i)
            palette.GetItem(i)->SetRect(-1, -1, 1, 1, 0);
        // In the cases that start from entry 0 the value does not change, and the layout must run
        // all the same.
        palette.SetFirstVisible(c.first); // lays out again
        EXPECT_EQ(R(palette.GetRect()), R({10, 20, c.w, c.h}));
        EXPECT_EQ(palette.GetItemWidth(), c.h);
        EXPECT_EQ(palette.GetItemHeight(), c.h);
        EXPECT_EQ(palette.GetVisibleCount(), c.visible);
        for (uint32_t i = 0; i < palette.GetCount(); ++i) {
            const oxa::Rect r = palette.GetItem(i)->GetRect();
            // Unsigned, so it wraps to a huge number for entries before the first; the test of i
            // against c.first therefore comes first below.
            const size_t k = i - c.first;
            if (i >= c.first && k < c.placed.size())
                EXPECT_EQ(R(r), R({c.placed[k][0], c.placed[k][1], c.h, c.h})) << i;
            else
                EXPECT_EQ(R(r), R({-1, -1, 1, 1})) << i; // outside the range: untouched
        }
    }
    // A move shifts the whole palette and keeps the item size.
    cEditorToolbarCtrl& palette = Palette(2);
    palette.SetRect(0, 0, 64, 32, 0);
    palette.Move(5, 7, 0);
    // Entry 1 was at x 32, one side of 32 along, and moves to 32 + 5 = 37 and 0 + 7.
    EXPECT_EQ(R(palette.GetItem(1)->GetRect()), R({37, 7, 32, 32}));
}

TEST_F(EditorPaletteTest, HoverFollowsThePointerAtEachLayout) {
    cEditorToolbarCtrl& palette = Palette(4);
    // 120 / 40 = 3 of the four entries fit, so the last one is not on show.
    palette.SetRect(0, 0, 120, 40, 0); // entries 0..2 at x 0, 40, 80
    EXPECT_EQ(palette.GetHovered(), -1);
    EXPECT_TRUE(log.empty());

    struct Step {
        float x, y;
        int32_t hovered;
        std::vector<std::string> events;
    } steps[] = {
        {50, 20, 1, {"1 in"}},
        {60, 30, 1, {}},                 // still over entry 1: nothing new
        {100, 10, 2, {"1 out", "2 in"}}, // the old one leaves before the new one enters
        {40, 20, -1, {"2 out"}},         // on the border between two entries: strictly inside neither
        {130, 20, -1, {}},               // beyond the last visible entry
        {10, 10, 0, {"0 in"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.x << ", " << s.y);
        log.clear();
        PointAt(palette, s.x, s.y);
        EXPECT_EQ(palette.GetHovered(), s.hovered);
        EXPECT_EQ(log, s.events);
    }
    // Scrolling moves another entry under the pointer.
    log.clear();
    // The pointer is still at 10, 10 from the last step. Entry 1 now lies there, at x 0 to 40.
    palette.SetFirstVisible(1);
    EXPECT_EQ(palette.GetHovered(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"0 out", "1 in"}));
    // Removing the hovered entry leaves nothing hovered, and the next layout finds the one now there.
    log.clear();
    // Entry 2 moves up to index 1 and lies under the pointer. The hovered index is therefore 1
    // again, while the log, which goes by id, shows 2. The removed entry gets no leave event.
    palette.RemoveItem(1);
    EXPECT_EQ(palette.GetHovered(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"2 in"}));
}

TEST_F(EditorPaletteTest, AddItemTakesTheSpriteOrAddsNothing) {
    CreateNamedTexture(cString(u"pal"), cImage(1, 7, 64, 64));
    CreateTextureInfo(cString(u"pal"))
        ->AddGridNode(cString(u"tree"), FrameRect{0.5f, 0, 0.5f, 0.25f}, 1, 1, 30);
    CreateNamedTexture(cString(u"walk"), cImage(1, 7, 32, 32));
    CreateTextureInfoEx(cString(u"bush_0"))
        ->SetFrames(cString(u"walk"), {{0, 0, 0.25f, 0.5f, 0.25f, 0.5f, 8, 16}}, 12);

    auto& palette = *new cEditorToolbarCtrl(window, cString(u"palette"));
    // Set before the entries are added, so the rectangles checked below come from the layout that
    // AddItem makes.
    palette.SetRect(0, 0, 100, 20, 0);
    palette.AddItem(cString(u"pal"), cString(u"tree"), 7, cString(u"Tree"));
    palette.AddItem(cString(), cString(u"bush_0"), -3, cString(u"Bush")); // no atlas: extended entry
    // A name found neither in the atlas nor among the extended entries adds nothing, so the count
    // stays at two.
    palette.AddItem(cString(u"pal"), cString(u"nothing"), 1, cString(u"x"));
    palette.AddItem(cString(), cString(u"nothing"), 1, cString(u"x"));
    ASSERT_EQ(palette.GetCount(), 2u);

    struct Expect {
        const char16_t* texture;
        oxa::Rect uv;
        int32_t value;
        const char16_t* name;
        oxa::Rect rect;
    } expects[] = {
        {u"pal", {0.5f, 0, 0.5f, 0.25f}, 7, u"Tree", {0, 0, 20, 20}},
        {u"walk", {0.25f, 0.5f, 0.25f, 0.5f}, -3, u"Bush", {20, 0, 20, 20}}, // appended, laid out
    };
    for (uint32_t i = 0; i < 2; ++i) {
        auto* entry = dynamic_cast<cEditorToolbarItemCtrl*>(palette.GetItem(i));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::u16string(entry->GetClassName()), u"cEditorToolbarItemCtrl");
        ASSERT_TRUE(entry->GetTexture());
        EXPECT_EQ(entry->GetTexture()->GetName(), cString(expects[i].texture)) << i;
        EXPECT_EQ(R(entry->GetUVRect()), R(expects[i].uv)) << i;
        EXPECT_EQ(entry->value, expects[i].value);
        EXPECT_EQ(entry->itemName, cString(expects[i].name));
        EXPECT_EQ(R(entry->GetRect()), R(expects[i].rect)) << i;
    }
}

TEST_F(EditorPaletteTest, EntryDrawsTheButtonThenItsImageTintedByState) {
    MakeAtlas(u"editor", {u"_button"});
    CreateNamedTexture(cString(u"pal"), cImage(1, 7, 64, 64));
    CreateTextureInfo(cString(u"pal"))
        ->AddGridNode(cString(u"tree"), FrameRect{0.5f, 0, 0.5f, 0.25f}, 1, 1, 30);
    auto& palette = *new cEditorToolbarCtrl(window, cString(u"palette"));
    palette.SetRect(0, 0, 100, 20, 0);
    palette.AddItem(cString(u"pal"), cString(u"tree"), 7, cString(u"Tree"));
    oxa::cCtrl& entry = *palette.GetItem(0);

    // Being disabled wins over being selected: the last two cases have the same tint.
    struct Case {
        bool disabled, selected;
        uint32_t tint;
    } cases[] = {{false, false, 0xFFFFFFFFu},
                 {false, true, 0xFFC0C0FFu},
                 {true, true, 0xFFFFC0C0u},
                 {true, false, 0xFFFFC0C0u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.disabled << c.selected);
        entry.Enable(!c.disabled);
        entry.SetSelected(c.selected);
        const std::vector<Vertex2D> v = Drawn(entry);
        // Two quads of six vertices; index 6 is the first vertex of the image.
        ASSERT_EQ(v.size(), 12u); // the button, then the image
        // The button stays white in all states; only the image takes the tint.
        EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
        EXPECT_EQ(v[6].colour, c.tint);
        // The smallest and largest u of the six vertices, whatever their order. The area starts at
        // 0.5 and is 0.5 wide, so it ends at 1.0.
        const auto [u0, u1] = std::minmax({v[6].u, v[7].u, v[8].u, v[9].u, v[10].u, v[11].u});
        EXPECT_FLOAT_EQ(u0, 0.5f); // the image's own texture rectangle
        EXPECT_FLOAT_EQ(u1, 1.0f);
    }
}

TEST_F(EditorPaletteTest, PressOnTheHoveredEntryReachesTheActiveScene) {
    RecordingScene recording;
    cEditorToolbarCtrl& palette = Palette(3);
    palette.SetRect(0, 0, 80, 40, 0); // entries 0 and 1 visible

    // Nothing hovered: the list's press, which selects nothing and sends no command.
    scene = &recording;
    // The pointer is still far outside, so there is no hovered entry to send a command for.
    EXPECT_EQ(palette.OnEvent(evLButtonDown, 0, 0), 0);
    EXPECT_TRUE(recording.commands.empty());

    PointAt(palette, 60, 20);
    // The event carries the same zeros as the press before; what differs is the hovered entry,
    // found by the layout in PointAt.
    EXPECT_EQ(palette.OnEvent(evLButtonDown, 0, 0), 0);
    // Value 10 + 1, the entry's item name and its index in the palette.
    EXPECT_EQ(recording.commands, (std::vector<RecordingScene::Command>{{11, "e1", 1}}));
    EXPECT_FALSE(palette.IsItemSelected(1)); // the command, not the list's selection

    // No active scene: the press is still the palette's and goes nowhere.
    scene = nullptr;
    EXPECT_EQ(palette.OnEvent(evLButtonDown, 0, 0), 0);
    // Still the one command from the press before.
    EXPECT_EQ(recording.commands.size(), 1u);

    // Other events take the list's way: keys are not consumed.
    EXPECT_EQ(palette.OnEvent(evKeyDown, 65, 0), 1);
}

} // namespace
