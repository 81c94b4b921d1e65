/*
 * Gives level objects their shared behaviour: animation, drawing, work places and the saved
 * record, with plain defaults for derived classes to override. AddAnimation stores sprites by
 * name, PlayAnimation copies one into m_current and sets up the stepper, and Update advances the
 * frame that bounds and drawing then read. An object's places are its attached nodes, or the
 * single busy flag when it has none. Load calls the same setters as running code, so a derived
 * SetKind also builds the look of a loaded object.
 */
#include "world/Object.h"

#include "world/GameHost.h"
#include "world/ObjectHost.h"

#include "app/Random.h"
#include "engine/base/Locale.h"
#include "engine/io/BitStream.h"
#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

cSpriteBatch* Batch() {
    return GameHost().GetSpriteBatch();
}

int ClampLayer(int layer) {
    return std::clamp(layer, 0, kObjectLayers - 1);
}

const QuadRect kWholeTexture{0.0f, 0.0f, 1.0f, 1.0f};

} // namespace

// The bytes go out lowest first whatever the machine's own order, so files can move between
// platforms: 1.0 has the bits 0x3F800000 and is written as 00 00 80 3F.
void WriteFloat(cBitStream& stream, float value) {
    uint8_t bytes[4];
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    stream.WriteBytes(bytes, 4);
}

float ReadFloat(cBitStream& stream) {
    // Starting from zeros means that bytes the read leaves unfilled count as 0 instead of being
    // indeterminate.
    uint8_t bytes[4] = {};
    stream.ReadBytes(bytes, 4);
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
}

cObject::cObject(cObjectHost* owner) : m_owner(owner) {}

cObject::~cObject() {
    // The list holds plain pointers; the nodes themselves are not deleted here.
    m_nodes.clear();
}

void cObject::Update() {
    m_stepper.Step(kFixedStep);
    // A stopped animation is replayed after a random pause when both limits are non-zero. The
    // stepper is reset by hand because PlayAnimation would clear the limits and so end the
    // repetition after one round.
    if (m_idleMin != 0.0f && m_idleMax != 0.0f && m_stepper.mode == cFrameStepper::Stopped) {
        m_idleCountdown -= kFixedStep;
        if (m_idleCountdown <= 0.0f) {
            m_idleCountdown = RandomFloat(m_idleMin, m_idleMax);
            m_stepper.mode = cFrameStepper::OnceForward;
            m_stepper.direction = 1;
            m_stepper.frame = 0;
            m_stepper.accumulator = 0.0f;
        }
    }
}

void cObject::SpareHook(uint32_t) {}

bool cObject::CurrentFrameUV(QuadRect& uv) const {
    const FrameRect* frame = m_current.texture ? m_current.Frame(m_stepper.frame) : nullptr;
    if (frame == nullptr)
        return false;
    uv = {frame->u, frame->v, frame->w, frame->h};
    if (m_mirror) {
        // Mirroring starts at the right edge and runs backwards: x 0.25 with width 0.25 becomes x
        // 0.5 with width -0.25.
        uv.x += uv.w;
        uv.w = -uv.w;
    }
    return true;
}

void cObject::Draw() {
    cSpriteBatch* batch = Batch();
    QuadRect uv;
    if (batch == nullptr || !CurrentFrameUV(uv))
        return;
    const QuadRect dest = GetBounds();
    if (m_angle == 0.0f)
        DrawQuadFloored(*batch, dest, m_current.texture, uv, m_colour);
    else
        DrawRotatedQuad(*batch, m_current.texture, dest, m_angle, uv, m_colour);
}

