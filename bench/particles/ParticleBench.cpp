// The particle system with all nine pools full, updated at the fixed step and drawn in its three
// passes, against the same quads drawn straight through cSpriteBatch (one Allocate and copy per
// quad, the same textures and blending per pass), 1024 x 768 offscreen, in the same run.
// A round is several short passes of both sides in turn, each side's figure the median of its
// passes (RunRounds); the printed figure is the median of the rounds' ratios of frame times,
// ours / batch, with the lowest and highest (goal: at most 1.15). Also the CPU cost of one update.
//
// Each side's clock stops only once the driver has drawn every frame it was given (glFinish).

#include "world/ParticleSystem.h"

#include "bench/support/BenchDevice.h"
#include "engine/base/Numbers.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <d3d8.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;
const double kSeconds = BenchSeconds(0.1); // per side and pass
constexpr int kRoundPasses = 5;
const int kRounds = BenchRounds(10);
constexpr int kExplosionsPerStep = 40; // keeps the explosion pool full at 1.28 s each

constexpr const char16_t* kTextureNames[] = {u"part00", u"part01", u"part02", u"part03",
                                             u"part04", u"part05", u"part06", u"part07"};

// Pools of each pass and the blend of the pass, as cParticleSystem::Draw has them.
struct Pass {
    int number;
    std::vector<int> pools;
    int destination;
};
const Pass kPasses[] = {
    {2, {1, 4, 8, 7, 9}, D3DBLEND_INVSRCALPHA}, {3, {3, 5, 6}, D3DBLEND_ONE}, {4, {2}, D3DBLEND_ONE}};

// 32 x 32 B, G, R, A: a soft round spot.
void MakeTextures() {
    for (const char16_t* name : kTextureNames) {
        cImage image(1, kImageRgba32, 32, 32);
        uint8_t* p = image.GetLevel(0);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x, p += 4) {
                const float dx = static_cast<float>(x) - 15.5f, dy = static_cast<float>(y) - 15.5f;
                const float a = std::max(0.0f, 1.0f - (dx * dx + dy * dy) / 256.0f);
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(a * 255.0f);
            }
        CreateNamedTexture(name, image);
    }
}

