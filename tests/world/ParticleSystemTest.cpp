// Particle pools and the particle system without a device: the private generators and the
// order of draws, spawn clocks, bursts, capacity, colours, the built geometry of each particle
// kind, emitter references across Clear, and the draw passes' call counts.

#include "world/ParticleSystem.h"

#include "tests/support/LoggedFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const ParticleVec3 kRight{1, 0, 0}, kUp{0, 1, 0};

// A fixed emitter: no randomness left in life and size, spread 0, no motion.
std::unique_ptr<ParticleEmitter> Fixed(float interval, float life, float x = 0, float y = 0) {
    auto e = std::make_unique<ParticleEmitter>();
    e->interval = interval;
    e->lifeMin = e->lifeMax = life;
    e->position = {x, y, 0};
    return e;
}

std::unique_ptr<ParticleEmitter> Burst(int count, float life) {
    auto e = Fixed(1.0f / static_cast<float>(count), life);
    e->flags = kEmitterOneShot;
    e->burstCount = count;
    return e;
}

const cParticlePool& Points(const cParticleSystem& s, int pool) {
    return static_cast<const cParticlePool&>(s.GetPool(pool));
}

TEST(ParticleRandom, StartsAtZeroWithTheGamesFormula) {
    cParticleRandom r;
    EXPECT_EQ(r.NextBits(), 1u);
    EXPECT_EQ(r.NextBits(), 3534u);
    EXPECT_EQ(r.NextBits(), 1015u);
    EXPECT_EQ(r.GetState(), 475628535u);
    EXPECT_EQ(r.Next(), 14284.0f / 32768.0f);
    cParticleRandom s;
    EXPECT_EQ(s.Between(10.0f, 20.0f), 10.0f + 10.0f * (1.0f / 32768.0f));
}

TEST(ParticleSystemSpawn, DrawsInTheDocumentedOrderFromTheirOwnGenerators) {
    cParticleSystem system;
    // A swirl first: its draws must not move the other pools' generator.
    system.AddSwirl(100.0f, {500.0f, 400.0f});
    system.EmitBurst(1, 15.0f, 0xFFFF0000, {100.0f, 200.0f});
    system.Update(0.34f); // one swirl interval

    cParticleRandom expected;
    const float life = expected.Between(2.0f, 4.0f);
    const float size = expected.Between(2.0f, 8.0f);
    const float y = 200.0f + 15.0f * (2.0f * expected.Next() - 1.0f);
    const float x = 100.0f + 15.0f * (2.0f * expected.Next() - 1.0f);
    const float vz = expected.Between(-20.0f, 20.0f);
    const float vy = expected.Between(-20.0f, 20.0f);
    const float vx = expected.Between(-20.0f, 20.0f);
    const Particle& p = Points(system, 2).GetParticle(0);
    EXPECT_EQ(p.life, life);
    EXPECT_EQ(p.initialLife, life);
    EXPECT_EQ(p.size, size);
    EXPECT_EQ(p.position.x, x);
    EXPECT_EQ(p.position.y, y);
    EXPECT_EQ(p.velocity.x, vx);
    EXPECT_EQ(p.velocity.y, vy);
    EXPECT_EQ(p.velocity.z, vz);
    EXPECT_EQ(p.acceleration.y, -15.0f);
    EXPECT_EQ(p.colourStart, 0xFFFF0000u);
    EXPECT_EQ(p.colourEnd, 0xFF000000u);
    const float n = std::sqrt(vx * vx + vy * vy + vz * vz);
    EXPECT_EQ(p.angle, std::atan2(vy / n, vx / n));

    cParticleRandom swirl;
    const auto& rays = static_cast<const cSwirlParticlePool&>(system.GetPool(3));
    const SwirlParticle& ray = rays.GetParticle(0);
    EXPECT_EQ(ray.life, swirl.Between(3.5f, 5.5f));
    EXPECT_EQ(ray.angle, swirl.Next() * 6.2831855f);
    EXPECT_EQ(ray.speed, swirl.Between(-0.0061359233f, 0.0061359233f));
    EXPECT_EQ(ray.length, swirl.Between(50.0f, 100.0f));
    EXPECT_EQ(ray.v, static_cast<float>(swirl.NextBits() % 9u) * 0.125f);
    EXPECT_EQ(ray.size, 15.0f);
}

