// One frame of an earthquake that waits (cLevelWidget::UpdateEarthquake, whose safety test
// DisasterKeepsPaths asks every unit that is out for its way home) against as many Boost.Graph
// breadth_first_search runs over the same adjacency, built as bench/road builds its peer, in
// alternating rounds of the same run. The level, read through the scene's own file: a road of
// 600 cells (30 x 20), the base in one corner, 40 workers out walking to items, and two tremble
// barriers that would shut the last worker into the far corner, so the quake waits and every
// frame runs the whole test: 39 workers pass with two routes each (to the base, and from their
// item to the base), the last fails on its first: 79 searches, which the peer runs from the same
// cells. Each pass is timed by the CPU time it takes (a frame costs a few tens of microseconds;
// on a busy machine wall time measures the time slices taken away). Prints the median of the
// rounds' time ratios, frame / peer, with the lowest and highest (goal <= 1.2).

#include "scenes/LevelWidget.h"

#include "world/Road.h"
#include "world/Worker.h"
#include "world/curves/NURBS.h"

#include "engine/io/BitStream.h"

#include "bench/support/Rounds.h"

#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/visitors.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kColumns = 30, kRows = 20, kCells = kColumns * kRows;
constexpr int kWorkers = 40;
constexpr int kSearches = 2 * (kWorkers - 1) + 1;

using CsrGraph = boost::compressed_sparse_row_graph<boost::directedS>;

// Little-endian level bytes.
struct Bytes {
    std::vector<uint8_t> b;
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F32(float f) {
        uint32_t u = 0;
        std::memcpy(&u, &f, sizeof u);
        U32(u);
    }
    void Str(const char* ascii) {
        const size_t n = std::strlen(ascii);
        b.push_back(static_cast<uint8_t>(n));
        b.push_back(0);
        for (size_t i = 0; i < n; ++i) {
            b.push_back(static_cast<uint8_t>(ascii[i]));
            b.push_back(0);
        }
    }
    void Object(uint32_t mask, uint32_t id, const vec2& p, uint32_t layer, const char* kind,
                uint32_t flags = 0) {
        U32(mask);
        U32(id);
        F32(p.x);
        F32(p.y);
        F32(0.0f);
        b.push_back(0);
        U32(layer);
        Str(kind);
        U32(flags);
    }
};

vec2 Centre(int column, int row) {
    return {64.0f * static_cast<float>(column) + 32.0f, 64.0f * static_cast<float>(row) + 32.0f};
}

// Where worker i stands and the item it walks to, spread over the road; the last one in the
// far corner.
int WorkerCell(int i) {
    return i == kWorkers - 1 ? kCells - 1 : (i * 37 + 11) % (kCells - kColumns);
}
int ItemCell(int i) {
    return (i * 53 + 301) % (kCells - kColumns);
}

// The scene with its run state open to the benchmark, which sets the quake off.
class cBenchLevel : public cLevelWidget {
public:
    LevelRunState& RunState() { return Hazards().State(); }
};

struct World {
    cBenchLevel level;
    std::vector<int> starts; // the cells the frame's searches start from, in its order
};

World& TheWorld() {
    static World* world = [] {
        auto* w = new World;
        Bytes b;
        b.U32(2);
        b.Str("777"); // no rule row: no disaster of its own
        b.U32(1000);
        b.U32(OBJ_ROAD);
        b.U32(kCells);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                b.U32(0);
                b.F32(Centre(c, r).x);
                b.F32(Centre(c, r).y);
                b.F32(0.0f);
            }
        b.U32(0);
        uint32_t id = 10;
        b.Object(OBJ_BASE, id++, Centre(0, 0), 9, "base00");
        b.Object(OBJ_DECOR, id++, Centre(1, 0), 9, "finish");
        b.Object(OBJ_BARRIER, id++, Centre(kColumns - 2, kRows - 1), 5, "tree00", EDITOR_TREMBLE);
        b.Object(OBJ_BARRIER, id++, Centre(kColumns - 1, kRows - 2), 5, "tree00", EDITOR_TREMBLE);
        for (int i = 0; i < kWorkers; ++i) {
            const int item = ItemCell(i);
            b.Object(OBJ_ITEM, id++, Centre(item % kColumns, item / kColumns), 7, "wood");
            b.Object(OBJ_WORKER, id++, Centre(0, 0), 6, "in_base");
        }
        cBitStream stream;
        stream.SetData(b.b.data(), b.b.size());
        w->level.LoadLevel(stream);
        std::vector<cObject*> workers, items;
        w->level.FindObjects(workers, OBJ_WORKER, 6);
        w->level.FindObjects(items, OBJ_ITEM, 7);
        if (workers.size() != kWorkers || items.size() != kWorkers)
            return w;
        for (int i = 0; i < kWorkers; ++i) {
            auto* worker = static_cast<cWorker*>(workers[static_cast<size_t>(i)]);
            curve_NURBS<vec2> route;
            w->level.FindPath(route, worker, items[static_cast<size_t>(i)]);
            worker->StartTask(route, items[static_cast<size_t>(i)]);
            const int cell = WorkerCell(i);
            worker->SetPos(Centre(cell % kColumns, cell / kColumns));
            w->starts.push_back(cell);
            if (i < kWorkers - 1)
                w->starts.push_back(ItemCell(i));
        }
        return w;
    }();
    return *world;
}

