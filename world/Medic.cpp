/*
 * Runs two job machines, the medic's and the patient's, each moved on by its own Update in fixed
 * steps. A medic sent by StartTask adds to a curve parameter until its route ends, then calls Work
 * on the patient every step. Work fills the patient's healed seconds, the patient's Update turns a
 * full amount into Healed, and from then on Work answers true, which makes the medic report its
 * arrival. The patient then waits for StartRoute, walks its own route and announces that it is
 * gone.
 */
#include "world/Medic.h"

#include "world/GameHost.h"
#include "world/Geometry.h"
#include "world/ObjectHost.h"
#include "world/UnitKinds.h"

#include "app/Random.h"

#include "engine/base/Locale.h"

#include <algorithm>
#include <array>

namespace {

struct AnimEntry {
    const char16_t* name;
    const char16_t* area;
};

// PlayDirAnim4 uses the result of DirectionIndex for four directions as the index here, so the
// order must match that function's.
constexpr std::array<const char16_t*, 4> kQuarterNames = {u"_0", u"_90", u"_180", u"_270"};

// The medic's animations beside its eight runs.
constexpr std::array<AnimEntry, 11> kMedicAnims = {{
    {u"wait_270", u"medic_wait270"},
    {u"alert1_270", u"medic_alert1_270"},
    {u"alert2_270", u"medic_alert2_270"},
    {u"work1_0", u"medic_work1_0"},
    {u"work1_90", u"medic_work1_90"},
    {u"work1_180", u"medic_work1_180"},
    {u"work1_270", u"medic_work1_270"},
    {u"work2_0", u"medic_work2_0"},
    {u"work2_90", u"medic_work2_90"},
    {u"work2_180", u"medic_work2_180"},
    {u"work2_270", u"medic_work2_270"},
}};

// The run atlases of the injured looks: the area prefix of each heading.
constexpr std::array<const char16_t*, 8> kManRuns = {u"man013_m", u"man013_m", u"man013_m", u"man013_m",
                                                     u"man013_m", u"man013_m", u"man014_m", u"man014_m"};
constexpr std::array<const char16_t*, 8> kWomanRuns = {u"man023_w", u"man023_w", u"man023_w", u"man023_w",
                                                       u"man023_w", u"man024_w", u"man024_w", u"man024_w"};
constexpr std::array<const char16_t*, 8> kWorkerRuns = {u"worker020_run", u"worker020_run", u"worker020_run",
                                                        u"worker020_run", u"worker020_run", u"worker020_run",
                                                        u"worker020_run", u"worker020_run"};

constexpr int32_t kHealPrice = 70;
constexpr float kHealSeconds = 9.0f;

// On a route of two or more way points, past the last-but-one point's parameter by more than
// 0.2 the walker steps onto the last one.
void SkipLastStretch(const curve_NURBS<vec2>& route, float& t) {
    // With fewer than two points there is no last-but-one point, and the index n - 2 would be
    // negative. If that point lies at 2.0, a parameter of 2.25 jumps to the end, and the walker's
    // next step then finds the route finished.
    const int n = route.GetPointCount();
    if (n >= 2 && t > route.GetParameter(n - 2) + 0.2f)
        t = route.GetLastParameter();
}

} // namespace

cMedic::cMedic(cObjectHost* owner) : cUnit(owner, kSpeed, AtHome) {
    SetState(eMedicState::InPlay);
}

cMedic::~cMedic() = default;

void cMedic::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    for (const AnimEntry& e : kMedicAnims)
        AddAnimationEx(cString(e.name), cString(e.area));
    for (const char16_t* h : kHeadingNames)
        AddAnimationEx(cString(u"run") + h, cString(u"medic_run") + h);
    SetLayer(6);
    // A kind other than these two gets the animations but keeps its current job, which is AtHome
    // after construction.
    if (kind == u"in_base") {
        PlayDirAnim(u"run", vec2{0.0f, 1.0f});
        SetJob(AtHome);
    } else if (kind == u"in_barrier") {
        SetJob(Trapped);
    }
}

bool cMedic::OnJobChange(int32_t oldJob, int32_t newJob) {
    PlayStaffJobSounds(oldJob, newJob);
    // The target decides both the starting sound and the work animation, so it has to be in place
    // before the job changes. The way back to the hospital doesn't play the doctor's starting
    // sound.
    const bool toPerson = m_target != nullptr && m_target->IsKindOf(OBJ_MEDIC_ITEM);
    if (newJob == Walking && toPerson)
        GameHost().PlaySound(eGameSound::DoctorStart);
    if (newJob == Working) {
        const vec2 d = m_target != nullptr ? m_target->GetPos() - GetPos() : vec2{};
        if (toPerson)
            PlayDirAnim4(u"work1", d);
        else
            PlayDirAnim(u"run", d);
    }
    return true;
}