TEST(ParticlePools, ContinuousClockSpawnsOnWholeIntervalsAndKeepsTheRemainder) {
    cParticleRandom random;
    cParticlePool pool(10, random);
    ParticleEmitter* e = pool.Add(Fixed(0.25f, 100.0f));
    const int live[] = {0, 1, 1, 2, 2, 3};
    const float time[] = {0.125f, 0, 0.125f, 0, 0.125f, 0};
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        pool.Update(0.125f);
        EXPECT_EQ(e->live, live[step]);
        EXPECT_EQ(e->time, time[step]);
    }
    // An interval of 0 never spawns.
    ParticleEmitter* idle = pool.Add(Fixed(0.0f, 1.0f));
    pool.Update(5.0f);
    EXPECT_EQ(idle->live, 0);
}

TEST(ParticlePools, SpawningEmittersTakeFreeSlotsInTurn) {
    cParticleRandom random;
    cParticlePool pool(10, random);
    pool.Add(Burst(3, 5.0f))->position = {1, 0, 0};
    pool.Add(Burst(1, 5.0f))->position = {2, 0, 0};
    pool.Add(Burst(2, 5.0f))->position = {3, 0, 0};
    pool.Update(0.1f);
    const float order[] = {1, 2, 3, 1, 3, 1};
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(pool.GetParticle(slot).position.x, order[slot]) << slot;
    EXPECT_EQ(pool.CountLive(), 6);
    EXPECT_EQ(pool.GetHighWater(), 5);
    EXPECT_EQ(pool.GetBuiltCount(), 0); // built from the next update on
    pool.Update(0.1f);
    EXPECT_EQ(pool.GetBuiltCount(), 6);
    EXPECT_EQ(pool.GetEmitterCount(), 0); // all three bursts finished and left
}

TEST(ParticlePools, AtCapacityContinuousEmittersDropAndBurstsWait) {
    cParticleRandom random;
    cParticlePool pool(4, random);
    ParticleEmitter* stream = pool.Add(Fixed(1.0f, 10.0f));
    pool.Update(3.0f); // three particles
    EXPECT_EQ(stream->live, 3);
    pool.Update(3.0f); // three more asked, one slot free: two dropped
    EXPECT_EQ(stream->live, 4);
    EXPECT_EQ(stream->pending, 0);
    EXPECT_EQ(stream->time, 0.0f);

    ParticleEmitter* burst = pool.Add(Burst(5, 10.0f));
    pool.Update(0.5f); // no free slot: the burst waits
    EXPECT_EQ(burst->live, 0);
    EXPECT_EQ(burst->pending, 5);
    stream->flags |= kEmitterFinished;
    pool.Update(10.0f); // every particle dies; slots free up only after this scan
    EXPECT_EQ(pool.GetParticle(3).size, 0.0f);
    EXPECT_EQ(burst->live, 0);
    pool.Update(0.5f);
    EXPECT_EQ(burst->live, 4);
    EXPECT_EQ(burst->pending, 1);
    EXPECT_FALSE(burst->flags & kEmitterFinished);
    EXPECT_EQ(pool.GetEmitterCount(), 1); // the stopped stream left
}

TEST(ParticlePools, ALongStallAsksForNoMoreThanThePoolHolds) {
    cParticleRandom random;
    cParticlePool pool(4, random);
    ParticleEmitter* rush = pool.Add(Fixed(0.001f, 1.0f));
    pool.Update(1e30f);
    EXPECT_EQ(rush->live, 4);
    EXPECT_GE(rush->time, 0.0f);
    EXPECT_LT(rush->time, 0.001f);
    pool.Update(std::numeric_limits<float>::infinity());
    EXPECT_EQ(rush->time, 0.0f);
}

TEST(ParticleSystemBursts, BurstSpawnsItsCountThenLeaves) {
    cParticleSystem system;
    const ParticleEmitterRef ref = system.EmitBurst(20, 15.0f, 0xFFFFFFFF, {300.0f, 300.0f});
    ASSERT_TRUE(ref);
    system.Update(0.033f);
    ParticleEmitter* e = system.GetEmitter(ref);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->live, 20);
    EXPECT_TRUE(e->flags & kEmitterFinished);
    system.Update(0.033f);
    EXPECT_EQ(system.GetEmitter(ref), nullptr);
    EXPECT_EQ(system.GetPool(2).CountLive(), 20);

    // More than the pool holds: the rest waits for slots.
    const ParticleEmitterRef big = system.EmitBurst(1200, 1.0f, 0xFFFFFFFF, {0, 0});
    system.Update(0.033f);
    EXPECT_EQ(system.GetEmitter(big)->live, 980);
    system.Update(10.0f); // everything dies
    system.Update(0.033f);
    EXPECT_EQ(system.GetEmitter(big)->live, 1200);
    system.Update(0.033f);
    EXPECT_EQ(system.GetEmitter(big), nullptr);

    EXPECT_FALSE(system.EmitBurst(0, 1.0f, 0xFFFFFFFF, {0, 0}));
    EXPECT_EQ(system.GetPool(2).GetEmitterCount(), 0);
}

