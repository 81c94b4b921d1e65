#include "world/RoadGraph.h"

#include "world/curves/NURBS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Stands in for the barriers that block cells; the graph only compares the references.
cObject* const kBarrier = reinterpret_cast<cObject*>(0x1000);

cRoadGraph Line(int cells) {
    cRoadGraph g;
    for (int i = 0; i < cells; ++i)
        g.AddCell(0, {64.0f * static_cast<float>(i), 0.0f}, 0.0f);
    return g;
}

std::vector<vec2> Points(const curve<vec2>& route) {
    std::vector<vec2> out;
    for (int i = 0; i < route.GetPointCount(); ++i) {
        out.push_back(route.GetPoint(i));
        EXPECT_EQ(route.GetParameter(i), static_cast<float>(i));
    }
    return out;
}

std::vector<int> Neighbours(const cRoadGraph& g, int i) {
    return {g.NeighboursBegin(i), g.NeighboursEnd(i)};
}

TEST(RoadGraph, NeighboursAreSideBySideCells) {
    struct Case {
        vec2 second;
        bool joined;
    };
    const Case cases[] = {
        {{64, 0}, true},     {{0, 64}, true},       {{-64, 0}, true},
        {{64.5f, 0}, false}, {{64, 64}, false}, // diagonal, about 90.5 apart
        {{0, 0}, true},                         // two cells in one place
        {{40, 40}, true},    {{0, -64.01f}, false},
    };
    for (const Case& c : cases) {
        cRoadGraph g;
        g.AddCell(0, {0, 0}, 0);
        g.AddCell(0, c.second, 0);
        g.BuildGraph();
        EXPECT_EQ(Neighbours(g, 0).size(), c.joined ? 1u : 0u) << c.second.x << ", " << c.second.y;
        EXPECT_EQ(Neighbours(g, 1).size(), c.joined ? 1u : 0u) << c.second.x << ", " << c.second.y;
    }
}

TEST(RoadGraph, AdjacencyInDescendingIndex) {
    // A plus sign whose centre has the middle index, and its arms in scattered index order.
    cRoadGraph g;
    g.AddCell(0, {64, 0}, 0);    // 0 right
    g.AddCell(0, {0, -64}, 0);   // 1 below
    g.AddCell(0, {0, 0}, 0);     // 2 centre
    g.AddCell(0, {-64, 0}, 0);   // 3 left
    g.AddCell(0, {0, 64}, 0);    // 4 above
    g.AddCell(0, {500, 500}, 0); // 5 alone
    g.BuildGraph();
    EXPECT_EQ(Neighbours(g, 2), (std::vector<int>{4, 3, 1, 0}));
    EXPECT_EQ(Neighbours(g, 0), (std::vector<int>{2}));
    EXPECT_TRUE(Neighbours(g, 5).empty());
}

TEST(RoadGraph, BuildMatchesThePairwiseRule) {
    // Cells on a jittered grid, some stacked, some exactly 64 apart, one far away and one not
    // finite: every adjacency list must be the pairwise rule's, in descending index.
    cRoadGraph g;
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 69069u + 1u;
        return static_cast<int>((seed >> 16) & 0x7FFF);
    };
    for (int i = 0; i < 300; ++i) {
        const float x = 64.0f * static_cast<float>(next() % 12) + static_cast<float>(next() % 3) * 0.5f;
        const float y = 64.0f * static_cast<float>(next() % 12);
        g.AddCell(0, {x, y}, 0);
    }
    g.AddCell(0, {1e30f, 0}, 0);
    g.AddCell(0, {std::nanf(""), 0}, 0);
    g.BuildGraph();
    for (int j = 0; j < g.GetCellCount(); ++j) {
        std::vector<int> expected;
        for (int k = g.GetCellCount() - 1; k >= 0; --k) {
            if (k != j && 64.0f >= Distance(g.GetCellCentre(j), g.GetCellCentre(k)))
                expected.push_back(k);
        }
        ASSERT_EQ(Neighbours(g, j), expected) << "cell " << j;
    }
}

TEST(RoadPath, EqualLengthsGoThroughTheHigherIndexedNeighbour) {
    // A 2 x 2 square: from the bottom left to the top right by either corner. Swapping the two
    // corners' indexes swaps the route, whatever their places.
    for (bool swapped : {false, true}) {
        cRoadGraph g;
        const vec2 right{64, 0}, up{0, 64};
        g.AddCell(0, {0, 0}, 0);
        g.AddCell(0, swapped ? up : right, 0);
        g.AddCell(0, swapped ? right : up, 0);
        g.AddCell(0, {64, 64}, 0);
        curve_NURBS<vec2> route;
        EXPECT_EQ(g.FindPath(route, 0, 3), 3);
        const vec2 via = swapped ? right : up;
        EXPECT_EQ(Points(route), (std::vector<vec2>{{0, 0}, via, {64, 64}})) << swapped;
    }
}

