// cRender::CreateRenderTarget: nothing in the game draws into a texture, so this is the
// renderer's whole part in it.

#include "engine/render/Render.h"

cDeviceTexture* cRender::CreateRenderTarget(int width, int height) {
    if (!m_holder.device || width < 1 || height < 1) {
        return nullptr;
    }
    // The format row follows the back buffer, the 32-bit forms and the 16-bit one.
    const D3DFORMAT format = m_holder.params.BackBufferFormat;
    int imageFormat = kImageNone;
    switch (format) {
        case D3DFMT_X8R8G8B8:
            imageFormat = kImageRgb32;
            break;
        case D3DFMT_A8R8G8B8:
            imageFormat = kImageRgba32;
            break;
        case D3DFMT_R5G6B5:
            imageFormat = kImageRgb565;
            break;
        default:
            return nullptr;
    }
    IDirect3DTexture8* t = nullptr;
    if (FAILED(m_holder.device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1,
                                              D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &t)) ||
        !t) {
        return nullptr;
    }
    DeviceTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.levels = 1;
    desc.format = GetImageFormat(imageFormat);
    desc.filter = 1;
    desc.address = 1;
    return new cDeviceTexture(desc, t);
}
