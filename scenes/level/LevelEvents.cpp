/*
 * Turns what the level's objects report into changes of the level. Reports wait in a queue,
 * HandleAll passes them on to the scene in order, and Handle picks the routine for a code, running
 * those for one type of unit only when the object is of that type. The arrival routines mostly
 * give the unit its next target, so a round trip is a chain of arrivals, each judged by the target
 * the unit has at that moment. Goal counting that follows from an arrival or a rescue is queued
 * rather than called, so it runs later in the same pass.
 */
#include "scenes/level/LevelEvents.h"

#include "scenes/LevelWidget.h"
#include "scenes/level/LevelVehicles.h"
#include "scenes/level/Level_local.h"

#include "world/Boat.h"
#include "world/Helicopter.h"
#include "world/Medic.h"
#include "world/Person.h"
#include "world/Road.h"
#include "world/Worker.h"
#include "world/curves/NURBS.h"

#include "game/LevelWF.h"
#include "game/Player.h"
#include "world/Resources.h"

namespace {

// Null without a garden or a current player; both callers then leave the counters alone.
cPlayer* CurrentPlayer() {
    cGarden* garden = cGarden::Get();
    return garden ? garden->GetCurrentPlayer() : nullptr;
}

} // namespace

cLevelEvents::cLevelEvents(cLevelWidget& level) : cRemovalWatcher(level), m_level(level) {
    // Room for 128 events up front is no limit: the queue grows past it when needed.
    m_queue.reserve(128);
}

void cLevelEvents::Queue(cObject* object, eGameEvent code, int32_t argument) {
    m_queue.push_back({object, code, argument});
}

void cLevelEvents::HandleAll() {
    // By index: a handler may queue further events, which are handled in this pass too; a clear
    // meanwhile empties the queue and ends the pass.
    for (size_t i = 0; i < m_queue.size(); ++i) {
        // A copy, not a reference: a handler that queues an event can make the vector move its
        // storage, and a clear would end the element's life during the call.
        const LevelEvent e = m_queue[i];
        m_level.OnObjectEvent(e.object, static_cast<int32_t>(e.code), e.argument);
    }
    m_queue.clear();
}

// Only GoalProgress reads the argument, as an eGoalKind.
void cLevelEvents::Handle(cObject* object, eGameEvent code, int32_t argument) {
    switch (code) {
        case eGameEvent::BarrierRemoved:
            BarrierRemoved(object);
            break;
        case eGameEvent::BuildingFinished:
            BuildingFinished(object);
            break;
        case eGameEvent::WorkerArrived:
            if (object && object->IsKindOf(OBJ_WORKER))
                WorkerArrived(static_cast<cWorker*>(object));
            break;
        case eGameEvent::HoverIn:
            HoverIn(object);
            break;
        case eGameEvent::HoverOut:
            HoverOut();
            break;
        case eGameEvent::GoalProgress:
            GoalProgress(object, static_cast<eGoalKind>(argument));
            break;
        case eGameEvent::MedicArrived:
            if (auto* medic = dynamic_cast<cMedic*>(object))
                MedicArrived(medic);
            break;
        case eGameEvent::HealedPersonSafe:
            HealedPersonSafe(object);
            break;
        case eGameEvent::PersonSetsOut:
            if (auto* person = dynamic_cast<cPerson*>(object))
                PersonSetsOut(person);
            break;
        case eGameEvent::BoatArrived:
            if (auto* boat = dynamic_cast<cBoat*>(object))
                BoatArrived(boat);
            break;
        case eGameEvent::RefreshVehicleTargets:
            m_level.RefreshVehicleItems();
            break;
        case eGameEvent::HelicopterArrived:
            if (auto* helicopter = dynamic_cast<cHelicopter*>(object))
                HelicopterArrived(helicopter);
            break;
    }
}

// The cells are released first, so that the reachability and the recall after it work on the
// opened road.
void cLevelEvents::BarrierRemoved(cObject* barrier) {
    if (barrier && m_level.GetRoad())
        m_level.GetRoad()->ReleaseCells(barrier);
    m_level.UpdateReachability();
    m_level.RecallIdleUnits();
}

