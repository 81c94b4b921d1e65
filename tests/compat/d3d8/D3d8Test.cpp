// The Direct3D 8 stand-in drawn for real (offscreen OpenGL), checked by reading pixels back.

#include "compat/win32/internal/Bridge.h"

#include <SDL.h>
#include <d3d8.h>
#include <d3d8_test.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr UINT kSize = 32;
// Must list the same parts as Vertex, since Direct3D finds position, colour and texture
// coordinates by this code and not by the struct.
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Position, colour and one texture coordinate pair take 12 + 4 + 8 = 24 bytes, in the order a
// flexible vertex format demands. sizeof(Vertex) is passed as the stride of the draws.
struct Vertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};

// Member order is the byte order of the read-back frame, so At can copy four bytes straight into
// it.
struct Pixel {
    uint8_t b, g, r, a;
};

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Every case runs on both kinds of back buffer: the window's own (an offscreen window keeps its
// single buffer, with alpha as the program's window asks) and a framebuffer object.
enum class Back { Window, Framebuffer };

// Gives each test its own hidden window, Direct3D object and device, already set up for drawing in
// pixel units. A typical test calls Frame, then Quad, then Show, and checks colours with At. The
// hooks named CompatD3D8... change settings outside the fixture object, which is why TearDown puts
// them back.
class D3d8Test : public ::testing::TestWithParam<Back> {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        const bool intoWindow = GetParam() == Back::Window;
        // Chosen before the device is created; the check after creation proves that the wanted
        // kind of back buffer was really made, since otherwise both parameter values could end up
        // testing the same path.
        CompatD3D8AllowWindowBackBuffer(intoWindow);
        // SDL applies GL attributes to windows created afterwards. They are reset right after the
        // window is made, so the alpha request does not carry over to later windows.
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        window = SDL_CreateWindow("d3d8", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GL_ResetAttributes();
        ASSERT_NE(window, nullptr) << SDL_GetError();
        hwnd = CompatAdoptSdlWindow(window);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        ASSERT_EQ(CreateDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING, &device), D3D_OK);
        ASSERT_EQ(CompatD3D8BackBufferIsWindow(device), intoWindow);
        // Drops errors counted while the device was being created, so that TearDown judges only
        // what came after.
        CompatD3D8ResetGlErrorCount();
        Setup2D();
    }

    // GoogleTest calls this even when an assertion in SetUp failed, hence the null checks. The
    // error count is read first, while the device still exists, and the objects then go in reverse
    // order of creation: device, Direct3D object, window handle, window.
    void TearDown() override {
        EXPECT_EQ(CompatD3D8GlErrorCount(), 0u) << "OpenGL errors during the test";
        CompatD3D8AllowWindowBackBuffer(true);
        CompatD3D8ForceFallbacks(false, false);
        CompatD3D8ForceFixedFunction(false);
        CompatD3D8RefuseBehaviour(0);
        CompatD3D8SetDesktopFormat(D3DFMT_UNKNOWN);
        CompatD3D8DrawOneFrameIn(0);
        if (device) {
            device->Release();
        }
        if (d3d) {
            d3d->Release();
        }
        CompatReleaseWindowHandle(hwnd);
        if (window) {
            SDL_DestroyWindow(window);
        }
        // Video stays up: quitting it unloads the GL driver, whose own allocations then show as leaks.
    }

    // Width and height stay 0, which for a windowed device means the size of the window's client
    // area. ResetTakesTheNewClientSize depends on this.
    D3DPRESENT_PARAMETERS Params(bool depth = false) const {
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferFormat = D3DFMT_A8R8G8B8;
        p.BackBufferCount = 1;
        // A copying swap leaves the back buffer as it was after Present, so a later frame that
        // clears only part of it still shows the earlier content elsewhere.
        p.SwapEffect = D3DSWAPEFFECT_COPY;
        p.hDeviceWindow = hwnd;
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = depth;
        p.AutoDepthStencilFormat = D3DFMT_D16;
        return p;
    }

    // The result goes to a pointer given by the caller, not straight to the fixture's device, so a
    // test can try creations that are expected to fail. Whoever passes the pointer must release
    // what it receives, except for the fixture's own device, which TearDown releases.
    HRESULT CreateDevice(DWORD behaviour, IDirect3DDevice8** out, bool depth = false) {
        D3DPRESENT_PARAMETERS p = Params(depth);
        return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, behaviour, &p, out);
    }

    // Pixel space: x 0..kSize to the right, y 0..kSize upward, with the engine's half-pixel view
    // offset, so a quad (x, y, w, h) covers exactly the pixels of that rectangle.
    void Setup2D() {
        // Scale 2 / 32 and shift -1 map 0 to -1 and 32 to +1 on both axes, the full clip range.
        D3DMATRIX projection = Identity();
        projection._11 = 2.0f / kSize;
        projection._22 = 2.0f / kSize;
        projection._41 = -1.0f;
        projection._42 = -1.0f;
        D3DMATRIX view = Identity();
        // Direct3D 8 puts pixel centres at whole screen coordinates. A quad from x 5 to 9 becomes
        // 4.5 to 8.5 and so covers the centres 5, 6, 7 and 8. The y offset is positive because
        // screen rows count downward: y 3 to 9 becomes rows 22.5 to 28.5 from the top, which are
        // rows 3 to 8 from the bottom.
        view._41 = -0.5f;
        view._42 = 0.5f;
        const D3DMATRIX world = Identity();
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        // Quad lists its corners counter-clockwise as seen on screen, and Direct3D culls that
        // winding by default, so without this line nothing would appear.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // The default for stage 0 takes the texture's alpha alone; modulating lets the vertex
        // alpha count as well, which the blending tests need.
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE); // as the engine's defaults
        // In Direct3D 8 a vertex format code passed here selects fixed-function vertex processing
        // with that layout.
        device->SetVertexShader(kFvf);
    }

    // A quad with texture coordinates (u0, v0) at its top-left and (u1, v1) at its bottom-right.
    void Quad(float x, float y, float w, float h, D3DCOLOR colour, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1) {
        // Two triangles sharing a diagonal. y grows upward while v grows downward, so the upper
        // edge y + h gets v0 and the lower edge y gets v1.
        const Vertex v[6] = {{x, y, 0, colour, u0, v1},     {x + w, y, 0, colour, u1, v1},
                             {x, y + h, 0, colour, u0, v0}, {x, y + h, 0, colour, u0, v0},
                             {x + w, y, 0, colour, u1, v1}, {x + w, y + h, 0, colour, u1, v0}};
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(Vertex)), D3D_OK);
    }

    // Leaves the scene open: Show, or an explicit EndScene, has to follow. A failed ASSERT in
    // these helpers leaves only the helper, and the test itself goes on.
    void Frame(D3DCOLOR clear) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }

    // Ends the scene, presents it and reads the result into frame, which At then looks at. It
    // insists on a kSize square, so tests that resize the window read back by themselves. The read
    // also matters to the read-back hook, whose answers depend on whether a frame was read before.
    void Show() {
        ASSERT_EQ(device->EndScene(), D3D_OK);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        UINT w = 0, h = 0;
        ASSERT_TRUE(CompatD3D8ReadPresentedFrame(device, frame, w, h));
        ASSERT_EQ(w, kSize);
        ASSERT_EQ(h, kSize);
    }

    // x from the left, y from the bottom (the drawing space of Setup2D).
    Pixel At(UINT x, UINT y) const {
        Pixel p;
        // Rows are stored from the top, so y is turned round: At(0, 0) reads at byte 31 * 32 * 4 =
        // 3968. Nothing checks the range; x and y must be below kSize, and Show must have filled
        // frame first.
        std::memcpy(&p, &frame[((kSize - 1 - y) * kSize + x) * 4], 4);
        return p;
    }

    // Creates a managed texture and fills level 0; further levels, if asked for, stay unwritten.
    // The caller owns the returned reference and must release it. ASSERT cannot be used in a
    // function that returns a value, so failures are noted with EXPECT and the caller checks for
    // null.
    IDirect3DTexture8* MakeTexture(UINT w, UINT h, D3DFORMAT format, const std::vector<uint8_t>& bytes,
                                   UINT levels = 1) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(device->CreateTexture(w, h, levels, 0, format, D3DPOOL_MANAGED, &t), D3D_OK);
        if (!t) {
            return nullptr;
        }
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // One copy for the whole level works because its rows are packed without padding. bytes
        // must hold no more than the level does, for block formats counted in whole blocks.
        std::memcpy(locked.pBits, bytes.data(), bytes.size());
        EXPECT_EQ(t->UnlockRect(0), D3D_OK);
        return t;
    }

    // 2 x 2 of one texel's bytes.
    IDirect3DTexture8* MakeSolidTexture(D3DFORMAT format, const std::vector<uint8_t>& texel) {
        // All four texels are equal, so the result does not depend on filtering or on where the
        // quad is sampled.
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 4; ++i) {
            bytes.insert(bytes.end(), texel.begin(), texel.end());
        }
        return MakeTexture(2, 2, format, bytes);
    }

    SDL_Window* window = nullptr;
    HWND hwnd = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    // The last frame read back, four bytes per pixel in the order of Pixel, top row first.
    std::vector<unsigned char> frame;
};

