// Textures and their registry over a real (offscreen) device: uploads drawn and read back,
// content surviving device re-creation, registry replacement.

#include "engine/render/Texture.h"
#include "engine/io/ImageDecode.h"
#include "engine/render/Render.h"

#include "tests/support/DeviceFixture.h"
#include "tests/support/RecordingLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Drives named textures through creation, upload, drawing and loss of the device, then checks the
// drawn pixels and the saved level bytes. A texture's image is either pending in system memory or
// on the device: creating or replacing it with a device present uploads it,
// CreateAllDeviceTextures uploads those that wait, and DeleteAllDeviceTextures brings the content
// back. SetUp leaves an empty registry and a window, and a test that needs a device calls
// MakeDevice itself. Drawing goes in the order Begin2D, Quad, Show, and only then At, whose y
// counts up from the bottom of the window.
constexpr int kSize = 32;

// DrawPrimitives gets these vertices as raw memory, so the field order and sizes must match the
// vertex format set in Begin2D. The colour is packed as 0xAARRGGBB: 0xFF204060 is opaque with red
// 0x20, green 0x40 and blue 0x60.
struct Vertex2D {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// One level holding exactly these bytes.
std::unique_ptr<cImage> MakeImage(int format, int w, int h, const std::vector<uint8_t>& bytes) {
    auto image = std::make_unique<cImage>(1, format, w, h);
    // The smaller size bounds the copy: surplus bytes are dropped, and a short list leaves the
    // rest of the level as the constructor made it.
    std::memcpy(image->GetLevel(0), bytes.data(), std::min(bytes.size(), image->GetLevelSize(0)));
    return image;
}

class TextureTest : public DeviceFixture {
protected:
    void SetUp() override {
        // The registry is global, so textures named by an earlier test would otherwise still be
        // found here.
        GetTextureRegistry().clear();
        DestroyRender(); // a fresh cache for every test
        // Only the window is opened here; leaving the device to the tests lets one of them create
        // textures before there is any.
        OpenWindow(kSize, kSize);
    }

    // The engine's 2-D pass: origin bottom left, y up, half-pixel view offset, no lighting.
    void Begin2D() {
        cRender* r = GetRender();
        // One unit is one pixel: 0 to 32 spans the 32-pixel window, so a quad at 4 with width 8
        // covers pixels 4 to 11.
        r->SetTransform(0, MakeOrthoMatrix(0, kSize, 0, kSize, -128, 128));
        // Direct3D 9 puts pixel centres on whole coordinates. Moving the view half a pixel left
        // and up makes pixel k sample the quad at k + 0.5, which the expected pixels rely on.
        r->SetTransform(1, MakeTranslationMatrix(-0.5f, 0.5f, 0));
        r->SetTransform(2, IdentityMatrix());
        m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
        // Quad's two triangles run counter-clockwise on screen, the winding that Direct3D culls by
        // default.
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        r->SetVertexFormat(VertexFormat{true, false, true, 2});
        BeginFrame();
    }

    // The batch's quad: texture coordinates with their origin at the bottom left.
    void Quad(const TextureHandle& t, float x, float y, float w, float h, uint32_t colour = 0xFFFFFFFF) {
        const Vertex2D v[6] = {{x, y, 0, colour, 0, 0},     {x + w, y, 0, colour, 1, 0},
                               {x, y + h, 0, colour, 0, 1}, {x, y + h, 0, colour, 0, 1},
                               {x + w, y, 0, colour, 1, 0}, {x + w, y + h, 0, colour, 1, 1}};
        // An empty handle binds no texture, so the same helper also draws plain coloured quads.
        GetRender()->SetTexture(t ? t->GetDeviceTexture() : nullptr);
        GetRender()->DrawPrimitives(2, 6, v, nullptr);
    }

    void Show() { Present(); }