void cLevelEvents::BuildingFinished(cObject* building) {
    if (building != nullptr && building->IsKindOf(OBJ_HELIPORT)) {
        if (cHelicopter* helicopter = level::FirstHelicopter(m_level))
            helicopter->SetTarget(building);
    }
    if (building != nullptr && building->IsKindOf(OBJ_SEAPORT)) {
        if (cBoat* boat = level::FirstBoat(m_level))
            boat->SetJob(cBoat::AtSeaport);
    }
    // Counted for a building of any kind. The level's own building counter is raised in
    // GoalProgress instead.
    if (cPlayer* player = CurrentPlayer())
        ++player->lifetimeCounters[cPlayer::LifetimeBuildings];
}

void cLevelEvents::WorkerArrived(cWorker* worker) {
    cObject* target = const_cast<cObject*>(worker->GetTarget());
    cObject* base = m_level.GetBase();
    // The null test matters: without it a worker with no target would count as home in a level
    // with no base.
    if (target != nullptr && target == base) {
        // The carried object is let go once its Collect event is queued, so the next arrival at
        // the base does not count it again.
        if (cObject* carried = worker->GetCarrying()) {
            Queue(carried, eGameEvent::GoalProgress, static_cast<int32_t>(eGoalKind::Collect));
            worker->SetCarrying(nullptr);
        }
        const ResourceVector cargo = worker->GetCargo();
        if (cGarden* garden = cGarden::Get())
            garden->AddResources(cargo);
        cString text;
        FormatResources(text, cargo, false);
        // Cargo that formats to an empty text puts nothing up, so a worker coming home with empty
        // hands shows no amount.
        if (!text.IsEmpty())
            m_level.AddFloatingText(text, base->GetPos());
        // The cargo is emptied once it is in the stock; otherwise the next arrival would add it
        // again.
        worker->SetCargo(ResourceVector{});
        worker->SetJob(cWorker::AtBase);
        return;
    }
    if (target == nullptr)
        return;
    // Dynamite is not brought home: the worker goes straight on to the first dynamite barrier, and
    // this branch returns before the reward is cleared. With no such barrier the worker gets no
    // new task.
    if (target->IsKindOf(OBJ_ITEM) && target->GetKind() == u"dynamite") {
        std::vector<cObject*> dyn;
        m_level.FindObjects(dyn, OBJ_BARRIER_DYN, -1);
        if (dyn.empty())
            return;
        // The route ends at the node that the barrier gives this worker, while the task's target
        // is the barrier itself.
        cObject* place = dyn.front()->OccupyNode(worker);
        curve_NURBS<vec2> route;
        m_level.FindPath(route, worker, place);
        worker->StartTask(route, dyn.front());
        return;
    }
    // Just one outcome applies, tested in this order: a reward becomes cargo, an item named after
    // a bonus starts it, and any other item is carried. An item with both a reward and a bonus
    // name therefore yields only the reward.
    const ResourceVector reward = target->GetReward();
    if (!(reward == ResourceVector{}))
        worker->SetCargo(reward);
    else if (const int32_t bonus = cLevelBonuses::KindFromName(target->GetKind());
             target->IsKindOf(OBJ_ITEM) && bonus != 0)
        m_level.Bonuses().StartBonus(static_cast<eBonus>(bonus), target);
    else if (target->IsKindOf(OBJ_ITEM))
        worker->SetCarrying(target);
    // Cleared so that a later arrival at the same target finds no reward; the copy above keeps the
    // amount.
    target->ClearReward();
    // Without a base the worker stays where it is: there is nowhere to walk home to.
    if (base == nullptr)
        return;
    curve_NURBS<vec2> route;
    m_level.FindPath(route, worker, base);
    worker->StartTask(route, base);
}

void cLevelEvents::HoverIn(cObject* object) {
    if (cHintGDWF* hint = level::Hint(m_level); object && hint)
        hint->Show(object->GetHint(), object, true);
    // Told to the scene even when there is no hint window or no object.
    m_level.OnHoverLong(object);
}

void cLevelEvents::HoverOut() {
    if (cHintGDWF* hint = level::Hint(m_level))
        hint->Hide();
}

