/*
 * Builds, runs and draws the player's buildings and the workers' base. SetKind gives a building
 * its looks, price and work amount, and must run before the looks are played or work is done.
 * Workers then call Work, which fills m_work. The building's own Update notices that the amount is
 * reached and sets the Built state, and OnStateChange answers with the new look and the events.
 * From then on Update runs the countdown of the linked item, and ProductionTick pays the profit.
 * cTunnelBuild departs from this path: its progress is the price already paid, and its Work sets
 * Built itself.
 */
#include "world/Build.h"

#include "world/FinishMan.h"
#include "world/GameHost.h"
#include "world/Geometry.h"
#include "world/Item.h"
#include "world/ObjectHost.h"
#include "world/Unit.h"
#include "world/UnitKinds.h"

#include "engine/base/Locale.h"
#include "engine/base/Numbers.h"

#include <cmath>

namespace {

// Below this a float counts as zero ("nothing has happened yet").
constexpr float kNothing = 1.1920929e-7f;

cSpriteBatch* Batch() {
    return GameHost().GetSpriteBatch();
}

// Gives an empty rectangle when there is no first frame, so the drawing code here tests Drawable
// before using the icon.
QuadRect FirstFrameUV(const SpriteInfo& s) {
    const FrameRect* f = s.Frame(0);
    return f != nullptr ? QuadRect{f->u, f->v, f->w, f->h} : QuadRect{};
}

bool Drawable(const SpriteInfo& s) {
    return !s.IsEmpty() && s.Frame(0) != nullptr;
}

// One head or hat per unit at home, 15 units apart from the position + (0, 20).
void DrawIconRow(const cObject& object, const SpriteInfo& icon, int count) {
    cSpriteBatch* batch = Batch();
    if (batch == nullptr || !Drawable(icon))
        return;
    // The step of 15 is fixed and does not depend on the icon's width. With the object at (100,
    // 50), three icons start at x 100, 115 and 130, all at y 70.
    vec2 pen = object.GetPos() + vec2{0.0f, 20.0f};
    for (int i = 0; i < count; ++i) {
        DrawQuadFloored(*batch, QuadRect{pen.x, pen.y, icon.frameWidth, icon.frameHeight}, icon.texture,
                        FirstFrameUV(icon), 0xFFFFFFFF);
        pen.x += 15.0f;
    }
}

// Units of the mask on layer 6 whose job is 1 (at home).
int CountAtHome(const cObject& object, uint32_t mask) {
    cObjectHost* host = object.GetHost();
    if (host == nullptr)
        return 0;
    // The search runs anew on each call, and the draw methods call it every time they show the
    // row, so the count needs no upkeep when a unit leaves or returns.
    std::vector<cObject*> found;
    host->FindObjects(found, mask, 6);
    int n = 0;
    for (const cObject* o : found)
        if (const auto* unit = dynamic_cast<const cUnit*>(o); unit != nullptr && unit->IsAtBase())
            ++n;
    return n;
}

cString Locale(const char16_t* key) {
    return GetLocaleText(cString(key));
}

} // namespace

cBuild::cBuild(cObjectHost* owner) : cObject(owner) {
    m_iconAffordable = GameHost().GetSpriteInfo(cString(u"icon00"), cString(u"build0"));
    m_iconUnaffordable = GameHost().GetSpriteInfo(cString(u"icon00"), cString(u"build1"));
    m_itemCountdown.speed = 1.0f;
}

cBuild::~cBuild() = default;

void cBuild::Configure(const char16_t* atlas, const cString& broken, const cString& life,
                       const ResourceVector& cost, float workAmount) {
    if (atlas != nullptr) {
        AddAnimation(cString(u"broken"), cString(atlas), broken);
        AddAnimation(cString(u"life"), cString(atlas), life);
    } else {
        AddAnimationEx(cString(u"broken"), broken);
        AddAnimationEx(cString(u"life"), life);
    }
    m_work.cost = cost;
    // An amount of 0 leaves the work order as it is. The tunnel passes 0 because its amount and
    // progress come from SetWorkProgress.
    if (workAmount > 0.0f)
        SetWorkAmount(workAmount);
}

