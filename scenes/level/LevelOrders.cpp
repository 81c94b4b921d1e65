// The level scene's orders: the click scan, what a click orders, the choice of workers, the
// road routes, the recall of trapped units, the availability that the highlight shows and the
// tests of idle workers and a won level. Vehicle and medic orders join these.

#include "scenes/level/LevelOrders.h"

#include "scenes/LevelWidget.h"
#include "scenes/level/Level_local.h"

#include "world/Road.h"
#include "world/Worker.h"
#include "world/curves/NURBS.h"

#include "world/Resources.h"

#include "engine/base/Locale.h"

#include <algorithm>

void level::ShowShortfall(const cBaseWidget& scene, const ResourceVector& cost, cObject* object) {
    cGarden* garden = cGarden::Get();
    cHintGDWF* hint = Hint(scene);
    // Without a garden or a hint window the refusal passes silently.
    if (garden == nullptr || hint == nullptr)
        return;
    ResourceVector shortfall;
    GetShortfall(shortfall, cost, garden->GetStock());
    cString amounts;
    FormatResources(amounts, shortfall, true);
    hint->Show(GetLocaleText(cString(u"NeedMore")) + amounts, object, false);
}

cObject* cLevelOrders::ObjectAt(const vec2& point) const {
    for (int l = level::kTopLayer; l >= 0; --l) {
        const std::vector<cObject*>& layer = m_level.GetLayer(l);
        // The index drops inside the test, so an empty layer ends at once and a layer of three
        // objects is tried as 2, 1, 0. A test for i >= 0 would never fail on this unsigned index.
        for (size_t i = layer.size(); i-- > 0;) {
            if (layer[i]->HitTest(point))
                return layer[i];
        }
    }
    return nullptr;
}

// The object is used without a null test, so a press that hit nothing (ObjectAt gave null) must be
// stopped before this call.
void cLevelOrders::OrderObject(cObject* object, const vec2& point) {
    if (object->IsKindOf(OBJ_HELICOPTER_ITEM))
        m_level.OnHelicopterHitTest(object, point);
    else if (object->IsKindOf(OBJ_MEDIC_ITEM))
        m_level.OnMedicHitTest(object, point);
    else if (object->IsKindOf(OBJ_BOAT_ITEM))
        m_level.OnBoatHitTest(object, point);
    else if (!object->IsKindOf(level::kVehicleTargets))
        m_level.OnObjectClick(object, point);
}

