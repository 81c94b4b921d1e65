/*
 * Puts a road graph into the world as an object that can be drawn, edited, loaded and saved.
 * Cells, their links and their occupants all live in m_graph, and most methods here pass straight
 * through to it, adding null tests or turning an object into a position and radius. Load and Save
 * must agree on the order of fields. After loading, the links are not built until BuildGraph is
 * called or a path search needs them.
 */
#include "world/Road.h"

#include "world/GameHost.h"
#include "world/Geometry.h"
#include "world/ObjectHost.h"

#include "engine/base/Log.h"
#include "engine/io/BitStream.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Tile, centre x, centre y and angle take 4 bytes each in the level record.
constexpr int kCellRecordBytes = 16;

// Circles of the editor overlay: filled, 32 segments, untextured.
void Circle(cSpriteBatch& batch, const vec2& centre, float radius, uint32_t colour) {
    DrawSector(batch, TextureHandle(), centre.x, centre.y, radius, 0.0f, 6.2831855f, 32, {0, 0, 1, 1},
               colour);
}

} // namespace

cRoad::cRoad(cObjectHost* owner) : cObject(owner) {
    m_state = static_cast<int>(eRoadState::Laid);
    AddAnimation(cString(u"base"), cString(u"road00"), cString(u"base"));
    PlayAnimation(cString(u"base"), cFrameStepper::Stopped, true);
}

void cRoad::Draw() {
    cSpriteBatch* batch = GameHost().GetSpriteBatch();
    if (batch == nullptr || !m_current.texture)
        return;
    // A road without an owner skips this test and is drawn; so is one whose level has no
    // background.
    if (m_owner != nullptr && !m_owner->IsEditorMode()) {
        const cObject* back = m_owner->GetBackground();
        if (back != nullptr && !(back->GetKind() == u"back_def"))
            return;
    }
    // Cells are drawn in index order, so where two overlap the higher index lies on top. PickCell
    // searches from the end to match.
    for (int i = 0; i < m_graph.GetCellCount(); ++i) {
        const RoadCell* cell = m_graph.GetCell(i);
        // A tile the sprite has no frame for draws nothing.
        const FrameRect* frame = m_current.Frame(cell->tile);
        if (frame == nullptr)
            continue;
        DrawRotatedQuad(*batch, m_current.texture, cell->rect, cell->angle,
                        {frame->u, frame->v, frame->w, frame->h}, cell->colour);
    }
}

void cRoad::DrawEditorOverlay() {
    cSpriteBatch* batch = GameHost().GetSpriteBatch();
    if (batch == nullptr || m_owner == nullptr)
        return;
    EditorSelection selection;
    m_owner->GetEditorSelection(selection);
    // Outside road mode the overlay marks the cell nearest to each selected object. The cell count
    // is tested first because NearestCell answers 0 even for an empty graph.
    if (!selection.roadMode) {
        for (const cObject* object : selection.objects) {
            if (object != nullptr && m_graph.GetCellCount() > 0) {
                const int cell = m_graph.NearestCell(object->GetPos());
                Circle(*batch, m_graph.GetCellCentre(cell), HalfDiagonal(m_graph.GetCellRect(cell)),
                       0x80408040);
            }
        }
        return;
    }
    for (int index : selection.cells) {
        const RoadCell* cell = m_graph.GetCell(index);
        if (cell == nullptr)
            continue;
        const vec2 c = cell->Centre();
        // This is the touch rule of BuildGraph: half the longer sides added together must reach
        // the distance between the centres. Two 64 x 64 cells touch up to 64 units apart. Testing
        // the cells directly shows the right neighbours while cells are being moved, without
        // building the links.
        const float r = std::max(cell->rect.w, cell->rect.h) / 2.0f;
        int touched = 0;
        for (int other = 0; other < m_graph.GetCellCount(); ++other) {
            const RoadCell* o = m_graph.GetCell(other);
            if (other == index || r + std::max(o->rect.w, o->rect.h) / 2.0f < Distance(c, o->Centre()))
                continue;
            ++touched;
            Circle(*batch, o->Centre(), HalfDiagonal(o->rect), 0x20000000);
        }
        // The selected cell's colour tells how many cells touch it: none, one, two, or three and
        // more.
        const uint32_t colour = touched == 0   ? 0x20000000
                                : touched == 1 ? 0x4000FF00
                                : touched == 2 ? 0x40FFFF00
                                               : 0x80FF0000;
        Circle(*batch, c, HalfDiagonal(cell->rect), colour);
    }
}

