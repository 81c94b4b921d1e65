#pragma once
// Shared between the stand-ins inside compat/ only: what a window handle is made of, so the
// Direct3D stand-in can reach the SDL window behind an HWND.

#include <windows.h>

struct SDL_Window;

struct HWND__ {
    SDL_Window* sdl = nullptr;
    void* impl = nullptr; // the window stand-in's own state
};

// Wraps an SDL window made elsewhere (tests) in a handle the Direct3D stand-in accepts.
// The handle lives until CompatReleaseWindowHandle.
HWND CompatAdoptSdlWindow(SDL_Window* window);
void CompatReleaseWindowHandle(HWND window);
inline SDL_Window* CompatSdlWindow(HWND window) {
    return window ? window->sdl : nullptr;
}
