#pragma once
// The Direct3D 8 device back end: loads Direct3D, creates the device for the main window, keeps
// it usable across lost-device situations (Alt+Tab in full screen, display changes, window
// resizes) and frames every picture with Begin, End and SwapBuffers. The device, a copy of its
// presentation parameters and the depth surface go into the renderer's device holder
// (cRender::Holder), through which all drawing goes.
//
// Called by the shell in a fixed order: DX8Create before the application core exists,
// DX8SetWindow then DX8CreateDevice inside CreateWindow, Begin / End / SwapBuffers every frame,
// DX8ReleaseDevice inside DestroyWindowAndDevice, DX8Destroy at the very end. One thread only.

#include <d3d8.h>

// Creates the IDirect3D8 object; false when Direct3D is not available (exit code 2). Logs
// nothing (the log does not exist yet).
bool DX8Create();
// Releases the IDirect3D8 object (after the application core is gone).
void DX8Destroy();
IDirect3D8* DX8GetDirect3D();

// The main window the device is made for and the shell's full-screen flag.
void DX8SetWindow(HWND window, bool fullScreen);
// Asks Begin to test the device before the next frame; forceReset makes that test reset the
// device even when it reports no loss (window size change). forceReset false clears the forced
// flag (display change).
void DX8RequestDeviceCheck(bool forceReset);
bool DX8DeviceCheckPending();

// Fills the presentation parameters from the desktop mode of the default adapter; false
// without the IDirect3D8 object or the display mode.
bool DX8FillPresentParams();
const D3DPRESENT_PARAMETERS& DX8GetPresentParams();
// Creates the device (hardware, then mixed, then software vertex processing); false when no
// attempt succeeds.
bool DX8CreateDevice();
bool d3dRecreateDepthStencil();
// Releases the depth surface and the device and clears them in the renderer's device holder.
void DX8ReleaseDevice();
IDirect3DDevice8* DX8GetDevice();

// Whether a frame may be drawn now. While the device check flag is set it waits 100 ms, tests
// the device and resets it when it asks for that; such frames are skipped.
bool Begin();
void End();
void SwapBuffers();
