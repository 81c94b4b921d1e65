#pragma once
// A real offscreen device for drawing tests: an SDL window wrapped as the window handle, a
// Direct3D stand-in device in the renderer's holder, and the presented frame read back.

#include "engine/render/Render.h"
#include "engine/render/Texture.h"

#include "compat/win32/internal/Bridge.h"

#include <SDL.h>
#include <d3d8.h>
#include <d3d8_test.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

using Rgba = std::array<int, 4>;

class DeviceFixture : public ::testing::Test {
protected:
    // A hidden window and a device on it; uses the renderer that exists (the application
    // core's) or makes one of its own.
    void OpenDevice(int width, int height) {
        OpenWindow(width, height);
        MakeDevice();
    }

    void OpenWindow(int width, int height) {
        m_width = width;
        m_height = height;
        if (!GetRender()) {
            CreateRender();
            m_ownsRender = true;
        }
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // The pixel format the program's window asks for, so the device draws as it does there.
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        m_window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GL_ResetAttributes();
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
        m_hwnd = CompatAdoptSdlWindow(m_window);
        m_d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(m_d3d, nullptr);
        CompatD3D8ResetGlErrorCount();
    }

    // A device on the open window, handed to the renderer as the device back end would.
    void MakeDevice() {
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = static_cast<UINT>(m_width);
        p.BackBufferHeight = static_cast<UINT>(m_height);
        p.BackBufferFormat = D3DFMT_A8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_COPY;
        p.hDeviceWindow = m_hwnd;
        p.Windowed = TRUE;
        ASSERT_EQ(m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_hwnd,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &m_device),
                  D3D_OK);
        cRender* r = GetRender();
        r->Holder().device = m_device;
        r->Holder().params = p;
        r->SetFullViewport(0, 0, m_width, m_height);
        r->SetHardwareDefaults();
    }

    void ReleaseDevice() {
        if (cRender* r = GetRender())
            r->Holder().device = nullptr;
        if (m_device)
            m_device->Release();
        m_device = nullptr;
    }

    void TearDown() override {
        EXPECT_EQ(CompatD3D8GlErrorCount(), 0u) << "OpenGL errors during the test";
        CloseDevice();
    }

    void CloseDevice() {
        GetTextureRegistry().clear();
        ReleaseDevice();
        if (m_ownsRender)
            DestroyRender();
        m_ownsRender = false;
        if (m_d3d)
            m_d3d->Release();
        m_d3d = nullptr;
        if (m_hwnd)
            CompatReleaseWindowHandle(m_hwnd);
        m_hwnd = nullptr;
        if (m_window)
            SDL_DestroyWindow(m_window);
        m_window = nullptr;
        // Video stays initialised: quitting it unloads the GL driver, which the leak checker
        // then reports or crashes on.
    }

    void BeginFrame(uint32_t clear = 0xFF000000) {
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1, 0), D3D_OK);
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    }

    void Present() {
        ASSERT_EQ(m_device->EndScene(), D3D_OK);
        ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        UINT w = 0, h = 0;
        ASSERT_TRUE(CompatD3D8ReadPresentedFrame(m_device, m_frame, w, h));
        ASSERT_EQ(static_cast<int>(w), m_width);
        ASSERT_EQ(static_cast<int>(h), m_height);
    }

    // x from the left, y from the bottom of the back buffer; R, G, B, A.
    Rgba At(int x, int y) const {
        const size_t i = (static_cast<size_t>(m_height - 1 - y) * static_cast<size_t>(m_width) + x) * 4;
        return {m_frame[i + 2], m_frame[i + 1], m_frame[i], m_frame[i + 3]};
    }

    bool m_ownsRender = false;
    int m_width = 0, m_height = 0;
    SDL_Window* m_window = nullptr;
    HWND m_hwnd = nullptr;
    IDirect3D8* m_d3d = nullptr;
    IDirect3DDevice8* m_device = nullptr;
    std::vector<unsigned char> m_frame;
};
