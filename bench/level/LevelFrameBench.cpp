// A whole frame of our largest level as a player sees it, against SDL's own renderer drawing the
// same textured quads in the same order from the same textures, offscreen, in alternating rounds
// of the same run; prints the frames-per-second ratio (goal >= 1.10) and the peak resident
// memory.
//
// The program is put together as it starts: the game object with its parts and scenes, the data
// folder loaded through its own loading script and queue, the windows built from their scripts,
// a named player. The level of the data folder with the most objects (chosen at run time, so it
// follows the content as it grows) is entered as the map enters it, its briefing closed, and
// played for three seconds with its weather running (the level's own, or snow when its row has
// none), each step drawn as the program draws it, so that the panel, the particles and the
// weather are all on screen. The world then holds still: one frame is recorded on its way to the
// device (every draw call in order, its texture, blending, transforms and vertices), and ours
// draws the frame anew each time through the scene, the windows and the particles, while the
// peer plays the recorded draws through SDL_RenderGeometry from copies of the same device
// textures (both frames, read back and compared by eye, show the same picture).

#include "scenes/GameScenes.h"
#include "scenes/LevelWidget.h"
#include "scenes/level/LevelHazards.h"

#include "app/BaseWF.h"
#include "app/LoadQueue.h"
#include "engine/base/Path.h"
#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/io/BitStream.h"
#include "engine/render/Render.h"
#include "engine/render/Texture.h"
#include "engine/script/Script.h"
#include "game/GameParts.h"
#include "game/Garden.h"
#include "game/Player.h"

#include "bench/support/BenchDevice.h"
#include "bench/support/BenchPaths.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <d3d8.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1024, kHeight = 768;
const double kSeconds = BenchSeconds(0.25);
constexpr int kPasses = 3;
const int kRounds = BenchRounds(8);

// One draw call as the device got it: screen-space vertices (pixels, y down), its texture and
// its blending.
struct RecordedDraw {
    IDirect3DBaseTexture8* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices;
};

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Row vector times matrix, as the fixed function transforms.
void Transform(const D3DMATRIX& m, const float in[4], float out[4]) {
    for (int c = 0; c < 4; ++c)
        out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + in[3] * m.m[3][c];
}

// The device the renderer draws through: every call goes on to the real device; while recording,
// each draw is kept with what the states in force make of it.
class cRecordingDevice final : public IDirect3DDevice8 {
public:
    explicit cRecordingDevice(IDirect3DDevice8* real) : m_real(real) {}

    bool recording = false;
    std::vector<RecordedDraw> draws;

    ULONG AddRef() override { return m_real->AddRef(); }
    ULONG Release() override { return m_real->Release(); }
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override { return m_real->GetDeviceCaps(caps); }
    HRESULT TestCooperativeLevel() override { return m_real->TestCooperativeLevel(); }
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override { return m_real->Reset(params); }
    HRESULT Present(const RECT* s, const RECT* d, HWND w, const void* dirty) override {
        return m_real->Present(s, d, w, dirty);
    }
    HRESULT CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override {
        return m_real->CreateTexture(w, h, levels, usage, format, pool, texture);
    }
    HRESULT CreateDepthStencilSurface(UINT w, UINT h, D3DFORMAT format, D3DMULTISAMPLE_TYPE ms,
                                      IDirect3DSurface8** surface) override {
        return m_real->CreateDepthStencilSurface(w, h, format, ms, surface);
    }
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) override {
        return m_real->GetDepthStencilSurface(surface);
    }
    HRESULT BeginScene() override { return m_real->BeginScene(); }
    HRESULT EndScene() override { return m_real->EndScene(); }
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR colour, float z,
                  DWORD stencil) override {
        return m_real->Clear(count, rects, flags, colour, z, stencil);
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override {
        if (matrix != nullptr)
            m_transforms[static_cast<int>(state)] = *matrix;
        return m_real->SetTransform(state, matrix);
    }
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override {
        if (viewport != nullptr)
            m_viewport = *viewport;
        return m_real->SetViewport(viewport);
    }
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override { return m_real->GetViewport(viewport); }
    HRESULT SetMaterial(const D3DMATERIAL8* material) override { return m_real->SetMaterial(material); }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
        m_states[static_cast<int>(state)] = value;
        return m_real->SetRenderState(state, value);
    }
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override {
        if (stage == 0)
            m_texture = texture;
        return m_real->SetTexture(stage, texture);
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
        return m_real->SetTextureStageState(stage, type, value);
    }
    HRESULT SetVertexShader(DWORD handle) override { return m_real->SetVertexShader(handle); }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride) override {
        if (recording && type == D3DPT_TRIANGLELIST)
            Record(vertices, stride, nullptr, count * 3);
        return m_real->DrawPrimitiveUP(type, count, vertices, stride);
    }
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT count,
                                   const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                   UINT stride) override {
        if (recording && type == D3DPT_TRIANGLELIST && indexFormat == D3DFMT_INDEX16)
            Record(vertices, stride, static_cast<const uint16_t*>(indices), count * 3);
        return m_real->DrawIndexedPrimitiveUP(type, minIndex, vertexCount, count, indices, indexFormat,
                                              vertices, stride);
    }

