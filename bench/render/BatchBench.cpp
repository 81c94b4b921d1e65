// 10,000 textured, alpha-blended 32 x 32 quads from 4 textures per frame: our batch through the
// Direct3D stand-in against SDL's own renderer (SDL_RenderGeometry on its OpenGL back end)
// drawing the same quads, offscreen, in the same run. Also the CPU cost of filling the batch.
//
// Each side's clock stops only once the driver has finished every frame it was given: on the
// offscreen driver a swap shows nothing, so SDL's present returns before llvmpipe has drawn
// the frame and a frame loop can run far ahead of the pixels. Counting those frames measured
// how fast frames are queued, not drawn.

#include "engine/render/SpriteBatch.h"

#include "bench/support/BenchDevice.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <d3d8.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kQuads = 10000;
constexpr int kTextures = 4;
constexpr int kWidth = 1024, kHeight = 768;
const double kSeconds = BenchSeconds(1.5); // per side and round
const int kRounds = BenchRounds(6);        // alternating, so a slow spell of a shared machine hits both sides

struct Quad {
    float x, y;
    int texture;
};

std::vector<Quad> MakeQuads() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> px(0, kWidth - 32), py(0, kHeight - 32);
    std::vector<Quad> quads(kQuads);
    for (int i = 0; i < kQuads; ++i)
        quads[static_cast<size_t>(i)] = {px(rng), py(rng), i * kTextures / kQuads}; // grouped by texture
    return quads;
}

// 32 x 32 B, G, R, A with a soft alpha edge, a different hue per texture.
std::vector<uint8_t> TexturePixels(int which) {
    std::vector<uint8_t> px(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &px[static_cast<size_t>((y * 32 + x) * 4)];
            p[0] = static_cast<uint8_t>(which * 60);
            p[1] = static_cast<uint8_t>(x * 8);
            p[2] = static_cast<uint8_t>(y * 8);
            p[3] = static_cast<uint8_t>((x + y) * 4);
        }
    return px;
}

template <typename Frame> double FramesPerSecond(Frame frame) {
    return 1.0 / SecondsPerFrame(frame, kSeconds);
}

double OursFps(const std::vector<Quad>& quads) {
    BenchDevice d;
    if (!d.Open("ours", kWidth, kHeight)) {
        std::fprintf(stderr, "no device\n");
        return 0;
    }
    IDirect3DDevice8* device = d.device;
    std::vector<TextureHandle> textures;
    for (int t = 0; t < kTextures; ++t) {
        cImage image(1, kImageRgba32, 32, 32);
        const std::vector<uint8_t> px = TexturePixels(t);
        std::memcpy(image.GetLevel(0), px.data(), px.size());
        textures.push_back(
            CreateNamedTexture(cString(std::u16string(1, static_cast<char16_t>(u'a' + t))), image));
        SetTextureClamp(textures.back()); // SDL's renderer clamps: the same picture needs the same edges
    }
    cSpriteBatch batch;
    const double fps = FramesPerSecond([&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
        device->BeginScene();
        batch.SetRunCount(0);
        Begin2D(kWidth, kHeight, false);
        SetBlendMode(1, 0);
        for (const Quad& q : quads)
            DrawQuad(batch, textures[static_cast<size_t>(q.texture)], {q.x, q.y, 32, 32}, {0, 0, 1, 1},
                     0xFFFFFFFF);
        batch.Flush();
        End2D();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    });
    textures.clear();
    batch.SetRunCount(0);
    d.Close();
    return fps;
}

double SdlRendererFps(const std::vector<Quad>& quads, bool describe) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear"); // our textures filter linearly too
    SDL_Window* window =
        SDL_CreateWindow("sdl", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        std::fprintf(stderr, "no SDL renderer: %s\n", SDL_GetError());
        return 0;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    if (describe) {
        std::printf("peer: SDL_Renderer back end '%s'\n", info.name);
    }
    std::vector<SDL_Texture*> textures;
    for (int t = 0; t < kTextures; ++t) {
        SDL_Texture* tex =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 32, 32);
        const std::vector<uint8_t> px = TexturePixels(t);
        SDL_UpdateTexture(tex, nullptr, px.data(), 32 * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        textures.push_back(tex);
    }
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(quads.size() * 6);
    const double fps = FramesPerSecond([&] {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        size_t i = 0;
        for (int t = 0; t < kTextures; ++t) {
            vertices.clear();
            for (; i < quads.size() && quads[i].texture == t; ++i) {
                const Quad& q = quads[i];
                const SDL_Color c{255, 255, 255, 255};
                const SDL_Vertex v0{{q.x, q.y}, c, {0, 0}}, v1{{q.x + 32, q.y}, c, {1, 0}};
                const SDL_Vertex v2{{q.x, q.y + 32}, c, {0, 1}}, v3{{q.x + 32, q.y + 32}, c, {1, 1}};
                vertices.insert(vertices.end(), {v0, v1, v2, v2, v1, v3});
            }
            SDL_RenderGeometry(renderer, textures[static_cast<size_t>(t)], vertices.data(),
                               static_cast<int>(vertices.size()), nullptr, 0);
        }
        SDL_RenderPresent(renderer);
    });
    for (SDL_Texture* t : textures)
        SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return fps;
}

void BM_FillBatch(benchmark::State& state) {
    const std::vector<Quad> quads = MakeQuads();
    std::vector<TextureHandle> textures;
    for (int t = 0; t < kTextures; ++t)
        textures.push_back(std::make_shared<oxa::cTexture>(u"t", cImage(1, kImageRgba32, 32, 32)));
    cSpriteBatch batch;
    for (auto _ : state) {
        batch.SetRunCount(0);
        for (const Quad& q : quads)
            DrawQuad(batch, textures[static_cast<size_t>(q.texture)], {q.x, q.y, 32, 32}, {0, 0, 1, 1},
                     0xFFFFFFFF);
        benchmark::DoNotOptimize(batch.GetVertices());
    }
    state.counters["ns_per_quad"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kQuads,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FillBatch)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!StartBenchmarks(argc, argv))
        return 1;
    const std::vector<Quad> quads = MakeQuads();
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round) {
        // Either side goes first in turn: the first of a pair meets a machine the other has warmed.
        double ours = 0, peer = 0;
        if (round % 2 == 0) {
            ours = OursFps(quads);
            peer = SdlRendererFps(quads, round == 0);
        } else {
            peer = SdlRendererFps(quads, false);
            ours = OursFps(quads);
        }
        if (ours <= 0 || peer <= 0) {
            return 1;
        }
        ratios.push_back(ours / peer);
        std::printf("round %d: ours %.1f fps, SDL_Renderer %.1f fps, ratio %.3f\n", round + 1, ours, peer,
                    ours / peer);
    }
    const double median = MedianOf(ratios);
    std::printf(
        "10000 quads, 4 textures, %dx%d: median ratio ours / SDL_Renderer %.3f over %d rounds (goal >= "
        "1.0)\n",
        kWidth, kHeight, median, kRounds);
    SDL_Quit();
    return 0;
}
