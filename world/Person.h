#pragma once
// cPerson: an evacuee. It waits hidden at the heliport or the seaport (its kind) until a vehicle
// brings a saved person there; the level gives it its look ("man" or "woman") and a road route,
// and it walks to the base, where it reports a saved person (goal progress, kind Save) and hides
// again. A person that stands inside the base's bounds finishes on its next step.

#include "world/Unit.h"

#include <cstdint>

// A person is in play from its creation on (its jobs say what it does).
enum class ePersonState : int { New = 0, InPlay = 2 };

class cPerson : public cUnit {
public:
    enum eJob : int32_t { Waiting = 0, WalkingHome = 1 };

    // Route parameter units per second.
    static constexpr float kSpeed = 4.5f;

    explicit cPerson(cObjectHost* owner);
    ~cPerson() override;

    void Update() override;
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_PERSON; }
    void SetKind(const cString& kind) override;
    QuadRect GetBounds() const override;

    // Always true; setting out places the person at the route's start, facing along it.
    bool OnJobChange(int32_t oldJob, int32_t newJob) override;
    // Copies the route and sets out from its parameter 0.
    virtual void StartRoute(const curve_NURBS<vec2>& route);
    // Plays name + heading looping without restarting the one running.
    virtual void PlayDirAnim(const cString& name, const vec2& direction);

    // "man" or "woman", given when the person is picked up; empty until then.
    void SetLook(const cString& look) { m_look = look; }
    const cString& GetLook() const { return m_look; }

private:
    cString m_look;
};