private:
    DWORD State(D3DRENDERSTATETYPE state, DWORD fallback) const {
        const auto it = m_states.find(static_cast<int>(state));
        return it == m_states.end() ? fallback : it->second;
    }
    D3DMATRIX Matrix(int state) const {
        const auto it = m_transforms.find(state);
        return it == m_transforms.end() ? Identity() : it->second;
    }
    // Vertex2D: x, y, z, ARGB colour, u, v.
    void Record(const void* vertices, UINT stride, const uint16_t* indices, UINT count) {
        RecordedDraw draw;
        draw.texture = m_texture;
        if (State(D3DRS_ALPHABLENDENABLE, FALSE) == FALSE)
            draw.blend = SDL_BLENDMODE_NONE;
        else if (State(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA) == D3DBLEND_ONE)
            draw.blend = SDL_BLENDMODE_ADD;
        const D3DMATRIX world = Matrix(static_cast<int>(D3DTS_WORLD)), view = Matrix(D3DTS_VIEW),
                        projection = Matrix(D3DTS_PROJECTION);
        const auto* bytes = static_cast<const unsigned char*>(vertices);
        draw.vertices.reserve(count);
        for (UINT i = 0; i < count; ++i) {
            const unsigned char* v = bytes + static_cast<size_t>(indices ? indices[i] : i) * stride;
            float p[4] = {0, 0, 0, 1}, a[4], b[4], c[4];
            std::memcpy(p, v, 3 * sizeof(float));
            uint32_t argb = 0;
            std::memcpy(&argb, v + 12, 4);
            float uv[2];
            std::memcpy(uv, v + 16, 8);
            Transform(world, p, a);
            Transform(view, a, b);
            Transform(projection, b, c);
            const float w = c[3] != 0.0f ? c[3] : 1.0f;
            SDL_Vertex out{};
            out.position.x = static_cast<float>(m_viewport.X) +
                             (c[0] / w + 1.0f) * 0.5f * static_cast<float>(m_viewport.Width);
            out.position.y = static_cast<float>(m_viewport.Y) +
                             (1.0f - c[1] / w) * 0.5f * static_cast<float>(m_viewport.Height);
            out.color = SDL_Color{static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8),
                                  static_cast<Uint8>(argb), static_cast<Uint8>(argb >> 24)};
            // Our v runs up the picture from its first row, SDL's down from it.
            out.tex_coord = SDL_FPoint{uv[0], 1.0f - uv[1]};
            draw.vertices.push_back(out);
        }
        draws.push_back(std::move(draw));
    }

    IDirect3DDevice8* m_real;
    IDirect3DBaseTexture8* m_texture = nullptr;
    std::map<int, DWORD> m_states;
    std::map<int, D3DMATRIX> m_transforms;
    D3DVIEWPORT8 m_viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f};
};

// The start-up stops at the loading stage, which the benchmark works through itself.
class cIdleLoading : public oxa::cWidget {
public:
    cIdleLoading() : oxa::cWidget(cString(u"loading")) {}
};

int CountObjects(const cLevelWidget& level) {
    int n = 0;
    for (int l = 0; l < kObjectLayers; ++l)
        n += static_cast<int>(level.GetLayer(l).size());
    return n;
}

void Step(cGame& game, int steps) {
    for (int i = 0; i < steps; ++i)
        game.Update(1.0f / 30.0f);
}

// One frame of the program through the device.
void DrawFrame(cGame& game, IDirect3DDevice8* device) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1, 0);
    device->BeginScene();
    game.Render();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

