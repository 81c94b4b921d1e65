#pragma once
// What the worker, barrier and building tests share: the world fixture with the game events and
// the game sounds that the fake game host records, its particle system, the worker's sprites,
// and routes built by hand the way the level builds them.

#include "tests/world/WorldSupport.h"

#include "world/ParticleSystem.h"
#include "world/curves/NURBS.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

// The game events the fake game host records.
struct RecordingLevel {
    std::vector<GameEvent> events;
};

// The game sounds the fake game host records.
struct RecordingServices {
    std::vector<uint32_t> sounds;
};

// A worker as far as work places care: it answers the worker's type mask.
class FakeWorker : public cObject {
public:
    using cObject::cObject;
    uint32_t GetTypeMask() const override { return OBJ_WORKER; }
};

class UnitsFixture : public WorldFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Every worker animation (59 extended entries) with frames x frames of 32 x 48 pixels,
    // offsets (16, 0), at fps.
    void WorkerSprites(int frames, float fps);
    // The evacuees' and parade walkers' entries ("man013_m0" ... "man021_alert") like the
    // worker's.
    void PeopleSprites(int frames, float fps);
    // The one animation entry again, with its own frame count and rate.
    void WorkerEntry(const char16_t* name, int frames, float fps);
    // A route through the points with parameters 0 .. n as the level gives them.
    static curve_NURBS<vec2> Route(std::initializer_list<vec2> points);

    std::vector<GameEvent>& Events() { return level.events; }
    size_t CountEvents(int32_t code, const cObject* object = nullptr) const;
    size_t CountSounds(uint32_t id) const {
        return static_cast<size_t>(std::count(services.sounds.begin(), services.sounds.end(), id));
    }
    void Forget() {
        level.events.clear();
        services.sounds.clear();
    }

    cParticleSystem& Particles() { return garden->GetParticleSystem(); }

    RecordingLevel level;
    RecordingServices services;
};
