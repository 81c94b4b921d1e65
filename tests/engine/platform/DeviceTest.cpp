// The Direct3D 8 device back end over the real (offscreen) stand-in: presentation parameters,
// the three creation attempts, and the lost / reset / resize roads of Begin.

#include "engine/platform/Device.h"
#include "engine/render/Render.h"

#include "compat/win32/internal/Bridge.h"

#include <SDL.h>
#include <d3d8.h>
#include <d3d8_test.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("dev", 0, 0, 40, 30,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        hwnd = CompatAdoptSdlWindow(window);
        DestroyRender();
        CreateRender();
        ASSERT_TRUE(DX8Create());
        DX8SetWindow(hwnd, false);
        CompatD3D8ResetGlErrorCount();
    }

    void TearDown() override {
        EXPECT_EQ(CompatD3D8GlErrorCount(), 0u) << "OpenGL errors during the test";
        DX8ReleaseDevice();
        DX8Destroy();
        DestroyRender();
        CompatD3D8RefuseBehaviour(0);
        CompatD3D8SetDesktopFormat(D3DFMT_UNKNOWN);
        CompatD3D8DrawOneFrameIn(0);
        CompatReleaseWindowHandle(hwnd);
        SDL_DestroyWindow(window);
        // Video stays up: quitting it unloads the GL driver, whose own allocations then show as leaks.
    }

    // One frame as the shell makes it: whether Begin allowed drawing.
    bool Frame(D3DCOLOR clear) {
        if (!Begin()) {
            return false;
        }
        DX8GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0);
        End();
        SwapBuffers();
        return true;
    }

    SDL_Window* window = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(DeviceTest, PresentParametersFollowTheDesktop) {
    struct Case {
        D3DFORMAT desktop;
        bool fullScreen;
        D3DFORMAT backBuffer;
        BOOL depth;
    };
    for (const Case& c : {Case{D3DFMT_X8R8G8B8, false, D3DFMT_A8R8G8B8, FALSE},
                          Case{D3DFMT_R5G6B5, false, D3DFMT_R5G6B5, TRUE},
                          Case{D3DFMT_X8R8G8B8, true, D3DFMT_A8R8G8B8, FALSE}}) {
        SCOPED_TRACE(testing::Message() << c.desktop << (c.fullScreen ? " full screen" : " windowed"));
        CompatD3D8SetDesktopFormat(c.desktop);
        DX8SetWindow(hwnd, c.fullScreen);
        ASSERT_TRUE(DX8FillPresentParams());
        const D3DPRESENT_PARAMETERS& p = DX8GetPresentParams();
        EXPECT_EQ(p.BackBufferFormat, c.backBuffer);
        EXPECT_EQ(p.EnableAutoDepthStencil, c.depth);
        if (c.depth) {
            EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D16);
        }
        EXPECT_EQ(p.Windowed, c.fullScreen ? FALSE : TRUE);
        EXPECT_EQ(p.BackBufferWidth > 0, c.fullScreen);
        EXPECT_EQ(p.BackBufferCount, 1u);
        EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_COPY);
        EXPECT_EQ(p.hDeviceWindow, hwnd);
    }
    DX8Destroy();
    EXPECT_FALSE(DX8FillPresentParams());
    EXPECT_FALSE(DX8CreateDevice());
}

