/*
 * Flies the helicopter through its jobs and keeps the burning trees and waiting people it serves.
 * Update looks at the job and the target, moves the machine and asks for the next job; OnJobChange
 * prepares that job. A trip goes from parked through rotor start, take-off and flight to work at
 * the target, and a flight to a heliport ends in landing, rotor stop and parking. At the target
 * the helicopter calls the item's Work each step, and the item itself turns to Done in its own
 * Update. The helicopter sees that on a later call and then reports its arrival.
 */
#include "world/Helicopter.h"

#include "world/GameHost.h"
#include "world/Geometry.h"
#include "world/ObjectHost.h"
#include "world/VehicleItem.h"

#include "app/Random.h"

#include <algorithm>
#include <cmath>

namespace {

// Half of the 1280 x 1024 window's width around the middle of the 1024 x 768 screen: a fly-in
// starts just outside what the player sees.
constexpr vec2 kScreenCentre{512.0f, 384.0f};
constexpr float kFlyInRadius = 640.0f;
// From 40 to 100 units while accelerating, back while braking: (100 - 40) / 0.8 a second.
constexpr float kClimbRate = (cHelicopter::kCruiseHeight - cHelicopter::kWorkHeight) / 0.8f;
// An acceleration smaller than this counts as none, which is how Fly recognises cruising.
constexpr float kZero = 1.1920929e-7f;

// Centres the frame on the point. A missing texture or frame leaves out just that part of the
// helicopter.
void DrawFrame(cSpriteBatch& batch, const SpriteInfo& sprite, int frame, float x, float y) {
    const FrameRect* f = sprite.Frame(frame);
    if (!sprite.texture || f == nullptr)
        return;
    const float w = sprite.frameWidth;
    const float h = sprite.frameHeight;
    DrawQuadFloored(batch, {x - w / 2.0f, y - h / 2.0f, w, h}, sprite.texture, {f->u, f->v, f->w, f->h},
                    0xFFFFFFFF);
}

} // namespace

// --- cHelicopter ---

cHelicopter::cHelicopter(cObjectHost* owner) : cVehicle(owner) {
    m_heading.SetSpeed(15.0f);
}

cHelicopter::~cHelicopter() = default;

void cHelicopter::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    const cString atlas(u"helicopter");
    m_body = GameHost().GetSpriteInfo(atlas, cString(u"base"));
    m_shadow = GameHost().GetSpriteInfo(atlas, cString(u"shadow"));
    m_rotor = GameHost().GetSpriteInfo(atlas, cString(u"screw"));
    m_fastRotor = GameHost().GetSpriteInfo(cString(u"screw"), cString(u"run"));
    // The slow and the fast rotor have their own frame counts and rates, so each needs its own
    // stepper.
    m_rotorStepper.Start(cFrameStepper::LoopForward, m_rotor.frameCount, m_rotor.fps);
    m_fastRotorStepper.Start(cFrameStepper::LoopForward, m_fastRotor.frameCount, m_fastRotor.fps);
    SetLayer(8);
}

QuadRect cHelicopter::GetBounds() const {
    const float w = m_body.frameWidth;
    const float h = m_body.frameHeight;
    // Measured around the ground point: the flying height is not added, although Draw raises the
    // body by it.
    return {m_pos.x - w / 2.0f, m_pos.y - h / 2.0f, w, h};
}

void cHelicopter::SetTarget(cObject* object) {
    m_timer = 0.0f;
    cVehicle::SetTarget(object);
}