bool cLevelOrders::OnObjectClick(cObject* object, const vec2&) {
    cGarden* garden = cGarden::Get();
    if (object == nullptr || garden == nullptr)
        return true;
    std::vector<cObject*> found;
    if (object->IsKindOf(OBJ_TUNNEL_BUILD) && object->CountFreeNodes() == 0)
        return true;
    // A click on such a barrier never sends a worker. It gives the hint only while a dynamite item
    // is still in the scene, and otherwise does nothing.
    if (object->IsKindOf(OBJ_BARRIER_DYN)) {
        m_level.FindObjects(found, OBJ_ITEM, -1);
        for (cObject* item : found) {
            if (item->GetKind() == u"dynamite") {
                level::ShowHintKey(m_level, u"NeedDynamite", object);
                break;
            }
        }
        return true;
    }
    if (object->IsKindOf(OBJ_ITEM) && object->GetKind() == u"dynamite") {
        // Dynamite is fetched only while a barrier stands and the road from the base reaches the
        // first one found. With no barrier the click is ignored; with a reachable one the item
        // goes on to the common order below.
        m_level.FindObjects(found, OBJ_BARRIER_DYN, -1);
        if (found.empty())
            return true;
        curve_NURBS<vec2> route;
        if (!m_level.FindPath(route, m_level.GetBase(), found.front())) {
            level::ShowHintKey(m_level, u"ClearPathToBarrier", object);
            return true;
        }
    }
    if (object->IsKindOf(OBJ_WORKER)) {
        if (cObject* base = m_level.GetBase()) {
            curve_NURBS<vec2> route;
            m_level.FindPath(route, object, base);
            static_cast<cWorker*>(object)->StartTask(route, base);
        }
        return true;
    }
    const ResourceVector cost = object->GetCost();
    // The stock is tested only while nobody works on the object. With a price of 10 and 10 in
    // stock, the first worker brings the stock to 0, and a later click can still send a second
    // one.
    if (object->CountBusyNodes() == 0 && !garden->HasResources(cost)) {
        level::ShowShortfall(m_level, cost, object);
        return true;
    }
    m_level.FindObjects(found, OBJ_WORKER, level::kUnitLayer);
    // Busy workers stay in the list, since only trapped ones and those without a route are
    // dropped. So an empty list means a blocked path, while a list with nobody at the base falls
    // through to "NeedMoreWorkers" at the end.
    if (!m_level.OrderWorkersByPath(found, object)) {
        level::ShowHintKey(m_level, u"PathIsBlocked", object);
        return true;
    }
    for (cObject* o : found) {
        cWorker* worker = static_cast<cWorker*>(o);
        if (!worker->IsAtBase())
            continue;
        // The busy count must be read before OccupyNode takes a place for this worker, as it tells
        // the paying first worker from those who join later. A tunnel passes the stock test above
        // but is not charged here.
        if (object->CountBusyNodes() == 0 && !object->IsKindOf(OBJ_TUNNEL_BUILD))
            garden->SpendResources(cost);
        // The route leads to the place that the worker was given, while the task names the whole
        // object.
        cObject* place = object->OccupyNode(worker);
        curve_NURBS<vec2> route;
        m_level.FindPath(route, worker, place);
        worker->StartTask(route, object);
        return true;
    }
    level::ShowHintKey(m_level, u"NeedMoreWorkers", object);
    return true;
}

bool level::KeepReaching(cRoad& road, std::vector<cObject*>& units, uint32_t trappedMask, int t,
                         std::optional<int> from, bool freeTarget) {
    struct Kept {
        cObject* unit;
        int points;
    };
    std::vector<Kept> kept;
    for (cObject* unit : units) {
        // The exact mask is tested first, so the cast to a unit is made only for objects of the
        // wanted class; any other object in the list skips the trapped test.
        if (unit->GetTypeMask() == trappedMask && static_cast<cUnit*>(unit)->GetJob() == cWorker::Trapped)
            continue;
        const int start = from ? *from : road.NearestCellToObject(unit);
        curve_NURBS<vec2> route;
        const int reached = road.FindPath(route, start, t);
        // A unit that already stands on the target cell is kept whatever the search returns.
        if (reached != t && start != t)
            continue;
        // The answer is the same for every unit, so an occupied target cell empties the whole
        // list.
        if (freeTarget && road.IsCellOccupied(t))
            continue;
        kept.push_back({unit, route.GetPointCount()});
    }
    // Length is the number of route points, not a distance. The sort is stable, so units with 5, 3
    // and 3 points come out as the second, the third, then the first.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Kept& a, const Kept& b) { return a.points < b.points; });
    units.clear();
    for (const Kept& k : kept)
        units.push_back(k.unit);
    return !units.empty();
}

bool cLevelOrders::OrderWorkersByPath(std::vector<cObject*>& units, cObject* target) {
    cRoad* road = m_level.GetRoad();
    const cObject* base = m_level.GetBase();
    // The list is emptied on failure too, so a caller that ignores the result finds no unit to
    // send.
    if (road == nullptr || base == nullptr || target == nullptr) {
        units.clear();
        return false;
    }
    // Workers set out from the base, so every route starts at the base's cell; the cell must be
    // free unless the target stands on its own (medics differ: cLevelMedics::OrderMedicsByPath).
    return level::KeepReaching(*road, units, OBJ_WORKER, road->NearestCellToObject(target),
                               road->NearestCell(base->GetPos()), !target->IsKindOf(level::kFixedToCell));
}