void cObject::DrawEditorOverlay() {
    cSpriteBatch* batch = Batch();
    if (batch == nullptr)
        return;
    const QuadRect b = GetBounds();
    const TextureHandle none;
    DrawFrame(*batch, none, b, kWholeTexture, 2.0f, 2.0f, 0.0f, 0.0f, false, 0xFF000080);
    // Half the diagonal makes the disc as wide as the box from corner to corner: a box of 30 by 40
    // gives a radius of 25.
    const float radius = std::sqrt(b.w * b.w + b.h * b.h) / 2.0f;
    DrawSector(*batch, none, m_pos.x, m_pos.y, radius, 0.0f, 6.2831855f, 16, kWholeTexture, 0x40000080);
    if (m_editorFlags == 0)
        return;
    static const char16_t* const kWords[] = {u"tremble ", u"meteor ", u"ready ", u"target "};
    cString text;
    for (int bit = 0; bit < 4; ++bit) {
        // Bit n selects word n, so flags of 5 (bits 0 and 2) show "tremble ready ".
        if (m_editorFlags & (1u << bit))
            text += kWords[bit];
    }
    const FontHandle font = FindFont(cString(u"a_fontsystem14"));
    DrawPlainText(*batch, font.get(), text, m_pos.x, m_pos.y, 0xFF00FF00);
}

void cObject::ProductionTick() {}

uint32_t cObject::GetTypeMask() const {
    return 0;
}

bool cObject::IsKindOf(uint32_t mask) const {
    return (mask & GetTypeMask()) != 0;
}

uint32_t cObject::GetId() const {
    return m_id;
}

void cObject::SetKind(const cString& kind) {
    m_kind = kind;
}

bool cObject::OnStateChange(int, int) {
    return true;
}

void cObject::SetState(int state) {
    // OnStateChange runs while the old state is still stored and can refuse the change by
    // answering false. Setting the current state again doesn't call it.
    if (state != m_state && OnStateChange(m_state, state))
        m_state = state;
}

int cObject::GetState() const {
    return m_state;
}

int cObject::GetLayer() const {
    return m_layer;
}

int cObject::SetLayer(int layer) {
    // An owner decides the layer and its answer is what gets stored; without an owner the number
    // is clamped to the valid layers.
    m_layer = m_owner ? m_owner->SetObjectLayer(this, layer) : ClampLayer(layer);
    return m_layer;
}

bool cObject::AddAnimation(const cString& name, const cString& atlas, const cString& area) {
    SpriteInfo info = GameHost().GetSpriteInfo(atlas, area);
    // On failure an animation already stored under this name remains, so a caller that wants it
    // gone must erase it first.
    if (!info.texture)
        return false;
    m_animations[name] = std::move(info);
    return true;
}

bool cObject::AddAnimationEx(const cString& name, const cString& area) {
    SpriteInfo info = GameHost().GetSpriteInfoEx(area);
    if (!info.texture)
        return false;
    m_animations[name] = std::move(info);
    return true;
}

void cObject::PlayAnimation(const cString& name, int mode, bool restart) {
    // Every call ends an idle delay, so a caller that wants one has to set it afterwards.
    SetIdleDelay(0.0f, 0.0f);
    const auto it = m_animations.find(name);
    // An unknown name leaves an empty sprite, which CurrentFrameUV rejects when it has no texture,
    // so nothing is drawn.
    m_current = it != m_animations.end() ? it->second : SpriteInfo{};
    // Without a restart, an animation with the same mode, speed and frame count takes over at the
    // current frame. A walker that turns thus keeps its stride instead of starting again at frame
    // 0.
    if (mode != m_stepper.mode || m_current.fps != m_stepper.fps || m_current.frameCount != m_stepper.count ||
        restart)
        m_stepper.Start(mode, m_current.frameCount, m_current.fps);
}

void cObject::SetAnimationMode(int mode, bool restart) {
    SetIdleDelay(0.0f, 0.0f);
    m_stepper.SetMode(mode, restart);
}

void cObject::SetFrame(int frame) {
    m_stepper.mode = cFrameStepper::Stopped;
    m_stepper.accumulator = 0.0f;
    // With 8 frames a request for 12 gives 7. With no frames the inner minimum is -1, and the
    // outer maximum lifts it to 0.
    m_stepper.frame = frame > 0 ? std::max(0, std::min(frame, m_stepper.count - 1)) : 0;
}

int cObject::GetFrameCount() const {
    return m_stepper.count;
}