    static std::vector<uint8_t> LevelBytes(const cImage& image, int level) {
        return std::vector<uint8_t>(image.GetLevel(level), image.GetLevel(level) + image.GetLevelSize(level));
    }
};

TEST_F(TextureTest, TopImageRowDrawsAtTheTopAndTheQuadCoversItsPixels) {
    MakeDevice();
    // B, G, R, A; top row red, bottom row blue.
    TextureHandle t = CreateNamedTexture(
        u"rows",
        *MakeImage(kImageRgba32, 2, 2, {0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255}));
    ASSERT_NE(t->GetDeviceTexture(), nullptr);
    EXPECT_EQ(t->GetPendingImage(), nullptr); // the system copy goes once uploaded
    SetTextureClamp(t);                       // one level filters linearly: clamp keeps the outer pixels pure
    Begin2D();
    Quad(t, 4, 4, 8, 8);
    Show();
    // The quad spans y 4 to 11 and the image rows meet at 8, so y 10 lies in the upper, red row
    // and y 5 in the lower, blue one.
    EXPECT_EQ(At(6, 10), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(6, 5), (Rgba{0, 0, 255, 255}));
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            // Either row's colour makes red plus blue positive, and the background must give zero.
            // The quad therefore has to cover exactly its 8 by 8 pixels; a shift of one pixel in
            // any direction fails.
            ASSERT_EQ(At(x, y)[0] + At(x, y)[2] > 0, inside) << x << "," << y;
        }
    }
}

TEST_F(TextureTest, StageOpsTintByTheTextureFactorAndUntexturedDrawsTakeTheVertexColour) {
    MakeDevice();
    TextureHandle t = CreateNamedTexture(u"white", *MakeImage(kImageRgba32, 1, 1, {255, 255, 255, 255}));
    cRender* r = GetRender();
    Begin2D();
    // The texture is white, so the product is the factor itself: green is 0.5 * 255 = 127.5, which
    // reads back as 127.
    r->SetTextureFactor(1.0f, 0.5f, 0.0f, 1.0f);
    r->SetTextureStageOps(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TEXTURE,
                          D3DTA_DIFFUSE);
    Quad(t, 0, 0, 4, 4);
    // On the first stage D3DTA_CURRENT stands for the vertex colour, so the texture factor no
    // longer has a part in the next quad.
    r->SetTextureStageOps(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE,
                          D3DTA_CURRENT);
    Quad(TextureHandle(), 8, 0, 4, 4, 0xFF204060);
    Show();
    EXPECT_EQ(At(1, 1), (Rgba{255, 127, 0, 255}));
    EXPECT_EQ(At(9, 1), (Rgba{0x20, 0x40, 0x60, 255}));
}

TEST_F(TextureTest, AlphaTestAndBlendingThroughTheCache) {
    MakeDevice();
    // Alphas 127 and 128, white.
    TextureHandle t = CreateNamedTexture(
        u"alpha", *MakeImage(kImageRgba32, 2, 1, {255, 255, 255, 127, 255, 255, 255, 128}));
    cRender* r = GetRender();
    Begin2D();
    // The comparison is strict: alpha 127 fails against the reference 127 and leaves the
    // background, while 128 passes. The two texels differ by one step to pin down how 0.5 is
    // rounded.
    r->SetAlphaTest(D3DCMP_GREATER, 0.5f); // reference 127
    Quad(t, 0, 0, 8, 4);
    r->SetAlphaTest(0, 0);
    // One-to-one blending adds source and target, so the same quad drawn twice gives red 0x40 +
    // 0x40 = 0x80. Without blending the second draw would leave 0x40.
    r->SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
    Quad(TextureHandle(), 0, 8, 4, 4, 0xFF400000);
    Quad(TextureHandle(), 0, 8, 4, 4, 0xFF400000);
    Show();
    EXPECT_EQ(At(1, 1)[0], 0);
    EXPECT_EQ(At(6, 1)[0], 255);
    EXPECT_EQ(At(1, 9)[0], 0x80);
}

