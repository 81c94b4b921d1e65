/*
 * Keeps one GL context for all devices and answers the adapter, format and capability queries
 * before a device is made. Direct3DCreate8 starts video if needed and hands out a Direct3D object;
 * its CreateDevice checks the request, makes the window current and builds the Device. The shared
 * Context mirrors GL state such as the active unit and bound textures, so redundant calls can be
 * skipped, and that mirror must change whenever GL does. The CompatD3D8 functions at the end set
 * switches in the same Context or read results back from it or from a device.
 */
#include "compat/d3d8/D3d8_local.h"

#include "compat/win32/internal/Bridge.h"

#include <d3d8_test.h>

#include <new>

namespace d3d8compat {

// constinit has it initialised at compile time, so static constructors elsewhere can use it in any
// order.
constinit Context g_context;

// The first call with a window creates the context; later ones move that same context to whichever
// window is asked for. A failed move leaves currentWindow as it was, so the next call tries again.
bool MakeCurrentSlow(SDL_Window* window) {
    Context& c = Ctx();
    if (!window) {
        return false;
    }
    if (!c.context) {
        // SDL reads these attributes when it creates the context, so they must come first. The
        // compatibility profile keeps the fixed-function texture environment that PrepareStages
        // relies on.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        c.context = SDL_GL_CreateContext(window);
        if (!c.context) {
            return false;
        }
        c.currentWindow = window;
        // Loading needs the current context that SDL_GL_CreateContext has just provided. On
        // failure both context and window are cleared, so a later call starts from the beginning.
        if (!gl.Load()) {
            SDL_GL_DeleteContext(c.context);
            c.context = nullptr;
            c.currentWindow = nullptr;
            return false;
        }
        SDL_GL_SetSwapInterval(0); // the swap effect is COPY without vertical synchronisation
        // Rows are packed without padding. At GL's default alignment of 4, a row of three 16-bit
        // pixels would take 8 bytes instead of 6.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A new context has no texture bound and unit 0 active, so the mirror is reset to match.
        // Values left from an earlier context would make BindTexture skip binds that are needed.
        c.bound.fill(0);
        c.activeUnit = 0;
        c.clearColourKnown = false;
        c.textureProgram = c.program = 0;
        c.programTried = false;
        // PrepareStages binds this single white texel for a stage without a texture, so sampling
        // there yields 1 in every channel.
        glGenTextures(1, &c.white);
        glBindTexture(GL_TEXTURE_2D, c.white);
        const uint8_t white[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // The bind above bypassed BindTexture, so the mirror is updated by hand.
        c.bound[0] = c.white;
        return true;
    }
    if (c.currentWindow != window) {
        if (SDL_GL_MakeCurrent(window, c.context) != 0) {
            return false;
        }
        c.currentWindow = window;
    }
    return true;
}

void SelectUnit(int unit) {
    Context& c = Ctx();
    if (c.activeUnit != unit) {
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        c.activeUnit = unit;
    }
}

// The unit is selected even if the name is already bound there: PrepareStages follows this call
// with glEnable and glTexEnv, which act on the active unit.
void BindTexture(int unit, GLuint name) {
    Context& c = Ctx();
    SelectUnit(unit);
    if (c.bound[unit] != name) {
        glBindTexture(GL_TEXTURE_2D, name);
        c.bound[unit] = name;
    }
}

// The colour is packed as ARGB, alpha in the top byte: 0x80FF0000 gives red 1.0, green and blue 0,
// and alpha 128/255, about 0.5.
void SendClearColour(D3DCOLOR colour) {
    glClearColor(
        static_cast<float>((colour >> 16) & 0xff) / 255.0f, static_cast<float>((colour >> 8) & 0xff) / 255.0f,
        static_cast<float>(colour & 0xff) / 255.0f, static_cast<float>((colour >> 24) & 0xff) / 255.0f);
    Context& c = Ctx();
    c.clearColour = colour;
    c.clearColourKnown = true;
}

// GL resets the bindings of a deleted texture to 0 and may hand its name out again. Were the old
// name kept here, BindTexture would take the new texture for already bound.
void ForgetTextureName(GLuint name) {
    for (GLuint& b : Ctx().bound) {
        if (b == name) {
            b = 0;
        }
    }
}

namespace {
unsigned g_glErrors = 0;
}

void CountGlError([[maybe_unused]] GLenum error, [[maybe_unused]] const char* file,
                  [[maybe_unused]] int line) {
    ++g_glErrors;
#ifndef NDEBUG
    SDL_LogError(SDL_LOG_CATEGORY_RENDER, "%s:%d: OpenGL error 0x%04X", file, line,
                 static_cast<unsigned>(error));
#endif
}

unsigned GlErrorCount() {
    return g_glErrors;
}

void ResetGlErrorCount() {
    g_glErrors = 0;
}

namespace {

// An override wins over the real desktop. Otherwise 16 bits or fewer, 15-bit modes included, are
// reported as R5G6B5 and anything deeper as X8R8G8B8.
D3DFORMAT DesktopFormat(const SDL_DisplayMode& mode) {
    if (Ctx().desktopOverride != D3DFMT_UNKNOWN) {
        return Ctx().desktopOverride;
    }
    return SDL_BITSPERPIXEL(mode.format) <= 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
}

bool IsDisplayFormat(D3DFORMAT f) {
    return f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5;
}
bool IsBackBufferFormat(D3DFORMAT f) {
    return IsDisplayFormat(f) || f == D3DFMT_A8R8G8B8;
}
bool IsDepthFormat(D3DFORMAT f) {
    return f == D3DFMT_D16 || f == D3DFMT_D16_LOCKABLE || f == D3DFMT_D24S8;
}

} // namespace

Direct3D::Direct3D() {
    ++Ctx().d3dObjects;
}

Direct3D::~Direct3D() {
    Context& c = Ctx();
    // The context goes only when the last Direct3D object dies with no device counted. Its texture
    // and program names die with it, so they are just zeroed, and programTried is cleared so that
    // a new context compiles its own program.
    if (--c.d3dObjects == 0 && c.devices == 0) {
        if (c.context) {
            SDL_GL_DeleteContext(c.context);
            c.context = nullptr;
            c.currentWindow = nullptr;
            c.white = 0;
            c.bound.fill(0);
            c.textureProgram = c.program = 0;
            c.programTried = false;
        }
        // Video that was already running before Direct3DCreate8 is left running.
        if (c.videoStartedHere) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            c.videoStartedHere = false;
        }
    }
}

ULONG Direct3D::Release() {
    // The count is copied first because the member is gone after delete this.
    const ULONG left = --m_refs;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    if (adapter != D3DADAPTER_DEFAULT || !mode) {
        return D3DERR_INVALIDCALL;
    }
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        return D3DERR_NOTAVAILABLE;
    }
    mode->Width = static_cast<UINT>(desktop.w);
    mode->Height = static_cast<UINT>(desktop.h);
    mode->RefreshRate = static_cast<UINT>(desktop.refresh_rate);
    mode->Format = DesktopFormat(desktop);
    return D3D_OK;
}

