// The road network's path search, corner to corner on a 64 x 64 grid of road cells, against
// Boost.Graph's breadth_first_search with a predecessor map over a compressed_sparse_row_graph of
// the same adjacency (each node's neighbours in the same descending order), measured in the same
// run in alternating rounds of short passes. Both sides end with the path's cell centres in a
// reused container: ours through FindPath into a route curve, the peer by walking its predecessor
// map. Prints the median, lowest and highest of the rounds' time ratios, ours / peer (goal <= 1.0).

#include "world/Road.h"
#include "world/curves/NURBS.h"

#include "bench/support/Rounds.h"

#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/visitors.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr int kSide = 64;
constexpr int kCells = kSide * kSide;

using CsrGraph = boost::compressed_sparse_row_graph<boost::directedS>;

// The level's road object; no scene and no game object are needed to search it.
cRoad& Road() {
    static cRoad* road = [] {
        auto* r = new cRoad(nullptr);
        for (int row = 0; row < kSide; ++row)
            for (int col = 0; col < kSide; ++col)
                r->AddCell(0, {64.0f * static_cast<float>(col), 64.0f * static_cast<float>(row)}, 0.0f);
        r->BuildGraph();
        return r;
    }();
    return *road;
}

const CsrGraph& Peer() {
    static CsrGraph graph = [] {
        const cRoadGraph& road = Road().GetGraph();
        std::vector<std::pair<int, int>> edges;
        for (int i = 0; i < kCells; ++i)
            for (const int* it = road.NeighboursBegin(i); it != road.NeighboursEnd(i); ++it)
                edges.emplace_back(i, *it);
        return CsrGraph(boost::edges_are_sorted, edges.begin(), edges.end(), kCells);
    }();
    return graph;
}

// A pass: searches for this long; a round is kPasses passes of both sides in turn, each side's
// figure the median of its passes (RunRounds). A search takes some 40 microseconds, and this
// kind of machine's speed drifts over spells of a second or so.
const double kPassSeconds = BenchSeconds(0.02);
constexpr int kPasses = 10;

// Seconds per search of batches of 16 searches run for at least a pass.
template <typename Search> double SecondsPerSearch(Search search) {
    return SecondsPerItem(
        [&] {
            for (int i = 0; i < 16; ++i)
                search();
        },
        16, kPassSeconds);
}

// Ours: FindPath into a reused route curve; 0 when the route is wrong.
double FindPathSeconds() {
    cRoad& road = Road();
    static curve_NURBS<vec2> route;
    const double seconds = SecondsPerSearch([&] {
        const int answer = road.FindPath(route, 0, kCells - 1);
        benchmark::DoNotOptimize(answer);
        benchmark::DoNotOptimize(route.GetPoint(route.GetPointCount() - 1));
    });
    return route.GetPointCount() == 2 * kSide - 1 ? seconds : 0;
}

// The peer: breadth-first search with a predecessor map, the path walked back into a reused
// vector of cell centres; 0 when the path is wrong.
double BoostBfsSeconds() {
    const CsrGraph& graph = Peer();
    const cRoad& road = Road();
    static std::vector<CsrGraph::vertex_descriptor> predecessors(kCells);
    static std::vector<boost::default_color_type> colours(kCells);
    static std::vector<vec2> path(kCells);
    const double seconds = SecondsPerSearch([&] {
        predecessors[0] = 0;
        boost::breadth_first_search(graph, 0,
                                    boost::visitor(boost::make_bfs_visitor(boost::record_predecessors(
                                                       predecessors.data(), boost::on_tree_edge())))
                                        .color_map(boost::make_iterator_property_map(
                                            colours.begin(), boost::get(boost::vertex_index, graph))));
        path.clear();
        for (size_t v = kCells - 1; v != 0; v = predecessors[v])
            path.push_back(road.GetCellCentre(static_cast<int>(v)));
        path.push_back(road.GetCellCentre(0));
        std::reverse(path.begin(), path.end());
        benchmark::DoNotOptimize(path.data());
    });
    return path.size() == 2 * kSide - 1 ? seconds : 0;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv); // accepts the common flags; the rounds below are the measure
    PrintLoad("at start");
    Road();
    Peer(); // built before anything is timed
    const int rounds = BenchRounds(7);
    const std::vector<Side> sides = {{"findpath", [] { return FindPathSeconds(); }},
                                     {"boost", [] { return BoostBfsSeconds(); }}};
    std::vector<std::vector<double>> t;
    if (!RunRounds(rounds, sides, t, kPasses))
        return 1;
    Ratios ratios;
    for (int r = 0; r < rounds; ++r) {
        const size_t i = static_cast<size_t>(r);
        std::printf("round %d: FindPath %.1f us, Boost BFS %.1f us per search\n", r + 1, t[0][i] * 1e6,
                    t[1][i] * 1e6);
        ratios.Add(t[0][i], t[1][i]);
    }
    std::printf("%d x %d road, corner to corner:\n", kSide, kSide);
    PrintRatios("time FindPath / Boost BFS", ratios, "<= 1.0");
    return 0;
}