// The common record is not read, as the road has its own, and the version plays no part.
bool cRoad::Load(cBitStream& stream, int) {
    m_graph.ClearCells();
    const uint32_t count = static_cast<uint32_t>(stream.ReadInt());
    for (uint32_t i = 0; i < count; ++i) {
        // The rest is measured again before each cell, so a wrong count cannot make the loop run
        // past the data. With a count of 1000 and 40 bytes left, two cells are read and the loop
        // stops at 8 bytes. The signed 64-bit type keeps the subtraction from wrapping.
        const int64_t left = (static_cast<int64_t>(stream.SizeBits()) - stream.ReadPosition()) / 8;
        if (left < kCellRecordBytes)
            break;
        const int32_t tile = stream.ReadInt();
        const float x = ReadFloat(stream);
        const float y = ReadFloat(stream);
        const float angle = ReadFloat(stream);
        // Cells heaped in one place are all each other's neighbours: the graph of a file's
        // million cells would never be built. The rest are read past, so the layer still reads.
        if (i < static_cast<uint32_t>(kMaxLoadedCells)) {
            m_graph.AddCell(tile, {x, y}, angle);
        } else if (i == static_cast<uint32_t>(kMaxLoadedCells)) {
            // The warning comes once, at the first cell over the limit. The count is capped before
            // the cast so that a huge one does not print as negative.
            Log(eLogColor::Warning, u"cRoad::Load", u"Road of %i cells: only the first %i are kept",
                FormatArg(static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX))),
                FormatArg(kMaxLoadedCells));
        }
    }
    // The layer follows the last cell, which is why surplus cells must be read and not just
    // skipped by leaving the loop.
    SetLayer(stream.ReadInt());
    return true;
}

bool cRoad::Save(cBitStream& stream) const {
    stream.WriteInt(m_graph.GetCellCount());
    for (int i = 0; i < m_graph.GetCellCount(); ++i) {
        const RoadCell* cell = m_graph.GetCell(i);
        // The record holds the centre and not the corner, because AddCell rebuilds the rectangle
        // around a centre. The cell's size is not stored.
        const vec2 c = cell->Centre();
        stream.WriteInt(cell->tile);
        WriteFloat(stream, c.x);
        WriteFloat(stream, c.y);
        WriteFloat(stream, cell->angle);
    }
    stream.WriteInt(m_layer);
    return true;
}

int cRoad::AddCell(int32_t tile, const vec2& centre, float angle) {
    return m_graph.AddCell(tile, centre, angle);
}
void cRoad::RemoveCell(int index) {
    m_graph.RemoveCell(index);
}
void cRoad::RemoveCells(const std::vector<int>& indexes) {
    m_graph.RemoveCells(indexes);
}
void cRoad::ClearCells() {
    m_graph.ClearCells();
}
void cRoad::BuildGraph() {
    m_graph.BuildGraph();
}
// The answer is the cell where the way ends: the goal when it is free, the first occupied cell on
// the way, or the start when there is no route.
int cRoad::FindPath(curve<vec2>& route, int from, int to) {
    return m_graph.FindPath(route, from, to);
}
// A null object gives 0, which is also a valid cell index, so a caller that must tell the two
// apart has to test the object first.
int cRoad::NearestCellToObject(const cObject* object) const {
    return object ? m_graph.NearestCell(object->GetPos()) : 0;
}
int cRoad::NearestCell(const vec2& point) const {
    return m_graph.NearestCell(point);
}
void cRoad::SetCellCentre(int index, const vec2& centre) {
    m_graph.SetCellCentre(index, centre);
}
void cRoad::SetCellAngle(int index, float angle) {
    m_graph.SetCellAngle(index, angle);
}
void cRoad::MoveCell(int index, const vec2& offset) {
    m_graph.MoveCell(index, offset);
}
vec2 cRoad::GetCellCentre(int index) const {
    return m_graph.GetCellCentre(index);
}
QuadRect cRoad::GetCellRect(int index) const {
    return m_graph.GetCellRect(index);
}
float cRoad::GetCellAngle(int index) const {
    return m_graph.GetCellAngle(index);
}
bool cRoad::IsCellOccupied(int index) const {
    return m_graph.IsCellOccupied(index);
}
// Null is refused because a null occupant means a free cell. An object with 30 x 40 bounds has a
// radius of 25 and reaches a 64 x 64 cell whose centre is up to about 70 units away.
bool cRoad::OccupyCell(cObject* object) {
    if (object == nullptr)
        return false;
    return m_graph.OccupyNearest(object->GetPos(), HalfDiagonal(object->GetBounds()), object);
}
void cRoad::ReleaseCells(const cObject* object) {
    m_graph.ReleaseCells(object);
}
int cRoad::PickCell(std::vector<int>& out, const vec2& point) const {
    return m_graph.PickCell(out, point);
}
int cRoad::SelectCellsInRect(std::vector<int>& out, const QuadRect& rect) const {
    return m_graph.SelectCellsInRect(out, rect);
}
bool cRoad::IsPointInCells(const std::vector<int>& indexes, const vec2& point) const {
    return m_graph.IsPointInCells(indexes, point);
}
void cRoad::CopyCells(std::vector<RoadClip>& clipboard, const std::vector<int>& indexes) const {
    m_graph.CopyCells(clipboard, indexes);
}
// The clipboard is not const because each paste moves its entries on for the next one.
void cRoad::PasteCells(std::vector<RoadClip>& clipboard, std::vector<int>& out) {
    m_graph.PasteCells(clipboard, out);
}
