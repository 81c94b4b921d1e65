#pragma once
// What the level scene's parts share: the type masks they test, the layers and passes they
// draw and step, the hint window and its two kinds of refusal, the first hospital.

#include "scenes/BaseWidget.h"

#include "world/GameCodes.h"
#include "world/Object.h"
#include "world/ParticleSystem.h"
#include "world/Resources.h"
#include "world/curves/NURBS.h"

#include "game/Garden.h"
#include "game/HintWF.h"

class cRoad;

#include <cstdint>
#include <optional>
#include <vector>

namespace level {

// Objects that stand on a road cell of their own.
inline constexpr uint32_t kFixedToCell = OBJ_BARRIER | OBJ_BARRIER_DYN | OBJ_MEDIC_ITEM;
// The boat's, the helicopter's and the medics' targets.
inline constexpr uint32_t kVehicleTargets = OBJ_HELICOPTER_ITEM | OBJ_BOAT_ITEM | OBJ_MEDIC_ITEM;
// The layers with a rule of their own: drawn additively (and never tinted), under the hover
// highlight, under the particles' alpha pass and the fireworks, under their additive pass.
inline constexpr int kAdditiveLayer = 1;
inline constexpr int kHighlightLayer = 2;
inline constexpr int kUnitLayer = 6;
inline constexpr int kFireworksLayer = 7;
inline constexpr int kTopLayer = kObjectLayers - 1;
// cObject::SetAvailable's flag: the highlight's frame over an object that can be ordered now
// and over one that cannot.
enum class eAvailability : int { Orderable = 0, NotOrderable = 1 };
// Below this a float counts as zero.
inline constexpr float kZero = 1.1920929e-7f;

inline cHintGDWF* Hint(const cBaseWidget& scene) {
    return dynamic_cast<cHintGDWF*>(scene.GetHintWindowFunction());
}

inline void ShowHintKey(const cBaseWidget& scene, const char16_t* key, cObject* object) {
    if (cHintGDWF* hint = Hint(scene))
        hint->ShowKey(cString(key), object);
}

// The short hint "NeedMore" and the coloured shortfall of the stock against the cost, beside
// the object (LevelOrders.cpp).
void ShowShortfall(const cBaseWidget& scene, const ResourceVector& cost, cObject* object);

// What the choice of workers and of medics share (LevelOrders.cpp): keeps the units of the list
// (but those of the class's type mask that wait trapped) whose road route from their start
// cell reaches the cell t, nearest first, each length in the list's order; false when none is
// left. from is every unit's start cell, or none for each unit's own nearest cell; the target
// cell must also be free when freeTarget.
bool KeepReaching(cRoad& road, std::vector<cObject*>& units, uint32_t trappedMask, int t,
                  std::optional<int> from, bool freeTarget);

// The level's first hospital, any layer; null for none (LevelMedics.cpp).
cObject* FirstHospital(cBaseWidget& scene);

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
