/*
 * Sails a boat along the scene's numbered nodes to an item it works on, and back towards the
 * seaport. The boat's Update is a small job machine: a target given from outside starts it,
 * OnJobChange builds the route on entering Sailing, and arrival leads to AtSeaport or Working by
 * the type of the target. While Working, the boat feeds time to the target's Work, and a boat item
 * turns itself to Fetched in its own Update. The nodes only supply positions and an order.
 */
#include "world/Boat.h"

#include "world/GameHost.h"
#include "world/Geometry.h"
#include "world/ObjectHost.h"
#include "world/Person.h"
#include "world/VehicleItem.h"

#include "app/Random.h"
#include "engine/base/Locale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;

// One rocking step: the phase wraps to 0 once it reaches a full turn.
float StepPhase(float phase) {
    phase += kFixedStep;
    return phase >= kTwoPi ? 0.0f : phase;
}

// The scene's boat nodes by number; equal numbers keep the scene's order, so a route is the
// same on every run.
std::vector<cBoatNode*> SortedNodes(cObjectHost* host) {
    std::vector<cBoatNode*> nodes;
    if (host == nullptr)
        return nodes;
    std::vector<cObject*> found;
    host->FindObjects(found, OBJ_BOAT_NODE, -1);
    for (cObject* o : found) {
        if (auto* node = dynamic_cast<cBoatNode*>(o))
            nodes.push_back(node);
    }
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const cBoatNode* a, const cBoatNode* b) { return a->GetNumber() < b->GetNumber(); });
    return nodes;
}

} // namespace

// --- cBoat ---

cBoat::cBoat(cObjectHost* owner) : cVehicle(owner) {}

cBoat::~cBoat() = default;

void cBoat::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    const cString base(u"base");
    AddAnimation(base, cString(u"boat"), base);
    // Stopped, because Draw picks the frame by heading instead of letting the animation run.
    PlayAnimation(base, cFrameStepper::Stopped, true);
}

void cBoat::SetTarget(cObject* object) {
    m_t = 0.0f;
    cVehicle::SetTarget(object);
}

void cBoat::Update() {
    cObject::Update();
    m_phase = StepPhase(m_phase);
    // At most pi / 40, or 4.5 degrees. The phase factors 3 and 4 are whole numbers, so rocking and
    // bobbing join up where the phase wraps.
    m_angle = (kPi / 40.0f) * std::cos(4.0f * m_phase);
    m_bob = {std::cos(3.0f * m_phase), 2.0f * std::sin(4.0f * m_phase)};
    cObject* target = GetTarget();
    switch (m_job) {
        case Placed:
            if (target != nullptr)
                SetJob(AtSeaport);
            break;
        case AtSeaport:
            if (target != nullptr)
                SetJob(Sailing);
            break;
        case Sailing: {
            const bool bonus = m_owner != nullptr && m_owner->IsBonusActive(eBonus::Boat);
            m_t += (bonus ? kBonusFactor : 1.0f) * kStepDistance;
            if (m_route.IsFinished(m_t)) {
                // Snaps to the end point, as the last step can run past it. The count is tested
                // first because an empty route has no last point.
                if (m_route.GetPointCount() > 0)
                    SetPos(m_route.GetPoint(m_route.GetPointCount() - 1));
                // A target lost on the way also leads to Working, whose first branch sends the
                // boat on to AtSeaport.
                SetJob(target != nullptr && target->IsKindOf(OBJ_SEAPORT) ? AtSeaport : Working);
            } else {
                SetPos(m_route.Evaluate(m_t));
                m_heading =
                    DirectionIndex(m_route.FirstDerivative(m_t), static_cast<uint32_t>(GetFrameCount()));
            }
            break;
        }
        case Working:
            if (target == nullptr) {
                // What it worked on left play: it waits where it is for the next order.
                SetJob(AtSeaport);
            } else if (target->IsKindOf(OBJ_SEAPORT)) {
                SetJob(Sailing);
            } else if (target->Work(kFixedStep)) {
                // Only reports: the boat stays in Working until its target changes or goes.
                GameHost().OnGameEvent(this, eGameEvent::BoatArrived, 0);
            }
            break;
        default:
            break;
    }
}

