#pragma once
// Particle pools of cParticleSystem. A pool owns its emitters, a fixed number of particle slots
// and the vertex array it rebuilds on every update (six 2-D batch vertices per live particle,
// two triangles). Pools differ in how a particle looks: cParticlePool draws camera-facing
// squares over the whole texture, cSheetParticlePool squares showing one cell of a sprite
// sheet, cStreakParticlePool streaks along the motion, cSwirlParticlePool rays turning about
// their emitter's centre.
//
// Update order inside a pool: the emitter step (finished emitters leave, the others compute
// how many particles they spawn), then one scan over the slots that ages, moves and builds
// the live particles and fills free slots from the spawning emitters in round-robin order.
// Units: seconds, design units, radians. Main thread only.

#include "app/Random.h"
#include "engine/render/SpriteBatch.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// A generator of the particle system's own, with the game's formula (app/Random.h) over a
// state of its own that starts at 0; the game's seed is never touched.
class cParticleRandom {
public:
    // 15 random bits.
    uint32_t NextBits() { return static_cast<uint32_t>(RandomIntFrom(m_state, 0, 0x7FFF)); }
    // In [0, 1).
    float Next() { return RandomFloatFrom(m_state, 0.0f, 1.0f); }
    // a + (b - a) x r.
    float Between(float a, float b) { return RandomFloatFrom(m_state, a, b); }
    uint32_t GetState() const { return m_state; }

private:
    uint32_t m_state = 0;
};

struct ParticleVec3 {
    float x = 0, y = 0, z = 0;
};

// Flags of an emitter.
enum : uint32_t {
    kEmitterFinished = 0x1, // leaves its pool at the next update
    kEmitterKeep = 0x2,     // ... but only once its particles are gone (swirls)
    kEmitterOneShot = 0x4,  // spawns burstCount particles, then finishes by itself
};

// What every emitter has: the spawn clock and counters.
struct EmitterBase {
    virtual ~EmitterBase() = default;
    float time = 0;         // accumulated seconds not yet spent on particles
    uint32_t flags = 0;     // kEmitter* bits
    int32_t pending = 0;    // particles to spawn in this update
    int32_t live = 0;       // spawned (swirl pool: spawned and not yet dead)
    float interval = 0;     // seconds per particle; 0 never spawns
    int32_t burstCount = 0; // one-shot emitters: particles to spawn in all
    uint64_t serial = 0;    // unique for the run; emitter handles check it
};

// The emitter of the point, sheet and streak pools.
struct ParticleEmitter : EmitterBase {
    ParticleVec3 position;
    float spread = 0; // spawn offset range in x and in y
    float lifeMin = 1, lifeMax = 2;
    float sizeMin = 1, sizeMax = 1; // half the side of the square
    float length = 1;               // streaks
    float growth = 0;               // size per second
    ParticleVec3 velocityMin, velocityMax;
    ParticleVec3 acceleration;
    uint8_t lifeFade = 1; // 1: white, alpha = remaining life; 0: the colour ramp
    uint32_t colourStart = 0xFFFFFFFF, colourMiddle = 0xFFFFFFFF, colourEnd = 0xFFFFFFFF;
};

struct SwirlEmitter : EmitterBase {
    ParticleVec3 centre;
    float radius = 0;
    float size = 0; // half-width of a ray
    float growth = 0;
    float speedMin = 0, speedMax = 0; // radians per second
    float lifeMin = 0, lifeMax = 0;
};

struct Particle {
    float life = 0; // remaining seconds; 0 or less: the slot is free
    ParticleVec3 position;
    float initialLife = 0;
    float size = 0;
    float length = 1;
    float growth = 0;
    ParticleVec3 velocity;
    ParticleVec3 acceleration;
    uint8_t lifeFade = 1;
    uint32_t colourStart = 0, colourMiddle = 0, colourEnd = 0;
    float angle = 0; // direction of the velocity
};

struct SwirlParticle {
    float life = 0;
    ParticleVec3 centre;
    SwirlEmitter* emitter = nullptr; // null once its emitter left the pool
    float initialLife = 0;
    float angle = 0;
    float speed = 0;
    float length = 0; // of the ray
    float size = 0;
    float growth = 0;
    float u = 0, v = 0, width = 1, height = 0.125f;
};

class cParticlePoolBase {
public:
    cParticlePoolBase(int capacity, cParticleRandom& random);
    virtual ~cParticlePoolBase();
    cParticlePoolBase(const cParticlePoolBase&) = delete;
    cParticlePoolBase& operator=(const cParticlePoolBase&) = delete;

    // The camera axes R and U: the corners of a particle are its position plus multiples of them.
    void SetAxes(const ParticleVec3& right, const ParticleVec3& up) {
        m_right = right;
        m_up = up;
    }
    void Update(float seconds);
    // Deletes every emitter and frees every slot; what the last update built stays drawable.
    void Clear();
    // The emitter with that serial, or null when it has left the pool.
    EmitterBase* FindEmitter(uint64_t serial) const;

