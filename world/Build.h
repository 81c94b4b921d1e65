#pragma once
// Buildings that the workers put up or repair and that then work for the player.
//
// cBuild: starts new, broken from its first step on, takes work until its work amount is done,
// and in its own next step stands (eBuildState::Built): fireworks, the working look, the events
// BuildingFinished and GoalProgress (eGoalKind::Build). Standing, it pays its profit at every production step
// of the level and lets its linked resource item grow again a period after it was collected. While broken and
// reachable it shows the order icon, wobbling once the player can pay.
// cSeaport, cHeliport, cHospital: the same building with their own look and price and no
// profit (the hospital shows a doctor's hat per medic at home). cTunnelBuild: a building paid
// gradually while it is dug. cBase: the workers' base, showing a head per worker at home.
//
// The dust puff is a generation-checked emitter reference: every scene clear empties the pools.

#include "world/Object.h"
#include "world/ParticleSystem.h"
#include "world/Resources.h"
#include "world/WorkOrder.h"

#include "engine/base/Animation.h"

// A building's state: placed, broken (workers build it), built. The base is built from the start.
enum class eBuildState : int { New = 0, Broken = 1, Built = 2 };

class cBuild : public cObject {
public:
    explicit cBuild(cObjectHost* owner);
    ~cBuild() override;

    void Update() override;
    void Draw() override;
    void ProductionTick() override;
    uint32_t GetTypeMask() const override { return OBJ_BUILD; }
    void SetKind(const cString& kind) override;
    bool OnStateChange(int oldState, int newState) override;
    QuadRect GetBounds() const override;
    bool HitTest(const vec2& point) const override;
    bool Work(float seconds) override;
    ResourceVector GetCost() const override { return m_work.cost; }
    cString GetHint() const override;

    // Seconds of work needed; 0 or less gives 1.0. Clears the work done.
    virtual void SetWorkAmount(float seconds);
    // Whether a road leads from the building to the base (set by the level).
    virtual void SetReachable(bool reachable);
    // Links the resource item of the building's road cell and hides it, only when the building
    // has a profit.
    virtual void LinkItem(cObject* item);

    // A production bonus of the level boosts (or no longer boosts) this building.
    void SetBonus(bool on);
    // Set by the level compile for a building flagged "ready": complete in its first step.
    void SetReady(bool ready) { m_ready = ready; }
    // The item's regrowth period in seconds (22, 30 or 40), given by the level compile.
    void SetItemPeriod(float seconds);

    bool IsReachable() const { return m_reachable; }
    bool IsReady() const { return m_ready; }
    bool HasBonus() const { return m_bonus; }
    float GetWorkAmount() const { return m_work.GetAmount(); }
    float GetWorkDone() const { return m_work.GetDone(); }
    const ResourceVector& GetProfit() const { return m_work.reward; }
    // The production's profit (a bonus pays a part of it for a moment).
    void SetProfit(const ResourceVector& profit) { m_work.reward = profit; }
    cObject* GetLinkedItem() const { return m_item; }
    const cTween& GetItemCountdown() const { return m_itemCountdown; }
    const ParticleEmitterRef& GetDust() const { return m_dust; }
    float GetIconPhase() const { return m_iconPhase; }
    float GetBonusPhase() const { return m_bonusPhase; }

protected:
    // The two looks ("broken", "life") from the atlas, or as extended entries when atlas is
    // null, then the price and the work amount (not set when it is 0).
    void Configure(const char16_t* atlas, const cString& broken, const cString& life,
                   const ResourceVector& cost, float workAmount);
    void SetCost(const ResourceVector& cost) { m_work.cost = cost; }
    // The price itself (GetCost may answer less: the tunnel's smallest payment).
    const ResourceVector& GetPrice() const { return m_work.cost; }
    void SetWorkProgress(float amount, float done) { m_work.SetProgress(amount, done); }
    bool CanPay() const;

private:
    void StepItem();

    bool m_reachable = false;
    ParticleEmitterRef m_dust;
    cWorkOrder m_work; // the reward is the profit
    bool m_bonus = false;
    float m_iconPhase = 0.0f;
    float m_bonusPhase = 0.0f;
    SpriteInfo m_iconAffordable;
    SpriteInfo m_iconUnaffordable;
    cObject* m_item = nullptr;
    cTween m_itemCountdown;
    bool m_ready = false;
};

class cSeaport : public cBuild {
public:
    using cBuild::cBuild;
    uint32_t GetTypeMask() const override { return OBJ_SEAPORT; }
    void SetKind(const cString& kind) override;
};

class cHeliport : public cBuild {
public:
    using cBuild::cBuild;
    uint32_t GetTypeMask() const override { return OBJ_HELIPORT; }
    void SetKind(const cString& kind) override;
};

class cHospital : public cBuild {
public:
    explicit cHospital(cObjectHost* owner);
    ~cHospital() override;
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_HOSPITAL; }
    void SetKind(const cString& kind) override;

private:
    SpriteInfo m_hat;
};

class cTunnelBuild : public cBuild {
public:
    using cBuild::cBuild;
    uint32_t GetTypeMask() const override { return OBJ_TUNNEL_BUILD; }
    void SetKind(const cString& kind) override;
    bool HitTest(const vec2& point) const override;
    // Ignores the seconds: one step of digging (1/30 s) per call, paid one unit at a time.
    bool Work(float seconds) override;
    // The smallest payment the player must be able to make: each rate + 0.5, truncated.
    ResourceVector GetCost() const override;
    cString GetHint() const override;

    const ResourceVector& GetRemaining() const { return m_remaining; }

private:
    ResourceVector m_remaining;
    float m_rates[ResourceVector::Count] = {0, 0, 0, 0};
    float m_paid[ResourceVector::Count] = {0, 0, 0, 0}; // fractions not yet paid
    ResourceVector m_spent;                             // since the last floating text
};

class cBase : public cObject {
public:
    explicit cBase(cObjectHost* owner);
    ~cBase() override;
    void Update() override;
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_BASE; }
    void SetKind(const cString& kind) override;

private:
    SpriteInfo m_head;
};
