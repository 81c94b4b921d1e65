// The level's effect lists at work: 200 floating texts, 50 flyers of eight trail points and 40
// firework bursts, updated at the fixed step and drawn, against the same texts and quads drawn
// straight through cSpriteBatch (DrawPlainText, DrawQuad) in the same passes, 1024 x 768
// offscreen, in the same run. The lists are topped up every step (texts, flyers and bursts
// that end are made again), so both sides draw the same number every frame. The flyers trail
// no particles here: the particle system has its own benchmark.
// A round is several short passes of both sides in turn, each side's figure the median of its
// passes (RunRounds); the printed figure is the median of the rounds' ratios of frame times,
// ours / batch, with the lowest and highest (goal: at most 1.15).

#include "scenes/level/LevelEffects.h"

#include "world/GameHost.h"

#include "app/TextureInfo.h"
#include "bench/support/BenchDevice.h"
#include "engine/base/Numbers.h"
#include "engine/io/Image.h"
#include "engine/render/SpriteBatch.h"

#include "tests/support/TestFont.h"

#include <SDL.h>
#include <d3d8.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;
const double kSeconds = BenchSeconds(0.1); // per side and pass
constexpr int kRoundPasses = 5;
const int kRounds = BenchRounds(10);
constexpr size_t kTexts = 200, kFlyers = 50, kTrailPoints = 8, kBursts = 40;

// The sprites the lists look up; no particle system.
class cBenchHost : public cGameHost {
public:
    SpriteInfo GetSpriteInfo(const cString& atlas, const cString& area) const override {
        return ::GetSpriteInfo(atlas, area);
    }
};

// An atlas of `frames` 64 x 64 frames of a soft spot.
void MakeAtlas(const char16_t* name, int frames, float fps) {
    const int w = 64 * frames;
    cImage image(1, kImageRgba32, w, 64);
    uint8_t* p = image.GetLevel(0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < w; ++x, p += 4) {
            const float dx = static_cast<float>(x % 64) - 31.5f, dy = static_cast<float>(y) - 31.5f;
            const float a = std::max(0.0f, 1.0f - (dx * dx + dy * dy) / 1024.0f);
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(a * 255.0f);
        }
    CreateNamedTexture(name, image);
    CreateTextureInfo(cString(name))->AddNode(cString(u"base"), 0, 0, w, 64, frames, 1, fps);
}

struct Device : BenchDevice {
    void BeginFrame() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
        device->BeginScene();
        Begin2D(kWidth, kHeight, false);
        GetRender()->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    }
    void EndFrame() {
        End2D();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
};

