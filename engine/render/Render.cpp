/*
 * Implements the renderer over a Direct3D 8 device: render and stage setters compare a request
 * with the cached state and send it when it differs or when all states are forced. Textures come
 * from CreateDeviceTexture and are bound by SetTexture on the current stage; their destructor
 * calls ForgetTexture so the bind records stay true. DrawPrimitives takes the vertex stride from
 * the format last given to SetVertexFormat, so the format has to be set before drawing. After a
 * device is created or reset, SetHardwareDefaults brings device and cache back to a common
 * starting point.
 */
#include "engine/render/Render.h"

#include "engine/base/Log.h"
#include "engine/io/ImageDecode.h"

#include <memory>

namespace {

std::unique_ptr<cRender> g_render;

// Truncates rather than rounds, so 0.5 gives 127 and 1.0 gives 255. The mask keeps the low byte,
// so an input above 1 wraps instead of saturating: 2.0 gives 510, which becomes 254.
DWORD Channel(float v) {
    return static_cast<DWORD>(static_cast<int>(v * 255.0f)) & 0xff;
}

DWORD PackColour(float r, float g, float b, float a) {
    return (Channel(a) << 24) | (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}

// D3DFMT_UNKNOWN makes CreateDeviceTexture answer null. 24-bit images share the 32-bit X8R8G8B8
// format, so their three-byte pixels have to be widened when the texture is filled.
D3DFORMAT DeviceFormatOf(int imageFormat) {
    switch (imageFormat) {
        case kImageGrey:
            return D3DFMT_L8;
        case kImageGreyAlpha:
            return D3DFMT_A8L8;
        case kImageRgb565:
            return D3DFMT_R5G6B5;
        case kImageRgb24:
        case kImageRgb32:
            return D3DFMT_X8R8G8B8;
        case kImageRgba32:
            return D3DFMT_A8R8G8B8;
        case kImageDxt1:
            return D3DFMT_DXT1;
        case kImageDxt3:
            return D3DFMT_DXT3;
        case kImageDxt5:
            return D3DFMT_DXT5;
        default:
            return D3DFMT_UNKNOWN;
    }
}

// Texture coordinates the FVF really carries: 2 for anything but 0, 1, 3 and 4.
int EffectiveTexSize(int size) {
    // GetVertexStride and SetVertexFormat both go through here, so the stride and the FVF agree
    // even for an odd size: 7 counts as 2 components, 8 bytes.
    return (size == 0 || size == 1 || size == 3 || size == 4) ? size : 2;
}

} // namespace

D3DMATRIX MakeTranslationMatrix(float x, float y, float z) {
    D3DMATRIX m = IdentityMatrix();
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

// With left 0 and right 800, _11 is 1/400 and _41 is -1, so x = 400 lands at 0. The view looks
// down negative z: z = -zNear gives -1 and z = -zFar gives 1. The two bounds of each pair must
// differ, or the division is by zero.
D3DMATRIX MakeOrthoMatrix(float left, float right, float bottom, float top, float zNear, float zFar) {
    D3DMATRIX m{};
    m._11 = 2.0f / (right - left);
    m._22 = 2.0f / (top - bottom);
    m._33 = -2.0f / (zFar - zNear);
    m._41 = -(right + left) / (right - left);
    m._42 = -(top + bottom) / (top - bottom);
    m._43 = -(zFar + zNear) / (zFar - zNear);
    m._44 = 1.0f;
    return m;
}

// Takes over the caller's reference to t without adding one. The level count is read back from the
// texture because desc.levels may be 0, which asks for the full chain.
cDeviceTexture::cDeviceTexture(const DeviceTextureDesc& desc, IDirect3DTexture8* t)
    : width(desc.width), height(desc.height), levels(t ? static_cast<int>(t->GetLevelCount()) : 0),
      format(desc.format), filter(desc.filter), address(desc.address), texture(t) {}

// The unbinding must come before Release, since ForgetTexture compares the Direct3D pointer and
// may have to unbind it from the device. Once the renderer has been destroyed, just the reference
// is dropped.
cDeviceTexture::~cDeviceTexture() {
    if (cRender* render = GetRender()) {
        render->ForgetTexture(this);
    }
    if (texture) {
        texture->Release();
    }
}

void cRender::SetHardwareDefaults() {
    IDirect3DDevice8* d = m_holder.device;
    if (d) {
        // The decoders refuse a picture that this device could never hold before they spend
        // its whole size in memory.
        D3DCAPS8 caps{};
        if (SUCCEEDED(d->GetDeviceCaps(&caps))) {
            SetImageSizeLimit(static_cast<int32_t>(caps.MaxTextureWidth),
                              static_cast<int32_t>(caps.MaxTextureHeight));
        }
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        // Direct3D turns depth testing on by default when the device has an automatic depth
        // buffer, so it needs turning off in that case alone.
        if (m_holder.params.EnableAutoDepthStencil) {
            d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        }
        d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        // The device's own default for stage 0 alpha is to select the first argument; the cache
        // starts from modulate, so the device is made to match.
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        for (DWORD stage = 0; stage < kStages; ++stage) {
            d->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        }
    }
    // The reset has to precede SetTransform below, which reads the current stage and its transform
    // mode from the cache.
    SetSoftwareDefaults();
    // Images are stored top row first; engine texture coordinates grow upward.
    D3DMATRIX flipV = IdentityMatrix();
    flipV._22 = -1.0f;
    flipV._42 = 1.0f;
    SetTransform(3, flipV);
    Log(eLogColor::Info, u"  cRender", u"Set hardware defaults - ok");
}

// Filtering, addressing, blending and alpha test go back to a fresh device's values. The compare
// function and blend factors start at 0, which is no valid Direct3D value, so the first real one
// is sent. The device holder, both viewports and the force flag are kept.
void cRender::SetSoftwareDefaults() {
    m_format = VertexFormat{};
    m_projection = m_view = m_world = IdentityMatrix();
    m_materialMode = 0;
    m_alphaTest = false;
    m_alphaFunc = 0;
    m_alphaRef = 0;
    m_blend = false;
    m_blendSource = 0;
    m_blendDestination = 0;
    m_blendOp = D3DBLENDOP_ADD;
    m_stage = 0;
    m_stages.fill(StageRecord{});
    Log(eLogColor::Info, u"  cRender", u"Set software defaults - ok");
}

void cRender::SendViewport(const RenderViewport& v) {
    const D3DVIEWPORT8 vp{static_cast<DWORD>(v.x),
                          static_cast<DWORD>(v.y),
                          static_cast<DWORD>(v.w),
                          static_cast<DWORD>(v.h),
                          0.0f,
                          1.0f};
    m_holder.device->SetViewport(&vp);
}

void cRender::SetViewport(int x, int y, int w, int h) {
    if (!m_holder.device) {
        return;
    }
    if (w < 1 || h < 1) {
        // A custom size below 1 means the full viewport is in force already, so repeated calls
        // send nothing.
        if (m_custom.w < 1 || m_custom.h < 1) {
            return;
        }
        SendViewport(m_full);
        m_custom = RenderViewport{};
        return;
    }
    m_custom = {x, y, w, h};
    SendViewport(m_custom);
}

void cRender::SetClearColor(float r, float g, float b, float a) {
    m_holder.clearColour = PackColour(r, g, b, a);
}

// Matrices are sent on each call without comparing. The projection is cached as given, before the
// flip and depth changes; a texture matrix is not cached at all, so it has to be set again after a
// device reset.
void cRender::SetTransform(int kind, const D3DMATRIX& m) {
    IDirect3DDevice8* d = m_holder.device;
    switch (kind) {
        case 0: {
            m_projection = m;
            if (!d) {
                return;
            }
            D3DMATRIX sent = m;
            if (m_holder.flip) {
                // Negating the second column mirrors clip-space y, which also reverses triangle
                // winding; End2D chooses its cull mode from the same flag.
                for (int row = 0; row < 4; ++row) {
                    sent.m[row][1] = -sent.m[row][1];
                }
            }
            // Clip-space z from -1..1 to the device's 0..1.
            for (int row = 0; row < 4; ++row) {
                sent.m[row][2] *= 0.5f;
            }
            // The result is z' = z / 2 + w / 2. With w = 1, a z of -1 becomes 0, 0 becomes 0.5 and
            // 1 stays 1. Adding the w column instead of a constant keeps this right for
            // perspective matrices too.
            for (int row = 0; row < 4; ++row) {
                sent.m[row][2] += 0.5f * sent.m[row][3];
            }
            d->SetTransform(D3DTS_PROJECTION, &sent);
            return;
        }
        case 1:
            m_view = m;
            if (d) {
                d->SetTransform(D3DTS_VIEW, &m);
            }
            return;
        case 2:
            m_world = m;
            if (d) {
                d->SetTransform(D3DTS_WORLD, &m);
            }
            return;
        case 3: {
            if (!d) {
                return;
            }
            D3DMATRIX sent = m;
            if (m_stages[m_stage].transformMode == -1) {
                // A 2-D coordinate is transformed as (u, v, 1): the translation goes third.
                for (int col = 0; col < 4; ++col) {
                    // Traced with the flip matrix of SetHardwareDefaults: its fourth row (0, 1, 0,
                    // 1) moves to the third, where the implied 1 multiplies it. That gives v' = 1
                    // - v, so v = 0.25 samples at 0.75.
                    sent.m[2][col] = m.m[3][col];
                    sent.m[3][col] = m.m[2][col];
                }
            }
            d->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + m_stage), &sent);
            return;
        }
        default:
            return;
    }
}

