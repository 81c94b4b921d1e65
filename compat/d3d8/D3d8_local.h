#pragma once
// Inner classes of the Direct3D 8 stand-in, shared by its files only.

#include "compat/d3d8/GlEntry_local.h"

#include <d3d8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace d3d8compat {

constexpr int kMaxStages = 8;
constexpr int kStageStateCount = 29; // D3DTSS_ values run from 1 to 28
constexpr int kRenderStateCount = 256;

// Texture-coordinate sets of an FVF, at most the 8 the platform has.
inline int TexcoordSets(DWORD fvf) {
    return static_cast<int>(std::min<DWORD>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8));
}

// Components of a texture-coordinate set of an FVF.
inline int TexcoordSize(DWORD fvf, int set) {
    switch ((fvf >> (set * 2 + 16)) & 3) {
        case D3DFVF_TEXTUREFORMAT1:
            return 1;
        case D3DFVF_TEXTUREFORMAT3:
            return 3;
        case D3DFVF_TEXTUREFORMAT4:
            return 4;
        default:
            return 2;
    }
}

// The process-wide OpenGL context and what the stand-in caches about it.
struct Context {
    SDL_GLContext context = nullptr;
    SDL_Window* currentWindow = nullptr;    // the window the context is current with, or null
    GLuint white = 0;                       // 1 x 1 opaque white: what untextured stages sample
    std::array<GLuint, kMaxStages> bound{}; // texture name bound to each unit
    int activeUnit = 0;
    // The clear colour the context holds (a new context's is unknown): scenes clear every frame
    // with the same colour, and the driver would take the same one again for each.
    D3DCOLOR clearColour = 0;
    bool clearColourKnown = false;
    int d3dObjects = 0; // live IDirect3D8 objects
    int devices = 0;
    bool videoStartedHere = false;
    DWORD refusedBehaviour = 0;
    D3DFORMAT desktopOverride = D3DFMT_UNKNOWN;
    bool forceDxtDecode = false;
    bool forceColourConversion = false;
    bool windowBackBuffer = true; // devices may draw straight into a window that keeps its buffer
    bool forceFixedFunction = false;
    // Frames drawn: one BeginScene in drawOneIn (0 and 1: all) succeeds, and the one after a
    // drawNext; drawCount counts the calls.
    unsigned drawOneIn = 0;
    unsigned drawCount = 0;
    bool drawNext = false;
    // The program for a first stage that is its texture alone (Device::PrepareProgram), made on
    // first use; 0 with programTried when the driver has none.
    GLuint textureProgram = 0;
    bool programTried = false;
    GLuint program = 0; // the program in use; 0 is fixed function
};
// Constant-initialised, so reaching it needs no guard: every call of the device reaches it.
extern constinit Context g_context;
inline Context& Ctx() {
    return g_context;
}

// The part of MakeCurrent that creates the context or switches its window.
bool MakeCurrentSlow(SDL_Window* window);
// Makes the context current with window, creating it on first use; false when it cannot.
inline bool MakeCurrent(SDL_Window* window) {
    return (window && g_context.context && g_context.currentWindow == window) || MakeCurrentSlow(window);
}
// True when a context is current with some window (GL calls then reach it).
inline bool ContextUsable() {
    return g_context.context && g_context.currentWindow;
}
// Binds name on a unit through the cache.
void BindTexture(int unit, GLuint name);
// Sets the clear colour through the cache.
void SendClearColour(D3DCOLOR colour);
inline void SetClearColour(D3DCOLOR colour) {
    if (!g_context.clearColourKnown || g_context.clearColour != colour) {
        SendClearColour(colour);
    }
}
void SelectUnit(int unit);
// Called when a texture name dies: forget every unit it is bound to.
void ForgetTextureName(GLuint name);

// Size rules of one level of a format.
struct LevelLayout {
    UINT width = 0;
    UINT height = 0;
    UINT pitch = 0; // bytes of a row (of a row of blocks)
    UINT size = 0;
};
bool IsSupportedTextureFormat(D3DFORMAT format);
bool IsCompressed(D3DFORMAT format);
LevelLayout LayoutOf(D3DFORMAT format, UINT width, UINT height);

// Reads every pending GL error: each is counted (CompatD3D8GlErrorCount) and, in debug builds,
// logged with the place that found it. Every build checks at each Present and before a call
// whose own error is examined (so no earlier error is lost); debug builds also after each draw.
void CountGlError(GLenum error, const char* file, int line);
inline void CheckGl(const char* file, int line) {
    if (!ContextUsable()) {
        return; // no context: GL calls reach nothing
    }
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        CountGlError(e, file, line);
    }
}
unsigned GlErrorCount();
void ResetGlErrorCount();
#define D3D8_CHECK_GL_ALWAYS() ::d3d8compat::CheckGl(__FILE__, __LINE__)
#ifndef NDEBUG
#define D3D8_CHECK_GL() D3D8_CHECK_GL_ALWAYS()
#else
#define D3D8_CHECK_GL() ((void)0)
#endif

