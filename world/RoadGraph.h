#pragma once
// cRoadGraph: the road record of a level, the square cells that units walk on and the graph
// that joins neighbouring cells, with the breadth-first search that turns a pair of cells into
// a route. cRoad (the world object) owns one and adds loading, drawing and the editor overlay.
//
// Cells are kept in order; a cell's index is its place in that order. Every cell is 64 x 64
// design units around its centre. Two cells are neighbours when their centres are no further
// apart than the sum of their half sizes (side by side, not diagonal). Each node's neighbours
// are kept in descending cell index, which decides between equally short paths.
//
// The graph is built on demand: any change of the cells marks it stale, and a search on a stale
// graph rebuilds it first, so no search reads nodes of cells that are gone.
//
// Occupants are plain references to world objects that block a cell (barriers); the graph never
// dereferences them. Main thread only.

#include "app/Vec2.h"
#include "engine/render/SpriteBatch.h"

#include <cstdint>
#include <vector>

class cObject;
template <typename T> class curve;

struct RoadCell {
    int32_t tile = 0;   // frame of the road sprite
    QuadRect rect;      // bottom-left corner and size
    float angle = 0.0f; // radians about the centre
    uint32_t colour = 0xFFFFFFFF;

    vec2 Centre() const { return {rect.x + rect.w / 2.0f, rect.y + rect.h / 2.0f}; }
};

// One cell as the editor's clipboard holds it.
struct RoadClip {
    int32_t tile = 0;
    vec2 centre;
    float angle = 0.0f;
};

class cRoadGraph {
public:
    static constexpr float kCellSize = 64.0f;
    static constexpr size_t kReserve = 128;

    cRoadGraph();

    int GetCellCount() const { return static_cast<int>(m_cells.size()); }
    // The cell at index; null out of range.
    const RoadCell* GetCell(int index) const;

    // Appends a 64 x 64 cell (white, free) around the centre; its index.
    int AddCell(int32_t tile, const vec2& centre, float angle);
    // Out-of-range indexes are ignored (RemoveCells skips them).
    void RemoveCell(int index);
    void RemoveCells(const std::vector<int>& indexes);
    void ClearCells();

    void SetCellCentre(int index, const vec2& centre);
    void SetCellAngle(int index, float angle);
    void MoveCell(int index, const vec2& offset);
    // (0, 0), an all-zero rectangle and 0 out of range.
    vec2 GetCellCentre(int index) const;
    QuadRect GetCellRect(int index) const;
    float GetCellAngle(int index) const;

    // False out of range.
    bool IsCellOccupied(int index) const;
    // The object that blocks the cell; null when free or out of range.
    cObject* GetCellOccupant(int index) const;
    // The nearest touched cell (centres no further apart than the two radii, each half a
    // diagonal) gets the occupant; false when none is touched.
    bool OccupyNearest(const vec2& position, float radius, cObject* occupant);
    void ReleaseCells(const cObject* occupant);
    // Puts the occupant (null: none) back on one cell, as a caller that borrowed it found it;
    // out of range is ignored.
    void SetCellOccupant(int index, cObject* occupant);

    // 0 with fewer than two cells; else the cell with the nearest centre, the lowest index on
    // a tie.
    int NearestCell(const vec2& point) const;

    // Editor picking; each empties its out list first and answers its length.
    int PickCell(std::vector<int>& out, const vec2& point) const;
    int SelectCellsInRect(std::vector<int>& out, const QuadRect& rect) const;
    bool IsPointInCells(const std::vector<int>& indexes, const vec2& point) const;
    void CopyCells(std::vector<RoadClip>& clipboard, const std::vector<int>& indexes) const;
    // Adds the clipboard's cells and moves every entry by (10, 10) for the next paste.
    void PasteCells(std::vector<RoadClip>& clipboard, std::vector<int>& out);

    // Rebuilds the adjacency from the cells.
    void BuildGraph();
    bool IsGraphCurrent() const { return !m_stale; }
    // Neighbours of a cell in list order (descending index), valid until the next change.
    const int* NeighboursBegin(int index) const;
    const int* NeighboursEnd(int index) const;

    // Searches from start to goal (cell indexes) over the current graph; true when the goal was
    // reached. With the filter on, occupied cells other than the goal are not entered.
    bool BreadthFirstSearch(int start, int goal, bool filter);
    // The search parent of a cell after a search, -1 for none.
    int GetParent(int index) const;

    // Clears the route and fills it with the centres of the path's free cells from the start
    // (parameters 0, 1, 2, ...), stopping before the occupied cell nearest to the start. Answers
    // that occupied cell's index, or to when none was met; from when there is no path (also when
    // from equals to or either index is out of range), leaving the route empty.
    int FindPath(curve<vec2>& route, int from, int to);

private:
    void Changed() { m_stale = true; }
    template <bool Filter> bool Search(int start, int goal);
    bool ValidIndex(int i) const { return i >= 0 && i < GetCellCount(); }

    std::vector<RoadCell> m_cells;
    // Each cell's occupant, apart from the cells: the search reads it for every node it meets.
    std::vector<cObject*> m_occupants;
    // Adjacency in compressed rows: neighbours of cell i are m_links[m_offsets[i] ..
    // m_offsets[i + 1]).
    std::vector<int> m_offsets;
    std::vector<int> m_links;
    std::vector<int> m_parents;
    std::vector<int> m_queue;
    std::vector<int> m_path;
    bool m_stale = true;
};