TEST_F(TextureTest, TextureMadeWithoutADeviceWaitsAndUploadsWhenOneComes) {
    // One texture copies its image, the other takes the very image it is handed.
    const auto source = MakeImage(kImageRgba32, 4, 2, std::vector<uint8_t>(32, 7));
    auto handed = MakeImage(kImageRgba32, 4, 2, std::vector<uint8_t>(32, 9));
    // Once moved from, the pointer is empty, so the address is noted first. Finding the same
    // address in the texture later proves that the image was taken over and not copied.
    const cImage* handedAt = handed.get();
    const TextureHandle copied = CreateNamedTexture(u"early", *source);
    const TextureHandle taken = CreateNamedTexture(u"taken", std::move(handed));
    ASSERT_NE(copied->GetPendingImage(), nullptr);
    EXPECT_NE(copied->GetPendingImage(), source.get());
    EXPECT_EQ(taken->GetPendingImage(), handedAt);
    EXPECT_EQ(FindTexture(u"taken"), taken);
    for (const TextureHandle& t : {copied, taken}) {
        // Without a device the size still has to be known, and here it can only come from the
        // waiting image.
        EXPECT_EQ(t->GetDeviceTexture(), nullptr);
        EXPECT_EQ(t->GetWidth(), 4);
        EXPECT_EQ(t->GetHeight(), 2);
    }
    MakeDevice();
    CreateAllDeviceTextures();
    for (const TextureHandle& t : {copied, taken}) {
        ASSERT_NE(t->GetDeviceTexture(), nullptr);
        EXPECT_EQ(t->GetPendingImage(), nullptr);
        EXPECT_EQ(t->GetWidth(), 4);
        EXPECT_FALSE(t->OnCreateContext()); // already on the device
    }
    // What each uploaded comes back byte for byte when the device goes.
    DeleteAllDeviceTextures();
    ASSERT_NE(copied->GetPendingImage(), nullptr);
    ASSERT_NE(taken->GetPendingImage(), nullptr);
    EXPECT_EQ(LevelBytes(*copied->GetPendingImage(), 0), std::vector<uint8_t>(32, 7));
    EXPECT_EQ(LevelBytes(*taken->GetPendingImage(), 0), std::vector<uint8_t>(32, 9));
}

TEST_F(TextureTest, DeviceRoundTripKeepsEveryLevelByteForByte) {
    MakeDevice();
    // The chains run down to 1 by 1: 8x4, 4x2, 2x1, 1x1 makes four levels, and 16x8 makes five.
    // The small DXT1 levels matter because even a 1x1 level occupies a whole 4x4 block.
    struct Case {
        const char16_t* name;
        int format, w, h, levels;
    };
    const Case cases[] = {
        {u"rgba_chain", kImageRgba32, 8, 4, 4},          {u"grey", kImageGrey, 16, 16, 1},
        {u"grey_alpha_chain", kImageGreyAlpha, 4, 4, 3}, {u"rgb565", kImageRgb565, 8, 8, 1},
        {u"dxt1_chain", kImageDxt1, 16, 8, 5},           {u"dxt5", kImageDxt5, 8, 8, 1},
    };
    std::vector<TextureHandle> handles;
    std::vector<std::unique_ptr<cImage>> originals;
    for (const Case& c : cases) {
        cImage image(c.levels, c.format, c.w, c.h);
        for (int i = 0; i < image.GetLevelCount(); ++i) {
            for (size_t b = 0; b < image.GetLevelSize(i); ++b) {
                // The level index and the format shift the pattern, so swapped levels show up:
                // level 1 starts 13 above level 0. As 7 is odd, the bytes of a level repeat only
                // after 256, which exposes misplaced rows or blocks.
                image.GetLevel(i)[b] = static_cast<uint8_t>(b * 7 + i * 13 + c.format);
            }
        }
        handles.push_back(CreateNamedTexture(c.name, image));
        // The clone is the reference for the comparisons below, since the local image ends with
        // this pass of the loop.
        originals.push_back(image.Clone());
        ASSERT_NE(handles.back()->GetDeviceTexture(), nullptr);
    }
    // The second round saves what was uploaded from the first round's saved copy, so it also
    // catches a loss that arises only on re-upload.
    for (int round = 0; round < 2; ++round) {
        // This has to come before ReleaseDevice, because the content is read back from textures
        // that belong to the device.
        DeleteAllDeviceTextures();
        for (size_t k = 0; k < handles.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "round " << round << " case " << k);
            const cImage* back = handles[k]->GetPendingImage();
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(handles[k]->GetDeviceTexture(), nullptr);
            EXPECT_EQ(back->GetFormatId(), originals[k]->GetFormatId());
            EXPECT_EQ(back->GetWidth(), originals[k]->GetWidth());
            EXPECT_EQ(back->GetHeight(), originals[k]->GetHeight());
            ASSERT_EQ(back->GetLevelCount(), originals[k]->GetLevelCount());
            for (int i = 0; i < back->GetLevelCount(); ++i) {
                EXPECT_EQ(LevelBytes(*back, i), LevelBytes(*originals[k], i)) << "level " << i;
            }
        }
        // The device goes and a new one comes, as on a full-screen switch.
        ReleaseDevice();
        MakeDevice();
        CreateAllDeviceTextures();
        for (const TextureHandle& h : handles) {
            ASSERT_NE(h->GetDeviceTexture(), nullptr);
        }
    }
}

