/*
 * Holds the Direct3D 8 object, its device and the depth surface in g_dx8, and brackets each frame.
 * Start-up runs DX8Create, DX8SetWindow, then DX8CreateDevice, which fills the present parameters
 * itself. A frame is Begin, drawing, End and SwapBuffers. When Present reports a lost device,
 * SwapBuffers sets the check flag, and later Begin calls test and reset the device until it
 * answers normally. The renderer's holder mirrors the device, parameters and depth surface, so
 * changes here are passed on to it.
 */
#include "engine/platform/Device.h"

#include "engine/base/Log.h"
#include "engine/render/Render.h"

#include <chrono>
#include <thread>

namespace {

struct DeviceState {
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    // The wanted settings. CreateDevice and Reset get copies because Direct3D writes the real
    // back-buffer size into the structure; the zeros kept here let a later windowed Reset follow
    // the window's current size.
    D3DPRESENT_PARAMETERS params{};
    IDirect3DSurface8* depth = nullptr;
    HWND window = nullptr;
    bool fullScreen = false;
    bool check = false;
    // Makes Begin reset the device even when it tests healthy; read only while check is set.
    bool forcedReset = false;
};

DeviceState g_dx8;

// The back-buffer format and depth buffer follow the desktop: 32-bit desktops get A8R8G8B8 and
// no depth buffer, anything else R5G6B5 with a D16 depth buffer.
void ChooseFormats(D3DFORMAT desktop) {
    const bool desktop32 = desktop == D3DFMT_X8R8G8B8;
    g_dx8.params.BackBufferFormat = desktop32 ? D3DFMT_A8R8G8B8 : D3DFMT_R5G6B5;
    g_dx8.params.EnableAutoDepthStencil = desktop32 ? FALSE : TRUE;
    g_dx8.params.AutoDepthStencilFormat = desktop32 ? D3DFMT_UNKNOWN : D3DFMT_D16;
}

// Drops our reference and clears the holder's pointer too, so that the renderer is not left with a
// released surface.
void ReleaseDepth() {
    if (g_dx8.depth) {
        g_dx8.depth->Release();
        g_dx8.depth = nullptr;
    }
    if (cRender* render = GetRender()) {
        render->Holder().depth = nullptr;
    }
}

} // namespace

bool DX8Create() {
    if (g_dx8.d3d) {
        return true;
    }
    g_dx8.d3d = Direct3DCreate8(D3D_SDK_VERSION);
    return g_dx8.d3d != nullptr;
}

void DX8Destroy() {
    if (g_dx8.d3d) {
        g_dx8.d3d->Release();
        g_dx8.d3d = nullptr;
    }
}

IDirect3D8* DX8GetDirect3D() {
    return g_dx8.d3d;
}

// Only stores the values; they reach the device through the next DX8FillPresentParams. The Reset
// in Begin reuses the parameters already filled.
void DX8SetWindow(HWND window, bool fullScreen) {
    g_dx8.window = window;
    g_dx8.fullScreen = fullScreen;
}

void DX8RequestDeviceCheck(bool forceReset) {
    g_dx8.check = true;
    g_dx8.forcedReset = forceReset;
}

bool DX8DeviceCheckPending() {
    return g_dx8.check;
}

