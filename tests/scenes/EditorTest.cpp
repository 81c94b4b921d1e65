// The editor mode of the object scenes: picking through the layers and pick locks, the rubber
// band, dragging, the keys, the clipboard, the road cells and their tool, the palettes, the
// developer's editorMode, and saves that keep the old files when one cannot be written.

#include "tests/scenes/LevelSupport.h"

#include "scenes/AchieveWidget.h"
#include "scenes/MapWidget.h"
#include "scenes/editor/SceneEditor.h"

#include "world/Point.h"
#include "world/Road.h"

#include "engine/core/Widget.h"
#include "engine/gui/GuiDraw.h"
#include "engine/io/DataManager.h"
#include "engine/script/Script.h"
#include "game/GameControlFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr int kDown = oxa::seButtonDown, kUp = oxa::seButtonUp, kMove = oxa::seMouseMove,
              kKey = oxa::seKeyDown;

// Most tests here drive the editor through these helpers, which hand each event its own pointer
// position and so need no real mouse. The decors they build are solid 40 x 40 squares, and the
// expected picks, bands and drags below follow from that size.
class Editor : public Level {
protected:
    void SetUp() override {
        Level::SetUp();
        SolidAtlas(u"grey", u"a", 40, 40); // decors ";grey;a": 40 x 40 around their centre
        // The sheet holds 4 frames, which is what makes road tiles 0 to 3 valid and 4 the first
        // one refused further down.
        SolidAtlas(u"road00", u"base", 256, 64, 4);
        level->SetEditorMode(true);
    }
    cSceneEditor& Ed() { return level->Editor(); }
    // The kind is widened one char at a time, so it must be plain ASCII. The layer matters as much
    // as the position: an object put in layers 0 to 4 cannot be picked until that layer is
    // unlocked.
    cObject* Make(uint32_t mask, const char* kind, float x, float y, int layer) {
        cObject* o = level->CreateObject(mask);
        o->SetKind(cString(std::u16string(kind, kind + std::strlen(kind)).c_str()));
        o->SetPosXY(x, y);
        o->SetLayer(layer);
        return o;
    }
    // The square reaches 20 to each side, so a decor at (310, 300) covers x from 290 to 330 and y
    // from 280 to 320.
    cObject* Decor(float x, float y, int layer) { return Make(OBJ_DECOR, ";grey;a", x, y, layer); }
    // Goes straight to the editor's OnInput instead of through the level's OnEvent, so the
    // position is exactly the one given and ctrl needs no key held.
    void Input(int kind, int value, float x, float y, bool ctrl = false) {
        Ed().OnInput(kind, value, vec2{x, y}, ctrl);
    }
    void Click(float x, float y) {
        Input(kDown, 0, x, y);
        Input(kUp, 0, x, y);
    }
    // The start must lie on empty ground, because a press on a pickable object selects it for
    // dragging and no band opens.
    void Band(float x0, float y0, float x1, float y1) {
        Input(kDown, 0, x0, y0);
        Input(kMove, 0, x1, y1);
        Input(kUp, 0, x1, y1);
    }
    void Key(int key, bool ctrl = false) { Input(kKey, key, 0.0f, 0.0f, ctrl); }
};

