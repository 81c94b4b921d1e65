// The level's vehicle orders: a click on a boat item sends the boat, and the vehicle targets
// learn whether they can be paid for now.

#include "scenes/level/LevelVehicles.h"

#include "scenes/LevelWidget.h"
#include "scenes/level/Level_local.h"

#include "world/Boat.h"
#include "world/Resources.h"

#include "engine/base/Locale.h"
#include "engine/base/Log.h"

#include <vector>

namespace {

std::vector<cBoat*> Boats(cBaseWidget& scene) {
    std::vector<cObject*> found;
    scene.FindObjects(found, OBJ_BOAT, -1);
    std::vector<cBoat*> boats;
    for (cObject* o : found) {
        if (o->GetTypeMask() == OBJ_BOAT)
            boats.push_back(static_cast<cBoat*>(o));
    }
    return boats;
}

} // namespace

void cLevelVehicles::OnObjectRemoved(cObject* object) {
    for (cBoat* boat : Boats(Scene()))
        boat->Forget(object);
}

cBoat* level::FirstBoat(cBaseWidget& scene) {
    const std::vector<cBoat*> boats = Boats(scene);
    return boats.empty() ? nullptr : boats.front();
}

cBoat* level::LastBoat(cBaseWidget& scene) {
    const std::vector<cBoat*> boats = Boats(scene);
    return boats.empty() ? nullptr : boats.back();
}

bool cLevelWidget::OnBoatHitTest(cObject* item, const vec2&) {
    cGarden* garden = cGarden::Get();
    if (item == nullptr || garden == nullptr)
        return true;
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
    cBoat* boat = level::FirstBoat(*this);
    if (boat == nullptr) {
        Log(eLogColor::Warning, u"cLevelWidget::OnBoatHitTest", u"Boat not found on level: %s", m_name);
        return true;
    }
    const char16_t* refusal = nullptr;
    switch (boat->GetJob()) {
        case cBoat::AtSeaport:
            item->OccupyNode(boat);
            garden->SpendResources(cost);
            boat->SetTarget(item);
            return true;
        case cBoat::Placed:
            refusal = u"BoatIsHidden";
            break;
        default:
            refusal = u"BoatIsBusy";
            break;
    }
    if (cHintGDWF* hint = level::Hint(*this))
        hint->Show(GetLocaleText(cString(refusal)), item, false);
    return true;
}

void cLevelWidget::RefreshVehicleItems() {
    cGarden* garden = cGarden::Get();
    const cBoat* boat = level::LastBoat(*this);
    const bool ready = boat != nullptr && boat->GetJob() == cBoat::AtSeaport;
    std::vector<cObject*> items;
    FindObjects(items, OBJ_BOAT_ITEM, -1);
    for (cObject* item : items) {
        if (auto* boatItem = dynamic_cast<cBoatItem*>(item))
            boatItem->SetReady(ready && garden != nullptr && garden->HasResources(item->GetCost()));
    }
}

bool cLevelWidget::IsBoatTargetReady(const cObject& item) {
    cGarden* garden = cGarden::Get();
    const cBoat* boat = level::FirstBoat(*this);
    return boat != nullptr && boat->GetJob() == cBoat::AtSeaport && garden != nullptr &&
           garden->HasResources(item.GetCost());
}
