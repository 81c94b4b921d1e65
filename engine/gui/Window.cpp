/*
 * Keeps a window's controls alive in creation order, tracks which one has focus, and shifts them
 * when the window moves. A control's index is its slot in that list, which stays valid because
 * entries are only appended until the destructor. The free functions look controls up by name or
 * index and pass events to live ones only.
 */
#include "engine/gui/Window.h"

#include "engine/gui/Ctrl.h"
#include "engine/gui/WindowFunction.h"

namespace oxa {

cWindow::cWindow(cGUI& owner, const cString& name, std::unique_ptr<cWindowFunction> fn)
    : m_owner(owner), m_name(name), m_function(std::move(fn)) {
    if (!m_function) {
        m_function = std::make_unique<cWindowFunction>();
    }
    RegisterLiveWindow(this, true);
}

cWindow::~cWindow() {
    RegisterLiveWindow(this, false);
    m_focused = nullptr;
    m_hovered = nullptr;
    // Controls go first, in creation order, then the window function.
    for (auto& ctrl : m_controls) {
        ctrl.reset();
    }
    m_controls.clear();
    m_function.reset();
}

// Takes ownership of the raw pointer, so nothing else may delete the control.
void cWindow::Attach(cCtrl* ctrl, int32_t& index) {
    m_controls.emplace_back(ctrl);
    index = static_cast<int32_t>(m_controls.size()) - 1;
}

void cWindow::SetFocus(cCtrl* ctrl) {
    if (ctrl == m_focused) {
        return;
    }
    cCtrl* old = m_focused;
    // Stored before any event goes out, so a handler that asks for the focus sees the new one. If
    // the old control's handler moves the focus again, the check below skips the outdated 34.
    m_focused = ctrl;
    if (old && old->IsLive()) {
        old->OnEvent(35, 0, 0);
    }
    if (ctrl && m_focused == ctrl && ctrl->IsLive()) {
        ctrl->OnEvent(34, 0, 0);
    }
}

void cWindow::SetPosition(float x, float y) {
    const float dx = x - m_x, dy = y - m_y;
    for (auto& ctrl : m_controls) {
        ctrl->Move(dx, dy, 0);
    }
    m_x = x;
    m_y = y;
}

int32_t IndexOfCtrl(const cWindow* window, const cString& name) {
    if (!window) {
        return 0;
    }
    const auto& controls = window->GetControls();
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i]->GetName() == name) {
            return static_cast<int32_t>(i);
        }
    }
    return static_cast<int32_t>(controls.size());
}

cCtrl* CtrlAt(const cWindow* window, int32_t index) {
    if (!window || index < 0 || static_cast<size_t>(index) >= window->GetControls().size()) {
        return nullptr;
    }
    return window->GetControls()[static_cast<size_t>(index)].get();
}

int32_t SendToCtrl(cCtrl* ctrl, int32_t code, int32_t wparam, int32_t lparam) {
    if (!ctrl || !ctrl->IsLive()) {
        return 1;
    }
    return ctrl->OnEvent(code, wparam, lparam);
}

} // namespace oxa