float Uniform(std::mt19937& rng, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// Enough emitters of every preset that each pool stays at its capacity. Their clocks start
// apart, so the slots that a cohort frees are taken again at once.
void FillWithEmitters(cParticleSystem& system) {
    std::mt19937 rng(11);
    auto anywhere = [&] { return vec2(Uniform(rng, 64, kWidth - 64), Uniform(rng, 64, kHeight - 64)); };
    auto stagger = [&](const ParticleEmitterRef& ref) {
        if (EmitterBase* e = system.GetEmitter(ref))
            e->time = Uniform(rng, 0, e->interval);
        else if (EmitterBase* swirl = system.GetSwirl(ref))
            swirl->time = Uniform(rng, 0, swirl->interval);
        return ref;
    };
    for (int i = 0; i < 24; ++i)
        system.MoveEmitter(stagger(system.AddDensePuff(48.0f)), anywhere());
    for (int i = 0; i < 12; ++i)
        system.MoveEmitter(stagger(system.AddTrail()), anywhere());
    for (int i = 0; i < 150; ++i)
        stagger(system.AddSwirl(120.0f, anywhere()));
    for (int i = 0; i < 200; ++i)
        stagger(system.AddFire(anywhere()));
    for (int i = 0; i < 4; ++i) {
        stagger(system.AddRain());
        stagger(system.AddSnow());
    }
    for (int i = 0; i < 60; ++i)
        stagger(system.AddWaterDrops(anywhere()));
    for (int i = 0; i < 90; ++i)
        system.MoveEmitter(stagger(system.AddMeteorTrail()), anywhere());
}

void Step(cParticleSystem& system, std::mt19937& rng) {
    for (int i = 0; i < kExplosionsPerStep; ++i)
        system.AddExplosion({Uniform(rng, 0, kWidth), Uniform(rng, 0, kHeight)});
    system.Update(kFixedStep);
}

// The device with the 2-D pass of a frame around it.
struct Device : BenchDevice {
    void BeginFrame() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
        device->BeginScene();
        Begin2D(kWidth, kHeight, false);
    }

    void EndFrame() {
        End2D();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
};

// What the pools built, per pool: the peer's quads.
struct Snapshot {
    std::vector<std::vector<Vertex2D>> vertices; // index pool - 1
    std::vector<TextureHandle> textures;
};

Snapshot Take(const cParticleSystem& system) {
    Snapshot s;
    for (int n = 1; n <= cParticleSystem::kPools; ++n) {
        const cParticlePoolBase& pool = system.GetPool(n);
        const Vertex2D* v = pool.GetVertices();
        s.vertices.emplace_back(v, v + pool.GetBuiltCount() * 6);
        s.textures.push_back(pool.texture);
    }
    return s;
}

double OursSeconds(Device& d, cParticleSystem& system, std::mt19937& rng) {
    return SecondsPerFrame(
        [&] {
            Step(system, rng);
            d.BeginFrame();
            for (const Pass& pass : kPasses)
                system.Draw(pass.number);
            d.EndFrame();
        },
        kSeconds, 1);
}

double BatchSeconds(Device& d, cSpriteBatch& batch, const Snapshot& s) {
    return SecondsPerFrame(
        [&] {
            d.BeginFrame();
            GetRender()->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
            for (const Pass& pass : kPasses) {
                GetRender()->SetBlend(D3DBLEND_SRCALPHA, pass.destination);
                batch.SetRunCount(0);
                for (int n : pass.pools) {
                    const std::vector<Vertex2D>& v = s.vertices[static_cast<size_t>(n - 1)];
                    const TextureHandle& texture = s.textures[static_cast<size_t>(n - 1)];
                    for (size_t q = 0; q < v.size(); q += 6) {
                        if (Vertex2D* out = batch.Allocate(6, texture))
                            std::memcpy(static_cast<void*>(out), &v[q], 6 * sizeof(Vertex2D));
                    }
                }
                batch.Flush();
            }
            batch.SetRunCount(0);
            d.EndFrame();
        },
        kSeconds, 1);
}

void BM_ParticleUpdate(benchmark::State& state) {
    MakeTextures();
    cParticleSystem system;
    system.BindTextures();
    FillWithEmitters(system);
    std::mt19937 rng(3);
    for (int i = 0; i < 200; ++i)
        Step(system, rng);
    for (auto _ : state) {
        Step(system, rng);
        benchmark::DoNotOptimize(system.GetPool(1).GetVertices());
    }
    GetTextureRegistry().clear();
}
BENCHMARK(BM_ParticleUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!StartBenchmarks(argc, argv))
        return 1;
    Device device;
    if (!device.Open("particles", kWidth, kHeight)) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    MakeTextures();
    cParticleSystem system;
    system.BindTextures();
    FillWithEmitters(system);
    std::mt19937 rng(5);
    // Warm up until every pool is full; one draw first gives the update its 2-D axes.
    device.BeginFrame();
    system.Draw(2);
    device.EndFrame();
    for (int i = 0; i < 300; ++i)
        Step(system, rng);
    int particles = 0;
    std::printf("pools live / capacity:");
    for (int n = 1; n <= cParticleSystem::kPools; ++n) {
        const cParticlePoolBase& pool = system.GetPool(n);
        particles += pool.GetBuiltCount();
        std::printf(" %d/%d", pool.CountLive(), pool.GetCapacity());
    }
    std::printf("\n");
    const Snapshot snapshot = Take(system);
    cSpriteBatch batch;

    const std::vector<Side> sides = {{"particles", [&] { return OursSeconds(device, system, rng); }},
                                     {"batch", [&] { return BatchSeconds(device, batch, snapshot); }}};
    std::vector<std::vector<double>> t;
    if (!RunRounds(kRounds, sides, t, kRoundPasses))
        return 1;
    Ratios ratios;
    for (int round = 0; round < kRounds; ++round) {
        const size_t i = static_cast<size_t>(round);
        ratios.Add(t[0][i], t[1][i]);
        std::printf("round %d: particles %.3f ms, batch %.3f ms per frame\n", round + 1, t[0][i] * 1e3,
                    t[1][i] * 1e3);
    }
    std::printf("%d particles in 9 pools, %dx%d:\n", particles, kWidth, kHeight);
    PrintRatios("frame time particle system / cSpriteBatch", ratios, "<= 1.15");
    device.Close();
    SDL_Quit();
    return 0;
}