void cBuild::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    const BuildKindSpec spec = FindBuildKind(kind);
    if (spec.known)
        Configure(spec.extended ? nullptr : u"build00", spec.broken, spec.life, spec.cost, spec.workAmount);
    else
        m_work.cost = ResourceVector{};
    // Set for unknown kinds too, from whatever profit the lookup answers. It has to be in place
    // before LinkItem, which turns an item away while the profit is zero.
    m_work.reward = spec.profit;
    PlayAnimation(cString(u"broken"), cFrameStepper::LoopForward, true);
}

void cBuild::SetWorkAmount(float seconds) {
    m_work.SetAmount(seconds);
}

void cBuild::SetReachable(bool reachable) {
    m_reachable = reachable;
}

void cBuild::LinkItem(cObject* item) {
    if (item == nullptr || IsZero(m_work.reward))
        return;
    // Only the pointer is kept and nothing here deletes the item, so the item must outlive its use
    // by StepItem.
    m_item = item;
    item->SetState(eItemState::Taken);
}

void cBuild::SetItemPeriod(float seconds) {
    // With from, to and current equal, the countdown rests, and its period can be read back from
    // "to". StepItem and OnStateChange both rely on that.
    m_itemCountdown.from = m_itemCountdown.to = m_itemCountdown.current = seconds;
    m_itemCountdown.elapsed = m_itemCountdown.duration = 0.0f;
}

void cBuild::SetBonus(bool on) {
    m_bonusPhase = 0.0f;
    m_bonus = on;
    if (IsState(eBuildState::Built))
        if (cParticleSystem* particles = GameHost().GetParticles())
            particles->EmitBurst(30, 5.0f, on ? 0xFF008000 : 0xFFFF5000, GetPos());
}

// GetCost is virtual: a plain building is asked for its full price, the tunnel only for its
// smallest payment.
bool cBuild::CanPay() const {
    return GameHost().HasResources(GetCost());
}

void cBuild::Update() {
    // The blocks below test the state anew, so one step can carry a building through several
    // states. One flagged ready can go from New through Broken to Built in its first step.
    if (IsState(eBuildState::New))
        SetState(eBuildState::Broken);
    if (IsState(eBuildState::Broken)) {
        if (m_ready)
            m_work.Complete();
        if (m_work.IsComplete())
            SetState(eBuildState::Built);
        else
            SetFrame(m_work.ProgressFrame(GetFrameCount()));
        // Tested again because the lines above may just have finished the building. The phase
        // stands still while the player can't pay or no road leads here, and goes on from the same
        // place later.
        if (IsState(eBuildState::Broken) && m_reachable && CanPay()) {
            m_iconPhase += kFixedStep;
            if (m_iconPhase >= kTwoPi)
                m_iconPhase = 0.0f;
        }
    }
    if (IsState(eBuildState::Built)) {
        if (m_bonus) {
            // A sixth of a radian a step makes a full swing in 38 steps: 38 / 6 is 6.33, just past
            // two pi, and the phase starts over at 0.
            m_bonusPhase += 1.0f / 6.0f;
            if (m_bonusPhase >= kTwoPi)
                m_bonusPhase = 0.0f;
        }
        StepItem();
    }
    cObject::Update();
}

void cBuild::StepItem() {
    cObjectHost* host = GetHost();
    // The countdown moves only during play and only while the item is taken. Once the item lies on
    // the road again, the count waits until it has been collected.
    if (host == nullptr || host->GetLevelState() != eLevelState::Playing || IsZero(m_work.reward) ||
        m_item == nullptr || !m_item->IsState(eItemState::Taken))
        return;
    const int32_t r = m_itemCountdown.Step(kFixedStep);
    if (r == cTween::Idle) {
        // The period must be saved before SetItemPeriod(0) overwrites it. The count then runs from
        // 0 up to that period: with 22 seconds, from 0 to 22.
        const float t = m_itemCountdown.to;
        SetItemPeriod(0.0f);
        m_itemCountdown.SetTarget(t);
    } else if (r == cTween::Reached) {
        m_item->SetState(eItemState::Lying);
        if (cParticleSystem* particles = GameHost().GetParticles())
            particles->EmitBurst(20, 5.0f, 0xFFFFFFFF, m_item->GetPos());
        // Only a count that began at 0 is a real regrowth and gets the sound. The short first
        // count set up in OnStateChange begins above 0, at 21.9 for a period of 22, and stays
        // silent.
        if (m_itemCountdown.from < kNothing)
            GameHost().PlaySound(eGameSound::Respawn);
    }
}

