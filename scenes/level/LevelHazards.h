#pragma once
// cLevelHazards: the level's weather and disasters: the weather kind, the disaster trigger, the
// barriers that the earthquake brings into play, the meteors held back for the shower and what
// both change while the level runs; the weather's start, the trigger of each level's disaster,
// the safety test that holds a disaster back while it would cut a unit off, the earthquake and
// the meteor shower in the frame update, and the meteors drawn in flight (LevelDisasters.cpp).
// The level scene owns it; it holds its barriers under the scene's removal rule, so a barrier
// that leaves play is neither trembled nor landed.

#include "scenes/LevelRules.h"
#include "scenes/ObjectRemoval.h"

#include "app/Vec2.h"
#include "world/GameCodes.h"
#include "world/ParticleSystem.h"

#include "engine/base/String.h"

#include <cstdint>
#include <vector>

class cLevelWidget;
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
    bool flying = false; // its emitters are made: once, when the flight starts
    bool landed = false; // down on its landing point; nothing more happens to it

    // Aims the flight from where it is now at the point; a flight shorter than 0.0001 s is
    // there at once.
    void SetTarget(const vec2& point);
    // Advances the flight: 0 when it was already over, 2 when it arrives in this step, else 1.
    int Step(float seconds);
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
    // The weathers the rule rows start.
    static constexpr int32_t kSwirl = 1;
    static constexpr int32_t kStorm = 2;
    static constexpr int32_t kSnow = 4;

    explicit cLevelHazards(cLevelWidget& level);

    // No weather, no disaster, no barriers held, the run state anew.
    void Reset();

    int32_t GetWeather() const { return m_weather; }
    // Starts a weather: 1 the swirl, 2 the storm (grey tint, rain, lightning 20 to 40 s away),
    // 4 snow; any other kind only is stored.
    void SetWeather(int32_t kind);
    // The tint 0xFF000000 + (r << 16) + (g << 8) + b (each its low 8 bits) on every object but
    // those of layer 1.
    void TintAll(int r, int g, int b);
    // Which disaster the level's condition sets off: none for a level without one.
    static eLevelDisaster DisasterOf(const cString& name);
    // Every barrier whose editor flags are exactly "target", all layers.
    void CollectTargetBarriers(std::vector<cObject*>& out);
    // While armed: sets off the level's disaster once its condition holds.
    void CheckDisasterTrigger();
    // Whether every unit that is out keeps a way home with the tremble barriers on the road
    // (earthquake) or the meteors landed (meteors); false with neither. The road is left as it
    // was found, every cell with its occupant.
    bool DisasterKeepsPaths(bool earthquake, bool meteors);
    // cLevelWidget::FindPath's answer without the route (the safety test asks it of every unit
    // every frame).
    bool HasRoute(cObject* from, cObject* to);
    // One frame (seconds) of the earthquake: its alert, its wait for the safety test, the
    // shake and its end, when the tremble barriers stand on the road.
    void UpdateEarthquake(float dt);
    // One frame of the meteor shower: its alert, the wait, the flights and the landings.
    void UpdateMeteors(float dt);
    // The meteors in flight, spinning.
    void DrawMeteors();
    int32_t GetDisasterTrigger() const { return m_disasterTrigger; }
    void ArmDisaster() { m_disasterTrigger = 0; }
    LevelRunState& State() { return m_state; }
    const LevelRunState& State() const { return m_state; }
    // Clicks wait while the earthquake shakes or meteors fly.
    bool HoldsOrders() const { return m_state.quakeStep > 0 || m_state.meteorPhase > 0; }
    // The storm's flash shows.
    bool IsFlashing() const { return m_weather == kStorm && m_state.flashTime > 0.0f; }
    // The storm's first strike, 20 to 40 s away (one draw of the game's random numbers).
    void StartStorm();
    // One fixed step of the storm's lightning (nothing in another weather): strikes of 3 to 5
    // flashes, 20 to 40 s apart, each with the sound "lighting".
    void StepLightning();
    // Sets off the earthquake (after its 2 s alert, shaken in 18 steps) or the meteor shower,
    // and disarms the trigger: a disaster comes once per level start.
    void SetOffEarthquake();
    void SetOffMeteors();
    // A landed meteor's short shake of 5 steps; it moves no tremble barrier.
    void ArmImpactShake();
    // One frame of an alert countdown that is 0 or above: it falls by half the seconds, sounds
    // "alert" on passing below each whole number above 0, and becomes -1 below 0.
    static void StepAlert(float& countdown, float seconds);

    // A barrier (in play) that the earthquake brings into play.
    void AddTrembleBarrier(cObject* barrier) { m_tremble.push_back(barrier); }
    const std::vector<cObject*>& GetTrembleBarriers() const { return m_tremble; }
    void ClearMeteors() { m_meteors.clear(); }
    // A barrier (in play) that the shower holds back.
    void HoldBackMeteor(const MeteorRecord& meteor) { m_meteors.push_back(meteor); }
    const std::vector<MeteorRecord>& GetMeteors() const { return m_meteors; }
    std::vector<MeteorRecord>& Meteors() { return m_meteors; }
    // The record of a barrier held back for the shower, or null.
    const MeteorRecord* FindMeteor(const cObject* barrier) const;

    // The road cells' occupants as a safety test found them (kept to spare an allocation each
    // frame while a disaster waits).
    std::vector<cObject*>& OccupantScratch() { return m_occupants; }

private:
    void OnObjectRemoved(cObject* object) override;
    void OnObjectsFreed() override;

    cLevelWidget& m_level;
    LevelRunState m_state;
    int32_t m_weather = 0;
    int32_t m_disasterTrigger = -1;
    std::vector<cObject*> m_tremble;
    std::vector<MeteorRecord> m_meteors;
    std::vector<cObject*> m_occupants;
};
