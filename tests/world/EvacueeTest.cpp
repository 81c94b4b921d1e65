// The evacuee and the finish parade's walkers against the fake host: looks by heading, the walk
// to the base with its shortcut inside the base's bounds, the report on arrival; the walkers'
// delays, their stop and cheer, and the workers' run off the screen, with its faults (stretches
// too short to leave the screen, routes too short to extend, points that are not numbers).

#include "world/FinishMan.h"
#include "world/Person.h"

#include "tests/world/UnitsSupport.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr float kStep = 1.0f / 30.0f;

// A base as far as the evacuees care: fixed bounds.
class FakeBase : public cObject {
public:
    FakeBase(cObjectHost* host, QuadRect bounds) : cObject(host), m_bounds(bounds) {}
    uint32_t GetTypeMask() const override { return OBJ_BASE; }
    QuadRect GetBounds() const override { return m_bounds; }

private:
    QuadRect m_bounds;
};

class Evacuees : public UnitsFixture {
protected:
    void SetUp() override {
        UnitsFixture::SetUp();
        WorkerSprites(20, 30.0f);
        PeopleSprites(10, 15.0f);
    }
    cPerson* NewPerson(const char16_t* look) {
        cPerson* p = host.Add<cPerson>();
        p->SetKind(cString(u"heliport"));
        p->SetLook(cString(look));
        return p;
    }
    cFinishMan* NewWalker(const char16_t* kind) {
        cFinishMan* m = host.Add<cFinishMan>();
        m->SetKind(cString(kind));
        return m;
    }
    // Steps until the object's predicate holds; the steps taken (limit + 1 when it never does).
    template <typename F> static int StepsUntil(cObject* o, F done, int limit = 10000) {
        for (int i = 1; i <= limit; ++i) {
            o->Update();
            if (done())
                return i;
        }
        return limit + 1;
    }
    size_t Saved(const cObject* o) const {
        size_t n = 0;
        for (const GameEvent& e : level.events)
            n += e.object == o && e.code == 7 && e.argument == 2 ? 1 : 0;
        return n;
    }
};

TEST_F(Evacuees, PersonWaitsHiddenThenWalksItsLookByHeading) {
    cPerson* p = NewPerson(u"woman");
    EXPECT_EQ(p->GetTypeMask(), 0x2000u);
    EXPECT_EQ(p->GetJob(), cPerson::Waiting);
    EXPECT_EQ(p->GetState(), 2);
    EXPECT_FALSE(p->GetAnimationInfo().IsEmpty()); // "man45", shown in the editor only
    ResetBatch();
    p->Draw();
    EXPECT_EQ(VertexCount(), 0);

    p->StartRoute(Route({{100, 400}, {400, 400}, {400, 100}}));
    EXPECT_EQ(p->GetJob(), cPerson::WalkingHome);
    EXPECT_NEAR(p->GetPos().x, 100.0f, 1e-3f);
    EXPECT_NEAR(p->GetPos().y, 400.0f, 1e-3f);
    EXPECT_EQ(p->GetDirAnim().ToUtf8(), std::string("woman0"));
    p->Update();
    EXPECT_FLOAT_EQ(p->GetRouteParameter(), 4.5f / 30.0f);
    ResetBatch();
    p->Draw();
    EXPECT_GT(VertexCount(), 0);

    // Towards -y: heading 270, from the second woman's atlas.
    while (p->GetJob() == cPerson::WalkingHome && p->GetPos().y > 200.0f)
        p->Update();
    EXPECT_EQ(p->GetDirAnim().ToUtf8(), std::string("woman270"));
    EXPECT_FALSE(p->GetAnimationInfo().IsEmpty());
}

TEST_F(Evacuees, PersonWithoutALookWalksInvisible) {
    cPerson* p = NewPerson(u"");
    p->StartRoute(Route({{100, 100}, {400, 100}}));
    p->Update();
    EXPECT_EQ(p->GetDirAnim().ToUtf8(), std::string("0"));
    EXPECT_TRUE(p->GetAnimationInfo().IsEmpty());
    EXPECT_EQ(p->GetBounds().w, 0.0f);
    EXPECT_EQ(p->GetBounds().h, 0.0f);
}