// The two formats are checked separately, not against each other, so an R5G6B5 display with an
// A8R8G8B8 back buffer passes. The windowed flag is ignored.
HRESULT Direct3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                  D3DFORMAT backBufferFormat, BOOL) {
    if (adapter != D3DADAPTER_DEFAULT) {
        return D3DERR_INVALIDCALL;
    }
    if (type != D3DDEVTYPE_HAL || !IsDisplayFormat(displayFormat) || !IsBackBufferFormat(backBufferFormat)) {
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

HRESULT Direct3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    if (adapter != D3DADAPTER_DEFAULT) {
        return D3DERR_INVALIDCALL;
    }
    if (type != D3DDEVTYPE_HAL || !IsDisplayFormat(adapterFormat)) {
        return D3DERR_NOTAVAILABLE;
    }
    // Depth usage is settled first and accepts surfaces only, so a depth format asked for as a
    // texture is refused.
    if (usage & D3DUSAGE_DEPTHSTENCIL) {
        return resourceType == D3DRTYPE_SURFACE && IsDepthFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    if (resourceType == D3DRTYPE_TEXTURE && IsSupportedTextureFormat(checkFormat)) {
        if ((usage & D3DUSAGE_RENDERTARGET) && !IsBackBufferFormat(checkFormat)) {
            return D3DERR_NOTAVAILABLE;
        }
        return D3D_OK;
    }
    return D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                         D3DFORMAT renderTargetFormat, D3DFORMAT depthFormat) {
    if (adapter != D3DADAPTER_DEFAULT) {
        return D3DERR_INVALIDCALL;
    }
    if (type != D3DDEVTYPE_HAL || !IsDisplayFormat(adapterFormat) ||
        !IsBackBufferFormat(renderTargetFormat) || !IsDepthFormat(depthFormat)) {
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

HRESULT Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
    if (adapter != D3DADAPTER_DEFAULT || !caps) {
        return D3DERR_INVALIDCALL;
    }
    if (type != D3DDEVTYPE_HAL) {
        return D3DERR_NOTAVAILABLE;
    }
    FillDeviceCaps(caps);
    return D3D_OK;
}

// The driver's largest texture, but never past 4096 a side: the Direct3D 8 devices the program
// is written for take no more, and a software driver's 16384 would let one picture of a few
// kilobytes on disk claim a gigabyte of memory before any texture is made.
UINT MaxTextureSide() {
    constexpr UINT kDeviceLargest = 4096;
    // A driver limit that is not positive counts as 2048. So 16384 gives 4096, 1024 stays 1024 and
    // 0 gives 2048.
    const UINT driver = gl.maxTextureSize > 0 ? static_cast<UINT>(gl.maxTextureSize) : 2048;
    return driver < kDeviceLargest ? driver : kDeviceLargest;
}

void FillDeviceCaps(D3DCAPS8* caps) {
    *caps = D3DCAPS8{};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = D3DADAPTER_DEFAULT;
    caps->TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
    caps->TextureAddressCaps =
        D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_BORDER;
    caps->MaxTextureWidth = MaxTextureSide();
    caps->MaxTextureHeight = MaxTextureSide();
    // The same bound as in PrepareStages, so no more stages are promised than it will set up.
    const DWORD units = static_cast<DWORD>(gl.maxTextureUnits < kMaxStages ? gl.maxTextureUnits : kMaxStages);
    caps->MaxTextureBlendStages = units;
    caps->MaxSimultaneousTextures = units;
    caps->MaxPrimitiveCount = 0xFFFFF;
    caps->MaxVertexIndex = 0xFFFFF;
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                               D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) {
    if (!device) {
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    if (adapter != D3DADAPTER_DEFAULT || !params) {
        return D3DERR_INVALIDCALL;
    }
    const DWORD processing =
        behaviourFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                          D3DCREATE_MIXED_VERTEXPROCESSING);
    // Exactly one of the three flags must be set: none, or two together, equals none of these
    // values and is refused.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_HARDWARE_VERTEXPROCESSING && processing != D3DCREATE_MIXED_VERTEXPROCESSING) {
        return D3DERR_INVALIDCALL;
    }
    if (type != D3DDEVTYPE_HAL || (behaviourFlags & Ctx().refusedBehaviour)) {
        return D3DERR_NOTAVAILABLE;
    }
    HWND windowHandle = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
    SDL_Window* window = CompatSdlWindow(windowHandle);
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
        return D3DERR_INVALIDCALL;
    }
    // An unknown format is accepted only for a windowed device.
    if (!IsBackBufferFormat(params->BackBufferFormat) &&
        !(params->Windowed && params->BackBufferFormat == D3DFMT_UNKNOWN)) {
        return D3DERR_INVALIDCALL;
    }
    // A windowed device may leave its back buffer size at zero, a full-screen one may not.
    if (params->BackBufferCount > 1 ||
        (params->EnableAutoDepthStencil && !IsDepthFormat(params->AutoDepthStencilFormat)) ||
        (!params->Windowed && (params->BackBufferWidth == 0 || params->BackBufferHeight == 0))) {
        return D3DERR_INVALIDCALL;
    }
    // Done after the checks, so a request refused by them never touches the context.
    if (!MakeCurrent(window)) {
        return D3DERR_NOTAVAILABLE;
    }
    Device* made = new (std::nothrow) Device(this, window, *params);
    if (!made) {
        return E_OUTOFMEMORY;
    }
    // A device that fails to start is given up through its reference count, and the caller's
    // pointer stays null.
    if (!made->Init()) {
        made->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *device = made;
    return D3D_OK;
}

} // namespace d3d8compat

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
    using namespace d3d8compat;
    if (sdkVersion != D3D_SDK_VERSION) {
        return nullptr;
    }
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's shader-cache thread outlives the run, and the leak checker of this toolchain
    // crashes scanning its thread-local storage at exit. The cache only saves compile time.
    SDL_setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
#endif
    // Only the call that really starts video sets the flag, which tells the last Direct3D object
    // to stop it again.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return nullptr;
        }
        Ctx().videoStartedHere = true;
    }
    // Keep the GL driver loaded while video runs, whatever windows come and go: SDL unloads it
    // with each last GL window otherwise, which costs a reload and leaves the driver's own
    // memory behind. The reference is never given back (video shutdown drops it).
    SDL_GL_LoadLibrary(nullptr);
    return new (std::nothrow) Direct3D();
}