void cLevelEvents::GoalProgress(cObject* object, eGoalKind goalKind) {
    if (object == nullptr)
        return;
    LevelGoalList& goals = m_level.GetGoals();
    // A negative result means that no goal counts this object, and the panel is then left alone.
    const int32_t goal = CountGoalProgress(goals, object->GetTypeMask(), object->GetKind(), goalKind);
    // The panel gets the goal's index only once the goal is done, and -1 for mere progress: goal 2
    // at two of three passes -1, at three of three it passes 2.
    if (cLevelWF* panel = m_level.GetLevelWindowFunction(); goal >= 0 && panel)
        panel->UpdateTaskList(IsGoalDone(goals, goal) ? goal : -1);
    cPlayer* player = CurrentPlayer();
    // The goals are counted before this test, so they advance without a current player; only the
    // statistics need one.
    if (player == nullptr)
        return;
    switch (goalKind) {
        case eGoalKind::Build:
            // Only the level counter rises here, since BuildingFinished raises the lifetime one.
            ++player->levelCounters[cPlayer::LevelBuildings];
            break;
        case eGoalKind::Save:
            ++player->levelCounters[cPlayer::LevelPeople];
            ++player->lifetimeCounters[cPlayer::LifetimePeople];
            break;
        case eGoalKind::Collect:
            if (object->GetKind() == u"picture")
                ++player->lifetimeCounters[cPlayer::LifetimePictures];
            break;
        case eGoalKind::Fire:
            ++player->levelCounters[cPlayer::LevelFires];
            ++player->lifetimeCounters[cPlayer::LifetimeFires];
            break;
        case eGoalKind::Any:
            break;
    }
}

void cLevelEvents::MedicArrived(cMedic* medic) {
    cObject* target = const_cast<cObject*>(medic->GetTarget());
    if (target == nullptr)
        return;
    // The end of the way back that this method starts further down.
    if (target->IsKindOf(OBJ_HOSPITAL)) {
        medic->SetJob(cMedic::AtHome);
        return;
    }
    auto* item = dynamic_cast<cMedicItem*>(target);
    if (item == nullptr)
        return;
    // An injured person blocks road cells as a barrier does, so the same three steps follow in the
    // same order as in BarrierRemoved.
    if (cRoad* road = m_level.GetRoad())
        road->ReleaseCells(item);
    m_level.UpdateReachability();
    m_level.RecallIdleUnits();
    curve_NURBS<vec2> route;
    // The person walks to the base alone, and the medic takes a separate route. This comes before
    // the search for a hospital, so the person gets away even when there is none.
    m_level.FindPath(route, item, m_level.GetBase());
    item->StartRoute(route);
    item->ClearReward();
    std::vector<cObject*> hospitals;
    m_level.FindObjects(hospitals, OBJ_HOSPITAL, -1);
    if (hospitals.empty())
        return;
    curve_NURBS<vec2> back;
    m_level.FindPath(back, medic, hospitals.front());
    medic->StartTask(back, hospitals.front());
}

// A healed worker leads to two Save events when a hidden worker exists: one for the healed unit
// and one for the worker that takes its place.
void cLevelEvents::HealedPersonSafe(cObject* unit) {
    if (unit == nullptr)
        return;
    Queue(unit, eGameEvent::GoalProgress, static_cast<int32_t>(eGoalKind::Save));
    if (!(unit->GetKind() == u"worker"))
        return;
    std::vector<cObject*> workers;
    m_level.FindObjects(workers, OBJ_WORKER, level::kUnitLayer);
    for (cObject* o : workers) {
        auto* worker = dynamic_cast<cWorker*>(o);
        if (worker != nullptr && worker->GetJob() == cWorker::Hidden) {
            worker->SetJob(cWorker::AtBase);
            Queue(worker, eGameEvent::GoalProgress, static_cast<int32_t>(eGoalKind::Save));
            // One healed worker frees one hidden worker; a second has to wait for the next.
            return;
        }
    }
}

cObject* cLevelEvents::FirstOf(uint32_t typeMask) {
    std::vector<cObject*> found;
    m_level.FindObjects(found, typeMask, -1);
    return found.empty() ? nullptr : found.front();
}

