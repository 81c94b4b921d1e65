#pragma once
// Shared by the drawing benchmarks: a hidden window with the program's pixel format and a
// Direct3D stand-in device handed to the renderer, and a frame clock that stops only once the
// driver has drawn every frame it was given (on the offscreen driver a swap returns before
// llvmpipe has drawn, so counting swaps would measure how fast frames are queued).

#include "engine/render/Render.h"
#include "engine/render/Texture.h"

#include "compat/win32/internal/Bridge.h"

#include "bench/support/Rounds.h"

#include <SDL.h>
#include <d3d8.h>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <vector>

// Runs the program's Google Benchmark functions, then starts SDL's video (offscreen unless the
// environment names a driver). False, with a message, when SDL cannot start.
inline bool StartBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!SDL_getenv("SDL_VIDEODRIVER"))
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

// Waits until the current context has drawn everything it was given.
inline void FinishDrawing() {
    using FinishFn = void (*)();
    if (const auto finish = reinterpret_cast<FinishFn>(SDL_GL_GetProcAddress("glFinish")))
        finish();
}

// Hands the driver what the current context was given, as our device's present does on a
// single-buffered (offscreen) window, whose swap flushes nothing: a peer that presents without
// it leaves llvmpipe to drop each frame's draws at the next frame's clear, unrasterised.
inline void FlushDrawing() {
    using FlushFn = void (*)();
    if (const auto flush = reinterpret_cast<FlushFn>(SDL_GL_GetProcAddress("glFlush")))
        flush();
}

// Warm-up frames (five unless asked), then frames for at least seconds; answers seconds per
// frame. The driver may keep two frames in hand, as a swap chain of two buffers lets it, and no
// more: left alone, the offscreen driver takes frames far faster than it draws them, and a round
// of one second would wait many seconds for the frames it queued.
template <typename Frame> double SecondsPerFrame(Frame frame, double seconds, int warmUps = 5) {
    for (int i = 0; i < warmUps; ++i)
        frame();
    FinishDrawing();
    int frames = 0;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        frame();
        if (++frames % 8 == 0)
            FinishDrawing();
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    FinishDrawing();
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return elapsed / frames;
}

struct BenchDevice {
    SDL_Window* window = nullptr;
    HWND hwnd = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;

    // A double-buffered window of width x height and a device on it in the renderer (created
    // here). False when either cannot be made.
    bool Open(const char* title, int width, int height) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window)
            return false;
        hwnd = CompatAdoptSdlWindow(window);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = static_cast<UINT>(width);
        p.BackBufferHeight = static_cast<UINT>(height);
        p.BackBufferFormat = D3DFMT_A8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_COPY;
        p.hDeviceWindow = hwnd;
        p.Windowed = TRUE;
        if (!d3d || d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device) != D3D_OK)
            return false;
        CreateRender();
        cRender* render = GetRender();
        render->Holder().device = device;
        render->Holder().params = p;
        render->SetFullViewport(0, 0, width, height);
        render->SetHardwareDefaults();
        return true;
    }

    // Empties the texture registry, then releases the renderer, device and window.
    void Close() {
        GetTextureRegistry().clear();
        if (cRender* render = GetRender())
            render->Holder().device = nullptr;
        DestroyRender();
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        if (hwnd)
            CompatReleaseWindowHandle(hwnd);
        if (window)
            SDL_DestroyWindow(window);
        SDL_GL_ResetAttributes();
        *this = BenchDevice{};
    }
};
