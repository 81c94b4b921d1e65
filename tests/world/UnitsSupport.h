#pragma once
// What the worker, barrier and building tests share: the world fixture with a level link of the
// test's own behind the game object (it records the game events that cGarden::OnGameEvent
// forwards), unit services that record the game sounds, the game object's particle system,
// the worker's sprites, and routes built by hand the way the level builds them.

#include "tests/world/WorldSupport.h"

#include "world/UnitServices.h"
#include "world/curves/NURBS.h"

#include "game/ParticleSystem.h"
#include "game/SceneLinks.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

struct GameEvent {
    cObject* object;
    int32_t code;
    int32_t argument;
    bool operator==(const GameEvent&) const = default;
};

class RecordingLevel : public cLevelSceneLink {
public:
    oxa::cWidget* GetWidget() override { return nullptr; }
    void Clear() override {}
    bool LoadProgress(cBitStream&) override { return true; }
    void SaveProgress(cBitStream&, uint32_t) override {}
    void NewLevel() override {}
    void LoadLevel(cBitStream&) override {}
    void SaveLevel(cBitStream&) override {}
    void QueueEvent(cObject* object, int32_t code, int32_t argument) override {
        events.push_back({object, code, argument});
    }
    void RefreshVehicleItems() override {}

    std::vector<GameEvent> events;
};

// Records the game sounds; events and particles take the game object's own road.
class RecordingServices : public cUnitServices {
public:
    void PlaySound(uint32_t id) override { sounds.push_back(id); }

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