// Allows a difference of 2 per channel for rounding in blending and modulation. Alpha is not
// compared; a test that cares about it looks at At(x, y).a itself. The pixel expression is
// evaluated once.
#define EXPECT_PIXEL(p, R, G, B)                                                                             \
    do {                                                                                                     \
        const Pixel q_ = (p);                                                                                \
        EXPECT_NEAR(q_.r, R, 2);                                                                             \
        EXPECT_NEAR(q_.g, G, 2);                                                                             \
        EXPECT_NEAR(q_.b, B, 2);                                                                             \
    } while (0)

// The stand-in reads GL's error flags (here at Present and when asked) and counts every error,
// so a device test's tear-down can expect none.
TEST_P(D3d8Test, GlErrorsAreCountedUntilReset) {
    using EnableFn = void (*)(unsigned);
    // Fetching glEnable directly lets the test raise an error in the current context without going
    // through the device.
    const auto enable = reinterpret_cast<EnableFn>(SDL_GL_GetProcAddress("glEnable"));
    ASSERT_NE(enable, nullptr);
    EXPECT_EQ(CompatD3D8GlErrorCount(), 0u);
    enable(0); // no such capability: an invalid enumerant
    // Asking for the count also collects the pending error. The next error is collected by Present
    // instead, and the total must then be 2 rather than start again at 1.
    EXPECT_EQ(CompatD3D8GlErrorCount(), 1u);
    enable(0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(CompatD3D8GlErrorCount(), 2u);
    // The errors raised here were deliberate; without this reset the check in TearDown would fail.
    CompatD3D8ResetGlErrorCount();
    EXPECT_EQ(CompatD3D8GlErrorCount(), 0u);
}

TEST_P(D3d8Test, ClearFillsTheViewportOnlyAndFramesKeepTheirContent) {
    Frame(D3DCOLOR_ARGB(255, 10, 20, 30));
    Show();
    EXPECT_PIXEL(At(0, 0), 10, 20, 30);
    EXPECT_PIXEL(At(kSize - 1, kSize - 1), 10, 20, 30);

    // A narrower viewport (counted from the top) limits the clear; the rest stays from before.
    const D3DVIEWPORT8 vp{4, 0, 8, 8, 0.0f, 1.0f};
    // The viewport covers columns 4 to 11 and the top 8 rows, which are y 24 to 31 for At. kSize -
    // 8 = 24 is therefore the last row inside and kSize - 9 = 23 the first one outside; columns 3
    // and 12 test the sides.
    ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
    Frame(D3DCOLOR_ARGB(255, 200, 0, 0));
    Show();
    EXPECT_PIXEL(At(4, kSize - 1), 200, 0, 0);
    EXPECT_PIXEL(At(11, kSize - 8), 200, 0, 0);
    EXPECT_PIXEL(At(3, kSize - 1), 10, 20, 30);
    EXPECT_PIXEL(At(12, kSize - 1), 10, 20, 30);
    EXPECT_PIXEL(At(4, kSize - 9), 10, 20, 30);

    // 30 + 8 = 38 reaches past the 32 pixel wide target, so the viewport is refused as a whole and
    // not cut to fit.
    const D3DVIEWPORT8 outside{30, 0, 8, 8, 0.0f, 1.0f};
    EXPECT_EQ(device->SetViewport(&outside), D3DERR_INVALIDCALL);
}

// The clear colour is sent only when it changes; what sets it in between (the black start of a
// reset's back buffer, a new context) must not leave the next clear of the same colour stale.
TEST_P(D3d8Test, ClearKeepsItsColourAcrossAResetAndANewContext) {
    const D3DCOLOR teal = D3DCOLOR_ARGB(255, 0, 64, 64);
    // Each step runs between two clears of the same colour. The steps may replace the fixture's
    // device and Direct3D object, which is why they capture by reference.
    const struct {
        const char* between;
        std::function<void()> step;
    } cases[] = {
        {"reset",
         [&] {
             D3DPRESENT_PARAMETERS p = Params();
             ASSERT_EQ(device->Reset(&p), D3D_OK);
         }},
        {"new context",
         [&] {
             device->Release();
             // Set to null at once, so that TearDown does not release it a second time if the
             // creation below fails.
             device = nullptr;
             d3d->Release(); // the last object: the context goes with it
             d3d = Direct3DCreate8(D3D_SDK_VERSION);
             ASSERT_NE(d3d, nullptr);
             ASSERT_EQ(CreateDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING, &device), D3D_OK);
         }},
    };
    // Setup2D is not repeated after a step because nothing is drawn: a clear depends on the
    // viewport, not on transforms or texture stages.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.between);
        Frame(teal);
        Show();
        EXPECT_PIXEL(At(3, 3), 0, 64, 64);
        c.step();
        Frame(teal);
        Show();
        EXPECT_PIXEL(At(3, 3), 0, 64, 64);
    }
}

// The read-back hook answers the presented frame even after the next frame has begun, and
// refuses on a device that drew over its first presented frame before anything was read.
TEST_P(D3d8Test, ReadBackKeepsThePresentedFrameOnceOneWasRead) {
    // Show reads the frame back, and that first read is what entitles the later one to the
    // presented frame. The second Frame clears the back buffer to red without presenting it, so
    // green must still come back.
    Frame(D3DCOLOR_ARGB(255, 0, 90, 0));
    Show();
    Frame(D3DCOLOR_ARGB(255, 90, 0, 0)); // drawn into, not presented
    UINT w = 0, h = 0;
    ASSERT_TRUE(CompatD3D8ReadPresentedFrame(device, frame, w, h));
    EXPECT_PIXEL(At(3, 3), 0, 90, 0);
    ASSERT_EQ(device->EndScene(), D3D_OK);
}

