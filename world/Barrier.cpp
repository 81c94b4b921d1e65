/*
 * Runs two sorts of road obstacle that workers remove over several calls of Work. In both, Work
 * only adds progress to the object; the object's own Update later moves it to Cleared, and
 * OnStateChange then switches the animation and reports BarrierRemoved. The plain barrier keeps
 * its progress in a work order and shows it as an animation frame. The dynamite one counts a
 * placing time down, lights a fuse and times its puff, explosions and icon by the fuse time left.
 */
#include "world/Barrier.h"

#include "world/GameHost.h"
#include "world/Geometry.h"
#include "world/UnitKinds.h"

#include "app/Random.h"
#include "engine/base/Format.h"
#include "engine/base/Locale.h"

#include <algorithm>
#include <cmath>

namespace {

// Half the smaller side of the current animation's frame: how close units come.
float HalfSmallerSide(const SpriteInfo& info) {
    return std::min(info.frameWidth, info.frameHeight) * 0.5f;
}

} // namespace

// ---------------------------------------------------------------------------------------------

cBarrier::cBarrier(cObjectHost* owner) : cObject(owner) {}
cBarrier::~cBarrier() = default;

void cBarrier::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    const BarrierKindSpec spec = FindBarrierKind(kind);
    // A kind without a life or death area skips that animation. Extended areas are looked up by
    // name alone, the others in the bar00 atlas.
    if (!spec.life.IsEmpty()) {
        if (spec.extended)
            AddAnimationEx(u"life", spec.life);
        else
            AddAnimation(u"life", u"bar00", spec.life);
    }
    if (!spec.death.IsEmpty())
        AddAnimation(u"death", u"bar00", spec.death);
    m_work.cost = spec.cost;
    m_work.reward = spec.reward;
    SetWorkAmount(spec.workAmount);
    m_tall = spec.tallHighlight;
    // Started before the radius is taken, since HalfSmallerSide measures the frame of the current
    // animation.
    PlayAnimation(u"life", cFrameStepper::Stopped, true);
    SetApproachRadius(HalfSmallerSide(GetAnimationInfo()));
}

void cBarrier::SetWorkAmount(float seconds) {
    m_work.SetAmount(seconds);
}

void cBarrier::Update() {
    if (IsState(eBarrierState::New))
        SetState(eBarrierState::Standing);
    if (IsState(eBarrierState::Standing)) {
        // The flag is used up once; the completed work is then seen by the test below, so the
        // barrier clears in this same step.
        if (m_completeAtOnce) {
            m_completeAtOnce = false;
            m_work.Complete();
        }
        if (m_work.IsComplete())
            SetState(eBarrierState::Cleared);
        else
            SetFrame(m_work.ProgressFrame(GetFrameCount()));
    }
    // The base step runs only once cleared: while the barrier stands, SetFrame alone picks the
    // picture from the work done.
    if (IsState(eBarrierState::Cleared))
        cObject::Update();
}

bool cBarrier::OnStateChange(int32_t, int32_t newState) {
    const auto state = static_cast<eBarrierState>(newState);
    if (state == eBarrierState::Standing)
        PlayAnimation(u"life", cFrameStepper::Stopped, true);
    if (state == eBarrierState::Cleared) {
        PlayAnimation(u"death", cFrameStepper::LoopForward, true);
        GameHost().OnGameEvent(this, eGameEvent::BarrierRemoved, 0);
    }
    return true;
}

bool cBarrier::Work(float seconds) {
    // Any state but Standing answers true, which is how a worker still calling after the removal
    // learns that it is done.
    if (!IsState(eBarrierState::Standing))
        return true;
    if (m_work.Add(seconds))
        SetBusy(false);
    return false; // the removal comes in the barrier's own next step
}

bool cBarrier::HitTest(const vec2& point) const {
    return !IsState(eBarrierState::Cleared) && !IsState(eBarrierState::Waiting) && CountFreeNodes() > 0 &&
           PointInRect(point, GetBounds());
}

void cBarrier::Draw() {
    if (IsState(eBarrierState::Waiting))
        return;
    cObject::Draw();
    if (IsState(eBarrierState::Standing))
        m_work.DrawProgress(GetPos() - vec2{0.0f, 16.0f});
}

QuadRect cBarrier::GetSelectRect() const {
    const QuadRect b = GetBounds();
    if (!m_tall || !(b.h > b.w))
        return cObject::GetSelectRect();
    // Widened about the same centre, then padded by 10 on each side: a 40 by 70 box at (100, 200)
    // gets w = 100 and becomes 120 by 90 at (60, 190).
    const float w = b.h / 0.7f;
    return QuadRect{b.x + b.w / 2.0f - w / 2.0f - 10.0f, b.y - 10.0f, w + 20.0f, b.h + 20.0f};
}

cString cBarrier::GetHint() const {
    const cString& kind = GetKind();
    cString title = kind;
    // Variants share one hint title: a kind such as road02_br or new_road01_br is shown as
    // road_br.
    if ((StartsWith(kind, u"road") || StartsWith(kind, u"new_road")) && EndsWith(kind, u"_br"))
        title = u"road_br";
    else if (kind == u"bridge_wood00" || kind == u"bridge_wood01")
        title = u"bridge_wood";
    else if (kind == u"bridge_auto00" || kind == u"bridge_auto01")
        title = u"bridge_auto";
    return m_work.Hint(*this, title);
}