bool cHelicopter::OnJobChange(int32_t oldJob, int32_t newJob) {
    // The timer holds seconds in the rotor jobs but distance flown in Flying. Without this reset,
    // a left-over value would end the next wait or flight early.
    m_timer = 0.0f;
    if (oldJob == NotArrived) {
        const float a = RandomFloat(0.0f, kTwoPi);
        // Half the body's diagonal is added so that the whole body starts outside the circle: a
        // 120 x 90 body has a half diagonal of 75, giving a radius of 715. The position must be
        // set before the switch, where Flying takes it as the start of the leg.
        const float r = kFlyInRadius + HalfDiagonal(GetBounds());
        SetPos({kScreenCentre.x + r * std::cos(a), kScreenCentre.y + r * std::sin(a)});
        GameHost().PlaySound(eGameSound::HeliStart);
    }
    switch (newJob) {
        case Parked:
            // The target is still the heliport at this point; if it stayed set, the next step in
            // Parked would start the rotor again.
            m_target = nullptr;
            if (m_passenger != nullptr) {
                GameHost().OnGameEvent(m_passenger, eGameEvent::PersonSetsOut, 0);
                // Forgotten once announced, so a later parking does not send the same person out
                // again.
                m_passenger = nullptr;
            }
            GameHost().OnGameEvent(this, eGameEvent::RefreshVehicleTargets, 0);
            break;
        case RotorStarting:
            GameHost().PlaySound(eGameSound::HeliStart);
            break;
        case Flying: {
            // Both ends of the leg are fixed here and Fly moves along the straight line between
            // them, so a target that moves later is not followed.
            m_start = GetPos();
            m_end = m_target != nullptr ? m_target->GetPos() : m_start;
            const vec2 d = m_end - m_start;
            // The body has one frame per heading; with 16 frames a sector is 22.5 degrees. A
            // negative count would turn into a huge unsigned number, so it is raised to 0, for
            // which the index is 0.
            m_heading.SetTarget(DirectionIndex(d, static_cast<uint32_t>(std::max(m_body.frameCount, 0))));
            m_length = std::sqrt(Dot(d, d));
            m_speed = 0.0f;
            m_acceleration = kAcceleration;
            break;
        }
        case RotorStopping:
            GameHost().PlaySound(eGameSound::HeliStop);
            break;
        default:
            break;
    }
    return true;
}

void cHelicopter::Update() {
    cObject::Update();
    const bool bonus = m_owner != nullptr && m_owner->IsBonusActive(eBonus::Helicopter);
    // With the bonus, flight has a factor of its own; the other one speeds up climbing and
    // landing. The rotor waits are not shortened.
    const float f = bonus ? (m_job == Flying ? kBonusFlightFactor : kBonusFactor) : 1.0f;
    switch (m_job) {
        case NotArrived:
            if (m_target != nullptr) {
                m_height = kCruiseHeight; // it flies in at full height
                SetJob(Flying);
            }
            break;
        case Parked:
            if (m_target != nullptr)
                SetJob(RotorStarting);
            break;
        case RotorStarting:
            m_timer += kFixedStep;
            m_rotorStepper.Step(kFixedStep);
            if (m_timer >= kRotorSeconds)
                SetJob(TakingOff);
            break;
        case TakingOff:
            m_fastRotorStepper.Step(kFixedStep);
            m_height += f * kClimbStep;
            StepHeading();
            // Take-off ends at working height; the rest of the climb to cruising height happens in
            // Fly while it accelerates.
            if (m_height >= kWorkHeight) {
                m_height = kWorkHeight;
                SetJob(Flying);
            }
            break;
        case Flying:
            // Without a target (it left play) there is nowhere to fly: it waits.
            if (m_target != nullptr)
                Fly(f);
            break;
        case AtTarget:
            m_fastRotorStepper.Step(kFixedStep);
            if (m_target != nullptr)
                WorkAtTarget();
            break;
        case Landing:
            m_fastRotorStepper.Step(kFixedStep);
            m_height -= f * kClimbStep;
            if (m_height <= 0.0f) {
                m_height = 0.0f;
                SetJob(RotorStopping);
            }
            StepHeading();
            break;
        case RotorStopping:
            m_rotorStepper.Step(kFixedStep);
            m_timer += kFixedStep;
            if (m_timer >= kRotorSeconds)
                SetJob(Parked);
            break;
        default:
            break;
    }
}