bool cBoat::OnJobChange(int32_t oldJob, int32_t newJob) {
    m_t = 0.0f;
    // Coming into play puts the boat on node 1; without such a node it stays where it is.
    if (oldJob == Placed) {
        for (cBoatNode* node : SortedNodes(m_owner)) {
            if (node->GetNumber() == 1) {
                SetPos(node->GetPos());
                break;
            }
        }
    }
    if (newJob == AtSeaport) {
        cObject* passenger = GetPassenger();
        // An empty boat drops its target, so the target that ended Placed only brings it into
        // play. A person sets out and the boat is free again; any other passenger keeps the target
        // and is reported as an arrival.
        if (passenger == nullptr) {
            m_target = nullptr;
            m_passenger = nullptr;
        } else {
            if (passenger->IsKindOf(OBJ_PERSON)) {
                GameHost().OnGameEvent(passenger, eGameEvent::PersonSetsOut, 0);
                m_target = nullptr;
                m_passenger = nullptr;
            } else {
                GameHost().OnGameEvent(this, eGameEvent::BoatArrived, 0);
            }
            GameHost().PlaySound(eGameSound::ShipStop);
            GameHost().OnGameEvent(this, eGameEvent::RefreshVehicleTargets, 0);
        }
    } else if (newJob == Sailing) {
        BuildRoute();
        GameHost().PlaySound(eGameSound::ShipStart);
    }
    return true;
}

void cBoat::BuildRoute() {
    const std::vector<cBoatNode*> nodes = SortedNodes(m_owner);
    m_route.Clear();
    cObject* target = GetTarget();
    const vec2 to = target != nullptr ? target->GetPos() : GetPos();
    // With nodes 1, 2 and 3 the way home runs from the boat's position over 3 and 2 and ends at
    // node 1, at t = 0 to 3. The way out starts at node 1 and ends at the target, also at t = 0 to
    // 3.
    if (target != nullptr && target->IsKindOf(OBJ_SEAPORT)) {
        m_route.AddPoint(GetPos(), 0.0f);
        float t = 1.0f;
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it, t += 1.0f)
            m_route.AddPoint((*it)->GetPos(), t);
    } else {
        float t = 0.0f;
        for (const cBoatNode* node : nodes) {
            m_route.AddPoint(node->GetPos(), t);
            t += 1.0f;
        }
        m_route.AddPoint(to, t);
    }
    const vec2 d = to - GetPos();
    // Straight distance between boat and target, not the length of the route: an offset of (30,
    // 40) gives 50.
    const float straight = std::sqrt(Dot(d, d));
    // Both branches added a point, so the last one exists. The negated test also catches NaN.
    if (!(straight > 0.0f)) {
        // Already there: a route of no length, finished in the first sailing step.
        const vec2 last = m_route.GetPoint(m_route.GetPointCount() - 1);
        m_route.Clear();
        m_route.AddPoint(last, 0.0f);
        return;
    }
    m_route.ReparameterizeByLength(straight);
}

QuadRect cBoat::GetBounds() const {
    QuadRect b = cObject::GetBounds();
    b.x += m_bob.x;
    b.y += m_bob.y;
    return b;
}

void cBoat::Draw() {
    if (m_job == Placed && (m_owner == nullptr || !m_owner->IsEditorMode()))
        return;
    cSpriteBatch* batch = GameHost().GetSpriteBatch();
    const FrameRect* frame = m_current.Frame(m_heading);
    if (batch == nullptr || frame == nullptr)
        return;
    DrawRotatedQuad(*batch, m_current.texture, GetBounds(), m_angle, {frame->u, frame->v, frame->w, frame->h},
                    m_colour);
}

// --- cBoatItem ---

namespace {

struct BoatItemKind {
    const char16_t* kind;
    const char16_t* atlas; // null: an extended area
    const char16_t* area;
    int cargo; // ResourceVector element of the 80-unit cargo, -1 none
    bool person;
    bool fish;
};

// A fish row needs an atlas, since SetKind takes its two extra animations from it by name.
constexpr BoatItemKind kBoatItemKinds[] = {
    {u"person", nullptr, u"man012_idle", -1, true, false},
    {u"person1", nullptr, u"man022_idle", -1, true, false},
    {u"wood", u"decor00", u"boat_wood", ResourceVector::Wood, false, false},
    {u"fish", u"fish00", u"idle", ResourceVector::Food, false, true},
};

constexpr int32_t kBoatItemPrice = 80; // gas
constexpr float kBoatItemWork = 2.0f;  // seconds

} // namespace

cBoatItem::cBoatItem(cObjectHost* owner) : cObject(owner) {
    m_state = static_cast<int>(eBoatItemState::Waiting);
}

cBoatItem::~cBoatItem() = default;

