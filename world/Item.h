#pragma once
// cItem (type mask 0x20): a pick-up item lying on a level - a resource pack, dynamite, a picture
// or a bonus - that a worker collects in one touch. The kind picks the icon and the reward; a
// kind beginning with "bonus" bobs and glows. States: 0 created, 2 lying, 3 collected (no
// longer drawn or hit, still in the scene). Keeps the common level record; no progress record.

#include "world/Object.h"

// An item's state: placed, lying (workers take it), taken (or not yet grown again by its
// building).
enum class eItemState : int { New = 0, Lying = 2, Taken = 3 };

class cItem : public cObject {
public:
    // Looks up the glow ("bonus"/"base") once.
    explicit cItem(cObjectHost* owner);
    ~cItem() override;

    void Update() override;
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_ITEM; }
    void SetKind(const cString& kind) override;
    // A bonus is raised by 3 x sin(bob phase).
    QuadRect GetBounds() const override;
    bool HitTest(const vec2& point) const override;
    // One step of work (1/30 s) collects the item: taken, place free, true.
    bool Work(float seconds) override;
    ResourceVector GetReward() const override { return m_reward; }
    // The kind's locale text and the reward, a line each (either may be missing).
    cString GetHint() const override;

    bool IsBonus() const { return m_bonus; }
    float GetWorkDone() const { return m_workDone; }

private:
    ResourceVector m_reward;
    float m_workAmount = 0.01f;
    float m_workDone = 0.0f;
    bool m_bonus = false;
    SpriteInfo m_glow;
    cFrameStepper m_glowStepper;
    float m_bobPhase = 0.0f;
};
