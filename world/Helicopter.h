#pragma once
// The helicopter and what it flies to. cHelicopter (0x400) flies in from off screen once its
// heliport stands, parks there and flies straight to a cHelicopterItem (0x1000): a burning tree
// it puts out with water, or a person on a roof it hovers down to and carries home, where the
// level sets the person out for the base (eGameEvent::PersonSetsOut). The level chooses the
// targets and pays for them.

#include "world/ParticleSystem.h"
#include "world/Vehicle.h"

#include <cstdint>

class cHelicopter : public cVehicle {
public:
    enum eHelicopterJob : int32_t {
        NotArrived = NotInPlay,
        RotorStarting = 2,
        TakingOff = 3,
        Flying = 4,
        AtTarget = 5,
        Landing = 6,
        RotorStopping = 7,
    };

    static constexpr float kRotorSeconds = 0.8f;
    static constexpr float kWorkHeight = 40.0f; // take-off, braking and work height
    static constexpr float kCruiseHeight = 100.0f;
    static constexpr float kClimbStep = 2.0000001043081284f; // take-off and landing, a step
    static constexpr float kHoverStep = 0.6666667014360428f; // down to a person, a step
    static constexpr float kAcceleration = 230.0f;
    static constexpr float kCruiseSpeed = 190.0f;
    static constexpr float kBrakedSpeed = 19.0f;
    static constexpr float kBrakingDistance = 78.4f;
    static constexpr float kBonusFactor = 1.3f;
    static constexpr float kBonusFlightFactor = 1.6f;

    explicit cHelicopter(cObjectHost* owner);
    ~cHelicopter() override;

    void Update() override;
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_HELICOPTER; }
    void SetKind(const cString& kind) override;
    // The body's frame around the ground position.
    QuadRect GetBounds() const override;

    // Always true; see the job table in the source.
    bool OnJobChange(int32_t oldJob, int32_t newJob) override;
    // Flown distance 0 and the new target.
    void SetTarget(cObject* object) override;

    float GetTimer() const { return m_timer; }
    float GetHeight() const { return m_height; }
    void SetHeight(float height) { m_height = height; }
    float GetSpeed() const { return m_speed; }
    float GetAcceleration() const { return m_acceleration; }
    float GetFlightLength() const { return m_length; }
    vec2 GetFlightStart() const { return m_start; }
    vec2 GetFlightEnd() const { return m_end; }
    int32_t GetHeadingFrame() const { return m_heading.current; }
    int32_t GetHeadingTarget() const { return m_heading.to; }

private:
    void Fly(float factor);
    void WorkAtTarget();
    void StepHeading() { m_heading.Step(kFixedStep); }

    float m_timer = 0.0f; // seconds while the rotor starts or stops, distance flown while flying
    float m_height = 0.0f;
    vec2 m_start;
    vec2 m_end;
    float m_length = 0.0f;
    float m_speed = 0.0f;
    float m_acceleration = 0.0f;
    SpriteInfo m_body;
    cIntTween m_heading;
    SpriteInfo m_rotor;
    cFrameStepper m_rotorStepper;
    SpriteInfo m_fastRotor;
    cFrameStepper m_fastRotorStepper;
    SpriteInfo m_shadow;
};

// A helicopter item: waiting until the helicopter has worked it for its work amount, done
// after: a tree is put out, a person lifted off the roof.
enum class eHelicopterItemState : int { Waiting = 1, Done = 2 };

class cHelicopterItem : public cObject {
public:
    explicit cHelicopterItem(cObjectHost* owner);
    ~cHelicopterItem() override;

    void Update() override;
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_HELICOPTER_ITEM; }
    void SetKind(const cString& kind) override;
    bool OnStateChange(int oldState, int newState) override;
    bool HitTest(const vec2& point) const override;
    // Marks the item busy for any unit; answers the item.
    cObject* OccupyNode(cObject* unit) override;
    bool Work(float seconds) override;
    ResourceVector GetCost() const override { return m_price; }
    cString GetHint() const override;
    // Written by the level's refresh of vehicle targets: the helicopter can fetch the item now.
    // Its indicator runs and shows above it while set.
    void SetReady(bool ready) { m_ready = ready; }
    bool IsReady() const { return m_ready; }

    bool IsPerson() const { return m_person; }
    bool IsFire() const { return m_tree; }
    float GetWorkAmount() const { return m_workAmount; }
    float GetWorkDone() const { return m_workDone; }
    float GetPulse() const { return m_pulse; }
    const ParticleEmitterRef& GetFireEmitter() const { return m_fire; }
    const ParticleEmitterRef& GetWaterEmitter() const { return m_water; }
    const SpriteInfo& GetIndicator() const { return m_indicator; }
    int GetIndicatorFrame() const { return m_indicatorStepper.frame; }

private:
    void StopEmitters();

    ResourceVector m_price;
    float m_workAmount = 0.0f;
    float m_workDone = 0.0f;
    bool m_person = false;
    bool m_tree = false;
    ParticleEmitterRef m_fire;
    ParticleEmitterRef m_water;
    bool m_ready = false;
    SpriteInfo m_indicator;
    cFrameStepper m_indicatorStepper;
    float m_pulse = 0.0f;
};