// ---------------------------------------------------------------------------------------------

cBarrierDyn::cBarrierDyn(cObjectHost* owner) : cObject(owner) {}

cBarrierDyn::~cBarrierDyn() = default;

void cBarrierDyn::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    if (kind == u"avalanche00") {
        AddAnimation(u"life", u"bar01", u"avalanche00");
        m_icon = GameHost().GetSpriteInfo(cString(u"icon00"), cString(u"dynamite"));
    }
    PlayAnimation(u"life", cFrameStepper::Stopped, true);
    SetApproachRadius(HalfSmallerSide(GetAnimationInfo()));
    // As long as the worker's placing animation lasts; a sprite without frames or rate would
    // give an endless (or NaN) placing time, so it counts as missing.
    m_placing = 0.01f;
    {
        const SpriteInfo gather = GameHost().GetSpriteInfoEx(cString(u"worker060_gather0"));
        if (!gather.IsEmpty() && gather.frameCount > 0 && gather.fps > 0.0f) {
            // 24 frames at 12 per second give 2 s; a tiny rate can still overflow to infinity,
            // hence the check below.
            const float seconds = static_cast<float>(gather.frameCount) / gather.fps;
            if (std::isfinite(seconds))
                m_placing = seconds;
        }
    }
}

bool cBarrierDyn::Work(float seconds) {
    if (!IsState(eBarrierState::Standing))
        return false;
    if (m_fuse > 0.0f)
        return true; // placed already: a later worker does not light it again
    // The time left lives in the barrier, so a second worker goes on where the first stopped.
    m_placing -= seconds;
    if (m_placing <= 0.0f) {
        m_fuse = kFuse;
        return true;
    }
    return false;
}

void cBarrierDyn::Update() {
    if (IsState(eBarrierState::New))
        SetState(eBarrierState::Standing);
    if (IsState(eBarrierState::Standing) && m_fuse > 0.0f) {
        // The fuse runs from 5 down: the icon shows above 4.5, explosions go off between 4.5 and
        // 1, the puff starts below 2, and at 0 the barrier is cleared.
        m_fuse -= kFixedStep;
        if (m_fuse <= 0.0f) {
            SetState(eBarrierState::Cleared);
            cObject::Update();
            // Leaves before the effects: with the puff just stopped, the code below could start a
            // new one.
            return;
        }
        cParticleSystem* particles = GameHost().GetParticles();
        const vec2 p = GetPos();
        const QuadRect b = GetBounds();
        // The emitter is looked up again in each step, so a running puff is not doubled and one
        // lost with the pools is replaced.
        if (m_fuse < 2.0f && particles != nullptr && particles->GetEmitter(m_puff) == nullptr) {
            // Half the diagonal plus 10: bounds of 60 by 80 give 60.
            m_puff = particles->AddPuff(std::sqrt(b.w * b.w + b.h * b.h) * 0.5f + 10.0f);
            if (ParticleEmitter* puff = particles->GetEmitter(m_puff)) {
                puff->position = ParticleVec3{p.x, p.y, 0.0f};
                puff->interval = kFixedStep;
            }
        }
        if (m_fuse > 1.0f && m_fuse < 4.5f) {
            // The timer starts at 0, so the first explosion comes in the first step of the window
            // and later ones about 0.3 s apart.
            if (m_explosionTimer <= 0.0f) {
                // Bounds of 40 by 60 give r = 15, so blasts stay 5 units inside the shorter side.
                const float r = std::min(b.w, b.h) * 0.5f - 5.0f;
                const float dx = RandomFloat(-r, r);
                const float dy = RandomFloat(-r, r);
                if (particles != nullptr)
                    particles->AddExplosion(vec2{p.x + dx, p.y + dy});
                GameHost().PlaySound(
                    static_cast<eGameSound>(RandomInt(static_cast<int32_t>(eGameSound::Explosion00),
                                                      static_cast<int32_t>(eGameSound::Explosion02))));
                m_explosionTimer = 0.3f;
            } else {
                m_explosionTimer -= kFixedStep;
            }
        }
    }
    cObject::Update();
}

bool cBarrierDyn::OnStateChange(int32_t, int32_t newState) {
    if (static_cast<eBarrierState>(newState) == eBarrierState::Cleared) {
        PlayAnimation(u"none", cFrameStepper::Stopped, true);
        GameHost().OnGameEvent(this, eGameEvent::BarrierRemoved, 0);
        if (cParticleSystem* particles = GameHost().GetParticles())
            particles->StopEmitter(m_puff); // a stale reference stops nothing
    }
    return true;
}

bool cBarrierDyn::HitTest(const vec2& point) const {
    return PointInRect(point, GetBounds());
}

void cBarrierDyn::Draw() {
    cObject::Draw();
    if (m_fuse > 4.5f && !m_icon.IsEmpty() && m_icon.Frame(0) != nullptr)
        if (cSpriteBatch* batch = GameHost().GetSpriteBatch()) {
            const FrameRect& f = *m_icon.Frame(0);
            const vec2 p = GetPos();
            DrawQuad(*batch, m_icon.texture,
                     QuadRect{p.x - m_icon.frameWidth * 0.5f, p.y - m_icon.frameHeight * 0.5f,
                              m_icon.frameWidth, m_icon.frameHeight},
                     QuadRect{f.u, f.v, f.w, f.h}, 0xFFFFFFFF);
        }
}