// Presents by hand instead of calling Show, because Show would read the frame and so turn this
// into the case of the test before.
TEST_P(D3d8Test, ReadBackOfAFrameDrawnOverBeforeAnyReadIsRefused) {
    Frame(D3DCOLOR_ARGB(255, 0, 90, 0));
    ASSERT_EQ(device->EndScene(), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    Frame(D3DCOLOR_ARGB(255, 90, 0, 0));
    UINT w = 0, h = 0;
    EXPECT_FALSE(CompatD3D8ReadPresentedFrame(device, frame, w, h));
    ASSERT_EQ(device->EndScene(), D3D_OK);
}

// Counting calls from 0, calls 0, 3, 6 and 9 draw by the one-in-three rule and call 4 because it
// was asked for. The extra frame does not shift the rhythm, or the next ones would be 7 and 10
// instead of 6 and 9.
TEST_P(D3d8Test, OneFrameInNIsDrawnAndAskedForFramesBetween) {
    // Which of ten BeginScene calls may draw, one in three: the first of each three, and the one
    // after a frame asked for (the count goes on).
    CompatD3D8DrawOneFrameIn(3);
    std::string drawn;
    for (int call = 0; call < 10; ++call) {
        if (call == 4)
            CompatD3D8DrawNextFrame();
        const HRESULT hr = device->BeginScene();
        drawn += hr == D3D_OK ? 'D' : '.';
        // A refused BeginScene opens no scene, so it must not be paired with EndScene. The refusal
        // uses the code of a lost device.
        if (hr == D3D_OK) {
            ASSERT_EQ(device->EndScene(), D3D_OK);
        } else {
            EXPECT_EQ(hr, D3DERR_DEVICELOST);
        }
    }
    EXPECT_EQ(drawn, "D..DD.D..D");
    // A refused frame leaves the shown one as it was; back to every frame, each is drawn.
    CompatD3D8DrawOneFrameIn(2);
    Frame(D3DCOLOR_ARGB(255, 0, 90, 0));
    Show();
    // The second call of a pair is refused. Reading back must still give the green frame that was
    // shown before it.
    EXPECT_EQ(device->BeginScene(), D3DERR_DEVICELOST);
    UINT w = 0, h = 0;
    ASSERT_TRUE(CompatD3D8ReadPresentedFrame(device, frame, w, h));
    EXPECT_PIXEL(At(3, 3), 0, 90, 0);
    CompatD3D8DrawOneFrameIn(1);
    for (int call = 0; call < 3; ++call) {
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
    }
}

// The second argument of CompatD3D8ForceFallbacks switches vertex colours from the BGRA array to
// converted ones. The three channels differ, so swapping red and blue in either path would show.
// Alpha is checked separately because EXPECT_PIXEL leaves it out.
TEST_P(D3d8Test, UntexturedQuadTakesItsVertexColourInEitherColourPath) {
    for (bool convert : {false, true}) {
        SCOPED_TRACE(convert ? "converted colours" : "BGRA colour array");
        CompatD3D8ForceFallbacks(false, convert);
        Frame(0xFF000000);
        Quad(0, 0, 8, 8, D3DCOLOR_ARGB(255, 0xC0, 0x40, 0x10));
        Show();
        EXPECT_PIXEL(At(3, 3), 0xC0, 0x40, 0x10);
        EXPECT_EQ(At(3, 3).a, 255);
    }
}

// Looks at all 32 x 32 pixels and demands exact values, so a quad that is one row or column too
// large, too small or shifted fails. The 4 x 6 quad must cover columns 5 to 8 and rows 3 to 8.
TEST_P(D3d8Test, QuadOnTheHalfPixelOffsetCoversExactlyItsPixels) {
    Frame(0xFF000000);
    Quad(5, 3, 4, 6, 0xFFFFFFFF);
    Show();
    for (UINT y = 0; y < kSize; ++y) {
        for (UINT x = 0; x < kSize; ++x) {
            const bool inside = x >= 5 && x < 9 && y >= 3 && y < 9;
            ASSERT_EQ(At(x, y).r, inside ? 255 : 0) << x << "," << y;
        }
    }
}

TEST_P(D3d8Test, TextureRowZeroIsTheTopAndPointSamplingKeepsTexels) {
    // 2 x 2, B,G,R,A: top row red, green; bottom row blue, white.
    IDirect3DTexture8* t = MakeTexture(2, 2, D3DFMT_A8R8G8B8,
                                       {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255});
    ASSERT_NE(t, nullptr);
    device->SetTexture(0, t);
    Frame(0xFF000000);
    // Each texel is enlarged to 4 x 4 pixels. The samples lie off the quad's centre lines, where
    // point sampling has to give the pure texel colour.
    Quad(0, 0, 8, 8, 0xFFFFFFFF);
    Show();
    EXPECT_PIXEL(At(1, 6), 255, 0, 0);
    EXPECT_PIXEL(At(6, 6), 0, 255, 0);
    EXPECT_PIXEL(At(1, 1), 0, 0, 255);
    EXPECT_PIXEL(At(6, 1), 255, 255, 255);
    // The device holds a reference to a bound texture, so it is unbound first and the Release
    // after it is the last one.
    device->SetTexture(0, nullptr);
    t->Release();
}

TEST_P(D3d8Test, FormatsUploadToTheirColours) {
    // texel holds the bytes as they lie in memory, lowest first; r, g, b and a are what sampling
    // should give.
    struct Case {
        const char* name;
        D3DFORMAT format;
        std::vector<uint8_t> texel;
        int r, g, b, a;
    };
    // The 5-6-5 bytes 00 F8 form the word 0xF800, full red. In A8L8 the luminance byte comes
    // before the alpha byte. The X8 case stores 0 in the unused byte, so treating that byte as
    // alpha would make the quad vanish.
    const Case cases[] = {
        {"L8", D3DFMT_L8, {0x80}, 0x80, 0x80, 0x80, 255},
        {"A8L8", D3DFMT_A8L8, {0x40, 0x90}, 0x40, 0x40, 0x40, 0x90},
        {"R5G6B5", D3DFMT_R5G6B5, {0x00, 0xF8}, 255, 0, 0, 255},
        {"X8R8G8B8 ignores X", D3DFMT_X8R8G8B8, {0x10, 0x20, 0x30, 0x00}, 0x30, 0x20, 0x10, 255},
        {"A8R8G8B8", D3DFMT_A8R8G8B8, {0x10, 0x20, 0x30, 0x40}, 0x30, 0x20, 0x10, 0x40},
    };
    // Alpha shows through blending onto black: colour x alpha.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DTexture8* t = MakeSolidTexture(c.format, c.texel);
        ASSERT_NE(t, nullptr);
        device->SetTexture(0, t);
        Frame(0xFF000000);
        Quad(0, 0, 4, 4, 0xFFFFFFFF);
        Show();
        // Over black, blending leaves colour times alpha. For A8R8G8B8 the red value is 0x30 *
        // 0x40 / 255 = 48 * 64 / 255 = 12; for A8L8 each channel is 64 * 144 / 255 = 36.
        EXPECT_PIXEL(At(1, 1), c.r * c.a / 255, c.g * c.a / 255, c.b * c.a / 255);
        device->SetTexture(0, nullptr);
        t->Release();
    }
}

TEST_P(D3d8Test, DxtBlocksDrawTheSameWithS3tcOrDecodedAtUpload) {
    struct Case {
        const char* name;
        D3DFORMAT format;
        std::vector<uint8_t> block;
        int r, g, b, a;
    };
    // Colour part: c0 = pure red (0xF800), c1 = black, every index 0.
    const std::vector<uint8_t> red = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    // DXT3 and DXT5 blocks are 16 bytes long, 8 for alpha followed by 8 for colour, so the red
    // block can be appended unchanged.
    std::vector<uint8_t> dxt3(8, 0x88); // every alpha nibble 8 -> 136
    dxt3.insert(dxt3.end(), red.begin(), red.end());
    std::vector<uint8_t> dxt5 = {0xFF, 0x00, 0, 0, 0, 0, 0, 0}; // index 0: alpha 255
    dxt5.insert(dxt5.end(), red.begin(), red.end());
    // DXT1 with c0 <= c1: index 3 is transparent black.
    const std::vector<uint8_t> punch = {0x00, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
    const Case cases[] = {
        {"DXT1", D3DFMT_DXT1, red, 255, 0, 0, 255},
        {"DXT1 transparent", D3DFMT_DXT1, punch, 0, 0, 0, 0},
        {"DXT3", D3DFMT_DXT3, dxt3, 255, 0, 0, 136},
        {"DXT5", D3DFMT_DXT5, dxt5, 255, 0, 0, 255},
    };
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The first argument of CompatD3D8ForceFallbacks makes the texture data be decoded at upload.
    // It is set before the textures are created, so both routes start from the same blocks and
    // have to reach the same colours.
    for (bool decode : {false, true}) {
        CompatD3D8ForceFallbacks(decode, false);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (decode ? " decoded" : " S3TC"));
            IDirect3DTexture8* t = MakeTexture(4, 4, c.format, c.block);
            ASSERT_NE(t, nullptr);
            device->SetTexture(0, t);
            Frame(D3DCOLOR_ARGB(255, 0, 0, 100));
            Quad(0, 0, 4, 4, 0xFFFFFFFF);
            Show();
            // The blue background shows how much comes through. For DXT3, alpha 136 gives red 255
            // * 136 / 255 = 136 and blue 100 * 119 / 255 = 46; the transparent DXT1 block leaves
            // blue at 100.
            EXPECT_PIXEL(At(2, 2), c.r * c.a / 255, 0, 100 * (255 - c.a) / 255);
            device->SetTexture(0, nullptr);
            t->Release();
        }
    }
}

