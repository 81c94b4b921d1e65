/*
 * Moves a worker through its jobs: Update advances the work loop, then runs the step of the
 * current job. Walking and fleeing move m_t along m_route in opposite directions and take position
 * and heading from the curve; working drives the target until it is done. OnJobChange prepares m_t
 * for a flight, and animation, loop and sound for work, so those steps rely on jobs being entered
 * through SetJob. Reporting leaves the job itself unchanged here.
 */
#include "world/Worker.h"

#include "world/GameHost.h"
#include "world/Geometry.h"
#include "world/UnitKinds.h"

#include "engine/base/Locale.h"

#include <array>

namespace {

constexpr float kDefaultSoundRun = 0.526f;

// Entry i pairs with entry i of kDirectionalAreas, so both lists must keep the same order: "run"
// with heading "90" is registered with "worker020_run90".
constexpr std::array<const char16_t*, 7> kDirectional = {u"run",    u"bag",     u"wood",  u"pick",
                                                         u"gather", u"srepair", u"repair"};
constexpr std::array<const char16_t*, 7> kDirectionalAreas = {
    u"worker020_run",    u"worker030_bag",     u"worker040_wood",  u"worker050_pick",
    u"worker060_gather", u"worker070_srepair", u"worker080_repair"};

} // namespace

cWorker::cWorker(cObjectHost* owner) : cUnit(owner, kSpeed, AtBase) {
    m_soundTimer.speed = 1.0f;
    SetState(eWorkerState::InPlay);
}

cWorker::~cWorker() = default;

void cWorker::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    // Registered before the kind is examined, because the branches below play these animations by
    // name. A kind that matches none of them leaves the job as it was.
    AddAnimationEx(u"wait270", u"worker010_wait270");
    AddAnimationEx(u"wait270a", u"worker010_wait270a");
    AddAnimationEx(u"wait270b", u"worker010_wait270b");
    for (size_t i = 0; i < kDirectional.size(); ++i)
        for (const char16_t* h : kHeadingNames)
            AddAnimationEx(cString(kDirectional[i]) + h, cString(kDirectionalAreas[i]) + h);
    SetLayer(6);
    if (kind == u"in_base") {
        PlayDirAnim(u"run", 0.0f, 1.0f);
        SetJob(AtBase);
    } else if (kind == u"in_barrier") {
        PlayAnimation(u"wait270a", cFrameStepper::OnceForward, true);
        SetJob(Trapped);
    } else if (kind == u"hidden") {
        PlayDirAnim(u"run", 0.0f, 1.0f);
        SetJob(Hidden);
    }
}

bool cWorker::OnJobChange(int32_t oldJob, int32_t newJob) {
    PlayStaffJobSounds(oldJob, newJob);
    // Leaving work silences it: with kNoWorkSound set, StepWorkSound returns at once, even later
    // in the same step.
    if (oldJob == Working) {
        RestartSoundTimer(0.0f);
        m_workSound = kNoWorkSound;
    }
    // A flight starts at the end of the route; StepFleeing counts m_t down from there.
    if (newJob == Fleeing)
        m_t = m_route.GetLastParameter();
    if (newJob == Working) {
        const vec2 heading = m_target != nullptr ? m_target->GetPos() - GetPos() : vec2{};
        RestartSoundTimer(kDefaultSoundRun);
        m_workSound = kNoWorkSound;
        const WorkSetup setup = m_target != nullptr
                                    ? FindWorkSetup(m_target->GetTypeMask(), m_target->GetKind())
                                    : FindWorkSetup(0, cString());
        // The animation must come before the loop: PlayDirAnim stops any loop, and SetWorkLoop
        // takes its rate from the animation then current.
        if (setup.animation != nullptr)
            PlayDirAnim(setup.animation, heading.x, heading.y);
        if (setup.loop)
            SetWorkLoop(setup.a, setup.b, setup.d);
        m_workSound = setup.sound;
        if (setup.sound != kNoWorkSound)
            RestartSoundTimer(setup.repeat);
    }
    return true;
}

void cWorker::StartTask(const curve_NURBS<vec2>& route, cObject* target) {
    WalkTo(route, target);
}

void cWorker::PlayDirAnim(const cString& name, float dx, float dy) {
    PlayHeading(name, vec2{dx, dy});
    m_loop.Stop();
}

void cWorker::SetWorkLoop(int32_t a, int32_t b, int32_t d) {
    m_loop.Start(a, b, d, GetAnimationInfo().fps);
}

float cWorker::SpeedFactor() const {
    // With the bonus, kSpeed 5.2 becomes 7.28 parameter units per second; without a host the
    // factor is 1.
    return GetHost() != nullptr && GetHost()->IsBonusActive(eBonus::Run) ? kRunBonus : 1.0f;
}

void cWorker::ReportArrival() {
    GameHost().OnGameEvent(this, eGameEvent::WorkerArrived, 0);
}

void cWorker::Update() {
    cObject::Update();
    m_loop.Step(kFixedStep);
    switch (m_job) {
        case Trapped:
            StepTrapped();
            break;
        case Walking:
            StepWalking();
            break;
        case Working:
            StepWorking();
            break;
        case Fleeing:
            StepFleeing();
            break;
        default:
            break;
    }
}

void cWorker::StepTrapped() {
    PlayRandomVariant(u"wait270a", u"wait270", u"wait270b", 80);
}