bool cBuild::OnStateChange(int, int newState) {
    const auto state = static_cast<eBuildState>(newState);
    if (state == eBuildState::New)
        PlayAnimation(cString(u"broken"), cFrameStepper::LoopForward, true);
    if (state != eBuildState::Built)
        return true;
    // A ready building skips both the fireworks and the head start, so its item takes a whole
    // period to appear the first time. The look and the events below apply to it as well.
    if (!m_ready) {
        if (cObjectHost* host = GetHost())
            host->AddFireworkEmitter(GetPos() + vec2{0.0f, 40.0f}, 70.0f, 5, 0.65f, 0);
        // The item shows 0.1 s later, without the regrowth sound.
        const float t = m_itemCountdown.to;
        SetItemPeriod(t - 0.1f);
        m_itemCountdown.SetTarget(t);
    }
    if (cParticleSystem* particles = GameHost().GetParticles())
        particles->StopEmitter(m_dust); // a reference from before a scene clear stops nothing
    m_dust = ParticleEmitterRef{};
    PlayAnimation(cString(u"life"), cFrameStepper::LoopForward, true);
    // Sent after the state's look is set and the dust is stopped; a ready building sends both
    // events too.
    GameHost().OnGameEvent(this, eGameEvent::BuildingFinished, 0);
    GameHost().OnGameEvent(this, eGameEvent::GoalProgress, static_cast<int32_t>(eGoalKind::Build));
    return true;
}

bool cBuild::Work(float seconds) {
    // True tells the worker that there is nothing more to do here, which also holds for a building
    // that has not had its first step yet.
    if (!IsState(eBuildState::Broken))
        return true;
    // No work done yet marks the first call, so the dust starts once. OnStateChange stops it when
    // the building stands.
    if (m_work.GetDone() == 0.0f) {
        if (cParticleSystem* particles = GameHost().GetParticles()) {
            const QuadRect b = GetBounds();
            // The radius is half the diagonal of the bounds: 30 by 40 gives 25, enough to reach
            // the corners.
            m_dust = particles->AddPuff(0.5f * std::sqrt(b.w * b.w + b.h * b.h));
            particles->MoveEmitter(m_dust, GetPos()); // AddPuff may refuse: then nothing moves
        }
    }
    m_work.Add(seconds);
    return false; // the building notices completion in its own next step
}

bool cBuild::HitTest(const vec2& point) const {
    return IsState(eBuildState::Broken) && CountFreeNodes() > 0 && PointInRect(point, GetBounds());
}

QuadRect cBuild::GetBounds() const {
    QuadRect b = cObject::GetBounds();
    // The width and the height swing a quarter turn apart, and moving the corner by half the
    // growth keeps the centre in place. At phase 0 a 100 by 80 building is 106 by 80; a quarter
    // turn later it is 100 by 86. Draw stretches the sprite to this rectangle.
    if (m_bonus && IsState(eBuildState::Built)) {
        const float a = 3.0f * std::cos(m_bonusPhase);
        const float c = 3.0f * std::sin(m_bonusPhase);
        b = QuadRect{b.x - a, b.y - c, b.w + 2.0f * a, b.h + 2.0f * c};
    }
    return b;
}

void cBuild::Draw() {
    cSpriteBatch* batch = Batch();
    if (batch == nullptr)
        return;
    if (m_bonus && IsState(eBuildState::Built)) {
        const SpriteInfo info = GetAnimationInfo();
        if (const FrameRect* f = info.Frame(GetFrame()); f != nullptr && !info.IsEmpty())
            DrawQuad(*batch, info.texture, GetBounds(), QuadRect{f->u, f->v, f->w, f->h}, GetColour());
    } else {
        cObject::Draw();
    }
    if (!IsState(eBuildState::Broken))
        return;
    const QuadRect b = GetBounds();
    const vec2 centre{b.x + b.w * 0.5f, b.y + b.h * 0.5f};
    // The order icon gives way as soon as a worker occupies a node, while the progress below is
    // still drawn.
    if (m_reachable && Drawable(m_iconAffordable) && Drawable(m_iconUnaffordable) && CountBusyNodes() == 0) {
        const bool affordable = CanPay();
        const SpriteInfo& icon = affordable ? m_iconAffordable : m_iconUnaffordable;
        vec2 at{centre.x - icon.frameWidth * 0.5f, centre.y - icon.frameHeight * 0.5f};
        // The doubled angle in y makes a figure of eight lying on its side: offset (7, 0) at phase
        // 0, about (4.9, 3) at an eighth of a turn and back through the centre at a quarter.
        if (affordable)
            at += vec2{7.0f * std::cos(m_iconPhase), 3.0f * std::sin(2.0f * m_iconPhase)};
        DrawQuad(*batch, icon.texture, QuadRect{at.x, at.y, icon.frameWidth, icon.frameHeight},
                 FirstFrameUV(icon), 0xFFFFFFFF);
    }
    m_work.DrawProgress(centre + vec2{16.0f, 24.0f});
}

