// cRender::CreateRenderTarget on the Direct3D stand-in: the record it answers, the texture it
// makes, real pixels drawn into it and read back, and null for every failure.

#include "engine/render/SpriteBatch.h"

#include "tests/support/DeviceFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class RenderTargetTest : public DeviceFixture {};

// x from the left, y from the bottom of a top-first B, G, R, A block; R, G, B, A.
Rgba PixelOf(const std::vector<unsigned char>& bgra, UINT width, UINT height, int x, int y) {
    const size_t i =
        (static_cast<size_t>(height - 1 - static_cast<UINT>(y)) * width + static_cast<UINT>(x)) * 4;
    return {bgra[i + 2], bgra[i + 1], bgra[i], bgra[i + 3]};
}

TEST_F(RenderTargetTest, DrawnIntoAndReadBackWhileTheBackBufferKeepsItsOwn) {
    OpenDevice(64, 48);
    std::unique_ptr<cDeviceTexture> target(GetRender()->CreateRenderTarget(64, 48));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->width, 64);
    EXPECT_EQ(target->height, 48);
    EXPECT_EQ(target->levels, 1);
    EXPECT_EQ(target->format.id, kImageRgba32); // the fixture's back buffer: A8R8G8B8
    EXPECT_EQ(target->filter, 1);
    EXPECT_EQ(target->address, 1);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(target->texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(target->texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL); // GL holds it

    // The back buffer cleared blue, then everything else drawn into the target.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1, 0), D3D_OK);
    ASSERT_TRUE(CompatD3D8DrawIntoTexture(m_device, target->texture));
    cSpriteBatch batch;
    BeginFrame(0xFFFF0000); // red
    batch.SetRunCount(0);
    Begin2D(64, 48, false);
    SetBlendMode(1, 0);
    DrawQuad(batch, nullptr, {0, 0, 32, 48}, {0, 0, 1, 1}, 0xFF00FF00);   // the left half green
    DrawQuad(batch, nullptr, {32, 24, 32, 24}, {0, 0, 1, 1}, 0x80FFFFFF); // half-white, top right
    batch.Flush();
    End2D();
    std::vector<unsigned char> pixels;
    UINT w = 0, h = 0;
    ASSERT_TRUE(CompatD3D8ReadRenderTarget(target->texture, pixels, w, h));
    ASSERT_EQ(w, 64u);
    ASSERT_EQ(h, 48u);
    EXPECT_EQ(PixelOf(pixels, w, h, 8, 8), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(PixelOf(pixels, w, h, 40, 8), (Rgba{255, 0, 0, 255}));
    const Rgba blended = PixelOf(pixels, w, h, 48, 40);
    EXPECT_EQ(blended[0], 255);
    EXPECT_NEAR(blended[1], 128, 2);
    EXPECT_NEAR(blended[2], 128, 2);

    ASSERT_TRUE(CompatD3D8DrawIntoTexture(m_device, nullptr));
    Present();
    EXPECT_EQ(At(8, 8), (Rgba{0, 0, 255, 255})); // none of it reached the back buffer
    EXPECT_EQ(At(40, 40), (Rgba{0, 0, 255, 255}));
}

TEST_F(RenderTargetTest, TheFormatRowFollowsTheBackBuffer) {
    OpenDevice(32, 32);
    const struct {
        D3DFORMAT backBuffer;
        int row; // 0: no target
    } cases[] = {
        {D3DFMT_X8R8G8B8, kImageRgb32},
        {D3DFMT_A8R8G8B8, kImageRgba32},
        {D3DFMT_R5G6B5, kImageRgb565},
        {D3DFMT_DXT1, 0},
    };
    const D3DFORMAT own = GetRender()->Holder().params.BackBufferFormat;
    for (const auto& c : cases) {
        GetRender()->Holder().params.BackBufferFormat = c.backBuffer;
        std::unique_ptr<cDeviceTexture> target(GetRender()->CreateRenderTarget(16, 8));
        if (c.row == 0) {
            EXPECT_EQ(target, nullptr) << static_cast<int>(c.backBuffer);
            continue;
        }
        ASSERT_NE(target, nullptr) << static_cast<int>(c.backBuffer);
        EXPECT_EQ(target->format.id, c.row);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(target->texture->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Format, c.backBuffer);
    }
    GetRender()->Holder().params.BackBufferFormat = own;
}

TEST_F(RenderTargetTest, NullOnEveryFailure) {
    OpenDevice(32, 32);
    cRender& render = *GetRender();
    EXPECT_EQ(render.CreateRenderTarget(0, 8), nullptr);
    EXPECT_EQ(render.CreateRenderTarget(8, -1), nullptr);
    EXPECT_EQ(render.CreateRenderTarget(1 << 20, 8), nullptr); // beyond the device's largest side
    IDirect3DTexture8* made = nullptr;
    // The stand-in refuses what a render target cannot be: a mip chain, the managed pool, a
    // format that is no back buffer's.
    EXPECT_EQ(
        m_device->CreateTexture(8, 8, 0, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &made),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(
        m_device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_L8, D3DPOOL_DEFAULT, &made),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(made, nullptr);
    ReleaseDevice();
    EXPECT_EQ(render.CreateRenderTarget(8, 8), nullptr); // no device
}

} // namespace