// Two neighbouring alpha values around the reference show an error of a single step. With GREATER
// and 127, the left texel fails (127 > 127) and the right one passes (128 > 127); an inexact
// conversion of the reference could flip either result. The vertex alpha is 255, so modulation
// leaves the texel's alpha unchanged.
TEST_P(D3d8Test, AlphaTestComparesEightBitAlphasAtTheBoundary) {
    // Left texel alpha 127, right texel alpha 128; white colour.
    IDirect3DTexture8* t = MakeTexture(2, 1, D3DFMT_A8R8G8B8, {255, 255, 255, 127, 255, 255, 255, 128});
    ASSERT_NE(t, nullptr);
    device->SetTexture(0, t);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    struct Case {
        DWORD func, ref;
        bool leftDrawn, rightDrawn;
    };
    const Case cases[] = {
        {D3DCMP_GREATER, 127, false, true},      {D3DCMP_GREATEREQUAL, 127, true, true},
        {D3DCMP_GREATEREQUAL, 128, false, true}, {D3DCMP_LESS, 128, true, false},
        {D3DCMP_LESSEQUAL, 127, true, false},    {D3DCMP_EQUAL, 128, false, true},
        {D3DCMP_NOTEQUAL, 128, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "func " << c.func << " ref " << c.ref);
        device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        device->SetRenderState(D3DRS_ALPHAREF, c.ref);
        Frame(0xFF000000);
        // Eight pixels for two texels: columns 0 to 3 show alpha 127 and columns 4 to 7 alpha 128,
        // so x = 1 and x = 6 lie well inside each half.
        Quad(0, 0, 8, 4, 0xFFFFFFFF);
        Show();
        EXPECT_EQ(At(1, 1).r, c.leftDrawn ? 255 : 0);
        EXPECT_EQ(At(6, 1).r, c.rightDrawn ? 255 : 0);
    }
    device->SetTexture(0, nullptr);
    t->Release();
}

TEST_P(D3d8Test, StageModulatesTextureByFactorOrVertexColour) {
    // The bytes are in B, G, R, A order, so the texel is red 255, green 100, blue 200.
    IDirect3DTexture8* t = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {200, 100, 255, 255});
    ASSERT_NE(t, nullptr);
    device->SetTexture(0, t);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_ARGB(255, 128, 255, 0));
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    Frame(0xFF000000);
    Quad(0, 0, 4, 4, D3DCOLOR_ARGB(255, 0, 0, 0)); // the vertex colour must not matter
    Show();
    // Texel times factor: 255 * 128 / 255 = 128, 100 * 255 / 255 = 100 and 200 * 0 = 0. The vertex
    // colour is black, so any use of it would turn the result black.
    EXPECT_PIXEL(At(1, 1), 128, 100, 0);

    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Frame(0xFF000000);
    Quad(0, 0, 4, 4, D3DCOLOR_ARGB(255, 255, 128, 255));
    Show();
    // Now the vertex colour is the second factor: red 255, green 100 * 128 / 255 = 50, blue 200.
    EXPECT_PIXEL(At(1, 1), 255, 50, 200);

    // Stage disabled: the vertex colour alone.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    Frame(0xFF000000);
    Quad(0, 0, 4, 4, D3DCOLOR_ARGB(255, 7, 77, 177));
    Show();
    EXPECT_PIXEL(At(1, 1), 7, 77, 177);
    device->SetTexture(0, nullptr);
    t->Release();
}

// The stage's plain texture-times-diffuse product and the same product made by a later stage
// (the first passing the diffuse colour on) agree for every format and a translucent colour.
TEST_P(D3d8Test, TextureTimesDiffuseMatchesOnEitherStageForEveryFormat) {
    struct Case {
        const char* name;
        D3DFORMAT format;
        std::vector<uint8_t> texel;
    };
    const Case cases[] = {
        {"L8", D3DFMT_L8, {0x80}},
        {"A8L8", D3DFMT_A8L8, {0x40, 0x90}},
        {"R5G6B5", D3DFMT_R5G6B5, {0xE4, 0x79}},
        {"X8R8G8B8", D3DFMT_X8R8G8B8, {0x10, 0x80, 0xF0, 0x00}},
        {"A8R8G8B8", D3DFMT_A8R8G8B8, {0x10, 0x80, 0xF0, 0x60}},
    };
    // All four parts are different and alpha is below 255, so a mix-up of channels, or alpha taken
    // from the wrong source, changes the blended result.
    const D3DCOLOR diffuse = D3DCOLOR_ARGB(0xB0, 0xFF, 0x90, 0x40);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Stage 1 reads the second coordinate set by default, but the vertices carry just one, so it
    // is pointed at set 0.
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DTexture8* t = MakeSolidTexture(c.format, c.texel);
        ASSERT_NE(t, nullptr);
        Pixel made[2];
        // stage is the one that does the product, other the remaining one. Both passes draw the
        // same quad over the same background, so their pixels can be compared directly.
        for (int stage = 0; stage < 2; ++stage) {
            const DWORD other = static_cast<DWORD>(1 - stage);
            device->SetTexture(static_cast<DWORD>(stage), t);
            device->SetTexture(other, nullptr);
            for (D3DTEXTURESTAGESTATETYPE op : {D3DTSS_COLOROP, D3DTSS_ALPHAOP}) {
                device->SetTextureStageState(static_cast<DWORD>(stage), op, D3DTOP_MODULATE);
            }
            // The working stage takes the texture as its first argument, the other stage the
            // diffuse colour. That is what SELECTARG1 below hands on when stage 0 merely passes
            // the colour along.
            for (D3DTEXTURESTAGESTATETYPE arg : {D3DTSS_COLORARG1, D3DTSS_ALPHAARG1}) {
                device->SetTextureStageState(static_cast<DWORD>(stage), arg, D3DTA_TEXTURE);
                device->SetTextureStageState(other, arg, D3DTA_DIFFUSE);
            }
            for (D3DTEXTURESTAGESTATETYPE arg : {D3DTSS_COLORARG2, D3DTSS_ALPHAARG2}) {
                device->SetTextureStageState(static_cast<DWORD>(stage), arg, D3DTA_DIFFUSE);
            }
            // The first stage passes the diffuse colour on when the second does the product.
            device->SetTextureStageState(0, D3DTSS_COLOROP, stage == 0 ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, stage == 0 ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
            // When stage 0 does the product, stage 1 has to be disabled, since an active second
            // stage would change the result again.
            device->SetTextureStageState(1, D3DTSS_COLOROP, stage == 1 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
            device->SetTextureStageState(1, D3DTSS_ALPHAOP, stage == 1 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
            Frame(D3DCOLOR_ARGB(255, 0x20, 0x40, 0x60));
            Quad(0, 0, 4, 4, diffuse);
            Show();
            made[stage] = At(1, 1);
        }
        // Compared exactly, without the usual tolerance: the two routes have to agree with each
        // other, and no expected value is worked out here.
        EXPECT_EQ(made[0].r, made[1].r);
        EXPECT_EQ(made[0].g, made[1].g);
        EXPECT_EQ(made[0].b, made[1].b);
        device->SetTexture(0, nullptr);
        device->SetTexture(1, nullptr);
        t->Release();
    }
}

// Depth testing needs the depth buffer the device was created with; a window's own depth
// buffer that the device was not given never takes part.
TEST_P(D3d8Test, DepthTestsOnlyWithTheDepthBufferTheDeviceWasGiven) {
    // Draws an 8 x 8 quad at a depth of its own, which Quad cannot do because it fixes z at 0.
    const auto quadAt = [this](float x, float z, D3DCOLOR colour) {
        const Vertex v[6] = {{x, 0, z, colour, 0, 0},     {x + 8, 0, z, colour, 0, 0},
                             {x, 8, z, colour, 0, 0},     {x, 8, z, colour, 0, 0},
                             {x + 8, 0, z, colour, 0, 0}, {x + 8, 8, z, colour, 0, 0}};
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(Vertex)), D3D_OK);
    };
    for (bool depth : {true, false}) {
        SCOPED_TRACE(depth ? "with a depth buffer" : "without");
        // Whether there is a depth buffer is decided at creation, so the fixture's device is
        // replaced in each pass. The new one starts with default states and needs Setup2D again.
        device->Release();
        device = nullptr;
        ASSERT_EQ(CreateDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING, &device, depth), D3D_OK);
        Setup2D();
        // Turned on in both passes on purpose. Without a depth buffer the setting must have no
        // effect.
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        // Frame is not used because it clears the colour alone. Depth starts at 1.0, the far end,
        // so the first quad passes the LESS test. The depth flag is given just when a buffer
        // exists, since clearing a missing one is refused.
        ASSERT_EQ(
            device->Clear(0, nullptr, D3DCLEAR_TARGET | (depth ? D3DCLEAR_ZBUFFER : 0), 0xFF000000, 1.0f, 0),
            D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        quadAt(0, 0.2f, D3DCOLOR_ARGB(255, 255, 0, 0));
        quadAt(4, 0.6f, D3DCOLOR_ARGB(255, 0, 255, 0)); // farther, overlapping columns 4 to 7
        quadAt(6, 0.1f, D3DCOLOR_ARGB(255, 0, 0, 255)); // nearer, columns 6 to 13
        Show();
        // Column 5 is covered by red at 0.2 and then green at 0.6. With depth testing the nearer
        // red stays; without it the later green wins. Blue is both nearest and last, so columns 7
        // and 11 are blue either way.
        EXPECT_PIXEL(At(5, 2), depth ? 255 : 0, depth ? 0 : 255, 0);
        EXPECT_PIXEL(At(7, 2), 0, 0, 255);
        EXPECT_PIXEL(At(11, 2), 0, 0, 255);
    }
}