TEST_F(DeviceTest, CreationFallsBackThroughTheThreeModesAndFillsTheHolder) {
    CompatD3D8RefuseBehaviour(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING |
                              D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    EXPECT_FALSE(DX8CreateDevice());
    EXPECT_EQ(GetRender()->Holder().device, nullptr);
    EXPECT_FALSE(Begin());

    CompatD3D8RefuseBehaviour(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
    ASSERT_TRUE(DX8CreateDevice());
    EXPECT_NE(DX8GetDevice(), nullptr);
    EXPECT_EQ(GetRender()->Holder().device, DX8GetDevice());
    EXPECT_EQ(GetRender()->Holder().params.BackBufferFormat, DX8GetPresentParams().BackBufferFormat);
    EXPECT_EQ(GetRender()->Holder().depth, nullptr); // 32-bit desktop: no depth buffer
    DX8ReleaseDevice();
    EXPECT_EQ(GetRender()->Holder().device, nullptr);

    // A 16-bit desktop gets a D16 depth surface of the back buffer's size.
    CompatD3D8SetDesktopFormat(D3DFMT_R5G6B5);
    ASSERT_TRUE(DX8CreateDevice());
    ASSERT_NE(GetRender()->Holder().depth, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(GetRender()->Holder().depth->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_D16);
    EXPECT_EQ(desc.Width, 40u);
    EXPECT_EQ(desc.Height, 30u);
}

TEST_F(DeviceTest, FullScreenDeviceTakesTheDesktopSizeAndGivesTheWindowBack) {
    DX8SetWindow(hwnd, true);
    ASSERT_TRUE(DX8CreateDevice());
    const D3DPRESENT_PARAMETERS& p = DX8GetPresentParams();
    ASSERT_GT(p.BackBufferWidth, 0u);
    ASSERT_TRUE(Frame(0xFF00FF00));
    std::vector<unsigned char> frame;
    UINT w = 0, h = 0;
    ASSERT_TRUE(CompatD3D8ReadPresentedFrame(DX8GetDevice(), frame, w, h));
    EXPECT_EQ(w, p.BackBufferWidth);
    EXPECT_EQ(h, p.BackBufferHeight);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    DX8ReleaseDevice();
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

TEST_F(DeviceTest, FramesShowTheirPictureAndKeepItBetweenFrames) {
    ASSERT_TRUE(DX8CreateDevice());
    ASSERT_TRUE(Frame(D3DCOLOR_ARGB(255, 1, 2, 3)));
    std::vector<unsigned char> frame;
    UINT w = 0, h = 0;
    ASSERT_TRUE(CompatD3D8ReadPresentedFrame(DX8GetDevice(), frame, w, h));
    EXPECT_EQ(w, 40u);
    EXPECT_EQ(frame[0], 3);
    EXPECT_EQ(frame[2], 1);
    // A frame that clears nothing shows the last picture again (copy swap effect).
    ASSERT_TRUE(Begin());
    End();
    SwapBuffers();
    ASSERT_TRUE(CompatD3D8ReadPresentedFrame(DX8GetDevice(), frame, w, h));
    EXPECT_EQ(frame[2], 1);
}

TEST_F(DeviceTest, LostDeviceSkipsFramesUntilItIsResetThenDrawingResumes) {
    ASSERT_TRUE(DX8CreateDevice());
    IDirect3DDevice8* device = DX8GetDevice();
    ASSERT_TRUE(Frame(0xFF000000));

    // Present on a lost device sets the check flag.
    ASSERT_TRUE(CompatD3D8SetDeviceState(device, D3DERR_DEVICELOST));
    ASSERT_TRUE(Begin());
    End();
    SwapBuffers();
    EXPECT_TRUE(DX8DeviceCheckPending());

    // While lost every frame waits about 100 ms and is skipped.
    for (int i = 0; i < 2; ++i) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(Begin());
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));
        EXPECT_TRUE(DX8DeviceCheckPending());
    }

    // Back but not reset: this frame resets and is skipped, the next one draws.
    ASSERT_TRUE(CompatD3D8SetDeviceState(device, D3DERR_DEVICENOTRESET));
    EXPECT_FALSE(Begin());
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(GetRender()->Holder().device, device);
    ASSERT_TRUE(Frame(D3DCOLOR_ARGB(255, 0, 200, 0)));
    EXPECT_FALSE(DX8DeviceCheckPending());
    std::vector<unsigned char> frame;
    UINT w = 0, h = 0;
    ASSERT_TRUE(CompatD3D8ReadPresentedFrame(device, frame, w, h));
    EXPECT_EQ(frame[1], 200);
}

TEST_F(DeviceTest, FramesTheStandInRefusesAreSkippedAtOnceAndStartNoCheck) {
    ASSERT_TRUE(DX8CreateDevice());
    CompatD3D8DrawOneFrameIn(3);
    std::string drawn;
    // Unlike a lost device's frames, no wait and no reset: the next frame in turn draws. Only a
    // pending check makes a frame wait (100 ms), and none is ever pending.
    for (int i = 0; i < 6; ++i) {
        drawn += Frame(D3DCOLOR_ARGB(255, 0, static_cast<uint8_t>(10 * i), 0)) ? 'D' : '.';
        EXPECT_FALSE(DX8DeviceCheckPending()) << "frame " << i;
    }
    EXPECT_EQ(drawn, "D..D..");
    EXPECT_FALSE(DX8DeviceCheckPending());
    std::vector<unsigned char> frame;
    UINT w = 0, h = 0;
    ASSERT_TRUE(CompatD3D8ReadPresentedFrame(DX8GetDevice(), frame, w, h));
    EXPECT_EQ(frame[1], 30); // the fourth frame's, the last drawn
}

TEST_F(DeviceTest, ResizeForcesAResetEvenWithoutALossAndTakesTheNewSize) {
    ASSERT_TRUE(DX8CreateDevice());
    ASSERT_TRUE(Frame(0xFF000000));
    SDL_SetWindowSize(window, 64, 48);
    DX8RequestDeviceCheck(true);
    EXPECT_FALSE(Begin()); // reset, frame skipped
    EXPECT_TRUE(Frame(0xFFFFFFFF));
    std::vector<unsigned char> frame;
    UINT w = 0, h = 0;
    ASSERT_TRUE(CompatD3D8ReadPresentedFrame(DX8GetDevice(), frame, w, h));
    EXPECT_EQ(w, 64u);
    EXPECT_EQ(h, 48u);

    // A display change only asks for a test: a healthy device draws on at once.
    DX8RequestDeviceCheck(false);
    EXPECT_TRUE(Frame(0xFFFFFFFF));
    EXPECT_FALSE(DX8DeviceCheckPending());
}

} // namespace
