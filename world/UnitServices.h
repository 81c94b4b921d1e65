#pragma once
// The game services that workers, barriers and buildings call besides their scene: game
// events, game sounds by id and the particle system. By default they go to the game object
// (cGarden::OnGameEvent, PlaySound, cGarden::GetParticleSystem); a test installs its own
// recorder with SetUnitServices. Main thread only.

#include <cstdint>

class cObject;
class cParticleSystem;

class cUnitServices {
public:
    virtual ~cUnitServices() = default;
    // (object, code, argument), queued by the level for handling after the objects' step.
    virtual void OnGameEvent(cObject* object, int32_t code, int32_t argument);
    virtual void PlaySound(uint32_t id);
    // Null without a game object (nothing is emitted then).
    virtual cParticleSystem* GetParticles();
};

cUnitServices& UnitServices();
// Installs services (not owned); null restores the game's.
void SetUnitServices(cUnitServices* services);
