#pragma once
// cLevelVehicles: holds the boat's target and passenger to the removal rule. The boat keeps
// them from one step to the next; when one leaves play the boats of the scene forget it, and a
// clear frees them together with the boat. The level's vehicle orders (the boat's hit test, the
// refresh of the vehicle targets) are cLevelWidget's, in LevelVehicles.cpp.

#include "scenes/ObjectRemoval.h"

class cBoat;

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

} // namespace level