D3DMATRIX cRender::GetWorldViewMatrix() const {
    return MultiplyMatrix(m_world, m_view);
}

void cRender::SetAlphaTest(int compare, float reference) {
    IDirect3DDevice8* d = m_holder.device;
    if (!d) {
        return;
    }
    if (compare == 0) {
        if (Differs(m_alphaTest)) {
            d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
            m_alphaTest = false;
        }
        return;
    }
    if (Differs(!m_alphaTest)) {
        d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        m_alphaTest = true;
    }
    if (Differs(m_alphaFunc != compare)) {
        d->SetRenderState(D3DRS_ALPHAFUNC, static_cast<DWORD>(compare));
        m_alphaFunc = compare;
    }
    // Compared as the truncated byte value, so 0.5 and 0.501 both give 127 and count as the same
    // reference.
    const int ref = static_cast<int>(reference * 255.0f);
    if (Differs(m_alphaRef != ref)) {
        d->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(ref) & 0xff);
        m_alphaRef = ref;
    }
}

void cRender::SetBlend(int source, int destination) {
    IDirect3DDevice8* d = m_holder.device;
    if (!d) {
        return;
    }
    if (source == 0 || destination == 0) {
        if (Differs(m_blend)) {
            d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            m_blend = false;
        }
        return;
    }
    if (Differs(!m_blend)) {
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_blend = true;
    }
    if (Differs(m_blendSource != source)) {
        d->SetRenderState(D3DRS_SRCBLEND, static_cast<DWORD>(source));
        m_blendSource = source;
    }
    if (Differs(m_blendDestination != destination)) {
        d->SetRenderState(D3DRS_DESTBLEND, static_cast<DWORD>(destination));
        m_blendDestination = destination;
    }
    if (Differs(m_blendOp != D3DBLENDOP_ADD)) {
        d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        m_blendOp = D3DBLENDOP_ADD;
    }
}

