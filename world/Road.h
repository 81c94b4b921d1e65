#pragma once
// cRoad: the road network of a level as a world object (type mask 0x1). It owns the level's
// road cells and their graph (cRoadGraph), loads and saves them in a record of its own, and
// draws each cell as one tile of the road sprite "road00"/"base" (tile = frame). The level finds
// unit routes through FindPath; the editor edits cells through the operations below.
//
// Level record (replaces the common record): cell count u32, per cell tile u32 and centre x, y
// and angle f32, then layer u32: 8 + 16n bytes. Loading rebuilds every cell as 64 x 64 around
// its centre and leaves the graph to be built (a search builds a stale graph first).
// Roads are never clicked. Main thread only.

#include "world/Object.h"
#include "world/RoadGraph.h"

// A road is laid from its creation on.
enum class eRoadState : int { New = 0, Laid = 2 };

class cRoad : public cObject {
public:
    // State 2, the road sprite played stopped.
    explicit cRoad(cObjectHost* owner);

    void Update() override {}
    // Only in the editor, or when the level has no background or the background "back_def"
    // (other backgrounds carry the roads in their picture).
    void Draw() override;
    void DrawEditorOverlay() override;
    uint32_t GetTypeMask() const override { return OBJ_ROAD; }
    // A level's road keeps at most this many cells (ours have under 200); the rest of a
    // longer record is read past with a warning.
    static constexpr int kMaxLoadedCells = 4096;
    // A cell count beyond the stream's bytes adds only the cells that are there.
    bool Load(cBitStream& stream, int version) override;
    bool Save(cBitStream& stream) const override;

    virtual int AddCell(int32_t tile, const vec2& centre, float angle);
    virtual void RemoveCell(int index);
    virtual void RemoveCells(const std::vector<int>& indexes);
    virtual void ClearCells();
    virtual void BuildGraph();
    virtual int FindPath(curve<vec2>& route, int from, int to);
    virtual int NearestCellToObject(const cObject* object) const;
    virtual int NearestCell(const vec2& point) const;
    virtual void SetCellCentre(int index, const vec2& centre);
    virtual void SetCellAngle(int index, float angle);
    virtual void MoveCell(int index, const vec2& offset);
    virtual vec2 GetCellCentre(int index) const;
    virtual QuadRect GetCellRect(int index) const;
    virtual float GetCellAngle(int index) const;
    virtual bool IsCellOccupied(int index) const;
    // The nearest cell the object touches (its radius: half its bounds' diagonal) gets it.
    virtual bool OccupyCell(cObject* object);
    virtual void ReleaseCells(const cObject* object);
    virtual int PickCell(std::vector<int>& out, const vec2& point) const;
    virtual int SelectCellsInRect(std::vector<int>& out, const QuadRect& rect) const;
    virtual bool IsPointInCells(const std::vector<int>& indexes, const vec2& point) const;
    virtual void CopyCells(std::vector<RoadClip>& clipboard, const std::vector<int>& indexes) const;
    virtual void PasteCells(std::vector<RoadClip>& clipboard, std::vector<int>& out);

    const cRoadGraph& GetGraph() const { return m_graph; }
    cRoadGraph& GetGraph() { return m_graph; }

private:
    cRoadGraph m_graph;
};
