// The comics scene's play: a comic runs its steps and leaves for the map, a click shows the last
// picture first, parts take over only on their own step, the layers are ordered by depth, and
// damaged comics are refused whole or read without reaching beyond their bytes; the script's
// texts reach only the comic they were given.

#include "tests/scenes/ComicsSupport.h"

#include "game/GameControlFunctions.h"

#include "engine/script/Script.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;

// 300 steps; layer 1 with parts at 0, 20, 20; layer 2 with parts at 0 and 150.
ComicBytes Strip() {
    ComicBytes b;
    b.U32(300);
    b.Layer("comics\\sky.png", 3);
    b.Quad(0, 0, 0, 10, 10, 0, kRed).Quad(20, 0, 0, 20, 20, 0, kRed).Quad(20, 0, 0, 30, 30, 0, kRed);
    b.Layer("comics\\sea.png", 2);
    b.Quad(0, 0, 0, 10, 10, 1, kRed).Quad(150, 0, 0, 10, 10, 1, kRed);
    return b;
}

} // namespace

TEST_F(Comics, PlaysTenSecondsThenLeavesForTheMapAndPartsTakeOverOnTheirOwnStep) {
    ASSERT_NE(Add(Strip()), nullptr);
    Focus();
    ASSERT_EQ(comics->GetCurrentIndex(), 0);
    EXPECT_EQ(PartsShown(), (std::vector<int32_t>{0, 0}));
    Ticks(20);
    EXPECT_EQ(PartsShown(), (std::vector<int32_t>{1, 0})) << "one part per step: the third never by stepping";
    Ticks(130);
    EXPECT_EQ(PartsShown(), (std::vector<int32_t>{1, 1}));
    Ticks(149);
    EXPECT_EQ(comics->GetCurrentComic()->step, 299);
    EXPECT_EQ(Focused(), "comics");
    Ticks(1); // the 300th step: 10 s
    EXPECT_EQ(Focused(), "map");
    EXPECT_FALSE(player->introPending) << "cleared as the scene loses the focus";
}

TEST_F(Comics, ClickShowsTheLastPictureThenLeaves) {
    ASSERT_NE(Add(Strip()), nullptr);
    Focus();
    Ticks(100);
    comics->OnEvent(oxa::seButtonDown, 0);
    EXPECT_EQ(comics->GetCurrentComic()->step, 299);
    EXPECT_EQ(PartsShown(), (std::vector<int32_t>{2, 1})) << "every layer on its last part";
    Ticks(90);
    EXPECT_EQ(Focused(), "comics") << "the last picture waits for the player";
    EXPECT_EQ(comics->GetCurrentComic()->step, 299);
    comics->OnEvent(oxa::seButtonDown, 0);
    EXPECT_EQ(Focused(), "map");
}

TEST_F(Comics, EscapeLeavesAtOnceAndAnyOtherKeyActsAsAClick) {
    struct Case {
        int kind, value;
        int32_t stepAfter; // -1: left for the map
    } cases[] = {
        {oxa::seKeyDown, 27, -1},    {oxa::seKeyDown, 32, 299}, {oxa::seKeyDown, 13, 299},
        {oxa::seButtonDown, 2, 299}, {oxa::seButtonUp, 0, 10}, // neither key nor press
    };
    ASSERT_NE(Add(Strip()), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.value);
        Focus();
        Ticks(10);
        EXPECT_EQ(comics->OnEvent(c.kind, c.value), 0) << "never consumed";
        if (c.stepAfter < 0) {
            EXPECT_EQ(Focused(), "map");
        } else {
            EXPECT_EQ(Focused(), "comics");
            EXPECT_EQ(comics->GetCurrentComic()->step, c.stepAfter);
        }
        game->SetFocus(cString(u"map"));
        player->introPending = true;
    }
}

