/*
 * Stores road cells and finds the shortest way between two of them, counted in cells, where cells
 * that touch are linked. Cells and occupants are parallel vectors, so each addition or removal
 * must change both. Edits that can alter links call Changed, and a search rebuilds the links first
 * when they are stale. FindPath runs the search, which leaves each reached cell's predecessor in
 * m_parents, and walks those back from the goal to write the route. A cell is known by its
 * position in the vector, so removing one renumbers those after it.
 */
#include "world/RoadGraph.h"

#include "world/Geometry.h"
#include "world/curves/Curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// False for NaN as well as for infinity in either coordinate.
bool IsFinite(const vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace

cRoadGraph::cRoadGraph() {
    m_cells.reserve(kReserve);
    m_occupants.reserve(kReserve);
    m_queue.reserve(kReserve);
}

// The pointer leads into the vector: adding or removing cells can invalidate it, so it should not
// be kept across edits.
const RoadCell* cRoadGraph::GetCell(int index) const {
    return ValidIndex(index) ? &m_cells[static_cast<size_t>(index)] : nullptr;
}

int cRoadGraph::AddCell(int32_t tile, const vec2& centre, float angle) {
    RoadCell cell;
    cell.tile = tile;
    // The rectangle is stored by its corner: a centre of (100, 100) and a size of 64 give a corner
    // at (68, 68).
    cell.rect = {centre.x - kCellSize / 2.0f, centre.y - kCellSize / 2.0f, kCellSize, kCellSize};
    cell.angle = angle;
    m_cells.push_back(cell);
    m_occupants.push_back(nullptr);
    Changed();
    return GetCellCount() - 1;
}

void cRoadGraph::RemoveCell(int index) {
    if (!ValidIndex(index))
        return;
    // Cells after this one move down by one, and their occupants with them, so indexes held
    // elsewhere no longer fit.
    m_cells.erase(m_cells.begin() + index);
    m_occupants.erase(m_occupants.begin() + index);
    Changed();
}

void cRoadGraph::RemoveCells(const std::vector<int>& indexes) {
    // Marking first and compacting afterwards keeps the given indexes valid throughout, which
    // erasing one at a time would not. Duplicates and invalid indexes do no harm: of cells 0 to 4,
    // removing {1, 3, 3} keeps 0, 2 and 4 as the new 0, 1 and 2.
    std::vector<bool> gone(m_cells.size(), false);
    for (int i : indexes) {
        if (ValidIndex(i))
            gone[static_cast<size_t>(i)] = true;
    }
    size_t kept = 0;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        if (!gone[i]) {
            m_cells[kept] = m_cells[i];
            m_occupants[kept++] = m_occupants[i];
        }
    }
    m_cells.resize(kept);
    m_occupants.resize(kept);
    Changed();
}

void cRoadGraph::ClearCells() {
    m_cells.clear();
    m_occupants.clear();
    Changed();
}

void cRoadGraph::SetCellCentre(int index, const vec2& centre) {
    if (!ValidIndex(index))
        return;
    QuadRect& r = m_cells[static_cast<size_t>(index)].rect;
    r.x = centre.x - r.w / 2.0f;
    r.y = centre.y - r.h / 2.0f;
    Changed();
}

// The neighbour rule does not look at the angle, so turning a cell leaves the links valid and
// Changed is not called.
void cRoadGraph::SetCellAngle(int index, float angle) {
    if (ValidIndex(index))
        m_cells[static_cast<size_t>(index)].angle = angle;
}

void cRoadGraph::MoveCell(int index, const vec2& offset) {
    if (!ValidIndex(index))
        return;
    QuadRect& r = m_cells[static_cast<size_t>(index)].rect;
    r.x += offset.x;
    r.y += offset.y;
    Changed();
}

vec2 cRoadGraph::GetCellCentre(int index) const {
    return ValidIndex(index) ? m_cells[static_cast<size_t>(index)].Centre() : vec2();
}

QuadRect cRoadGraph::GetCellRect(int index) const {
    return ValidIndex(index) ? m_cells[static_cast<size_t>(index)].rect : QuadRect();
}

float cRoadGraph::GetCellAngle(int index) const {
    return ValidIndex(index) ? m_cells[static_cast<size_t>(index)].angle : 0.0f;
}

bool cRoadGraph::IsCellOccupied(int index) const {
    return GetCellOccupant(index) != nullptr;
}

cObject* cRoadGraph::GetCellOccupant(int index) const {
    return ValidIndex(index) ? m_occupants[static_cast<size_t>(index)] : nullptr;
}

