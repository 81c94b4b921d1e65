/*
 * Forwards the unit services to the current game object, looked up anew on each call, unless a
 * replacement is installed.
 */
#include "world/UnitServices.h"

#include "game/Garden.h"

namespace {
cUnitServices g_game;
cUnitServices* g_services = nullptr;
} // namespace

void cUnitServices::OnGameEvent(cObject* object, int32_t code, int32_t argument) {
    if (cGarden* garden = cGarden::Get())
        garden->OnGameEvent(object, code, argument);
}

// The global qualifier is essential: a bare PlaySound would find this member and recurse.
void cUnitServices::PlaySound(uint32_t id) {
    ::PlaySound(id);
}

cParticleSystem* cUnitServices::GetParticles() {
    cGarden* garden = cGarden::Get();
    return garden != nullptr ? &garden->GetParticleSystem() : nullptr;
}

cUnitServices& UnitServices() {
    return g_services != nullptr ? *g_services : g_game;
}

void SetUnitServices(cUnitServices* services) {
    g_services = services;
}