// The cast gives null for a null pointer or a device of another class, and the result is then
// false.
bool CompatD3D8SetDeviceState(IDirect3DDevice8* device, HRESULT state) {
    auto* real = dynamic_cast<d3d8compat::Device*>(device);
    return real && real->SetState(state);
}

// One shared bit is enough for CreateDevice to answer D3DERR_NOTAVAILABLE; 0 refuses nothing.
void CompatD3D8RefuseBehaviour(DWORD behaviourFlags) {
    d3d8compat::Ctx().refusedBehaviour = behaviourFlags;
}

// D3DFMT_UNKNOWN brings back the format of the real desktop.
void CompatD3D8SetDesktopFormat(D3DFORMAT format) {
    d3d8compat::Ctx().desktopOverride = format;
}

bool CompatD3D8ReadPresentedFrame(IDirect3DDevice8* device, std::vector<unsigned char>& bgra, UINT& width,
                                  UINT& height) {
    auto* real = dynamic_cast<d3d8compat::Device*>(device);
    return real && real->ReadPresented(bgra, width, height);
}

void CompatD3D8ForceFallbacks(bool decodeDxt, bool convertVertexColours) {
    d3d8compat::Ctx().forceDxtDecode = decodeDxt;
    d3d8compat::Ctx().forceColourConversion = convertVertexColours;
}

