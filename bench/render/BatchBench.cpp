// 10,000 textured, alpha-blended 32 x 32 quads from 4 textures per frame: our batch through the
// Direct3D stand-in against SDL's own renderer (SDL_RenderGeometry on its OpenGL back end)
// drawing the same quads, offscreen, in alternating rounds of the same run. Beside it the raw GL
// floor: the same quads filled into one vertex buffer each frame and drawn with one call per
// texture run, no state cache, straight into the window through fixed function, as a plain GL
// program draws them. (The stand-in draws an untinted texture on flat geometry with a program
// of its own that the driver runs for less per pixel, which is how ours passes that floor.) Also
// the CPU cost of filling the batch. QM_BENCH_ONLY=ours, sdl or gl runs one side alone (to profile it).
//
// Each side's clock stops only once the driver has finished every frame it was given: on the
// offscreen driver a swap shows nothing, so SDL's present returns before llvmpipe has drawn
// the frame and a frame loop can run far ahead of the pixels. Counting those frames measured
// how fast frames are queued, not drawn.

#include "engine/render/SpriteBatch.h"

#include "bench/support/BenchDevice.h"

#include <SDL.h>
#include <SDL_opengl.h>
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
// A round is kPasses passes of the sides in turn, each side's figure the median of its passes
// (RunRounds); a pass is one warm-up frame and frames for kSeconds.
const double kSeconds = BenchSeconds(0.12);
constexpr int kPasses = 4;
const int kRounds = BenchRounds(8); // alternating, so a slow spell of a shared machine hits both sides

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
    return 1.0 / SecondsPerFrame(frame, kSeconds, 1);
}

// Each side makes its window, context and textures once and keeps them for every round, so a
// round costs its measured frames only; it makes its own context current before measuring.

class OursSide {
public:
    explicit OursSide(const std::vector<Quad>& quads) : m_quads(quads) {}
    ~OursSide() {
        m_textures.clear();
        m_batch.SetRunCount(0);
        m_device.Close();
    }
    double Fps() {
        if (!m_context && !Open())
            return 0;
        SDL_GL_MakeCurrent(m_device.window, m_context);
        IDirect3DDevice8* device = m_device.device;
        return FramesPerSecond([&] {
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
            device->BeginScene();
            m_batch.SetRunCount(0);
            Begin2D(kWidth, kHeight, false);
            SetBlendMode(1, 0);
            for (const Quad& q : m_quads)
                DrawQuad(m_batch, m_textures[static_cast<size_t>(q.texture)], {q.x, q.y, 32, 32},
                         {0, 0, 1, 1}, 0xFFFFFFFF);
            m_batch.Flush();
            End2D();
            device->EndScene();
            device->Present(nullptr, nullptr, nullptr, nullptr);
        });
    }

private:
    bool Open() {
        if (!m_device.Open("ours", kWidth, kHeight)) {
            std::fprintf(stderr, "no device\n");
            return false;
        }
        for (int t = 0; t < kTextures; ++t) {
            cImage image(1, kImageRgba32, 32, 32);
            const std::vector<uint8_t> px = TexturePixels(t);
            std::memcpy(image.GetLevel(0), px.data(), px.size());
            m_textures.push_back(
                CreateNamedTexture(cString(std::u16string(1, static_cast<char16_t>(u'a' + t))), image));
            SetTextureClamp(
                m_textures.back()); // SDL's renderer clamps: the same picture needs the same edges
        }
        m_context = SDL_GL_GetCurrentContext();
        return m_context != nullptr;
    }

    const std::vector<Quad>& m_quads;
    BenchDevice m_device;
    SDL_GLContext m_context = nullptr;
    std::vector<TextureHandle> m_textures;
    cSpriteBatch m_batch;
};

