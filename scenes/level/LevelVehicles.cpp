// The level's vehicle orders: a click on a boat or helicopter item sends the vehicle, and the
// vehicle targets learn whether they can be paid for now.

#include "scenes/level/LevelVehicles.h"

#include "scenes/LevelWidget.h"
#include "scenes/level/Level_local.h"

#include "world/Boat.h"
#include "world/Helicopter.h"
#include "world/Resources.h"

#include "engine/base/Locale.h"
#include "engine/base/Log.h"

#include <vector>

namespace {

// The scene's vehicles of the class, whose type mask is exactly the class's own.
template <typename V> std::vector<V*> Vehicles(cBaseWidget& scene, uint32_t mask) {
    std::vector<cObject*> found;
    scene.FindObjects(found, mask, -1);
    std::vector<V*> vehicles;
    for (cObject* o : found) {
        if (o->GetTypeMask() == mask)
            vehicles.push_back(static_cast<V*>(o));
    }
    return vehicles;
}

struct VehicleTexts {
    const char16_t* sender;
    const char16_t* missing; // the log line, with the level's name
    const char16_t* hidden;
    const char16_t* busy;
};

void ShowHint(cLevelWidget& level, const cString& text, cObject* item) {
    if (cHintGDWF* hint = level::Hint(level))
        hint->Show(text, item, false);
}

// The first vehicle, parked, is given the item, paid for and sent; otherwise the hint says why
// not.
template <typename V>
void OrderVehicle(cLevelWidget& level, cObject* item, uint32_t mask, const VehicleTexts& texts) {
    cGarden* garden = cGarden::Get();
    if (item == nullptr || garden == nullptr)
        return;
    const ResourceVector cost = item->GetCost();
    if (!garden->HasResources(cost)) {
        level::ShowShortfall(level, cost, item);
        return;
    }
    const std::vector<V*> vehicles = Vehicles<V>(level, mask);
    if (vehicles.empty()) {
        Log(eLogColor::Warning, texts.sender, texts.missing, level.GetLevelName());
        return;
    }
    V* vehicle = vehicles.front();
    switch (vehicle->GetJob()) {
        case cVehicle::Parked:
            item->OccupyNode(vehicle);
            garden->SpendResources(cost);
            vehicle->SetTarget(item);
            return;
        case cVehicle::NotInPlay:
            ShowHint(level, GetLocaleText(cString(texts.hidden)), item);
            return;
        default:
            ShowHint(level, GetLocaleText(cString(texts.busy)), item);
            return;
    }
}

// The vehicle exists, is parked and the stock covers the item's price.
template <typename V> bool CanFetch(const V* vehicle, const cObject& item) {
    cGarden* garden = cGarden::Get();
    return vehicle != nullptr && vehicle->GetJob() == cVehicle::Parked && garden != nullptr &&
           garden->HasResources(item.GetCost());
}

template <typename V> V* First(cBaseWidget& scene, uint32_t mask) {
    const std::vector<V*> vehicles = Vehicles<V>(scene, mask);
    return vehicles.empty() ? nullptr : vehicles.front();
}

template <typename V> V* Last(cBaseWidget& scene, uint32_t mask) {
    const std::vector<V*> vehicles = Vehicles<V>(scene, mask);
    return vehicles.empty() ? nullptr : vehicles.back();
}

// Every item of the class learns whether its vehicle can fetch it now.
template <typename Item, typename V>
void RefreshItems(cBaseWidget& scene, uint32_t itemMask, const V* vehicle) {
    std::vector<cObject*> items;
    scene.FindObjects(items, itemMask, -1);
    for (cObject* item : items) {
        if (auto* target = dynamic_cast<Item*>(item))
            target->SetReady(CanFetch(vehicle, *item));
    }
}

} // namespace

cLevelVehicles::cLevelVehicles(cLevelWidget& level) : cRemovalWatcher(level), m_level(level) {}

void cLevelVehicles::OnObjectRemoved(cObject* object) {
    for (cBoat* boat : Vehicles<cBoat>(m_level, OBJ_BOAT))
        boat->Forget(object);
    for (cHelicopter* helicopter : Vehicles<cHelicopter>(m_level, OBJ_HELICOPTER))
        helicopter->Forget(object);
}

cBoat* level::FirstBoat(cBaseWidget& scene) {
    return First<cBoat>(scene, OBJ_BOAT);
}

cBoat* level::LastBoat(cBaseWidget& scene) {
    return Last<cBoat>(scene, OBJ_BOAT);
}

cHelicopter* level::FirstHelicopter(cBaseWidget& scene) {
    return First<cHelicopter>(scene, OBJ_HELICOPTER);
}

bool cLevelVehicles::OnBoatHitTest(cObject* item, const vec2&) {
    OrderVehicle<cBoat>(
        m_level, item, OBJ_BOAT,
        {u"cLevelWidget::OnBoatHitTest", u"Boat not found on level: %s", u"BoatIsHidden", u"BoatIsBusy"});
    return true;
}

bool cLevelVehicles::OnHelicopterHitTest(cObject* item, const vec2&) {
    OrderVehicle<cHelicopter>(m_level, item, OBJ_HELICOPTER,
                              {u"cLevelWidget::OnHelicopterHitTest", u"Helicopter not found on level: %s",
                               u"HelicopterIsHidden", u"HelicopterIsBusy"});
    return true;
}

void cLevelVehicles::RefreshVehicleItems() {
    RefreshItems<cBoatItem>(m_level, OBJ_BOAT_ITEM, level::LastBoat(m_level));
    RefreshItems<cHelicopterItem>(m_level, OBJ_HELICOPTER_ITEM, Last<cHelicopter>(m_level, OBJ_HELICOPTER));
}

bool cLevelVehicles::IsBoatTargetReady(const cObject& item) {
    return CanFetch(level::FirstBoat(m_level), item);
}

bool cLevelVehicles::IsHelicopterTargetReady(const cObject& item) {
    return CanFetch(level::FirstHelicopter(m_level), item);
}
