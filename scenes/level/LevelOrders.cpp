// The level scene's orders: the click scan, what a click orders, the choice of workers, the
// road routes, the recall of trapped units, the availability that the highlight shows and the
// tests of idle workers and a won level. Vehicle and medic orders join these.

#include "scenes/LevelWidget.h"
#include "scenes/level/Level_local.h"

#include "world/Road.h"
#include "world/Worker.h"
#include "world/curves/NURBS.h"

#include "world/Resources.h"

#include "engine/base/Locale.h"

#include <algorithm>

cObject* cLevelWidget::ObjectAt(const vec2& point) const {
    for (int l = kObjectLayers - 1; l >= 0; --l) {
        const std::vector<cObject*>& layer = m_layers[static_cast<size_t>(l)];
        for (size_t i = layer.size(); i-- > 0;) {
            if (layer[i]->HitTest(point))
                return layer[i];
        }
    }
    return nullptr;
}

bool cLevelWidget::OnObjectClick(cObject* object, const vec2&) {
    cGarden* garden = cGarden::Get();
    if (object == nullptr || garden == nullptr)
        return true;
    std::vector<cObject*> found;
    if (object->IsKindOf(OBJ_TUNNEL_BUILD) && object->CountFreeNodes() == 0)
        return true;
    if (object->IsKindOf(OBJ_BARRIER_DYN)) {
        FindObjects(found, OBJ_ITEM, -1);
        for (cObject* item : found) {
            if (item->GetKind() == u"dynamite") {
                level::ShowHintKey(*this, u"NeedDynamite", object);
                break;
            }
        }
        return true;
    }
    if (object->IsKindOf(OBJ_ITEM) && object->GetKind() == u"dynamite") {
        FindObjects(found, OBJ_BARRIER_DYN, -1);
        if (found.empty())
            return true;
        curve_NURBS<vec2> route;
        if (!FindPath(route, m_base, found.front())) {
            level::ShowHintKey(*this, u"ClearPathToBarrier", object);
            return true;
        }
    }
    if (object->IsKindOf(OBJ_WORKER)) {
        if (m_base) {
            curve_NURBS<vec2> route;
            FindPath(route, object, m_base);
            static_cast<cWorker*>(object)->StartTask(route, m_base);
        }
        return true;
    }
    const ResourceVector cost = object->GetCost();
    if (object->CountBusyNodes() == 0 && !garden->HasResources(cost)) {
        ResourceVector shortfall;
        GetShortfall(shortfall, cost, garden->GetStock());
        cString amounts;
        FormatResources(amounts, shortfall, true);
        if (cHintGDWF* hint = level::Hint(*this))
            hint->Show(GetLocaleText(cString(u"NeedMore")) + amounts, object, false);
        return true;
    }
    FindObjects(found, OBJ_WORKER, level::kUnitLayer);
    if (!OrderWorkersByPath(found, object)) {
        level::ShowHintKey(*this, u"PathIsBlocked", object);
        return true;
    }
    for (cObject* o : found) {
        cWorker* worker = static_cast<cWorker*>(o);
        if (!worker->IsAtBase())
            continue;
        if (object->CountBusyNodes() == 0 && !object->IsKindOf(OBJ_TUNNEL_BUILD))
            garden->SpendResources(cost);
        cObject* place = object->OccupyNode(worker);
        curve_NURBS<vec2> route;
        FindPath(route, worker, place);
        worker->StartTask(route, object);
        return true;
    }
    level::ShowHintKey(*this, u"NeedMoreWorkers", object);
    return true;
}

bool cLevelWidget::OrderWorkersByPath(std::vector<cObject*>& units, cObject* target) {
    if (m_road == nullptr || m_base == nullptr || target == nullptr) {
        units.clear();
        return false;
    }
    const int t = m_road->NearestCellToObject(target);
    const int from = m_road->NearestCell(m_base->GetPos());
    const bool ownCell = target->IsKindOf(level::kFixedToCell);
    struct Kept {
        cObject* unit;
        int points;
    };
    std::vector<Kept> kept;
    for (cObject* unit : units) {
        if (unit->GetTypeMask() == OBJ_WORKER && static_cast<cWorker*>(unit)->GetJob() == cWorker::Trapped)
            continue;
        curve_NURBS<vec2> route;
        const int reached = m_road->FindPath(route, from, t);
        if (reached != t && from != t)
            continue;
        if (!ownCell && m_road->IsCellOccupied(t))
            continue;
        kept.push_back({unit, route.GetPointCount()});
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Kept& a, const Kept& b) { return a.points < b.points; });
    units.clear();
    for (const Kept& k : kept)
        units.push_back(k.unit);
    return !units.empty();
}

bool cLevelWidget::FindPath(curve<vec2>& route, cObject* from, cObject* to) {
    route.Clear();
    if (from == nullptr || to == nullptr || m_road == nullptr)
        return false;
    const int a = m_road->NearestCellToObject(from);
    const int b = m_road->NearestCellToObject(to);
    const int reached = m_road->FindPath(route, a, b);
    // The curve's ends: the start object's position and the target's approach point.
    const vec2 s = from->GetPos();
    const int n = route.GetPointCount();
    const float first = n > 0 ? route.GetParameter(0) - 1.0f : 0.0f;
    const float last = n > 0 ? route.GetParameter(n - 1) + 1.0f : 1.0f;
    const vec2 e = n > 0 ? route.GetPoint(n - 1) : s;
    if (n == 0 || !(route.GetPoint(0).x == s.x && route.GetPoint(0).y == s.y))
        route.AddPoint(s, first);
    const vec2 approach = to->GetApproachPoint(e);
    if (!(approach.x == e.x && approach.y == e.y))
        route.AddPoint(approach, last);
    route.SetUniformParameters(static_cast<float>(route.GetPointCount()));
    return reached == b;
}

void cLevelWidget::RecallIdleUnits() {
    RecallTrappedWorkers();
    RecallTrappedMedics();
}

void cLevelWidget::RecallTrappedWorkers() {
    level::RecallTrapped<cWorker>(*this, OBJ_WORKER, m_base);
}

void cLevelWidget::OnHoverLong(cObject* object) {
    cGarden* garden = cGarden::Get();
    if (object == nullptr)
        return;
    bool available = garden != nullptr && garden->HasResources(object->GetCost());
    if (available) {
        if (object->IsKindOf(OBJ_MEDIC_ITEM)) {
            available = CanSendMedic(object);
        } else if (object->IsKindOf(OBJ_BOAT_ITEM)) {
            available = IsBoatTargetReady(*object);
        } else if (object->IsKindOf(OBJ_HELICOPTER_ITEM)) {
            available = IsHelicopterTargetReady(*object);
        } else {
            std::vector<cObject*> base{m_base};
            available = m_base != nullptr && OrderWorkersByPath(base, object);
        }
    }
    object->SetAvailable(available ? 0 : 1);
}

bool cLevelWidget::AllWorkersIdle() {
    std::vector<cObject*> workers;
    FindObjects(workers, OBJ_WORKER, level::kUnitLayer);
    for (cObject* o : workers) {
        const int32_t job = static_cast<cWorker*>(o)->GetJob();
        if (job != cWorker::AtBase && job != cWorker::Trapped)
            return false;
    }
    return true;
}

bool cLevelWidget::IsLevelComplete() {
    if (!AreGoalsDone(m_goals) || m_finish == nullptr)
        return false;
    curve_NURBS<vec2> route;
    return FindPath(route, m_base, m_finish);
}