void cBoatItem::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    // Cleared first because an unlisted kind matches no row: it then costs nothing, needs no work
    // and turns Fetched in its first step.
    m_price = ResourceVector{};
    m_cargo = ResourceVector{};
    m_workAmount = 0.0f;
    m_person = false;
    m_fish = false;
    m_indicator = SpriteInfo{};
    const cString idle(u"idle");
    for (const BoatItemKind& k : kBoatItemKinds) {
        if (kind != k.kind)
            continue;
        m_price[ResourceVector::Gas] = kBoatItemPrice;
        m_workAmount = kBoatItemWork;
        m_person = k.person;
        m_fish = k.fish;
        if (k.cargo >= 0)
            m_cargo[k.cargo] = 80;
        if (k.atlas == nullptr)
            AddAnimationEx(idle, cString(k.area));
        else
            AddAnimation(idle, cString(k.atlas), cString(k.area));
        if (m_fish) {
            AddAnimation(cString(u"action0"), cString(k.atlas), cString(u"action0"));
            AddAnimation(cString(u"action1"), cString(k.atlas), cString(u"action1"));
        }
        if (m_person) {
            m_indicator = GameHost().GetSpriteInfo(cString(u"icon00"), cString(u"exclamation"));
            m_indicatorStepper.Start(cFrameStepper::LoopForward, m_indicator.frameCount, m_indicator.fps);
        }
        break;
    }
    m_phase = RandomFloat(0.0f, kTwoPi);
    // The fish plays its idle once, because Update waits for the stop to choose what comes next; a
    // loop would never stop.
    PlayAnimation(idle, m_fish ? cFrameStepper::OnceForward : cFrameStepper::LoopForward, true);
}

void cBoatItem::Update() {
    if (IsState(eBoatItemState::Waiting)) {
        if (m_fish && IsAnimationStopped())
            PlayRandomVariant(u"idle", u"action0", u"action1", 90);
        if (m_workDone >= m_workAmount)
            SetState(eBoatItemState::Fetched);
        // Fish keep the phase they drew at random: their box is shifted by a fixed offset and does
        // not bob.
        if (!m_fish) {
            m_phase = StepPhase(m_phase);
            m_angle = (kPi / 20.0f) * std::cos(4.0f * m_phase);
        }
    }
    if (m_ready)
        m_indicatorStepper.Step(kFixedStep);
    cObject::Update();
}

bool cBoatItem::OnStateChange(int /*oldState*/, int newState) {
    if (newState == static_cast<int>(eBoatItemState::Fetched))
        PlayAnimation(cString(u"life"), cFrameStepper::LoopForward, true);
    return true;
}

QuadRect cBoatItem::GetBounds() const {
    QuadRect b = cObject::GetBounds();
    b.x += 2.0f * std::cos(3.0f * m_phase);
    b.y += 2.0f * std::sin(4.0f * m_phase);
    return b;
}

bool cBoatItem::HitTest(const vec2& point) const {
    return IsState(eBoatItemState::Waiting) && !m_busy && PointInRect(point, GetBounds());
}

cObject* cBoatItem::OccupyNode(cObject* /*unit*/) {
    m_busy = true;
    return this;
}

bool cBoatItem::Work(float seconds) {
    if (!IsState(eBoatItemState::Waiting))
        return true;
    m_workDone = std::min(m_workDone + seconds, m_workAmount);
    // Even the call that completes the work answers false; the boat hears true only after the
    // item's own step has made it Fetched.
    return false;
}

void cBoatItem::Draw() {
    cObject::Draw();
    if (!IsState(eBoatItemState::Waiting))
        return;
    // Work caps m_workDone at the amount, so the ratio runs up to 1: 1.5 of 2 s shows 0.75.
    if (m_workDone > 0.0f)
        GameHost().DrawProgress({m_pos.x, m_pos.y - 16.0f}, m_workDone / m_workAmount);
    // A person the boat can fetch now calls out.
    if (m_person && m_ready)
        DrawIndicatorAbove(m_indicator, m_indicatorStepper.frame, m_pos.x, GetBounds().y + GetBounds().h,
                           1.0f, m_colour);
}

cString cBoatItem::GetHint() const {
    return VehicleItemHint(m_kind, m_price);
}

// --- cBoatNode ---

void cBoatNode::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    // The number orders the route, and 1 marks the start: node 3 is passed after node 2 on the way
    // out and before it on the way home.
    m_number = ParseInt(kind.c_str());
}

QuadRect cBoatNode::GetBounds() const {
    return {m_pos.x - 7.0f, m_pos.y - 7.0f, 14.0f, 14.0f};
}

void cBoatNode::Draw() {
    cSpriteBatch* batch = GameHost().GetSpriteBatch();
    if (batch == nullptr || m_owner == nullptr || !m_owner->IsEditorMode())
        return;
    DrawQuad(*batch, TextureHandle{}, GetBounds(), {0.0f, 0.0f, 1.0f, 1.0f}, 0xFF008080);
}
