// The hazards' own state: the meteors' records, the storm's lightning and the alerts.

#include "scenes/level/LevelHazards.h"

#include "scenes/LevelWidget.h"

#include "world/GameCodes.h"
#include "world/GameHost.h"

#include "app/Random.h"
#include "engine/base/Numbers.h"

#include <algorithm>
#include <cmath>

cLevelHazards::cLevelHazards(cLevelWidget& level) : cRemovalWatcher(level), m_level(level) {}

void cLevelHazards::Reset() {
    m_weather = 0;
    m_disasterTrigger = -1;
    m_tremble.clear();
    m_meteors.clear();
    m_state = LevelRunState{};
}

const MeteorRecord* cLevelHazards::FindMeteor(const cObject* barrier) const {
    for (const MeteorRecord& m : m_meteors) {
        if (m.barrier == barrier)
            return &m;
    }
    return nullptr;
}

void cLevelHazards::OnObjectRemoved(cObject* object) {
    m_tremble.erase(std::remove(m_tremble.begin(), m_tremble.end(), object), m_tremble.end());
    std::erase_if(m_meteors, [object](const MeteorRecord& m) { return m.barrier == object; });
}

void cLevelHazards::OnObjectsFreed() {
    m_tremble.clear();
    m_meteors.clear();
}

// Starts a new leg from the current position, so speed must be set first. 1400 units at 700 per
// second give a duration of 2 s.
void MeteorRecord::SetTarget(const vec2& point) {
    from = current;
    to = point;
    elapsed = 0.0f;
    duration = Distance(from, to) / speed;
    // The negated comparison also catches a NaN, which 0 / 0 gives when distance and speed are
    // both zero.
    if (!(duration >= 0.0001f)) {
        duration = 0.0f;
        elapsed = 0.0f;
        current = to;
    }
}

// Elapsed equal to duration marks a finished flight. Arrival copies duration into elapsed, so the
// exact comparison holds and 2 is returned once per flight; a target that SetTarget reached at
// once gives 0 from the start.
int MeteorRecord::Step(float seconds) {
    if (elapsed == duration)
        return 0;
    elapsed += seconds;
    if (!(elapsed < duration)) {
        elapsed = duration;
        current = to;
        return 2;
    }
    current = from + (to - from) * (elapsed / duration);
    return 1;
}

namespace {

// One draw of the game's random numbers as a fraction: the 15-bit value / 32768.
float Unit() {
    return RandomFloat(0.0f, 1.0f);
}

} // namespace

void cLevelHazards::StartStorm() {
    m_state.nextStrike = 20.0f + 20.0f * Unit();
}

void cLevelHazards::StepLightning() {
    if (m_weather != kStorm)
        return;
    LevelRunState& s = m_state;
    if (s.nextStrike > 0.0f) {
        s.nextStrike -= kFixedStep;
    } else {
        const int32_t r = RandomInt(0, 32767);
        // The remainder gives 300 to 500 and the integer division 3 to 5: r = 1000 leaves 196, so
        // 496 / 100 = 4. Five needs a remainder of exactly 200 and is rare.
        s.flashesLeft = (r % 201 + 300) / 100;
        // With no gap left, the first flash starts in this same step.
        s.flashGap = 0.0f;
        s.nextStrike = 20.0f + 20.0f * Unit();
        GameHost().PlaySound(eGameSound::Lighting);
    }
    if (s.flashGap > 0.0f) {
        s.flashGap -= kFixedStep;
    } else if (s.flashesLeft > 0) {
        s.flashTime = 0.12f + 0.05f * Unit();
        --s.flashesLeft;
        // The gap runs from the flash's start and outlasts it, at least 0.2 s against at most 0.17
        // s, so the flash ends before the next begins.
        s.flashGap = 0.2f + 0.05f * Unit();
    }
    s.flashTime = std::max(s.flashTime - kFixedStep, 0.0f);
}

void cLevelHazards::SetOffEarthquake() {
    m_state.shakeOnly = false;
    m_state.quakeStep = -18;
    m_state.shake = vec2{};
    m_disasterTrigger = -1;
    m_state.quakeAlert = 2.0f;
}

void cLevelHazards::SetOffMeteors() {
    m_state.meteorAlert = 2.0f;
    m_state.meteorPhase = -1;
    m_disasterTrigger = -1;
}

void cLevelHazards::ArmImpactShake() {
    m_state.shakeOnly = true;
    m_state.quakeStep = -5;
    m_state.shake = vec2{};
}

void cLevelHazards::StepAlert(float& countdown, float seconds) {
    const float before = countdown;
    // At half speed a countdown from 2.0 lasts 4 s. The sound comes on the first step, as it falls
    // below 2, and again below 1; the test above 0 keeps the end silent.
    countdown -= seconds / 2.0f;
    if (countdown > 0.0f && countdown < std::floor(before))
        GameHost().PlaySound(eGameSound::Alert);
    if (countdown < 0.0f)
        countdown = -1.0f;
}
