/*
 * Keeps named windows in a registry and, bottom first, a stack of those on display, and routes
 * lifecycle, timing, drawing and input events to their window functions. An event either runs at
 * once through SendEvent or waits in m_queue until Update drains it. Input goes from the top of
 * the stack down until a handler returns 1 or a modal window stops it. Loops that call handlers
 * across the stack or the registry iterate over copies, because a handler may change either.
 * SetScreenSize must have supplied a real size before positions are converted or the pointer is
 * drawn.
 */
#include "engine/gui/GUI.h"

#include "engine/base/Log.h"
#include "engine/gui/Ctrl.h"
#include "engine/gui/Window.h"
#include "engine/gui/WindowFunction.h"

#include <algorithm>

int32_t PackPosition(int32_t x, int32_t y) {
    // Cutting to 16 bits before widening keeps a negative x from spilling its sign bits into y's
    // half: (-1, 2) packs to 0x0002FFFF. Values outside -32768..32767 wrap.
    const uint32_t packed = (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                            static_cast<uint32_t>(static_cast<uint16_t>(x));
    return static_cast<int32_t>(packed);
}

void UnpackPosition(int32_t lparam, float& x, float& y) {
    const uint32_t bits = static_cast<uint32_t>(lparam);
    // The int16_t step brings the sign back: 0x0002FFFF gives x = -1, where a direct conversion
    // would give 65535.
    x = static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(bits & 0xFFFFu)));
    y = static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(bits >> 16)));
}

cGUI::cGUI(float designWidth, float designHeight)
    : pointer(std::make_unique<PointerSprite>()), m_designWidth(designWidth), m_designHeight(designHeight) {}

cGUI::~cGUI() {
    pointer.reset();
    // Emptied before evDestroyed goes out, so handlers see no window as shown, while the registry
    // still lets them find each other by name.
    m_shown.clear();
    m_queue.clear();
    // Handlers of 9 may touch the registry; walk what was registered when destruction began.
    std::vector<std::shared_ptr<oxa::cWindow>> windows;
    for (auto& [name, window] : m_registry) {
        windows.push_back(window);
    }
    for (auto& window : windows) {
        if (window) {
            SendEvent(window.get(), evDestroyed, 0, 0);
        }
    }
    // Cleared a second time because the handlers may have shown windows or posted events.
    m_shown.clear();
    m_queue.clear();
    m_registry.clear();
    // The last references held here; windows nobody else holds die at this point, while the
    // members of cGUI still exist.
    windows.clear();
}

oxa::cWindow* cGUI::AddWindow(const cString& name, std::unique_ptr<oxa::cWindowFunction> fn) {
    if (!fn) {
        fn = std::make_unique<oxa::cWindowFunction>();
    }
    auto window = std::make_shared<oxa::cWindow>(*this, name, std::move(fn));
    // Registered before evCreated is sent, so the handler can already find its own window by name.
    m_registry[name] = window;
    SendEvent(window.get(), evCreated, 0, 0);
    return window.get();
}

// Returns a shared reference, so a caller that keeps it can go on using the window after a handler
// unregisters it. An unknown name gives null and adds no entry.
std::shared_ptr<oxa::cWindow> cGUI::Lookup(const cString& name) const {
    auto it = m_registry.find(name);
    return it == m_registry.end() ? nullptr : it->second;
}

bool cGUI::HasWindow(const cString& name) const {
    return m_registry.count(name) != 0;
}

oxa::cWindow* cGUI::FindWindow(const cString& name) const {
    return Lookup(name).get();
}

// Compares addresses only and never dereferences the argument.
bool cGUI::IsShown(const oxa::cWindow* window) const {
    return std::any_of(m_shown.begin(), m_shown.end(), [&](const auto& w) { return w.get() == window; });
}

std::vector<oxa::cWindow*> cGUI::GetShownStack() const {
    std::vector<oxa::cWindow*> out;
    for (const auto& w : m_shown) {
        out.push_back(w.get());
    }
    return out;
}

