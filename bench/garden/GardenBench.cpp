// The garden's frame: 21 items, 31 scenery objects (the ground in two halves, the cloud and 28
// swaying trees), the highlight round the hovered item and a full swirl pool (the scene's swirl
// and as many more as fill it), stepped at the fixed step and drawn
// (cAchieveWidget::TickGame and DrawGame), against the same quads and triangles drawn straight
// through cSpriteBatch in the same passes, 1024 x 768 offscreen, in the same run. The peer's
// vertices are what the scene's objects, its highlight and the swirl pool produced after the
// warm-up, copied into the batch run by run.
// A round is several short passes of both sides in turn, each side's figure the median of its
// passes (RunRounds); the printed figure is the median of the rounds' ratios of frame times,
// garden / batch, with the lowest and highest (goal: at most 1.2).

#include "scenes/AchieveWidget.h"

#include "world/Achieve.h"
#include "world/Decor.h"
#include "world/GameHost.h"
#include "world/ParticleSystem.h"

#include "app/TextureInfo.h"
#include "bench/support/BenchDevice.h"
#include "engine/base/Format.h"
#include "engine/io/Image.h"
#include "engine/render/SpriteBatch.h"

#include <SDL.h>
#include <d3d8.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 768;
const double kSeconds = BenchSeconds(0.1); // per side and pass
constexpr int kRoundPasses = 5;
const int kRounds = BenchRounds(10);
constexpr int kItems = 21, kTrees = 28;

class cBenchHost : public cGameHost {
public:
    cSpriteBatch* GetSpriteBatch() const override { return batch; }
    SpriteInfo GetSpriteInfo(const cString& atlas, const cString& area) const override {
        return ::GetSpriteInfo(atlas, area);
    }
    SpriteInfo GetSpriteInfoEx(const cString& area) const override { return ::GetSpriteInfoEx(area); }
    cParticleSystem* GetParticles() override { return &particles; }
    int32_t GetMoney() const override { return 100000; }

    cSpriteBatch* batch = nullptr;
    cParticleSystem particles;
};

// A texture of a soft spot.
void SpotTexture(const char16_t* name, int w, int h) {
    cImage image(1, kImageRgba32, w, h);
    uint8_t* p = image.GetLevel(0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 4) {
            const float dx = (static_cast<float>(x) - w / 2.0f) / (w / 2.0f);
            const float dy = (static_cast<float>(y) - h / 2.0f) / (h / 2.0f);
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 200;
            p[3] = static_cast<uint8_t>(std::max(0.0f, 1.0f - (dx * dx + dy * dy)) * 255.0f);
        }
    CreateNamedTexture(cString(name), image);
}

void Area(const char16_t* name, const char16_t* texture, float w, float h, float dx, float dy) {
    CreateTextureInfoEx(cString(name))->SetFrames(cString(texture), {{dx, dy, 0, 0, 1, 1, w, h}}, 0);
}

// The garden with the pointer on the item the highlight frames.
class cBenchGarden : public cAchieveWidget {
public:
    vec2 pointer;

protected:
    vec2 PointerPos() const override { return pointer; }
    void ShowLesson(const cString&, const vec2&, float, uint32_t) override {}
};

void MakeGarden(cBenchGarden& garden) {
    const auto decor = [&](int layer, float x, float y, const char16_t* kind) {
        cObject* o = garden.CreateObject(OBJ_DECOR);
        o->SetPosXY(x, y);
        o->SetLayer(layer);
        o->SetKind(cString(kind));
    };
    decor(0, 512, 512, u";;ach_base0");
    decor(0, 512, 128, u";;ach_base2");
    decor(1, 512, 660, u";;ach_cloud");
    for (int i = 0; i < kTrees; ++i)
        decor(2 + i % 2, 20.0f + 36.0f * static_cast<float>(i), 300.0f + 40.0f * static_cast<float>(i % 4),
              i % 2 ? u";;ach_tree01" : u";;ach_tree02");
    for (int i = 0; i < kItems; ++i) {
        auto* item = static_cast<cAchieve*>(garden.CreateObject(OBJ_ACHIEVE));
        item->SetId(static_cast<uint32_t>(i + 1));
        item->SetPosXY(80.0f + 130.0f * static_cast<float>(i % 7),
                       150.0f + 160.0f * static_cast<float>(i / 7));
        item->SetLayer(5);
        item->SetKind(FormatString(u"%03i", i));
        // Most are bought, as in a garden played for a while; the hovered one is not.
        if (i % 3 != 0)
            item->SetJob(cAchieve::Bought);
    }
}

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

