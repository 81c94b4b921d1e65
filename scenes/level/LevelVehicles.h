#pragma once
// cLevelVehicles: holds the boat's and the helicopter's targets and passengers to the removal
// rule. The vehicles keep them from one step to the next; when one leaves play the vehicles of
// the scene forget it, and a clear frees them together with the vehicles. The level's vehicle
// orders (the vehicles' hit tests, the refresh of the vehicle targets) are cLevelWidget's, in
// LevelVehicles.cpp.

#include "scenes/ObjectRemoval.h"

class cBoat;
class cHelicopter;

class cLevelVehicles final : public cRemovalWatcher {
public:
    explicit cLevelVehicles(cBaseWidget& scene) : cRemovalWatcher(scene) {}

private:
    void OnObjectRemoved(cObject* object) override;
    void OnObjectsFreed() override {}
};

namespace level {

// The first and the last boat of the scene (type mask exactly 0x10000); null when none.
cBoat* FirstBoat(cBaseWidget& scene);
cBoat* LastBoat(cBaseWidget& scene);
// The first helicopter of the scene (type mask exactly 0x400); null when none.
cHelicopter* FirstHelicopter(cBaseWidget& scene);

} // namespace level
