// One comic frame: 64 layers of 200 triangles each (a bending grid of 10 x 10 cells), every
// layer under its own world matrix and texture in one indexed draw, as the comics scene draws
// them (cRender::SetTransform, DrawIndexedMesh through the Direct3D stand-in), against the raw GL
// floor: the same meshes from client arrays with glLoadMatrixf and glDrawElements per layer,
// straight into a window of their own, no state cache. Alternating rounds of the same run;
// prints the ratio of the times per frame (goal at most 1.15).

#include "engine/render/Render.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"

#include "bench/support/BenchDevice.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <benchmark/benchmark.h>
#include <d3d8.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

// A layer has (10 + 1) x (10 + 1) = 121 vertices and 2 x 10 x 10 = 200 triangles, so 600 indices.
// Indices are 16-bit, so kCells can't go above 255, where the grid has 65536 vertices.
constexpr int kLayers = 64, kCells = 10, kTextures = 8;
constexpr int kWidth = 1024, kHeight = 768;
const double kSeconds = BenchSeconds(0.12);
constexpr int kPasses = 4;
const int kRounds = BenchRounds(8);

// Both sides read the same matrix bytes: GL takes them as column-major and D3DMATRIX as row-major
// for row vectors, so the translation sits in elements 12 and 13 for both and nothing is
// transposed.
struct Layer {
    float matrix[16];
    std::vector<Vertex2D> vertices;
    std::vector<uint16_t> indices;
    int texture;
};

// The generator has a fixed seed, so the layers land in the same places on each run. Offsets stay
// within 0..768 across and 0..512 up, which keeps an unbent 256-unit square inside the window.
std::vector<Layer> MakeLayers() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> px(0, kWidth - 256), py(0, kHeight - 256);
    std::vector<Layer> layers(kLayers);
    for (int l = 0; l < kLayers; ++l) {
        Layer& layer = layers[static_cast<size_t>(l)];
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, px(rng), py(rng), 0, 1};
        std::memcpy(layer.matrix, m, sizeof m);
        // The bounds are inclusive because 10 cells need 11 grid points along each side.
        for (int r = 0; r <= kCells; ++r)
            for (int c = 0; c <= kCells; ++c) {
                const float s = static_cast<float>(c) / kCells, t = static_cast<float>(r) / kCells;
                // The bend shifts x by 20 * t * t: halfway up the left edge the vertex is at (5,
                // 128), and the last one is at (276, 256). The colour is white with alpha 0xC0, so
                // it reads the same in RGBA or BGRA order, and each layer has to be blended.
                layer.vertices.push_back({256 * s + 20 * t * t, 256 * t, 0, 0xC0FFFFFFu, s, t});
            }
        for (int r = 0; r < kCells; ++r)
            for (int c = 0; c < kCells; ++c) {
                // Vertices are numbered row by row, 11 to a row, so at(1, 0) is 11. Cell (0, 0)
                // gives the triangles 0, 1, 12 and 0, 12, 11, which share a diagonal and wind the
                // same way.
                const auto at = [](int rr, int cc) { return static_cast<uint16_t>(rr * (kCells + 1) + cc); };
                for (uint16_t i :
                     {at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r, c), at(r + 1, c + 1), at(r + 1, c)})
                    layer.indices.push_back(i);
            }
        // Neighbouring layers never share a texture (layer 8 is the first to use texture 0 again),
        // so each draw needs a texture change.
        layer.texture = l % kTextures;
    }
    return layers;
}

// The largest values, 7 * 30 = 210 and 63 * 4 = 252, still fit a byte. Alpha is 255 throughout,
// which leaves the translucency to the vertex colour.
std::vector<uint8_t> TexturePixels(int which) {
    std::vector<uint8_t> px(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &px[static_cast<size_t>((y * 64 + x) * 4)];
            p[0] = static_cast<uint8_t>(which * 30);
            p[1] = static_cast<uint8_t>(x * 4);
            p[2] = static_cast<uint8_t>(y * 4);
            p[3] = 255;
        }
    return px;
}

template <typename Frame> double FrameSeconds(Frame frame) {
    return SecondsPerFrame(frame, kSeconds, 1);
}