void cRender::SetTexture(const cDeviceTexture* t) {
    IDirect3DDevice8* d = m_holder.device;
    if (!d) {
        return;
    }
    StageRecord& s = m_stages[m_stage];
    const DWORD stage = static_cast<DWORD>(m_stage);
    if (!t || !t->texture) {
        if (Differs(s.bound != nullptr)) {
            d->SetTexture(stage, nullptr);
        }
        s.bound = nullptr;
        s.texture = nullptr;
        return;
    }
    // The Direct3D pointer decides. Filter and address are looked at after this test, so they are
    // applied when a texture is newly bound or states are forced.
    if (!Differs(s.bound != t->texture)) {
        return;
    }
    d->SetTexture(stage, t->texture);
    s.bound = t->texture;
    s.texture = t;
    if (Differs(t->filter != s.filter)) {
        DWORD mag = D3DTEXF_LINEAR, min = D3DTEXF_LINEAR, mip = D3DTEXF_NONE;
        if (t->filter == 0) {
            mag = min = D3DTEXF_POINT;
        } else if (t->filter == 2) {
            mip = D3DTEXF_POINT;
        } else if (t->filter == 3) {
            mip = D3DTEXF_LINEAR;
        }
        d->SetTextureStageState(stage, D3DTSS_MAGFILTER, mag);
        d->SetTextureStageState(stage, D3DTSS_MINFILTER, min);
        d->SetTextureStageState(stage, D3DTSS_MIPFILTER, mip);
        s.filter = t->filter;
    }
    if (Differs(t->address != s.address)) {
        const DWORD mode = static_cast<DWORD>(t->address);
        d->SetTextureStageState(stage, D3DTSS_ADDRESSU, mode);
        d->SetTextureStageState(stage, D3DTSS_ADDRESSV, mode);
        d->SetTextureStageState(stage, D3DTSS_ADDRESSW, mode);
        s.address = t->address;
    }
}