// What one frame of the garden draws, run by run.
struct Run {
    TextureHandle texture;
    std::vector<Vertex2D> vertices;
};

void TakeRuns(const cSpriteBatch& from, std::vector<Run>& out) {
    for (int r = 0; r < from.GetRunCount(); ++r) {
        const BatchRun& run = from.GetRun(r);
        out.push_back({run.texture, std::vector<Vertex2D>(from.GetVertices() + run.first,
                                                          from.GetVertices() + run.first + run.count)});
    }
}

std::vector<Run> Snapshot(cBenchHost& host, cBenchGarden& garden) {
    std::vector<Run> runs;
    cSpriteBatch capture;
    cSpriteBatch* drawing = host.batch;
    host.batch = &capture;
    for (int layer = 0; layer < kObjectLayers; ++layer) {
        capture.SetRunCount(0);
        for (cObject* o : garden.GetLayer(layer))
            o->Draw();
        TakeRuns(capture, runs);
    }
    host.batch = drawing;
    // The highlight: a nine-part frame round the hovered item (above 84 a side, so not grown),
    // with the pulse's widening.
    const SpriteInfo highlight = ::GetSpriteInfo(cString(u"highlight"), cString(u"highlight_rc"));
    if (const cObject* hovered = garden.GetHoveredObject(); hovered && highlight.texture) {
        const QuadRect r = hovered->GetSelectRect();
        const FrameRect* f = highlight.Frame(1);
        capture.SetRunCount(0);
        DrawFrame(capture, highlight.texture, {r.x - 2, r.y, r.w + 4, r.h}, {f->u, f->v, f->w, f->h}, 32, 32,
                  0.0625f, 0.125f, true, 0xFFFFFFFFu);
        TakeRuns(capture, runs);
    }
    const cParticlePoolBase& swirl = host.particles.GetPool(3);
    runs.push_back({swirl.texture, std::vector<Vertex2D>(swirl.GetVertices(),
                                                         swirl.GetVertices() + swirl.GetBuiltCount() * 6)});
    return runs;
}

double GardenSeconds(Device& d, cBenchGarden& garden) {
    return SecondsPerFrame(
        [&] {
            garden.TickGame();
            d.BeginFrame();
            garden.DrawGame();
            d.EndFrame();
        },
        kSeconds, 1);
}

double BatchSeconds(Device& d, cSpriteBatch& batch, const std::vector<Run>& runs) {
    return SecondsPerFrame(
        [&] {
            d.BeginFrame();
            GetRender()->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
            batch.SetRunCount(0);
            for (const Run& run : runs) {
                if (Vertex2D* v = batch.Allocate(run.vertices.size(), run.texture))
                    std::memcpy(v, run.vertices.data(), run.vertices.size() * sizeof(Vertex2D));
            }
            batch.Flush();
            d.EndFrame();
        },
        kSeconds, 1);
}

