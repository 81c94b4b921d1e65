#pragma once
// cObject: the base of every world object an object scene holds (roads, units, barriers,
// buildings, vehicles, people, items, scenery, background, map points, garden items, work
// places). It carries identity, state, placement, look (named sprite animations played by a
// frame stepper), layer, kind name, work places, availability, editor flags and the common
// level record. Classes override the virtual operations below and append their own behind them.
//
// Objects change only in Update, once per fixed 1/30 s step; Draw runs once per frame into the
// game's sprite batch. The owner scene (cObjectHost) creates, steps, draws and deletes them; an
// object never deletes itself or another. Work places (cNode) are scene objects too: an object
// only refers to the ones attached to it. Main thread only.
//
// The level record (after the type mask that the scene writes): id u32, x, y, angle f32,
// mirror u8, layer u32 (through SetLayer), kind (u16 count + UTF-16LE units, through SetKind
// after the layer), editor flags u32 (always written; read from file version 2 on): 27 + 2n
// bytes for a kind of n units. The progress record of the base is empty.

#include "world/Resources.h"

#include "app/TextureInfo.h"
#include "app/Vec2.h"
#include "engine/base/Animation.h"
#include "engine/base/Numbers.h"
#include "engine/base/String.h"
#include "engine/render/SpriteBatch.h"

#include <cstdint>
#include <map>
#include <type_traits>
#include <vector>

class cBitStream;
class cNode;
class cObjectHost;

// The type masks: one bit per class, the object type of level, scene and progress files and the
// key of the scenes' factory. A class answers only its own bit.
enum eObjectType : uint32_t {
    OBJ_ROAD = 0x1,
    OBJ_WORKER = 0x2,
    OBJ_BARRIER = 0x4,
    OBJ_BUILD = 0x8,
    OBJ_DECOR = 0x10,
    OBJ_ITEM = 0x20,
    OBJ_BASE = 0x40,
    OBJ_NODE = 0x80,
    OBJ_BARRIER_DYN = 0x100,
    OBJ_POINT = 0x200,
    OBJ_HELICOPTER = 0x400,
    OBJ_HELIPORT = 0x800,
    OBJ_HELICOPTER_ITEM = 0x1000,
    OBJ_PERSON = 0x2000,
    OBJ_BACK = 0x4000,
    OBJ_ACHIEVE = 0x8000,
    OBJ_BOAT = 0x10000,
    OBJ_SEAPORT = 0x20000,
    OBJ_BOAT_ITEM = 0x40000,
    OBJ_BOAT_NODE = 0x80000,
    OBJ_DECOR_EX = 0x100000,
    OBJ_TUNNEL_BUILD = 0x200000,
    OBJ_FINISH_MAN = 0x400000,
    OBJ_MEDIC = 0x800000,
    OBJ_HOSPITAL = 0x1000000,
    OBJ_MEDIC_ITEM = 0x2000000,
};

// Editor flags placed by the level editor and read by the level scene.
enum eEditorFlag : uint32_t {
    EDITOR_TREMBLE = 0x1, // brought into play by the earthquake
    EDITOR_METEOR = 0x2,  // struck by meteors
    EDITOR_READY = 0x4,
    EDITOR_TARGET = 0x8,
};

// The fixed step of every object, in seconds.
inline constexpr int kObjectLayers = 10;

class cObject {
public:
    // Layer 9, state 0, white tint, empty look.
    explicit cObject(cObjectHost* owner);
    virtual ~cObject();
    cObject(const cObject&) = delete;
    cObject& operator=(const cObject&) = delete;