void cRender::ForgetTexture(const cDeviceTexture* t) {
    for (int i = 0; i < kStages; ++i) {
        StageRecord& s = m_stages[i];
        // Matching on the Direct3D pointer as well matters because a later texture may get the
        // same address; a stale record would make SetTexture skip its bind.
        if (s.texture == t || (t && t->texture && s.bound == t->texture)) {
            if (m_holder.device && s.bound) {
                m_holder.device->SetTexture(static_cast<DWORD>(i), nullptr);
            }
            s.bound = nullptr;
            s.texture = nullptr;
        }
    }
}

void cRender::SetTextureFactor(float r, float g, float b, float a) {
    if (m_holder.device) {
        m_holder.device->SetRenderState(D3DRS_TEXTUREFACTOR, PackColour(r, g, b, a));
    }
}

void cRender::SetTextureStageOps(DWORD colourOp, DWORD colourArg1, DWORD colourArg2, DWORD alphaOp,
                                 DWORD alphaArg1, DWORD alphaArg2) {
    IDirect3DDevice8* d = m_holder.device;
    if (!d) {
        return;
    }
    StageRecord& s = m_stages[m_stage];
    // The six values are cached as a group: one difference sends all six.
    const bool same = s.colourOp == colourOp && s.colourArg1 == colourArg1 && s.colourArg2 == colourArg2 &&
                      s.alphaOp == alphaOp && s.alphaArg1 == alphaArg1 && s.alphaArg2 == alphaArg2;
    if (!Differs(!same)) {
        return;
    }
    const DWORD stage = static_cast<DWORD>(m_stage);
    d->SetTextureStageState(stage, D3DTSS_COLOROP, colourOp);
    d->SetTextureStageState(stage, D3DTSS_COLORARG1, colourArg1);
    d->SetTextureStageState(stage, D3DTSS_COLORARG2, colourArg2);
    d->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
    d->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alphaArg1);
    d->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alphaArg2);
    s.colourOp = colourOp;
    s.colourArg1 = colourArg1;
    s.colourArg2 = colourArg2;
    s.alphaOp = alphaOp;
    s.alphaArg1 = alphaArg1;
    s.alphaArg2 = alphaArg2;
}

int cRender::GetVertexStride(const VertexFormat& f) {
    return (f.position ? 12 : 0) + (f.normal ? 12 : 0) + (f.colour ? 4 : 0) + 4 * EffectiveTexSize(f.texSize);
}

