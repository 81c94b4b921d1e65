#pragma once
// cLevelHover: the object under the pointer as of the last step, how long it has been there and
// the turning highlight drawn around it. The level scene owns it and offers it the objects that
// accept the pointer during its objects' pass; both the candidate and the hovered object are
// held under the scene's removal rule. The hint window shows the hovered object or the target
// of an order: before the scene frees its objects the hint is hidden, which forgets its object.

#include "scenes/ObjectRemoval.h"

class cLevelWidget;
class cObject;

class cLevelHover final : public cRemovalWatcher {
public:
    explicit cLevelHover(cLevelWidget& level);

    // Before the objects' pass: no candidate yet.
    void BeginPass() { m_candidate.Set(nullptr); }
    // An object that accepts the pointer; the last one offered wins.
    void Offer(cObject* object) { m_candidate.Set(object); }
    // After the pass: the highlight turns; a new candidate restarts the hover time and, when the
    // hovered object may change, the old one hears hover out and the new one hover in; above
    // 0.3 s on one object its availability and the hint are refreshed.
    void Step(bool mayChange);
    // Nothing hovered, the highlight at rest.
    void Reset();

    cObject* GetHovered() const { return m_hovered.Get(); }
    float GetTime() const { return m_time; }
    float GetAngle() const { return m_angle; } // radians

private:
    // An object out of play stays readable until the clear: the hint may stay beside it.
    void OnObjectRemoved(cObject*) override {}
    void OnObjectsFreed() override;

    cLevelWidget& m_level;
    cHeldObject m_hovered;
    cHeldObject m_candidate;
    float m_time = 0.0f;  // seconds
    float m_angle = 0.0f; // radians
};