// After the second creation the registry name leads to the new texture, and only the handle here
// keeps the old one alive. Saving and re-uploading must therefore reach textures that the registry
// no longer lists.
TEST_F(TextureTest, ReplacedTextureStillHeldSurvivesDeviceRecreationAndKeepsDrawing) {
    MakeDevice();
    TextureHandle old = CreateNamedTexture(u"same", *MakeImage(kImageRgba32, 1, 1, {0, 255, 0, 255}));
    TextureHandle now = CreateNamedTexture(u"same", *MakeImage(kImageRgba32, 1, 1, {255, 0, 0, 255}));
    EXPECT_EQ(FindTexture(u"same"), now);
    EXPECT_NE(old, now);

    DeleteAllDeviceTextures();
    ReleaseDevice();
    ASSERT_NE(old->GetPendingImage(), nullptr); // the old one was saved too
    MakeDevice();
    CreateAllDeviceTextures();
    ASSERT_NE(old->GetDeviceTexture(), nullptr);
    // The transforms and render states belong to the new device, so they are set after it is made.
    Begin2D();
    Quad(old, 0, 0, 4, 4);
    Quad(now, 8, 0, 4, 4);
    Show();
    EXPECT_EQ(At(1, 1), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(9, 1), (Rgba{0, 0, 255, 255}));
}