// Keeps a reference to the layers, so they must outlive it. The device and textures are made on
// the first call to Seconds and kept for later rounds.
class OursSide {
public:
    explicit OursSide(const std::vector<Layer>& layers) : m_layers(layers) {}
    ~OursSide() {
        // Members are destroyed only after this body has run, so the texture handles are dropped
        // by hand while the device is still open.
        m_textures.clear();
        m_device.Close();
    }
    double Seconds() {
        // Opening happens before the timed frames, so window creation and texture uploads are not
        // measured.
        if (!m_context && !Open())
            return 0;
        // The two sides take turns on one thread, each with its own context, so each must make its
        // own current before drawing.
        SDL_GL_MakeCurrent(m_device.window, m_context);
        IDirect3DDevice8* device = m_device.device;
        cRender* render = GetRender();
        D3DMATRIX identity{};
        identity._11 = identity._22 = identity._33 = identity._44 = 1;
        return FrameSeconds([&] {
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
            device->BeginScene();
            Begin2D(kWidth, kHeight, false);
            SetBlendMode(1, 0);
            for (const Layer& l : m_layers) {
                D3DMATRIX m;
                std::memcpy(m.m, l.matrix, sizeof m.m);
                render->SetTransform(2, m);
                DrawIndexedMesh(static_cast<int>(l.indices.size() / 3), static_cast<int>(l.vertices.size()),
                                l.vertices.data(), l.indices.data(),
                                m_textures[static_cast<size_t>(l.texture)]);
            }
            // Puts the identity back, so that the last layer's offset does not carry over into
            // whatever is drawn next.
            render->SetTransform(2, identity);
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
            cImage image(1, kImageRgba32, 64, 64);
            const std::vector<uint8_t> px = TexturePixels(t);
            // The copy length comes from the pixel vector, 64 * 64 * 4 = 16384 bytes, so the
            // image's size and format must match TexturePixels.
            std::memcpy(image.GetLevel(0), px.data(), px.size());
            m_textures.push_back(
                CreateNamedTexture(cString(std::u16string(1, static_cast<char16_t>(u'a' + t))), image));
        }
        // Set last, so a non-null context means that setup finished. It is borrowed from the
        // device, and this class never deletes it.
        m_context = SDL_GL_GetCurrentContext();
        return m_context != nullptr;
    }

    const std::vector<Layer>& m_layers;
    BenchDevice m_device;
    SDL_GLContext m_context = nullptr;
    std::vector<TextureHandle> m_textures;
};

// The same meshes through bare OpenGL 2.1 fixed function: one matrix load, one texture bind and
// one glDrawElements per layer from client-side arrays.
class RawGlSide {
public:
    explicit RawGlSide(const std::vector<Layer>& layers) : m_layers(layers) {}
    // Textures can only be deleted with their context current, and the context goes before its
    // window.
    ~RawGlSide() {
        if (m_context) {
            SDL_GL_MakeCurrent(m_window, m_context);
            glDeleteTextures(kTextures, m_names);
            SDL_GL_DeleteContext(m_context);
        }
        if (m_window)
            SDL_DestroyWindow(m_window);
    }
    double Seconds() {
        if (!m_context && !Open())
            return 0;
        SDL_GL_MakeCurrent(m_window, m_context);
        return FrameSeconds([&] {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            for (const Layer& l : m_layers) {
                // Loading replaces the whole modelview matrix, so nothing has to be reset between
                // layers.
                glLoadMatrixf(l.matrix);
                glBindTexture(GL_TEXTURE_2D, m_names[l.texture]);
                // Each layer owns a separate vertex vector, so all three pointers are set again
                // before its draw.
                const char* base = reinterpret_cast<const char*>(l.vertices.data());
                glVertexPointer(3, GL_FLOAT, sizeof(Vertex2D), base + offsetof(Vertex2D, x));
                glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex2D), base + offsetof(Vertex2D, colour));
                glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex2D), base + offsetof(Vertex2D, u));
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(l.indices.size()), GL_UNSIGNED_SHORT,
                               l.indices.data());
            }
            SDL_GL_SwapWindow(m_window);
            FlushDrawing();
        });
    }

private:
    bool Open() {
        // These attributes only affect windows and contexts created afterwards; they are reset
        // below so that later ones do not inherit them.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        m_window = SDL_CreateWindow("gl", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        m_context = m_window ? SDL_GL_CreateContext(m_window) : nullptr;
        SDL_GL_ResetAttributes();
        if (!m_context) {
            std::fprintf(stderr, "no GL context: %s\n", SDL_GetError());
            return false;
        }
        // Without this, a swap could wait for the display's refresh and hide the drawing cost.
        SDL_GL_SetSwapInterval(0);
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel, with the origin at the bottom left and y up.
        glOrtho(0, kWidth, 0, kHeight, -128, 128);
        // The mode stays on modelview, which the glLoadMatrixf calls in Seconds rely on.
        glMatrixMode(GL_MODELVIEW);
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
            // GL's default minifying filter expects mipmaps; with only level 0 uploaded, the
            // texture would be incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        return true;
    }

    const std::vector<Layer>& m_layers;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    GLuint m_names[kTextures] = {};
};

} // namespace

int main(int argc, char** argv) {
    if (!StartBenchmarks(argc, argv))
        return 1;
    PrintLoad("at start");
    const std::vector<Layer> layers = MakeLayers();
    std::vector<std::vector<double>> seconds;
    {
        // This scope destroys both sides, with their windows and contexts, before SDL_Quit runs.
        OursSide ours(layers);
        RawGlSide gl(layers);
        // The order here fixes the indices used below: seconds[0] is ours and seconds[1] is raw
        // GL.
        const std::vector<Side> sides = {
            {"ours", [&] { return ours.Seconds(); }},
            {"gl", [&] { return gl.Seconds(); }},
        };
        if (!RunRounds(kRounds, sides, seconds, kPasses))
            return 1;
    }
    Ratios gl;
    for (int r = 0; r < kRounds; ++r) {
        const size_t i = static_cast<size_t>(r);
        std::printf("round %d: ours %.3f ms, raw GL %.3f ms per frame\n", r + 1, seconds[0][i] * 1e3,
                    seconds[1][i] * 1e3);
        gl.Add(seconds[0][i], seconds[1][i]);
    }
    std::printf("%d layers of %d triangles, %dx%d, time per frame:\n", kLayers, 2 * kCells * kCells, kWidth,
                kHeight);
    PrintRatios("ours / raw GL floor", gl, "<= 1.15");
    SDL_Quit();
    return 0;
}
