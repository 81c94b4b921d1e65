#pragma once
// Scenery. cDecor (type mask 0x10): trees and palms that sway, clouds that scroll their texture,
// a breathing snowman, the finish flag, or any atlas sprite named ";atlas;area" (";;area" for
// an extended entry). cDecorEx (0x100000): the fish that plays random actions. Both keep the
// common level record; neither stores progress. Decor states: 0 created, 2 alive.

#include "world/Object.h"

// Scenery's state: placed, playing (its scroll and animation run).
enum class eDecorState : int { New = 0, Playing = 2 };

class cDecor : public cObject {
public:
    using cObject::cObject;

    void Update() override;
    // Swaying decor is six vertices of one batch request: the bottom edge stays, the top turns.
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_DECOR; }
    void SetKind(const cString& kind) override;

    float GetSwayMin() const { return m_swayMin; }
    float GetSwayMax() const { return m_swayMax; }
    float GetPhase() const { return m_phase; }
    float GetPhaseSpeed() const { return m_phaseSpeed; }
    vec2 GetScrollOffset() const { return {m_scrollU, m_scrollV}; }
    bool IsBreathing() const { return m_breathing; }

private:
    void DrawSway(cSpriteBatch& batch, const QuadRect& uv) const;

    float m_swayMin = 0.0f;
    float m_swayMax = 0.0f;
    float m_phase = 0.0f;
    float m_phaseSpeed = 1.0f;
    float m_scrollU = 0.0f;
    float m_scrollV = 0.0f;
    float m_scrollSpeedU = 0.0f;
    float m_scrollSpeedV = 0.0f;
    bool m_breathing = false;
};

class cDecorEx : public cObject {
public:
    using cObject::cObject;

    // Picks the next action whenever the last one has ended.
    void Update() override;
    uint32_t GetTypeMask() const override { return OBJ_DECOR_EX; }
    // The kind is ignored (and not stored): every cDecorEx is the fish of "fish00".
    void SetKind(const cString& kind) override;
};
