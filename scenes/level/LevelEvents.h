#pragma once
// cLevelEvents: the level's queue of game events (object, code, argument) and one handler per
// code. The objects' events are queued during the step and worked off after it, in order, the
// events that the handlers queue included (cLevelWidget::HandleEvents). Owned by the level
// scene, whose public operations the handlers use.
//
// A queued object may leave play before its event is handled: the event is still handled (a
// person who reaches safety and leaves still counts for the goal), since the object stays
// allocated until the clear; the clear empties the queue before the objects are freed.

#include "scenes/ObjectRemoval.h"

#include "world/GameCodes.h"

#include <cstdint>
#include <vector>

class cBoat;
class cHelicopter;
class cLevelWidget;
class cObject;
class cPerson;
class cWorker;
class cMedic;

struct LevelEvent {
    cObject* object = nullptr;
    eGameEvent code = eGameEvent::BarrierRemoved;
    int32_t argument = 0;
};

class cLevelEvents final : public cRemovalWatcher {
public:
    explicit cLevelEvents(cLevelWidget& level);

    void Queue(cObject* object, eGameEvent code, int32_t argument);
    // Each queued event to cLevelWidget::OnObjectEvent in order, then the queue is empty.
    void HandleAll();
    // The handler of the code; a code that no unit in play sends does nothing.
    void Handle(cObject* object, eGameEvent code, int32_t argument);
    const std::vector<LevelEvent>& GetQueue() const { return m_queue; }

private:
    void OnObjectRemoved(cObject*) override {}
    void OnObjectsFreed() override { m_queue.clear(); }

    // The road cells go back, the buildings learn their reachability and trapped units go home.
    void BarrierRemoved(cObject* barrier);
    // A finished heliport brings the first helicopter in, a finished seaport the first boat.
    void BuildingFinished(cObject* building);
    // Home: the cargo reaches the stock. At a dynamite item: on to the dynamite barrier.
    // Elsewhere: the reward is taken and the worker walks home.
    void WorkerArrived(cWorker* worker);
    // At an injured person: its cells go back, the recall, the person's way to safety and the
    // medic's way back to the first hospital. At the hospital: home.
    void MedicArrived(cMedic* medic);
    // The healed unit counts as saved; a healed worker's hidden stand-in rejoins the crew.
    void HealedPersonSafe(cObject* unit);
    void HoverIn(cObject* object);
    void HoverOut();
    // The goal that the object counts for, the panel's task list and the player's counters.
    void GoalProgress(cObject* object, eGoalKind goalKind);
    // A saved person walks from its port to the base; one already walking keeps walking.
    void PersonSetsOut(cPerson* person);
    // At home the cargo reaches the stock; at an item the boat takes its passenger (a person of
    // the seaport waiting, or a new one when every one still walks) or the cargo and sails home.
    void BoatArrived(cBoat* boat);
    // Done at a target item: a person waiting at the first heliport (or a new one) comes aboard
    // for a person item, and the helicopter flies home. Without a heliport nothing changes.
    void HelicopterArrived(cHelicopter* helicopter);
    // For a person item: the port's person that comes ashore in its stead, given the item's
    // look; null for any other item.
    cPerson* Passenger(const cObject& item, const char16_t* port, const cObject* at);
    cObject* FirstOf(uint32_t typeMask);
    cPerson* WaitingPerson(const char16_t* port, const cObject* at);

    cLevelWidget& m_level;
    std::vector<LevelEvent> m_queue;
};
