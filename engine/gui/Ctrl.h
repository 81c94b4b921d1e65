#pragma once
// oxa::cCtrl: the base of every control. It carries the owner window (null for the member
// controls inside composites), the GUI used to queue notifications, the name, the flag word,
// the index in the window's creation order and the text key, and defines the virtual
// operations through which windows, window functions and the Lua functions treat every
// control alike. A control constructed with a window must be created with new: the window owns
// and deletes it. Geometry is in design units, (x, y) the lower-left corner, y up.

#include "engine/base/String.h"
#include "engine/gui/GuiDraw.h"

#include <cstdint>

class cGUI;

namespace oxa {
class cWindow;

using Rect = gui::GuiRect;

enum eCtrlFlag : uint32_t {
    CtrlVisible = 0x01,
    CtrlDisabled = 0x02,
    CtrlIgnoresInput = 0x04,
    CtrlSelected = 0x08,
};

// Align flags; Right wins over Center and Top (high y) over Middle.
namespace Align {
constexpr uint32_t None = 0x00, Left = 0x01, Center = 0x02, Right = 0x04, Top = 0x08, Middle = 0x10,
                   Bottom = 0x20;
}

// Moves inner's x and y so that it sits inside outer as the flags say.
void AlignInRect(const Rect& outer, Rect& inner, uint32_t align);
// ARGB from channels 0..1: each x 255 truncated and kept to 8 bits (NaN counts as 0).
uint32_t PackColor(float r, float g, float b, float a = 1.0f);
// Float to integer, truncated toward zero; NaN gives 0 and out-of-range values saturate.
int32_t TruncToInt(double value);
bool StrictlyInside(const Rect& r, float x, float y);

class cCtrl {
public:
    cCtrl(cWindow* window, const cString& name);
    virtual ~cCtrl();
    cCtrl(const cCtrl&) = delete;
    cCtrl& operator=(const cCtrl&) = delete;

    virtual void Draw();
    // 0 = consumed. The base answers 1 to keys and characters and 0 to the rest, and tells the
    // window function of mouse enter and leave at once; controls hand it what they do not handle.
    virtual int32_t OnEvent(int32_t code, int32_t wparam, int32_t lparam);
    // Every geometry, text, font and align setter calls it at its end.
    virtual void UpdateLayout();
    virtual const cString& GetName() const;
    virtual int32_t GetIndex() const;
    virtual void Move(float dx, float dy, int32_t parts);
    virtual void SetRect(float x, float y, float w, float h, int32_t parts);
    virtual void SetUVRect(float u, float v, float w, float h, int32_t parts);
    virtual void SetFrame(float x, float y, float w, float h, float bx, float by, int32_t parts);
    virtual void SetUVFrame(float u, float v, float w, float h, float bu, float bv, int32_t parts);
    virtual bool HitTest(float x, float y) const;
    virtual Rect GetRect() const;
    virtual void Show(bool on);
    virtual void Enable(bool on);
    virtual void Ignore(bool on);
    virtual void SetSelected(bool on);
    virtual bool TestFlags(uint32_t mask) const;
    virtual void SetTexture(cString name, int32_t parts);
    virtual void SetColor(float r, float g, float b, int32_t which);
    // The first text ever given becomes the text key.
    virtual void SetText(cString text, int32_t parts);
    virtual void SetFont(cString name, int32_t parts);
    virtual void SetAlign(uint32_t flags, int32_t extra);
    virtual cString GetTextKey() const;
    virtual const char16_t* GetClassName() const;

    cWindow* GetWindow() const { return m_window; }
    cGUI* GetGUI() const { return m_gui; }
    uint32_t GetFlags() const { return m_flags; }
    // Takes input: visible and not ignoring input.
    bool IsLive() const { return (m_flags & CtrlVisible) && !(m_flags & CtrlIgnoresInput); }

protected:
    // The window's window function gets (window, code, wparam, index) at once.
    void NotifyNow(int32_t code, int32_t wparam = 0);
    // Queued for the next fixed update.
    void NotifyQueued(int32_t code, int32_t wparam = 0);

private:
    cWindow* m_window;
    cGUI* m_gui;
    cString m_name;
    uint32_t m_flags = CtrlVisible;
    int32_t m_index = -1;
    cString m_textKey;
};

// Registry of live controls and windows, for handles that arrive from scripts.
bool IsLiveCtrl(const void* address);
bool IsLiveWindow(const void* address);
void RegisterLiveWindow(const void* address, bool live);
} // namespace oxa
