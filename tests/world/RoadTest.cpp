// The road as a world object: its own level record, drawing by background and tile, the cell
// that a blocking object occupies, and the editor overlay's circles.

#include "tests/support/RecordingLog.h"
#include "tests/world/WorldSupport.h"

#include "world/Road.h"
#include "world/curves/NURBS.h"

#include "engine/io/BitStream.h"

#include <gtest/gtest.h>

namespace {

// Every test starts with one sheet of four 64 x 64 tiles, so tile n begins at u = n / 4. The sheet
// is registered before any road exists, and the test that needs it gone clears the registry
// itself.
class Roads : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        Atlas(u"road00", 256, 64);
        Area(u"base", 0, 0, 256, 64, 4, 1, 0.0f); // four tiles
    }
};

// A bare object that carries a kind from construction on, so a test can give the host a background
// without any picture files.
class Kinded : public cObject {
public:
    Kinded(cObjectHost* host, const char16_t* kind) : cObject(host) { SetKind(kind); }
};

TEST_F(Roads, RecordKeepsCellsAndRebuildsTheirRectangles) {
    cRoad* road = host.Add<cRoad>();
    EXPECT_EQ(road->GetState(), 2);
    road->AddCell(3, {100, 200}, 0.5f);
    road->AddCell(1, {164, 200}, 0.0f);
    road->MoveCell(1, {0.5f, 0}); // a moved cell keeps its size; its centre is what is stored
    road->SetLayer(2);
    cBitStream s;
    road->Save(s);
    // The count and the layer take 4 bytes each; a cell takes 16: its tile as an int, then x, y
    // and angle as floats. Two cells make 40 bytes.
    EXPECT_EQ(s.SizeBytes(), 8u + 16u * 2);

    cRoad* copy = host.Add<cRoad>();
    copy->AddCell(0, {0, 0}, 0); // loading replaces what was there
    // Hands the stream its own bytes again, so that Load reads them from the start.
    s.SetData(s.Data(), s.SizeBytes());
    copy->Load(s, 1);
    ASSERT_EQ(copy->GetGraph().GetCellCount(), 2);
    EXPECT_EQ(copy->GetGraph().GetCell(0)->tile, 3);
    EXPECT_EQ(copy->GetCellCentre(0), vec2(100, 200));
    EXPECT_EQ(copy->GetCellAngle(0), 0.5f);
    EXPECT_EQ(copy->GetCellCentre(1), vec2(164.5f, 200));
    const QuadRect r = copy->GetCellRect(1);
    // The rectangle isn't in the record; it is rebuilt around the centre, so x = 164.5 - 32.
    EXPECT_EQ(r.x, 132.5f);
    EXPECT_EQ(r.w, 64.0f);
    EXPECT_EQ(r.h, 64.0f);
    EXPECT_EQ(copy->GetLayer(), 2);
    // Loading only fills in the cells; until the graph is built again it does not count as
    // current.
    EXPECT_FALSE(copy->GetGraph().IsGraphCurrent());
}

TEST_F(Roads, CountBeyondTheStreamAddsOnlyTheCellsThere) {
    cBitStream s;
    // The count claims a million cells, but 36 bytes follow: two cells of 16 and the 4 of the
    // layer. The loader must stop after the second cell and still find the layer behind it.
    s.WriteInt(1000000);
    for (int i = 0; i < 2; ++i) {
        s.WriteInt(i);
        WriteFloat(s, 64.0f * static_cast<float>(i));
        WriteFloat(s, 0.0f);
        WriteFloat(s, 0.0f);
    }
    s.WriteInt(5); // the layer
    cRoad* road = host.Add<cRoad>();
    s.SetData(s.Data(), s.SizeBytes());
    road->Load(s, 2);
    EXPECT_EQ(road->GetGraph().GetCellCount(), 2);
    EXPECT_EQ(road->GetLayer(), 5);
    curve_NURBS<vec2> route;
    // Called straight after Load, with no BuildGraph in between. The cells lie 64 apart, so they
    // are neighbours and the route holds just their two centres.
    EXPECT_EQ(road->FindPath(route, 0, 1), 1);
    EXPECT_EQ(route.GetPointCount(), 2);
}

// A hostile file heaps a hundred thousand cells in one place, where every cell is every other's
// neighbour: the road keeps the first cells it may have, says so, reads on to its layer, and
// its graph is built.
TEST_F(Roads, CellsPastTheBoundAreReadPastWithAWarning) {
    // Must exist before Load, or the warning would not be recorded.
    cRecordingLog log;
    cBitStream s;
    const int heaped = 100000;
    s.WriteInt(heaped);
    for (int i = 0; i < heaped; ++i) {
        s.WriteInt(0);
        WriteFloat(s, 500.0f);
        WriteFloat(s, 400.0f);
        WriteFloat(s, 0.0f);
    }
    s.WriteInt(5);
    cRoad* road = host.Add<cRoad>();
    s.SetData(s.Data(), s.SizeBytes());
    road->Load(s, 2);
    EXPECT_EQ(road->GetGraph().GetCellCount(), cRoad::kMaxLoadedCells);
    EXPECT_EQ(road->GetLayer(), 5);
    // One warning for the whole load, not one for each dropped cell.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].text, u"Road of 100000 cells: only the first 4096 are kept");
    // With all cells in one place every pair is linked: 4096 cells make about 8.4 million pairs,
    // while 100000 would make about 5 billion.
    road->BuildGraph();
    EXPECT_TRUE(road->GetGraph().IsGraphCurrent());
}