// Steps that each draw their frame, as the program does: the particles build their quads along
// the axes of the last frame drawn, and have none before one is.
void StepDrawing(cGame& game, IDirect3DDevice8* device, int steps) {
    for (int i = 0; i < steps; ++i) {
        game.Update(1.0f / 30.0f);
        DrawFrame(game, device);
        FinishDrawing(); // or the driver queues every frame
    }
}

long PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The recorded frame through SDL's renderer, the device textures copied into its own.
class SdlReplay {
public:
    explicit SdlReplay(const std::vector<RecordedDraw>& draws) : m_draws(draws) {}
    ~SdlReplay() {
        for (auto& [device, texture] : m_textures)
            if (texture)
                SDL_DestroyTexture(texture);
        if (m_renderer)
            SDL_DestroyRenderer(m_renderer);
        if (m_window)
            SDL_DestroyWindow(m_window);
    }
    double Fps() {
        if (!m_renderer && !Open())
            return 0;
        return 1.0 / SecondsPerFrame(
                         [&] {
                             SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
                             SDL_RenderClear(m_renderer);
                             for (const RecordedDraw& d : m_draws) {
                                 SDL_Texture* t = m_textures[d.texture];
                                 if (t)
                                     SDL_SetTextureBlendMode(t, d.blend);
                                 else
                                     SDL_SetRenderDrawBlendMode(m_renderer, d.blend);
                                 SDL_RenderGeometry(m_renderer, t, d.vertices.data(),
                                                    static_cast<int>(d.vertices.size()), nullptr, 0);
                             }
                             SDL_RenderPresent(m_renderer);
                             FlushDrawing();
                         },
                         kSeconds, 1);
    }
    int Unreadable() const { return m_unreadable; }

private:
    bool Open() {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        m_window = SDL_CreateWindow("sdl", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        m_renderer = m_window ? SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        if (!m_renderer) {
            std::fprintf(stderr, "no SDL renderer: %s\n", SDL_GetError());
            return false;
        }
        for (const RecordedDraw& d : m_draws) {
            if (d.texture == nullptr || m_textures.count(d.texture))
                continue;
            m_textures[d.texture] = Copy(d.texture);
        }
        return true;
    }
    // The device texture's first level as an SDL texture; null (drawn untextured) when it
    // cannot be read as 32-bit pixels.
    SDL_Texture* Copy(IDirect3DBaseTexture8* base) {
        auto* texture = dynamic_cast<IDirect3DTexture8*>(base);
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT locked{};
        if (texture == nullptr || texture->GetLevelDesc(0, &desc) != D3D_OK ||
            (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) ||
            texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) {
            ++m_unreadable;
            return nullptr;
        }
        SDL_Texture* copy = SDL_CreateTexture(
            m_renderer, desc.Format == D3DFMT_A8R8G8B8 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888,
            SDL_TEXTUREACCESS_STATIC, static_cast<int>(desc.Width), static_cast<int>(desc.Height));
        if (copy)
            SDL_UpdateTexture(copy, nullptr, locked.pBits, locked.Pitch);
        texture->UnlockRect(0);
        return copy;
    }

    const std::vector<RecordedDraw>& m_draws;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::map<IDirect3DBaseTexture8*, SDL_Texture*> m_textures;
    int m_unreadable = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (!StartBenchmarks(argc, argv))
        return 1;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    PrintLoad("at start");
    const fs::path data = QM_DATA_DIR;
    const std::string tmpl = UseDataFolder("qm_levelframe_", data.string());
    if (tmpl.empty()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    int status = 0;
    auto* game = new cGame;
    BenchDevice device;
    if (!device.Open("ours", kWidth, kHeight)) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    SDL_GLContext ours = SDL_GL_GetCurrentContext();
    cRecordingDevice recorder(device.device);
    GetRender()->Holder().device = &recorder;
    game->OnResize(kWidth, kHeight);
    std::vector<RecordedDraw> draws;
    std::string levelName;
    int objects = 0;
    {
        InstallGameParts();
        cMiddle::SetSplashSceneMaker(nullptr);
        cMiddle::SetLoadingSceneMaker([](cMiddle&) -> oxa::cWidget* { return new cIdleLoading; });
        auto* garden = new cGarden;
        garden->InitApplication();
        // The loading script's queue, worked through at once.
        cLoadQueue queue;
        cLoadQueue::SetCurrent(&queue);
        luafile(cPath(u"{StaticPath}\\conf\\loading.lua"));
        queue.Restart(nullptr, nullptr);
        for (int i = 0; i < 1000000 && !queue.Step(); ++i) {
        }
        cLoadQueue::SetCurrent(nullptr);
        CreateAllDeviceTextures();
        garden->LoadWindow(cString(u"loading"), cString(u"{StaticPath}\\gui\\game_loading.lua"), nullptr);
        InstallGameScenes();
        garden->OnEndLoading();
        auto* player = static_cast<cPlayer*>(garden->CreatePlayer(cString(u"plrbench")));
        player->displayName = cString(u"Bench");
        garden->AddPlayer(player, false);
        garden->ChangePlayer(player->GetDisplayName());
        CreateAllDeviceTextures();

        // The level with the most objects, entered as the map enters it.
        auto* level = dynamic_cast<cLevelWidget*>(garden->GetScenes().level);
        size_t largest = 0;
        for (size_t i = 0; level != nullptr && i < garden->GetLevelCount(); ++i) {
            cBitStream copy = *garden->GetLevelBuffer(i);
            level->LoadLevel(copy);
            if (CountObjects(*level) > objects) {
                objects = CountObjects(*level);
                largest = i;
                levelName = level->GetLevelName().ToUtf8();
            }
        }
        if (level == nullptr || objects == 0) {
            std::fprintf(stderr, "no level to draw\n");
            status = 1;
        } else {
            garden->SelectLevel(static_cast<int32_t>(largest));
            garden->SwitchScene(cString(u"level"), cString(u"map"));
            Step(*game, 30);
            ClickWindowControl(cString(u"start"), cString(u"close"));
            Step(*game, 30);
            level->SetState(2);
            if (level->Hazards().GetWeather() <= 0)
                level->SetWeather(cLevelHazards::kSnow);
            StepDrawing(*game, device.device, 90);
            recorder.recording = true;
            DrawFrame(*game, &recorder);
            recorder.recording = false;
            draws = recorder.draws;
            GetRender()->Holder().device = device.device;
        }
        size_t vertices = 0;
        for (const RecordedDraw& d : draws)
            vertices += d.vertices.size();
        std::printf("level %s: %d objects, weather %d, %zu windows shown; a frame of %zu draw calls, %zu "
                    "vertices\n",
                    levelName.c_str(), objects, level ? level->Hazards().GetWeather() : -1,
                    game->gui->GetShownStack().size(), draws.size(), vertices);
        if (status == 0 && draws.empty()) {
            std::fprintf(stderr, "the frame drew nothing\n");
            status = 1;
        }
        std::vector<std::vector<double>> fps;
        if (status == 0) {
            SdlReplay sdl(draws);
            const std::vector<Side> sides = {
                {"ours",
                 [&] {
                     SDL_GL_MakeCurrent(device.window, ours);
                     IDirect3DDevice8* d = device.device;
                     return 1.0 / SecondsPerFrame([&] { DrawFrame(*game, d); }, kSeconds, 1);
                 }},
                {"sdl", [&] { return sdl.Fps(); }},
            };
            if (!RunRounds(kRounds, sides, fps, kPasses))
                status = 1;
            if (sdl.Unreadable() > 0)
                std::printf("peer: %d textures could not be read and are drawn untextured\n",
                            sdl.Unreadable());
        }
        if (status == 0) {
            Ratios ratios;
            for (int r = 0; r < kRounds; ++r) {
                const size_t i = static_cast<size_t>(r);
                std::printf("round %d: ours %.1f fps, SDL_Renderer %.1f fps\n", r + 1, fps[0][i], fps[1][i]);
                ratios.Add(fps[0][i], fps[1][i]);
            }
            std::printf("a frame of level %s (%d objects), %dx%d, frames per second:\n", levelName.c_str(),
                        objects, kWidth, kHeight);
            PrintRatios("ours / SDL_Renderer", ratios, ">= 1.10");
        }
        std::printf("peak resident memory: %.1f MB\n", static_cast<double>(PeakResidentKilobytes()) / 1024.0);
        delete garden;
    }
    device.Close();
    delete game;
    fs::remove_all(tmpl);
    SDL_Quit();
    return status;
}