int32_t cGUI::ShowWindow(const cString& name) {
    auto it = m_registry.find(name);
    if (it == m_registry.end()) {
        Log(eLogColor::Warning, u"cGUI", u"Window with name '%s' not found!", name);
        return 0;
    }
    std::shared_ptr<oxa::cWindow> window = it->second;
    if (!window) {
        Log(eLogColor::Error, u"cGUI", u"Window with name '%s' not found! After checking!!!", name);
        return 0;
    }
    // A modal window deactivates what it covers, from the top down to and including the next modal
    // one; anything deeper was already cut off by that one. With A, B (modal), C shown, showing
    // modal D deactivates C, then B, but not A.
    if (window->modal) {
        const auto below = m_shown;
        for (auto w = below.rbegin(); w != below.rend(); ++w) {
            if (!IsShown(w->get())) {
                continue;
            }
            SendEvent(w->get(), evDeactivated, 0, 0);
            if ((*w)->modal) {
                break;
            }
        }
    }
    // Tested after the handlers above, which may have shown it themselves. A window already on the
    // stack keeps its place and is not raised, yet still gets both events below.
    if (!IsShown(window.get())) {
        m_shown.push_back(window);
    }
    SendEvent(window.get(), evShown, 0, 0);
    SendEvent(window.get(), evActivated, 0, 0);
    return 0;
}

int32_t cGUI::HideWindow(const cString& name) {
    std::shared_ptr<oxa::cWindow> window = Lookup(name);
    if (!window || !IsShown(window.get())) {
        return 0;
    }
    SendEvent(window.get(), evDeactivated, 0, 0);
    // The reverse of ShowWindow: hiding D in that example activates C, then B. Windows above the
    // hidden one are left alone.
    if (window->modal) {
        const auto stack = m_shown;
        auto self = std::find(stack.begin(), stack.end(), window);
        if (self != stack.end()) {
            // A reverse iterator made from self refers to the element before it, so the walk
            // starts directly beneath the hidden window.
            for (auto w = std::make_reverse_iterator(self); w != stack.rend(); ++w) {
                if (!IsShown(w->get())) {
                    continue;
                }
                SendEvent(w->get(), evActivated, 0, 0);
                if ((*w)->modal) {
                    break;
                }
            }
        }
    }
    // Sent while the window is still on the stack, so IsShown holds inside the handler. The erase
    // then searches by value, since handlers may have shifted positions.
    SendEvent(window.get(), evHidden, 0, 0);
    m_shown.erase(std::remove(m_shown.begin(), m_shown.end(), window), m_shown.end());
    return 0;
}

// Only asks: the window stays shown unless its evClose handler hides it.
int32_t cGUI::CloseWindow(const cString& name) {
    if (std::shared_ptr<oxa::cWindow> window = Lookup(name)) {
        SendEvent(window.get(), evClose, 0, 0);
    }
    return 0;
}

bool cGUI::IsWindowShown(const cString& name) const {
    std::shared_ptr<oxa::cWindow> window = Lookup(name);
    return window && IsShown(window.get());
}

oxa::cWindow* cGUI::FirstWindow() const {
    return m_registry.empty() ? nullptr : m_registry.begin()->second.get();
}

oxa::cWindow* cGUI::NextWindow(const oxa::cWindow* window) const {
    if (!window) {
        return nullptr;
    }
    auto it = m_registry.find(window->GetName());
    // The name may meanwhile belong to a replacement, so the entry must be this very window. The
    // argument has to be alive, as its name is read.
    if (it == m_registry.end() || it->second.get() != window) {
        return nullptr;
    }
    ++it;
    return it == m_registry.end() ? nullptr : it->second.get();
}

int32_t cGUI::SendEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (!window || !window->GetWindowFunction()) {
        return 0;
    }
    // Keep the window alive for the call even when its handler unregisters or hides it.
    std::shared_ptr<oxa::cWindow> hold = window->weak_from_this().lock();
    return window->GetWindowFunction()->OnEvent(window, code, wparam, lparam);
}

