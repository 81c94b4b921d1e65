#pragma once
// Test hooks of the Direct3D 8 stand-in. Only tests call these; the program never does.

#include <d3d8.h>

#include <vector>

// What TestCooperativeLevel of a device answers from now on: D3D_OK, D3DERR_DEVICELOST or
// D3DERR_DEVICENOTRESET. While lost, Present and Reset fail with D3DERR_DEVICELOST; a
// successful Reset brings a not-reset device back to D3D_OK. False for anything else.
bool CompatD3D8SetDeviceState(IDirect3DDevice8* device, HRESULT state);

// CreateDevice fails with D3DERR_NOTAVAILABLE for behaviour flags that contain any of these
// bits (e.g. D3DCREATE_HARDWARE_VERTEXPROCESSING). 0 refuses nothing.
void CompatD3D8RefuseBehaviour(DWORD behaviourFlags);

// The desktop format GetAdapterDisplayMode reports (D3DFMT_R5G6B5 or D3DFMT_X8R8G8B8);
// D3DFMT_UNKNOWN goes back to the real desktop's.
void CompatD3D8SetDesktopFormat(D3DFORMAT format);

// The last frame Present showed: B, G, R, A bytes per pixel, rows top first. False when the
// device has presented nothing yet, and when the back buffer was drawn into after the last
// Present before any frame had been read from this device (the device keeps a copy of each
// presented frame only once a test has read one).
bool CompatD3D8ReadPresentedFrame(IDirect3DDevice8* device, std::vector<unsigned char>& bgra, UINT& width,
                                  UINT& height);

// Forces the paths taken when the OpenGL driver lacks S3TC (DXT decoded at upload) or BGRA
// vertex colours (colours converted at draw time). Affects textures created afterwards.
void CompatD3D8ForceFallbacks(bool decodeDxt, bool convertVertexColours);

// Forces fixed-function drawing where the stand-in would draw a plain texture with its
// program; and whether the last draw used that program.
void CompatD3D8ForceFixedFunction(bool force);
bool CompatD3D8LastDrawUsedProgram();

// Whether devices created or reset afterwards may draw straight into their window when its
// buffer keeps its content between frames (true at start). False makes every back buffer a
// framebuffer object copied to the window, as on a double-buffered window.
void CompatD3D8AllowWindowBackBuffer(bool allow);

// OpenGL errors found since the last reset (pending ones are read first). The stand-in checks at
// every Present and before the calls whose own errors it examines, and after every draw in
// debug builds; a test's tear-down expects none.
unsigned CompatD3D8GlErrorCount();
void CompatD3D8ResetGlErrorCount();

// True when the device's back buffer is its window's own buffer rather than a framebuffer object.
bool CompatD3D8BackBufferIsWindow(IDirect3DDevice8* device);

// Draws one frame in n: BeginScene of every device answers D3DERR_DEVICELOST, as a device that
// cannot draw now, on all calls but the first of each n (counted from this call), so the
// program skips drawing and presenting those frames while every update still runs. 0 and 1 draw
// every frame. CompatD3D8DrawNextFrame lets the next BeginScene draw whatever the count says (a
// frame a test reads back).
void CompatD3D8DrawOneFrameIn(unsigned n);
void CompatD3D8DrawNextFrame();

// Clears and draws of the device go into the render-target texture from now on, its whole size
// the viewport (null: into the back buffer again, its whole size the viewport, as it must be
// before a Present). False for a texture that is not a render target of this stand-in.
bool CompatD3D8DrawIntoTexture(IDirect3DDevice8* device, IDirect3DTexture8* target);
// A render-target texture's pixels: B, G, R, A bytes per pixel, rows top first. False for any
// other texture.
bool CompatD3D8ReadRenderTarget(IDirect3DTexture8* target, std::vector<unsigned char>& bgra, UINT& width,
                                UINT& height);