TEST_F(Evacuees, PersonReportsOnceOnArrivalAndHidesAgain) {
    cPerson* p = NewPerson(u"man");
    const curve_NURBS<vec2> route = Route({{100, 100}, {400, 100}});
    p->StartRoute(route);
    // No base in this level: the whole route is walked.
    const int steps = StepsUntil(p, [&] { return p->GetJob() == cPerson::Waiting; });
    EXPECT_EQ(steps, static_cast<int>(std::ceil(route.GetLastParameter() / (4.5f / 30.0f))));
    EXPECT_EQ(Saved(p), 1u);
    EXPECT_EQ(CountSounds(0), 1u);
    p->Update();
    EXPECT_EQ(Saved(p), 1u);
    ResetBatch();
    p->Draw();
    EXPECT_EQ(VertexCount(), 0);
}

TEST_F(Evacuees, PersonInsideTheBaseFinishesOnTheNextStep) {
    // The base covers x 200..260 of a route along y = 100 from 100 to 400.
    FakeBase base(&host, QuadRect{200, 50, 60, 100});
    host.base = &base;
    cPerson* p = NewPerson(u"man");
    p->StartRoute(Route({{100, 100}, {250, 100}, {400, 100}}));
    int inside = 0;
    for (int i = 1; i < 1000 && inside == 0; ++i) {
        p->Update();
        if (p->GetPos().x >= 200.0f)
            inside = i;
    }
    ASSERT_GT(inside, 0);
    EXPECT_EQ(p->GetRouteParameter(), p->GetRoute().GetLastParameter());
    EXPECT_EQ(p->GetJob(), cPerson::WalkingHome);
    EXPECT_EQ(Saved(p), 0u);
    p->Update();
    EXPECT_EQ(p->GetJob(), cPerson::Waiting);
    EXPECT_EQ(Saved(p), 1u);
}

TEST_F(Evacuees, WalkersWaitOutTheirDelay) {
    cFinishMan* now = NewWalker(u"man");
    cFinishMan* later = NewWalker(u"man");
    EXPECT_EQ(now->GetLayer(), 6);
    EXPECT_EQ(now->GetTypeMask(), 0x400000u);
    EXPECT_TRUE(now->GetAnimationInfo().IsEmpty()); // nothing shows before it moves
    now->StartRoute(Route({{100, 100}, {300, 100}}), 0.0f);
    later->StartRoute(Route({{100, 100}, {300, 100}}), 1.0f);
    now->Update();
    later->Update();
    EXPECT_FLOAT_EQ(now->GetRouteParameter(), cFinishMan::kWalkerStep);
    EXPECT_EQ(now->GetAnim().ToUtf8(), std::string("run0"));
    EXPECT_EQ(later->GetRouteParameter(), 0.0f);
    // One second is 30 steps, and the float countdown lands within one step of it.
    const int steps = 1 + StepsUntil(later, [&] { return later->GetRouteParameter() > 0.0f; });
    EXPECT_GE(steps, 30);
    EXPECT_LE(steps, 31);
}

TEST_F(Evacuees, WalkersCheerOnceAtTheEnd) {
    struct Case {
        const char16_t* kind;
        const char* run;
    };
    for (const Case& c : {Case{u"man", "run90"}, Case{u"woman", "run90"}}) {
        cFinishMan* m = NewWalker(c.kind);
        m->StartRoute(Route({{100, 100}, {100, 200}}), 0.0f);
        m->Update();
        EXPECT_EQ(m->GetAnim().ToUtf8(), std::string(c.run));
        StepsUntil(m, [&] { return m->GetAnim() == u"alert"; });
        EXPECT_FALSE(m->GetAnimationInfo().IsEmpty());
        const vec2 end = m->GetPos();
        // A replay every step would hold the first frame; played once, the cheer runs on.
        for (int i = 0; i < 5; ++i)
            m->Update();
        EXPECT_GT(m->GetFrame(), 0);
        EXPECT_EQ(m->GetPos(), end);
    }
}

