/*
 * Holds the base behaviour of controls, the geometry and colour helpers, and the registry of live
 * controls and windows. A control enters the registry and attaches to its window when constructed,
 * and leaves the registry when destroyed. The base setters store no geometry or appearance; the
 * layout-related ones just call the virtual UpdateLayout, which reaches the derived control's
 * version. Events travel back to the window function either directly or through the GUI's queue.
 */
#include "engine/gui/Ctrl.h"

#include "engine/gui/GUI.h"
#include "engine/gui/Window.h"
#include "engine/script/LuaArgs.h"

#include <cmath>
#include <limits>
#include <unordered_set>

namespace oxa {
namespace {

// A local static is built on first use, so the set is ready whatever the order in which other
// static objects are constructed.
std::unordered_set<const void*>& LiveCtrls() {
    static std::unordered_set<const void*> set;
    return set;
}
std::unordered_set<const void*>& LiveWindows() {
    static std::unordered_set<const void*> set;
    return set;
}

} // namespace

// The address is only looked up, never dereferenced, so a pointer to a deleted control may be
// passed.
bool IsLiveCtrl(const void* address) {
    return address && LiveCtrls().count(address) != 0;
}
bool IsLiveWindow(const void* address) {
    return address && LiveWindows().count(address) != 0;
}
void RegisterLiveWindow(const void* address, bool live) {
    if (live) {
        LiveWindows().insert(address);
    } else {
        LiveWindows().erase(address);
    }
}

// Later tests overwrite earlier ones. With an outer width of 100 and an inner width of 40, Center
// gives dx 30 and Right gives 60. Without any of the tested flags, inner lands on outer's
// lower-left corner. An inner rectangle larger than outer gets a negative offset: width 140
// centred in 100 starts at -20.
void AlignInRect(const Rect& outer, Rect& inner, uint32_t align) {
    float dx = 0, dy = 0;
    if (align & Align::Center) {
        dx = (outer.w - inner.w) * 0.5f;
    }
    if (align & Align::Right) {
        dx = outer.w - inner.w;
    }
    if (align & Align::Middle) {
        dy = (outer.h - inner.h) * 0.5f;
    }
    if (align & Align::Top) {
        dy = outer.h - inner.h;
    }
    inner.x = outer.x + dx;
    inner.y = outer.y + dy;
}

// Channels (1, 0.5, 0) with alpha 1 give 0xFFFF7F00, as 127.5 is cut to 127. The mask wraps rather
// than clamps: 2.0 becomes 510 and is kept as 0xFE, so channels must stay within 0..1.
uint32_t PackColor(float r, float g, float b, float a) {
    auto byte = [](float c) { return static_cast<uint32_t>(TruncToInt(c * 255.0f)) & 0xFFu; };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

int32_t TruncToInt(double value) {
    return script::TruncToInt(value);
}

// Points on an edge are outside, so a rectangle of zero width or height contains nothing.
bool StrictlyInside(const Rect& r, float x, float y) {
    return x > r.x && x < r.x + r.w && y > r.y && y < r.y + r.h;
}

cCtrl::cCtrl(cWindow* window, const cString& name)
    : m_window(window), m_gui(window ? &window->GetOwner() : gui::AppGui()), m_name(name) {
    LiveCtrls().insert(this);
    // Without a window m_index keeps its -1, and both Notify methods do nothing.
    if (m_window) {
        m_window->Attach(this, m_index);
    }
}

cCtrl::~cCtrl() {
    // The base destructor runs last, so the address still counts as live while a derived
    // destructor runs.
    LiveCtrls().erase(this);
}

void cCtrl::Draw() {}

int32_t cCtrl::OnEvent(int32_t code, int32_t, int32_t) {
    switch (code) {
        case evKeyDown:
        case evChar:
            return 1;
        case evMouseEnter:
        case evMouseLeave:
            NotifyNow(code);
            return 0;
        default:
            return 0;
    }
}

void cCtrl::UpdateLayout() {}
const cString& cCtrl::GetName() const {
    return m_name;
}
int32_t cCtrl::GetIndex() const {
    return m_index;
}
void cCtrl::Move(float, float, int32_t) {
    UpdateLayout();
}
void cCtrl::SetRect(float, float, float, float, int32_t) {
    UpdateLayout();
}
void cCtrl::SetUVRect(float, float, float, float, int32_t) {}
void cCtrl::SetFrame(float, float, float, float, float, float, int32_t) {
    UpdateLayout();
}
void cCtrl::SetUVFrame(float, float, float, float, float, float, int32_t) {}
bool cCtrl::HitTest(float, float) const {
    return false;
}
Rect cCtrl::GetRect() const {
    return Rect{};
}

void cCtrl::Show(bool on) {
    m_flags = on ? (m_flags | CtrlVisible) : (m_flags & ~CtrlVisible);
}
// The stored bit means disabled, so the sense is reversed: a visible control goes from 0x01 to
// 0x03 on Enable(false) and back on Enable(true).
void cCtrl::Enable(bool on) {
    m_flags = on ? (m_flags & ~CtrlDisabled) : (m_flags | CtrlDisabled);
}
void cCtrl::Ignore(bool on) {
    m_flags = on ? (m_flags | CtrlIgnoresInput) : (m_flags & ~CtrlIgnoresInput);
}
void cCtrl::SetSelected(bool on) {
    m_flags = on ? (m_flags | CtrlSelected) : (m_flags & ~CtrlSelected);
}
// True when at least one bit of the mask is set, not only when all are.
bool cCtrl::TestFlags(uint32_t mask) const {
    return (m_flags & mask) != 0;
}
void cCtrl::SetTexture(cString, int32_t) {}
void cCtrl::SetColor(float, float, float, int32_t) {}

void cCtrl::SetText(cString text, int32_t) {
    UpdateLayout();
    // An empty text leaves the key open for the next one. The key is stored after UpdateLayout, so
    // a layout running for the first text still sees an empty key.
    if (m_textKey.IsEmpty()) {
        m_textKey = text;
    }
}

void cCtrl::SetFont(cString, int32_t) {
    UpdateLayout();
}
void cCtrl::SetAlign(uint32_t, int32_t) {
    UpdateLayout();
}
cString cCtrl::GetTextKey() const {
    return m_textKey;
}
const char16_t* cCtrl::GetClassName() const {
    return u"cCtrl";
}

// The window function runs before this returns; NotifyQueued only leaves an entry with the GUI.
void cCtrl::NotifyNow(int32_t code, int32_t wparam) {
    if (m_window) {
        m_window->GetOwner().SendEvent(m_window, code, wparam, m_index);
    }
}

void cCtrl::NotifyQueued(int32_t code, int32_t wparam) {
    if (m_window && m_gui) {
        m_gui->PostEvent(code, m_window, wparam, m_index);
    }
}

} // namespace oxa