TEST_F(Editor, ClickPicksTheFirstInLayerAndListOrderAndKeepsASelectionForDragging) {
    cObject* upper = Decor(300.0f, 300.0f, 7);
    cObject* first = Decor(310.0f, 300.0f, 6);
    cObject* second = Decor(305.0f, 300.0f, 6);
    // All three cover x = 305: upper from 280 to 320, first from 290 to 330, second from 285 to
    // 325. Layer 6 is searched before layer 7, and within layer 6 the object created earlier wins,
    // so the answer is first.
    Click(305.0f, 300.0f);
    ASSERT_EQ(Ed().GetSelection(), std::vector<cObject*>{first});

    // Two selected; a press on either keeps both and drags them by the pointer's change.
    Ed().Selection() = {second, upper};
    // The unselected first also covers x = 300 and would win a fresh pick, so this press shows
    // that a selected object under the pointer takes precedence over the picking order.
    Input(kDown, 0, 300.0f, 300.0f);
    Input(kMove, 0, 330.0f, 290.0f);
    // Each move must add just the change since the previous one: 30 and then 10 give 40, so upper
    // goes from 300 to 340. Adding the distance from the press every time would give 70.
    Input(kMove, 0, 340.0f, 290.0f);
    Input(kUp, 0, 340.0f, 290.0f);
    EXPECT_EQ(Ed().GetSelection(), (std::vector<cObject*>{second, upper}));
    EXPECT_EQ(upper->GetPos(), (vec2{340.0f, 290.0f}));
    EXPECT_EQ(second->GetPos(), (vec2{345.0f, 290.0f}));
    EXPECT_EQ(first->GetPos(), (vec2{310.0f, 300.0f}));

    // Only strictly inside: the left edge of the unmoved one picks nothing.
    Click(290.0f, 300.0f);
    // The left edge of first is 310 - 20 = 290. The other two now begin at 320 and 325, so nothing
    // else can answer this click or the one at 291.
    EXPECT_TRUE(Ed().GetSelection().empty());
    Click(291.0f, 300.0f);
    EXPECT_EQ(Ed().GetSelection(), std::vector<cObject*>{first});
}

TEST_F(Editor, LockedLayersRoadsAndTheLockMaskAreNeverPicked) {
    Bytes b = Header("777");
    Road(b);
    Load(b);
    std::vector<cObject*> low;
    // Layers 0 to 4 are locked from the start, and layer 5 is the lowest open one. All these
    // objects share one spot, so position cannot explain a missing pick.
    for (int layer = 0; layer < 5; ++layer)
        low.push_back(Decor(100.0f, 64.0f, layer));
    cObject* open = Decor(100.0f, 64.0f, 5);
    cObject* worker = Make(OBJ_WORKER, "in_base", 100.0f, 64.0f, 6);
    std::vector<cObject*> all;
    // An all-zero rectangle stands for the whole scene, not for an empty area at the origin.
    level->PickInRect(all, QuadRect{0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(std::count(all.begin(), all.end(), open), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), worker), 1);
    for (cObject* o : low)
        EXPECT_EQ(std::count(all.begin(), all.end(), o), 0) << "layer " << o->GetLayer();
    EXPECT_EQ(std::count(all.begin(), all.end(), level->GetRoad()), 0);

    // The two settings work in opposite directions: the mask takes the worker out although its
    // layer 6 is open, and clearing the lock of layer 2 lets one low decor in.
    level->SetEditorLockMask(OBJ_WORKER);
    level->SetLayerPickLock(2, false);
    level->PickAtPoint(all, vec2{100.0f, 64.0f});
    // The vector still held the earlier results, so equality also requires PickAtPoint to replace
    // its contents rather than append to them. Lower layers come first.
    EXPECT_EQ(all, (std::vector<cObject*>{low[2], open}));
    // Ctrl+A selects every pickable object, as the all-zero rectangle does.
    Key(65, true);
    EXPECT_EQ(Ed().GetSelection(), (std::vector<cObject*>{low[2], open}));
}

TEST_F(Editor, RubberBandSelectsTheSameWhicheverWayItIsDragged) {
    cObject* a = Decor(200.0f, 200.0f, 5);
    cObject* b = Decor(260.0f, 240.0f, 6);
    Decor(600.0f, 600.0f, 5);
    // Touching is enough. Decor a (180 to 220 on both axes) lies wholly inside, while b starts at
    // (240, 220) and shares just a 10 x 10 corner with a band that ends at (250, 230). The decor
    // at (600, 600) is the one that must stay out.
    Band(150.0f, 150.0f, 250.0f, 230.0f);
    const std::vector<cObject*> forwards = Ed().GetSelection();
    EXPECT_FALSE(Ed().IsBandActive());
    Band(250.0f, 230.0f, 150.0f, 150.0f);
    EXPECT_EQ(Ed().GetSelection(), forwards);
    EXPECT_EQ(forwards, (std::vector<cObject*>{a, b}));
    // The band is kept with its corner at the smaller coordinates even when dragged backwards:
    // from (250, 230) to (150, 150) gives x = 150 and h = 230 - 150 = 80, not a negative height.
    EXPECT_EQ(Ed().GetBand().x, 150.0f);
    EXPECT_EQ(Ed().GetBand().h, 80.0f);
}