TEST_F(Evacuees, AWorkerOnAShortRouteStopsAtItsEndWithoutAPicture) {
    cFinishMan* w = NewWalker(u"worker");
    EXPECT_TRUE(w->IsWorker());
    const curve_NURBS<vec2> route = Route({{100, 100}, {300, 100}});
    w->StartRoute(route, 0.0f);
    EXPECT_EQ(w->GetRoute().GetPointCount(), 2);
    EXPECT_EQ(w->GetRoute().GetLastParameter(), route.GetLastParameter());
    w->Update();
    EXPECT_EQ(w->GetAnim().ToUtf8(), std::string("run0"));
    EXPECT_FALSE(w->GetAnimationInfo().IsEmpty());
    StepsUntil(w, [&] { return w->GetAnim() == u"alert"; });
    EXPECT_TRUE(w->GetAnimationInfo().IsEmpty());
    EXPECT_LT(w->GetPos().x, 300.0f + 1e-3f);
}

TEST_F(Evacuees, AWorkerRunsOnAlongItsLastStretchOffTheScreen) {
    struct Case {
        vec2 a, b, c;
        vec2 last; // the point appended last
        int points;
    };
    // The last point goes; the stretch before it repeats. Right: from 900 by 100 to 1100 (1200 is
    // past 1174). Up: from 100 by -60 to -140. Across a corner: it stops at the first side.
    const Case cases[] = {
        {{800, 300}, {900, 300}, {950, 300}, {1100, 300}, 4},
        {{500, 160}, {500, 100}, {500, 50}, {500, -140}, 6},
        {{900, 700}, {1000, 800}, {1050, 850}, {1100, 900}, 3},
    };
    for (const Case& c : cases) {
        cFinishMan* w = NewWalker(u"worker");
        w->StartRoute(Route({c.a, c.b, c.c}), 0.0f);
        const curve_NURBS<vec2>& r = w->GetRoute();
        ASSERT_EQ(r.GetPointCount(), c.points);
        EXPECT_EQ(r.GetPoint(c.points - 1), c.last);
        for (int i = 0; i < c.points; ++i)
            EXPECT_FLOAT_EQ(r.GetParameter(i),
                            static_cast<float>(c.points * i) / static_cast<float>(c.points - 1));
        StepsUntil(w, [&] { return w->GetAnim() == u"alert"; });
        const vec2 p = w->GetPos();
        EXPECT_TRUE(p.x > 1024.0f || p.y < 0.0f) << "off the screen at " << p.x << ", " << p.y;
    }
}

TEST_F(Evacuees, AStretchTooShortOrNotANumberIsNotExtended) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::max();
    // Road cells whose centres almost coincide: a step of a float's least change would never
    // leave the box.
    const vec2 cases[][3] = {
        {{100, 100}, {500, 300}, {500.00003f, 300}}, {{100, 100}, {500, 300}, {500, 300}},
        {{100, 100}, {500, 300}, {500.5f, 300.5f}},  {{100, 100}, {nan, 300}, {500, 300}},
        {{100, 100}, {huge, huge}, {-huge, -huge}},
    };
    for (const auto& c : cases) {
        cFinishMan* w = NewWalker(u"worker");
        // Two points stay once the last is dropped.
        curve_NURBS<vec2> route;
        route.AddPoint(c[0], 0.0f);
        route.AddPoint(c[1], 1.0f);
        route.AddPoint(c[2], 2.0f);
        route.AddPoint(c[2], 3.0f);
        w->StartRoute(route, 0.0f);
        EXPECT_EQ(w->GetRoute().GetPointCount(), 3);
        EXPECT_EQ(w->GetRoute().GetLastParameter(), 3.0f);
        for (int i = 0; i < 100; ++i)
            w->Update();
    }
}

} // namespace