// The CPU cost of the garden's step alone (no device needed): its objects and the swirl.
void BM_GardenStep(benchmark::State& state) {
    cBenchHost host;
    SetGameHost(&host);
    {
        cBenchGarden garden;
        MakeGarden(garden);
        garden.OnFocus();
        for (auto _ : state)
            garden.TickGame();
        garden.Clear();
    }
    SetGameHost(nullptr);
}
BENCHMARK(BM_GardenStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!StartBenchmarks(argc, argv))
        return 1;
    Device device;
    if (!device.Open("garden", kWidth, kHeight)) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    cBenchHost host;
    SetGameHost(&host);
    SpotTexture(u"achieve000", 1024, 512);
    SpotTexture(u"achieve002", 512, 128);
    SpotTexture(u"achieve020", 256, 256);
    SpotTexture(u"achieve030", 256, 256);
    SpotTexture(u"highlight", 256, 128);
    Area(u"ach_base0", u"achieve000", 1024, 512, 512, 256);
    Area(u"ach_base2", u"achieve000", 1024, 256, 512, 128);
    Area(u"ach_cloud", u"achieve002", 1024, 128, 512, 64);
    Area(u"ach_tree01", u"achieve020", 160, 220, 80, 0);
    Area(u"ach_tree02", u"achieve020", 120, 240, 60, 0);
    for (int i = 0; i < kItems; ++i)
        Area(FormatString(u"achieve030_%03i", i).c_str(), u"achieve030", 110, 100, 55, 50);
    CreateTextureInfo(cString(u"highlight"))->AddNode(cString(u"highlight_rc"), 0, 0, 256, 128, 2, 1, 0.0f);
    for (const char16_t* name :
         {u"part00", u"part01", u"part02", u"part03", u"part04", u"part05", u"part06", u"part07"})
        SpotTexture(name, 32, 32);
    host.particles.BindTextures();
    cSpriteBatch batch;
    host.batch = &batch;
    cBenchGarden garden;
    MakeGarden(garden);
    garden.SetMenuMode(false);
    garden.pointer = {80.0f, 150.0f}; // the first item, unbought
    garden.OnFocus();
    // One swirl keeps about 14 rays alive (3 a second for 3.5 to 5.5 s): more of them about the
    // same centre fill the pool, then ten seconds of steps bring it to its steady fill.
    const cParticlePoolBase& swirl = host.particles.GetPool(3);
    for (int i = 1; i < swirl.GetCapacity() / 14; ++i)
        host.particles.AddSwirl(870.0f, {1054.0f, 798.0f});
    for (int i = 0; i < 300; ++i)
        garden.TickGame();
    // A drawn frame gives the particles the camera's axes: without one the rays are built flat.
    for (int i = 0; i < 2; ++i) {
        device.BeginFrame();
        garden.DrawGame();
        device.EndFrame();
        garden.TickGame();
    }
    std::printf("%zu objects, hovered %s, swirl %d of %d particles\n",
                garden.GetLayer(0).size() + garden.GetLayer(1).size() + garden.GetLayer(2).size() +
                    garden.GetLayer(3).size() + garden.GetLayer(5).size(),
                garden.GetHoveredObject() ? "yes" : "no", swirl.GetBuiltCount(), swirl.GetCapacity());
    if (garden.GetHoveredObject() == nullptr || swirl.GetBuiltCount() < swirl.GetCapacity() * 9 / 10) {
        std::fprintf(stderr, "the garden did not warm up\n");
        return 1;
    }
    const std::vector<Run> runs = Snapshot(host, garden);
    const std::vector<Side> sides = {{"garden", [&] { return GardenSeconds(device, garden); }},
                                     {"batch", [&] { return BatchSeconds(device, batch, runs); }}};
    std::vector<std::vector<double>> t;
    if (!RunRounds(kRounds, sides, t, kRoundPasses))
        return 1;
    Ratios ratios;
    for (int round = 0; round < kRounds; ++round) {
        const size_t i = static_cast<size_t>(round);
        ratios.Add(t[0][i], t[1][i]);
        std::printf("round %d: garden %.3f ms, batch %.3f ms per frame\n", round + 1, t[0][i] * 1e3,
                    t[1][i] * 1e3);
    }
    PrintRatios("frame time garden / cSpriteBatch", ratios, "<= 1.2");
    garden.Clear();
    SetGameHost(nullptr);
    GetTextureRegistry().clear();
    device.Close();
    SDL_Quit();
    return 0;
}