void cRender::SetVertexFormat(const VertexFormat& f) {
    if (!Differs(!(f == m_format))) {
        return;
    }
    m_format = f;
    // An empty format is recorded but not sent. The device keeps its last FVF, and the next real
    // format differs from the cache and is sent.
    const bool any = f.position || f.normal || f.colour || f.texSize != 0;
    if (!any || !m_holder.device) {
        return;
    }
    DWORD fvf = 0;
    if (f.position) {
        fvf |= D3DFVF_XYZ;
    }
    if (f.normal) {
        fvf |= D3DFVF_NORMAL;
    }
    if (f.colour) {
        fvf |= D3DFVF_DIFFUSE;
    }
    // Direct3D fixes the order in memory: position, normal, diffuse colour, texture coordinates.
    // Size 0 takes the default branch and leaves the coordinates out.
    switch (EffectiveTexSize(f.texSize)) {
        case 1:
            fvf |= D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE1(0);
            break;
        case 2:
            fvf |= D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE2(0);
            break;
        case 3:
            fvf |= D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);
            break;
        case 4:
            fvf |= D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE4(0);
            break;
        default:
            break;
    }
    m_holder.device->SetVertexShader(fvf);
}

void cRender::SetColor(float r, float g, float b, float a) {
    if (!m_holder.device || m_materialMode != 0) {
        return;
    }
    D3DMATERIAL8 m{};
    // The emissive term carries the colour, so it shows without any light. A lit vertex takes its
    // alpha from the diffuse term, which is why a is put there while the diffuse colour is black.
    m.Diffuse = {0.0f, 0.0f, 0.0f, a};
    m.Emissive = {r, g, b, a};
    m_holder.device->SetMaterial(&m);
}

cDeviceTexture* cRender::CreateDeviceTexture(const DeviceTextureDesc* desc) {
    if (!m_holder.device || !desc) {
        return nullptr;
    }
    const D3DFORMAT format = DeviceFormatOf(desc->format.id);
    if (format == D3DFMT_UNKNOWN || desc->width < 1 || desc->height < 1) {
        return nullptr;
    }
    // A mipmapped texture gets the image's own chain (0: the full chain), so no level stays
    // empty and shows black when minified.
    const UINT levels = desc->filter >= 2 ? static_cast<UINT>(desc->levels > 0 ? desc->levels : 0) : 1;
    IDirect3DTexture8* t = nullptr;
    // The managed pool keeps a system-memory copy, so these textures survive a device reset
    // without being recreated.
    if (FAILED(m_holder.device->CreateTexture(static_cast<UINT>(desc->width), static_cast<UINT>(desc->height),
                                              levels, 0, format, D3DPOOL_MANAGED, &t)) ||
        !t) {
        return nullptr;
    }
    return new cDeviceTexture(*desc, t);
}

void cRender::DrawPrimitives(int triangles, int vertexCount, const void* vertices, const uint16_t* indices) {
    if (triangles == 0 || vertexCount == 0 || !vertices) {
        Log(eLogColor::Warning, u"cRender", u"Trying to draw empty primitive.");
        return;
    }
    if (m_holder.device) {
        const UINT stride = static_cast<UINT>(GetVertexStride(m_format));
        HRESULT hr;
        if (indices) {
            hr = m_holder.device->DrawIndexedPrimitiveUP(
                D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertexCount), static_cast<UINT>(triangles), indices,
                D3DFMT_INDEX16, vertices, stride);
        } else {
            // Without indices the device reads triangles x 3 vertices; vertexCount goes just into
            // the statistics.
            hr = m_holder.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(triangles), vertices,
                                                  stride);
        }
        if (FAILED(hr)) {
            Log(eLogColor::Warning, u"cRender", u"DrawPrimitives. DIP return code: 0x%08X",
                static_cast<int32_t>(hr));
        }
    }
    // Counted even without a device or after a failed draw; the empty draws rejected above are not
    // counted.
    m_frame.vertices += vertexCount;
    m_frame.triangles += triangles;
    m_frame.drawCalls += 1;
}

void CreateRender() {
    if (g_render) {
        Log(eLogColor::Warning, u"CreateRender", u"Already exist");
    } else {
        g_render = std::make_unique<cRender>();
    }
    Log(eLogColor::Info, u"CreateRender", u"Ok");
}

void DestroyRender() {
    g_render.reset();
}

// Null before CreateRender and after DestroyRender, so callers test it.
cRender* GetRender() {
    return g_render.get();
}