TEST_F(Editor, KeysMoveTurnFlagMirrorAndLayerTheSelection) {
    // Each row holds the whole expected state after one key, so a key that also changes something
    // it should leave alone fails its row.
    struct Case {
        int key;
        bool ctrl;
        vec2 pos;
        float angle;
        uint32_t flags;
        bool mirror;
    };
    const float turn = cSceneEditor::kFineTurn, right = cSceneEditor::kRightTurn;
    // Arrows move by 1, or by 10 with ctrl, and the up key (38) raises y. The flags start at 0x5
    // so that both clearing and adding show: ctrl+0 empties them, ctrl+2 adds bit 1 (0x5 to 0x7)
    // and ctrl+4 adds bit 3 (0x5 to 0xD), so digit n stands for bit n - 1.
    const Case cases[] = {
        {37, false, {99.0f, 100.0f}, 0.0f, 0x5, false},    {39, true, {110.0f, 100.0f}, 0.0f, 0x5, false},
        {38, false, {100.0f, 101.0f}, 0.0f, 0x5, false},   {40, true, {100.0f, 90.0f}, 0.0f, 0x5, false},
        {188, false, {100.0f, 100.0f}, turn, 0x5, false},  {188, true, {100.0f, 100.0f}, right, 0x5, false},
        {190, false, {100.0f, 100.0f}, -turn, 0x5, false}, {190, true, {100.0f, 100.0f}, -right, 0x5, false},
        {48, true, {100.0f, 100.0f}, 0.0f, 0x0, false},    {50, true, {100.0f, 100.0f}, 0.0f, 0x7, false},
        {52, true, {100.0f, 100.0f}, 0.0f, 0xD, false},    {77, false, {100.0f, 100.0f}, 0.0f, 0x5, true},
    };
    for (const Case& c : cases) {
        // A new decor for every row keeps one key's move, turn or flags out of the next row's
        // expectations.
        level->Clear();
        cObject* o = Decor(100.0f, 100.0f, 5);
        o->SetEditorFlags(0x5);
        Ed().Selection() = {o};
        Key(c.key, c.ctrl);
        EXPECT_EQ(o->GetPos(), c.pos) << "key " << c.key << (c.ctrl ? " ctrl" : "");
        EXPECT_NEAR(o->GetAngle(), c.angle, 1e-6) << "key " << c.key;
        EXPECT_EQ(o->GetEditorFlags(), c.flags) << "key " << c.key;
        EXPECT_EQ(o->IsMirrored(), c.mirror) << "key " << c.key;
        // With ctrl held the digits change flags and must leave the layer alone; without it they
        // set the layer, as the next test shows.
        EXPECT_EQ(o->GetLayer(), 5) << "key " << c.key;
    }
}