// Takes effect at the next PrepareProgram, which then switches to program 0. An already linked
// program is kept for when the switch is turned off.
void CompatD3D8ForceFixedFunction(bool force) {
    d3d8compat::Ctx().forceFixedFunction = force;
}

// Also restarts the count and drops a pending request from CompatD3D8DrawNextFrame.
void CompatD3D8DrawOneFrameIn(unsigned n) {
    d3d8compat::Ctx().drawOneIn = n;
    d3d8compat::Ctx().drawCount = 0;
    d3d8compat::Ctx().drawNext = false;
}

void CompatD3D8DrawNextFrame() {
    d3d8compat::Ctx().drawNext = true;
}

// Reads the mirror that PrepareProgram keeps, without asking GL.
bool CompatD3D8LastDrawUsedProgram() {
    return d3d8compat::Ctx().program != 0;
}

void CompatD3D8AllowWindowBackBuffer(bool allow) {
    d3d8compat::Ctx().windowBackBuffer = allow;
}

bool CompatD3D8BackBufferIsWindow(IDirect3DDevice8* device) {
    auto* real = dynamic_cast<d3d8compat::Device*>(device);
    return real && real->BackBufferIsWindow();
}

unsigned CompatD3D8GlErrorCount() {
    d3d8compat::CheckGl(__FILE__, __LINE__);
    return d3d8compat::GlErrorCount();
}

void CompatD3D8ResetGlErrorCount() {
    d3d8compat::CheckGl(__FILE__, __LINE__);
    d3d8compat::ResetGlErrorCount();
}
