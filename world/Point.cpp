/*
 * Shows a level's point on the map by turning its public medal, selection and level index fields
 * into sprites. SetKind loads the sprites; each Update then picks the look for the current medal,
 * and Draw adds the locked picture, the badge or the editor's number on top of the common drawing.
 * Because the fields are read afresh on every step, a change by the map scene needs no call to
 * take effect. The level index travels in the level record, while medal and selection travel in
 * the progress record.
 */
#include "world/Point.h"

#include "world/GameHost.h"
#include "world/Geometry.h"
#include "world/ObjectHost.h"

#include "engine/base/Format.h"
#include "engine/base/Locale.h"
#include "engine/io/BitStream.h"
#include "engine/render/Font.h"

namespace {

struct Look {
    const char16_t* name;
    const char16_t* area;
};

constexpr Look kLooks[] = {
    {u"start", u"map03_start"},     {u"bronze", u"map03_bronze"}, {u"silver", u"map03_silver"},
    {u"gold", u"map03_gold"},       {u"starth", u"map03_starth"}, {u"bronzeh", u"map03_bronzeh"},
    {u"silverh", u"map03_silverh"}, {u"goldh", u"map03_goldh"},
};

// The look of each medal state, plain and under the pointer.
constexpr const char16_t* kMedalLooks[][2] = {
    {u"none", u"none"},      {u"start", u"starth"}, {u"bronze", u"bronzeh"},
    {u"silver", u"silverh"}, {u"gold", u"goldh"},
};

// A point without a host counts as being outside the editor, so callers need no null test of their
// own.
bool InEditor(const cObjectHost* host) {
    return host != nullptr && host->IsEditorMode();
}

} // namespace

cPoint::cPoint(cObjectHost* owner) : cObject(owner) {
    m_state = static_cast<int>(ePointState::Shown);
}

cPoint::~cPoint() = default;

void cPoint::SetKind(const cString& kind) {
    cObject::SetKind(kind);
    m_badge = GameHost().GetSpriteInfoEx(cString(u"map04_current"));
    // An empty badge leaves the stepper unstarted; Draw tests for the same emptiness before it
    // places the badge.
    if (!m_badge.IsEmpty())
        m_badgeStepper.Start(cFrameStepper::LoopForward, m_badge.frameCount, m_badge.fps);
    m_locked = GameHost().GetSpriteInfoEx(cString(u"map03_locked"));
    for (const Look& look : kLooks)
        AddAnimationEx(cString(look.name), cString(look.area));
    PlayAnimation(cString(u"none"), cFrameStepper::LoopForward, true);
}

void cPoint::Update() {
    cObject::Update();
    m_badgeStepper.Step(kFixedStep);
    const char16_t* look = nullptr;
    if (InEditor(m_owner)) {
        look = u"start";
    } else if (medal >= kLocked && medal <= kGold) {
        // The range test above guards the table index, since medal is a plain int that anyone may
        // set. A value outside it leaves look null and the running animation as it is. Hovering
        // picks the second column: medal 4 gives "gold", or "goldh" under the pointer.
        const bool hovered = m_owner != nullptr && m_owner->GetHoveredObject() == this;
        look = kMedalLooks[medal][hovered && medal != kLocked ? 1 : 0];
    }
    if (look != nullptr)
        PlayAnimation(cString(look), cFrameStepper::LoopForward, true);
}

void cPoint::Draw() {
    cObject::Draw();
    cSpriteBatch* batch = GameHost().GetSpriteBatch();
    if (batch == nullptr)
        return;
    if (medal == kLocked && !InEditor(m_owner) && !m_locked.IsEmpty()) {
        // The locked picture has no stepper, so its frame 0 is used throughout.
        const FrameRect* frame = m_locked.Frame(0);
        const FrameOffset* offset = m_locked.Offset(0);
        const FrameSize* size = m_locked.Size(0);
        if (frame != nullptr && offset != nullptr && size != nullptr) {
            const QuadRect dest{m_pos.x - offset->dx, m_pos.y - offset->dy, size->w, size->h};
            DrawQuadFloored(*batch, dest, m_locked.texture, {frame->u, frame->v, frame->w, frame->h},
                            m_colour);
        }
    }
    const int f = m_badgeStepper.frame;
    const FrameRect* frame = m_badge.Frame(f);
    const FrameOffset* offset = m_badge.Offset(f);
    const FrameSize* size = m_badge.Size(f);
    if (selected && !m_badge.IsEmpty() && frame != nullptr && offset != nullptr && size != nullptr) {
        const QuadRect b = GetBounds();
        // The x comes from the position but the y from the edge of the bounds, so the badge
        // follows the height of the current look. With b.y 100, b.h 40 and dy 30 the badge's y is
        // 100 + 40 - 30 + 20 = 130.
        const QuadRect dest{m_pos.x - offset->dx, b.y + b.h - offset->dy + 20.0f, size->w, size->h};
        DrawQuadFloored(*batch, dest, m_badge.texture, {frame->u, frame->v, frame->w, frame->h}, m_colour);
    }
    if (InEditor(m_owner)) {
        const FontHandle font = FindFont(cString(u"a_fontsystem14"));
        DrawPlainText(*batch, font.get(), FormatString(u"%i", static_cast<int32_t>(levelIndex)), m_pos.x,
                      m_pos.y, 0xFF000000);
    }
}

bool cPoint::Load(cBitStream& stream, int version) {
    if (!cObject::Load(stream, version))
        return false;
    // A record cut short reads zeros; a point would then claim level 0.
    if (stream.SizeBits() - stream.ReadPosition() < 32)
        return false;
    levelIndex = static_cast<uint32_t>(stream.ReadInt());
    return true;
}

bool cPoint::Save(cBitStream& stream) const {
    if (!cObject::Save(stream))
        return false;
    stream.WriteInt(static_cast<int32_t>(levelIndex));
    return true;
}

bool cPoint::LoadProgress(cBitStream& stream, int) {
    // The order and widths, a 32-bit medal and then one byte, must match SaveProgress, as the
    // record carries no field marks.
    medal = stream.ReadInt();
    selected = stream.ReadByte() != 0;
    return true;
}

bool cPoint::SaveProgress(cBitStream& stream) const {
    stream.WriteInt(medal);
    stream.WriteByte(selected ? 1 : 0);
    return true;
}

bool cPoint::HitTest(const vec2& point) const {
    return PointInRect(point, GetBounds());
}

cString cPoint::GetHint() const {
    // The index counts from 0, so index 0 reads as level 1 here, while the editor's label in Draw
    // shows the raw index.
    return FormatString(u"%s %i", GetLocaleText(cString(u"LevelNumber")),
                        static_cast<int32_t>(levelIndex + 1));
}