TEST_F(Comics, SelectionNextComicAndNoComicCurrent) {
    ComicBytes shortOne;
    shortOne.U32(2).Layer("", 1).Quad(0, 0, 0, 1, 1, 0, kRed);
    ASSERT_NE(Add(shortOne, u"a"), nullptr);
    ASSERT_NE(Add(shortOne, u"b"), nullptr);
    comics->SetNextComic(cString(u"a"), cString(u"b"));
    Focus();
    comics->SelectComic(cString(u"a"));
    Ticks(2); // a ends by itself: b follows
    EXPECT_EQ(comics->GetCurrentIndex(), 1);
    EXPECT_EQ(comics->GetCurrentComic()->step, 0);
    comics->SelectComic(cString(u"none"));
    EXPECT_EQ(comics->GetCurrentIndex(), -1);
    Ticks(5); // nothing steps
    EXPECT_EQ(Focused(), "comics");
    comics->Advance();
    EXPECT_EQ(Focused(), "map") << "no comic to show: the way on";
}

TEST_F(Comics, FocusSelectsTheIntroWhilePendingElseTheFinale) {
    ComicBytes b;
    b.U32(50).Layer("", 0);
    ASSERT_NE(Add(b, u"intro0"), nullptr);
    ASSERT_NE(Add(b, u"finish0"), nullptr);
    Focus();
    EXPECT_EQ(comics->GetCurrentIndex(), 0);
    game->SetFocus(cString(u"map"));
    EXPECT_FALSE(player->introPending);
    Focus();
    EXPECT_EQ(comics->GetCurrentIndex(), 1);
}

TEST_F(Comics, LayersAreOrderedByTheDepthOfTheirFirstVertexUnderItsMatrix) {
    ComicBytes b;
    b.U32(10);
    b.Layer("a", 1).Quad(0, 0, 0, 1, 1, 5, 1);
    b.Layer("b", 1).Quad(0, 0, 0, 1, 1, 2, 2, 0, 0, -5); // z' -3
    b.Layer("c", 0);                                     // nothing to draw: depth 0
    b.Layer("d", 1).Quad(0, 0, 0, 1, 1, 0, 4);           // 0: equal to c, not swapped with it
    const cComicsWidget::Comic* c = Add(b);
    ASSERT_NE(c, nullptr);
    std::vector<uint32_t> order;
    for (const cComicsWidget::Layer& l : c->layers)
        order.push_back(l.parts.empty() ? 3 : l.parts[0].vertices[0].colour);
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 3, 4, 1}));

    // Equal depths keep their file order even when a smaller one comes after them (an exchange
    // of the first with the last would put 6 before 5).
    ComicBytes ties;
    ties.U32(10);
    ties.Layer("e", 1).Quad(0, 0, 0, 1, 1, 2, 5);
    ties.Layer("f", 1).Quad(0, 0, 0, 1, 1, 2, 6);
    ties.Layer("g", 1).Quad(0, 0, 0, 1, 1, 1, 7);
    const cComicsWidget::Comic* t = Add(ties, u"ties");
    ASSERT_NE(t, nullptr);
    order.clear();
    for (const cComicsWidget::Layer& l : t->layers)
        order.push_back(l.parts[0].vertices[0].colour);
    EXPECT_EQ(order, (std::vector<uint32_t>{7, 5, 6}));
}

