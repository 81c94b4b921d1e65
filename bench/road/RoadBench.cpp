// The road network's path search, corner to corner on a 64 x 64 grid of road cells, against
// Boost.Graph's breadth_first_search with a predecessor map over a compressed_sparse_row_graph of
// the same adjacency (each node's neighbours in the same descending order), measured in the same
// run in alternating rounds. Both sides end with the path's cell centres in a reused container:
// ours through FindPath into a route curve, the peer by walking its predecessor map. Prints the
// median of the rounds' time ratios, ours / peer (goal <= 1.0).

#include "world/Road.h"
#include "world/curves/NURBS.h"

#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/visitors.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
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

void BM_FindPath(benchmark::State& state) {
    cRoad& road = Road();
    curve_NURBS<vec2> route;
    for (auto _ : state) {
        const int answer = road.FindPath(route, 0, kCells - 1);
        benchmark::DoNotOptimize(answer);
        benchmark::DoNotOptimize(route.GetPoint(route.GetPointCount() - 1));
    }
    if (route.GetPointCount() != 2 * kSide - 1)
        state.SkipWithError("wrong path");
}

void BM_BoostBfs(benchmark::State& state) {
    const CsrGraph& graph = Peer();
    const cRoad& road = Road();
    std::vector<CsrGraph::vertex_descriptor> predecessors(kCells);
    std::vector<boost::default_color_type> colours(kCells);
    std::vector<vec2> path;
    path.reserve(kCells);
    for (auto _ : state) {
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
    }
    if (path.size() != 2 * kSide - 1)
        state.SkipWithError("wrong path");
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// Alternating rounds, so a slow spell of a shared machine hits both sides; one in the short mode
// (QM_BENCH_SHORT set, as CI runs every benchmark), which only shows that it runs.
int Rounds() {
    return std::getenv("QM_BENCH_SHORT") ? 1 : 7;
}

std::string RoundName(const char* name, int round) {
    return std::string(name) + "/round:" + std::to_string(round);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int round = 1; round <= Rounds(); ++round) {
        benchmark::RegisterBenchmark(RoundName("BM_BoostBfs", round).c_str(), BM_BoostBfs)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(RoundName("BM_FindPath", round).c_str(), BM_FindPath)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<double> ratios;
    for (int round = 1; round <= Rounds(); ++round) {
        const auto ours = reporter.times.find(RoundName("BM_FindPath", round) + "/real_time");
        const auto peer = reporter.times.find(RoundName("BM_BoostBfs", round) + "/real_time");
        if (ours != reporter.times.end() && peer != reporter.times.end() && peer->second > 0)
            ratios.push_back(ours->second / peer->second);
    }
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        const size_t mid = ratios.size() / 2;
        const double median = ratios.size() % 2 ? ratios[mid] : (ratios[mid - 1] + ratios[mid]) / 2;
        std::printf(
            "%d x %d road, corner to corner: median ratio time FindPath / Boost BFS = %.3f over %zu rounds "
            "(lowest %.3f, highest %.3f; goal <= 1.0)\n",
            kSide, kSide, median, ratios.size(), ratios.front(), ratios.back());
    }
    benchmark::Shutdown();
    return 0;
}
