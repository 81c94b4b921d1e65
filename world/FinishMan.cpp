#include "world/FinishMan.h"

#include "world/GameHost.h"
#include "world/Unit.h"

#include <cmath>

namespace {

constexpr float kLeft = -cFinishMan::kMargin;
constexpr float kTop = -cFinishMan::kMargin;
constexpr float kRight = 1024.0f + cFinishMan::kMargin;
constexpr float kBottom = 768.0f + cFinishMan::kMargin;

bool InsideMargin(const vec2& p) {
    return p.x > kLeft && p.x < kRight && p.y > kTop && p.y < kBottom;
}

// The run animations by heading from the atlas entries base + heading, the headings from
// `split` on from the second base.
void AddRuns(cObject& man, const char16_t* first, const char16_t* second, size_t split) {
    for (size_t i = 0; i < kHeadingNames.size(); ++i)
        man.AddAnimationEx(cString(u"run") + kHeadingNames[i],
                           cString(i < split ? first : second) + kHeadingNames[i]);
}

} // namespace

cFinishMan::cFinishMan(cObjectHost* owner) : cObject(owner) {
    SetState(eFinishManState::InPlay);
}

cFinishMan::~cFinishMan() = default;

void cFinishMan::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    if (kind == u"worker") {
        m_worker = true;
        AddRuns(*this, u"worker020_run", u"worker020_run", kHeadingNames.size());
    } else if (kind == u"man") {
        AddRuns(*this, u"man013_m", u"man014_m", 6);
        AddAnimationEx(cString(u"alert"), cString(u"man011_alert"));
    } else if (kind == u"woman") {
        AddRuns(*this, u"man023_w", u"man024_w", 5);
        AddAnimationEx(cString(u"alert"), cString(u"man021_alert"));
    }
    SetLayer(6);
    // Nothing shows until the walker sets off.
    PlayAnimation(cString(), cFrameStepper::LoopForward, true);
}

void cFinishMan::PlayDirAnim(const cString& name, const vec2& direction) {
    PlayHeadingAnimation(*this, m_anim, name, direction);
}

void cFinishMan::StartRoute(const curve_NURBS<vec2>& route, float delay) {
    m_route = route;
    m_t = 0.0f;
    m_delay = delay;
    if (m_worker && m_route.GetPointCount() >= 3)
        ExtendOffScreen();
}

void cFinishMan::ExtendOffScreen() {
    m_route.RemovePoint(m_route.GetPointCount() - 1);
    const int n = m_route.GetPointCount();
    const vec2 last = m_route.GetPoint(n - 1);
    const vec2 d = last - m_route.GetPoint(n - 2);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // A stretch shorter than a unit (or not a number) would take endless steps to leave the box;
    // no more points are appended than crossing the box needs.
    if (length >= 1.0f && std::isfinite(length)) {
        const float diagonal = std::hypot(kRight - kLeft, kBottom - kTop);
        const int most = static_cast<int>(std::ceil(diagonal / length)) + 1;
        vec2 p = last + d;
        for (int i = 0; i < most && InsideMargin(p); ++i) {
            m_route.AddPoint(p, m_route.GetLastParameter() + 1.0f);
            p = p + d;
        }
    }
    m_route.SetUniformParameters(static_cast<float>(m_route.GetPointCount()));
}

void cFinishMan::Update() {
    cObject::Update();
    m_delay -= kFixedStep;
    if (m_delay > 0.0f)
        return;
    m_t += m_worker ? kWorkerStep : kWalkerStep;
    if (m_route.IsFinished(m_t)) {
        if (!(m_anim == u"alert")) {
            PlayAnimation(cString(u"alert"), cFrameStepper::LoopForward, true);
            m_anim = cString(u"alert");
        }
        return;
    }
    SetPos(m_route.Evaluate(m_t));
    PlayDirAnim(cString(u"run"), m_route.FirstDerivative(m_t));
}

void cFinishMan::Draw() {
    GameHost().DrawShadow(GetPos(), GetColour());
    cObject::Draw();
}

QuadRect cFinishMan::GetBounds() const {
    // In place, as a unit's: the parade walks in the units' layer, sorted by these every step.
    return UnitFrameBounds(m_current, m_stepper.frame, m_pos);
}
