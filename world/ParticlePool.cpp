/*
 * Runs particles in pools of a fixed number of slots and turns the live ones into triangle
 * vertices. Update first works out how many particles each emitter owes, then walks the slots
 * once, ageing and building live particles and handing free slots to the waiting emitters. The
 * derived pools supply Spawn, Age and Build for plain squares, sheet frames, streaks and swirls.
 * Vertices are built inside Update from the pool's right and up axes, so an axis change shows only
 * after the next Update. The pool owns its emitters, and swirl particles point back at theirs, so
 * an emitter must be announced through OnEmitterRemoved before it is destroyed.
 */
#include "world/ParticlePool.h"
#include "engine/base/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Below this a velocity has no direction.
constexpr float kTiny = 1.1920929e-7f;

// One counter serves all pools, so a serial names one emitter across them. Counting starts at 1,
// which leaves 0 free to mean no emitter.
uint64_t NextSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

ParticleVec3 Plus(const ParticleVec3& a, const ParticleVec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
ParticleVec3 Sub(const ParticleVec3& a, const ParticleVec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Cuts the fraction off rather than rounding: 127.5 gives 127. The clamp comes first because
// converting a negative or too large float to an integer is undefined.
uint32_t ByteOf(float value) {
    return static_cast<uint32_t>(std::clamp(value, 0.0f, 255.0f));
}

} // namespace

// Six vertices per slot are set aside once, two triangles each, so Update can build every slot
// without growing the buffer.
cParticlePoolBase::cParticlePoolBase(int capacity, cParticleRandom& random)
    : m_random(random), m_capacity(capacity), m_vertices(static_cast<size_t>(capacity) * 6) {}

cParticlePoolBase::~cParticlePoolBase() = default;

// The pool takes ownership. The returned pointer lasts only until Update or Clear drops the
// emitter; a caller that holds on longer should keep the serial and ask FindEmitter, which answers
// null once it is gone.
EmitterBase* cParticlePoolBase::AddEmitter(std::unique_ptr<EmitterBase> emitter) {
    emitter->serial = NextSerial();
    m_emitters.push_back(std::move(emitter));
    return m_emitters.back().get();
}

EmitterBase* cParticlePoolBase::FindEmitter(uint64_t serial) const {
    for (const auto& e : m_emitters) {
        if (e->serial == serial)
            return e.get();
    }
    return nullptr;
}

int cParticlePoolBase::CountLive() const {
    int live = 0;
    for (int i = 0; i < m_capacity; ++i)
        live += IsLive(i) ? 1 : 0;
    return live;
}

// Particles go before emitters, and each emitter is still alive when OnEmitterRemoved sees it. The
// spawn list holds plain pointers into m_emitters, so it must be emptied along with it.
void cParticlePoolBase::Clear() {
    FreeAll();
    for (auto& e : m_emitters)
        OnEmitterRemoved(*e);
    m_emitters.clear();
    m_spawning.clear();
    m_highWater = 0;
}

void cParticlePoolBase::Update(float seconds) {
    // Emitter step.
    m_spawning.clear();
    // The index moves on only when the emitter stays; after an erase the next emitter already sits
    // at i.
    for (size_t i = 0; i < m_emitters.size();) {
        EmitterBase& e = *m_emitters[i];
        if (e.flags & kEmitterFinished) {
            // A finished emitter normally goes at once and its particles live on without it. With
            // kEmitterKeep it stays until its live count reaches zero, so swirl particles can go
            // on following its centre.
            if (!(e.flags & kEmitterKeep) || e.live <= 0) {
                OnEmitterRemoved(e);
                m_emitters.erase(m_emitters.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            ++i; // waits for its particles, spawns nothing
            continue;
        }
        // An interval of zero switches the emitter off, a one-shot included, and also avoids the
        // division below.
        if (e.interval == 0.0f) {
            e.pending = 0;
        } else if (e.flags & kEmitterOneShot) {
            // A burst is loaded only when nothing is pending, so one that found too few free slots
            // resumes with its remainder instead of starting over.
            if (e.pending == 0)
                e.pending = e.burstCount;
        } else {
            // The unused part of the time is carried over, which keeps the rate right for any
            // step. With an interval of 0.25 s and 0.6 s gathered, whole is 2.4: two particles are
            // due and 0.1 s stays.
            e.time += seconds;
            const float whole = e.time / e.interval;
            // Compared as a float before the cast, since a tiny interval could give a quotient too
            // large for an int.
            if (whole < static_cast<float>(m_capacity)) {
                const int n = std::max(static_cast<int>(whole), 0);
                e.pending = n;
                e.time -= static_cast<float>(n) * e.interval;
            } else {
                // More than the pool could take (a long stall): what finds no slot is dropped anyway.
                e.pending = m_capacity;
                e.time = std::fmod(e.time, e.interval);
                // The remainder of an infinite time is not a number and would spoil every later
                // sum, so the clock starts again.
                if (!std::isfinite(e.time))
                    e.time = 0;
            }
        }
        if (e.pending > 0)
            m_spawning.push_back(&e);
        ++i;
    }

    // Slot scan.
    m_built = 0;
    int last = -1;
    size_t cursor = 0;
    for (int slot = 0; slot < m_capacity; ++slot) {
        // A particle that dies in this step is still built, with size zero, so its quad covers no
        // area. Its slot is not refilled during this scan.
        if (IsLive(slot)) {
            Age(slot, seconds);
            // Built quads are packed by m_built, not by slot, so the first m_built * 6 vertices
            // are the ones to draw.
            Build(slot, &m_vertices[static_cast<size_t>(m_built) * 6]);
            ++m_built;
            last = slot;
            continue;
        }
        if (!m_spawning.empty()) {
            EmitterBase& e = *m_spawning[cursor];
            // A new particle is neither aged nor built here; it first appears in the next Update.
            Spawn(slot, e);
            --e.pending;
            // A rain emitter left running for months must not wrap the count.
            if (e.live < std::numeric_limits<int32_t>::max())
                ++e.live;
            // The flag is set once the last particle of the burst is out; the emitter step of a
            // later Update does the removal.
            if ((e.flags & kEmitterOneShot) && e.pending == 0)
                e.flags |= kEmitterFinished;
            // Emitters take turns, so a nearly full pool is shared out. With A owing 2 and B owing
            // 1 the slots go A, B, A: erasing B leaves the cursor past the end, and it returns to
            // the front.
            if (e.pending <= 0) {
                m_spawning.erase(m_spawning.begin() + static_cast<std::ptrdiff_t>(cursor));
                if (cursor >= m_spawning.size())
                    cursor = 0;
            } else {
                cursor = (cursor + 1) % m_spawning.size();
            }
            last = slot;
            continue;
        }
        // Slots beyond the high-water mark were free after the last scan, so with nobody left to
        // spawn the walk can stop. Free slots below the mark must be stepped over, as live ones
        // may follow.
        if (slot >= m_highWater)
            break;
    }
    m_highWater = std::max(last, 0);
    // Continuous emitters drop what found no free slot; bursts wait for the next update.
    for (EmitterBase* e : m_spawning) {
        if (!(e->flags & kEmitterOneShot))
            e->pending = 0;
    }
    m_spawning.clear();
}

ParticleVec3 cParticlePoolBase::OnAxes(float x, float y) const {
    return {x * m_right.x + y * m_up.x, x * m_right.y + y * m_up.y, x * m_right.z + y * m_up.z};
}

void cParticlePoolBase::PutQuad(Vertex2D* out, const ParticleVec3 (&corner)[4], const float (&uv)[4][2],
                                uint32_t colour) {
    // Corners 1 and 2 are the shared diagonal, so callers must pass the corners row by row, not
    // around the outline.
    static constexpr int kOrder[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i) {
        const ParticleVec3& p = corner[kOrder[i]];
        out[i] = {p.x, p.y, p.z, colour, uv[kOrder[i]][0], uv[kOrder[i]][1]};
    }
}

// h is half the side: a particle of size 8 covers 16 by 16.
void cParticlePoolBase::PutSquare(Vertex2D* out, const ParticleVec3& p, float h, uint32_t colour, float u0,
                                  float v0, float u1, float v1) const {
    const ParticleVec3 corner[4] = {Plus(p, OnAxes(-h, -h)), Plus(p, OnAxes(h, -h)), Plus(p, OnAxes(-h, h)),
                                    Plus(p, OnAxes(h, h))};
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    PutQuad(out, corner, uv, colour);
}

// a and b are the ends of the near edge and d carries that edge to the far one. U runs along d, V
// from a to b.
void cParticlePoolBase::PutBand(Vertex2D* out, const ParticleVec3& a, const ParticleVec3& b,
                                const ParticleVec3& d, uint32_t colour, float u0, float u1, float v0,
                                float v1) const {
    const ParticleVec3 corner[4] = {a, b, Plus(a, d), Plus(b, d)};
    const float uv[4][2] = {{u0, v0}, {u0, v1}, {u1, v0}, {u1, v1}};
    PutQuad(out, corner, uv, colour);
}

// Point particles.

cParticlePool::cParticlePool(int capacity, cParticleRandom& random) : cParticleSlots(capacity, random) {}

// Spawn casts the emitter back to ParticleEmitter unchecked, so this pool must hold no other kind.
ParticleEmitter* cParticlePool::Add(std::unique_ptr<ParticleEmitter> emitter) {
    return static_cast<ParticleEmitter*>(AddEmitter(std::move(emitter)));
}

void cParticlePool::Spawn(int slot, EmitterBase& base) {
    const ParticleEmitter& e = static_cast<const ParticleEmitter&>(base);
    Particle& p = m_slots[static_cast<size_t>(slot)];
    p.life = m_random.Between(e.lifeMin, e.lifeMax);
    p.initialLife = p.life;
    p.size = m_random.Between(e.sizeMin, e.sizeMax);
    p.length = e.length;
    p.growth = e.growth;
    p.position = e.position;
    if (e.spread != 0.0f) {
        // Maps a draw of 0..1 to -spread..spread: with spread 10, a draw of 0.75 shifts by 5. The
        // offsets are independent, so the area is a square, and z is not spread.
        p.position.y = e.position.y + e.spread * (2.0f * m_random.Next() - 1.0f);
        p.position.x = e.position.x + e.spread * (2.0f * m_random.Next() - 1.0f);
    }
    p.velocity.z = m_random.Between(e.velocityMin.z, e.velocityMax.z);
    p.velocity.y = m_random.Between(e.velocityMin.y, e.velocityMax.y);
    p.velocity.x = m_random.Between(e.velocityMin.x, e.velocityMax.x);
    p.acceleration = e.acceleration;
    p.lifeFade = e.lifeFade;
    p.colourStart = e.colourStart;
    p.colourMiddle = e.colourMiddle;
    p.colourEnd = e.colourEnd;
    const ParticleVec3& v = p.velocity;
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The heading is taken once at spawn; Age changes the velocity but leaves this angle alone.
    p.angle = length < kTiny ? 0.0f : std::atan2(v.y / length, v.x / length);
}

void cParticlePool::Age(int slot, float s) {
    Particle& p = m_slots[static_cast<size_t>(slot)];
    p.life -= s;
    if (p.life <= 0.0f) {
        p.size = 0.0f;
        return;
    }
    // Velocity changes before position, so the move already uses the new speed. Swapping the two
    // would alter every accelerated path.
    p.velocity.x += p.acceleration.x * s;
    p.velocity.y += p.acceleration.y * s;
    p.velocity.z += p.acceleration.z * s;
    p.position.x += p.velocity.x * s;
    p.position.y += p.velocity.y * s;
    p.position.z += p.velocity.z * s;
    p.size = std::max(p.size + p.growth * s, 0.0f);
}

uint32_t cParticlePool::ColourOf(const Particle& p) {
    // Fading particles ignore the three colours: white, opaque until the last second, then alpha
    // follows the life left. At 0.5 s alpha is 127.
    if (p.lifeFade)
        return 0x00FFFFFFu | (ByteOf(std::clamp(p.life, 0.0f, 1.0f) * 255.0f) << 24);
    // Start colour at spawn, middle at half the life, end at death.
    const float t = p.initialLife > 0.0f ? std::clamp(2.0f * p.life / p.initialLife, 0.0f, 2.0f) : 0.0f;
    uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float s = static_cast<float>((p.colourStart >> shift) & 0xFFu);
        const float m = static_cast<float>((p.colourMiddle >> shift) & 0xFFu);
        const float e = static_cast<float>((p.colourEnd >> shift) & 0xFFu);
        // Blends each byte on its own. With 1.5 s left of 2 s, t is 1.5 and the result is half
        // start, half middle; at t = 1 both branches give the middle colour.
        const float value = t > 1.0f ? (t - 1.0f) * s + (2.0f - t) * m : t * m + (1.0f - t) * e;
        colour |= ByteOf(value) << shift;
    }
    return colour;
}

void cParticlePool::Build(int slot, Vertex2D* out) const {
    const Particle& p = m_slots[static_cast<size_t>(slot)];
    PutSquare(out, p.position, p.size, ColourOf(p), 0.0f, 0.0f, 1.0f, 1.0f);
}

// Sheet particles.

cSheetParticlePool::cSheetParticlePool(cParticleRandom& random) : cParticlePool(1000, random) {}

void cSheetParticlePool::SetLayout(int columns, int rows, float cellWidth, float cellHeight) {
    // At least one column and row, because Build divides by both.
    m_columns = std::max(columns, 1);
    m_rows = std::max(rows, 1);
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
}

void cSheetParticlePool::Build(int slot, Vertex2D* out) const {
    const Particle& p = m_slots[static_cast<size_t>(slot)];
    // 25 cells per second from spawn.
    const float age = std::clamp((p.initialLife - p.life) * 25.0f, 0.0f, 1e9f);
    const int frame = static_cast<int>(age);
    const float u = static_cast<float>(frame % m_columns) / static_cast<float>(m_columns);
    // Rows count down from V = 1. On a 4 by 4 sheet with cells of 0.25, an age of 0.22 s gives
    // frame 5: column 1, row 1, so u = 0.25 and v = 0.5.
    const float v =
        1.0f - (m_cellHeight + static_cast<float>(frame / m_columns) / static_cast<float>(m_rows));
    PutSquare(out, p.position, p.size, 0xFFFFFFFFu, u, v, u + m_cellWidth, v + m_cellHeight);
}

// Streak particles.

cStreakParticlePool::cStreakParticlePool(cParticleRandom& random) : cParticlePool(1000, random) {}

void cStreakParticlePool::Build(int slot, Vertex2D* out) const {
    const Particle& p = m_slots[static_cast<size_t>(slot)];
    const float h = p.size;
    // In its last second the streak shortens towards nothing. Length is a multiple of the half
    // width, so growth in size lengthens the streak too.
    const float length = p.life <= 1.0f ? p.length * p.life : p.length;
    // The ray builder turns clockwise from U, the direction angle counter-clockwise from R:
    // building at pi/2 - angle puts the streak along the motion, not its mirror image about
    // the diagonal (rain falling steeply would otherwise streak almost sideways).
    const float c = std::sin(p.angle), s = std::cos(p.angle);
    const ParticleVec3 across = OnAxes(h * c, -h * s);
    const float far = h * length;
    PutBand(out, Plus(p.position, across), Sub(p.position, across), OnAxes(far * s, far * c), 0xFFFFFFFFu,
            0.0f, 1.0f, 0.0f, 1.0f);
}

// Swirl particles.

cSwirlParticlePool::cSwirlParticlePool(cParticleRandom& random) : cParticleSlots(1000, random) {}

SwirlEmitter* cSwirlParticlePool::Add(std::unique_ptr<SwirlEmitter> emitter) {
    return static_cast<SwirlEmitter*>(AddEmitter(std::move(emitter)));
}

// Particles may outlive their emitter. Clearing the pointer leaves them turning around the last
// centre they copied and keeps Age from touching a deleted emitter.
void cSwirlParticlePool::OnEmitterRemoved(EmitterBase& emitter) {
    for (SwirlParticle& p : m_slots) {
        if (p.emitter == &emitter)
            p.emitter = nullptr;
    }
}

void cSwirlParticlePool::Spawn(int slot, EmitterBase& base) {
    SwirlEmitter& e = static_cast<SwirlEmitter&>(base);
    SwirlParticle& p = m_slots[static_cast<size_t>(slot)];
    p.life = m_random.Between(e.lifeMin, e.lifeMax);
    p.initialLife = p.life;
    p.angle = m_random.Next() * kTwoPi;
    p.speed = m_random.Between(e.speedMin, e.speedMax);
    // Each ray reaches between half the radius and the full radius.
    p.length = m_random.Between(e.radius / 2.0f, e.radius);
    p.size = e.size;
    p.growth = e.growth;
    p.u = 0.0f;
    p.width = 1.0f;
    p.height = 0.125f;
    // Nine rows; the ninth lies outside the texture and shows the first through wrapping.
    p.v = static_cast<float>(m_random.NextBits() % 9u) * 0.125f;
    p.emitter = &e;
    p.centre = e.centre;
}

void cSwirlParticlePool::Age(int slot, float s) {
    SwirlParticle& p = m_slots[static_cast<size_t>(slot)];
    if (p.emitter)
        p.centre = p.emitter->centre;
    p.life -= s;
    if (p.life <= 0.0f) {
        p.size = 0.0f;
        // Pairs with the increment in Update; a kept emitter is released when this count runs out.
        if (p.emitter)
            --p.emitter->live;
        return;
    }
    p.angle += p.speed * s;
    if (p.angle >= kTwoPi)
        p.angle = 0.0f;
    if (p.angle <= 0.0f)
        p.angle = kTwoPi;
    p.size += p.growth * s;
}

// Draws a ray from the centre outwards: angle 0 points along up, and a growing angle turns it
// towards right.
void cSwirlParticlePool::Build(int slot, Vertex2D* out) const {
    const SwirlParticle& p = m_slots[static_cast<size_t>(slot)];
    const float h = p.size;
    const float c = std::cos(p.angle), s = std::sin(p.angle);
    const ParticleVec3 across = OnAxes(h * c, -h * s);
    // Fades to black, not to transparent, over the last quarter second: at 0.125 s left each
    // channel is 127 while alpha stays full.
    const uint32_t grey = ByteOf(std::clamp(4.0f * p.life, 0.0f, 1.0f) * 255.0f);
    const uint32_t colour = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
    PutBand(out, Plus(p.centre, across), Sub(p.centre, across), OnAxes(p.length * s, p.length * c), colour,
            p.u, p.u + p.width, p.v, p.v + p.height);
}