class SdlRendererSide {
public:
    explicit SdlRendererSide(const std::vector<Quad>& quads) : m_quads(quads) {}
    ~SdlRendererSide() {
        for (SDL_Texture* t : m_textures)
            SDL_DestroyTexture(t);
        if (m_renderer)
            SDL_DestroyRenderer(m_renderer);
        if (m_window)
            SDL_DestroyWindow(m_window);
    }
    // SDL's renderer makes its own context current whenever it draws.
    double Fps() {
        if (!m_renderer && !Open())
            return 0;
        return FramesPerSecond([&] {
            SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
            SDL_RenderClear(m_renderer);
            size_t i = 0;
            for (int t = 0; t < kTextures; ++t) {
                m_vertices.clear();
                for (; i < m_quads.size() && m_quads[i].texture == t; ++i) {
                    const Quad& q = m_quads[i];
                    const SDL_Color c{255, 255, 255, 255};
                    const SDL_Vertex v0{{q.x, q.y}, c, {0, 0}}, v1{{q.x + 32, q.y}, c, {1, 0}};
                    const SDL_Vertex v2{{q.x, q.y + 32}, c, {0, 1}}, v3{{q.x + 32, q.y + 32}, c, {1, 1}};
                    m_vertices.insert(m_vertices.end(), {v0, v1, v2, v2, v1, v3});
                }
                SDL_RenderGeometry(m_renderer, m_textures[static_cast<size_t>(t)], m_vertices.data(),
                                   static_cast<int>(m_vertices.size()), nullptr, 0);
            }
            SDL_RenderPresent(m_renderer);
            FlushDrawing();
        });
    }

private:
    bool Open() {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear"); // our textures filter linearly too
        m_window = SDL_CreateWindow("sdl", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        m_renderer = m_window ? SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        if (!m_renderer) {
            std::fprintf(stderr, "no SDL renderer: %s\n", SDL_GetError());
            return false;
        }
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(m_renderer, &info);
        std::printf("peer: SDL_Renderer back end '%s'\n", info.name);
        for (int t = 0; t < kTextures; ++t) {
            SDL_Texture* tex =
                SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 32, 32);
            const std::vector<uint8_t> px = TexturePixels(t);
            SDL_UpdateTexture(tex, nullptr, px.data(), 32 * 4);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            m_textures.push_back(tex);
        }
        m_vertices.reserve(m_quads.size() * 6);
        return true;
    }

    const std::vector<Quad>& m_quads;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::vector<SDL_Texture*> m_textures;
    std::vector<SDL_Vertex> m_vertices;
};

// The same quads through bare OpenGL 2.1: a double-buffered window as SDL's renderer has it, the
// vertices filled each frame into one buffer object, one draw call per texture run.
class RawGlSide {
public:
    explicit RawGlSide(const std::vector<Quad>& quads) : m_quads(quads), m_vertices(quads.size() * 6) {}
    ~RawGlSide() {
        if (m_context) {
            SDL_GL_MakeCurrent(m_window, m_context);
            m_deleteBuffers(1, &m_buffer);
            glDeleteTextures(kTextures, m_names);
            SDL_GL_DeleteContext(m_context);
        }
        if (m_window)
            SDL_DestroyWindow(m_window);
    }
    double Fps() {
        if (!m_context && !Open())
            return 0;
        SDL_GL_MakeCurrent(m_window, m_context);
        return FramesPerSecond([&] {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            Vertex* v = m_vertices.data();
            for (const Quad& q : m_quads) {
                const float x0 = q.x, y0 = q.y, x1 = q.x + 32, y1 = q.y + 32;
                *v++ = {x0, y0, 0xFFFFFFFF, 0, 0};
                *v++ = {x1, y0, 0xFFFFFFFF, 1, 0};
                *v++ = {x0, y1, 0xFFFFFFFF, 0, 1};
                *v++ = {x0, y1, 0xFFFFFFFF, 0, 1};
                *v++ = {x1, y0, 0xFFFFFFFF, 1, 0};
                *v++ = {x1, y1, 0xFFFFFFFF, 1, 1};
            }
            m_bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(Vertex)),
                         m_vertices.data(), GL_STREAM_DRAW);
            size_t first = 0;
            while (first < m_quads.size()) {
                size_t end = first;
                while (end < m_quads.size() && m_quads[end].texture == m_quads[first].texture)
                    ++end;
                glBindTexture(GL_TEXTURE_2D, m_names[m_quads[first].texture]);
                glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first * 6),
                             static_cast<GLsizei>((end - first) * 6));
                first = end;
            }
            SDL_GL_SwapWindow(m_window);
            FlushDrawing();
        });
    }