TEST_F(Editor, DigitsLayerAllButWorkersAndEqualsAndMinusReorderTheLayer) {
    cObject* a = Decor(100.0f, 100.0f, 7);
    cObject* worker = Make(OBJ_WORKER, "in_base", 100.0f, 100.0f, 6);
    cObject* b = Decor(100.0f, 100.0f, 8);
    Ed().Selection() = {a, worker, b};
    // Key 53 is the digit 5. The worker sits between the two decors in the selection, so skipping
    // it must not stop the loop before b.
    Key(53);
    EXPECT_EQ(a->GetLayer(), 5);
    EXPECT_EQ(b->GetLayer(), 5);
    EXPECT_EQ(worker->GetLayer(), 6);

    // Created after the digit key, so layer 5 already holds a and b when c joins it. Equals then
    // puts a last, and minus puts c first.
    cObject* c = Decor(100.0f, 100.0f, 5);
    Ed().Selection() = {a};
    Key(187);
    EXPECT_EQ(level->GetLayer(5), (std::vector<cObject*>{b, c, a}));
    Ed().Selection() = {c};
    Key(189);
    EXPECT_EQ(level->GetLayer(5), (std::vector<cObject*>{c, b, a}));
}

TEST_F(Editor, ACopyAndThreePastesPlaceCopiesTenApartWithNewIds) {
    cObject* a = Decor(100.0f, 200.0f, 5);
    cObject* w = Make(OBJ_WORKER, "in_barrier", 300.0f, 250.0f, 6);
    // Fixing the counter makes the ids predictable: two objects per paste take 40 and 41, then 42
    // and 43, then 44 and 45, which leaves 46 as the next.
    level->SetNextObjectId(40);
    Ed().Selection() = {a, w};
    Key(67, true);
    for (int i = 1; i <= 3; ++i) {
        Key(86, true);
        const std::vector<cObject*>& pasted = Ed().GetSelection();
        ASSERT_EQ(pasted.size(), 2u);
        // The offset grows with each paste and is measured from the copied originals, although
        // each paste selects its own copies. The third paste puts the decor from (100, 200) at
        // (130, 230).
        const float d = 10.0f * static_cast<float>(i);
        EXPECT_EQ(pasted[0]->GetPos(), (vec2{100.0f + d, 200.0f + d}));
        EXPECT_EQ(pasted[1]->GetPos(), (vec2{300.0f + d, 250.0f + d}));
        EXPECT_EQ(pasted[0]->GetKind(), u";grey;a");
        EXPECT_TRUE(pasted[1]->IsKindOf(OBJ_WORKER));
        EXPECT_EQ(pasted[1]->GetKind(), u"in_barrier");
        EXPECT_EQ(pasted[0]->GetId(), static_cast<uint32_t>(40 + 2 * (i - 1)));
    }
    EXPECT_EQ(level->GetNextObjectId(), 46);
    // A new copy starts again at (10, 10).
    Ed().Selection() = {a};
    Key(67, true);
    // The three earlier pastes had reached an offset of 30. Going on from there would give (140,
    // 240) instead of (110, 210).
    Key(86, true);
    EXPECT_EQ(Ed().GetSelection()[0]->GetPos(), (vec2{110.0f, 210.0f}));
}

TEST_F(Editor, ToolPlacesAnObjectAndDeleteAndButtonTwoEmptyTheSelection) {
    level->SetNextObjectId(12);
    level->OnEditorCommand(OBJ_BARRIER, cString(u"tree00"), 1);
    Input(kDown, 0, 400.0f, 300.0f);
    // The press both creates the tree and selects it, so the same stroke can drag it: placed at x
    // = 400, it ends at 410.
    Input(kMove, 0, 410.0f, 300.0f);
    Input(kUp, 0, 410.0f, 300.0f);
    ASSERT_EQ(Ed().GetSelection().size(), 1u);
    cObject* tree = Ed().GetSelection()[0];
    EXPECT_TRUE(tree->IsKindOf(OBJ_BARRIER));
    EXPECT_EQ(tree->GetKind(), u"tree00");
    EXPECT_EQ(tree->GetId(), 12u);
    EXPECT_EQ(tree->GetPos(), (vec2{410.0f, 300.0f}));
    Key(46);
    EXPECT_TRUE(Ed().GetSelection().empty());
    // The object is still read after Delete, which sets its state to 0 and hides it from
    // FindObjects rather than freeing it on the spot.
    EXPECT_EQ(tree->GetState(), 0);
    std::vector<cObject*> trees;
    EXPECT_EQ(level->FindObjects(trees, OBJ_BARRIER, -1), 0);

    // Button 2 drops the tool: a press then picks or bands instead of placing.
    Input(kDown, 2, 0.0f, 0.0f);
    EXPECT_EQ(Ed().GetToolMask(), 0u);
    Click(400.0f, 300.0f);
    EXPECT_EQ(level->FindObjects(trees, OBJ_BARRIER, -1), 0);
}