bool DX8FillPresentParams() {
    if (!g_dx8.d3d) {
        return false;
    }
    D3DDISPLAYMODE mode{};
    if (FAILED(g_dx8.d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) {
        return false;
    }
    D3DPRESENT_PARAMETERS& p = g_dx8.params;
    // Cleared before ChooseFormats, which writes its three fields into the same structure.
    p = D3DPRESENT_PARAMETERS{};
    // Full screen takes the desktop's size, for example 1024 x 768; in a window, 0 x 0 makes
    // Direct3D use the client area.
    p.BackBufferWidth = g_dx8.fullScreen ? mode.Width : 0;
    p.BackBufferHeight = g_dx8.fullScreen ? mode.Height : 0;
    ChooseFormats(mode.Format);
    p.BackBufferCount = 1;
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    // The copy swap effect demands exactly one back buffer and no multisampling, so these three
    // settings must change together.
    p.SwapEffect = D3DSWAPEFFECT_COPY;
    p.hDeviceWindow = g_dx8.window;
    p.Windowed = g_dx8.fullScreen ? FALSE : TRUE;
    return true;
}

const D3DPRESENT_PARAMETERS& DX8GetPresentParams() {
    return g_dx8.params;
}

IDirect3DDevice8* DX8GetDevice() {
    return g_dx8.device;
}

bool DX8CreateDevice() {
    if (!DX8FillPresentParams()) {
        return false;
    }
    if (!g_dx8.d3d) {
        Log(eLogColor::Error, u"DX8", u"Direct3D driver not found");
        return false;
    }
    static constexpr DWORD kProcessing[3] = {D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                             D3DCREATE_MIXED_VERTEXPROCESSING,
                                             D3DCREATE_SOFTWARE_VERTEXPROCESSING};
    // Goes from hardware to mixed to software vertex processing and stops at the first success.
    // With a device already present no attempt is made.
    for (int attempt = 0; attempt < 3 && !g_dx8.device; ++attempt) {
        Log(eLogColor::Info, u"  DX8", u"Attempt #%i to create Direct3D device",
            static_cast<int32_t>(attempt));
        D3DPRESENT_PARAMETERS params = g_dx8.params;
        IDirect3DDevice8* device = nullptr;
        if (SUCCEEDED(g_dx8.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_dx8.window,
                                              kProcessing[attempt], &params, &device)) &&
            device) {
            g_dx8.device = device;
        }
    }
    if (!g_dx8.device) {
        Log(eLogColor::Error, u"DX8", u"Was not able to create Direct3D8 device");
        return false;
    }
    D3DCAPS8 caps{};
    if (FAILED(g_dx8.d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) {
        Log(eLogColor::Warning, u"DX8", u"Can't get Direct3D caps");
    }
    d3dRecreateDepthStencil();
    return true;
}

// False means only that there is no device. A depth surface that cannot be made is logged, and the
// holder then gets a null depth.
bool d3dRecreateDepthStencil() {
    if (!g_dx8.device) {
        return false;
    }
    ReleaseDepth();
    if (!g_dx8.params.EnableAutoDepthStencil) {
        Log(eLogColor::Info, u"DX8", u"Depth&stencil surface not used");
    } else {
        IDirect3DSurface8* own = nullptr;
        // GetDepthStencilSurface adds a reference, so the surface has to be released once its size
        // has been copied.
        const bool gotOwn = SUCCEEDED(g_dx8.device->GetDepthStencilSurface(&own)) && own;
        if (g_dx8.params.BackBufferFormat == D3DFMT_R5G6B5) {
            D3DSURFACE_DESC desc{};
            if (!gotOwn || FAILED(own->GetDesc(&desc))) {
                Log(eLogColor::Warning, u"DX8", u"d3dRecreateDepthStencil. Can't get backbuffer surface");
            } else if (FAILED(g_dx8.device->CreateDepthStencilSurface(desc.Width, desc.Height, D3DFMT_D16,
                                                                      D3DMULTISAMPLE_NONE, &g_dx8.depth))) {
                g_dx8.depth = nullptr;
                Log(eLogColor::Warning, u"DX8",
                    u"d3dRecreateDepthStencil. Can't create 16bit depth&stencil surface");
            }
            if (own) {
                own->Release();
            }
        } else if (gotOwn) {
            g_dx8.depth = own;
        } else {
            Log(eLogColor::Warning, u"DX8", u"d3dRecreateDepthStencil. Can't get depth&stencil surface");
        }
    }
    if (cRender* render = GetRender()) {
        DeviceHolder& holder = render->Holder();
        holder.device = g_dx8.device;
        holder.params = g_dx8.params;
        holder.depth = g_dx8.depth;
    }
    return true;
}

// The depth surface goes before the device that made it, and the holder's pointers are cleared as
// well.
void DX8ReleaseDevice() {
    ReleaseDepth();
    if (g_dx8.device) {
        g_dx8.device->Release();
        g_dx8.device = nullptr;
    }
    if (cRender* render = GetRender()) {
        render->Holder().device = nullptr;
    }
}

// True means that a scene is open and End must follow; on false the caller has to skip drawing
// this frame.
[[gnu::hot]] bool Begin() {
    IDirect3DDevice8* device = g_dx8.device;
    if (!device) {
        return false;
    }
    if (g_dx8.check) {
        // Slows the loop to about ten tests a second while the device is away.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const HRESULT level = device->TestCooperativeLevel();
        if (level == D3DERR_DEVICELOST) {
            Log(eLogColor::Info, u"DX8", u"Begin. TestCooperativeLevel return 'device lost'");
            return false;
        }
        if (level == D3DERR_DEVICENOTRESET || g_dx8.forcedReset) {
            g_dx8.forcedReset = false;
            Log(eLogColor::Info, u"DX8", u"Begin. TestCooperativeLevel return 'device not reset'");
            // Reset fails while a surface such as this one is still held, so it is released first.
            ReleaseDepth();
            D3DDISPLAYMODE mode{};
            // The desktop's colour depth may have changed meanwhile, so the formats are chosen
            // again; the back-buffer size stays as filled.
            if (g_dx8.d3d && SUCCEEDED(g_dx8.d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) {
                ChooseFormats(mode.Format);
            }
            D3DPRESENT_PARAMETERS params = g_dx8.params;
            if (SUCCEEDED(device->Reset(&params))) {
                d3dRecreateDepthStencil();
                // Reset returns the device's states to their defaults, so the renderer has to set
                // its own again.
                if (cRender* render = GetRender()) {
                    render->SetHardwareDefaults();
                }
            }
            // This frame is skipped even after a good Reset. The check flag stays set, so the next
            // Begin tests again; a failed Reset is retried the same way if the device still
            // reports that it needs one.
            return false;
        }
        if (FAILED(level)) {
            Log(eLogColor::Warning, u"DX8", u"Begin. TestCooperativeLevel return code: 0x%08X",
                static_cast<int32_t>(level));
            return false;
        }
        // Reached only when the test succeeded and no reset was due; later frames skip the wait.
        g_dx8.check = false;
    }
    const HRESULT hr = device->BeginScene();
    if (hr == D3DERR_DEVICELOST) {
        // Refused for now; a device that stays lost says so at Present, which starts the check.
        return false;
    }
    if (FAILED(hr)) {
        Log(eLogColor::Warning, u"DX8", u"Begin. BeginScene failed. Return code: 0x%08X",
            static_cast<int32_t>(hr));
        return false;
    }
    return true;
}

[[gnu::hot]] void End() {
    if (!g_dx8.device) {
        return;
    }
    const HRESULT hr = g_dx8.device->EndScene();
    if (FAILED(hr)) {
        Log(eLogColor::Warning, u"cRender", u"End. EndScene failed. Return code: 0x%08X",
            static_cast<int32_t>(hr));
    }
}

[[gnu::hot]] void SwapBuffers() {
    if (!g_dx8.device) {
        return;
    }
    const HRESULT hr = g_dx8.device->Present(nullptr, nullptr, nullptr, nullptr);
    if (hr == D3DERR_DEVICELOST) {
        Log(eLogColor::Info, u"cRender", u"SwapBuffers. Device lost");
        // Only a lost device starts the check; other Present failures are just logged.
        g_dx8.check = true;
    } else if (FAILED(hr)) {
        Log(eLogColor::Warning, u"cRender", u"SwapBuffers. Present failed. Return code: 0x%08X",
            static_cast<int32_t>(hr));
    }
}