// DXT block decoding into B, G, R, A bytes (width x height pixels, rows top first).
void DecodeDxt(D3DFORMAT format, UINT width, UINT height, const uint8_t* blocks, uint8_t* bgra);

// The largest texture side: GL's own maximum once a context has told it, else 2048.
UINT MaxTextureSide();
// The capabilities of the one adapter's HAL device, as both GetDeviceCaps answer them.
void FillDeviceCaps(D3DCAPS8* caps);

class Device;

class Surface final : public IDirect3DSurface8 {
public:
    explicit Surface(const D3DSURFACE_DESC& desc) : m_desc(desc) {}
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;

private:
    ~Surface() override = default;
    ULONG m_refs = 1;
    D3DSURFACE_DESC m_desc;
};

// A managed-pool texture: the system copy of every level is the truth; the GL texture
// follows it at every unlock. A render target (D3DUSAGE_RENDERTARGET, default pool, one level;
// RenderTarget.cpp) is the other way round: the GL texture is the truth, drawn into through its
// framebuffer, and it cannot be locked.
class Texture final : public IDirect3DTexture8 {
public:
    Texture(UINT width, UINT height, UINT levels, D3DFORMAT format, DWORD usage);
    bool Valid() const { return m_name != 0; }

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    DWORD GetLevelCount() override { return static_cast<DWORD>(m_levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    GLuint Name() const { return m_name; }
    bool IsRenderTarget() const { return (m_usage & D3DUSAGE_RENDERTARGET) != 0; }
    // The framebuffer that draws into a render target (0 for any other texture).
    GLuint Framebuffer() const { return m_framebuffer; }
    // Gives a new render target its framebuffer, its level cleared to black; false when the
    // driver cannot draw into it.
    bool MakeFramebuffer();
    // Uploads the levels changed while no context was current; called once it is bound.
    void Refresh();
    // Sampler state of the stage it is drawn with; GL calls only for what changed.
    void ApplySampler(DWORD magFilter, DWORD minFilter, DWORD mipFilter, DWORD addressU, DWORD addressV);
    // Every texel of every level has alpha 1 (a format without alpha counts as opaque), as last
    // unlocked: sampled without a border, it never lets anything through. A level is looked at
    // the first time it is asked after an unlock, not at every unlock.
    bool IsOpaque() const;

private:
    ~Texture() override;
    void Upload(UINT level);

    enum class Opacity { Unknown, Opaque, Translucent };
    struct Level {
        LevelLayout layout;
        std::vector<uint8_t> bytes;
        bool locked = false;
        bool readOnly = false;
        bool stored = false; // GL has storage for the level
        // Of the bytes as last unlocked (a fresh level is zeros); mutable: IsOpaque keeps what it
        // found.
        mutable Opacity opacity = Opacity::Unknown;
    };
    ULONG m_refs = 1;
    D3DFORMAT m_format;
    DWORD m_usage;
    bool m_decode; // DXT decoded to BGRA at upload
    std::vector<Level> m_levels;
    GLuint m_name = 0;
    GLuint m_framebuffer = 0;
    std::array<GLint, 4> m_sampler{-1, -1, -1, -1}; // mag, min, wrap s, wrap t as sent to GL
    bool m_stale = false;                           // some level changed without reaching GL
};

class Direct3D;

class Device final : public IDirect3DDevice8 {
public:
    Device(Direct3D* owner, SDL_Window* window, const D3DPRESENT_PARAMETERS& params);
    // Makes the back buffer; false when the framebuffer cannot be made.
    bool Init();

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND overrideWindow, const void* dirty) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, IDirect3DSurface8** surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR colour, float z,
                  DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                            UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                   UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                   const void* vertices, UINT stride) override;

    // A one-level render-target texture of a back-buffer format in the default pool
    // (RenderTarget.cpp); CreateTexture hands it every render-target request.
    HRESULT CreateRenderTarget(UINT width, UINT height, UINT levels, D3DFORMAT format, D3DPOOL pool,
                               IDirect3DTexture8** texture);