// Among the cells within reach the nearest gets the occupant, and the lower index wins a tie. An
// earlier occupant of that cell is replaced, and cells the object already holds elsewhere stay
// held until ReleaseCells.
bool cRoadGraph::OccupyNearest(const vec2& position, float radius, cObject* occupant) {
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < GetCellCount(); ++i) {
        const RoadCell& cell = m_cells[static_cast<size_t>(i)];
        const float d = Distance(position, cell.Centre());
        if (d <= radius + HalfDiagonal(cell.rect) && (best < 0 || d < bestDistance)) {
            best = i;
            bestDistance = d;
        }
    }
    if (best < 0)
        return false;
    m_occupants[static_cast<size_t>(best)] = occupant;
    return true;
}

void cRoadGraph::SetCellOccupant(int index, cObject* occupant) {
    if (ValidIndex(index))
        m_occupants[static_cast<size_t>(index)] = occupant;
}

// Clears each cell held by the object, since one object can hold several after repeated calls to
// OccupyNearest.
void cRoadGraph::ReleaseCells(const cObject* occupant) {
    for (cObject*& o : m_occupants) {
        if (o == occupant)
            o = nullptr;
    }
}

// With no cells or a single one the answer is 0, so an empty graph has to be recognised by its
// count.
int cRoadGraph::NearestCell(const vec2& point) const {
    const int count = GetCellCount();
    if (count < 2)
        return 0;
    // The first cell of the least distance after cell 0's, as a scan in order finds it (a NaN
    // distance of cell 0 keeps cell 0; other NaN distances are never taken), in four lanes of
    // cells 1, 5, 9, ...; 2, 6, 10, ... so that no comparison waits on the one before: the
    // earthquake's safety test asks for two cells a unit, and a level's compile one an object.
    constexpr int kLanes = 4;
    constexpr float kNone = std::numeric_limits<float>::infinity();
    float laneDistance[kLanes] = {kNone, kNone, kNone, kNone};
    int laneBest[kLanes] = {-1, -1, -1, -1};
    int i = 1;
    for (; i + kLanes <= count; i += kLanes) {
        for (int k = 0; k < kLanes; ++k) {
            const float d = LengthSquared(m_cells[static_cast<size_t>(i + k)].Centre() - point);
            // One flag drives both selections, so a lane's distance and index stay in step without
            // a branch. The strict comparison keeps the earliest cell of a lane on a tie.
            const bool nearer = d < laneDistance[k];
            laneDistance[k] = nearer ? d : laneDistance[k];
            laneBest[k] = nearer ? i + k : laneBest[k];
        }
    }
    // At most three cells are left, so k stays inside the lanes. With 7 cells the loop above takes
    // 1 to 4, and here cells 5 and 6 go to lanes 0 and 1, as the pattern requires.
    for (int k = 0; i < count; ++i, ++k) {
        const float d = LengthSquared(m_cells[static_cast<size_t>(i)].Centre() - point);
        if (d < laneDistance[k]) {
            laneDistance[k] = d;
            laneBest[k] = i;
        }
    }
    int best = 0;
    float bestDistance = LengthSquared(m_cells[0].Centre() - point);
    for (int k = 0; k < kLanes; ++k) {
        if (laneBest[k] < 0)
            continue;
        // Lanes are not in index order, so a tie has to be settled by index: if lane 0 holds cell
        // 5 and lane 1 holds cell 2 at the same distance, cell 2 wins. A NaN distance of cell 0
        // makes both comparisons false and keeps cell 0.
        if (laneDistance[k] < bestDistance || (laneDistance[k] == bestDistance && laneBest[k] < best)) {
            best = laneBest[k];
            bestDistance = laneDistance[k];
        }
    }
    return best;
}

int cRoadGraph::PickCell(std::vector<int>& out, const vec2& point) const {
    out.clear();
    // The search runs backwards and stops at the first hit, so the cell drawn on top is picked.
    // The result holds one index at most, and the test uses the rectangle without its angle.
    for (int i = GetCellCount() - 1; i >= 0; --i) {
        if (PointInRect(point, m_cells[static_cast<size_t>(i)].rect)) {
            out.push_back(i);
            break;
        }
    }
    return static_cast<int>(out.size());
}

int cRoadGraph::SelectCellsInRect(std::vector<int>& out, const QuadRect& rect) const {
    out.clear();
    for (int i = 0; i < GetCellCount(); ++i) {
        if (RectsOverlap(m_cells[static_cast<size_t>(i)].rect, rect))
            out.push_back(i);
    }
    return static_cast<int>(out.size());
}

bool cRoadGraph::IsPointInCells(const std::vector<int>& indexes, const vec2& point) const {
    for (int i : indexes) {
        if (ValidIndex(i) && PointInRect(point, m_cells[static_cast<size_t>(i)].rect))
            return true;
    }
    return false;
}

