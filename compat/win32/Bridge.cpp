/*
 * Pairs an SDL window with a heap-allocated handle that the release call deletes.
 */
#include "compat/win32/internal/Bridge.h"

HWND CompatAdoptSdlWindow(SDL_Window* window) {
    HWND handle = new HWND__;
    handle->sdl = window;
    return handle;
}

void CompatReleaseWindowHandle(HWND window) {
    delete window;
}
