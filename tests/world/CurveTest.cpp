/*
 * Checks three curves over 2D points: the base curve, which holds one point's value per span, the
 * NURBS and the Catmull-Rom spline. Make builds a curve from points and their parameters, and the
 * tests then search, edit, re-space and evaluate it. Derivatives are compared with central
 * differences of the function one level below, so an error in either shows. The global operator
 * new is replaced for the whole program, but it counts only while g_countAllocs is set, which the
 * last test does around its evaluation loop.
 */
#include "app/Vec2.h"
#include "world/curves/CatmullRomSpline.h"
#include "world/curves/NURBS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

// Counts heap allocations while a test asks for it, to show that evaluation allocates nothing.
// GCC takes the replaced operator delete's free() for a mismatch with the operator new that it
// inlines elsewhere in this file; the pair below is matched.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Atomic because operator new may run on any thread. Both start from constants, so they are ready
// even for allocations made before main.
std::atomic<bool> g_countAllocs{false};
std::atomic<int> g_allocs{0};
} // namespace

// The standard operator new[] ends up here as well, so arrays are counted too.
void* operator new(std::size_t size) {
    if (g_countAllocs.load())
        g_allocs.fetch_add(1);
    // malloc(0) may return null, while new must give a valid pointer even for size 0, hence at
    // least one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may call this form when it knows the size. It is replaced along with the plain one
// so that memory from malloc goes back to free either way.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Missing parameters are filled with the point's index: three points without parameters get 0, 1,
// 2. With a partial list, the given values should stay below the indices that follow, since
// AddPoint places a point by its parameter and not by the order of the calls.
template <typename C> C Make(const std::vector<vec2>& points, std::vector<float> params = {}) {
    for (size_t i = params.size(); i < points.size(); ++i)
        params.push_back(static_cast<float>(i));
    C c;
    for (size_t i = 0; i < points.size(); ++i)
        c.AddPoint(points[i], params[i]);
    return c;
}

bool Finite(const vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

void ExpectNear(const vec2& got, const vec2& want, float tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

// A route bent twice, with spans of very different lengths.
const std::vector<vec2> kBent = {{0, 0}, {100, 0}, {110, 0}, {110, 200}, {300, 200}, {310, 260}};

TEST(CurveSegment, FirstParameterAtOrAboveT) {
    // Covers values before the first parameter, exactly on one, between two and past the last,
    // where the answer is the point count, 3. The values are not sorted, so going through them
    // also moves the search backwards.
    const float ts[] = {-1.0f, 0.0f, 0.5f, 1.0f, 2.5f, 1.5f, 2.0f};
    const int want[] = {0, 0, 1, 1, 3, 2, 2};
    curve<vec2> c = Make<curve<vec2>>({{0, 0}, {1, 0}, {2, 0}}, {0, 1, 2});
    for (size_t i = 0; i < std::size(ts); ++i) {
        // Searches a copy, so c itself never gets a cached segment and each value starts fresh.
        curve<vec2> fresh = c;
        EXPECT_EQ(fresh.FindSegment(ts[i]), want[i]) << "t " << ts[i];
    }
    // Whatever segment is cached (both ends included), the answer is the same.
    for (size_t p = 0; p < std::size(ts); ++p) {
        for (size_t i = 0; i < std::size(ts); ++i) {
            curve<vec2> cached = c;
            cached.FindSegment(ts[p]);
            EXPECT_EQ(cached.FindSegment(ts[i]), want[i]) << "cached from " << ts[p] << ", t " << ts[i];
        }
    }
}

TEST(CurveSegment, CacheStaysRightAfterPointsChange) {
    curve<vec2> c = Make<curve<vec2>>({{0, 0}, {1, 0}, {2, 0}}, {0, 1, 2});
    EXPECT_EQ(c.FindSegment(5.0f), 3); // cached at n
    // Two points go while the cached segment is still 3, now beyond the end. The next search must
    // not read there; with one point left at parameter 0, the answer for 5 is 1.
    c.RemovePoint(2);
    c.RemovePoint(1);
    EXPECT_EQ(c.FindSegment(5.0f), 1);
    EXPECT_EQ(c.FindSegment(0.5f), 1);
    c.Clear();
    EXPECT_EQ(c.FindSegment(0.5f), 0);
}

TEST(CurveBase, PiecewiseConstantAndEmpty) {
    curve<vec2> empty;
    EXPECT_EQ(empty.FindSegment(1.0f), 0);
    EXPECT_EQ(empty.Evaluate(1.0f), vec2());
    // An empty curve is finished at any parameter, so whoever follows it stops at once instead of
    // waiting for an end that does not exist.
    EXPECT_TRUE(empty.IsFinished(-100.0f));
    curve_NURBS<vec2> nurbs;
    curve_CatmullRomSpline<vec2> rom;
    EXPECT_EQ(nurbs.Evaluate(0.5f), vec2());
    EXPECT_EQ(nurbs.SecondDerivative(0.5f), vec2());
    EXPECT_EQ(rom.Evaluate(0.5f), vec2());
    EXPECT_EQ(rom.FirstDerivative(0.5f), vec2());
    EXPECT_TRUE(nurbs.IsFinished(0.0f));

    curve<vec2> c = Make<curve<vec2>>({{1, 1}, {2, 2}, {3, 3}}, {0, 1, 2});
    EXPECT_EQ(c.Evaluate(-5.0f), vec2(1, 1));
    // The value is that of the first point whose parameter is at least t: for 0.5 this is the
    // point at 1, so (2, 2). Past the last parameter the search gives 3, and the last point is
    // used.
    EXPECT_EQ(c.Evaluate(0.5f), vec2(2, 2));
    EXPECT_EQ(c.Evaluate(9.0f), vec2(3, 3));
    EXPECT_EQ(c.FirstDerivative(0.5f), vec2());
    EXPECT_FALSE(c.IsFinished(1.9f));
    // The end counts as reached at the last parameter itself, not just beyond it.
    EXPECT_TRUE(c.IsFinished(2.0f));
}

TEST(CurveEdit, EqualParameterGoesBeforeAndBadIndexIsRefused) {
    curve_NURBS<vec2> c = Make<curve_NURBS<vec2>>({{0, 0}, {1, 0}, {2, 0}}, {0, 1, 2});
    // The arguments are point, weight, parameter. Parameter 1 is already taken, so the new point
    // gets index 1 and the old one moves to 2. Its weight has to move with it, which the checks
    // below confirm.
    EXPECT_EQ(c.AddWeightedPoint({9, 9}, 3.0f, 1.0f), 1);
    EXPECT_EQ(c.GetPoint(1), vec2(9, 9));
    EXPECT_EQ(c.GetPoint(2), vec2(1, 0));
    EXPECT_EQ(c.GetWeight(1), 3.0f);
    EXPECT_EQ(c.GetWeight(2), 1.0f);

    // Valid indices are 0 to 3 here, so 4 is the first one past the end.
    for (int bad : {-1, 4, 100}) {
        c.RemovePoint(bad);
        EXPECT_EQ(c.GetPointCount(), 4) << bad;
    }
    c.RemovePoint(1);
    EXPECT_EQ(c.GetPointCount(), 3);
    EXPECT_EQ(c.GetWeight(1), 1.0f);
    EXPECT_EQ(c.GetPoint(1), vec2(1, 0));

    // A refused order leaves the current one, 4, in place.
    for (int bad : {0, -2, curve_NURBS<vec2>::kMaxOrder + 1}) {
        c.SetOrder(bad);
        EXPECT_EQ(c.GetOrder(), 4) << bad;
    }
    c.SetOrder(3);
    EXPECT_EQ(c.GetOrder(), 3);
}

TEST(CurveEdit, OnlyAParameterPastTheLastGoesOnTheEnd) {
    struct Case {
        float t;
        int index;
    };
    // Into parameters 0, 1, 2: equal to the last goes before it; past it, on the end.
    const Case cases[] = {{2.0f, 2}, {2.5f, 3}, {-1.0f, 0}, {1.5f, 2}, {100.0f, 3}};
    for (const Case& k : cases) {
        curve_NURBS<vec2> c = Make<curve_NURBS<vec2>>({{0, 0}, {1, 0}, {2, 0}}, {0, 1, 2});
        // Fills the cache with 3, the old point count, before a point is added.
        c.FindSegment(5.0f); // a cached segment from before the change
        EXPECT_EQ(c.AddWeightedPoint({9, 9}, 3.0f, k.t), k.index) << k.t;
        EXPECT_EQ(c.GetPoint(k.index), vec2(9, 9)) << k.t;
        EXPECT_EQ(c.GetWeight(k.index), 3.0f) << k.t;
        EXPECT_EQ(c.GetParameter(k.index), k.t) << k.t;
        for (int i = 1; i < c.GetPointCount(); ++i)
            EXPECT_LE(c.GetParameter(i - 1), c.GetParameter(i)) << k.t;
        // The cache answers for the new points too.
        EXPECT_EQ(c.FindSegment(1000.0f), 4) << k.t;
        // An equal parameter goes in front, so the search lands on the new point: after adding 2.0
        // to 0, 1, 2 it finds index 2, and the older point at 2.0 is index 3.
        EXPECT_EQ(c.FindSegment(k.t), k.index) << k.t;
    }
    curve<vec2> empty;
    EXPECT_EQ(empty.AddPoint({1, 2}, 7.0f), 0);
    EXPECT_EQ(empty.AddPoint({3, 4}, 8.0f), 1);
    EXPECT_EQ(empty.Evaluate(7.5f), vec2(3, 4));
}

TEST(CurveParameters, UniformInSinglePrecision) {
    curve<vec2> c = Make<curve<vec2>>({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {0, 5, 7, 8});
    // Parameter i is total x i / (n - 1). With a total of 3 and four points the step is exactly 1,
    // so the old uneven values are replaced by 0, 1, 2, 3.
    c.SetUniformParameters(3.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.GetParameter(i), static_cast<float>(i));

    curve<vec2> five = Make<curve<vec2>>({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    // The total is the point count, not the number of spans, so the step is 5 / 4 = 1.25 and not
    // 1.
    five.SetUniformParameters(5.0f); // as the level does: total = n
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(five.GetParameter(i), 5.0f * static_cast<float>(i) / 4.0f);

    curve_NURBS<vec2> one;
    one.AddPoint({7, 8}, 42.0f);
    // With one point n - 1 is zero, so the parameter is set to 0 without dividing. The old 42 must
    // go, or the curve would not be finished at 0.
    one.SetUniformParameters(1.0f);
    EXPECT_EQ(one.GetParameter(0), 0.0f);
    EXPECT_TRUE(one.IsFinished(0.0f));
    EXPECT_EQ(one.Evaluate(0.3f), vec2(7, 8));
    EXPECT_EQ(one.FirstDerivative(0.3f), vec2());
}

TEST(Nurbs, UniformCubicRunsFromFirstToLastPoint) {
    const std::vector<vec2> p = {{0, 0}, {60, 90}, {200, 40}, {250, 250}};
    curve_NURBS<vec2> c = Make<curve_NURBS<vec2>>(p, {0, 0.5f, 3, 3.5f});
    // Even spacing is what gives the weights 1, 4, 1 over 6 used below. For the second point this
    // is (0 + 240 + 200) / 6 = 73.3 and (0 + 360 + 40) / 6 = 66.7, so the curve passes near (60,
    // 90) and not through it.
    c.SetUniformParameters(4.0f);
    ExpectNear(c.Evaluate(c.GetParameter(0)), p[0], 1e-4f);
    ExpectNear(c.Evaluate(c.GetParameter(3)), p[3], 1e-3f);
    // Inside, each point's basis peaks at its own parameter.
    for (int i = 1; i <= 2; ++i)
        ExpectNear(c.Evaluate(c.GetParameter(i)), (p[i - 1] + p[i] * 4.0f + p[i + 1]) / 6.0f, 1e-3f);
}

TEST(Nurbs, DerivativesMatchCentralDifferencesOnRespacedRoute) {
    curve_NURBS<vec2> c = Make<curve_NURBS<vec2>>(kBent);
    c.SetUniformParameters(static_cast<float>(kBent.size()));
    c.ReparameterizeByLength(10.0f);
    // Re-spacing makes the spans uneven, which is where a wrong derivative shows.
    float shortest = 100.0f, longest = 0.0f;
    for (int i = 1; i < c.GetPointCount(); ++i) {
        shortest = std::min(shortest, c.GetParameter(i) - c.GetParameter(i - 1));
        longest = std::max(longest, c.GetParameter(i) - c.GetParameter(i - 1));
    }
    // Guards the test itself: with nearly even spans the comparison below would say little.
    EXPECT_GT(longest, 2.0f * shortest);
    const float h = 1e-3f;
    // Stays inside 0 to 10 by much more than h, so neither side of the difference reaches past an
    // end.
    for (float t = 0.15f; t < 9.9f; t += 0.37f) {
        const vec2 d1 = c.FirstDerivative(t);
        const vec2 numeric = (c.Evaluate(t + h) - c.Evaluate(t - h)) / (2.0f * h);
        // One percent of the slope plus a fixed 0.5, as rounding in the difference does not shrink
        // with the slope: at a length of 100 the limit is 1.5. The second derivative gets a wider
        // limit because it is larger and loses more digits.
        const float tol = 0.01f * Length(d1) + 0.5f;
        ExpectNear(d1, numeric, tol);
        const vec2 d2 = c.SecondDerivative(t);
        const vec2 numeric2 = (c.FirstDerivative(t + h) - c.FirstDerivative(t - h)) / (2.0f * h);
        ExpectNear(d2, numeric2, 0.02f * Length(d2) + 5.0f);
    }
}

TEST(Nurbs, RespacingByLength) {
    curve_NURBS<vec2> bent = Make<curve_NURBS<vec2>>(kBent, {0, 1, 2, 3, 4, 5});
    bent.ReparameterizeByLength(7.5f);
    EXPECT_EQ(bent.GetParameter(0), 0.0f);
    // The last parameter must be the requested total exactly, since code that follows the curve
    // compares against it to see the end.
    EXPECT_EQ(bent.GetParameter(5), 7.5f);
    for (int i = 1; i < 6; ++i)
        EXPECT_GT(bent.GetParameter(i), bent.GetParameter(i - 1));

    curve_NURBS<vec2> straight =
        Make<curve_NURBS<vec2>>({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}, {0, 1, 2, 3, 4});
    // Four spans of equal length share the total of 8, so each inner parameter is a multiple of 2.
    straight.ReparameterizeByLength(8.0f);
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(straight.GetParameter(i), 2.0f * static_cast<float>(i), 1e-4f);

    // A route of zero length keeps its parameters rather than dividing by zero.
    curve_NURBS<vec2> still = Make<curve_NURBS<vec2>>({{5, 5}, {5, 5}, {5, 5}}, {0, 1.5f, 3});
    still.ReparameterizeByLength(10.0f);
    EXPECT_EQ(still.GetParameter(1), 1.5f);
    EXPECT_EQ(still.GetParameter(2), 3.0f);
}

TEST(Splines, EqualNeighbouringParametersGiveNoNaN) {
    const std::vector<vec2> p = {{0, 0}, {50, 10}, {80, 80}, {10, 120}, {0, 200}};
    // A doubled parameter inside, at the start and at the end, and all of them equal. Each makes a
    // span of zero length, which would be a division by zero in the spline formulas.
    const std::vector<std::vector<float>> params = {
        {0, 1, 1, 2, 3}, {0, 0, 1, 2, 3}, {0, 1, 2, 3, 3}, {1, 1, 1, 1, 1}};
    for (const auto& u : params) {
        curve_NURBS<vec2> n = Make<curve_NURBS<vec2>>(p, u);
        curve_CatmullRomSpline<vec2> r = Make<curve_CatmullRomSpline<vec2>>(p, u);
        // A quarter is exact in binary, so t meets the doubled parameters exactly, as well as
        // values between them and beyond both ends.
        for (float t = -1.0f; t <= 4.0f; t += 0.25f) {
            EXPECT_TRUE(Finite(n.Evaluate(t)) && Finite(n.FirstDerivative(t)) &&
                        Finite(n.SecondDerivative(t)))
                << "nurbs t " << t << " u1 " << u[1];
            EXPECT_TRUE(Finite(r.Evaluate(t)) && Finite(r.FirstDerivative(t)) &&
                        Finite(r.SecondDerivative(t)))
                << "rom t " << t << " u1 " << u[1];
        }
        n.ReparameterizeByLength(4.0f);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(std::isfinite(n.GetParameter(i)));
    }
}

TEST(Splines, EndModes) {
    const std::vector<vec2> p = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    curve_CatmullRomSpline<vec2> rom = Make<curve_CatmullRomSpline<vec2>>(p, {0, 1, 2, 3});
    curve_NURBS<vec2> nurbs = Make<curve_NURBS<vec2>>(p, {0, 1, 2, 3});

    // Extrapolate (the default) runs on past both ends.
    EXPECT_EQ(rom.GetEndMode(), 0);
    EXPECT_NE(rom.Evaluate(3.5f), p[3]);
    EXPECT_NE(nurbs.Evaluate(-0.5f), nurbs.Evaluate(0.0f));

    // Mode 1 holds the curve at its ends: a parameter below 0 acts as 0 and one above 3 acts as 3.
    rom.SetEndMode(1);
    nurbs.SetEndMode(1);
    ExpectNear(rom.Evaluate(-2.0f), p[0], 1e-4f);
    ExpectNear(rom.Evaluate(7.0f), p[3], 1e-4f);
    ExpectNear(nurbs.Evaluate(-2.0f), nurbs.Evaluate(0.0f), 1e-4f);
    ExpectNear(nurbs.Evaluate(7.0f), p[3], 1e-3f);
    EXPECT_TRUE(rom.IsFinished(3.0f));

    // Set while the mode is still 1: the value is stored but reads as 0 until mode 2 is chosen. It
    // is the length of the closing span, which makes one round 3 + 1 = 4 long, so t = 4 is back at
    // the first point.
    rom.SetLoopParameter(1.0f);
    EXPECT_EQ(rom.GetLoopParameter(), 0.0f); // only the closed mode has one
    rom.SetEndMode(2);
    EXPECT_EQ(rom.GetLoopParameter(), 1.0f);
    // A closed curve goes round without end, so it does not finish.
    EXPECT_FALSE(rom.IsFinished(1000.0f));
    // The closing span ends on the first point again, and the path before it wraps too.
    ExpectNear(rom.Evaluate(4.0f), p[0], 1e-3f);
    ExpectNear(rom.Evaluate(3.0f), p[3], 1e-3f);
    EXPECT_TRUE(Finite(rom.Evaluate(-0.5f)));
}

TEST(CatmullRom, ThroughEveryPointWithMatchingSlope) {
    curve_CatmullRomSpline<vec2> c = Make<curve_CatmullRomSpline<vec2>>(kBent, {0, 1, 2.5f, 3, 5, 6});
    for (int i = 0; i < c.GetPointCount(); ++i)
        ExpectNear(c.Evaluate(c.GetParameter(i)), kBent[static_cast<size_t>(i)], 1e-3f);
    // With uneven spans the slope jumps at the control points; compare inside the spans.
    const float h = 1e-3f;
    // Each value is at least 0.1 away from the parameters 0, 1, 2.5, 3, 5 and 6, far more than h,
    // so both sides of a difference lie in the same span.
    for (float t : {0.1f, 0.4f, 0.7f, 1.3f, 1.9f, 2.2f, 2.8f, 3.1f, 3.7f, 4.3f, 4.9f, 5.2f, 5.8f}) {
        const vec2 numeric = (c.Evaluate(t + h) - c.Evaluate(t - h)) / (2.0f * h);
        const vec2 d1 = c.FirstDerivative(t);
        ExpectNear(d1, numeric, 0.01f * Length(d1) + 0.5f);
        const vec2 numeric2 = (c.FirstDerivative(t + h) - c.FirstDerivative(t - h)) / (2.0f * h);
        const vec2 d2 = c.SecondDerivative(t);
        ExpectNear(d2, numeric2, 0.02f * Length(d2) + 5.0f);
    }
}

TEST(Splines, EvaluationAllocatesNothing) {
    curve_NURBS<vec2> n = Make<curve_NURBS<vec2>>(kBent, {0, 1, 2, 3, 4, 5});
    curve_CatmullRomSpline<vec2> r = Make<curve_CatmullRomSpline<vec2>>(kBent, {0, 1, 2, 3, 4, 5});
    // Collects the results, so the calls have a use and cannot be dropped as dead code.
    vec2 sink;
    g_allocs = 0;
    // Counting starts after both curves are built, because their points and parameters do
    // allocate.
    g_countAllocs = true;
    // Runs past both ends of 0 to 5, so extrapolation is covered as well as the inner spans.
    for (float t = -1.0f; t < 7.0f; t += 0.1f) {
        sink += n.Evaluate(t) + n.FirstDerivative(t) + n.SecondDerivative(t);
        sink += r.Evaluate(t) + r.FirstDerivative(t) + r.SecondDerivative(t);
        sink.x += n.SpanLength(0.0f, 1.0f);
    }
    // Switched off before the checks, so that allocations by the test library are not counted.
    g_countAllocs = false;
    EXPECT_EQ(g_allocs.load(), 0);
    EXPECT_TRUE(Finite(sink));
}

} // namespace