TEST(RoadPath, OccupiedCells) {
    struct Case {
        const char* what;
        std::vector<int> occupied;
        int answer;
        int routeCells; // cells 0 .. routeCells - 1 of the line
    };
    const Case cases[] = {
        {"free line", {}, 5, 6},
        {"only way blocked", {3}, 3, 3},
        {"goal itself occupied", {5}, 5, 5},
        {"two barriers: the one nearest the start", {2, 4}, 2, 2},
        {"start occupied", {0}, 0, 0},
    };
    for (const Case& c : cases) {
        cRoadGraph g = Line(6);
        for (int i : c.occupied)
            ASSERT_TRUE(g.OccupyNearest(g.GetCellCentre(i), 1.0f, kBarrier));
        curve_NURBS<vec2> route;
        route.AddPoint({-5, -5}, 0); // any old route is cleared
        EXPECT_EQ(g.FindPath(route, 0, 5), c.answer) << c.what;
        ASSERT_EQ(route.GetPointCount(), c.routeCells) << c.what;
        for (int i = 0; i < c.routeCells; ++i)
            EXPECT_EQ(route.GetPoint(i), g.GetCellCentre(i)) << c.what;
    }
}

TEST(RoadPath, DetourAroundAnOccupiedCell) {
    // 0-1-2 along the bottom, 3-4-5 above; 1 is blocked, so the way goes over the top.
    cRoadGraph g;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            g.AddCell(0, {64.0f * static_cast<float>(col), 64.0f * static_cast<float>(row)}, 0);
    g.OccupyNearest(g.GetCellCentre(1), 1.0f, kBarrier);
    curve_NURBS<vec2> route;
    EXPECT_EQ(g.FindPath(route, 0, 2), 2);
    EXPECT_EQ(Points(route), (std::vector<vec2>{{0, 0}, {0, 64}, {64, 64}, {128, 64}, {128, 0}}));
    g.ReleaseCells(kBarrier);
    EXPECT_EQ(g.FindPath(route, 0, 2), 2);
    EXPECT_EQ(route.GetPointCount(), 3);
}

TEST(RoadPath, NoPathLeavesTheRouteEmpty) {
    cRoadGraph g = Line(3);
    g.AddCell(0, {1000, 1000}, 0); // 3, alone
    curve_NURBS<vec2> route;
    struct Case {
        int from, to;
    };
    for (const Case& c : {Case{1, 1}, Case{0, 3}, Case{3, 0}, Case{-1, 2}, Case{0, 99}, Case{7, 0}}) {
        route.AddPoint({1, 1}, 0);
        EXPECT_EQ(g.FindPath(route, c.from, c.to), c.from) << c.from << " -> " << c.to;
        EXPECT_EQ(route.GetPointCount(), 0);
    }
    cRoadGraph empty;
    EXPECT_EQ(empty.FindPath(route, 4, 2), 4);
}

TEST(RoadPath, StaleGraphIsRebuiltBeforeSearching) {
    cRoadGraph g = Line(5);
    g.BuildGraph();
    g.RemoveCell(2); // the line is now broken: 0-1 and 2-3 (the old 3 and 4)
    EXPECT_FALSE(g.IsGraphCurrent());
    curve_NURBS<vec2> route;
    EXPECT_EQ(g.FindPath(route, 0, 3), 0);
    EXPECT_TRUE(g.IsGraphCurrent());
    g.SetCellCentre(2, {128, 0}); // close the gap again
    g.SetCellCentre(3, {192, 0});
    EXPECT_EQ(g.FindPath(route, 0, 3), 3);
    EXPECT_EQ(route.GetPointCount(), 4);
}

TEST(RoadPath, FrontierGrowsPastItsReserve) {
    // 200 cells stacked in one place all neighbour each other and the cell beside them, so the
    // first frontier holds 200 nodes; the goal lies one further.
    cRoadGraph g;
    for (int i = 0; i < 200; ++i)
        g.AddCell(0, {0, 0}, 0);
    const int beside = g.AddCell(0, {64, 0}, 0);
    const int goal = g.AddCell(0, {128, 0}, 0);
    curve_NURBS<vec2> route;
    EXPECT_EQ(g.FindPath(route, 0, goal), goal);
    EXPECT_EQ(Points(route), (std::vector<vec2>{{0, 0}, {64, 0}, {128, 0}}));
    EXPECT_EQ(g.GetParent(goal), beside);
}

