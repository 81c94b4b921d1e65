#pragma once
// cVehicle: what the boat and the helicopter share: the job that is the vehicle's own state,
// changed only through SetJob after the class's OnJobChange, the target it goes to and the
// passenger it carries. The level holds target and passenger to the removal rule: it has the
// vehicle forget an object that leaves play (Forget).

#include "world/Object.h"

#include <cstdint>

// A vehicle is in play from its creation on (its jobs say what it does).
enum class eVehicleState : int { New = 0, InPlay = 2 };

class cVehicle : public cObject {
public:
    // The jobs every vehicle has; each class numbers its others after these.
    enum eJob : int32_t {
        NotInPlay = 0, // placed, waiting for its port; hidden outside the editor
        Parked = 1,    // at its port, ready for an order
    };

    explicit cVehicle(cObjectHost* owner);
    ~cVehicle() override;

    // The hook of a job change; false keeps the old job.
    virtual bool OnJobChange(int32_t oldJob, int32_t newJob) = 0;
    // Stores the job when it differs and OnJobChange agrees (the hook runs first); a vehicle
    // leaving NotInPlay has the level refresh the vehicle targets, which see it only now.
    virtual void SetJob(int32_t job);
    virtual void SetTarget(cObject* object);
    virtual void SetPassenger(cObject* object);
    // Drops the object where it is the target or the passenger.
    void Forget(const cObject* object);

    int32_t GetJob() const { return m_job; }
    cObject* GetTarget() const { return m_target; }
    cObject* GetPassenger() const { return m_passenger; }

protected:
    int32_t m_job = NotInPlay;
    cObject* m_target = nullptr;
    cObject* m_passenger = nullptr;
};
