#pragma once
// What the world tests share: a fake object host that keeps ten layer lists the way the scene
// base does and records what objects ask of the level, a fake game host on a middle layer of its
// own (the application core's sprite batch, the real sprite lookups, a particle system, a stock,
// recorded game events and sounds, the middle layer's random seed), and a fixture with a real
// application core plus atlases made in memory.

#include "world/GameHost.h"
#include "world/Object.h"
#include "world/ObjectHost.h"
#include "world/ParticleSystem.h"

#include "app/Middle.h"

#include "tests/support/GameFixture.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class FakeHost : public cObjectHost {
public:
    int SetObjectLayer(cObject* object, int layer) override;
    int FindObjects(std::vector<cObject*>& out, uint32_t typeMask, int layer) override;
    bool IsEditorMode() const override { return editor; }
    void SafeDelete(cObject* object) override { deleted.push_back(object); }
    bool IsBonusActive(eBonus kind) const override { return static_cast<int>(kind) == bonus; }
    eLevelState GetLevelState() const override { return static_cast<eLevelState>(levelState); }
    const cObject* GetBackground() const override { return background; }
    const cObject* GetBase() const override { return base; }
    void AddFloatingText(const cString& text, const vec2& point) override;
    void AddFireworkEmitter(const vec2& point, float spread, int count, float interval,
                            int soundEvery) override;
    const cObject* GetHoveredObject() const override { return hovered; }
    void GetEditorSelection(EditorSelection& out) const override { out = selection; }
    void RefreshVehicleTargets() override { ++refreshes; }

    // Puts an object on layer 9 the way the scene's factory does.
    template <typename T, typename... Args> T* Add(Args... args) {
        auto object = std::make_unique<T>(this, args...);
        T* raw = object.get();
        layers[kObjectLayers - 1].push_back(raw);
        owned.push_back(std::move(object));
        return raw;
    }

    std::array<std::vector<cObject*>, kObjectLayers> layers;
    std::vector<std::unique_ptr<cObject>> owned;
    std::vector<cObject*> deleted;
    bool editor = false;
    int bonus = 0;
    int levelState = 0;
    const cObject* background = nullptr;
    const cObject* base = nullptr;
    const cObject* hovered = nullptr;
    EditorSelection selection;
    int refreshes = 0;
    struct Text {
        std::string text;
        vec2 point;
    };
    std::vector<Text> texts;
    struct Fireworks {
        vec2 point;
        float spread;
        int count;
        float interval;
        int soundEvery;
    };
    std::vector<Fireworks> fireworks;
};

struct GameEvent {
    cObject* object;
    int32_t code;
    int32_t argument;
    bool operator==(const GameEvent&) const = default;
};

// The game host the world tests install. The stock covers nothing until SetStock gives the
// player one (as the game object's without a current player).
class FakeGame : public cMiddle, public cGameHost {
public:
    FakeGame() { SetGameHost(this); }
    ~FakeGame() override { SetGameHost(nullptr); }

    cPlayerBase* CreatePlayer(const cString&) override { return nullptr; }

    cSpriteBatch* GetSpriteBatch() const override;
    SpriteInfo GetSpriteInfo(const cString& atlas, const cString& area) const override;
    SpriteInfo GetSpriteInfoEx(const cString& area) const override;
    const cUnitSprites* GetUnitSprites() const override { return &m_sprites; }
    cParticleSystem* GetParticles() override { return &m_particles; }
    bool HasResources(const ResourceVector& v) const override;
    bool SpendResources(const ResourceVector& v) override;
    void AddResources(const ResourceVector& v) override;
    ResourceVector GetStock() const override { return m_stock; }
    int32_t GetMoney() const override { return bank; }
    bool IsIntroPending() const override { return introPending; }
    void OnGameEvent(cObject* object, eGameEvent code, int32_t argument) override;
    void PlaySound(eGameSound id) override;

    void TakeSprites() { m_sprites.Take(); }
    cParticleSystem& GetParticleSystem() { return m_particles; }
    void SetStock(const ResourceVector& v) {
        m_player = true;
        m_stock = v;
    }

    int32_t bank = 0;
    bool introPending = false;
    // Where events and sounds are recorded (nowhere while null).
    std::vector<GameEvent>* events = nullptr;
    std::vector<uint32_t>* sounds = nullptr;

private:
    cUnitSprites m_sprites;
    cParticleSystem m_particles;
    bool m_player = false;
    ResourceVector m_stock;
};

class WorldFixture : public GameFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // An atlas with a texture of w x h texels and areas added with Area.
    void Atlas(const char16_t* name, int w, int h);
    // columns x rows frames over the texel rectangle of the last atlas.
    void Area(const char16_t* area, int x, int y, int w, int h, int columns, int rows, float fps);
    // An extended entry with one offset and size per frame.
    void AreaEx(const char16_t* name, const std::vector<TextureFrameEx>& frames, float fps);

    // The batch's vertices queued since the last Reset.
    const Vertex2D* Vertices() const { return garden->GetSpriteBatch()->GetVertices(); }
    int VertexCount() const;
    void ResetBatch() { garden->GetSpriteBatch()->SetRunCount(0); }

    FakeGame* garden = nullptr;
    FakeHost host;

private:
    cString m_atlas;
};
