// The level scene's medic orders: a click on an injured person sends the first medic at the
// hospital that a road joins to it, the choice of medics by their own routes, the recall of
// trapped medics and whether an injured person can be ordered now.

#include "scenes/level/LevelMedics.h"

#include "scenes/LevelWidget.h"
#include "scenes/level/Level_local.h"

#include "world/Build.h"
#include "world/Medic.h"
#include "world/Road.h"
#include "world/Worker.h"
#include "world/curves/NURBS.h"

#include "world/Resources.h"

#include "engine/base/Locale.h"
#include "engine/base/Log.h"

#include <algorithm>

// One job number serves both classes in the shared choice of units (level::KeepReaching).
static_assert(static_cast<int32_t>(cMedic::Trapped) == static_cast<int32_t>(cWorker::Trapped));

cObject* level::FirstHospital(cBaseWidget& scene) {
    std::vector<cObject*> found;
    scene.FindObjects(found, OBJ_HOSPITAL, -1);
    return found.empty() ? nullptr : found.front();
}

bool cLevelMedics::OnMedicHitTest(cObject* item, const vec2&) {
    cGarden* garden = cGarden::Get();
    if (item == nullptr || garden == nullptr)
        return true;
    cObject* hospital = level::FirstHospital(m_level);
    if (hospital == nullptr) {
        Log(eLogColor::Warning, u"cLevelWidget", u"OnMedicHitTest.Hospital not found on level: %s",
            m_level.GetLevelName());
        return true;
    }
    if (!hospital->IsState(eBuildState::Built)) {
        level::ShowHintKey(m_level, u"NeedHospital", item);
        return true;
    }
    const ResourceVector cost = item->GetCost();
    if (!garden->HasResources(cost)) {
        level::ShowShortfall(m_level, cost, item);
        return true;
    }
    std::vector<cObject*> medics;
    m_level.FindObjects(medics, OBJ_MEDIC, level::kUnitLayer);
    const auto atHome = [](const cObject* o) {
        const auto* medic = dynamic_cast<const cMedic*>(o);
        return medic != nullptr && medic->IsAtBase();
    };
    if (std::none_of(medics.begin(), medics.end(), atHome)) {
        level::ShowHintKey(m_level, u"NeedMoreMedics", item);
        return true;
    }
    // Only a medic that a road joins to the person goes: one cut off would heal it from the far
    // side of a barrier.
    if (!m_level.OrderMedicsByPath(medics, item) || std::none_of(medics.begin(), medics.end(), atHome)) {
        level::ShowHintKey(m_level, u"PathIsBlocked", item);
        return true;
    }
    std::vector<cObject*> layer;
    m_level.FindObjects(layer, OBJ_MEDIC, level::kUnitLayer);
    for (cObject* o : layer) {
        if (!atHome(o) || std::find(medics.begin(), medics.end(), o) == medics.end())
            continue;
        auto* medic = static_cast<cMedic*>(o);
        cObject* place = item->OccupyNode(medic);
        garden->SpendResources(cost);
        curve_NURBS<vec2> route;
        m_level.FindPath(route, medic, place);
        medic->StartTask(route, item);
        break;
    }
    return true;
}

bool cLevelMedics::OrderMedicsByPath(std::vector<cObject*>& units, cObject* target) {
    cRoad* road = m_level.GetRoad();
    if (road == nullptr || target == nullptr || !target->IsKindOf(OBJ_MEDIC_ITEM)) {
        units.clear();
        return false;
    }
    // Medics set out from wherever they stand, so each route starts at the medic's own cell;
    // the injured person stands on its own cell, so it need not be free.
    return level::KeepReaching(*road, units, OBJ_MEDIC, road->NearestCellToObject(target), std::nullopt,
                               false);
}

void cLevelMedics::RecallTrappedMedics() {
    level::RecallTrapped<cMedic>(m_level, OBJ_MEDIC, level::FirstHospital(m_level));
}

bool cLevelMedics::CanSendMedic(cObject* item) {
    cObject* hospital = level::FirstHospital(m_level);
    if (hospital == nullptr || !hospital->IsState(eBuildState::Built))
        return false;
    std::vector<cObject*> from{hospital};
    return m_level.OrderMedicsByPath(from, item);
}