TEST_P(D3d8Test, AdditiveAndAlphaBlending) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    Frame(D3DCOLOR_ARGB(255, 100, 50, 200));
    Quad(0, 0, 4, 4, D3DCOLOR_ARGB(255, 100, 250, 10));
    Show();
    // Source plus destination: 100 + 100 = 200, 50 + 250 = 300 limited to 255, and 200 + 10 = 210.
    // The pixel at (8, 8) lies outside the quad and keeps the clear colour.
    EXPECT_PIXEL(At(1, 1), 200, 255, 210);
    EXPECT_PIXEL(At(8, 8), 100, 50, 200);

    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Frame(D3DCOLOR_ARGB(255, 0, 0, 200));
    Quad(0, 0, 4, 4, D3DCOLOR_ARGB(64, 255, 0, 0));
    Show();
    // Red is 255 * 64 / 255 = 64 and blue 200 * 191 / 255 = 150 after rounding.
    EXPECT_PIXEL(At(1, 1), 64, 0, 150);

    // The blend factors remain set; with blending off, the alpha of 64 must not matter and the
    // quad's colour replaces the background.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    Frame(D3DCOLOR_ARGB(255, 0, 0, 200));
    Quad(0, 0, 4, 4, D3DCOLOR_ARGB(64, 255, 0, 0));
    Show();
    EXPECT_PIXEL(At(1, 1), 255, 0, 0);
}

// Source over an opaque texture drawn white may skip the blend; whatever lets the background
// through must still blend: a translucent texel, a relocked texel, vertex alpha, the border.
TEST_P(D3d8Test, SourceOverBlendsWheneverAnythingOfTheDrawIsTranslucent) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    IDirect3DTexture8* opaque = MakeSolidTexture(D3DFMT_A8R8G8B8, {0, 0, 255, 255});     // red
    IDirect3DTexture8* translucent = MakeSolidTexture(D3DFMT_A8R8G8B8, {0, 255, 0, 64}); // green
    ASSERT_NE(opaque, nullptr);
    ASSERT_NE(translucent, nullptr);
    // A u1 of 2 makes the quad reach past the right edge of the texture, which the border case
    // below needs.
    const auto draw = [&](IDirect3DTexture8* t, D3DCOLOR colour, float u1 = 1) {
        device->SetTexture(0, t);
        Quad(0, 0, 4, 4, colour, 0, 0, u1, 1);
    };
    Frame(D3DCOLOR_ARGB(255, 0, 0, 200));
    draw(opaque, 0xFFFFFFFF);
    Show();
    EXPECT_PIXEL(At(1, 1), 255, 0, 0);
    EXPECT_PIXEL(At(6, 6), 0, 0, 200);

    // An opaque draw first, then one that blends, in the same frame.
    Frame(D3DCOLOR_ARGB(255, 0, 0, 200));
    // The order matters: if the first draw went without blending, the second one has to bring it
    // back within the same frame.
    draw(opaque, 0xFFFFFFFF);
    device->SetTexture(0, translucent);
    Quad(4, 4, 4, 4, 0xFFFFFFFF);
    Show();
    EXPECT_PIXEL(At(1, 1), 255, 0, 0);
    // Green is 255 * 64 / 255 = 64 and the remaining blue 200 * 191 / 255 = 150.
    EXPECT_PIXEL(At(5, 5), 0, 64, 150);

    Frame(D3DCOLOR_ARGB(255, 0, 0, 200));
    // The texture is opaque here, so the vertex alpha of 64 is the sole cause of the blending.
    draw(opaque, D3DCOLOR_ARGB(64, 255, 255, 255));
    Show();
    EXPECT_PIXEL(At(1, 1), 64, 0, 150);

    // Outside the texture the border is transparent black.
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_BORDER);
    Frame(D3DCOLOR_ARGB(255, 0, 0, 200));
    // u runs from 0 to 2 over four pixels, so columns 0 and 1 fall on the texture and columns 2
    // and 3 on the border, where the blue background has to show.
    draw(opaque, 0xFFFFFFFF, 2);
    Show();
    EXPECT_PIXEL(At(0, 1), 255, 0, 0);
    EXPECT_PIXEL(At(3, 1), 0, 0, 200);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);

    // One texel made transparent after the texture was drawn opaque.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(opaque->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Byte 3 is the alpha of the top-left texel, which covers the upper left 2 x 2 pixels of the
    // quad. What was known about this texture's opacity from earlier draws no longer holds after
    // the unlock.
    static_cast<uint8_t*>(locked.pBits)[3] = 0; // the first row's first texel
    ASSERT_EQ(opaque->UnlockRect(0), D3D_OK);
    Frame(D3DCOLOR_ARGB(255, 0, 0, 200));
    draw(opaque, 0xFFFFFFFF);
    Show();
    EXPECT_PIXEL(At(0, 3), 0, 0, 200);
    EXPECT_PIXEL(At(3, 3), 255, 0, 0);
    device->SetTexture(0, nullptr);
    opaque->Release();
    translucent->Release();
}

