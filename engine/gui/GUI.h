#pragma once
// cGUI: the window manager. One instance, owned by the application core, which creates it with
// the design size 1024 x 768, reports the screen size on every resize, feeds it every key,
// character, pointer move and button event before the focused scene, calls Update once per
// fixed step (1/30 s) and lets every scene call Draw after its own content.
//
// It owns the named windows (shared by the registry and the shown stack), the FIFO of queued
// events, the pointer sprite and the caret-blink flag. Window functions may call ShowWindow,
// HideWindow, PostEvent and SendEvent while an event is being delivered: the queue and the
// input walk work on what was current when each step began and never touch a window that has
// left the stack or has been destroyed meanwhile. Main thread only.

#include "engine/base/String.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/WindowFunction.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace oxa {
class cWindow;
} // namespace oxa

// Window event codes (sent to window functions).
enum eGuiEvent : int32_t {
    evOtherButton = 0,
    evDraw = 1,
    evUpdate = 2,
    evKeyDown = 3,
    evChar = 4,
    evMouseMove = 5,
    evLButtonDown = 6,
    evLButtonUp = 7,
    evCreated = 8,
    evDestroyed = 9,
    evShown = 10,
    evClose = 11,
    evLoaded = 12,
    evHidden = 14,
    evActivated = 15,
    evDeactivated = 16,
    evButton1Down = 17,
    evButton1Up = 18,
    evHover = 19,
    evRelocalise = 20,
    // Control notifications (lparam = the sender's index).
    evMouseEnter = 32,
    evMouseLeave = 33,
    evFocusGained = 34, // to controls
    evFocusLost = 35,   // to controls
    evEditEnter = 35,   // to window functions
    evClick = 48,
    evCheckChanged = 49,
    evEditChanged = 50,
    evSliderChanged = 51,
    evEditFocusLost = 52,
    evItemSelected = 53,
};

// A pointer position in design units packed as (y << 16) | x, each cut to 16 bits.
int32_t PackPosition(int32_t x, int32_t y);
// The inverse; both halves are signed 16-bit, so positions left of or below the design space
// (the pillar-box bars) stay negative.
void UnpackPosition(int32_t lparam, float& x, float& y);

struct GuiEvent {
    int32_t code = 0;
    std::weak_ptr<oxa::cWindow> window; // dropped at delivery when the window is gone
    int32_t wparam = 0;
    int32_t lparam = 0;
};

// The pointer sprite; x, y in screen pixels with y up. Align flags as the controls' (Left|Top = 9).
struct PointerSprite {
    float x = 0, y = 0, width = 64, height = 64;
    gui::TextureRef texture;
    uint32_t align = 9;
};

class cGUI {
public:
    cGUI(float designWidth, float designHeight);
    ~cGUI();
    cGUI(const cGUI&) = delete;
    cGUI& operator=(const cGUI&) = delete;

    // Creates and registers a window (a default window function when fn is null), replacing an
    // entry of the same name, and sends it 8. The GUI owns the window; the pointer stays valid
    // while the window is registered or shown.
    oxa::cWindow* AddWindow(const cString& name, std::unique_ptr<oxa::cWindowFunction> fn = nullptr);
    bool HasWindow(const cString& name) const;
    // The registered window of that name, or null.
    oxa::cWindow* FindWindow(const cString& name) const;
    int32_t ShowWindow(const cString& name);
    int32_t HideWindow(const cString& name);
    int32_t CloseWindow(const cString& name);
    bool IsWindowShown(const cString& name) const;
    // Name order; null after the last or for a window that is not registered.
    oxa::cWindow* FirstWindow() const;
    oxa::cWindow* NextWindow(const oxa::cWindow* window) const;

    // Calls the window's window function at once; 0 for a null window.
    int32_t SendEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam);
    // Queues the event for the next Update. A null window is ignored.
    int32_t PostEvent(int32_t code, oxa::cWindow* window, int32_t wparam, int32_t lparam);

    // Once per fixed step, seconds = 1/30: delivers the queue (including events queued during
    // delivery), queues an update event (2, milliseconds) for every shown window from the top
    // down, and blinks the caret every 0.5 s.
    void Update(float seconds);
    void Draw();
    void DrawPointer();

    // Input walk; true when the event was consumed or blocked by a modal window.
    bool OnKeyDown(int32_t virtualKey);
    bool OnChar(char16_t unit);
    bool OnMouseMove(int32_t screenX, int32_t screenY);
    // up: 0 pressed, 1 released (any other value gives code 0).
    bool OnMouseButton(int32_t screenX, int32_t screenY, int32_t button, int32_t up);

    // Screen pixels (y down) to design units (y up); unchanged while the screen size is 0.
    void ScreenToDesign(int32_t& x, int32_t& y) const;
    // The application core reports the client size in pixels on every resize.
    void SetScreenSize(int32_t width, int32_t height);
    void Relocalise();

    float GetDesignWidth() const { return m_designWidth; }
    float GetDesignHeight() const { return m_designHeight; }
    int32_t GetScreenWidth() const { return m_screenWidth; }
    int32_t GetScreenHeight() const { return m_screenHeight; }
    bool GetCaretBlink() const { return m_caretBlink; }
    bool IsShown(const oxa::cWindow* window) const;
    // Bottom first.
    std::vector<oxa::cWindow*> GetShownStack() const;
    size_t GetQueueLength() const { return m_queue.size(); }

    bool pointerShown = true;
    std::unique_ptr<PointerSprite> pointer;

private:
    bool Walk(int32_t code, int32_t wparam, int32_t lparam);
    std::shared_ptr<oxa::cWindow> Lookup(const cString& name) const;

    std::deque<GuiEvent> m_queue;
    std::map<cString, std::shared_ptr<oxa::cWindow>> m_registry;
    std::vector<std::shared_ptr<oxa::cWindow>> m_shown;
    float m_designWidth, m_designHeight;
    int32_t m_screenWidth = 0, m_screenHeight = 0;
    bool m_caretBlink = false;
    float m_blinkTotal = 0;
};
