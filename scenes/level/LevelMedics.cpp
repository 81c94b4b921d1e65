// The level scene's medic orders: a click on an injured person sends the first medic at the
// hospital that a road joins to it, the choice of medics by their own routes, the recall of
// trapped medics and whether an injured person can be ordered now.

#include "scenes/LevelWidget.h"
#include "scenes/level/Level_local.h"

#include "world/Medic.h"
#include "world/Road.h"
#include "world/curves/NURBS.h"

#include "world/Resources.h"

#include "engine/base/Locale.h"
#include "engine/base/Log.h"

#include <algorithm>

cObject* cLevelWidget::FirstHospital() {
    std::vector<cObject*> found;
    FindObjects(found, OBJ_HOSPITAL, -1);
    return found.empty() ? nullptr : found.front();
}

bool cLevelWidget::OnMedicHitTest(cObject* item, const vec2&) {
    cGarden* garden = cGarden::Get();
    if (item == nullptr || garden == nullptr)
        return true;
    cObject* hospital = FirstHospital();
    if (hospital == nullptr) {
        Log(eLogColor::Warning, u"cLevelWidget", u"OnMedicHitTest.Hospital not found on level: %s", m_name);
        return true;
    }
    if (hospital->GetState() != 2) {
        level::ShowHintKey(*this, u"NeedHospital", item);
        return true;
    }
    const ResourceVector cost = item->GetCost();
    if (!garden->HasResources(cost)) {
        ResourceVector shortfall;
        GetShortfall(shortfall, cost, garden->GetStock());
        cString amounts;
        FormatResources(amounts, shortfall, true);
        if (cHintGDWF* hint = level::Hint(*this))
            hint->Show(GetLocaleText(cString(u"NeedMore")) + amounts, item, false);
        return true;
    }
    std::vector<cObject*> medics;
    FindObjects(medics, OBJ_MEDIC, level::kUnitLayer);
    const auto atHome = [](const cObject* o) {
        const auto* medic = dynamic_cast<const cMedic*>(o);
        return medic != nullptr && medic->IsAtBase();
    };
    if (std::none_of(medics.begin(), medics.end(), atHome)) {
        level::ShowHintKey(*this, u"NeedMoreMedics", item);
        return true;
    }
    // Only a medic that a road joins to the person goes: one cut off would heal it from the far
    // side of a barrier.
    if (!OrderMedicsByPath(medics, item) || std::none_of(medics.begin(), medics.end(), atHome)) {
        level::ShowHintKey(*this, u"PathIsBlocked", item);
        return true;
    }
    std::vector<cObject*> layer;
    FindObjects(layer, OBJ_MEDIC, level::kUnitLayer);
    for (cObject* o : layer) {
        if (!atHome(o) || std::find(medics.begin(), medics.end(), o) == medics.end())
            continue;
        auto* medic = static_cast<cMedic*>(o);
        cObject* place = item->OccupyNode(medic);
        garden->SpendResources(cost);
        curve_NURBS<vec2> route;
        FindPath(route, medic, place);
        medic->StartTask(route, item);
        break;
    }
    return true;
}

bool cLevelWidget::OrderMedicsByPath(std::vector<cObject*>& units, cObject* target) {
    if (m_road == nullptr || target == nullptr || !target->IsKindOf(OBJ_MEDIC_ITEM)) {
        units.clear();
        return false;
    }
    const int t = m_road->NearestCellToObject(target);
    struct Kept {
        cObject* unit;
        int points;
    };
    std::vector<Kept> kept;
    for (cObject* unit : units) {
        if (unit->GetTypeMask() == OBJ_MEDIC && static_cast<cMedic*>(unit)->GetJob() == cMedic::Trapped)
            continue;
        const int from = m_road->NearestCellToObject(unit);
        curve_NURBS<vec2> route;
        const int reached = m_road->FindPath(route, from, t);
        if (reached != t && from != t)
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

void cLevelWidget::RecallTrappedMedics() {
    level::RecallTrapped<cMedic>(*this, OBJ_MEDIC, FirstHospital());
}

bool cLevelWidget::CanSendMedic(cObject* item) {
    cObject* hospital = FirstHospital();
    if (hospital == nullptr || hospital->GetState() != 2)
        return false;
    std::vector<cObject*> from{hospital};
    return OrderMedicsByPath(from, item);
}