    // One fixed step: the frame stepper advances 1/30 s; idle replays count down.
    virtual void Update();
    // Does nothing in every class and nothing calls it: a slot of the object interface as the
    // game has always had it.
    virtual void SpareHook(uint32_t value);
    // The current frame over GetBounds, mirrored and rotated as set, in the tint colour.
    virtual void Draw();
    // Frame, circle and editor-flag words around the object (the editor's selection).
    virtual void DrawEditorOverlay();
    virtual void ProductionTick();
    virtual uint32_t GetTypeMask() const;
    virtual bool IsKindOf(uint32_t mask) const;
    virtual uint32_t GetId() const;
    // Stores the kind; classes build their look and per-kind values from it.
    virtual void SetKind(const cString& kind);
    // Asked before a state change is stored; false keeps the old state.
    virtual bool OnStateChange(int oldState, int newState);
    // State 0, every family's first: not yet in play, or (after the scene's safe delete) out of it.
    static constexpr int kStateNone = 0;
    virtual void SetState(int state);
    virtual int GetState() const;
    // The same through a family's state enum (eBarrierState, eBuildState, ...), whose numbers
    // are what the scenes and their files see.
    template <typename State>
    requires std::is_enum_v<State>
    void SetState(State state) { SetState(static_cast<int>(state)); }
    template <typename State>
    requires std::is_enum_v<State>
    bool IsState(State state) const { return GetState() == static_cast<int>(state); }
    virtual int GetLayer() const;
    // Asks the owner scene (which clamps to 0..9 and moves the object), stores and answers the
    // layer it gives.
    virtual int SetLayer(int layer);
    // false (and nothing stored) when the atlas has no such sprite.
    virtual bool AddAnimation(const cString& name, const cString& atlas, const cString& area);
    virtual bool AddAnimationEx(const cString& name, const cString& area);
    // Ends idle replays. An unknown name empties the look. The stepper restarts only for another
    // mode, frame count or rate, or when restart is set.
    virtual void PlayAnimation(const cString& name, int mode, bool restart);
    virtual void SetAnimationMode(int mode, bool restart);
    // Stops the stepper on the frame, kept within 0 .. frame count - 1 (0 without frames).
    virtual void SetFrame(int frame);
    virtual int GetFrameCount() const;
    // Once the look has stopped, plays once from its start the first variant whose draw of
    // 0..100 comes out above the threshold, else the base look. Steps the game's random numbers
    // (the second draw only when the first fails).
    void PlayRandomVariant(const char16_t* base, const char16_t* first, const char16_t* second,
                           int threshold);
    // Seconds between idle replays; 0 and 0 switch them off. Steps the game's random numbers.
    virtual void SetIdleDelay(float minimum, float maximum);
    virtual void ClearNodes();
    // Appends a work place (anything that is not a cNode is ignored).
    virtual void AttachNode(cObject* node);
    // Where the level draws its hover highlight.
    virtual QuadRect GetSelectRect() const;
    virtual int IsAvailable() const;
    // 1 for a value above 0, else 0; the stored flag.
    virtual int SetAvailable(int value);
    // The level record; a short stream reads zeros. Always true.
    virtual bool Load(cBitStream& stream, int version);
    virtual bool Save(cBitStream& stream) const;
    virtual bool LoadProgress(cBitStream& stream, int version);
    virtual bool SaveProgress(cBitStream& stream) const;
    virtual vec2 GetPos() const;
    virtual QuadRect GetBounds() const;
    virtual float GetAngle() const;
    virtual bool HitTest(const vec2& point) const;
    virtual void MoveBy(const vec2& offset);
    virtual void MoveByXY(float dx, float dy);
    virtual void SetPos(const vec2& position);
    virtual void SetPosXY(float x, float y);
    virtual void SetAngle(float radians);
    virtual bool& Mirror();
    virtual int CountFreeNodes() const;
    virtual int CountBusyNodes() const;
    // Gives a worker a work place: the node it takes, or this object (also for a unit that is
    // not a worker, which takes nothing).
    virtual cObject* OccupyNode(cObject* unit);
    virtual cObject* ReleaseNode(cObject* unit);
    // The point approach-radius short of the position on the way from the given point.
    virtual vec2 GetApproachPoint(const vec2& from) const;
    // seconds of work done on the object; true when nothing is left to do.
    virtual bool Work(float seconds);
    virtual ResourceVector GetCost() const;
    virtual ResourceVector GetReward() const;
    virtual void ClearReward();
    virtual cString GetHint() const;
    virtual SpriteInfo GetAnimationInfo() const;
    virtual int GetFrame() const;
    virtual bool IsAnimationStopped() const;

    cObjectHost* GetHost() const { return m_owner; }
    void SetId(uint32_t id) { m_id = id; }
    const cString& GetKind() const { return m_kind; }
    bool IsMirrored() const { return m_mirror; }
    uint32_t GetColour() const { return m_colour; }
    void SetColour(uint32_t colour) { m_colour = colour; }
    float GetApproachRadius() const { return m_approachRadius; }
    void SetApproachRadius(float radius) { m_approachRadius = radius; }
    uint32_t GetEditorFlags() const { return m_editorFlags; }
    void SetEditorFlags(uint32_t flags) { m_editorFlags = flags; }
    bool IsBusy() const { return m_busy; }
    void SetBusy(bool busy) { m_busy = busy; }
    const std::vector<cNode*>& GetNodes() const { return m_nodes; }
    const cFrameStepper& GetStepper() const { return m_stepper; }

protected:
    // The texture rectangle of the current frame, flipped for a mirrored object; false when the
    // current animation has no such frame (nothing to draw).
    bool CurrentFrameUV(QuadRect& uv) const;
    // For a worker: the first node held by from passes to to (answered), or without nodes the
    // busy flag becomes busy; this object otherwise.
    cObject* MovePlace(cObject* unit, cObject* from, cObject* to, bool busy);

    cObjectHost* m_owner;
    uint32_t m_id = 0;
    int m_state = 0;
    vec2 m_pos;
    float m_angle = 0.0f;
    bool m_mirror = false;
    uint32_t m_colour = 0xFFFFFFFF;
    int m_layer = kObjectLayers - 1;
    cString m_kind;
    float m_approachRadius = 0.0f;
    int m_available = 0;
    float m_idleCountdown = 0.0f;
    float m_idleMin = 0.0f;
    float m_idleMax = 0.0f;
    // The animation player.
    std::map<cString, SpriteInfo> m_animations;
    cFrameStepper m_stepper;
    SpriteInfo m_current;
    std::vector<cNode*> m_nodes;
    bool m_busy = false;
    uint32_t m_editorFlags = 0;
};

// What a work place asks of the worker that holds it: the object the worker works on or walks
// to (null when it has none).
class cTargetHolder {
public:
    virtual const cObject* GetTarget() const = 0;

protected:
    ~cTargetHolder() = default;
};

// cNode: a work place attached to an object (its owner); at most one unit holds it. Invisible
// outside the editor.
class cNode : public cObject {
public:
    explicit cNode(cObjectHost* owner) : cObject(owner) {}

    // Frees the place when its worker has been given another target. No animation step.
    void Update() override;
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_NODE; }
    // 14 x 14 around the position.
    QuadRect GetBounds() const override;

    cObject* GetNodeOwner() const { return m_nodeOwner; }
    void SetNodeOwner(cObject* owner) { m_nodeOwner = owner; }
    cObject* GetOccupant() const { return m_occupant; }
    void SetOccupant(cObject* unit) { m_occupant = unit; }

private:
    cObject* m_nodeOwner = nullptr;
    cObject* m_occupant = nullptr;
};

// The float fields of records: four IEEE-754 bytes, least significant first.
void WriteFloat(cBitStream& stream, float value);
float ReadFloat(cBitStream& stream);
