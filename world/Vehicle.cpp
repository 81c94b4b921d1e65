/*
 * Keeps a vehicle's job, target and passenger, letting the subclass hook veto a job before it is
 * stored.
 */
#include "world/Vehicle.h"

#include "world/ObjectHost.h"

cVehicle::cVehicle(cObjectHost* owner) : cObject(owner) {
    m_state = static_cast<int>(eVehicleState::InPlay);
}

cVehicle::~cVehicle() = default;

void cVehicle::SetJob(int32_t job) {
    const int32_t old = m_job;
    if (job == old || !OnJobChange(old, job))
        return;
    m_job = job;
    if (old == NotInPlay && m_owner != nullptr)
        m_owner->RefreshVehicleTargets();
}

void cVehicle::SetTarget(cObject* object) {
    m_target = object;
}

void cVehicle::SetPassenger(cObject* object) {
    m_passenger = object;
}

// The two tests are independent because one object may be target and passenger at once.
void cVehicle::Forget(const cObject* object) {
    if (m_target == object)
        m_target = nullptr;
    if (m_passenger == object)
        m_passenger = nullptr;
}
