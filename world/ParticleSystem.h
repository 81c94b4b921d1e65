#pragma once
// cParticleSystem: every particle effect of the game. The game object owns the one instance and
// hands it to scenes and world objects. Effects are made through presets, each of which fills
// one emitter with fixed numbers and appends it to one of nine pools; scenes update the system
// with the elapsed seconds and draw it in three blend passes (2 alpha, 3 and 4 additive), in a
// 2-D pass (Begin2D) whose world-view matrix also orients the next update's particles.
//
// Emitters are owned by their pools. Callers keep a ParticleEmitterRef, never a pointer: the
// reference resolves to null once the emitter has left its pool (finished, or Clear), so world
// objects and scenes may hold it across a scene reset. Randomness comes from two generators of
// the system's own (one for the swirl pool, one for the others), both starting at 0; the
// game's generator is never touched. Main thread only.

#include "world/ParticlePool.h"

#include "app/Vec2.h"

#include "engine/render/Render.h"

#include <array>
#include <cstdint>
#include <memory>

// Which emitter of which pool; resolve it with cParticleSystem::GetEmitter / GetSwirl.
struct ParticleEmitterRef {
    int pool = 0; // 1..9; 0 refers to nothing
    uint64_t serial = 0;
    explicit operator bool() const { return pool != 0; }
    bool operator==(const ParticleEmitterRef&) const = default;
};

// The draw passes of cParticleSystem::Draw.
enum class eParticlePass : int { Alpha = 2, Additive = 3, Trails = 4 };

class cParticleSystem {
public:
    static constexpr int kPools = 9;

    cParticleSystem();
    ~cParticleSystem();
    cParticleSystem(const cParticleSystem&) = delete;
    cParticleSystem& operator=(const cParticleSystem&) = delete;

    // Once when loading ends: the pools' textures "part00".."part07" by name (an unknown name
    // leaves the pool untextured) and the 8 x 4 layout of the three sheet pools.
    void BindTextures();
    // Gives every pool the camera axes of the matrix saved by the last Draw, then updates the
    // pools in the order 1, 3, 2, 4, 5, 6, 7, 8, 9.
    void Update(float seconds);
    // pass 2: pools 1, 4, 8, 7, 9 with alpha blending; pass 3: pools 3, 5, 6 additive; pass 4:
    // pool 2 additive; other passes draw nothing. Pools with nothing built are skipped. Leaves
    // the stage's texture unbound and alpha blending on.
    void Draw(int pass);
    void Draw(eParticlePass pass) { Draw(static_cast<int>(pass)); }
    // Every pool deletes its emitters and frees its slots; the last update's triangles are
    // still drawn until the next update.
    void Clear();

    // Presets. Positions are design units; the caller moves an emitter with MoveEmitter and
    // stops a continuous one with StopEmitter.
    ParticleEmitterRef AddPuff(float size);                        // pool 1; position set by the caller
    ParticleEmitterRef AddDensePuff(float size);                   // pool 1; as AddPuff, five times as dense
    ParticleEmitterRef AddTrail();                                 // pool 2; position set by the caller
    ParticleEmitterRef AddSwirl(float radius, const vec2& centre); // pool 3, rays about the centre
    ParticleEmitterRef AddFire(const vec2& p);                     // pool 4
    ParticleEmitterRef AddRain();                                  // pool 5, over the screen
    ParticleEmitterRef AddSnow();                                  // pool 6, over the screen
    ParticleEmitterRef AddWaterDrops(const vec2& p);               // pool 7
    ParticleEmitterRef AddExplosion(const vec2& p);                // pool 8, one particle, stops itself
    ParticleEmitterRef AddMeteorTrail();                           // pool 9, moved by its owner
    // pool 2: count particles (1 or more) in colour, spread by size about p; stops itself. A
    // count below 1 makes nothing and answers an empty reference.
    ParticleEmitterRef EmitBurst(int count, float size, uint32_t colour, const vec2& p);

    // The live emitter, or null once it left its pool or ref names a swirl (or nothing).
    ParticleEmitter* GetEmitter(const ParticleEmitterRef& ref) const;
    // The live swirl emitter of pool 3, or null.
    SwirlEmitter* GetSwirl(const ParticleEmitterRef& ref) const;
    // Position (a swirl's centre) to p; false when the emitter is gone.
    bool MoveEmitter(const ParticleEmitterRef& ref, const vec2& p);
    // Sets the finished flag; false when the emitter is gone.
    bool StopEmitter(const ParticleEmitterRef& ref);

    // Pool 1..9 (tests, benchmarks).
    const cParticlePoolBase& GetPool(int number) const { return *m_pools[static_cast<size_t>(number - 1)]; }
    const D3DMATRIX& GetSavedMatrix() const { return m_saved; }

private:
    EmitterBase* Resolve(const ParticleEmitterRef& ref) const;
    ParticleEmitterRef Append(int pool, std::unique_ptr<ParticleEmitter> emitter);
    cParticlePool& PointPool(int number) const;

    cParticleRandom m_random;      // point, sheet and streak pools
    cParticleRandom m_swirlRandom; // swirl pool
    D3DMATRIX m_saved{};
    std::array<std::unique_ptr<cParticlePoolBase>, kPools> m_pools;
};