    // Test hooks.
    // Later clears and draws go into the render target (null: the back buffer again), its whole
    // size the viewport. A test draws into the back buffer again (null) before it presents.
    bool DrawInto(Texture* target);
    bool SetState(HRESULT state);
    bool ReadPresented(std::vector<unsigned char>& bgra, UINT& width, UINT& height);
    bool BackBufferIsWindow() const { return BackBufferMade() && m_back == 0; }

private:
    ~Device() override;
    bool Current();
    bool ApplyParams(const D3DPRESENT_PARAMETERS& params);
    bool MakeFramebuffers();
    void FreeFramebuffers();
    bool WindowKeepsBackBuffer();
    // The shown copy's framebuffer exists exactly while a back buffer does.
    bool BackBufferMade() const { return m_shownFbo != 0; }
    // The device was given a depth buffer (the window's own or a renderbuffer).
    bool HasDepth() const { return BackBufferMade() && m_params.EnableAutoDepthStencil; }
    void SetDefaults();
    void SendRenderState(DWORD state);
    void SendViewport();
    void SendMaterial();
    // Called before anything writes the back buffer.
    void BackBufferChanging() {
        if (m_backIsShown) {
            m_backIsShown = false;
            if (m_keepShown) {
                KeepShownFrame();
            }
        }
    }
    // Copies the presented frame, still in the back buffer, into the shown copy.
    void KeepShownFrame();
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT vertexCount, const void* indices,
                 D3DFORMAT indexFormat, const void* vertices, UINT stride);
    bool PrepareArrays(const uint8_t* vertices, UINT stride, UINT vertexCount);
    void PrepareStages();
    // GL_BLEND on or off, sent only when it changes.
    void SendBlending(bool on);
    // Blending this draw as the states say would leave every pixel it covers at its source.
    bool BlendKeepsSource() const;
    void PrepareMatrices();
    void PrepareProgram();

    ULONG m_refs = 1;
    Direct3D* m_owner;
    SDL_Window* m_window;
    D3DPRESENT_PARAMETERS m_params;
    bool m_madeFullScreen = false;
    HRESULT m_state = D3D_OK;
    bool m_lostByWindow = false;
    bool m_inScene = false;

    UINT m_width = 0; // back buffer size in pixels
    UINT m_height = 0;
    // The back buffer is the window's own buffer when that one keeps its content from frame to
    // frame (a single buffer of the back buffer's size and format, as offscreen surfaces are);
    // otherwise a framebuffer object that Present copies to the window. Reading a frame the
    // driver is still drawing makes it finish that frame first, so the copy would also keep
    // the driver from drawing one frame while the next is given to it.
    GLuint m_back = 0; // framebuffer name of the back buffer; 0 is the window's
    GLuint m_fbo = 0, m_colour = 0, m_depth = 0;
    // The last presented frame, for the read-back hook. A copy at every Present would cost a
    // full-frame copy per frame that only tests use, so the frame stays in the back buffer
    // until the back buffer changes and is copied out then, once a test has read a frame.
    GLuint m_shownFbo = 0, m_shownColour = 0;
    bool m_presented = false;
    bool m_backIsShown = false; // the back buffer still holds the last presented frame
    bool m_shownKept = false;   // the shown copy holds it
    bool m_keepShown = false;   // a presented frame has been read: keep copies from now on

    std::array<DWORD, kRenderStateCount> m_rs{};
    std::array<std::array<DWORD, kStageStateCount>, kMaxStages> m_tss{};
    std::array<Texture*, kMaxStages> m_textures{};
    D3DMATRIX m_world{}, m_view{}, m_projection{};
    std::array<D3DMATRIX, kMaxStages> m_texMatrix{};
    bool m_matricesDirty = true;
    D3DVIEWPORT8 m_viewport{};
    D3DMATERIAL8 m_material{};
    DWORD m_fvf = 0;
    int m_enabledUnits = 0;         // units with GL_TEXTURE_2D enabled
    int m_texcoordArrays = 0;       // units with a texture-coordinate array enabled
    std::vector<uint8_t> m_colours; // RGBA copies when BGRA arrays are unavailable
    // The draw being prepared reaches the first stage with opaque white as its diffuse colour
    // (lighting off, every vertex colour 0xFFFFFFFF or none given).
    bool m_diffuseWhite = false;
    // The first stage is its texture alone and the only stage (PrepareStages).
    bool m_stageIsTexture = false;
    // GL_BLEND as last sent: off also while a draw's blending could not change a pixel.
    bool m_glBlend = false;
    // World, view and projection keep every vertex's w at exactly 1 (PrepareMatrices).
    bool m_affine = false;
};

class Direct3D final : public IDirect3D8 {
public:
    Direct3D();
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                            D3DFORMAT backBufferFormat, BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override;

private:
    ~Direct3D() override;
    ULONG m_refs = 1;
};

} // namespace d3d8compat