TEST(ParticleSystemBursts, ExplosionIsOneParticleThatStopsItself) {
    cParticleSystem system;
    const ParticleEmitterRef ref = system.AddExplosion({10.0f, 20.0f});
    system.Update(0.1f);
    system.Update(0.1f);
    EXPECT_EQ(system.GetEmitter(ref), nullptr);
    EXPECT_EQ(system.GetPool(8).CountLive(), 1);
    const Particle& p = Points(system, 8).GetParticle(0);
    EXPECT_EQ(p.position.x, 10.0f);
    EXPECT_EQ(p.position.y, 20.0f);
    EXPECT_EQ(p.initialLife, 1.28f);
}

struct ColourCase {
    float life, initial;
    uint8_t fade;
    uint32_t colour;
};

TEST(ParticleColours, RampAndLifeFade) {
    const ColourCase cases[] = {
        {2.0f, 2.0f, 0, 0x00FFFFFF},  // spawn: the start colour
        {1.0f, 2.0f, 0, 0xFFFFFFFF},  // half its life: the middle colour
        {0.0f, 2.0f, 0, 0x00FFFFFF},  // death: the end colour
        {-0.5f, 2.0f, 0, 0x00FFFFFF}, // past death: clamped, no wrap
        {1.5f, 2.0f, 0, 0x7FFFFFFF},  // between start and middle
        {3.0f, 3.0f, 1, 0xFFFFFFFF},  // life fade: alpha = remaining life clamped
        {0.5f, 3.0f, 1, 0x7FFFFFFF},  {0.0f, 3.0f, 1, 0x00FFFFFF},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.life << " of " << c.initial);
        Particle p;
        p.life = c.life;
        p.initialLife = c.initial;
        p.lifeFade = c.fade;
        p.colourStart = 0x00FFFFFF;
        p.colourMiddle = 0xFFFFFFFF;
        p.colourEnd = 0x00FFFFFF;
        EXPECT_EQ(cParticlePool::ColourOf(p), c.colour);
    }
}

// Shape of what a pool built for one particle spawned by a fixed emitter.
TEST(ParticleShapes, PointSquareOnTheCameraAxes) {
    cParticleRandom random;
    cParticlePool pool(4, random);
    auto e = Fixed(1.0f, 3.0f, 50.0f, 60.0f);
    e->sizeMin = e->sizeMax = 4.0f;
    e->flags = kEmitterOneShot;
    e->burstCount = 1;
    pool.Add(std::move(e));
    pool.SetAxes(kRight, kUp);
    pool.Update(0.1f);
    pool.Update(0.1f);
    ASSERT_EQ(pool.GetBuiltCount(), 1);
    const Vertex2D* v = pool.GetVertices();
    EXPECT_EQ(v[0].x, 46.0f);
    EXPECT_EQ(v[0].y, 56.0f);
    EXPECT_EQ(v[5].x, 54.0f);
    EXPECT_EQ(v[5].y, 64.0f);
    EXPECT_EQ(v[5].u, 1.0f);
    EXPECT_EQ(v[5].v, 1.0f);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);

    // Turned axes turn the square: R = up, U = left.
    pool.SetAxes({0, 1, 0}, {-1, 0, 0});
    pool.Update(0.1f);
    EXPECT_EQ(v[1].x, 54.0f); // corner (h, -h): P + 4 R - 4 U
    EXPECT_EQ(v[1].y, 64.0f);
}