void cMedic::StartTask(const curve_NURBS<vec2>& route, cObject* target) {
    WalkTo(route, target);
}

void cMedic::PlayDirAnim(const cString& name, const vec2& direction) {
    PlayHeading(name, direction);
}

void cMedic::PlayDirAnim4(const cString& name, const vec2& direction) {
    const int32_t q = DirectionIndex(direction, 4);
    // The cast to an unsigned type before the remainder keeps even a negative index inside the
    // table: -1 becomes 3.
    const cString full = name + kQuarterNames[static_cast<size_t>(q) % kQuarterNames.size()];
    // The last name played is remembered, so asking for the same direction again lets the loop run
    // on instead of throwing it back to its first frame.
    if (!(full == m_dirAnim)) {
        PlayAnimation(full, cFrameStepper::LoopForward, false);
        m_dirAnim = full;
    }
}

void cMedic::Update() {
    cObject::Update();
    switch (m_job) {
        case Trapped:
            if (IsAnimationStopped()) {
                const char16_t* pose = u"wait_270";
                // Roughly one pose in twenty is the first alert, and about a tenth of the others
                // are the second. Each pose plays once, so a new choice follows when it stops.
                if (RandomInt(0, 100) > 95)
                    pose = u"alert1_270";
                else if (RandomInt(0, 100) > 90)
                    pose = u"alert2_270";
                PlayAnimation(cString(pose), cFrameStepper::OnceForward, true);
            }
            break;
        case Walking:
            StepWalking();
            break;
        case Working:
            StepWorking();
            break;
        default:
            break;
    }
}

void cMedic::StepWalking() {
    const bool bonus = GetHost() != nullptr && GetHost()->IsBonusActive(eBonus::Run);
    // At 5.2 a second and 1/30 s a step, the parameter grows by about 0.173, or 0.243 with the
    // running bonus.
    m_t += m_speed * kFixedStep * (bonus ? kRunBonus : 1.0f);
    const bool toHospital = m_target != nullptr && m_target->IsKindOf(OBJ_HOSPITAL);
    // The end is tested before the curve is evaluated, so the position isn't taken from a
    // parameter beyond the route. A medic whose target is gone goes to Working, where StepWorking
    // reports it on the next step.
    if (m_route.IsFinished(m_t)) {
        if (toHospital)
            GameHost().OnGameEvent(this, eGameEvent::MedicArrived, 0);
        else
            SetJob(Working);
        return;
    }
    SetPos(m_route.Evaluate(m_t));
    PlayDirAnim(u"run", m_route.FirstDerivative(m_t));
    // The last stretch is cut for the hospital alone; towards a person the medic walks the whole
    // route. It comes after position and heading are set, so both still use the parameter actually
    // reached.
    if (toHospital)
        SkipLastStretch(m_route, m_t);
}

void cMedic::StepWorking() {
    // Nothing to work on: it reports where it stands rather than work on nothing.
    if (m_target == nullptr || m_target->Work(kFixedStep))
        GameHost().OnGameEvent(this, eGameEvent::MedicArrived, 0);
}

void cMedic::Draw() {
    const bool editor = GetHost() != nullptr && GetHost()->IsEditorMode();
    if (m_job == AtHome && !editor)
        return;
    GameHost().DrawShadow(GetPos(), GetColour());
    cObject::Draw();
}

QuadRect cMedic::GetBounds() const {
    return LiftedBounds(m_stepper.frame);
}

// ---------------------------------------------------------------------------------------------

cMedicItem::cMedicItem(cObjectHost* owner) : cObject(owner) {
    SetState(eMedicState::InPlay);
}

cMedicItem::~cMedicItem() = default;