// One step along the leg. The sign of m_acceleration is the phase: positive while speeding up,
// zero while cruising, negative while braking. The caller makes sure there is a target.
void cHelicopter::Fly(float factor) {
    constexpr float dt = kFixedStep;
    // Braking can begin only from cruising, so a leg too short to reach cruising speed ends
    // without it.
    if (std::fabs(m_acceleration) < kZero && std::fabs(m_length - m_timer) < kBrakingDistance)
        m_acceleration = -kAcceleration;
    if (m_acceleration > 0.0f) {
        if (m_speed < kCruiseSpeed) {
            m_speed += m_acceleration * dt;
        } else {
            // The step before may have overshot the speed. This one sets it exactly and clears the
            // acceleration, which the braking test above waits for.
            m_speed = kCruiseSpeed;
            m_acceleration = 0.0f;
        }
        if (m_height < kCruiseHeight)
            m_height += kClimbRate * dt;
        else
            m_height = kCruiseHeight;
    } else if (m_acceleration < 0.0f) {
        if (m_speed > kBrakedSpeed)
            m_speed += m_acceleration * dt;
        else
            m_speed = kBrakedSpeed;
        if (m_height > kWorkHeight)
            m_height -= kClimbRate * dt;
        else
            m_height = kWorkHeight;
    }
    // The bonus factor stretches the distance covered but not m_speed, so the speed limits stay
    // the same with the bonus.
    m_timer += m_speed * dt * factor;
    // Tested before the division below, so a leg of length zero arrives at once and never divides
    // by zero. The position is set to the exact end because the last step may run past it.
    if (m_timer >= m_length) {
        SetPos(m_end);
        SetJob(m_target->IsKindOf(OBJ_HELIPORT) ? Landing : AtTarget);
        return;
    }
    SetPos(m_start + (m_end - m_start) * (m_timer / m_length));
    m_fastRotorStepper.Step(kFixedStep);
    StepHeading();
}

void cHelicopter::WorkAtTarget() {
    if (m_target->IsKindOf(OBJ_HELIPORT)) {
        SetJob(Flying); // sent home
        return;
    }
    // A helicopter item answers true only after it has left Waiting, so the step that completes
    // the work still gets false.
    const bool done = m_target->Work(kFixedStep);
    // After fetching a person the helicopter is low, so the arrival is held back until it has
    // climbed to working height again.
    if (done && m_height >= kWorkHeight) {
        GameHost().OnGameEvent(this, eGameEvent::HelicopterArrived, 0);
        return;
    }
    const auto* item = dynamic_cast<const cHelicopterItem*>(m_target);
    // Over a tree, or a target that is not an item, the helicopter keeps its height.
    if (item == nullptr || !item->IsPerson())
        return;
    // Down to the person while the work runs, back up once it is done.
    m_height += done ? kHoverStep : -kHoverStep;
    // The clamp stops the climb exactly at working height, which satisfies the arrival test above,
    // and keeps the descent from going below the ground.
    m_height = std::clamp(m_height, 0.0f, kWorkHeight);
}

void cHelicopter::Draw() {
    // Before its first flight the helicopter has no place on the screen yet, so it shows only in
    // the editor.
    if (m_job == NotArrived && (m_owner == nullptr || !m_owner->IsEditorMode()))
        return;
    cSpriteBatch* batch = GameHost().GetSpriteBatch();
    if (batch == nullptr)
        return;
    // Drawn from the ground up: the shadow stays at the ground point, the body is raised by the
    // height and the rotor sits 10 units above the body's centre. At height 40 that puts them at
    // y, y + 40 and y + 50.
    DrawFrame(*batch, m_shadow, 0, m_pos.x, m_pos.y);
    DrawFrame(*batch, m_body, m_heading.current, m_pos.x, m_pos.y + m_height);
    const bool slow =
        m_job == Parked || m_job == RotorStarting || m_job == RotorStopping || m_job == NotArrived;
    if (slow)
        DrawFrame(*batch, m_rotor, m_rotorStepper.frame, m_pos.x, m_pos.y + m_height + 10.0f);
    else
        DrawFrame(*batch, m_fastRotor, m_fastRotorStepper.frame, m_pos.x, m_pos.y + m_height + 10.0f);
}