TEST_P(D3d8Test, ClampAndWrapAreStageStateAppliedToWhateverTextureIsBound) {
    // 2 x 1: red, green. The quad spans u 0..2 over 8 pixels.
    IDirect3DTexture8* t = MakeTexture(2, 1, D3DFMT_A8R8G8B8, {0, 0, 255, 255, 0, 255, 0, 255});
    ASSERT_NE(t, nullptr);
    device->SetTexture(0, t);
    Frame(0xFF000000);
    // Each texel covers two pixels and the texture repeats every four. Pixel 4 samples u = 4.5 * 2
    // / 8 = 1.125, which wraps to 0.125, the red texel.
    Quad(0, 0, 8, 2, 0xFFFFFFFF, 0, 0, 2, 1);
    Show();
    EXPECT_PIXEL(At(0, 0), 255, 0, 0);
    EXPECT_PIXEL(At(3, 0), 0, 255, 0);
    EXPECT_PIXEL(At(4, 0), 255, 0, 0); // wrapped
    EXPECT_PIXEL(At(7, 0), 0, 255, 0);

    // Changed while the texture stays bound, without a new SetTexture, so the draw has to pick up
    // the stage's address mode by itself.
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    Frame(0xFF000000);
    Quad(0, 0, 8, 2, 0xFFFFFFFF, 0, 0, 2, 1);
    Show();
    EXPECT_PIXEL(At(0, 0), 255, 0, 0);
    EXPECT_PIXEL(At(4, 0), 0, 255, 0); // the edge texel repeats
    EXPECT_PIXEL(At(7, 0), 0, 255, 0);
    device->SetTexture(0, nullptr);
    t->Release();
}

TEST_P(D3d8Test, TwoComponentTextureMatrixTakesItsTranslationFromTheThirdRow) {
    // 1 x 2: top red, bottom blue. v' = 1 - v turns the quad's texture upside down.
    IDirect3DTexture8* t = MakeTexture(1, 2, D3DFMT_A8R8G8B8, {0, 0, 255, 255, 255, 0, 0, 255});
    ASSERT_NE(t, nullptr);
    device->SetTexture(0, t);
    // v' = v * _22 + _32 = 1 - v. A two-component transform ignores the third output column, so
    // _33 = 0 must do no harm; it would if the result were divided by it.
    D3DMATRIX flip = Identity();
    flip._22 = -1.0f;
    flip._32 = 1.0f; // translation of a 2-D coordinate (u, v, 1)
    flip._33 = 0.0f;
    device->SetTransform(D3DTS_TEXTURE0, &flip);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    Frame(0xFF000000);
    Quad(0, 0, 4, 8, 0xFFFFFFFF);
    Show();
    // At y = 6 the quad's own v is 1.5 / 8 = 0.1875; flipped it is 0.8125, which lies in the
    // lower, blue texel.
    EXPECT_PIXEL(At(1, 6), 0, 0, 255);
    EXPECT_PIXEL(At(1, 1), 255, 0, 0);
    device->SetTexture(0, nullptr);
    t->Release();
}

// A first stage that is its texture alone, on geometry whose w stays 1, draws through the
// stand-in's program; every other state through fixed function. Both must give the very pixels
// fixed function gives: translucent, filtered texels at fractional positions, after a plain
// draw in the same frame (so the program is also put away again where it does not serve).
TEST_P(D3d8Test, PlainTextureDrawsTheFixedFunctionPixelsThroughTheProgram) {
    // Sixteen different texels with alpha from 40 to 235: none is fully opaque or fully
    // transparent, so filtering and blending both leave their mark on each of them.
    std::vector<uint8_t> texels;
    for (int i = 0; i < 16; ++i) {
        texels.insert(texels.end(), {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 9),
                                     static_cast<uint8_t>(i * 37 % 256), static_cast<uint8_t>(40 + i * 13)});
    }
    IDirect3DTexture8* t = MakeTexture(4, 4, D3DFMT_A8R8G8B8, texels);
    IDirect3DTexture8* second = MakeSolidTexture(D3DFMT_A8R8G8B8, {0x80, 0xC0, 0x40, 0xFF});
    // Formats without alpha, or with luminance only: fixed function's replace takes what the
    // texture lacks from the diffuse colour, the program reads 1 there.
    IDirect3DTexture8* luminance = MakeTexture(2, 2, D3DFMT_L8, {0x10, 0x80, 0xC0, 0xF0});
    IDirect3DTexture8* luminanceAlpha =
        MakeTexture(2, 2, D3DFMT_A8L8, {0x20, 0x90, 0xE0, 0x30, 0x70, 0xFF, 0x00, 0x50});
    IDirect3DTexture8* rgb565 =
        MakeTexture(2, 2, D3DFMT_R5G6B5, {0xE4, 0x79, 0x1F, 0x00, 0xE0, 0x07, 0x00, 0xF8});
    for (IDirect3DTexture8* made : {t, second, luminance, luminanceAlpha, rgb565}) {
        ASSERT_NE(made, nullptr);
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Linear filtering with clamped edges makes the colours depend on the exact sample position,
    // so a small difference in coordinates between the two paths shows up.
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    D3DMATRIX textureMatrix = Identity(); // the engine's flip, scaled and shifted
    textureMatrix._11 = 0.75f;
    textureMatrix._22 = -0.8f;
    textureMatrix._31 = 0.1f;
    textureMatrix._32 = 0.9f;
    D3DMATRIX perspective = Identity(); // w = 1 + z
    perspective._11 = perspective._22 = 2.0f / kSize;
    perspective._41 = perspective._42 = -1.0f;
    perspective._34 = 1.0f;
    // The same projection as in Setup2D, kept here so that plain can restore it after the
    // perspective case.
    D3DMATRIX flat = Identity();
    flat._11 = flat._22 = 2.0f / kSize;
    flat._41 = flat._42 = -1.0f;

    struct Case {
        const char* name;
        std::function<void()> state; // undone by the next case's
        IDirect3DTexture8* texture;
        D3DCOLOR colour;
        bool deep; // z from 0 to 1 across the quad
        bool program;
    };
    // Puts back what the cases change and what would affect a draw. A texture matrix left in place
    // does nothing while the transform flags are disabled. The case lambdas call this first and
    // then add their own change.
    const auto plain = [&] {
        device->SetTransform(D3DTS_PROJECTION, &flat);
        device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTexture(1, nullptr);
    };
    // The program is expected for an untinted white quad with one texture stage and w fixed at 1,
    // with or without a two-component texture matrix. Tinting, a varying w, a three-component
    // transform and a second stage each have to fall back to fixed function.
    const Case cases[] = {
        {"plain", plain, t, 0xFFFFFFFF, false, true},
        {"luminance", plain, luminance, 0xFFFFFFFF, false, true},
        {"luminance and alpha", plain, luminanceAlpha, 0xFFFFFFFF, false, true},
        {"5-6-5", plain, rgb565, 0xFFFFFFFF, false, true},
        {"through a texture matrix",
         [&] {
             plain();
             device->SetTransform(D3DTS_TEXTURE0, &textureMatrix);
             device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
         },
         t, 0xFFFFFFFF, false, true},
        {"tinted", plain, t, D3DCOLOR_ARGB(0xC0, 0xFF, 0x80, 0x40), false, false},
        {"under perspective",
         [&] {
             plain();
             // Takes effect together with deep = true: as z goes from 0 to 1 across the quad, w
             // goes from 1 to 2.
             device->SetTransform(D3DTS_PROJECTION, &perspective);
         },
         t, 0xFFFFFFFF, true, false},
        {"a projected texture matrix",
         [&] {
             plain();
             // The matrix that applies here is the one set in the texture matrix case further up,
             // as plain does not reset it. Changing the order of the cases would change what this
             // one draws.
             device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
         },
         t, 0xFFFFFFFF, false, false},
        {"with a second stage",
         [&] {
             plain();
             device->SetTexture(1, second);
             device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
             device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
             device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
             // CURRENT is the result of the first stage, so the second texture multiplies what the
             // first one gave.
             device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
         },
         t, 0xFFFFFFFF, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> frames[2];
        bool used[2] = {};
        for (int fixed = 0; fixed < 2; ++fixed) {
            CompatD3D8ForceFixedFunction(fixed == 1);
            device->SetTexture(0, t);
            plain();
            Frame(D3DCOLOR_ARGB(255, 0x30, 0x50, 0x70));
            // A plain quad first, so that in pass 0 the case's draw follows one that qualifies for
            // the program. The two quads overlap, so both contribute to the compared frame.
            Quad(1.3f, 2.7f, 13.4f, 11.2f, 0xFFFFFFFF, 0.1f, 0.05f, 0.9f, 1.0f);
            c.state();
            device->SetTexture(0, c.texture);
            const float x = 6.6f, y = 5.2f, w = 17.5f, h = 19.3f;
            const float zb = c.deep ? 1.0f : 0.0f;
            const Vertex v[6] = {{x, y, 0, c.colour, 0, 1},      {x + w, y, 0, c.colour, 1, 1},
                                 {x, y + h, zb, c.colour, 0, 0}, {x, y + h, zb, c.colour, 0, 0},
                                 {x + w, y, 0, c.colour, 1, 1},  {x + w, y + h, zb, c.colour, 1, 0}};
            ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(Vertex)), D3D_OK);
            // Has to be read before anything else is drawn, because it describes the latest draw
            // only.
            used[fixed] = CompatD3D8LastDrawUsedProgram();
            Show();
            frames[fixed] = frame;
        }
        CompatD3D8ForceFixedFunction(false);
        EXPECT_EQ(used[0], c.program);
        EXPECT_FALSE(used[1]);
        // The whole frame of 32 * 32 * 4 = 4096 bytes must be equal, with no tolerance.
        EXPECT_TRUE(frames[0] == frames[1]) << "the two paths drew different pixels";
    }
    // Also unbinds the second texture from stage 1, so that the releases below drop the last
    // references.
    plain();
    device->SetTexture(0, nullptr);
    for (IDirect3DTexture8* made : {t, second, luminance, luminanceAlpha, rgb565}) {
        made->Release();
    }
}