TEST(ParticleShapes, StreakRunsAlongItsMotionAndShrinksInItsLastSecond) {
    struct Case {
        float life;         // at spawn; 0.5 s pass before the streak is built
        ParticleVec3 speed; // fixed velocity
        float along;        // expected length of the streak: h x length x (life left while <= 1)
    };
    const Case cases[] = {
        {1.0f, {0, 0, 0}, 10.0f}, // still: angle 0, along R
        {3.0f, {0, 0, 0}, 20.0f},
        {3.0f, {-105, -330, 0}, 20.0f}, // rain: steeply down and to the left
        {3.0f, {0, 50, 0}, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.life << " " << c.speed.x << "," << c.speed.y);
        cParticleRandom random;
        cStreakParticlePool pool(random);
        auto e = Burst(1, c.life);
        e->sizeMin = e->sizeMax = 2.0f;
        e->length = 10.0f;
        e->velocityMin = e->velocityMax = c.speed;
        pool.Add(std::move(e));
        pool.SetAxes(kRight, kUp);
        pool.Update(0.1f);
        pool.Update(0.5f);
        const Vertex2D* v = pool.GetVertices();
        const float ax = v[2].x - v[0].x, ay = v[2].y - v[0].y; // near edge to far edge
        const float bx = v[1].x - v[0].x, by = v[1].y - v[0].y; // across the near edge
        EXPECT_NEAR(std::hypot(ax, ay), c.along, 1e-3f);
        EXPECT_NEAR(std::hypot(bx, by), 4.0f, 1e-4f);
        EXPECT_NEAR(ax * bx + ay * by, 0.0f, 1e-3f);
        const float n = std::hypot(c.speed.x, c.speed.y);
        const float dx = n > 0 ? c.speed.x / n : 1.0f, dy = n > 0 ? c.speed.y / n : 0.0f;
        EXPECT_NEAR(ax / c.along, dx, 1e-4f);
        EXPECT_NEAR(ay / c.along, dy, 1e-4f);
        EXPECT_EQ(v[2].u, 1.0f);
        EXPECT_EQ(v[1].v, 1.0f);
    }
}

TEST(ParticleShapes, SheetShowsTheCellReachedAtTwentyFivePerSecond) {
    cParticleRandom random;
    cSheetParticlePool pool(random);
    pool.SetLayout(8, 4, 0.125f, 0.25f);
    pool.Add(Burst(1, 2.0f));
    pool.SetAxes(kRight, kUp);
    pool.Update(0.1f);
    pool.Update(1.02f); // frame 25: column 1 of row 3
    const Vertex2D* v = pool.GetVertices();
    EXPECT_EQ(v[0].u, 0.125f);
    EXPECT_EQ(v[0].v, 0.0f);
    EXPECT_EQ(v[5].u, 0.25f);
    EXPECT_EQ(v[5].v, 0.25f);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
}

TEST(ParticleShapes, SwirlRaysFollowTheirCentreAndFade) {
    cParticleSystem system;
    const ParticleEmitterRef ref = system.AddSwirl(100.0f, {500.0f, 400.0f});
    system.Update(0.34f); // one ray
    ASSERT_TRUE(system.MoveEmitter(ref, {100.0f, 50.0f}));
    system.Update(0.01f);
    const auto& rays = static_cast<const cSwirlParticlePool&>(system.GetPool(3));
    EXPECT_EQ(rays.GetParticle(0).centre.x, 100.0f);
    EXPECT_EQ(rays.GetParticle(0).centre.y, 50.0f);
    EXPECT_EQ(system.GetPool(3).GetVertices()[0].colour, 0xFFFFFFFFu);

    // Stopped, the emitter stays while its rays live, then leaves.
    ASSERT_TRUE(system.StopEmitter(ref));
    system.Update(0.01f);
    ASSERT_NE(system.GetSwirl(ref), nullptr);
    EXPECT_EQ(system.GetSwirl(ref)->live, 1);
    system.Update(6.0f); // the ray dies
    system.Update(0.01f);
    EXPECT_EQ(system.GetSwirl(ref), nullptr);
    EXPECT_EQ(system.GetPool(3).CountLive(), 0);
}