void cLevelEvents::PersonSetsOut(cPerson* person) {
    // One already on its way keeps walking.
    if (person->GetJob() != cPerson::Waiting)
        return;
    // Stays 0 for a person of any other kind, who then has no start and no route.
    uint32_t from = 0;
    if (person->GetKind() == u"heliport")
        from = OBJ_HELIPORT;
    else if (person->GetKind() == u"seaport")
        from = OBJ_SEAPORT;
    cObject* start = from != 0 ? FirstOf(from) : nullptr;
    curve_NURBS<vec2> route;
    if (start != nullptr && m_level.GetBase() != nullptr)
        m_level.FindPath(route, start, m_level.GetBase());
    // An empty route starts nothing, so the person is still waiting and a later event can try
    // again.
    if (route.GetPointCount() > 0)
        person->StartRoute(route);
}

// The port's name is the person's kind as well, and PersonSetsOut reads that kind to find the port
// where the walk begins.
cPerson* cLevelEvents::WaitingPerson(const char16_t* port, const cObject* at) {
    std::vector<cObject*> people;
    m_level.FindObjects(people, OBJ_PERSON, -1);
    for (cObject* o : people) {
        auto* person = static_cast<cPerson*>(o);
        if (person->GetKind() == port && person->GetJob() == cPerson::Waiting)
            return person;
    }
    // Every one of the port's people is still walking home: one more comes ashore.
    auto* person = dynamic_cast<cPerson*>(m_level.CreateObject(OBJ_PERSON));
    if (person == nullptr)
        return nullptr;
    person->SetLayer(level::kUnitLayer);
    person->SetKind(cString(port));
    if (at != nullptr)
        person->SetPos(at->GetPos());
    return person;
}

void cLevelEvents::BoatArrived(cBoat* boat) {
    cObject* target = boat->GetTarget();
    if (target == nullptr)
        return;
    if (target->IsKindOf(OBJ_SEAPORT)) {
        cObject* cargo = boat->GetPassenger();
        // Only a boat item that still has a reward pays into the stock; a person brought ashore
        // adds nothing.
        if (cargo != nullptr && cargo->IsKindOf(OBJ_BOAT_ITEM) && !(cargo->GetReward() == ResourceVector{})) {
            const ResourceVector reward = cargo->GetReward();
            if (cGarden* garden = cGarden::Get())
                garden->AddResources(reward);
            cString text;
            FormatResources(text, reward, false);
            m_level.AddFloatingText(text, target->GetPos());
            cargo->ClearReward();
        }
        // With the target gone, a further arrival event ends at the null test above instead of
        // unloading twice.
        boat->SetTarget(nullptr);
        boat->SetPassenger(nullptr);
        return;
    }
    cObject* seaport = FirstOf(OBJ_SEAPORT);
    // A person item comes first, even if it has a reward. Otherwise the item itself goes aboard,
    // and the seaport branch above reads its reward on arrival.
    if (cObject* passenger = Passenger(*target, u"seaport", seaport))
        boat->SetPassenger(passenger);
    else if (!(target->GetReward() == ResourceVector{}))
        boat->SetPassenger(target);
    boat->SetTarget(seaport);
}

cPerson* cLevelEvents::Passenger(const cObject& item, const char16_t* port, const cObject* at) {
    const cString& kind = item.GetKind();
    // The first six letters decide, so "person", "person1" and "person2" all bring a person, but
    // only the first two set a look; the rest keep the one the person has.
    if (!(kind.Left(6) == u"person"))
        return nullptr;
    cPerson* person = WaitingPerson(port, at);
    if (person == nullptr)
        return nullptr;
    if (kind == u"person")
        person->SetLook(cString(u"man"));
    else if (kind == u"person1")
        person->SetLook(cString(u"woman"));
    return person;
}

void cLevelEvents::HelicopterArrived(cHelicopter* helicopter) {
    cObject* target = helicopter->GetTarget();
    // Without a heliport there is nowhere to bring anyone: nobody is taken aboard, nothing
    // retargeted (and no new person made at every step the helicopter reports).
    cObject* heliport = FirstOf(OBJ_HELIPORT);
    // An arrival at a heliport ends the trip here, with target and passenger left as they are.
    if (target == nullptr || heliport == nullptr || target->IsKindOf(OBJ_HELIPORT))
        return;
    if (cPerson* person = Passenger(*target, u"heliport", heliport))
        helicopter->SetPassenger(person);
    // Also reached for an item that is no person: the helicopter flies home with its passenger
    // unchanged.
    helicopter->SetTarget(heliport);
}