void cBuild::ProductionTick() {
    if (!IsState(eBuildState::Built))
        return;
    // Pays and shows whatever profit is set at this moment, so an amount put in through SetProfit
    // counts for every tick until it is replaced.
    GameHost().AddResources(m_work.reward);
    cString text;
    FormatResources(text, m_work.reward, false);
    if (cObjectHost* host = GetHost())
        host->AddFloatingText(text, GetPos() + vec2{0.0f, GetBounds().h * 0.5f});
}

cString cBuild::GetHint() const {
    return m_work.Hint(*this, GetKind());
}

// ---------------------------------------------------------------------------------------------

void cSeaport::SetKind(const cString& kind) {
    // Calls cObject::SetKind rather than cBuild's, so the kind table is not read and no profit is
    // set. Without a profit, LinkItem takes no item. The heliport and the hospital do the same.
    cObject::SetKind(kind);
    Configure(u"build00", cString(u"seaport00_br"), cString(u"seaport00"), ResourceVector{50, 0, 0, 0}, 6.0f);
    PlayAnimation(cString(u"broken"), cFrameStepper::LoopForward, true);
}

void cHeliport::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    Configure(u"heliport", cString(u"broken"), cString(u"life"), ResourceVector{50, 0, 0, 0}, 6.0f);
    PlayAnimation(cString(u"broken"), cFrameStepper::LoopForward, true);
}

cHospital::cHospital(cObjectHost* owner) : cBuild(owner) {
    m_hat = GameHost().GetSpriteInfoEx(cString(u"doctor_hat"));
}

cHospital::~cHospital() = default;

void cHospital::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    Configure(nullptr, cString(u"hospital00_br"), cString(u"hospital00"), ResourceVector{80, 0, 80, 0}, 6.0f);
    PlayAnimation(cString(u"broken"), cFrameStepper::LoopForward, true);
}

void cHospital::Draw() {
    cBuild::Draw();
    if (IsState(eBuildState::Built))
        DrawIconRow(*this, m_hat, CountAtHome(*this, OBJ_MEDIC));
}

// ---------------------------------------------------------------------------------------------

void cTunnelBuild::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    if (kind == u"tunnelbuild00") {
        Configure(nullptr, cString(u"tunnelbuild00_br"), cString(u"tunnelbuild00"),
                  ResourceVector{500, 0, 0, 0}, 0.0f);
        // Paid per 30 calls of Work, so one call adds 0.05 wood to the fraction owed.
        m_rates[ResourceVector::Wood] = 1.5f;
    }
    // Must follow Configure, which sets the price. Work counts this copy down, and the price
    // itself stays whole for the progress.
    m_remaining = GetPrice();
    PlayAnimation(cString(u"broken"), cFrameStepper::LoopForward, true);
}

ResourceVector cTunnelBuild::GetCost() const {
    ResourceVector v;
    // A rate of 1.5 asks for 2 units and a rate of 0 for none. The full price is read through
    // GetPrice.
    for (int i = 0; i < ResourceVector::Count; ++i)
        v[i] = static_cast<int32_t>(m_rates[i] + 0.5f);
    return v;
}