TEST(ParticleSystemRefs, ReferencesResolveToNothingAfterClear) {
    cParticleSystem system;
    const ParticleEmitterRef fire = system.AddFire({10.0f, 10.0f});
    const ParticleEmitterRef rays = system.AddSwirl(50.0f, {0.0f, 0.0f});
    ASSERT_NE(system.GetEmitter(fire), nullptr);
    EXPECT_EQ(system.GetSwirl(fire), nullptr); // wrong kind
    EXPECT_EQ(system.GetEmitter(rays), nullptr);
    system.Update(1.0f);
    system.Update(1.0f);
    EXPECT_GT(system.GetPool(4).GetBuiltCount(), 0);

    system.Clear();
    EXPECT_EQ(system.GetEmitter(fire), nullptr);
    EXPECT_EQ(system.GetSwirl(rays), nullptr);
    EXPECT_FALSE(system.MoveEmitter(fire, {1.0f, 1.0f}));
    EXPECT_FALSE(system.StopEmitter(rays));
    EXPECT_EQ(system.GetPool(4).CountLive(), 0);
    EXPECT_EQ(system.GetPool(4).GetHighWater(), 0);
    EXPECT_GT(system.GetPool(4).GetBuiltCount(), 0); // drawn until the next update

    // A new emitter in the same pool is not reached through the old reference.
    const ParticleEmitterRef again = system.AddFire({20.0f, 20.0f});
    EXPECT_EQ(system.GetEmitter(fire), nullptr);
    EXPECT_NE(system.GetEmitter(again), nullptr);
    EXPECT_FALSE(system.GetEmitter(ParticleEmitterRef{}));
    system.Update(0.01f);
    EXPECT_EQ(system.GetPool(4).GetBuiltCount(), 0);
}

TEST(ParticleSystemRefs, PresetsFillTheirPools) {
    cParticleSystem system;
    struct Case {
        ParticleEmitterRef ref;
        int pool;
        float interval;
    };
    const Case cases[] = {
        {system.AddPuff(8.0f), 1, 0.25f},        {system.AddDensePuff(8.0f), 1, 0.05f},
        {system.AddTrail(), 2, 0.022222223f},    {system.AddFire({0, 0}), 4, 0.1f},
        {system.AddRain(), 5, 0.0033333334f},    {system.AddSnow(), 6, 0.0033333334f},
        {system.AddWaterDrops({0, 0}), 7, 0.1f}, {system.AddMeteorTrail(), 9, 0.06666667f},
        {system.AddExplosion({0, 0}), 8, 1.0f},  {system.EmitBurst(4, 1, 0xFFFFFFFF, {0, 0}), 2, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pool);
        EXPECT_EQ(c.ref.pool, c.pool);
        ParticleEmitter* e = system.GetEmitter(c.ref);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->interval, c.interval);
    }
    EXPECT_EQ(system.GetEmitter(cases[0].ref)->spread, 4.0f);
    EXPECT_EQ(system.GetEmitter(cases[4].ref)->length, 60.0f);
    EXPECT_EQ(system.GetSwirl(system.AddSwirl(1, {0, 0}))->flags, static_cast<uint32_t>(kEmitterKeep));
}

// The draw passes without a device: the renderer still counts draws and logs empty ones.
class ParticleDrawCalls : public LoggedFolderTest {
protected:
    ParticleDrawCalls() : LoggedFolderTest("qm_particles") {}
    void SetUp() override {
        LoggedFolderTest::SetUp();
        CreateRender();
        Begin2D(1024, 768, false);
    }
    void TearDown() override {
        DestroyRender();
        LoggedFolderTest::TearDown();
    }
    int Draws(cParticleSystem& system, int pass) {
        GetRender()->BeginFrameStats();
        system.Draw(pass);
        return GetRender()->GetFrameStats().drawCalls;
    }
};

TEST_F(ParticleDrawCalls, EachPassDrawsOnlyItsBuiltPools) {
    cParticleSystem system;
    lines.clear();
    for (int pass : {1, 2, 3, 4, 5})
        EXPECT_EQ(Draws(system, pass), 0) << pass;
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("empty primitive") != std::string::npos;
    }));
    // The saved matrix is the 2-D pass's world-view, whose axes are x and y.
    EXPECT_EQ(system.GetSavedMatrix()._11, 1.0f);
    EXPECT_EQ(system.GetSavedMatrix()._22, 1.0f);

    system.AddFire({100, 100});      // pass 2
    system.AddExplosion({200, 200}); // pass 2
    system.AddRain();                // pass 3
    system.AddTrail();               // pass 4
    system.Update(0.2f);
    system.Update(0.2f);
    EXPECT_EQ(Draws(system, 1), 0);
    EXPECT_EQ(Draws(system, 2), 2);
    EXPECT_EQ(Draws(system, 3), 1);
    EXPECT_EQ(Draws(system, 4), 1);
    GetRender()->BeginFrameStats();
    system.Draw(3);
    EXPECT_EQ(GetRender()->GetFrameStats().triangles, system.GetPool(5).GetBuiltCount() * 2);
}

} // namespace