int32_t cGUI::PostEvent(int32_t code, oxa::cWindow* window, int32_t wparam, int32_t lparam) {
    if (!window) {
        return 0;
    }
    GuiEvent ev;
    ev.code = code;
    ev.window = window->weak_from_this();
    ev.wparam = wparam;
    ev.lparam = lparam;
    m_queue.push_back(std::move(ev));
    return 0;
}

void cGUI::Update(float seconds) {
    while (!m_queue.empty()) {
        // Taken off the queue before delivery, so the handler may post freely. This same loop
        // delivers what it posts, so handlers must not answer every event with another, or the
        // loop never ends.
        GuiEvent ev = std::move(m_queue.front());
        m_queue.pop_front();
        if (std::shared_ptr<oxa::cWindow> window = ev.window.lock()) {
            if (window->GetWindowFunction()) {
                window->GetWindowFunction()->OnEvent(window.get(), ev.code, ev.wparam, ev.lparam);
            }
        }
    }
    // Queued after the drain, so these arrive in the next Update, even at a window hidden in
    // between. A step of 1/30 s is reported as 33 ms.
    if (!m_shown.empty()) {
        const int32_t ms = oxa::TruncToInt(static_cast<double>(seconds * 1000.0f));
        for (auto w = m_shown.rbegin(); w != m_shown.rend(); ++w) {
            PostEvent(evUpdate, w->get(), ms, 0);
        }
    }
    m_blinkTotal += seconds;
    // The excess over 0.5 is dropped, not carried: steps of 0.2 s flip the caret at 0.6 s and
    // counting restarts at 0.
    if (m_blinkTotal > 0.5f) {
        m_blinkTotal = 0;
        m_caretBlink = !m_caretBlink;
    }
}

void cGUI::Draw() {
    gui::Begin2D(m_designWidth, m_designHeight, true);
    gui::SetBlend(1, 0.05f);
    // Drawn bottom first, so upper windows cover lower ones.
    const auto stack = m_shown;
    for (const auto& w : stack) {
        if (IsShown(w.get())) {
            SendEvent(w.get(), evDraw, 0, 0);
        }
    }
    gui::SetBlend(0, 0);
    gui::End2D();
    // The pointer pass spans the screen in pixels; before the first resize there is none.
    if (m_screenWidth <= 0 || m_screenHeight <= 0) {
        return;
    }
    // A second pass without pillar-box, so the pointer can also appear over the side bars.
    gui::Begin2D(static_cast<float>(m_screenWidth), static_cast<float>(m_screenHeight), false);
    gui::SetBlend(1, 0.05f);
    if (pointerShown) {
        DrawPointer();
    }
    gui::SetBlend(0, 0);
    gui::End2D();
}

void cGUI::DrawPointer() {
    if (!pointer) {
        return;
    }
    gui::GuiRect quad{pointer->x, pointer->y, pointer->width, pointer->height};
    // With none of these flags set, the position is the quad's lower left corner. The default 9 at
    // y = 500 puts the 64-unit quad at y = 436, its top edge on the point. Right and Top start
    // again from the pointer's position, so they override Center and Middle.
    if (pointer->align & oxa::Align::Center) {
        quad.x -= quad.w * 0.5f;
    }
    if (pointer->align & oxa::Align::Right) {
        quad.x = pointer->x - quad.w;
    }
    if (pointer->align & oxa::Align::Middle) {
        quad.y -= quad.h * 0.5f;
    }
    if (pointer->align & oxa::Align::Top) {
        quad.y = pointer->y - quad.h;
    }
    gui::BatchReset();
    gui::DrawQuad(pointer->texture, quad, gui::GuiRect{0, 0, 1, 1}, 0xFFFFFFFFu);
    gui::BatchFlush();
}

