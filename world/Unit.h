#pragma once
// cUnit: what the figures that walk road routes share (workers, evacuees, medics): the route and
// the parameter reached on it, the job that is the unit's own state, the target, and the
// directional animation by heading. A job changes only through SetJob, which asks the class's
// OnJobChange first.

#include "world/Object.h"
#include "world/curves/NURBS.h"

#include "engine/base/String.h"

#include <array>
#include <cstdint>

// Frame i of the sprite over the anchor, raised by 15 units (the walking figures' bounds); all
// zero for a frame the sprite does not have. Inline: the level sorts its units by these every
// step.
inline QuadRect UnitFrameBounds(const SpriteInfo& info, int32_t frame, const vec2& anchor) {
    constexpr float kLift = 15.0f; // the sprite sits this far above the anchor
    const FrameBox* box = info.Box(frame);
    if (box == nullptr || info.Frame(frame) == nullptr)
        return QuadRect{};
    return QuadRect{anchor.x - box->offset.dx, anchor.y - box->offset.dy + kLift, box->size.w, box->size.h};
}

// Plays name + heading looping without restart when it differs from current, which then holds
// it; the same name again keeps the walking rhythm.
void PlayHeadingAnimation(cObject& object, cString& current, const cString& name, const vec2& direction);

class cUnit : public cObject, public cTargetHolder {
public:
    // Job 1 means at home for every unit that has one (the base, the hospital).
    static constexpr int32_t kAtHome = 1;
    // The jobs the staff (workers, medics) number alike; each class names them its own way.
    enum eStaffJob : int32_t { StaffAtHome = kAtHome, StaffTrapped = 2, StaffWalking = 3, StaffWorking = 4 };

    // speed: route parameter units per second; job: the job at construction.
    cUnit(cObjectHost* owner, float speed, int32_t job);
    ~cUnit() override;

    // The hook of a job change; false keeps the old job.
    virtual bool OnJobChange(int32_t oldJob, int32_t newJob) = 0;
    // Stores the job when it differs and OnJobChange agrees (the hook runs first).
    virtual void SetJob(int32_t job);
    virtual bool IsAtBase() const { return m_job == kAtHome; }
    // The object worked on or walked to; null when none.
    const cObject* GetTarget() const override { return m_target; }

    int32_t GetJob() const { return m_job; }
    const curve_NURBS<vec2>& GetRoute() const { return m_route; }
    float GetRouteParameter() const { return m_t; }
    float GetSpeed() const { return m_speed; }
    const cString& GetDirAnim() const { return m_dirAnim; }

protected:
    // The sounds of a staff job change that every staff unit makes: setting out from home,
    // freed from a barrier, home again.
    static void PlayStaffJobSounds(int32_t oldJob, int32_t newJob);
    // A staff unit's task: a copy of the route, from its parameter 0, towards target (not
    // owned), walking.
    void WalkTo(const curve_NURBS<vec2>& route, cObject* target) {
        m_route = route;
        m_t = 0.0f;
        m_target = target;
        SetJob(StaffWalking);
    }
    // PlayHeadingAnimation into the directional animation ("run90").
    void PlayHeading(const cString& name, const vec2& direction) {
        PlayHeadingAnimation(*this, m_dirAnim, name, direction);
    }
    // UnitFrameBounds of the current animation at the position, read in place as cObject's own
    // bounds are: the level asks for every unit's bounds in every step.
    QuadRect LiftedBounds(int32_t frame) const { return UnitFrameBounds(m_current, frame, m_pos); }

    float m_speed;
    curve_NURBS<vec2> m_route;
    float m_t = 0.0f;
    int32_t m_job;
    cObject* m_target = nullptr;
    cString m_dirAnim;
};

// The heading suffixes of the directional animations, sector by sector.
inline constexpr std::array<const char16_t*, 8> kHeadingNames = {u"0",   u"45",  u"90",  u"135",
                                                                 u"180", u"225", u"270", u"315"};

// "0", "45", ... "315" for the heading sector of the direction (eight sectors from +x,
// counter-clockwise).
const char16_t* HeadingName(const vec2& direction);