bool cTunnelBuild::Work(float) {
    if (IsState(eBuildState::Built))
        return true;
    // At a rate of 1.5 this demands 2 wood, while one call below pays at most 1, so the payment is
    // covered.
    if (!CanPay())
        return true; // the worker stops and goes home
    ResourceVector paid;
    int32_t price = 0, left = 0;
    for (int i = 0; i < ResourceVector::Count; ++i) {
        // Fractions gather over the calls until they pass 1; then the whole part is paid and the
        // rest is kept. At 0.05 a call, that is one unit in about 20 calls. Several diggers share
        // the same fraction, so it fills faster.
        m_paid[i] += m_rates[i] / 30.0f;
        if (m_paid[i] > 1.0f) {
            const int32_t pay = static_cast<int32_t>(m_paid[i]);
            m_paid[i] -= static_cast<float>(pay);
            paid[i] = pay;
            m_remaining[i] = m_remaining[i] - pay < 0 ? 0 : m_remaining[i] - pay;
        }
        price += GetPrice()[i];
        left += m_remaining[i];
    }
    // Progress is the paid share of the price summed over all resources: with 125 of 500 left, it
    // is 375 of 500.
    SetWorkProgress(static_cast<float>(price), static_cast<float>(price - left));
    if (!IsZero(paid)) {
        GameHost().SpendResources(paid);
        int32_t spent = 0;
        for (int i = 0; i < ResourceVector::Count; ++i)
            spent += m_spent[i] += paid[i];
        const int busy = CountBusyNodes();
        // More diggers pay faster, so the text waits for a larger sum and does not crowd the
        // screen. One digger shows it at 2 units, two at 3, and any other number at 4.
        const int threshold = busy == 1 ? 2 : busy == 2 ? 3 : 4;
        if (spent >= threshold) {
            cString amounts;
            FormatResources(amounts, m_spent, false);
            if (cObjectHost* host = GetHost())
                host->AddFloatingText(cString(u"-") + amounts, GetPos());
            m_spent = ResourceVector{};
        }
    }
    // Everything is paid, so the state changes within this call, where cBuild::Work leaves it to
    // the next Update.
    if (left == 0) {
        SetState(eBuildState::Built);
        return true;
    }
    return false;
}

bool cTunnelBuild::HitTest(const vec2& point) const {
    // Unlike cBuild, this does not ask for a free node, so a fully manned tunnel still answers to
    // the pointer.
    return IsState(eBuildState::Broken) && PointInRect(point, GetBounds());
}

cString cTunnelBuild::GetHint() const {
    cString text;
    // The invitation to add a worker shows only while someone digs and a node is still free.
    if (CountFreeNodes() > 0 && CountBusyNodes() > 0)
        text += Locale(u"AddWorker") + u"\n";
    text += GetLocaleText(GetKind());
    if (!IsState(eBuildState::Built)) {
        cString amounts;
        FormatResources(amounts, m_remaining, true);
        // The work done is the sum already paid, so the label stays "Price" until the first whole
        // unit has gone, even if digging has begun.
        text += cString(u"\n") + Locale(GetWorkDone() < kNothing ? u"Price" : u"PriceLeft") + amounts;
    }
    return text;
}

// ---------------------------------------------------------------------------------------------

cBase::cBase(cObjectHost* owner) : cObject(owner) {
    m_head = GameHost().GetSpriteInfo(cString(u"icon00"), cString(u"head"));
    // The base derives from cObject, not cBuild: it borrows only the state value and has no price,
    // work or broken look.
    SetState(eBuildState::Built);
}

cBase::~cBase() = default;

void cBase::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    if (kind == u"base00")
        AddAnimation(cString(u"life"), cString(u"build00"), cString(u"base00"));
    PlayAnimation(cString(u"life"), cFrameStepper::LoopForward, true);
}

void cBase::Update() {
    cObject::Update();
}

void cBase::Draw() {
    cObject::Draw();
    cObjectHost* host = GetHost();
    // After the win the heads are the parade's workers that have not left yet.
    if (host != nullptr && host->GetLevelState() == eLevelState::Finished) {
        // A worker still counts as waiting while its delay is above 0, so the heads vanish one by
        // one. Delays of 0, 0.5 and 1 leave two heads. The return below keeps the usual row of
        // workers at home from being drawn as well.
        std::vector<cObject*> walkers;
        host->FindObjects(walkers, OBJ_FINISH_MAN, 6);
        int waiting = 0;
        for (const cObject* o : walkers)
            if (const auto* man = dynamic_cast<const cFinishMan*>(o);
                man && man->IsWorker() && man->GetDelay() > 0.0f)
                ++waiting;
        DrawIconRow(*this, m_head, waiting);
        return;
    }
    DrawIconRow(*this, m_head, CountAtHome(*this, OBJ_WORKER));
}
