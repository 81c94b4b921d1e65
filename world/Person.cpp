/*
 * A figure that waits unseen until StartRoute gives it a curve, then walks along it and counts as
 * saved at the end. StartRoute, OnJobChange and Update share the route and m_t, the curve
 * parameter reached so far. OnJobChange places the figure at the start; Update advances it and
 * turns its look to the curve's direction. Finishing returns it to Waiting, ready for another
 * route.
 */
#include "world/Person.h"

#include "world/GameHost.h"
#include "world/Geometry.h"
#include "world/ObjectHost.h"

#include <array>

namespace {

struct LookEntry {
    const char16_t* name;
    const char16_t* area;
};

// The walking looks by heading: the two atlases split each look's headings.
constexpr std::array<LookEntry, 16> kLooks = {{
    {u"man0", u"man013_m0"},
    {u"man45", u"man013_m45"},
    {u"man90", u"man013_m90"},
    {u"man135", u"man013_m135"},
    {u"man180", u"man013_m180"},
    {u"man225", u"man013_m225"},
    {u"man270", u"man014_m270"},
    {u"man315", u"man014_m315"},
    {u"woman0", u"man023_w0"},
    {u"woman45", u"man023_w45"},
    {u"woman90", u"man023_w90"},
    {u"woman135", u"man023_w135"},
    {u"woman180", u"man023_w180"},
    {u"woman225", u"man024_w225"},
    {u"woman270", u"man024_w270"},
    {u"woman315", u"man024_w315"},
}};

} // namespace

cPerson::cPerson(cObjectHost* owner) : cUnit(owner, kSpeed, Waiting) {
    SetState(ePersonState::InPlay);
}

cPerson::~cPerson() = default;

void cPerson::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    for (const LookEntry& e : kLooks)
        AddAnimationEx(cString(e.name), cString(e.area));
    PlayAnimation(cString(u"man45"), cFrameStepper::LoopForward, true);
    SetJob(Waiting);
}

bool cPerson::OnJobChange(int32_t /*oldJob*/, int32_t newJob) {
    if (newJob == WalkingHome) {
        SetPos(m_route.Evaluate(0.0f));
        PlayDirAnim(m_look, m_route.FirstDerivative(0.0f));
    }
    return true;
}

void cPerson::StartRoute(const curve_NURBS<vec2>& route) {
    // OnJobChange reads the route, so it is stored before the job changes.
    m_route = route;
    m_t = 0.0f;
    SetJob(WalkingHome);
}

void cPerson::PlayDirAnim(const cString& name, const vec2& direction) {
    PlayHeading(name, direction);
}

void cPerson::Update() {
    cObject::Update();
    if (m_job != WalkingHome)
        return;
    // m_t is a curve parameter, not a distance, so the speed on the ground depends on how the
    // curve is parameterised.
    m_t += m_speed * kFixedStep;
    if (m_route.IsFinished(m_t)) {
        GameHost().PlaySound(eGameSound::WorkerIn);
        // Reported while the job is still WalkingHome; the change to Waiting follows.
        GameHost().OnGameEvent(this, eGameEvent::GoalProgress, static_cast<int32_t>(eGoalKind::Save));
        SetJob(Waiting);
    } else {
        SetPos(m_route.Evaluate(m_t));
        PlayDirAnim(m_look, m_route.FirstDerivative(m_t));
    }
    // Inside the base it need not walk the rest: it finishes on the next step. A level without a
    // base has nothing to enter.
    const cObjectHost* host = GetHost();
    const cObject* base = host != nullptr ? host->GetBase() : nullptr;
    // Moving m_t to the end leaves the sound and the goal event to the branch above, so both are
    // raised in one place.
    if (base != nullptr && PointInRect(GetPos(), base->GetBounds()))
        m_t = m_route.GetLastParameter();
}

void cPerson::Draw() {
    const cObjectHost* host = GetHost();
    const bool editor = host != nullptr && host->IsEditorMode();
    // A waiting figure is shown only in the editor.
    if (m_job != WalkingHome && !editor)
        return;
    GameHost().DrawShadow(GetPos(), GetColour());
    cObject::Draw();
}

QuadRect cPerson::GetBounds() const {
    return LiftedBounds(m_stepper.frame);
}
