/*
 * Guards job changes, plays the staff sounds and names directional animations by heading, so that
 * one restarts only when its full name changes.
 */
#include "world/Unit.h"

#include "world/GameHost.h"
#include "world/Geometry.h"

const char16_t* HeadingName(const vec2& direction) {
    const int32_t h = DirectionIndex(direction, 8);
    return kHeadingNames[static_cast<size_t>(h) % kHeadingNames.size()];
}

cUnit::cUnit(cObjectHost* owner, float speed, int32_t job) : cObject(owner), m_speed(speed), m_job(job) {}

cUnit::~cUnit() = default;

// During the hook m_job still holds the old job, so a refusal needs no undoing.
void cUnit::SetJob(int32_t job) {
    if (job != m_job && OnJobChange(m_job, job))
        m_job = job;
}

void cUnit::PlayStaffJobSounds(int32_t oldJob, int32_t newJob) {
    if (oldJob == StaffAtHome && newJob == StaffWalking)
        GameHost().PlaySound(eGameSound::WorkerOut);
    // Any way out of the trap counts; going straight home plays this sound and WorkerIn.
    if (oldJob == StaffTrapped)
        GameHost().PlaySound(eGameSound::PeopleJoy);
    if (newJob == StaffAtHome)
        GameHost().PlaySound(eGameSound::WorkerIn);
}

void PlayHeadingAnimation(cObject& object, cString& current, const cString& name, const vec2& direction) {
    const cString full = name + HeadingName(direction);
    // "run" heading 90 degrees becomes "run90"; a turn within that sector gives the same name and
    // changes nothing.
    if (!(full == current)) {
        object.PlayAnimation(full, cFrameStepper::LoopForward, false);
        current = full;
    }
}