// --- cHelicopterItem ---

namespace {

struct HelicopterItemKind {
    const char16_t* kind;
    const char16_t* idle;  // "decor00" area for a tree, extended area for a person
    const char16_t* other; // "done_tree" of a tree, the person's alert
    // Seconds of Work needed to finish the item.
    float work;
    bool person;
};

constexpr HelicopterItemKind kHelicopterItemKinds[] = {
    {u"fire_tree", u"fire_tree", u"done_tree", 3.0f, false},
    {u"person", u"man010_idle", u"man011_alert", 2.0f, true},
    {u"person1", u"man020_idle", u"man021_alert", 2.0f, true},
};

constexpr int32_t kHelicopterItemPrice = 80; // gas
// The indicator grows and shrinks by this much four times a turn of its pulse phase.
constexpr float kPulseSize = 0.12f;

} // namespace

cHelicopterItem::cHelicopterItem(cObjectHost* owner) : cObject(owner) {
    m_state = static_cast<int>(eHelicopterItemState::Waiting);
}

cHelicopterItem::~cHelicopterItem() = default;

void cHelicopterItem::StopEmitters() {
    if (cParticleSystem* particles = GameHost().GetParticles()) {
        // A reference from before a scene clear stops nothing.
        particles->StopEmitter(m_fire);
        particles->StopEmitter(m_water);
    }
    // Empty references make a second call harmless and let Work start the water anew after a new
    // kind.
    m_fire = ParticleEmitterRef{};
    m_water = ParticleEmitterRef{};
}

void cHelicopterItem::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    StopEmitters(); // a kind given again burns in one place only
    // Cleared first because a kind missing from the table sets none of these. Its work amount
    // stays 0, so the first Update finds it done, and being neither tree nor person it reports
    // nothing.
    m_price = ResourceVector{};
    m_workAmount = 0.0f;
    m_person = false;
    m_tree = false;
    for (const HelicopterItemKind& k : kHelicopterItemKinds) {
        if (kind != k.kind)
            continue;
        m_price[ResourceVector::Gas] = kHelicopterItemPrice;
        m_workAmount = k.work;
        m_person = k.person;
        m_tree = !k.person;
        if (m_person) {
            AddAnimationEx(cString(u"idle"), cString(k.idle));
            AddAnimationEx(cString(u"alert"), cString(k.other));
            // Played once so that Update can notice the end and choose the next animation; the
            // tree's fire picture loops instead.
            PlayAnimation(cString(u"idle"), cFrameStepper::OnceForward, true);
        } else {
            const cString decor(u"decor00");
            AddAnimation(cString(u"broken"), decor, cString(k.idle));
            AddAnimation(cString(u"life"), decor, cString(k.other));
            PlayAnimation(cString(u"broken"), cFrameStepper::LoopForward, true);
            if (cParticleSystem* particles = GameHost().GetParticles())
                m_fire = particles->AddFire(GetPos());
        }
        break;
    }
    // Looked up after the loop because the choice of icon depends on m_person.
    m_indicator = GameHost().GetSpriteInfo(cString(u"icon00"), cString(m_person ? u"exclamation" : u"fire"));
    if (m_indicator.texture)
        m_indicatorStepper.Start(cFrameStepper::LoopForward, m_indicator.frameCount, m_indicator.fps);
}