// Entries follow the order of the indexes, and invalid ones are left out. Occupants are not
// copied, so pasted cells start free.
void cRoadGraph::CopyCells(std::vector<RoadClip>& clipboard, const std::vector<int>& indexes) const {
    clipboard.clear();
    for (int i : indexes) {
        if (!ValidIndex(i))
            continue;
        const RoadCell& cell = m_cells[static_cast<size_t>(i)];
        clipboard.push_back({cell.tile, cell.Centre() + vec2(10.0f, 10.0f), cell.angle});
    }
}

void cRoadGraph::PasteCells(std::vector<RoadClip>& clipboard, std::vector<int>& out) {
    out.clear();
    for (RoadClip& clip : clipboard) {
        out.push_back(AddCell(clip.tile, clip.centre, clip.angle));
        // Moving the entry on keeps repeated pastes from covering each other: a cell copied at
        // (100, 100) is pasted at (110, 110), then at (120, 120).
        clip.centre += vec2(10.0f, 10.0f);
    }
}

void cRoadGraph::BuildGraph() {
    // The neighbour rule compares each pair once; sweeping the cells in order of their centre's
    // x finds every pair that can pass it without the quadratic scan. Rows are then sorted into
    // descending index, the order in which joining the pairs in index order leaves them.
    const int n = GetCellCount();
    std::vector<vec2> centres(static_cast<size_t>(n));
    std::vector<float> radii(static_cast<size_t>(n));
    std::vector<int> order;
    order.reserve(static_cast<size_t>(n));
    float widest = 0.0f;
    for (int i = 0; i < n; ++i) {
        const QuadRect& r = m_cells[static_cast<size_t>(i)].rect;
        centres[static_cast<size_t>(i)] = m_cells[static_cast<size_t>(i)].Centre();
        radii[static_cast<size_t>(i)] = std::max(r.w, r.h) / 2.0f;
        // A cell without a finite place or size touches nothing.
        if (IsFinite(centres[static_cast<size_t>(i)]) && std::isfinite(radii[static_cast<size_t>(i)])) {
            order.push_back(i);
            widest = std::max(widest, radii[static_cast<size_t>(i)]);
        }
    }
    // Only finite centres got into the list; a NaN x would break the ordering that the sort
    // depends on.
    std::stable_sort(order.begin(), order.end(), [&centres](int a, int b) {
        return centres[static_cast<size_t>(a)].x < centres[static_cast<size_t>(b)].x;
    });
    // A little slack: the exact test below decides.
    const float window = 2.0f * widest * 1.001f + 1.0f;
    std::vector<std::pair<int, int>> pairs;
    for (size_t p = 0; p < order.size(); ++p) {
        const int j = order[p];
        const vec2& cj = centres[static_cast<size_t>(j)];
        for (size_t q = p + 1; q < order.size(); ++q) {
            const int k = order[q];
            const vec2& ck = centres[static_cast<size_t>(k)];
            // The list is sorted by x, so all later cells are farther still and the sweep for this
            // cell can end.
            if (ck.x - cj.x > window)
                break;
            // Equality counts as touching: cells of 64 link at a distance of exactly 64, while
            // diagonal neighbours, about 90.5 apart, do not.
            if (radii[static_cast<size_t>(j)] + radii[static_cast<size_t>(k)] >= Distance(cj, ck))
                pairs.emplace_back(j, k);
        }
    }
    // The links of all cells share one array, and row i runs from offset i to offset i + 1.
    // Counting into the slot after each cell lets the running sum turn counts into starts. Three
    // cells in a row with pairs (0,1) and (1,2) give offsets 0, 1, 3, 4 and, once sorted, links 1,
    // then 2 and 0, then 1.
    m_offsets.assign(static_cast<size_t>(n) + 1, 0);
    for (const auto& [a, b] : pairs) {
        ++m_offsets[static_cast<size_t>(a) + 1];
        ++m_offsets[static_cast<size_t>(b) + 1];
    }
    for (int i = 0; i < n; ++i)
        m_offsets[static_cast<size_t>(i) + 1] += m_offsets[static_cast<size_t>(i)];
    m_links.assign(pairs.size() * 2, 0);
    // The write positions are a copy, because advancing the offsets themselves would destroy the
    // row starts.
    std::vector<int> fill(m_offsets.begin(), m_offsets.end() - 1);
    for (const auto& [a, b] : pairs) {
        m_links[static_cast<size_t>(fill[static_cast<size_t>(a)]++)] = b;
        m_links[static_cast<size_t>(fill[static_cast<size_t>(b)]++)] = a;
    }
    for (int i = 0; i < n; ++i) {
        // The search takes neighbours in this order, so it decides which of several equally short
        // routes is found.
        std::sort(m_links.begin() + m_offsets[static_cast<size_t>(i)],
                  m_links.begin() + m_offsets[static_cast<size_t>(i) + 1], std::greater<int>());
    }
    m_parents.assign(static_cast<size_t>(n), -1);
    m_stale = false;
}