void cObject::PlayRandomVariant(const char16_t* base, const char16_t* first, const char16_t* second,
                                int threshold) {
    if (!IsAnimationStopped())
        return;
    const char16_t* next = base;
    // The second draw is made when the first one fails, so the second variant is rarer than the
    // first at the same threshold, and the base pose is what remains.
    if (RandomInt(0, 100) > threshold)
        next = first;
    else if (RandomInt(0, 100) > threshold)
        next = second;
    PlayAnimation(cString(next), cFrameStepper::OnceForward, true);
}

void cObject::SetIdleDelay(float minimum, float maximum) {
    m_idleMin = minimum;
    m_idleMax = maximum;
    // The first pause is drawn here, and later ones in Update each time the animation restarts. A
    // limit of 0 at either end switches the replay off.
    m_idleCountdown = RandomFloat(minimum, maximum);
}

void cObject::ClearNodes() {
    m_nodes.clear();
}

void cObject::AttachNode(cObject* node) {
    // The type bit is checked first because the static cast below does no check of its own.
    if (node == nullptr || !node->IsKindOf(OBJ_NODE))
        return;
    cNode* place = static_cast<cNode*>(node);
    place->SetNodeOwner(this);
    m_nodes.push_back(place);
}

QuadRect cObject::GetSelectRect() const {
    const QuadRect b = GetBounds();
    return {b.x - 10.0f, b.y - 5.0f, b.w + 20.0f, 0.7f * b.w + 10.0f};
}

int cObject::IsAvailable() const {
    return m_available;
}

int cObject::SetAvailable(int value) {
    m_available = value > 0 ? 1 : 0;
    return m_available;
}

// Fields must be read in the order Save writes them. The layer comes before the kind, so a SetKind
// that fixes its own layer, as cMedic's does, overrides the stored one.
bool cObject::Load(cBitStream& stream, int version) {
    m_id = static_cast<uint32_t>(stream.ReadInt());
    const float x = ReadFloat(stream);
    const float y = ReadFloat(stream);
    SetPos({x, y});
    SetAngle(ReadFloat(stream));
    m_mirror = stream.ReadByte() != 0;
    SetLayer(stream.ReadInt());
    SetKind(stream.ReadString());
    // Records before version 2 have no editor flags, and the member keeps its value. Save writes
    // them in every case, so its output has to be read as version 2 or later.
    if (version >= 2)
        m_editorFlags = static_cast<uint32_t>(stream.ReadInt());
    return true;
}

bool cObject::Save(cBitStream& stream) const {
    stream.WriteInt(static_cast<int32_t>(m_id));
    WriteFloat(stream, m_pos.x);
    WriteFloat(stream, m_pos.y);
    WriteFloat(stream, m_angle);
    stream.WriteByte(m_mirror ? 1 : 0);
    stream.WriteInt(m_layer);
    stream.WriteString(m_kind);
    stream.WriteInt(static_cast<int32_t>(m_editorFlags));
    return true;
}

bool cObject::LoadProgress(cBitStream&, int) {
    return true;
}

bool cObject::SaveProgress(cBitStream&) const {
    return true;
}

vec2 cObject::GetPos() const {
    return m_pos;
}

QuadRect cObject::GetBounds() const {
    // A frame with its own box is placed by that box's offset; otherwise the common frame size is
    // centred on the position.
    if (const FrameBox* box = m_current.Box(m_stepper.frame))
        return {m_pos.x - box->offset.dx, m_pos.y - box->offset.dy, box->size.w, box->size.h};
    const float w = m_current.frameWidth;
    const float h = m_current.frameHeight;
    return {m_pos.x - w / 2.0f, m_pos.y - h / 2.0f, w, h};
}

float cObject::GetAngle() const {
    return m_angle;
}

bool cObject::HitTest(const vec2&) const {
    return false;
}

void cObject::MoveBy(const vec2& offset) {
    m_pos += offset;
}

void cObject::MoveByXY(float dx, float dy) {
    MoveBy({dx, dy});
}

void cObject::SetPos(const vec2& position) {
    m_pos = position;
}