// The nearest cell is the one a scan in index order finds first: on grids of every length (the
// scan runs in lanes), with duplicate cells, exact ties, far points and a point that is not a
// number.
TEST(RoadCells, NearestIsTheFirstOfTheLeastDistanceInIndexOrder) {
    const auto scan = [](const cRoadGraph& g, const vec2& p) {
        int best = 0;
        float bestDistance = LengthSquared(g.GetCell(0)->Centre() - p);
        for (int i = 1; i < g.GetCellCount(); ++i) {
            const float d = LengthSquared(g.GetCell(i)->Centre() - p);
            if (d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        return best;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int cells = 2; cells <= 23; ++cells) {
        cRoadGraph g;
        for (int i = 0; i < cells; ++i) // a 5-wide grid, laid twice over in part
            g.AddCell(0, {64.0f * static_cast<float>(i % 5), 64.0f * static_cast<float>((i / 5) % 3)}, 0);
        for (int x = -40; x <= 340; x += 16) {
            for (int y = -40; y <= 200; y += 16) {
                const vec2 p{static_cast<float>(x), static_cast<float>(y)};
                ASSERT_EQ(g.NearestCell(p), scan(g, p)) << cells << " cells, at " << x << ", " << y;
            }
        }
        for (const vec2& p : {vec2{32.0f, 32.0f}, vec2{1e30f, -1e30f}, vec2{nan, 0.0f}})
            EXPECT_EQ(g.NearestCell(p), scan(g, p)) << cells << " cells";
    }
}

TEST(RoadCells, NearestAndOccupy) {
    cRoadGraph g;
    g.AddCell(0, {500, 500}, 0);
    EXPECT_EQ(g.NearestCell({-9999, 0}), 0); // one cell: nothing is measured
    g.AddCell(0, {0, 0}, 0);
    g.AddCell(0, {100, 0}, 0);
    EXPECT_EQ(g.NearestCell({50, 0}), 1); // a tie: the lowest index
    EXPECT_EQ(g.NearestCell({90, 10}), 2);

    // Touching: centre distance at most the object's radius plus half the cell's diagonal.
    EXPECT_FALSE(g.OccupyNearest({0, 100}, 10.0f, kBarrier)); // 100 > 10 + 45.25
    EXPECT_TRUE(g.OccupyNearest({0, 50}, 10.0f, kBarrier));
    EXPECT_TRUE(g.IsCellOccupied(1));
    EXPECT_FALSE(g.IsCellOccupied(2));
    EXPECT_FALSE(g.IsCellOccupied(-1));
    EXPECT_FALSE(g.IsCellOccupied(3));
}

TEST(RoadCells, OutOfRangeAccessorsAndSetters) {
    cRoadGraph g = Line(2);
    EXPECT_EQ(g.GetCellCentre(5), vec2());
    EXPECT_EQ(g.GetCellRect(-1).w, 0.0f);
    EXPECT_EQ(g.GetCellAngle(2), 0.0f);
    g.SetCellCentre(2, {1, 1});
    g.SetCellAngle(-1, 1.0f);
    g.MoveCell(9, {1, 1});
    g.RemoveCell(2);
    EXPECT_EQ(g.GetCellCount(), 2);
    g.MoveCell(1, {1, 2});
    EXPECT_EQ(g.GetCellRect(1).x, 64.0f - 32.0f + 1.0f);
    EXPECT_EQ(g.GetCellCentre(1), vec2(65, 2));
}

TEST(RoadEditor, PickSelectCopyPaste) {
    cRoadGraph g;
    g.AddCell(1, {0, 0}, 0);
    g.AddCell(2, {32, 0}, 0.5f); // overlaps the first
    g.AddCell(3, {200, 0}, 0);
    std::vector<int> picked{7, 7};
    EXPECT_EQ(g.PickCell(picked, {10, 0}), 1);
    EXPECT_EQ(picked, (std::vector<int>{1}));   // the later cell lies on top
    EXPECT_EQ(g.PickCell(picked, {-32, 0}), 0); // on the border: outside

    std::vector<int> selected;
    EXPECT_EQ(g.SelectCellsInRect(selected, {-100, -100, 68, 200}), 0); // ends at x = -32: touches only
    EXPECT_EQ(g.SelectCellsInRect(selected, {-100, -100, 69, 200}), 1);
    EXPECT_EQ(selected, (std::vector<int>{0}));
    EXPECT_EQ(g.SelectCellsInRect(selected, {-100, -10, 400, 20}), 3);
    EXPECT_TRUE(g.IsPointInCells({9, -3, 2}, {200, 10}));
    EXPECT_FALSE(g.IsPointInCells({9, 0}, {200, 10}));

    std::vector<RoadClip> clip;
    g.CopyCells(clip, {2, 42, 1});
    ASSERT_EQ(clip.size(), 2u);
    EXPECT_EQ(clip[0].tile, 3);
    EXPECT_EQ(clip[0].centre, vec2(210, 10));
    EXPECT_EQ(clip[1].angle, 0.5f);
    std::vector<int> pasted;
    g.PasteCells(clip, pasted);
    EXPECT_EQ(pasted, (std::vector<int>{3, 4}));
    g.PasteCells(clip, pasted);
    EXPECT_EQ(pasted, (std::vector<int>{5, 6}));
    EXPECT_EQ(g.GetCellCentre(3), vec2(210, 10));
    EXPECT_EQ(g.GetCellCentre(5), vec2(220, 20));
    EXPECT_EQ(g.GetCellRect(6).w, 64.0f);
}

TEST(RoadEditor, RemoveCellsKeepsTheOthersInOrder) {
    cRoadGraph g = Line(6);
    g.RemoveCells({4, 1, 1, -2, 17});
    ASSERT_EQ(g.GetCellCount(), 4);
    const float xs[] = {0, 128, 192, 320};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g.GetCellCentre(i).x, xs[i]);
    g.ClearCells();
    EXPECT_EQ(g.GetCellCount(), 0);
}

} // namespace