// Each damaged comic, loaded from its file with a script that counts its runs and adds a text.
TEST_F(Comics, DamagedComicsAreRefusedWholeOrReadWithinTheirBytes) {
    ASSERT_TRUE(RegisterGameControls()); // on the application core's script state
    const char* script = "runs = (runs or 0) + 1\n"
                         "function SetSlideText(c) addSlideText(c, 'k', 1, 9, {x = -1, y = -1}) end\n";
    struct Case {
        const char* what;
        ComicBytes bytes;
        bool loaded;
        size_t layers;
    };
    ComicBytes badIndex, hugeVertices, beyond, noSteps, tooManySteps, noParts, emptyPart;
    badIndex.U32(10).Layer("", 1).U32(0);
    for (int i = 0; i < 16; ++i)
        badIndex.F32(0);
    badIndex.U32(3);
    for (int i = 0; i < 3 * 6; ++i)
        badIndex.U32(0);
    badIndex.U32(1).U16(0).U16(1).U16(3); // 3 is not below 3
    hugeVertices.U32(10).Layer("", 1).U32(0);
    for (int i = 0; i < 16; ++i)
        hugeVertices.F32(0);
    hugeVertices.U32(65537);
    hugeVertices.b.resize(hugeVertices.b.size() + 65537 * 24);
    hugeVertices.U32(0);
    beyond.U32(10).Layer("", 0xFFFFFFFFu).U32(0);
    for (int i = 0; i < 16; ++i)
        beyond.F32(0);
    beyond.U32(0x7FFFFFFF).U32(1).U32(2); // a vertex count far beyond the 8 bytes left
    noSteps.U32(0).Layer("", 1).Quad(0, 0, 0, 1, 1, 0, kRed);
    tooManySteps.U32(0x80000000u).Layer("", 1).Quad(0, 0, 0, 1, 1, 0, kRed);
    noParts.U32(10).Layer("x", 0).Layer("y", 1).Quad(0, 0, 0, 1, 1, 0, kRed);
    emptyPart.U32(10).Layer("", 1).U32(0);
    for (int i = 0; i < 16; ++i)
        emptyPart.F32(0);
    emptyPart.U32(0).U32(0);
    // A sound comic cut to half its length, an empty file, and the layer bound: 4,096 layers
    // load, one more does not, nor do 200,000 empty layers of 6 bytes each (1.2 MB).
    const ComicBytes strip = Strip();
    ComicBytes half, empty, most, tooMany, huge;
    half.b.assign(strip.b.begin(), strip.b.begin() + static_cast<std::ptrdiff_t>(strip.b.size() / 2));
    most.U32(10);
    for (int i = 0; i < 4096; ++i)
        most.Layer("", 0);
    tooMany = most;
    tooMany.Layer("", 0);
    huge.U32(100);
    for (int i = 0; i < 200000; ++i)
        huge.Layer("", 0);
    ComicBytes badText;
    badText.U32(10).Layer("", 0).U16(0x8001).U32(0); // a texture path of 32,769 units
    const Case cases[] = {
        {"an index out of range", badIndex, false, 0},
        {"more vertices than 16-bit indices reach", hugeVertices, false, 0},
        {"counts beyond the file", beyond, false, 0},
        {"a step count of 0", noSteps, false, 0},
        {"a step count beyond int32", tooManySteps, false, 0},
        {"a layer without parts", noParts, true, 2},
        {"a part without vertices", emptyPart, true, 1},
        {"cut to half its length", half, false, 0},
        {"an empty file", empty, false, 0},
        {"4096 layers", most, true, 4096},
        {"4097 layers", tooMany, false, 0},
        {"200000 layers", huge, false, 0},
        {"a text count past its mark", badText, false, 0},
    };
    const char* warnings[] = {
        "refused: a triangle index beyond the vertices",
        "refused: more than 65536 vertices",
        "refused: cut short at byte 10",
        "refused: a step count of 0 or beyond 2147483647",
        "refused: a step count of 0 or beyond 2147483647",
        nullptr,
        nullptr,
        "refused: cut short at byte ",
        "damaged.CMX refused: it is empty",
        nullptr,
        "refused: more than 4096 layers",
        "refused: more than 4096 layers",
        "refused: cut short at byte 10",
    };
    static_assert(std::size(warnings) == std::size(cases));
    int runs = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const size_t before = comics->GetComics().size();
        ForgetLines();
        EXPECT_EQ(Load("damaged", c.bytes, script), c.loaded);
        if (warnings[i] != nullptr) {
            EXPECT_TRUE(Logged(warnings[i])) << "the refusal says why";
            EXPECT_TRUE(Logged("damaged.CMX")) << "the refusal names the file";
        }
        EXPECT_EQ(comics->GetComics().size(), before + (c.loaded ? 1 : 0)) << "nothing added when refused";
        runs += c.loaded ? 1 : 0;
        EXPECT_EQ(GetGlobalNumber("runs", 0), static_cast<float>(runs)) << "the script runs only for a comic";
        if (!c.loaded)
            continue;
        const cComicsWidget::Comic& comic = *comics->GetComics().back();
        EXPECT_EQ(comic.layers.size(), c.layers);
        EXPECT_EQ(comic.texts.size(), 1u);
        for (const cComicsWidget::Layer& l : comic.layers)
            EXPECT_EQ(l.current, l.parts.empty() ? -1 : 0);
        // Played to its end, clicked and drawn without touching a part it lacks.
        Focus();
        comics->SelectComic(comic.name);
        Ticks(3);
        comics->Advance();
        comics->Render();
        game->SetFocus(cString(u"map"));
    }
}