TEST_F(Editor, RoadCellsAreLaidMovedAndRemovedAndRoutesFollowThem) {
    Bytes b = Header("777");
    Road(b, {64.0f, 128.0f, 192.0f});
    b.U32(OBJ_BASE).Common(20, 64.0f, 150.0f, 9, "base00");
    Load(b);
    cRoad* road = level->GetRoad();
    ASSERT_NE(road, nullptr);
    cObject* base = level->GetBase();
    cObject* far = Decor(320.0f, 64.0f, 5);
    curve<vec2> route;
    // From the base's cell to the last cell laid (the graph rebuilds itself after the edits).
    const auto reachesLast = [&] {
        // Worked out anew on each call because the edits change the count: with 5 cells the last
        // index is 4, and after one removal it is 3.
        const int last = road->GetGraph().GetCellCount() - 1;
        return road->FindPath(route, road->NearestCellToObject(base), last) == last;
    };

    level->OnEditorCommand(OBJ_ROAD, cString(u"2"), 3);
    EXPECT_TRUE(Ed().IsRoadMode());
    EXPECT_EQ(Ed().GetToolName(), u"2");
    Input(kDown, 0, 250.0f, 100.0f);
    // The pointer travels (6, -36) from (250, 100), so the cell lands at (256, 64), exactly one
    // 64-unit step after the cell at 192. Next to its neighbour it can join the road.
    Input(kMove, 0, 256.0f, 64.0f); // dragged next to the last cell
    Input(kUp, 0, 256.0f, 64.0f);
    ASSERT_EQ(road->GetGraph().GetCellCount(), 4);
    EXPECT_EQ(road->GetCellCentre(3), (vec2{256.0f, 64.0f}));
    EXPECT_EQ(road->GetGraph().GetCell(3)->tile, 2);
    // One more where the target stands: a press of the tool replaces the selected cells, so
    // the tool is dropped and taken again first.
    Input(kDown, 2, 0.0f, 0.0f);
    level->OnEditorCommand(OBJ_ROAD, cString(u"2"), 3);
    Input(kDown, 0, 320.0f, 64.0f);
    Input(kUp, 0, 320.0f, 64.0f);
    EXPECT_TRUE(reachesLast());
    EXPECT_TRUE(level->FindPath(route, base, far));

    // Removing the middle cell cuts the road and empties the cell selection (indexes moved).
    Input(kDown, 2, 0.0f, 0.0f);
    ASSERT_TRUE(Ed().IsRoadMode()); // dropping the tool keeps road mode
    // With the tool dropped but road mode on, a click selects cells instead of objects. Cell 1 is
    // the one at x = 128.
    Click(128.0f, 64.0f);
    ASSERT_EQ(Ed().GetSelectedCells(), std::vector<int>{1});
    Key(46);
    EXPECT_TRUE(Ed().GetSelectedCells().empty());
    // Five cells less one. The cells at 64 and 192 are now 128 apart, twice the normal step, so
    // the base's end of the road no longer connects with the far end.
    EXPECT_EQ(road->GetGraph().GetCellCount(), 4);
    EXPECT_FALSE(reachesLast());
    EXPECT_FALSE(level->FindPath(route, base, far));
}