TEST_F(TextureTest, TwentyFourBitImagesAreExpandedBeforeUpload) {
    MakeDevice();
    // B, G, R per pixel: red, green, blue, white.
    TextureHandle t = CreateNamedTexture(
        u"rgb24", *MakeImage(kImageRgb24, 2, 2, {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}));
    ASSERT_NE(t->GetDeviceTexture(), nullptr);
    SetTextureClamp(t);
    Begin2D();
    Quad(t, 0, 0, 8, 8);
    Show();
    // Pixels 1 and 6 lie beyond the outer texel centres. Pixel 6 samples at 6.5 / 8 * 2 = 1.625
    // texels, past the last centre at 1.5, so clamping gives the pure colour despite linear
    // filtering.
    EXPECT_EQ(At(1, 6), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(6, 6), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(1, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(6, 1), (Rgba{255, 255, 255, 255}));
    t->OnDeleteContext();
    ASSERT_NE(t->GetPendingImage(), nullptr);
    // The saved image keeps the expanded format and does not go back to 24 bits: red arrives as 0,
    // 0, 255 and returns as 0, 0, 255, 255, with alpha filled in as opaque.
    EXPECT_EQ(t->GetPendingImage()->GetFormatId(), kImageRgba32);
    EXPECT_EQ(LevelBytes(*t->GetPendingImage(), 0),
              (std::vector<uint8_t>{0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255}));
}

// An image the device refuses is dropped, unlike one made without a device, which waits for the
// next upload. The texture object still exists, but with no content and a size of zero.
TEST_F(TextureTest, FailedUploadsLeaveNoContentAndNpotStillUploads) {
    MakeDevice();
    for (int format : {kImageRgba16, kImagePvrtc4Rgba, kImageNone}) {
        SCOPED_TRACE(format);
        TextureHandle t = CreateNamedTexture(u"bad", cImage(1, format, 8, 8));
        EXPECT_EQ(t->GetDeviceTexture(), nullptr);
        EXPECT_EQ(t->GetPendingImage(), nullptr);
        EXPECT_EQ(t->GetWidth(), 0);
        EXPECT_EQ(t->GetHeight(), 0);
    }
    // 300 is not a power of two, and the texture must report that width rather than one rounded up
    // to 512.
    TextureHandle npot = CreateNamedTexture(u"npot", cImage(1, kImageRgba32, 300, 256));
    ASSERT_NE(npot->GetDeviceTexture(), nullptr);
    EXPECT_EQ(npot->GetWidth(), 300);
    EXPECT_EQ(npot->GetHeight(), 256);
}

TEST_F(TextureTest, RegistryLookupsAndClamp) {
    // Counting first shows that the name is absent, because the FindTexture call below inserts it.
    // A count of 1 therefore does not prove that a texture exists; the handle must be tested too.
    EXPECT_EQ(GetTextureRegistry().count(u"missing"), 0u);
    EXPECT_EQ(FindTexture(u"missing"), nullptr);
    EXPECT_EQ(GetTextureRegistry().count(u"missing"), 1u); // left as an empty entry
    SetTextureClamp(TextureHandle());                      // an empty handle: nothing

    MakeDevice();
    TextureHandle t =
        CreateNamedTexture(u"edge", *MakeImage(kImageRgba32, 2, 1, {0, 0, 255, 255, 0, 255, 0, 255}));
    EXPECT_EQ(t->GetAddressMode(), D3DTADDRESS_WRAP);
    SetTextureClamp(t);
    EXPECT_EQ(t->GetAddressMode(), D3DTADDRESS_CLAMP);
    EXPECT_EQ(t->GetDeviceTexture()->address, D3DTADDRESS_CLAMP);
    // Clamp survives the round trip through system memory.
    t->OnDeleteContext();
    // The address mode is held by the texture, not by its image, so the fresh device texture has
    // to be given it again during this upload.
    ASSERT_TRUE(t->OnCreateContext());
    EXPECT_EQ(t->GetDeviceTexture()->address, D3DTADDRESS_CLAMP);

    // Drawn over u 0..1 twice as wide as the texture repeats nothing: the right half is green.
    Begin2D();
    // Here u runs to 2, so pixel 6 samples u = 6.5 / 8 * 2 = 1.625. Clamping gives the last
    // texel's pure green; wrapping to 0.625 would land between the texel centres and mix in a
    // quarter of red.
    const Vertex2D v[6] = {{0, 0, 0, 0xFFFFFFFF, 0, 0}, {8, 0, 0, 0xFFFFFFFF, 2, 0},
                           {0, 4, 0, 0xFFFFFFFF, 0, 1}, {0, 4, 0, 0xFFFFFFFF, 0, 1},
                           {8, 0, 0, 0xFFFFFFFF, 2, 0}, {8, 4, 0, 0xFFFFFFFF, 2, 1}};
    GetRender()->SetTexture(t->GetDeviceTexture());
    GetRender()->DrawPrimitives(2, 6, v, nullptr);
    Show();
    EXPECT_EQ(At(0, 1), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(6, 1), (Rgba{0, 255, 0, 255}));

    t->ReplaceImage(cImage(1, kImageRgba32, 16, 8));
    EXPECT_EQ(t->GetWidth(), 16);
    EXPECT_EQ(t->GetHeight(), 8);
}

} // namespace