void cMedicItem::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    const std::array<const char16_t*, 8>* runs = nullptr;
    const char16_t* idle = nullptr;
    const char16_t* alert = nullptr;
    if (kind == u"worker") {
        idle = alert = u"worker_idle_270";
        runs = &kWorkerRuns;
    } else if (kind == u"person") {
        // The look is drawn anew on each call, and cObject::Load calls SetKind too, so the same
        // person may come back as a man or a woman.
        const bool man = RandomInt(0, 1000) > 500;
        idle = man ? u"man_idle_270" : u"woman_idle_270";
        alert = man ? u"man_alert_270" : u"woman_alert_270";
        runs = man ? &kManRuns : &kWomanRuns;
    }
    // A set run table marks a known kind. Any other kind leaves price and heal amount untouched,
    // and with both heal values at 0 the first Update already finds it healed.
    if (runs != nullptr) {
        AddAnimationEx(cString(u"idle"), cString(idle));
        AddAnimationEx(cString(u"alert"), cString(alert));
        // Index i picks both the atlas prefix and the heading, so each run table must keep the
        // order and length of kHeadingNames. The animation name stays "run" plus heading whichever
        // atlas it comes from.
        for (size_t i = 0; i < kHeadingNames.size(); ++i)
            AddAnimationEx(cString(u"run") + kHeadingNames[i], cString((*runs)[i]) + kHeadingNames[i]);
        m_price = ResourceVector{};
        m_price[ResourceVector::Money] = kHealPrice;
        m_healAmount = kHealSeconds;
    }
    // This fills m_current, from which the approach radius below is worked out, so it must come
    // first. A frame of 30 by 40 gives a radius of 15.
    PlayAnimation(cString(u"idle"), cFrameStepper::OnceForward, true);
    // A kind without a look has no frame: radius 0, so nothing walks up to it.
    const FrameSize* size = m_current.Frame(GetFrame()) != nullptr ? m_current.Size(GetFrame()) : nullptr;
    const float radius = size != nullptr ? 0.5f * std::min(size->w, size->h) : 0.0f;
    SetApproachRadius(radius);
    SetLayer(6);
}

bool cMedicItem::OnJobChange(int32_t /*oldJob*/, int32_t newJob) {
    if (newJob == Healed)
        GameHost().PlaySound(eGameSound::PeopleJoy);
    if (newJob == Gone) {
        GameHost().PlaySound(eGameSound::WorkerIn);
        // SetJob stores the new job after this call returns, so a handler that asks for the job
        // during the event still sees the old one.
        GameHost().OnGameEvent(this, eGameEvent::HealedPersonSafe, 0);
    }
    return true;
}

void cMedicItem::SetJob(int32_t job) {
    // Setting the current job again does nothing, which keeps the sounds and the event to one for
    // each change.
    if (job != m_job && OnJobChange(m_job, job))
        m_job = job;
}

void cMedicItem::StartRoute(const curve_NURBS<vec2>& route) {
    m_route = route;
    m_t = 0.0f;
    // For a person already walking this call has no effect, but the new route and the parameter 0
    // set above still apply.
    SetJob(Walking);
}

void cMedicItem::PlayDirAnim(const cString& name, const vec2& direction) {
    PlayHeadingAnimation(*this, m_dirAnim, name, direction);
}

void cMedicItem::Update() {
    cObject::Update();
    if (m_job == Injured) {
        if (IsAnimationStopped())
            PlayAnimation(cString(RandomInt(0, 100) > 80 ? u"alert" : u"idle"), cFrameStepper::OnceForward,
                          true);
        // A healed person has no branch of its own in this method and stands still until
        // StartRoute sends it off.
        if (m_healed >= m_healAmount)
            SetJob(Healed);
    } else if (m_job == Walking) {
        StepWalking();
    }
}

void cMedicItem::StepWalking() {
    m_t += m_speed * kFixedStep;
    if (m_route.IsFinished(m_t)) {
        SetJob(Gone);
        return;
    }
    SetPos(m_route.Evaluate(m_t));
    PlayDirAnim(u"run", m_route.FirstDerivative(m_t));
    SkipLastStretch(m_route, m_t);
}

bool cMedicItem::Work(float seconds) {
    if (m_job != Injured)
        return true;
    // The amount is capped so the progress bar can't pass full. The call that fills it still
    // answers false; the job changes in Update, and the next call answers true. Nine seconds take
    // about 270 steps.
    m_healed = std::min(m_healed + seconds, m_healAmount);
    return false;
}

bool cMedicItem::HitTest(const vec2& point) const {
    return m_job == Injured && !IsBusy() && PointInRect(point, GetBounds());
}

cObject* cMedicItem::OccupyNode(cObject* /*unit*/) {
    SetBusy(true);
    return this;
}

void cMedicItem::Draw() {
    if (m_job == Gone)
        return;
    const vec2 p = GetPos();
    GameHost().DrawShadow(vec2{p.x + 3.0f, p.y - 5.0f}, GetColour());
    cObject::Draw();
    // The bar appears once healing has begun, and the test of the amount keeps the division below
    // from dividing by zero.
    if (m_job == Injured && m_healed > 0.0f && m_healAmount > 0.0f)
        GameHost().DrawProgress(vec2{p.x, p.y - 32.0f}, m_healed / m_healAmount);
}

cString cMedicItem::GetHint() const {
    cString hint;
    const cString& text = GetLocaleText(m_kind);
    if (!text.IsEmpty())
        hint += text + u"\n";
    if (!IsZero(m_price)) {
        cString amounts;
        FormatCost(amounts, m_price, GameHost().GetStock());
        hint += GetLocaleText(cString(u"Price")) + amounts + u"\n";
    }
    return hint;
}
