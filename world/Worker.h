#pragma once
// cWorker: the crew member of a level. The level decides where it goes (a work place taken
// from the target, a road route, StartTask) and what it carries home (SetCargo, SetCarrying);
// the worker follows the route, shows the directional animation of its heading, drives the
// target's Work every fixed step while it stands there, plays the work sounds, and reports
// eGameEvent::WorkerArrived when its work is over or it has arrived. It lives on layer 6.
//
// The job (1..6) is the worker's own state; it changes only through SetJob, which asks
// OnJobChange first (the unit base, world/Unit.h).

#include "world/ObjectHost.h"
#include "world/Resources.h"
#include "world/Unit.h"
#include "world/UnitKinds.h"
#include "world/WorkLoop.h"

#include "engine/base/Animation.h"

// A worker is in play from its creation on (its jobs say what it does).
enum class eWorkerState : int { New = 0, InPlay = 2 };

class cWorker : public cUnit {
public:
    enum eJob : int32_t {
        AtBase = StaffAtHome,
        Trapped = StaffTrapped,
        Walking = StaffWalking,
        Working = StaffWorking,
        Fleeing = 5,
        Hidden = 6,
    };

    // Route parameter units per second.
    static constexpr float kSpeed = 5.2f;
    // Factor on the walking speed while the running bonus (kind 1) is active.
    static constexpr float kRunBonus = 1.4f;

    explicit cWorker(cObjectHost* owner);
    ~cWorker() override;

    void Update() override;
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_WORKER; }
    void SetKind(const cString& kind) override;
    QuadRect GetBounds() const override;
    bool HitTest(const vec2& point) const override;
    cString GetHint() const override;

    // Sounds, work animation, work loop and work sound for the new job; always true.
    bool OnJobChange(int32_t oldJob, int32_t newJob) override;
    // Copies the whole route, starts at its parameter 0 towards target (not owned), Walking.
    virtual void StartTask(const curve_NURBS<vec2>& route, cObject* target);
    virtual void SetCarrying(cObject* item) { m_carrying = item; }
    virtual void SetCargo(const ResourceVector& cargo) { m_cargo = cargo; }
    // Plays name + heading ("run90") looping, without restarting the animation already
    // running; always switches the work loop off.
    virtual void PlayDirAnim(const cString& name, float dx, float dy);
    // Starts the work loop (a, b, d) at the rate of the current animation.
    virtual void SetWorkLoop(int32_t a, int32_t b, int32_t d);

    cObject* GetCarrying() const { return m_carrying; }
    const ResourceVector& GetCargo() const { return m_cargo; }
    const cWorkLoop& GetWorkLoop() const { return m_loop; }
    int32_t GetWorkSound() const { return m_workSound; }

protected:
    // The walking factor of this step (the running bonus).
    float SpeedFactor() const;
    void ReportArrival();

private:
    void StepTrapped();
    void StepWalking();
    void StepWorking();
    void StepFleeing();
    void StepWorkSound();
    void RestartSoundTimer(float seconds);

    ResourceVector m_cargo;
    cObject* m_carrying = nullptr;
    cTween m_soundTimer;
    float m_soundRepeat = 0.0f;
    int32_t m_workSound = kNoWorkSound; // eGameSound
    cWorkLoop m_loop;
};