float Uniform(std::mt19937& rng, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// Our side: the three lists, kept full.
struct Effects {
    cFloatingTexts texts;
    cFireworks fireworks;
    cFlyerList flyers{false};
    std::mt19937 rng{7};

    vec2 Anywhere() { return {Uniform(rng, 64, kWidth - 64), Uniform(rng, 64, kHeight - 64)}; }
    void TopUp() {
        while (texts.Texts().size() < kTexts)
            texts.Add(cString(u"25 wood 10 food"), Anywhere());
        // Bounded: a missing sprite adds no burst.
        for (size_t i = fireworks.Bursts().size(); i < kBursts; ++i)
            fireworks.AddBurst(cString(u"firework"), cString(u"base"), Anywhere());
        while (flyers.Size() < kFlyers) {
            Flyer& f = flyers.AddFlyer(cString(u"cup"), cString(u"base"), 0.05f);
            f.trail.resize(kTrailPoints);
            for (int i = 0; i < 4; ++i)
                f.path.AddPoint(Anywhere(), Uniform(rng, 0.5f, 1.0f) * static_cast<float>(i + 1));
        }
    }
    void Step() {
        TopUp();
        texts.Update(kFixedStep);
        flyers.Update(kFixedStep);
        fireworks.Update(kFixedStep);
        TopUp();
    }
    void Draw(cSpriteBatch& batch) const {
        fireworks.Draw(batch);
        texts.Draw(batch);
        batch.SetRunCount(0);
        flyers.Draw(batch);
        batch.Flush();
    }
};

// The peer: what one frame of ours draws, as plain texts and quads.
struct Quad {
    TextureHandle texture;
    QuadRect dest, uv;
    uint32_t colour;
};
struct Snapshot {
    std::vector<Quad> bursts, flyers;
    std::vector<cFloatingTexts::Text> texts;
};

Snapshot Take(const Effects& e) {
    Snapshot s;
    for (const cFireworks::Burst& b : e.fireworks.Bursts()) {
        const FrameRect* f = b.sprite.Frame(0);
        s.bursts.push_back({b.sprite.texture, {b.x, b.y, b.w, b.h}, {f->u, f->v, f->w, f->h}, 0xFFFFFFFFu});
    }
    s.texts = e.texts.Texts();
    for (size_t k = 0; k < e.flyers.Size(); ++k) {
        const Flyer& fl = e.flyers.At(k);
        const FrameRect* f = fl.sprite.Frame(fl.frame);
        const float w = fl.sprite.frameWidth, h = fl.sprite.frameHeight;
        for (size_t i = fl.trail.size(); i-- > 0;)
            s.flyers.push_back({fl.sprite.texture,
                                {fl.trail[i].x - w / 2, fl.trail[i].y - h / 2, w, h},
                                {f->u, f->v, f->w, f->h},
                                0x80FFFFFFu});
    }
    return s;
}

void DrawQuads(cSpriteBatch& batch, const std::vector<Quad>& quads) {
    batch.SetRunCount(0);
    for (const Quad& q : quads)
        DrawQuad(batch, q.texture, q.dest, q.uv, q.colour);
    batch.Flush();
}

double OursSeconds(Device& d, cSpriteBatch& batch, Effects& e) {
    return SecondsPerFrame(
        [&] {
            e.Step();
            d.BeginFrame();
            e.Draw(batch);
            d.EndFrame();
        },
        kSeconds, 1);
}

double BatchSeconds(Device& d, cSpriteBatch& batch, const Snapshot& s, const oxa::cFont* font) {
    return SecondsPerFrame(
        [&] {
            d.BeginFrame();
            DrawQuads(batch, s.bursts);
            batch.SetRunCount(0);
            for (const cFloatingTexts::Text& t : s.texts)
                DrawPlainText(batch, font, t.text, t.position.x, t.position.y, t.colour);
            batch.Flush();
            DrawQuads(batch, s.flyers);
            d.EndFrame();
        },
        kSeconds, 1);
}

// The CPU cost of a step of the floating texts alone (they need no device).
void BM_FloatingTextsStep(benchmark::State& state) {
    MakeTestFont(u"tmpCalibriBold20", 20, 10);
    cFloatingTexts texts;
    for (auto _ : state) {
        while (texts.Texts().size() < kTexts)
            texts.Add(cString(u"25 wood 10 food"), {512.0f, 384.0f});
        texts.Update(kFixedStep);
        benchmark::DoNotOptimize(texts.Texts().data());
    }
}
BENCHMARK(BM_FloatingTextsStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!StartBenchmarks(argc, argv))
        return 1;
    Device device;
    if (!device.Open("effects", kWidth, kHeight)) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    cBenchHost host;
    SetGameHost(&host);
    MakeAtlas(u"firework", 8, 16.0f);
    MakeAtlas(u"cup", 2, 10.0f);
    MakeTestFont(u"tmpCalibriBold20", 20, 10);
    const FontHandle font = FindFont(cString(u"tmpCalibriBold20"));
    Effects effects;
    for (int i = 0; i < 100; ++i)
        effects.Step();
    const Snapshot snapshot = Take(effects);
    std::printf("%zu texts, %zu flyers of %zu points, %zu bursts\n", effects.texts.Texts().size(),
                effects.flyers.Size(), kTrailPoints, effects.fireworks.Bursts().size());
    cSpriteBatch batch;
    const std::vector<Side> sides = {
        {"effects", [&] { return OursSeconds(device, batch, effects); }},
        {"batch", [&] { return BatchSeconds(device, batch, snapshot, font.get()); }}};
    std::vector<std::vector<double>> t;
    if (!RunRounds(kRounds, sides, t, kRoundPasses))
        return 1;
    Ratios ratios;
    for (int round = 0; round < kRounds; ++round) {
        const size_t i = static_cast<size_t>(round);
        ratios.Add(t[0][i], t[1][i]);
        std::printf("round %d: effects %.3f ms, batch %.3f ms per frame\n", round + 1, t[0][i] * 1e3,
                    t[1][i] * 1e3);
    }
    PrintRatios("frame time effect lists / cSpriteBatch", ratios, "<= 1.15");
    effects.flyers.Clear();
    SetGameHost(nullptr);
    GetTextureRegistry().clear();
    device.Close();
    SDL_Quit();
    return 0;
}
