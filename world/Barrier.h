#pragma once
// Barriers block the roads until workers remove them.
//
// cBarrier: fallen trees, stones, broken roads and bridges. The player pays its cost, workers
// give it work (Work, 1/30 s per worker and step) until its work amount is done, and in its
// next own step it is cleared (eBarrierState::Cleared) and reports eGameEvent::BarrierRemoved;
// the level then frees its road cells and hands the reward to the worker.
//
// cBarrierDyn: an avalanche blown up with dynamite. A worker places the charge for as long as
// its own placing animation lasts, runs back, and the fuse of 5 s burns down with a puff and
// small explosions before the barrier goes (cleared, as above).
//
// Emitters are held as generation-checked references: every scene clear empties the pools.

#include "world/Object.h"
#include "world/ParticleSystem.h"
#include "world/Resources.h"
#include "world/WorkOrder.h"

// A barrier's state.
enum class eBarrierState : int {
    New = 0,
    Waiting = 1,  // out of play until the level's earthquake or meteor shower brings it: not
                  // drawn, never hit, its step does nothing
    Standing = 2, // in the way; workers clear it
    Cleared = 3,  // removed; its death animation plays
};

class cBarrier : public cObject {
public:
    explicit cBarrier(cObjectHost* owner);
    ~cBarrier() override;

    void Update() override;
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_BARRIER; }
    void SetKind(const cString& kind) override;
    bool OnStateChange(int32_t oldState, int32_t newState) override;
    QuadRect GetSelectRect() const override;
    bool HitTest(const vec2& point) const override;
    bool Work(float seconds) override;
    ResourceVector GetCost() const override { return m_work.cost; }
    ResourceVector GetReward() const override { return m_work.reward; }
    void ClearReward() override { m_work.reward = ResourceVector{}; }
    cString GetHint() const override;

    // Seconds of work needed; 0 or less gives 1.0. Clears the work done.
    virtual void SetWorkAmount(float seconds);

    float GetWorkAmount() const { return m_work.GetAmount(); }
    float GetWorkDone() const { return m_work.GetDone(); }
    bool HasTallHighlight() const { return m_tall; }
    // Set by the level compile for barriers flagged "ready": the next step completes the work.
    void SetCompleteAtOnce(bool on) { m_completeAtOnce = on; }
    bool IsCompleteAtOnce() const { return m_completeAtOnce; }
    // The earthquake's dust; only held.
    void SetDustEmitter(const ParticleEmitterRef& ref) { m_dust = ref; }
    const ParticleEmitterRef& GetDustEmitter() const { return m_dust; }

private:
    cWorkOrder m_work;
    bool m_tall = false;
    ParticleEmitterRef m_dust;
    bool m_completeAtOnce = false;
};

class cBarrierDyn : public cObject {
public:
    static constexpr float kFuse = 5.0f;

    explicit cBarrierDyn(cObjectHost* owner);
    ~cBarrierDyn() override;

    void Update() override;
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_BARRIER_DYN; }
    void SetKind(const cString& kind) override;
    bool OnStateChange(int32_t oldState, int32_t newState) override;
    bool HitTest(const vec2& point) const override;
    bool Work(float seconds) override;

    float GetPlacingTime() const { return m_placing; }
    float GetFuse() const { return m_fuse; }
    const ParticleEmitterRef& GetPuff() const { return m_puff; }

private:
    float m_placing = 0.0f;
    float m_fuse = 0.0f;
    float m_explosionTimer = 0.0f;
    ParticleEmitterRef m_puff;
    SpriteInfo m_icon;
};