TEST_F(Roads, DrawnOnlyWithoutAPictureBackground) {
    cRoad* road = host.Add<cRoad>();
    road->AddCell(2, {100, 100}, 0);
    road->AddCell(9, {164, 100}, 0); // no such tile: not drawn
    Kinded plain(&host, u"back_def");
    Kinded picture(&host, u"back_03");
    struct Case {
        const cObject* background;
        bool editor;
        int vertices;
    };
    // The one drawable cell gives two triangles, six vertices. A plain background lets the road
    // show, a picture one hides it, and the editor shows it regardless. The last case must draw,
    // because the checks after the loop read its vertices.
    for (const Case& c : {Case{nullptr, false, 6}, Case{&plain, false, 6}, Case{&picture, false, 0},
                          Case{&picture, true, 6}}) {
        host.background = c.background;
        host.editor = c.editor;
        ResetBatch();
        road->Draw();
        EXPECT_EQ(VertexCount(), c.vertices) << (c.background ? c.background->GetKind().ToUtf8() : "none");
    }
    // Tile 2 of four across the sheet.
    EXPECT_EQ(Vertices()[0].u, 0.5f);
    EXPECT_EQ(Vertices()[1].u, 0.75f);
    EXPECT_EQ(Vertices()[0].x, 68.0f);
}

TEST_F(Roads, WithoutTheRoadSpriteNothingIsDrawnAndEverythingElseWorks) {
    GetTextureInfoRegistry().clear();
    cRoad* road = host.Add<cRoad>();
    road->AddCell(0, {0, 0}, 0);
    road->AddCell(0, {64, 0}, 0);
    ResetBatch();
    road->Draw();
    EXPECT_EQ(VertexCount(), 0);
    curve_NURBS<vec2> route;
    EXPECT_EQ(road->FindPath(route, 1, 0), 0);
    EXPECT_EQ(route.GetPoint(0), vec2(64, 0));
}

TEST_F(Roads, ObjectOccupiesTheNearestCellItTouches) {
    Atlas(u"things", 64, 64);
    Area(u"stone", 0, 0, 40, 40, 1, 1, 0);
    cRoad* road = host.Add<cRoad>();
    for (int i = 0; i < 4; ++i)
        road->AddCell(0, {64.0f * static_cast<float>(i), 0}, 0);
    cObject* stone = host.Add<cObject>();
    ASSERT_TRUE(stone->AddAnimation(u"stone", u"things", u"stone"));
    // The object's size comes from the frame it plays: 40 x 40 gives the radius 20 * sqrt(2) =
    // 28.3. A cell's 45.3 is 32 * sqrt(2) in the same way.
    stone->PlayAnimation(u"stone", 0, true);
    stone->SetPos({140, 60}); // radius 28.3; cell 2 is 61.6 away, within 28.3 + 45.3
    // The reach is 73.6 in all; cell 3, 79.4 away, is already beyond it.
    EXPECT_TRUE(road->OccupyCell(stone));
    EXPECT_TRUE(road->IsCellOccupied(2));
    EXPECT_FALSE(road->IsCellOccupied(1));
    stone->SetPos({140, 200});
    EXPECT_FALSE(road->OccupyCell(stone));
    road->ReleaseCells(stone);
    EXPECT_FALSE(road->IsCellOccupied(2));
    // The nearest cell is found without any limit on distance, so cell 2 is the answer even where
    // occupying it failed.
    EXPECT_EQ(road->NearestCellToObject(stone), 2);
}

TEST_F(Roads, EditorOverlayColoursByTouchedCells) {
    cRoad* road = host.Add<cRoad>();
    road->AddCell(0, {0, 0}, 0);
    road->AddCell(0, {64, 0}, 0);
    road->AddCell(0, {128, 0}, 0);
    road->AddCell(0, {500, 0}, 0);
    host.selection.roadMode = true;
    struct Case {
        int cell;
        int others;
        uint32_t colour;
    };
    // Cells 64 apart touch and cells 128 apart don't, so cell 0 has one neighbour, cell 1 has two
    // and the far cell 3 none.
    for (const Case& c : {Case{3, 0, 0x20000000}, Case{0, 1, 0x4000FF00}, Case{1, 2, 0x40FFFF00}}) {
        host.selection.cells = {c.cell};
        ResetBatch();
        road->DrawEditorOverlay();
        const int perCircle = 32 * 3;
        ASSERT_EQ(VertexCount(), (c.others + 1) * perCircle) << c.cell;
        // The selected cell's own circle is the last one: for cell 1 it starts at vertex 2 * 96 =
        // 192.
        EXPECT_EQ(Vertices()[c.others * perCircle].colour, c.colour) << c.cell;
    }
    // Outside road mode the overlay goes by the selected objects instead of the selected cells.
    host.selection.roadMode = false;
    cObject* thing = host.Add<cObject>();
    thing->SetPos({130, 10});
    host.selection.objects = {thing};
    ResetBatch();
    road->DrawEditorOverlay();
    ASSERT_GT(VertexCount(), 0);
    EXPECT_EQ(Vertices()[0].colour, 0x80408040u);
}

} // namespace
