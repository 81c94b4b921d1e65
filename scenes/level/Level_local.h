#pragma once
// What the level scene's parts share: the type masks they test, the walking units' layer, the
// hint window.

#include "scenes/BaseWidget.h"

#include "world/GameCodes.h"
#include "world/Object.h"
#include "world/curves/NURBS.h"

#include "game/Garden.h"
#include "game/HintWF.h"

#include <cstdint>
#include <vector>

namespace level {

// Objects that stand on a road cell of their own.
inline constexpr uint32_t kFixedToCell = OBJ_BARRIER | OBJ_BARRIER_DYN | OBJ_MEDIC_ITEM;
// The boat's, the helicopter's and the medics' targets.
inline constexpr uint32_t kVehicleTargets = OBJ_HELICOPTER_ITEM | OBJ_BOAT_ITEM | OBJ_MEDIC_ITEM;
inline constexpr int kUnitLayer = 6;
// Below this a float counts as zero.
inline constexpr float kZero = 1.1920929e-7f;

inline cHintGDWF* Hint(const cBaseWidget& scene) {
    return dynamic_cast<cHintGDWF*>(scene.GetHintWindowFunction());
}

inline void ShowHintKey(const cBaseWidget& scene, const char16_t* key, cObject* object) {
    if (cHintGDWF* hint = Hint(scene))
        hint->ShowKey(cString(key), object);
}

// Sends every unit of the mask that waits trapped (its class's Trapped job) home once a road
// joins it there; a freed unit counts as saved. Nothing without a home.
template <typename Unit, typename Level> void RecallTrapped(Level& scene, uint32_t mask, cObject* home) {
    if (home == nullptr)
        return;
    std::vector<cObject*> units;
    scene.FindObjects(units, mask, kUnitLayer);
    for (cObject* o : units) {
        auto* unit = dynamic_cast<Unit*>(o);
        if (unit == nullptr || unit->GetJob() != Unit::Trapped)
            continue;
        curve_NURBS<vec2> route;
        if (scene.FindPath(route, unit, home)) {
            unit->StartTask(route, home);
            scene.QueueEvent(unit, static_cast<int32_t>(eGameEvent::GoalProgress),
                             static_cast<int32_t>(eGoalKind::Save));
        }
    }
}

} // namespace level
