#include "world/Unit.h"

#include "world/Geometry.h"

namespace {

// The sprite sits this far above the anchor.
constexpr float kLift = 15.0f;

} // namespace

const char16_t* HeadingName(const vec2& direction) {
    const int32_t h = DirectionIndex(direction, 8);
    return kHeadingNames[static_cast<size_t>(h) % kHeadingNames.size()];
}

cUnit::cUnit(cObjectHost* owner, float speed, int32_t job) : cObject(owner), m_speed(speed), m_job(job) {}

cUnit::~cUnit() = default;

void cUnit::SetJob(int32_t job) {
    if (job != m_job && OnJobChange(m_job, job))
        m_job = job;
}

void PlayHeadingAnimation(cObject& object, cString& current, const cString& name, const vec2& direction) {
    const cString full = name + HeadingName(direction);
    if (!(full == current)) {
        object.PlayAnimation(full, cFrameStepper::LoopForward, false);
        current = full;
    }
}

QuadRect UnitFrameBounds(const SpriteInfo& info, int32_t i, const vec2& anchor) {
    const FrameOffset* offset = info.Offset(i);
    const FrameSize* size = info.Size(i);
    if (info.Frame(i) == nullptr || offset == nullptr || size == nullptr)
        return QuadRect{};
    return QuadRect{anchor.x - offset->dx, anchor.y - offset->dy + kLift, size->w, size->h};
}
