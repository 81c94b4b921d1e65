/*
 * Turns a kind string into an icon, a play mode and a reward, then carries the item from created
 * through lying to taken. Update puts a new item down on its first step, and Work adds up seconds
 * until the item is taken; HitTest and Draw both read that state. SetKind also sets the bonus
 * flag, and GetBounds shifts the rectangle by the bob phase for such items, so the picture and the
 * clickable area move together.
 */
#include "world/Item.h"

#include "world/GameHost.h"
#include "world/Geometry.h"
#include "world/ObjectHost.h"

#include "app/Random.h"
#include "engine/base/Format.h"
#include "engine/base/Locale.h"
#include "engine/base/Numbers.h"

#include <algorithm>
#include <cmath>

namespace {

struct ItemKind {
    const char16_t* kind;
    const char16_t* area; // of "icon00"
    int resource;         // ResourceVector element of the 20-unit reward, -1 none
};

const ItemKind kItemKinds[] = {
    {u"food", u"food", ResourceVector::Food},
    {u"wood", u"wood", ResourceVector::Wood},
    {u"money", u"money", ResourceVector::Money},
    {u"gas", u"gas", ResourceVector::Gas},
    {u"dynamite", u"dynamite", -1},
    {u"bonus_run", u"bonus_run", -1},
    {u"bonus_food", u"bonus_food", -1},
    {u"bonus_wood", u"bonus_wood", -1},
    {u"bonus_money", u"bonus_gold", -1},
    {u"bonus_helicopter", u"bonus_helicopter", -1},
    {u"bonus_boat", u"bonus_boat", -1},
};

} // namespace

cItem::cItem(cObjectHost* owner) : cObject(owner) {
    m_glow = GameHost().GetSpriteInfo(cString(u"bonus"), cString(u"base"));
    if (m_glow.texture)
        m_glowStepper.Start(cFrameStepper::LoopForward, m_glow.frameCount, m_glow.fps);
}

cItem::~cItem() = default;

void cItem::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    m_reward = ResourceVector{};
    // AddAnimation leaves the map alone when no texture is found, so without this erase a changed
    // kind could go on showing its former icon.
    m_animations.erase(cString(u"life"));
    const cString life(u"life");
    const cString icons(u"icon00");
    if (kind == u"picture") {
        // Integer division brings the draw down to 0, 1 or 2: a draw of 250 gives "diamond2".
        AddAnimation(life, icons, FormatString(u"diamond%i", RandomInt(0, 299) / 100));
    } else {
        for (const ItemKind& k : kItemKinds) {
            if (kind == k.kind) {
                AddAnimation(life, icons, cString(k.area));
                if (k.resource >= 0)
                    m_reward[k.resource] = 20;
                break;
            }
        }
    }
    m_bonus = kind.Left(5) == u"bonus";
    if (kind.Left(7) == u"picture") {
        PlayAnimation(life, cFrameStepper::OnceForward, true);
        // This has to follow PlayAnimation, which sets the idle delay back to zero. With it the
        // picture replays after a pause of 4 to 6 seconds.
        SetIdleDelay(4.0f, 6.0f);
    } else {
        PlayAnimation(life, cFrameStepper::LoopForward, true);
    }
    m_approachRadius = std::min(m_current.frameWidth, m_current.frameHeight) / 2.0f;
    m_workAmount = 0.01f;
}

void cItem::Update() {
    if (IsState(eItemState::New))
        SetState(eItemState::Lying);
    m_glowStepper.Step(kFixedStep);
    m_bobPhase += 0.1f;
    // The phase passes 2 pi after 63 steps (6.3), so one bob lasts about 2.1 s. Starting again at
    // 0 moves the icon by less than a pixel.
    if (m_bobPhase >= kTwoPi)
        m_bobPhase = 0.0f;
    cObject::Update();
}

QuadRect cItem::GetBounds() const {
    QuadRect b = cObject::GetBounds();
    if (m_bonus)
        b.y += 3.0f * std::sin(m_bobPhase);
    return b;
}

bool cItem::HitTest(const vec2& point) const {
    // An item without nodes counts as one place, so one already marked busy can't be hit a second
    // time.
    if (IsState(eItemState::Taken) || CountFreeNodes() == 0)
        return false;
    return PointInRect(point, GetBounds());
}

bool cItem::Work(float seconds) {
    m_workDone += seconds;
    if (m_workDone < m_workAmount)
        return false;
    // Progress and the busy flag are cleared together with the state change, so an item set back
    // to Lying can be collected again.
    m_workDone = 0.0f;
    SetState(eItemState::Taken);
    m_busy = false;
    return true;
}

void cItem::Draw() {
    const bool editor = m_owner != nullptr && m_owner->IsEditorMode();
    // Outside the editor the icon goes once half the work amount is done, even if the state is
    // still Lying.
    if (!editor && (!IsState(eItemState::Lying) || !(m_workDone < m_workAmount / 2.0f)))
        return;
    cSpriteBatch* batch = GameHost().GetSpriteBatch();
    if (batch == nullptr)
        return;
    if (!m_bonus) {
        cObject::Draw();
        return;
    }
    QuadRect uv;
    if (CurrentFrameUV(uv))
        DrawQuad(*batch, m_current.texture, GetBounds(), uv, m_colour);
    const FrameRect* glow = m_glow.texture ? m_glow.Frame(m_glowStepper.frame) : nullptr;
    if (glow == nullptr)
        return;
    const float w = m_glow.frameWidth;
    const float h = m_glow.frameHeight;
    // The glow is centred on the item's position and not on GetBounds, so it stays put while the
    // icon bobs over it.
    DrawQuadFloored(*batch, {m_pos.x - w / 2.0f, m_pos.y - h / 2.0f, w, h}, m_glow.texture,
                    {glow->u, glow->v, glow->w, glow->h}, m_colour);
}

cString cItem::GetHint() const {
    cString hint;
    const cString& text = GetLocaleText(m_kind);
    if (!text.IsEmpty())
        hint += text + u"\n";
    if (!(m_reward == ResourceVector{})) {
        cString amounts;
        FormatResources(amounts, m_reward, true);
        hint += GetLocaleText(cString(u"Profit")) + amounts + u"\n";
    }
    return hint;
}
