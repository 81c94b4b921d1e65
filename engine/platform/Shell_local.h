#pragma once
// The shell's process-wide state, shared by WinMain.cpp, WndProc.cpp and ShellWindow.cpp only.

#include <windows.h>

#include <cstdint>

struct ShellState {
    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    bool fullscreen = true;
    bool inactive = false;
    int64_t frequency = 1;
    int64_t lastCounter = 0;
    UINT_PTR timer = 0;
    HCURSOR gameCursor = nullptr;
    HCURSOR arrowCursor = nullptr;
    char16_t title[255] = u"Quillmarsh"; // last: the loop reads the fields above every frame
};

ShellState& Shell();

// A fresh counter reading becomes the start of the next dt.
void ResetFrameClock();