namespace {

// A texture whose content is replaced again and again (a level's background on every load)
// keeps its device texture while the shape stays, draws the newest pixels, and still saves them
// when the device goes; a new shape, or a 24-bit image, gets what it needs.
TEST_F(TextureTest, ReplacedImagesDrawTheirOwnPixelsAndKeepTheDeviceTextureWhileTheShapeStays) {
    MakeDevice();
    TextureHandle t =
        CreateNamedTexture(u"back", *MakeImage(kImageRgba32, 2, 2, std::vector<uint8_t>(16, 255)));
    SetTextureClamp(t);
    const cDeviceTexture* first = t->GetDeviceTexture();
    ASSERT_NE(first, nullptr);
    // sameDevice compares with the case just before, so the order of the cases matters. The change
    // from 2x2 to 4x2 needs a new device texture. The 24-bit image after it keeps that one, since
    // it is expanded to the same 32-bit format and the size is unchanged.
    struct Case {
        int format, width, height;
        std::vector<uint8_t> pixels; // B, G, R(, A)
        bool sameDevice;
        Rgba drawn;
    };
    const Case cases[] = {
        {kImageRgba32,
         2,
         2,
         {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255},
         true,
         {255, 0, 0, 255}},
        {kImageRgba32,
         2,
         2,
         {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255},
         true,
         {0, 255, 0, 255}},
        {kImageRgba32,
         4,
         2,
         {0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255,
          0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255},
         false,
         {255, 255, 0, 255}},
        {kImageRgb24,
         4,
         2,
         {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0},
         true,
         {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        // Kept for an address comparison only; a replacement with a new shape may free the object,
        // so it must not be read afterwards.
        const cDeviceTexture* before = t->GetDeviceTexture();
        t->ReplaceImage(MakeImage(c.format, c.width, c.height, c.pixels));
        ASSERT_NE(t->GetDeviceTexture(), nullptr) << c.width;
        EXPECT_EQ(t->GetDeviceTexture() == before, c.sameDevice) << c.width << " " << c.format;
        EXPECT_EQ(t->GetPendingImage(), nullptr);
        EXPECT_EQ(t->GetWidth(), c.width);
        // Clamp was set once before the loop, so it has to carry over even when the replacement
        // makes a new device texture.
        EXPECT_EQ(t->GetDeviceTexture()->address, D3DTADDRESS_CLAMP);
        Begin2D();
        Quad(t, 4, 4, 8, 8);
        Show();
        // Every image here is a single colour, so the pixel tests which image is drawn,
        // independent of filtering.
        EXPECT_EQ(At(8, 8), c.drawn) << c.width << " " << c.format;
    }
    DeleteAllDeviceTextures();
    ASSERT_NE(t->GetPendingImage(), nullptr);
    EXPECT_EQ(LevelBytes(*t->GetPendingImage(), 0)[0], 255); // the last image's first blue byte
}

// The renderer hands the device's largest texture to the decoders when it gets the device, so a
// file the device could never hold is refused before it is decoded.
TEST_F(TextureTest, DeviceLargestTextureBecomesTheDecodersLimit) {
    // The device offers at least 1024, so a limit still at 64 after MakeDevice would show that the
    // old value was not replaced.
    SetImageSizeLimit(64, 64); // what a smaller device before this one left
    MakeDevice();
    D3DCAPS8 fromDevice{}, fromAdapter{};
    ASSERT_EQ(m_device->GetDeviceCaps(&fromDevice), D3D_OK);
    ASSERT_EQ(m_d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &fromAdapter), D3D_OK);
    EXPECT_EQ(fromDevice.MaxTextureWidth, fromAdapter.MaxTextureWidth);
    EXPECT_EQ(fromDevice.MaxTextureHeight, fromAdapter.MaxTextureHeight);
    EXPECT_GE(fromDevice.MaxTextureWidth, 1024u);
    // The limit is the smaller of the device's side and the decoder's own maximum, so a device
    // with larger textures does not raise it past kMaxDecodedSide.
    const auto bounded = [](DWORD side) {
        return static_cast<int32_t>(std::min<DWORD>(side, static_cast<DWORD>(cImage::kMaxDecodedSide)));
    };
    EXPECT_EQ(GetImageWidthLimit(), bounded(fromDevice.MaxTextureWidth));
    EXPECT_EQ(GetImageHeightLimit(), bounded(fromDevice.MaxTextureHeight));
    // The limits are global and outlive the fixture, so they are reset to keep this device's
    // values out of later tests.
    SetImageSizeLimit(0, 0);
}

// A name that no texture has is reported once however often it is asked for; an empty name never.
TEST_F(TextureTest, MissingTextureIsReportedOncePerName) {
    cRecordingLog log;
    // The two names alternate, so remembering only the last reported name would not be enough. Of
    // the nine failed lookups just two may log, one for each non-empty name.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(FindTexture(u"gui_missing"), nullptr);
        EXPECT_EQ(FindTexture(u"other_missing"), nullptr);
        EXPECT_EQ(FindTexture(u""), nullptr);
    }
    CreateNamedTexture(u"here", cImage(1, kImageRgba32, 2, 2));
    EXPECT_NE(FindTexture(u"here"), nullptr);
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].colour, u"^5");
    EXPECT_EQ(log.entries[0].sender, u"cTexture");
    EXPECT_EQ(log.entries[0].text, u"FindTexture 'gui_missing'. Texture not loaded.");
    EXPECT_EQ(log.entries[1].text, u"FindTexture 'other_missing'. Texture not loaded.");
}

} // namespace
