// Render-target textures: a texture of a back-buffer format in the default pool whose one level
// is the colour attachment of a framebuffer of its own, so that it can be drawn into and then
// drawn with. The program creates none; tests draw into one through the DrawInto hook.

#include "compat/d3d8/D3d8_local.h"

#include <d3d8_test.h>

#include <cstring>
#include <new>

namespace d3d8compat {

HRESULT Device::CreateRenderTarget(UINT width, UINT height, UINT levels, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DTexture8** texture) {
    *texture = nullptr;
    const UINT limit = MaxTextureSide();
    const bool backBufferFormat =
        format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5;
    if (width == 0 || height == 0 || width > limit || height > limit || levels != 1 ||
        pool != D3DPOOL_DEFAULT || !backBufferFormat) {
        return D3DERR_INVALIDCALL;
    }
    if (!Current()) {
        return D3DERR_NOTAVAILABLE;
    }
    Texture* made = new (std::nothrow) Texture(width, height, 1, format, D3DUSAGE_RENDERTARGET);
    if (!made) {
        return E_OUTOFMEMORY;
    }
    const bool drawable = made->Valid() && made->MakeFramebuffer();
    // Every draw of the device goes to its back buffer unless a test says otherwise.
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_back);
    if (!drawable) {
        made->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *texture = made;
    return D3D_OK;
}

bool Texture::MakeFramebuffer() {
    D3D8_CHECK_GL_ALWAYS(); // earlier errors are counted, not taken for this call's
    gl.GenFramebuffers(1, &m_framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_name, 0);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE || glGetError() != GL_NO_ERROR) {
        return false;
    }
    // The level's storage came from the zeros of its system copy, which GL now holds: the copy
    // is never read again (no lock, no upload).
    m_levels[0].bytes = std::vector<uint8_t>();
    return true;
}

bool Device::DrawInto(Texture* target) {
    if (!Current() || (target != nullptr && target->Framebuffer() == 0)) {
        return false;
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, target != nullptr ? target->Framebuffer() : m_back);
    D3DSURFACE_DESC desc{};
    if (target != nullptr) {
        target->GetLevelDesc(0, &desc);
    }
    m_viewport = D3DVIEWPORT8{
        0,    0,   target != nullptr ? desc.Width : m_width, target != nullptr ? desc.Height : m_height,
        0.0f, 1.0f};
    m_matricesDirty = true; // the half-pixel shift depends on the viewport size
    SendViewport();
    return true;
}

} // namespace d3d8compat

bool CompatD3D8DrawIntoTexture(IDirect3DDevice8* device, IDirect3DTexture8* target) {
    auto* real = dynamic_cast<d3d8compat::Device*>(device);
    auto* texture = dynamic_cast<d3d8compat::Texture*>(target);
    return real != nullptr && (target == nullptr || texture != nullptr) && real->DrawInto(texture);
}

bool CompatD3D8ReadRenderTarget(IDirect3DTexture8* target, std::vector<unsigned char>& bgra, UINT& width,
                                UINT& height) {
    auto* texture = dynamic_cast<d3d8compat::Texture*>(target);
    D3DSURFACE_DESC desc{};
    if (texture == nullptr || texture->Framebuffer() == 0 || !d3d8compat::ContextUsable() ||
        FAILED(texture->GetLevelDesc(0, &desc))) {
        return false;
    }
    width = desc.Width;
    height = desc.Height;
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> upward(row * height);
    GLint drawing = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawing);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, texture->Framebuffer());
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA, GL_UNSIGNED_BYTE,
                 upward.data());
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawing));
    bgra.resize(upward.size());
    for (UINT y = 0; y < height; ++y) {
        std::memcpy(&bgra[y * row], &upward[(height - 1 - y) * row], row);
    }
    return true;
}