bool cLevelOrders::FindPath(curve<vec2>& route, cObject* from, cObject* to) {
    route.Clear();
    cRoad* road = m_level.GetRoad();
    if (from == nullptr || to == nullptr || road == nullptr)
        return false;
    const int a = road->NearestCellToObject(from);
    const int b = road->NearestCellToObject(to);
    const int reached = road->FindPath(route, a, b);
    // The curve's ends: the start object's position and the target's approach point.
    const vec2 s = from->GetPos();
    // The count and both end parameters are taken before a point is added. For cells at parameters
    // 0 to 4 the start gets -1 and the approach point 5; with no cells they get 0 and 1, a direct
    // line between the objects.
    const int n = route.GetPointCount();
    const float first = n > 0 ? route.GetParameter(0) - 1.0f : 0.0f;
    const float last = n > 0 ? route.GetParameter(n - 1) + 1.0f : 1.0f;
    const vec2 e = n > 0 ? route.GetPoint(n - 1) : s;
    // A point equal to its neighbour is left out, so the curve has no zero-length piece at its
    // ends.
    if (n == 0 || !(route.GetPoint(0).x == s.x && route.GetPoint(0).y == s.y))
        route.AddPoint(s, first);
    const vec2 approach = to->GetApproachPoint(e);
    if (!(approach.x == e.x && approach.y == e.y))
        route.AddPoint(approach, last);
    route.SetUniformParameters(static_cast<float>(route.GetPointCount()));
    // The route is filled in even when the search stopped short, and still ends at the approach
    // point. Only this result tells whether the road really joins the two.
    return reached == b;
}

void cLevelOrders::RecallIdleUnits() {
    level::RecallTrapped<cWorker>(m_level, OBJ_WORKER, m_level.GetBase());
    m_level.Medics().RecallTrappedMedics();
}

void cLevelOrders::OnHoverLong(cObject* object) {
    cGarden* garden = cGarden::Get();
    if (object == nullptr)
        return;
    bool available = garden != nullptr && garden->HasResources(object->GetCost());
    if (available) {
        if (object->IsKindOf(OBJ_MEDIC_ITEM)) {
            available = m_level.Medics().CanSendMedic(object);
        } else if (object->IsKindOf(OBJ_BOAT_ITEM)) {
            available = m_level.Vehicles().IsBoatTargetReady(*object);
        } else if (object->IsKindOf(OBJ_HELICOPTER_ITEM)) {
            available = m_level.Vehicles().IsHelicopterTargetReady(*object);
        } else {
            cObject* const base = m_level.GetBase();
            // The base stands in for a worker: OrderWorkersByPath measures from the base's cell
            // whatever the unit is, so one entry answers for the whole crew. Whether a worker is
            // free is not asked, so an object can show as orderable while all are busy.
            std::vector<cObject*> from{base};
            available = base != nullptr && m_level.OrderWorkersByPath(from, object);
        }
    }
    const level::eAvailability flag =
        available ? level::eAvailability::Orderable : level::eAvailability::NotOrderable;
    object->SetAvailable(static_cast<int>(flag));
}

bool cLevelOrders::AllWorkersIdle() {
    std::vector<cObject*> workers;
    m_level.FindObjects(workers, OBJ_WORKER, level::kUnitLayer);
    for (cObject* o : workers) {
        const int32_t job = static_cast<cWorker*>(o)->GetJob();
        // A trapped worker counts as idle, as it cannot come home until a road reaches it.
        if (job != cWorker::AtBase && job != cWorker::Trapped)
            return false;
    }
    return true;
}

bool cLevelOrders::IsLevelComplete() {
    // The goals are tested first, so the road is searched only once they are done.
    if (!AreGoalsDone(m_level.GetGoals()) || m_level.GetFinish() == nullptr)
        return false;
    curve_NURBS<vec2> route;
    return m_level.FindPath(route, m_level.GetBase(), m_level.GetFinish());
}