TEST_F(Editor, RoadTilesOutsideTheSpritesFramesAreRefused) {
    Bytes b = Header("777");
    Road(b);
    Load(b);
    // The tool name must be a whole number that names a frame of the road sprite. Tried here are a
    // word, a negative number, the first index past the 4 frames, a larger one and no text. A
    // refusal must leave neither a tool nor road mode behind.
    for (const char16_t* refused : {u"second", u"-1", u"4", u"8", u""}) {
        level->OnEditorCommand(OBJ_ROAD, cString(refused), 0);
        EXPECT_EQ(Ed().GetToolMask(), 0u) << Narrow(std::u16string(refused));
        EXPECT_FALSE(Ed().IsRoadMode()) << Narrow(std::u16string(refused));
    }
    // The highest valid tile, which pins the bound from the inside as "4" does from the outside.
    level->OnEditorCommand(OBJ_ROAD, cString(u"3"), 4);
    EXPECT_EQ(Ed().GetToolMask(), static_cast<uint32_t>(OBJ_ROAD));
    // Another palette entry leaves road mode.
    level->OnEditorCommand(OBJ_ITEM, cString(u"wood"), 2);
    EXPECT_FALSE(Ed().IsRoadMode());
    EXPECT_EQ(Ed().GetToolName(), u"wood");
}

TEST_F(Editor, EditorModeComesFromLuaAndTheSceneStepsWithoutRules) {
    level->SetEditorMode(false);
    ASSERT_TRUE(PublishGameControls());
    // The Lua function returns 0 for a known scene and 1 for an unknown name. A failed assert
    // raises an error in the script, so the 0 from RunScriptBuffer covers both checks.
    EXPECT_EQ(RunScriptBuffer(
                  cString(u"assert(editorMode('level', true) == 0) assert(editorMode('x', true) == 1)")),
              0);
    EXPECT_TRUE(level->IsEditorMode());
    EXPECT_EQ(RunScriptBuffer(cString(u"editorMode('level', false)")), 0);
    EXPECT_FALSE(level->IsEditorMode());
    // The switch also accepts a number as true, not just a boolean.
    EXPECT_EQ(RunScriptBuffer(cString(u"editorMode('level', 1)")), 0);
    EXPECT_TRUE(level->IsEditorMode());

    // In the mode input edits instead of ordering, and a step runs no clock.
    Bytes b = Header("030");
    Road(b);
    b.U32(OBJ_BASE).Common(20, 64.0f, 150.0f, 9, "base00");
    Load(b);
    // The level is put into play on purpose: outside that state a clock standing still would prove
    // nothing about the editor mode.
    level->SetState(eLevelState::Playing);
    const float left = level->GetTimeLeft();
    level->Update(1.0f);
    level->Tick();
    EXPECT_EQ(level->GetTimeLeft(), left);
    level->OnEditorCommand(OBJ_ITEM, cString(u"food"), 1);
    // This press goes through the level's own event path, unlike the Input helper, to prove that
    // the mode routes it to the editor. The pointer's place is not set here, so the test counts
    // the items and does not check a position.
    level->OnEvent(kDown, 0);
    std::vector<cObject*> food;
    EXPECT_EQ(level->FindObjects(food, OBJ_ITEM, -1), 1);
}