void cWorker::StepWalking() {
    m_t += m_speed * kFixedStep * SpeedFactor();
    // Returns before the position is set, so the worker stays where the previous step put it, not
    // exactly on the last point.
    if (m_route.IsFinished(m_t)) {
        SetJob(Working);
        return;
    }
    SetPos(m_route.Evaluate(m_t));
    const vec2 d = m_route.FirstDerivative(m_t);
    PlayDirAnim(m_carrying == nullptr && IsZero(m_cargo) ? u"run" : u"bag", d.x, d.y);
    // A walk to a base stops short. With parameters 0, 1, 2, 3 the jump comes once m_t passes 2.2:
    // it becomes 3, so the next step counts as finished and work starts from the position set
    // above.
    const int n = m_route.GetPointCount();
    if (m_target != nullptr && m_target->IsKindOf(OBJ_BASE) && n >= 2 &&
        m_t > m_route.GetParameter(n - 2) + 0.2f)
        m_t = m_route.GetLastParameter();
}

void cWorker::StepWorking() {
    if (m_target == nullptr) {
        ReportArrival();
        return;
    }
    if (m_loop.GetState() == cWorkLoop::TailDone) {
        ReportArrival();
        return;
    }
    if (m_loop.GetState() == cWorkLoop::Tail)
        return;
    // When the target is done, a running loop plays its tail first and the report waits for it;
    // without a loop, an OBJ_BARRIER_DYN target sends the worker fleeing and any other is reported
    // at once.
    if (m_target->Work(kFixedStep)) {
        if (m_loop.IsOn())
            m_loop.BeginTail();
        else if (m_target->IsKindOf(OBJ_BARRIER_DYN))
            SetJob(Fleeing);
        else
            ReportArrival();
    }
    StepWorkSound();
}

void cWorker::StepWorkSound() {
    if (m_workSound == kNoWorkSound)
        return;
    if (m_soundTimer.Step(kFixedStep) == cTween::Moving)
        return;
    bool play = true;
    if (m_workSound == static_cast<int32_t>(eGameSound::Build) && m_target != nullptr &&
        m_target->CountFreeNodes() + m_target->CountBusyNodes() > 1 && GetHost() != nullptr) {
        // Several builders at one target sound as one: only the first of them plays. One still
        // on its way there plays nothing, so it does not count.
        std::vector<cObject*> workers;
        GetHost()->FindObjects(workers, OBJ_WORKER, 6);
        for (cObject* o : workers) {
            const auto* other = dynamic_cast<const cWorker*>(o);
            if (other != nullptr && other->GetJob() == Working && other->GetTarget() == m_target) {
                play = o == this;
                break;
            }
        }
    }
    if (play)
        GameHost().PlaySound(static_cast<eGameSound>(m_workSound));
    // Restarted even when this worker kept silent, so it can take over at a later interval if the
    // first one leaves.
    RestartSoundTimer(m_soundRepeat);
}

void cWorker::RestartSoundTimer(float seconds) {
    m_soundTimer.from = m_soundTimer.to = m_soundTimer.current = 0.0f;
    m_soundTimer.elapsed = m_soundTimer.duration = 0.0f;
    m_soundRepeat = seconds;
    if (seconds > 0.0f)
        m_soundTimer.SetTarget(seconds);
}

void cWorker::StepFleeing() {
    const int n = m_route.GetPointCount();
    if (n == 0) {
        ReportArrival(); // nowhere to run: it reports where it stands
        return;
    }
    m_t -= m_speed * kFixedStep * SpeedFactor();
    // Only the last span is run back: with parameters 0, 1, 2, 3 the flight goes from 3 down to 2.
    // A route of one point ends there in the first step.
    const int previous = n >= 2 ? n - 2 : 0;
    if (m_t > m_route.GetParameter(previous)) {
        SetPos(m_route.Evaluate(m_t));
        const vec2 d = m_route.FirstDerivative(m_t);
        // The derivative points towards growing m_t, so it is negated to face the way of the run.
        PlayDirAnim(u"run", -d.x, -d.y);
        return;
    }
    SetPos(m_route.GetPoint(previous));
    ReportArrival();
}

void cWorker::Draw() {
    const bool editor = GetHost() != nullptr && GetHost()->IsEditorMode();
    if ((m_job == AtBase || m_job == Hidden) && !editor)
        return;
    cSpriteBatch* batch = GameHost().GetSpriteBatch();
    if (batch == nullptr)
        return;
    if (editor && m_job == Hidden)
        DrawQuad(*batch, TextureHandle{}, GetBounds(), QuadRect{0, 0, 1, 1}, 0xFFC0C0C0);
    GameHost().DrawShadow(GetPos(), GetColour());
    // While the loop is on, the frame comes from m_loop, the same choice GetBounds makes, so
    // picture and bounds agree.
    if (!m_loop.IsOn()) {
        cObject::Draw();
        return;
    }
    const SpriteInfo info = GetAnimationInfo();
    const FrameRect* frame = info.Frame(m_loop.GetFrame());
    if (frame == nullptr || info.IsEmpty())
        return; // a work frame beyond a short animation shows nothing
    DrawQuadFloored(*batch, GetBounds(), info.texture, QuadRect{frame->u, frame->v, frame->w, frame->h},
                    GetColour());
}

QuadRect cWorker::GetBounds() const {
    // In place: the level sorts its walking units by their bounds every step, and a copy of the
    // animation record costs its shared handles.
    return LiftedBounds(m_loop.IsOn() ? m_loop.GetFrame() : m_stepper.frame);
}

// A worker can be hit only while Working at an OBJ_TUNNEL_BUILD target.
bool cWorker::HitTest(const vec2& point) const {
    return m_job == Working && m_target != nullptr && m_target->IsKindOf(OBJ_TUNNEL_BUILD) &&
           PointInRect(point, GetBounds());
}

cString cWorker::GetHint() const {
    return GetLocaleText(cString(u"FreeWorker"));
}
