#pragma once
// The boat and what it sails to. cBoat (0x10000) waits at the seaport and sails through the
// numbered way points cBoatNode (0x80000) to a cBoatItem (0x40000) in the water - a stranded
// person, floating wood or a fish shoal - works there and sails home, where the level sets the
// person out for the base or credits the cargo (eGameEvent::PersonSetsOut, BoatArrived). The
// level chooses the targets and pays for them.

#include "world/Vehicle.h"
#include "world/curves/NURBS.h"

#include <cstdint>

class cBoat : public cVehicle {
public:
    enum eBoatJob : int32_t { Placed = NotInPlay, AtSeaport = Parked, Sailing = 2, Working = 3 };

    // Route parameter units a step (90 a second).
    static constexpr float kStepDistance = 3.0000001564621925f;
    static constexpr float kBonusFactor = 1.5f;

    explicit cBoat(cObjectHost* owner);
    ~cBoat() override;

    void Update() override;
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_BOAT; }
    void SetKind(const cString& kind) override;
    QuadRect GetBounds() const override;

    // Always true; see the job table in the source.
    bool OnJobChange(int32_t oldJob, int32_t newJob) override;
    // Route parameter 0 and the new target.
    void SetTarget(cObject* object) override;

    float GetRouteParameter() const { return m_t; }
    const curve_NURBS<vec2>& GetRoute() const { return m_route; }
    int32_t GetHeadingFrame() const { return m_heading; }
    float GetPhase() const { return m_phase; }

private:
    void BuildRoute();

    float m_t = 0.0f;
    curve_NURBS<vec2> m_route;
    int32_t m_heading = 0;
    float m_phase = 0.0f;
    // The rocking offset of the bounds at this phase, worked out once a step: the bounds are
    // asked for every step and every frame.
    vec2 m_bob{1.0f, 0.0f};
};

// A boat item: waiting until the boat has worked it for its work amount, fetched (no longer
// drawn) after.
enum class eBoatItemState : int { Waiting = 1, Fetched = 2 };

class cBoatItem : public cObject {
public:
    explicit cBoatItem(cObjectHost* owner);
    ~cBoatItem() override;

    void Update() override;
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_BOAT_ITEM; }
    void SetKind(const cString& kind) override;
    bool OnStateChange(int oldState, int newState) override;
    QuadRect GetBounds() const override;
    bool HitTest(const vec2& point) const override;
    // Marks the item busy for any unit; answers the item.
    cObject* OccupyNode(cObject* unit) override;
    bool Work(float seconds) override;
    ResourceVector GetCost() const override { return m_price; }
    ResourceVector GetReward() const override { return m_cargo; }
    void ClearReward() override { m_cargo = ResourceVector{}; }
    cString GetHint() const override;
    // Written by the level's refresh of vehicle targets: the boat can fetch the item now. A
    // person item calls out above itself while it is set.
    void SetReady(bool ready) { m_ready = ready; }
    bool IsReady() const { return m_ready; }

    bool IsPerson() const { return m_person; }
    bool IsFish() const { return m_fish; }
    float GetWorkAmount() const { return m_workAmount; }
    float GetWorkDone() const { return m_workDone; }
    float GetPhase() const { return m_phase; }
    const SpriteInfo& GetIndicator() const { return m_indicator; }

private:
    ResourceVector m_price;
    ResourceVector m_cargo;
    float m_workAmount = 0.0f;
    float m_workDone = 0.0f;
    bool m_person = false;
    bool m_fish = false;
    bool m_ready = false;
    cFrameStepper m_indicatorStepper;
    SpriteInfo m_indicator;
    float m_phase = 0.0f;
};

// A numbered way point of the boat's routes: its number is the kind read as a whole number.
class cBoatNode : public cObject {
public:
    explicit cBoatNode(cObjectHost* owner) : cObject(owner) {}

    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_BOAT_NODE; }
    void SetKind(const cString& kind) override;
    // 14 x 14 around the position.
    QuadRect GetBounds() const override;

    int32_t GetNumber() const { return m_number; }

private:
    int32_t m_number = 0;
};