void cObject::SetPosXY(float x, float y) {
    SetPos({x, y});
}

void cObject::SetAngle(float radians) {
    m_angle = radians;
}

bool& cObject::Mirror() {
    return m_mirror;
}

int cObject::CountFreeNodes() const {
    // An object without nodes counts as a single place, free or taken by the busy flag.
    if (m_nodes.empty())
        return m_busy ? 0 : 1;
    return static_cast<int>(std::count_if(m_nodes.begin(), m_nodes.end(),
                                          [](const cNode* n) { return n->GetOccupant() == nullptr; }));
}

int cObject::CountBusyNodes() const {
    if (m_nodes.empty())
        return m_busy ? 1 : 0;
    return static_cast<int>(std::count_if(m_nodes.begin(), m_nodes.end(),
                                          [](const cNode* n) { return n->GetOccupant() != nullptr; }));
}

cObject* cObject::OccupyNode(cObject* unit) {
    // Occupying looks for a node with no occupant and puts the unit in; ReleaseNode uses the same
    // search to find the unit's node and empty it.
    return MovePlace(unit, nullptr, unit, true);
}

cObject* cObject::ReleaseNode(cObject* unit) {
    return MovePlace(unit, unit, nullptr, false);
}

cObject* cObject::MovePlace(cObject* unit, cObject* from, cObject* to, bool busy) {
    // Anything but a worker leaves the places unchanged. Classes that serve other units, such as
    // cMedicItem, override OccupyNode.
    if (unit == nullptr || !unit->IsKindOf(OBJ_WORKER))
        return this;
    if (m_nodes.empty()) {
        m_busy = busy;
        return this;
    }
    for (cNode* node : m_nodes) {
        if (node->GetOccupant() == from) {
            node->SetOccupant(to);
            return node;
        }
    }
    // No node matched: all are taken, or the unit held none. The object itself is the answer, as
    // it is without nodes, so of the two answers a node alone shows that a place changed hands.
    return this;
}

vec2 cObject::GetApproachPoint(const vec2& from) const {
    const float d = Distance(from, m_pos);
    // From within the radius there is no need to move, and the zero test guards the division
    // below. From (0, 0) to an object at (10, 0) with radius 4, the factor is 0.6 and the point is
    // (6, 0).
    if (m_approachRadius >= d || d == 0.0f)
        return from;
    return from + (m_pos - from) * ((d - m_approachRadius) / d);
}

bool cObject::Work(float) {
    // By default there is nothing to do, so a worker is finished at its first call.
    return true;
}

ResourceVector cObject::GetCost() const {
    return {};
}

ResourceVector cObject::GetReward() const {
    return {};
}

void cObject::ClearReward() {}

cString cObject::GetHint() const {
    return GetLocaleText(m_kind);
}

SpriteInfo cObject::GetAnimationInfo() const {
    return m_current;
}

int cObject::GetFrame() const {
    return m_stepper.frame;
}

bool cObject::IsAnimationStopped() const {
    return m_stepper.mode == cFrameStepper::Stopped;
}

void cNode::Update() {
    if (m_nodeOwner == nullptr || m_occupant == nullptr || !m_occupant->IsKindOf(OBJ_WORKER))
        return;
    const auto* worker = dynamic_cast<const cTargetHolder*>(m_occupant);
    // A worker that now aims at something else gives up its place without calling ReleaseNode. The
    // target is read through a dynamic cast, and an occupant that doesn't offer that interface
    // keeps its place.
    if (worker != nullptr && worker->GetTarget() != m_nodeOwner)
        m_occupant = nullptr;
}

void cNode::Draw() {
    cSpriteBatch* batch = Batch();
    if (batch == nullptr || m_owner == nullptr || !m_owner->IsEditorMode())
        return;
    DrawQuad(*batch, TextureHandle(), GetBounds(), kWholeTexture, 0xFF800080);
}

QuadRect cNode::GetBounds() const {
    return {m_pos.x - 7.0f, m_pos.y - 7.0f, 14.0f, 14.0f};
}