// Stale links give null for both begin and end, so a loop over the pair runs zero times instead of
// reading old rows.
const int* cRoadGraph::NeighboursBegin(int index) const {
    if (m_stale || !ValidIndex(index))
        return nullptr;
    return m_links.data() + m_offsets[static_cast<size_t>(index)];
}

const int* cRoadGraph::NeighboursEnd(int index) const {
    if (m_stale || !ValidIndex(index))
        return nullptr;
    return m_links.data() + m_offsets[static_cast<size_t>(index) + 1];
}

bool cRoadGraph::BreadthFirstSearch(int start, int goal, bool filter) {
    if (m_stale)
        BuildGraph();
    // This comes after the build, which sizes the vector to the cell count. Clearing it even for a
    // refused search keeps an earlier search's parents from being read as this one's.
    std::fill(m_parents.begin(), m_parents.end(), -1);
    if (!ValidIndex(start) || !ValidIndex(goal) || start == goal)
        return false;
    m_parents[static_cast<size_t>(start)] = start; // visited while the search runs; never a parent
    const bool found = filter ? Search<true>(start, goal) : Search<false>(start, goal);
    // With the start back at -1 a walk along the parents ends there instead of circling on the
    // start.
    m_parents[static_cast<size_t>(start)] = -1;
    return found;
}

// One queue holds the frontiers one after the other: taking nodes in queue order is taking each
// frontier in order, then the next. Every node joins at most once, so the queue never grows
// past the cell count.
template <bool Filter> bool cRoadGraph::Search(int start, int goal) {
    int* parents = m_parents.data();
    const int* links = m_links.data();
    const int* offsets = m_offsets.data();
    cObject* const* occupants = m_occupants.data();
    m_queue.resize(m_cells.size());
    int* queue = m_queue.data();
    size_t head = 0;
    size_t tail = 0;
    queue[tail++] = start;
    while (head < tail) {
        const int current = queue[head++];
        const int* end = links + offsets[current + 1];
        for (const int* it = links + offsets[current]; it != end; ++it) {
            const int nb = *it;
            // The goal is never visited before it is met (meeting it ends the search), so it
            // needs testing only among the unvisited; it is accepted even when occupied.
            if (parents[nb] != -1)
                continue;
            if (nb == goal) {
                parents[goal] = current;
                return true;
            }
            if (Filter && occupants[nb] != nullptr)
                continue;
            // The parent also serves as the visited mark. Setting it when the cell joins the queue
            // keeps the first way to reach it, which is one with the fewest steps.
            parents[nb] = current;
            queue[tail++] = nb;
        }
    }
    return false;
}

// Cells added since the last build can outnumber the parents, hence the second bound; such a cell
// has no parent.
int cRoadGraph::GetParent(int index) const {
    return ValidIndex(index) && index < static_cast<int>(m_parents.size())
               ? m_parents[static_cast<size_t>(index)]
               : -1;
}

int cRoadGraph::FindPath(curve<vec2>& route, int from, int to) {
    route.Clear();
    if (m_cells.empty() || !ValidIndex(from) || !ValidIndex(to))
        return from;
    // A way around occupied cells is preferred, however long. Only if there is none does the
    // second search ignore occupants, and since each search clears the parents, the walk below
    // follows the one that succeeded. Equal start and goal fail both and give an empty route.
    if (!BreadthFirstSearch(from, to, true) && !BreadthFirstSearch(from, to, false))
        return from;
    // Walk back from the goal; every occupied cell drops what was collected behind it, so what
    // is left runs from the occupied cell nearest to the start back to the start.
    m_path.clear();
    int blocking = -1;
    int steps = 0;
    // The step limit bounds the walk by the cell count even if the parents should not lead to the
    // start.
    for (int node = to; node >= 0 && steps <= GetCellCount();
         node = m_parents[static_cast<size_t>(node)], ++steps) {
        // On a way 0-1-2-3-4 with cell 2 occupied, cells 4 and 3 are collected and dropped at 2,
        // then 1 and 0 remain: the route is 0, 1 and the answer is 2. An occupied goal is likewise
        // left off the route, and an occupied start leaves the route empty.
        if (m_occupants[static_cast<size_t>(node)] != nullptr) {
            m_path.clear();
            blocking = node;
        } else {
            m_path.push_back(node);
        }
        if (node == from)
            break;
    }
    // Cells were collected from the goal backwards, so they are added in reverse. The parameter
    // rises by 1 per cell, whatever the distance between centres: three cells get 0, 1 and 2.
    float t = 0.0f;
    for (auto it = m_path.rbegin(); it != m_path.rend(); ++it) {
        route.AddPoint(m_cells[static_cast<size_t>(*it)].Centre(), t);
        t += 1.0f;
    }
    return blocking >= 0 ? blocking : to;
}
