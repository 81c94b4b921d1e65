// The particle system's draw passes on a real offscreen device, read back as pixels: the alpha
// pass covers, the additive pass adds to what is below, and Clear keeps the last update's
// triangles on screen until the next update.

#include "world/ParticleSystem.h"

#include "tests/support/DeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int kWidth = 128, kHeight = 64;
constexpr uint32_t kBackground = 0xFF202020;

class ParticleDraw : public DeviceFixture {
protected:
    void SetUp() override {
        OpenDevice(kWidth, kHeight);
        for (const char16_t* name :
             {u"part00", u"part01", u"part02", u"part03", u"part04", u"part05", u"part06", u"part07"}) {
            cImage white(1, kImageRgba32, 8, 8);
            std::memset(white.GetLevel(0), 255, white.GetLevelSize(0));
            CreateNamedTexture(name, white);
        }
        system.BindTextures();
    }

    void Frame() {
        BeginFrame(kBackground);
        Begin2D(kWidth, kHeight, false);
        for (int pass : {2, 3, 4})
            system.Draw(pass);
        End2D();
        Present();
    }

    void ExpectNear(const Rgba& got, const Rgba& want) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[c], 2) << "channel " << c;
    }

    cParticleSystem system;
};

TEST_F(ParticleDraw, AlphaCoversAdditiveAddsAndClearKeepsTheLastBuild) {
    Frame(); // nothing built yet; saves the 2-D view whose axes orient the particles
    system.AddExplosion({20.0f, 32.0f});                    // sheet pool, alpha pass, opaque white
    system.EmitBurst(1, 0.0f, 0xFF400000, {100.0f, 32.0f}); // trail pool, additive pass
    system.Update(0.01f);
    system.Update(0.01f);
    Frame();
    ExpectNear(At(20, 32), {255, 255, 255});
    ExpectNear(At(100, 32), {0x60, 0x20, 0x20}); // red added to the grey below
    ExpectNear(At(70, 60), {0x20, 0x20, 0x20});
    EXPECT_EQ(GetRender()->GetStage(0).texture, nullptr);

    system.Clear();
    Frame();
    ExpectNear(At(20, 32), {255, 255, 255});
    system.Update(0.01f);
    Frame();
    ExpectNear(At(20, 32), {0x20, 0x20, 0x20});
    ExpectNear(At(100, 32), {0x20, 0x20, 0x20});
}

TEST_F(ParticleDraw, RampedPuffIsInvisibleAtSpawnAndOpaqueAtHalfLife) {
    Frame();
    const ParticleEmitterRef puff = system.AddPuff(64.0f);
    ASSERT_TRUE(system.MoveEmitter(puff, {64.0f, 32.0f}));
    system.Update(0.25f); // one particle
    system.StopEmitter(puff);
    const auto& pool = static_cast<const cParticlePool&>(system.GetPool(1));
    const Particle& p = pool.GetParticle(0);
    const float x = p.position.x, y = p.position.y;
    system.Update(1e-4f);
    Frame();
    ExpectNear(At(static_cast<int>(x), static_cast<int>(y)), {0x20, 0x20, 0x20});
    // Half its life later it is the middle colour, opaque white.
    system.Update(p.initialLife / 2.0f - 1e-4f);
    Frame();
    const int px = static_cast<int>(pool.GetParticle(0).position.x);
    const int py = static_cast<int>(pool.GetParticle(0).position.y);
    ASSERT_GE(pool.GetParticle(0).size, 2.0f);
    ExpectNear(At(px, py), {255, 255, 255});
}

} // namespace