TEST_P(D3d8Test, IndexedDrawsChecksItsIndices) {
    const Vertex v[4] = {{0, 0, 0, 0xFFFF0000, 0, 0},
                         {4, 0, 0, 0xFFFF0000, 0, 0},
                         {0, 4, 0, 0xFFFF0000, 0, 0},
                         {4, 4, 0, 0xFFFF0000, 0, 0}};
    const uint16_t good[6] = {0, 1, 2, 2, 1, 3};
    // The last index is 4 while the vertices are numbered 0 to 3. The call has to be refused as a
    // whole, although its first triangle is valid.
    const uint16_t bad[6] = {0, 1, 2, 2, 1, 4};
    Frame(0xFF000000);
    EXPECT_EQ(
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, bad, D3DFMT_INDEX16, v, sizeof(Vertex)),
        D3DERR_INVALIDCALL);
    // The correct draw comes after the refused one in the same scene, which shows that the refusal
    // leaves the scene usable.
    EXPECT_EQ(
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, good, D3DFMT_INDEX16, v, sizeof(Vertex)),
        D3D_OK);
    Show();
    EXPECT_PIXEL(At(2, 2), 255, 0, 0);
    EXPECT_PIXEL(At(5, 5), 0, 0, 0);
}

// Walks through the scene rules in order: no drawing before BeginScene, no second BeginScene
// inside a scene, no second EndScene after it. The vertex data is all zeros because none of the
// draws is meant to be carried out.
TEST_P(D3d8Test, DrawingOutsideAScenesOrWithAShortStrideIsRefused) {
    const Vertex v[3] = {};
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(Vertex)), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    // A stride of 12 has room for the position alone, while the format set in Setup2D needs 24
    // bytes.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, 12), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
}

TEST_P(D3d8Test, LostDeviceRoundTripKeepsManagedTextures) {
    IDirect3DTexture8* t = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {0, 255, 0, 255});
    ASSERT_NE(t, nullptr);

    // First stage of the round trip: while the device is lost, Present and Reset both fail with
    // the same code. Only in the not-reset state that follows does Reset succeed and bring the
    // device back to normal.
    ASSERT_TRUE(CompatD3D8SetDeviceState(device, D3DERR_DEVICELOST));
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS p = Params();
    EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST);

    ASSERT_TRUE(CompatD3D8SetDeviceState(device, D3DERR_DEVICENOTRESET));
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

    // Reset restores the default states, so set the 2-D space up again.
    Setup2D();
    // The texture was filled before the loss and is not written again, so its green has to come
    // from the copy kept for managed textures.
    device->SetTexture(0, t);
    Frame(0xFF000000);
    Quad(0, 0, 4, 4, 0xFFFFFFFF);
    Show();
    EXPECT_PIXEL(At(1, 1), 0, 255, 0);
    device->SetTexture(0, nullptr);
    t->Release();
    // E_FAIL is not a state a device can be in, so the hook refuses it.
    EXPECT_FALSE(CompatD3D8SetDeviceState(device, E_FAIL));
}

TEST_P(D3d8Test, ResetTakesTheNewClientSize) {
    // The new size is not square and differs from kSize on both sides, so swapped or unchanged
    // dimensions would be noticed. Show cannot be used from here on, because it expects kSize.
    SDL_SetWindowSize(window, 48, 40);
    D3DPRESENT_PARAMETERS p = Params();
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    D3DVIEWPORT8 vp{};
    ASSERT_EQ(device->GetViewport(&vp), D3D_OK);
    EXPECT_EQ(vp.Width, 48u);
    EXPECT_EQ(vp.Height, 40u);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1, 0), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    UINT w = 0, h = 0;
    ASSERT_TRUE(CompatD3D8ReadPresentedFrame(device, frame, w, h));
    EXPECT_EQ(w, 48u);
    EXPECT_EQ(h, 40u);
    // The green byte of the last pixel, row 39 and column 47: (39 * 48 + 47) * 4 + 1 = 7677 in a
    // frame of 7680 bytes. It proves that the clear reached the far corner.
    EXPECT_EQ(frame[(39 * 48 + 47) * 4 + 1], 255);
}