// The level files on disk: read back through the level scene, named by buffer order, kept whole
// when one of them cannot be written.
class EditorSave : public Editor {
protected:
    std::string Folder() const { return Posix("data/level"); }
    void WriteLevel(const std::string& name, const Bytes& b) {
        std::filesystem::create_directories(Folder());
        // Binary mode keeps the bytes exact, since text mode may translate line ends on some
        // platforms.
        std::ofstream(Folder() + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.b.data()), static_cast<std::streamsize>(b.b.size()));
    }
    // A file that cannot be opened reads as an empty string, not as an error.
    std::string Read(const std::string& name) const {
        std::ifstream in(Folder() + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Levels made here differ in their name alone, which is how the tests tell which level ended
    // up in which file.
    Bytes LevelBytes(const char* name) {
        Bytes b = Header(name);
        Road(b);
        b.U32(OBJ_BASE).Common(20, 64.0f, 150.0f, 9, "base00");
        return b;
    }
};

TEST_F(EditorSave, AnEditedLevelSavedReadsBackEqualInBufferOrder) {
    WriteLevel("level000.lvl", LevelBytes("001"));
    WriteLevel("level001.lvl", LevelBytes("002"));
    ASSERT_EQ(garden->LoadLevels(), 2);
    // Index 1 is the level named "002", so the stone placed below belongs to it. After the step
    // back to "001" and the move down, the order is "002", "001", and saving must write "002" with
    // its stone to level000.lvl.
    garden->SelectLevel(1);
    level->OnEditorCommand(OBJ_BARRIER, cString(u"stone00"), 2);
    Input(kDown, 0, 500.0f, 500.0f);
    Input(kUp, 0, 500.0f, 500.0f);
    level->OnEditorCommand(0, cString(u"_prev"), 0); // stored before it goes
    garden->MoveLevelDown();                         // "001" now second
    Key(83, true);

    cBitStream second;
    ASSERT_EQ(cDataManager::ReadBinaryFile(P("data/level/level001.lvl"), &second), 0);
    // Compares the file's bytes with the buffer itself, before loading could hide a difference.
    EXPECT_EQ(Of(second), Of(*garden->GetLevelBuffer(1)));
    level->LoadLevel(second);
    EXPECT_EQ(level->GetLevelName(), u"001");
    cBitStream first;
    ASSERT_EQ(cDataManager::ReadBinaryFile(P("data/level/level000.lvl"), &first), 0);
    level->LoadLevel(first);
    EXPECT_EQ(level->GetLevelName(), u"002");
    std::vector<cObject*> stones;
    ASSERT_EQ(level->FindObjects(stones, OBJ_BARRIER, -1), 1);
    EXPECT_EQ(stones[0]->GetPos(), (vec2{500.0f, 500.0f}));
    cBitStream again;
    // Saving the level just loaded must give back the same bytes, so nothing is lost or reordered
    // on the way through the scene.
    level->SaveLevel(again);
    EXPECT_EQ(Of(again), Of(*garden->GetLevelBuffer(0)));
}

TEST_F(EditorSave, AFailingWriteKeepsEveryOldFileAndIsReported) {
    {
        // No buffer to store the level in: not an empty set reported as saved.
        cRecordingLog log;
        // No levels have been loaded at this point, so the garden has no buffer for the scene.
        EXPECT_FALSE(Ed().Save());
        EXPECT_TRUE(Reported(log, u"cSceneEditor::Save",
                             u"Not saved: the level has no level buffer. The old files are kept."));
    }
    WriteLevel("level000.lvl", LevelBytes("001"));
    WriteLevel("level001.lvl", LevelBytes("002"));
    ASSERT_EQ(garden->LoadLevels(), 2);
    garden->SelectLevel(0);
    // Makes the level differ from its file. Without an edit, a save that did replace the file
    // could pass the comparison below.
    Decor(100.0f, 100.0f, 5);
    const std::string old0 = Read("level000.lvl"), old1 = Read("level001.lvl");
    // The second file's temporary cannot be made: nothing may be replaced.
    std::filesystem::create_directories(Folder() + "/level001.lvl.tmp");
    cRecordingLog log;
    EXPECT_FALSE(Ed().Save());
    // Nothing blocks the first file's own temporary, so its old content shows that replacing waits
    // until every temporary has been written.
    EXPECT_EQ(Read("level000.lvl"), old0);
    EXPECT_EQ(Read("level001.lvl"), old1);
    EXPECT_TRUE(Reported(log, u"cSceneEditor::Save", u"Not saved: the level files. The old files are kept."));
}

// Fixture for the scenes that each keep a single file of their own. The map is emptied before the
// garden is deleted, and the base fixture is taken down last.
class EditorMap : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        garden = new cGarden;
        map = new cMapWidget; // the application core owns the scene
        std::filesystem::create_directories(Posix("data/level"));
        map->SetEditorMode(true);
    }
    void TearDown() override {
        map->Clear();
        delete garden;
        GameFixture::TearDown();
    }
    // Bypasses the editor, so the level index is the caller's and not the next free one. The cast
    // relies on OBJ_POINT creating a cPoint.
    cPoint* Point(uint32_t level) {
        auto* p = static_cast<cPoint*>(map->CreateObject(OBJ_POINT));
        p->levelIndex = level;
        p->SetLayer(5);
        return p;
    }
    std::string FileText(const std::string& rel) const {
        std::ifstream in(Posix(rel), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    cGarden* garden = nullptr;
    cMapWidget* map = nullptr;
};

TEST_F(EditorMap, ANewPointTakesTheLevelAboveTheHighest) {
    map->OnEditorCommand(OBJ_POINT, cString(u"def"), 1);
    map->Editor().OnInput(kDown, 0, vec2{10.0f, 10.0f}, false);
    ASSERT_EQ(map->Editor().GetSelection().size(), 1u);
    // With no other point on the map the numbering starts at 0.
    EXPECT_EQ(static_cast<cPoint*>(map->Editor().GetSelection()[0])->levelIndex, 0u);
    Point(49);
    // Added after 49 so that the highest index is neither the latest nor the count: the next point
    // must get 49 + 1 = 50, not 8 or 3.
    Point(7);
    map->Editor().OnInput(kDown, 0, vec2{20.0f, 10.0f}, false);
    EXPECT_EQ(static_cast<cPoint*>(map->Editor().GetSelection()[0])->levelIndex, 50u);
}

TEST_F(EditorMap, SceneFilesAreReplacedWholeOrKeptAndTheFailureIsReported) {
    // One row per scene, so both go through the same steps. The save and load calls are wrapped in
    // functions because the scene itself is held as a plain cBaseWidget.
    struct Case {
        const char* file;
        const char16_t* sender;
        cBaseWidget* scene;
        std::function<bool()> save, load;
        uint32_t mask;
    };
    auto* achieve = new cAchieveWidget; // the application core owns the scene
    const Case cases[] = {
        {"data/level/map.lvx", u"cMapWidget::SaveLevel", map, [&] { return map->SaveLevel(); },
         [&] { return map->LoadLevel(); }, OBJ_POINT},
        {"data/level/achieve.lvx", u"cAchieveWidget::SaveLevel", achieve,
         [&] { return achieve->SaveLevel(); }, [&] { return achieve->LoadLevel(); }, OBJ_ACHIEVE},
    };
    for (const Case& c : cases) {
        cObject* o = c.scene->CreateObject(c.mask);
        o->SetPosXY(40.0f, 50.0f);
        o->SetLayer(5);
        ASSERT_TRUE(c.save()) << c.file;
        const std::string saved = FileText(c.file);
        // Emptied first, so the object found afterwards can only have come from the file.
        c.scene->Clear();
        ASSERT_TRUE(c.load()) << c.file;
        ASSERT_EQ(c.scene->GetLayer(5).size(), 1u) << c.file;
        EXPECT_EQ(c.scene->GetLayer(5)[0]->GetPos(), (vec2{40.0f, 50.0f})) << c.file;

        // A second object makes the scene differ from the saved file, so an unchanged file really
        // means that it was not rewritten.
        c.scene->CreateObject(c.mask)->SetLayer(5);
        std::filesystem::create_directories(Posix(std::string(c.file) + ".tmp"));
        cRecordingLog log;
        EXPECT_FALSE(c.save()) << c.file;
        EXPECT_EQ(FileText(c.file), saved) << c.file;
        bool reported = false;
        // The sender must match exactly, but the text just has to begin with "Not saved", which
        // leaves the rest of the wording free.
        for (const auto& e : log.entries)
            reported = reported || (e.sender == c.sender && e.text.find(u"Not saved") == 0);
        EXPECT_TRUE(reported) << c.file;
    }
    // TearDown empties just the map, so this scene is emptied here.
    achieve->Clear();
}

} // namespace