void cHelicopterItem::Update() {
    cObject::Update();
    if (!IsState(eHelicopterItemState::Waiting))
        return;
    // Roughly one time in five the person plays the alert, otherwise idles again.
    if (m_person && IsAnimationStopped())
        PlayAnimation(cString(RandomInt(0, 100) > 80 ? u"alert" : u"idle"), cFrameStepper::OnceForward, true);
    // Work only adds up the seconds; the change to Done is made here. Work caps the sum at the
    // amount, so this becomes true exactly when the work is full.
    if (m_workDone >= m_workAmount)
        SetState(eHelicopterItemState::Done);
    if (m_ready) {
        m_indicatorStepper.Step(kFixedStep);
        // Draw takes the sine of four times this phase, so one pulse lasts about 1.57 seconds, and
        // going back to 0 after a whole turn falls between two pulses.
        m_pulse += kFixedStep;
        if (m_pulse >= kTwoPi)
            m_pulse = 0.0f;
    }
}

bool cHelicopterItem::OnStateChange(int /*oldState*/, int newState) {
    if (newState != static_cast<int>(eHelicopterItemState::Done))
        return true;
    // Only a burning tree counts a fire put out, whatever else reaches this state.
    if (m_tree) {
        GameHost().OnGameEvent(this, eGameEvent::GoalProgress, static_cast<int32_t>(eGoalKind::Fire));
        PlayAnimation(cString(u"life"), cFrameStepper::LoopForward, true);
    } else if (m_person) {
        PlayAnimation(cString(u"no_sprite"), cFrameStepper::LoopForward, true);
        GameHost().PlaySound(eGameSound::PeopleJoy);
    }
    // Puts out the fire and ends the water once the item is done.
    StopEmitters();
    return true;
}

bool cHelicopterItem::HitTest(const vec2& point) const {
    // An item already taken by OccupyNode no longer answers, so it cannot be picked a second time
    // while the helicopter is on its way.
    return IsState(eHelicopterItemState::Waiting) && !m_busy && PointInRect(point, GetBounds());
}

cObject* cHelicopterItem::OccupyNode(cObject* /*unit*/) {
    // This mark ends hit testing and hides the pulsing indicator. The item is its own node, so it
    // returns itself.
    m_busy = true;
    return this;
}

// Adds one step of work and answers whether the item was already finished before the call. For a
// tree needing 3 seconds, the call that reaches 3 returns false, the item's Update then sets Done,
// and the next call returns true.
bool cHelicopterItem::Work(float seconds) {
    if (!IsState(eHelicopterItemState::Waiting))
        return true;
    // Water starts with the first step of work on a tree; the reference it leaves in m_water keeps
    // later steps from adding another emitter.
    if (m_tree && !m_water) {
        if (cParticleSystem* particles = GameHost().GetParticles())
            m_water = particles->AddWaterDrops({m_pos.x, m_pos.y + 30.0f});
        GameHost().PlaySound(eGameSound::Stew);
    }
    m_workDone = std::min(m_workDone + seconds, m_workAmount);
    return false;
}

void cHelicopterItem::Draw() {
    const bool waiting = IsState(eHelicopterItemState::Waiting);
    // The shadow goes first so that the person is drawn over it.
    if (waiting && m_person)
        GameHost().DrawShadow({m_pos.x, m_pos.y - 17.0f}, m_colour);
    cObject::Draw();
    if (!waiting)
        return;
    // Also guards the division: the work done is capped at the amount, so it can be above zero
    // only when the amount is too.
    if (m_workDone > 0.0f)
        GameHost().DrawProgress({m_pos.x, m_pos.y - 32.0f}, m_workDone / m_workAmount);
    // What the helicopter can fetch now shows it, pulsing; not once it has been sent for.
    if (m_ready && !m_busy) {
        const QuadRect b = GetBounds();
        // The size swings between 0.88 and 1.12; at a phase of pi/8, about 0.39 seconds in, the
        // sine is 1 and the indicator is largest.
        DrawIndicatorAbove(m_indicator, m_indicatorStepper.frame, m_pos.x, b.y + b.h,
                           1.0f + kPulseSize * std::sin(4.0f * m_pulse), m_colour);
    }
}

cString cHelicopterItem::GetHint() const {
    return VehicleItemHint(m_kind, m_price);
}
