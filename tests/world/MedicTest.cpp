// The medic and the injured person against the fake hosts: the medic's jobs, poses, walk with the
// run bonus, the step into the hospital and its arrivals; the item's looks, healing in the fixed
// step, the progress bar, its walk to safety and its clicks; kinds without a look.

#include "world/Medic.h"

#include "tests/world/UnitsSupport.h"

#include "app/Random.h"

#include <string>

namespace {

constexpr float kStep = 1.0f / 30.0f;

// A hospital as far as the medic cares: its type mask.
class FakeHospital : public cObject {
public:
    using cObject::cObject;
    uint32_t GetTypeMask() const override { return OBJ_HOSPITAL; }
};

class Medics : public UnitsFixture {
protected:
    void SetUp() override {
        UnitsFixture::SetUp();
        WorkerSprites(4, 15.0f);
        PeopleSprites(4, 15.0f);
        const std::array<const char16_t*, 8> headings = {u"0",   u"45",  u"90",  u"135",
                                                         u"180", u"225", u"270", u"315"};
        for (const char16_t* h : headings)
            WorkerEntry((cString(u"medic_run") + h).c_str(), 4, 15.0f);
        for (const char16_t* n :
             {u"medic_wait270", u"medic_alert1_270", u"medic_alert2_270", u"worker_idle_270", u"man_idle_270",
              u"man_alert_270", u"woman_idle_270", u"woman_alert_270"})
            WorkerEntry(n, 4, 15.0f);
        for (const char16_t* w : {u"medic_work1_", u"medic_work2_"})
            for (const char16_t* h : {u"0", u"90", u"180", u"270"})
                WorkerEntry((cString(w) + h).c_str(), 4, 15.0f);
        Atlas(u"icon00", 256, 256);
        Area(u"progress", 0, 64, 64, 16, 1, 2, 0.0f);
        Atlas(u"build00", 256, 256);
        Area(u"shadow", 0, 0, 32, 16, 1, 1, 0.0f);
        garden->TakeSprites();
        host.levelState = 2;
    }
    cMedic* NewMedic(const char16_t* kind, vec2 at = {100, 100}) {
        cMedic* m = host.Add<cMedic>();
        m->SetPos(at);
        m->SetKind(cString(kind));
        return m;
    }
    cMedicItem* NewItem(const char16_t* kind, vec2 at = {300, 100}) {
        cMedicItem* i = host.Add<cMedicItem>();
        i->SetPos(at);
        i->SetKind(cString(kind));
        return i;
    }
    int QuadsDrawn(cObject* o) {
        ResetBatch();
        o->Draw();
        return VertexCount() / 6;
    }
};

TEST_F(Medics, MedicKindsTakeTheirJobsOnLayerSixAndHideAtHomeOutsideTheEditor) {
    cMedic* home = NewMedic(u"in_base");
    EXPECT_EQ(home->GetTypeMask(), 0x800000u);
    EXPECT_EQ(home->GetState(), 2);
    EXPECT_EQ(home->GetLayer(), 6);
    EXPECT_EQ(home->GetJob(), cMedic::AtHome);
    EXPECT_TRUE(home->IsAtBase());
    EXPECT_EQ(home->GetDirAnim().ToUtf8(), std::string("run90"));
    EXPECT_EQ(QuadsDrawn(home), 0);
    host.editor = true;
    EXPECT_EQ(QuadsDrawn(home), 2); // shadow and figure
    host.editor = false;
    // Bounds raised by 15 over the 16-pixel offset of the 32 x 48 frames.
    const QuadRect b = home->GetBounds();
    EXPECT_EQ((vec2{b.x, b.y}), (vec2{84, 115}));
    EXPECT_EQ((vec2{b.w, b.h}), (vec2{32, 48}));

    cMedic* trapped = NewMedic(u"in_barrier");
    EXPECT_EQ(trapped->GetJob(), cMedic::Trapped);
    EXPECT_FALSE(trapped->IsAtBase());
    trapped->Update(); // its first pose
    EXPECT_EQ(QuadsDrawn(trapped), 2);
    cMedic* other = NewMedic(u"whatever");
    EXPECT_EQ(other->GetJob(), cMedic::AtHome); // unchanged from construction
}

TEST_F(Medics, TrappedMedicKeepsPosingAndCheersWhenFreed) {
    cMedic* m = NewMedic(u"in_barrier");
    for (int i = 0; i < 300; ++i) {
        m->Update();
        EXPECT_FALSE(m->GetAnimationInfo().IsEmpty()); // a pose always plays
    }
    Forget();
    m->StartTask(Route({{100, 100}, {200, 100}}), nullptr);
    EXPECT_EQ(CountSounds(static_cast<uint32_t>(eGameSound::PeopleJoy)), 1u);
    EXPECT_EQ(CountSounds(static_cast<uint32_t>(eGameSound::WorkerOut)), 0u); // it was not at home
}

TEST_F(Medics, WalksWithTheRunBonusWorksAtThePersonAndReportsOnceHealed) {
    cMedic* m = NewMedic(u"in_base");
    cMedicItem* p = NewItem(u"worker", {300, 100});
    m->StartTask(Route({{100, 100}, {300, 100}}), p);
    EXPECT_EQ(m->GetJob(), cMedic::Walking);
    EXPECT_EQ(CountSounds(static_cast<uint32_t>(eGameSound::WorkerOut)), 1u);
    EXPECT_EQ(CountSounds(static_cast<uint32_t>(eGameSound::DoctorStart)), 1u);
    m->Update();
    EXPECT_FLOAT_EQ(m->GetRouteParameter(), 5.2f * kStep);
    host.bonus = static_cast<int>(eBonus::Run);
    m->Update();
    EXPECT_FLOAT_EQ(m->GetRouteParameter(), 5.2f * kStep + 5.2f * kStep * 1.4f);
    host.bonus = 0;
    for (int i = 0; i < 100 && m->GetJob() == cMedic::Walking; ++i)
        m->Update();
    ASSERT_EQ(m->GetJob(), cMedic::Working);
    EXPECT_EQ(m->GetDirAnim().ToUtf8(), std::string("work1_0"));
    EXPECT_EQ(CountEvents(12, m), 0u);

    int steps = 0;
    while (CountEvents(12, m) == 0 && steps < 1000) {
        m->Update();
        p->Update();
        ++steps;
    }
    // 270 steps heal the 9 s, the item turns healed in its update, the next step hears true.
    EXPECT_EQ(steps, 271);
    EXPECT_EQ(p->GetJob(), cMedicItem::Healed);
    EXPECT_EQ(CountSounds(static_cast<uint32_t>(eGameSound::PeopleJoy)), 1u);
}

TEST_F(Medics, WorkingWithoutATargetReportsAtOnce) {
    cMedic* m = NewMedic(u"in_base");
    m->StartTask(Route({{100, 100}}), nullptr);
    m->Update();
    ASSERT_EQ(m->GetJob(), cMedic::Working);
    m->Update();
    EXPECT_EQ(CountEvents(12, m), 1u);
}

TEST_F(Medics, StepsIntoTheHospitalPastTheLastButOnePointAndReportsThere) {
    FakeHospital* hospital = host.Add<FakeHospital>();
    struct Row {
        curve_NURBS<vec2> route;
        int steps; // until event 12
    };
    // Parameters 0..n over the points, 0.17333 a step. Two points (0, 2): past 0.2 at step 2 it
    // jumps to 2 and finishes on step 3. Three (0, 1.5, 3): past 1.7 at step 10, done on 11. One
    // point: no jump (there is no last-but-one), finished on the first step.
    const Row rows[] = {{Route({{100, 100}, {400, 100}}), 3},
                        {Route({{100, 100}, {200, 100}, {300, 100}}), 11},
                        {Route({{100, 100}}), 1}};
    for (const Row& row : rows) {
        cMedic* m = NewMedic(u"in_base");
        m->StartTask(row.route, hospital);
        Forget();
        int steps = 0;
        while (CountEvents(12, m) == 0 && steps < 1000) {
            m->Update();
            ++steps;
        }
        EXPECT_EQ(steps, row.steps) << row.route.GetPointCount() << " points";
        EXPECT_EQ(m->GetJob(), cMedic::Walking) << "the level takes it in";
        EXPECT_EQ(CountSounds(static_cast<uint32_t>(eGameSound::DoctorStart)), 0u);
    }
}

TEST_F(Medics, ItemLooksPriceAndRadiusByKind) {
    struct Row {
        const char16_t* kind;
        int32_t money;
        float heal;
        float radius;
    };
    const Row rows[] = {{u"worker", 70, 9.0f, 16.0f}, {u"person", 70, 9.0f, 16.0f}, {u"cat", 0, 0.0f, 0.0f}};
    for (const Row& row : rows) {
        cMedicItem* p = NewItem(row.kind);
        const std::string kind = cString(row.kind).ToUtf8();
        EXPECT_EQ(p->GetTypeMask(), 0x2000000u);
        EXPECT_EQ(p->GetLayer(), 6) << kind;
        EXPECT_EQ(p->GetCost()[ResourceVector::Money], row.money) << kind;
        EXPECT_EQ(p->GetHealAmount(), row.heal) << kind;
        EXPECT_EQ(p->GetApproachRadius(), row.radius) << kind;
        EXPECT_EQ(p->GetJob(), cMedicItem::Injured) << kind;
        p->Update();
        // A kind without a look needs no healing: healed in its first update, never clickable.
        EXPECT_EQ(p->GetJob(), row.heal > 0.0f ? cMedicItem::Injured : cMedicItem::Healed) << kind;
        if (row.heal == 0.0f) {
            EXPECT_EQ(p->GetBounds().w, 0.0f) << kind;
            EXPECT_FALSE(p->HitTest(p->GetPos())) << kind;
        }
    }
}

TEST_F(Medics, HealingInTheFixedStepAndItsProgressBar) {
    cMedicItem* p = NewItem(u"person");
    const int plain = QuadsDrawn(p);
    for (int i = 0; i < 135; ++i)
        EXPECT_FALSE(p->Work(kStep));
    EXPECT_EQ(p->GetHealed(), 4.4999971f);
    EXPECT_FLOAT_EQ(p->GetHealed() / p->GetHealAmount(), 0.4999997f);
    EXPECT_GT(QuadsDrawn(p), plain); // the bar
    for (int i = 0; i < 135; ++i)
        p->Work(kStep);
    EXPECT_EQ(p->GetHealed(), 9.0f); // 9.0000067 in single precision, held at the amount
    EXPECT_EQ(p->GetJob(), cMedicItem::Injured);
    p->Update();
    EXPECT_EQ(p->GetJob(), cMedicItem::Healed);
    EXPECT_EQ(CountSounds(static_cast<uint32_t>(eGameSound::PeopleJoy)), 1u);
    EXPECT_TRUE(p->Work(kStep));
    EXPECT_EQ(QuadsDrawn(p), plain); // no bar once healed
}

TEST_F(Medics, ItemAnswersClicksOnlyWhileInjuredAndFree) {
    cMedicItem* p = NewItem(u"worker", {300, 100});
    EXPECT_TRUE(p->HitTest({300, 120}));
    cObject* unit = NewMedic(u"in_base");
    EXPECT_EQ(p->OccupyNode(unit), p);
    EXPECT_TRUE(p->IsBusy());
    EXPECT_FALSE(p->HitTest({300, 120}));
    p->SetBusy(false);
    for (int i = 0; i < 270; ++i)
        p->Work(kStep);
    p->Update();
    EXPECT_FALSE(p->HitTest({300, 120}));
}

TEST_F(Medics, HealedItemWalksNeverFasterThanItsSpeedAndReportsAtTheEnd) {
    cMedicItem* p = NewItem(u"worker", {300, 100});
    for (int i = 0; i < 270; ++i)
        p->Work(kStep);
    p->Update();
    host.bonus = static_cast<int>(eBonus::Run);
    p->StartRoute(Route({{300, 100}, {300, 400}}));
    EXPECT_EQ(p->GetJob(), cMedicItem::Walking);
    p->Update();
    EXPECT_FLOAT_EQ(p->GetRouteParameter(), 5.2f * kStep);
    EXPECT_EQ(p->GetDirAnim().ToUtf8(), std::string("run90"));
    p->Update(); // past 0.2: the jump to the last point
    EXPECT_FLOAT_EQ(p->GetRouteParameter(), 2.0f);
    Forget();
    p->Update();
    EXPECT_EQ(p->GetJob(), cMedicItem::Gone);
    EXPECT_EQ(CountEvents(13, p), 1u);
    EXPECT_EQ(CountSounds(static_cast<uint32_t>(eGameSound::WorkerIn)), 1u);
    EXPECT_EQ(QuadsDrawn(p), 0);

    // A one-point route has no last-but-one point to jump from.
    cMedicItem* q = NewItem(u"worker");
    q->Work(10.0f);
    q->Update();
    q->StartRoute(Route({{300, 100}}));
    q->Update();
    EXPECT_EQ(q->GetJob(), cMedicItem::Gone);
}

TEST_F(Medics, ItemHintNamesTheKindAndThePrice) {
    garden->SetStock({0, 0, 100, 0});
    cMedicItem* p = NewItem(u"worker");
    const std::string hint = p->GetHint().ToUtf8();
    EXPECT_NE(hint.find('\n'), std::string::npos);
    EXPECT_NE(hint.find("70"), std::string::npos);
    cMedicItem* q = NewItem(u"cat");
    EXPECT_EQ(q->GetHint().ToUtf8(), std::string());
}

} // namespace
