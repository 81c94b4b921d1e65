#pragma once
// cLevelVehicles: the boat's and the helicopter's orders, and their targets and passengers held
// to the removal rule. A click on a boat or helicopter item sends the vehicle; the vehicle
// targets learn whether they can be paid for now. The vehicles keep their targets and
// passengers from one step to the next; when one leaves play the vehicles of the scene forget
// it, and a clear frees them together with the vehicles. Owned by the level scene, whose named
// operations forward here.

#include "scenes/ObjectRemoval.h"

#include "app/Vec2.h"

class cBoat;
class cHelicopter;
class cLevelWidget;

class cLevelVehicles final : public cRemovalWatcher {
public:
    explicit cLevelVehicles(cLevelWidget& level);

    // The order for a clicked boat item: the first boat, parked, is paid for and sent; always
    // true.
    bool OnBoatHitTest(cObject* item, const vec2& point);
    // The same for a clicked helicopter item and the first helicopter.
    bool OnHelicopterHitTest(cObject* item, const vec2& point);
    // The boat and helicopter items' available flags: set exactly when the last vehicle of
    // their kind is parked and the stock covers the item's price.
    void RefreshVehicleItems();
    // The first boat is at the seaport and the stock covers the item's price.
    bool IsBoatTargetReady(const cObject& item);
    // The first helicopter is parked and the stock covers the item's price.
    bool IsHelicopterTargetReady(const cObject& item);

private:
    void OnObjectRemoved(cObject* object) override;
    void OnObjectsFreed() override {}

    cLevelWidget& m_level;
};

namespace level {

// The first and the last boat of the scene (type mask exactly 0x10000); null when none.
cBoat* FirstBoat(cBaseWidget& scene);
cBoat* LastBoat(cBaseWidget& scene);
// The first helicopter of the scene (type mask exactly 0x400); null when none.
cHelicopter* FirstHelicopter(cBaseWidget& scene);

} // namespace level