TEST_P(D3d8Test, LevelsLockAndReadBackTheirBytes) {
    IDirect3DTexture8* t = nullptr;
    // A level count of 0 asks for the full chain down to 1 x 1. Each side is halved but stays at
    // least 1: 8 x 4, 4 x 2, 2 x 1, 1 x 1, so four levels.
    ASSERT_EQ(device->CreateTexture(8, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    ASSERT_EQ(t->GetLevelCount(), 4u);
    const UINT sizes[4][2] = {{8, 4}, {4, 2}, {2, 1}, {1, 1}};
    for (UINT level = 0; level < 4; ++level) {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(t->GetLevelDesc(level, &desc), D3D_OK);
        EXPECT_EQ(desc.Width, sizes[level][0]);
        EXPECT_EQ(desc.Height, sizes[level][1]);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(t->LockRect(level, &locked, nullptr, 0), D3D_OK);
        EXPECT_EQ(locked.Pitch, static_cast<INT>(sizes[level][0] * 4));
        // The refused second lock must leave the structure alone, since the memset below writes
        // through the pointer from the first lock.
        EXPECT_EQ(t->LockRect(level, &locked, nullptr, 0), D3DERR_INVALIDCALL); // already locked
        // Each level is filled with its own number plus one, so a mix-up of levels shows on
        // reading back.
        std::memset(locked.pBits, static_cast<int>(level + 1), desc.Size);
        ASSERT_EQ(t->UnlockRect(level), D3D_OK);
    }
    EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);
    D3DSURFACE_DESC none{};
    EXPECT_EQ(t->GetLevelDesc(4, &none), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(t->LockRect(2, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Level 2 is 2 x 1 texels, 8 bytes, so index 7 is its last byte and holds 2 + 1 = 3.
    EXPECT_EQ(static_cast<uint8_t*>(locked.pBits)[7], 3);
    ASSERT_EQ(t->UnlockRect(2), D3D_OK);
    const RECT inner{1, 1, 2, 2};
    ASSERT_EQ(t->LockRect(0, &locked, &inner, D3DLOCK_READONLY), D3D_OK);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    // The right edge, 9, lies beyond the width of 8, so the lock is refused rather than cut to
    // fit.
    const RECT outside{6, 0, 9, 1};
    EXPECT_EQ(t->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    t->Release();

    // Sizes count 4 x 4 blocks, with a started block counting in full. DXT1 at 8 x 8 has 2 x 2
    // blocks of 8 bytes: 32 in all, 16 per block row. DXT5 at 2 x 2 still needs one whole block of
    // 16 bytes. DXT3 at 8 x 4 is a single row of two blocks, 32 bytes.
    struct DxtCase {
        D3DFORMAT format;
        UINT w, h, size, pitch;
    };
    for (const DxtCase& c : {DxtCase{D3DFMT_DXT1, 8, 8, 32, 16}, DxtCase{D3DFMT_DXT5, 2, 2, 16, 16},
                             DxtCase{D3DFMT_DXT3, 8, 4, 32, 32}}) {
        IDirect3DTexture8* d = nullptr;
        ASSERT_EQ(device->CreateTexture(c.w, c.h, 1, 0, c.format, D3DPOOL_MANAGED, &d), D3D_OK);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(d->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Size, c.size);
        ASSERT_EQ(d->LockRect(0, &locked, nullptr, 0), D3D_OK);
        EXPECT_EQ(locked.Pitch, static_cast<INT>(c.pitch));
        ASSERT_EQ(d->UnlockRect(0), D3D_OK);
        d->Release();
    }
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
    // t still held the address of the texture released above, so a null here shows that the failed
    // call cleared it.
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t), D3DERR_INVALIDCALL);
}

TEST_P(D3d8Test, TextureReleasedWhileBoundDoesNotLeaveAStaleBinding) {
    IDirect3DTexture8* red = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {0, 0, 255, 255});
    ASSERT_NE(red, nullptr);
    device->SetTexture(0, red);
    Frame(0xFF000000);
    Quad(0, 0, 4, 4, 0xFFFFFFFF);
    // The device keeps its own reference: the texture still draws after the caller's release.
    red->Release();
    Quad(4, 0, 4, 4, 0xFFFFFFFF);
    // GL may hand a freed texture name out again, so the blue texture can get the name red had.
    // The device must not take it for the one already bound and skip the binding or the upload.
    device->SetTexture(0, nullptr); // now it goes, GL name and all
    IDirect3DTexture8* blue = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {255, 0, 0, 255});
    ASSERT_NE(blue, nullptr);
    device->SetTexture(0, blue);
    // All four quads belong to one scene, so the changes of texture have to take effect between
    // draws and not merely between frames.
    Quad(8, 0, 4, 4, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    Quad(12, 0, 4, 4, D3DCOLOR_ARGB(255, 0, 90, 0)); // untextured: the white texture
    Show();
    EXPECT_PIXEL(At(1, 1), 255, 0, 0);
    EXPECT_PIXEL(At(5, 1), 255, 0, 0);
    EXPECT_PIXEL(At(9, 1), 0, 0, 255);
    EXPECT_PIXEL(At(13, 1), 0, 90, 0);
    blue->Release();
}

TEST_P(D3d8Test, TextureWrittenWhileNoDeviceExistsShowsItsNewContentOnTheNext) {
    IDirect3DTexture8* t = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {0, 0, 255, 255});
    ASSERT_NE(t, nullptr);
    // The texture outlives the device that made it. Locking it still works afterwards, on memory
    // that does not belong to the device.
    device->Release();
    device = nullptr;
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const uint8_t green[4] = {0, 255, 0, 255};
    std::memcpy(locked.pBits, green, 4);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    ASSERT_EQ(CreateDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING, &device), D3D_OK);
    Setup2D();
    // Bound on a different device from the one that created it, which has to upload the bytes
    // written in between and not the original red.
    device->SetTexture(0, t);
    Frame(0xFF000000);
    Quad(0, 0, 4, 4, 0xFFFFFFFF);
    Show();
    EXPECT_PIXEL(At(1, 1), 0, 255, 0);
    device->SetTexture(0, nullptr);
    t->Release();
}

TEST_P(D3d8Test, CreationHonoursRefusedModesFormatsAndDepth) {
    // The fixture's device is not needed here; this test makes its own devices in made and
    // releases each one. The null keeps TearDown from releasing the old one again.
    device->Release();
    device = nullptr;

    CompatD3D8RefuseBehaviour(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
    IDirect3DDevice8* made = nullptr;
    // A mode that is known but refused gives NOTAVAILABLE, while naming no mode at all is an
    // invalid call. A program can use the first answer to try the next mode, ending here with
    // software processing.
    EXPECT_EQ(CreateDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING, &made), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(CreateDevice(D3DCREATE_MIXED_VERTEXPROCESSING, &made), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(CreateDevice(0, &made), D3DERR_INVALIDCALL); // no vertex processing named
    ASSERT_EQ(CreateDevice(D3DCREATE_SOFTWARE_VERTEXPROCESSING, &made, true), D3D_OK);

    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(made->GetDepthStencilSurface(&depth), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(depth->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_D16);
    EXPECT_EQ(desc.Width, kSize);
    // GetDepthStencilSurface hands out a reference of its own, which has to go before the device
    // does.
    depth->Release();
    EXPECT_EQ(made->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    made->Release();

    ASSERT_EQ(CreateDevice(D3DCREATE_SOFTWARE_VERTEXPROCESSING, &made), D3D_OK);
    // This device was created without a depth buffer, so asking for the surface fails, and so does
    // a clear that names depth.
    EXPECT_EQ(made->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
    EXPECT_EQ(made->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    made->Release();

    D3DDISPLAYMODE mode{};
    // The format is set after d3d was created, so the object has to look it up when asked.
    // TearDown puts the setting back.
    CompatD3D8SetDesktopFormat(D3DFMT_R5G6B5);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    EXPECT_GT(mode.Width, 0u);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5),
              D3D_OK);
    // A4R4G4B4 is reported as not available, in line with CreateTexture, which refuses that format
    // in LevelsLockAndReadBackTheirBytes.
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, 0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DFMT_D16),
              D3D_OK);
    D3DCAPS8 caps{};
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_GE(caps.MaxTextureWidth, 1024u);
    EXPECT_LE(caps.MaxTextureWidth, 4096u); // what the devices of its kind take
    // A version number other than D3D_SDK_VERSION, which SetUp passes, yields no object.
    EXPECT_EQ(Direct3DCreate8(219), nullptr);
}

// Runs each TEST_P once per kind of back buffer. The lambda supplies the last part of the test
// name, so a failure tells which kind it happened on.
INSTANTIATE_TEST_SUITE_P(BackBuffers, D3d8Test, ::testing::Values(Back::Window, Back::Framebuffer),
                         [](const ::testing::TestParamInfo<Back>& info) {
                             return info.param == Back::Window ? "Window" : "Framebuffer";
                         });

} // namespace
