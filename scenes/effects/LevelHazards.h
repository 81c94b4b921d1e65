#pragma once
// cLevelHazards: the level's weather and disasters: the weather kind, the disaster trigger, the
// barriers that the earthquake brings into play, the meteors held back for the shower and what
// both change while the level runs. The level scene owns it; it holds its barriers under the
// scene's removal rule, so a barrier that leaves play is neither trembled nor landed.

#include "scenes/ObjectRemoval.h"

#include "app/Vec2.h"
#include "world/ParticleSystem.h"

#include <cstdint>
#include <vector>

class cBaseWidget;
class cObject;

// A barrier held back for the meteor shower: out of play above the screen until its flight
// brings it down on its landing point.
struct MeteorRecord {
    cObject* barrier = nullptr;
    // The flight at 700 units per second from its start to the landing point.
    vec2 from, to, current;
    float speed = 0.0f;
    float elapsed = 0.0f;
    float duration = 0.0f;
    ParticleEmitterRef smoke;
    ParticleEmitterRef trail;
    float angle = 0.0f; // radians
    bool soundPending = true;
};

// What the weather and the disasters change while a level runs; a clear resets it whole.
struct LevelRunState {
    float nextStrike = 0.0f; // seconds to the storm's next lightning
    float flashGap = 0.0f;
    float flashTime = 0.0f; // the storm's screen flash shows while above 0
    int32_t flashesLeft = 0;
    float quakeAlert = -1.0f; // alert countdowns: -1 idle
    float meteorAlert = -1.0f;
    int32_t quakeStep = -1; // -1 idle; below -1 armed; above 0 shake steps left
    float shakeStepTimer = 0.0f;
    bool shakeOnly = false;
    vec2 shake;              // displacement of the whole game picture
    int32_t meteorPhase = 0; // 0 none, -1 waiting to fly, 1 flying
};

class cLevelHazards final : public cRemovalWatcher {
public:
    // The storm: its flash and lightning.
    static constexpr int32_t kStorm = 2;

    explicit cLevelHazards(cBaseWidget& scene) : cRemovalWatcher(scene) {}

    // No weather, no disaster, no barriers held, the run state anew.
    void Reset();

    int32_t GetWeather() const { return m_weather; }
    void SetWeather(int32_t kind) { m_weather = kind; }
    int32_t GetDisasterTrigger() const { return m_disasterTrigger; }
    void ArmDisaster() { m_disasterTrigger = 0; }
    LevelRunState& State() { return m_state; }
    const LevelRunState& State() const { return m_state; }
    // Clicks wait while the earthquake shakes or meteors fly.
    bool HoldsOrders() const { return m_state.quakeStep > 0 || m_state.meteorPhase > 0; }
    // The storm's flash shows.
    bool IsFlashing() const { return m_weather == kStorm && m_state.flashTime > 0.0f; }

    // A barrier (in play) that the earthquake brings into play.
    void AddTrembleBarrier(cObject* barrier) { m_tremble.push_back(barrier); }
    const std::vector<cObject*>& GetTrembleBarriers() const { return m_tremble; }
    void ClearMeteors() { m_meteors.clear(); }
    // A barrier (in play) that the shower holds back.
    void HoldBackMeteor(const MeteorRecord& meteor) { m_meteors.push_back(meteor); }
    const std::vector<MeteorRecord>& GetMeteors() const { return m_meteors; }
    // The record of a barrier held back for the shower, or null.
    const MeteorRecord* FindMeteor(const cObject* barrier) const;

private:
    void OnObjectRemoved(cObject* object) override;
    void OnObjectsFreed() override;

    LevelRunState m_state;
    int32_t m_weather = 0;
    int32_t m_disasterTrigger = -1;
    std::vector<cObject*> m_tremble;
    std::vector<MeteorRecord> m_meteors;
};
