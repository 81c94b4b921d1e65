#pragma once
// Test hooks of the window stand-in: synthetic SDL-level input, a fake clock, the lock-file
// folder and the system-menu command that SDL has no way to choose. Tests only; the program
// never calls these.
//
// Pushed input goes into SDL's own event queue (with the window id of the newest window), so
// it takes the same road as real input: the next pump turns it into WM_* messages.

#include <windows.h>

#include <cstdint>

// SDL key by its SDL name ("A", "Up", "Return", "Backspace", "`", "Left Ctrl", "F10"); 0 when
// the name is unknown.
int32_t Win32TestSdlKey(const char* name);
// The virtual-key code the stand-in gives an SDL keycode (0: not mapped, no message).
UINT Win32TestVirtualKey(int32_t sdlKeycode);

// False when the key name is unknown or SDL's event queue cannot take the event.
bool Win32TestPushKey(const char* sdlKeyName, bool down, bool repeat = false, bool alt = false);
bool Win32TestPushText(const char* utf8);
// SDL button numbers: 1 left, 2 middle, 3 right. Client pixels, y down.
bool Win32TestPushButton(int sdlButton, bool down, int x, int y);
bool Win32TestPushMotion(int x, int y);
// As SIGTERM / SIGINT deliver it.
bool Win32TestPushQuit();

enum class Win32TestWindowEvent { FocusGained, FocusLost, Close, Resized, Minimized, Restored };
// width and height for Resized only.
bool Win32TestPushWindowEvent(Win32TestWindowEvent event, int width = 0, int height = 0);

// While on, QueryPerformanceCounter, GetTickCount and the timers read a clock that moves only
// by Win32TestAdvanceClock (nanoseconds); it starts where the real clock stood.
void Win32TestUseFakeClock(bool on);
void Win32TestAdvanceClock(int64_t nanoseconds);

// Folder of the mutex lock files; null returns to the default (the per-user data folder).
void Win32TestSetLockFolder(const char* folder);

// Posts WM_SYSCOMMAND with the id when AppendMenuW recorded it on the window's system menu.
bool Win32TestChooseSystemMenuItem(HWND window, UINT id);

// While on, MessageBoxW shows nothing and answers IDOK; the last text is kept (UTF-8).
void Win32TestCaptureMessageBoxes(bool on);
const char* Win32TestLastMessageBoxText();

// Drops every pending message, timer and quit request (between tests).
void Win32TestResetQueue();