    int GetCapacity() const { return m_capacity; }
    int GetBuiltCount() const { return m_built; }
    const Vertex2D* GetVertices() const { return m_vertices.data(); }
    int GetHighWater() const { return m_highWater; }
    int GetEmitterCount() const { return static_cast<int>(m_emitters.size()); }
    int CountLive() const;

    TextureHandle texture;

protected:
    // Takes ownership and gives the emitter its serial; it spawns from the next update on.
    EmitterBase* AddEmitter(std::unique_ptr<EmitterBase> emitter);

    virtual bool IsLive(int slot) const = 0;
    // Ages the live particle in slot by seconds and moves it; a particle whose life ran out
    // gets size 0.
    virtual void Age(int slot, float seconds) = 0;
    virtual void Build(int slot, Vertex2D* out) const = 0;
    virtual void Spawn(int slot, EmitterBase& emitter) = 0;
    virtual void FreeAll() = 0;
    // Before an emitter is deleted.
    virtual void OnEmitterRemoved(EmitterBase&) {}

    // Two triangles (c0, c1, c2) and (c2, c1, c3), each corner with its texture coordinate.
    static void PutQuad(Vertex2D* out, const ParticleVec3 (&corner)[4], const float (&uv)[4][2],
                        uint32_t colour);
    // The square of half-side h about p on the camera axes, as two triangles.
    void PutSquare(Vertex2D* out, const ParticleVec3& p, float h, uint32_t colour, float u0, float v0,
                   float u1, float v1) const;
    // Two triangles over the edge a..b moved by d: u runs u0..u1 from the edge along d, v v0..v1
    // from a to b.
    void PutBand(Vertex2D* out, const ParticleVec3& a, const ParticleVec3& b, const ParticleVec3& d,
                 uint32_t colour, float u0, float u1, float v0, float v1) const;
    // x R + y U.
    ParticleVec3 OnAxes(float x, float y) const;

    cParticleRandom& m_random;
    ParticleVec3 m_right, m_up;

private:
    int m_capacity;
    std::vector<std::unique_ptr<EmitterBase>> m_emitters;
    std::vector<EmitterBase*> m_spawning; // round-robin list of one update
    std::vector<Vertex2D> m_vertices;
    int m_built = 0;
    int m_highWater = 0;
};

// Slot storage shared by the pool kinds: a slot is free while its particle's life is 0 or less.
template <class P> class cParticleSlots : public cParticlePoolBase {
public:
    cParticleSlots(int capacity, cParticleRandom& random)
        : cParticlePoolBase(capacity, random), m_slots(static_cast<size_t>(capacity)) {}
    const P& GetParticle(int slot) const { return m_slots[static_cast<size_t>(slot)]; }

protected:
    bool IsLive(int slot) const override { return m_slots[static_cast<size_t>(slot)].life > 0.0f; }
    void FreeAll() override { std::fill(m_slots.begin(), m_slots.end(), P{}); }

    std::vector<P> m_slots;
};

// Camera-facing squares over the whole texture, coloured by life fade or the colour ramp.
class cParticlePool : public cParticleSlots<Particle> {
public:
    cParticlePool(int capacity, cParticleRandom& random);
    ParticleEmitter* Add(std::unique_ptr<ParticleEmitter> emitter);
    // The colour of a point particle.
    static uint32_t ColourOf(const Particle& p);

protected:
    void Age(int slot, float seconds) override;
    void Build(int slot, Vertex2D* out) const override;
    void Spawn(int slot, EmitterBase& emitter) override;
};

// Squares in opaque white showing the cell of the sheet reached at 25 cells per second.
class cSheetParticlePool : public cParticlePool {
public:
    explicit cSheetParticlePool(cParticleRandom& random);
    void SetLayout(int columns, int rows, float cellWidth, float cellHeight);

protected:
    void Build(int slot, Vertex2D* out) const override;

private:
    int m_columns = 1, m_rows = 1;
    float m_cellWidth = 1, m_cellHeight = 1;
};

// Streaks in opaque white, shrinking over the last second of their life.
class cStreakParticlePool : public cParticlePool {
public:
    explicit cStreakParticlePool(cParticleRandom& random);

protected:
    void Build(int slot, Vertex2D* out) const override;
};

// Rays about their emitter's centre, grey fading over the last quarter second (additive pass).
class cSwirlParticlePool : public cParticleSlots<SwirlParticle> {
public:
    explicit cSwirlParticlePool(cParticleRandom& random);
    SwirlEmitter* Add(std::unique_ptr<SwirlEmitter> emitter);

protected:
    void Age(int slot, float seconds) override;
    void Build(int slot, Vertex2D* out) const override;
    void Spawn(int slot, EmitterBase& emitter) override;
    void OnEmitterRemoved(EmitterBase& emitter) override;
};