TEST_F(Comics, ScriptTextsReachOnlyTheirOwnComic) {
    ASSERT_TRUE(RegisterGameControls()); // on the application core's script state
    ComicBytes b;
    b.U32(100).Layer("", 1).Quad(0, 0, 0, 1, 1, 0, kRed);
    ASSERT_TRUE(Load("intro0", b,
                     "function SetSlideText(c)\n"
                     "  answers = {addSlideText(c, 'IntroText', 10, 100, {x = 5, y = 6})}\n"
                     "  kept = c\n"
                     "end\n"));
    ASSERT_EQ(comics->GetComics()[0]->texts.size(), 1u);
    const SlideText& t = comics->GetComics()[0]->texts[0];
    EXPECT_EQ(t.text, cString(u"IntroText"));
    EXPECT_EQ(t.a, 10);
    EXPECT_EQ(t.b, 100);
    EXPECT_EQ(t.x, 5.0f);
    EXPECT_EQ(t.y, 6.0f);
    EXPECT_EQ(RunScriptBuffer(cString(u"a0 = answers[1]")), 0);
    EXPECT_EQ(GetGlobalNumber("a0", -1), 0.0f);

    ForgetLines();
    ASSERT_TRUE(Load("finish0", b, "x = 1\n")) << "a script without texts";
    EXPECT_TRUE(comics->GetComics()[1]->texts.empty()) << "the intro's SetSlideText is not run again";
    ASSERT_TRUE(Load("broken", b, "function SetSlideText(c) error('no') end\n"));
    EXPECT_TRUE(comics->GetComics()[2]->texts.empty());
    EXPECT_FALSE(Logged("no")) << "the error is discarded quietly";
    ASSERT_TRUE(Load("nolua", b, nullptr)) << "no script: a comic without texts";
    EXPECT_TRUE(comics->GetComics()[3]->texts.empty());

    // Handles that name no comic of the scene: a forged number, nil, and a comic of a scene gone.
    const size_t before = comics->GetComics()[0]->texts.size();
    EXPECT_EQ(RunScriptBuffer(cString(u"f1 = addSlideText(nil, 'k', 1, 2, {})\n"
                                      "f2 = addSlideText(12345, 'k', 1, 2, {})\n"
                                      "f3 = addSlideText(kept, 'k', 1, 2, {})\n")),
              0);
    EXPECT_EQ(GetGlobalNumber("f1", -1), 1.0f);
    EXPECT_EQ(GetGlobalNumber("f2", -1), 1.0f);
    EXPECT_EQ(GetGlobalNumber("f3", -1), 0.0f) << "the live comic";
    EXPECT_EQ(comics->GetComics()[0]->texts.size(), before + 1);
    garden->SetScenes(GameScenes{});
    EXPECT_EQ(RunScriptBuffer(cString(u"f4 = addSlideText(kept, 'k', 1, 2, {})")), 0);
    EXPECT_EQ(GetGlobalNumber("f4", -1), 1.0f) << "no comics scene";
}