bool cGUI::Walk(int32_t code, int32_t wparam, int32_t lparam) {
    // A snapshot, so handlers may show and hide windows; a window that has left the stack
    // meanwhile is skipped.
    const auto stack = m_shown;
    for (auto w = stack.rbegin(); w != stack.rend(); ++w) {
        oxa::cWindow* window = w->get();
        if (!IsShown(window)) {
            continue;
        }
        if (window->active && window->GetWindowFunction()) {
            // Only an exact 1 consumes the event; any other result passes it down.
            if (window->GetWindowFunction()->OnEvent(window, code, wparam, lparam) == 1) {
                return true;
            }
        }
        // Tested even for an inactive window or one its handler has just hidden, so a modal window
        // blocks input whether or not it handled it.
        if (window->modal) {
            return true;
        }
    }
    return false;
}

bool cGUI::OnKeyDown(int32_t virtualKey) {
    return Walk(evKeyDown, virtualKey, 0);
}

bool cGUI::OnChar(char16_t unit) {
    return Walk(evChar, static_cast<int32_t>(unit), 0);
}

bool cGUI::OnMouseMove(int32_t screenX, int32_t screenY) {
    // Must precede ScreenToDesign, which overwrites both arguments. The sprite wants pixels with y
    // up: at height 768, screenY 100 becomes 668.
    if (pointerShown && pointer) {
        pointer->x = static_cast<float>(screenX);
        pointer->y = static_cast<float>(m_screenHeight - screenY);
    }
    // When this is skipped the stack is empty, so no handler receives the unconverted pixels.
    if (!m_shown.empty() || pointerShown) {
        ScreenToDesign(screenX, screenY);
    }
    return Walk(evMouseMove, 0, PackPosition(screenX, screenY));
}

bool cGUI::OnMouseButton(int32_t screenX, int32_t screenY, int32_t button, int32_t up) {
    ScreenToDesign(screenX, screenY);
    int32_t code = evOtherButton;
    if (up == 0) {
        // Buttons other than 0 and 1 share evOtherButton, and their number is not passed on.
        code = button == 0 ? evLButtonDown : button == 1 ? evButton1Down : evOtherButton;
    } else if (up == 1) {
        code = button == 0 ? evLButtonUp : button == 1 ? evButton1Up : evOtherButton;
    }
    return Walk(code, 0, PackPosition(screenX, screenY));
}

void cGUI::ScreenToDesign(int32_t& x, int32_t& y) const {
    const int64_t sw = m_screenWidth, sh = m_screenHeight;
    if (sw == 0 || sh == 0) {
        return;
    }
    // 64-bit intermediates: no overflow for any position the shell can report.
    int64_t px = x, py = y;
    // Width of a 4:3 picture at this height. A 1920 x 1080 screen gives 1440, hence bars of 240 on
    // each side; a screen no wider than 4:3 has none and x spans its full width.
    const int64_t w43 = (sh * 4) / 3;
    if (w43 < sw) {
        px -= (sw - w43) / 2;
    }
    const int64_t dw = oxa::TruncToInt(m_designWidth), dh = oxa::TruncToInt(m_designHeight);
    // For the centre (960, 540) with a 1024 x 768 design, px is 720 after the bar is removed and
    // 384 here; the correction by 1920 / 1440 below makes it 512. y becomes 768 - 384 = 384.
    px = (dw * px) / sw;
    py = dh - (py * dh) / sh;
    if (w43 < sw && w43 != 0) {
        px = (px * sw) / w43;
    }
    x = static_cast<int32_t>(std::clamp<int64_t>(px, INT32_MIN, INT32_MAX));
    y = static_cast<int32_t>(std::clamp<int64_t>(py, INT32_MIN, INT32_MAX));
}

void cGUI::SetScreenSize(int32_t width, int32_t height) {
    m_screenWidth = width;
    m_screenHeight = height;
}

void cGUI::Relocalise() {
    std::vector<std::shared_ptr<oxa::cWindow>> windows;
    // Walks the registry rather than the stack, so hidden windows are told too.
    for (auto& [name, window] : m_registry) {
        windows.push_back(window);
    }
    for (auto& window : windows) {
        SendEvent(window.get(), evRelocalise, 0, 0);
    }
}