const CsrGraph& Peer() {
    static CsrGraph graph = [] {
        const cRoadGraph& road = TheWorld().level.GetRoad()->GetGraph();
        std::vector<std::pair<int, int>> edges;
        for (int i = 0; i < kCells; ++i)
            for (const int* it = road.NeighboursBegin(i); it != road.NeighboursEnd(i); ++it)
                edges.emplace_back(i, *it);
        return CsrGraph(boost::edges_are_sorted, edges.begin(), edges.end(), kCells);
    }();
    return graph;
}

const double kPassSeconds = BenchSeconds(0.02);
constexpr int kPasses = 10;

// Ours: frames of the waiting quake; 0 when it struck (the test would not have run whole).
double FrameSeconds() {
    World& w = TheWorld();
    cLevelWidget& level = w.level;
    bool waited = true;
    const double seconds = CpuSecondsPerItem(
        [&] {
            level.Hazards().UpdateEarthquake(1.0f / 30.0f);
            waited = waited && level.Hazards().State().quakeStep == -18;
        },
        1, kPassSeconds);
    return waited ? seconds : 0;
}

// The peer: the frame's searches as breadth-first searches with a predecessor map from the
// same cells; 0 when one does not reach the base.
double BoostSeconds() {
    const CsrGraph& graph = Peer();
    const std::vector<int>& starts = TheWorld().starts;
    static std::vector<CsrGraph::vertex_descriptor> predecessors(kCells);
    static std::vector<boost::default_color_type> colours(kCells);
    bool reached = true;
    const double seconds = CpuSecondsPerItem(
        [&] {
            for (int start : starts) {
                const auto s = static_cast<CsrGraph::vertex_descriptor>(start);
                predecessors[0] = kCells;
                predecessors[s] = s;
                boost::breadth_first_search(
                    graph, s,
                    boost::visitor(boost::make_bfs_visitor(boost::record_predecessors(predecessors.data(),
                                                                                      boost::on_tree_edge())))
                        .color_map(boost::make_iterator_property_map(
                            colours.begin(), boost::get(boost::vertex_index, graph))));
                reached = reached && (start == 0 || predecessors[0] != kCells);
                benchmark::DoNotOptimize(predecessors.data());
            }
        },
        1, kPassSeconds);
    return reached ? seconds : 0;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv); // accepts the common flags; the rounds below are the measure
    PrintLoad("at start");
    World& w = TheWorld();
    if (w.starts.size() != static_cast<size_t>(kSearches)) {
        std::fprintf(stderr, "the level was not made\n");
        return 1;
    }
    LevelRunState& run = w.level.RunState();
    run.quakeAlert = -1.0f; // set off, its alert over: it waits for the last worker
    run.quakeStep = -18;
    Peer();
    const int rounds = BenchRounds(7);
    const std::vector<Side> sides = {{"frame", [] { return FrameSeconds(); }},
                                     {"boost", [] { return BoostSeconds(); }}};
    std::vector<std::vector<double>> t;
    if (!RunRounds(rounds, sides, t, kPasses))
        return 1;
    Ratios ratios;
    for (int r = 0; r < rounds; ++r) {
        const size_t i = static_cast<size_t>(r);
        std::printf("round %d: waiting frame %.1f us, %d Boost BFS %.1f us\n", r + 1, t[0][i] * 1e6,
                    kSearches, t[1][i] * 1e6);
        ratios.Add(t[0][i], t[1][i]);
    }
    std::printf("%d-cell road, %d workers out, %d searches a frame:\n", kCells, kWorkers, kSearches);
    PrintRatios("time waiting frame / Boost BFS", ratios, "<= 1.2");
    return 0;
}