private:
    struct Vertex {
        float x, y;
        uint32_t colour;
        float u, v;
    };
    using GenBuffers = void (*)(GLsizei, GLuint*);
    using BindBuffer = void (*)(GLenum, GLuint);
    using BufferData = void (*)(GLenum, GLsizeiptr, const void*, GLenum);

    bool Open() {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        m_window = SDL_CreateWindow("gl", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GLContext context = m_window ? SDL_GL_CreateContext(m_window) : nullptr;
        SDL_GL_ResetAttributes();
        const auto genBuffers = reinterpret_cast<GenBuffers>(SDL_GL_GetProcAddress("glGenBuffers"));
        const auto bindBuffer = reinterpret_cast<BindBuffer>(SDL_GL_GetProcAddress("glBindBuffer"));
        m_bufferData = reinterpret_cast<BufferData>(SDL_GL_GetProcAddress("glBufferData"));
        m_deleteBuffers = reinterpret_cast<GenBuffers>(SDL_GL_GetProcAddress("glDeleteBuffers"));
        if (!context || !genBuffers || !bindBuffer || !m_bufferData || !m_deleteBuffers) {
            std::fprintf(stderr, "no GL context: %s\n", SDL_GetError());
            if (context)
                SDL_GL_DeleteContext(context);
            return false;
        }
        m_context = context;
        SDL_GL_SetSwapInterval(0);
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, kHeight, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glGenTextures(kTextures, m_names);
        for (int t = 0; t < kTextures; ++t) {
            const std::vector<uint8_t> px = TexturePixels(t);
            glBindTexture(GL_TEXTURE_2D, m_names[t]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
        }
        genBuffers(1, &m_buffer);
        bindBuffer(GL_ARRAY_BUFFER, m_buffer);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex),
                       reinterpret_cast<void*>(offsetof(Vertex, colour)));
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
        return true;
    }

    const std::vector<Quad>& m_quads;
    std::vector<Vertex> m_vertices;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    GLuint m_names[kTextures] = {};
    GLuint m_buffer = 0;
    BufferData m_bufferData = nullptr;
    GenBuffers m_deleteBuffers = nullptr;
};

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
    PrintLoad("at start");
    const std::vector<Quad> quads = MakeQuads();
    std::vector<std::vector<double>> fps;
    {
        OursSide ours(quads);
        SdlRendererSide sdl(quads);
        RawGlSide gl(quads);
        const std::vector<Side> sides = {
            {"ours", [&] { return ours.Fps(); }},
            {"sdl", [&] { return sdl.Fps(); }},
            {"gl", [&] { return gl.Fps(); }},
        };
        if (!RunRounds(kRounds, sides, fps, kPasses))
            return 1;
    }
    Ratios sdl, gl;
    for (int r = 0; r < kRounds; ++r) {
        const size_t i = static_cast<size_t>(r);
        std::printf("round %d: ours %.1f fps, SDL_Renderer %.1f fps, raw GL %.1f fps\n", r + 1, fps[0][i],
                    fps[1][i], fps[2][i]);
        sdl.Add(fps[0][i], fps[1][i]);
        gl.Add(fps[0][i], fps[2][i]);
    }
    std::printf("10000 quads, 4 textures, %dx%d, frames per second:\n", kWidth, kHeight);
    PrintRatios("ours / SDL_Renderer", sdl, ">= 1.10");
    PrintRatios("ours / raw GL floor", gl, ">= 0.95");
    SDL_Quit();
    return 0;
}
