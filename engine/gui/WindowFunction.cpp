#include "engine/gui/WindowFunction.h"

#include "engine/gui/Ctrl.h"
#include "engine/gui/GUI.h"
#include "engine/gui/Window.h"

#include <cstddef>

namespace oxa {
namespace {

// Calls f for each control in creation order as they are when the walk starts: a handler may add
// controls while we walk. Controls are only ever appended (they go only with their window), so
// the first count of them are the same objects throughout, wherever the vector moves them.
template <typename F> void ForEachCtrlAtStart(const cWindow* window, F f) {
    const size_t count = window->GetControls().size();
    for (size_t i = 0; i < count; ++i) {
        f(window->GetControls()[i].get());
    }
}

// The window's visible controls in creation order, in one batch.
void DrawControls(const cWindow* window) {
    gui::BatchReset();
    for (const auto& c : window->GetControls()) {
        if (c->TestFlags(CtrlVisible)) {
            c->Draw();
        }
    }
    gui::BatchFlush();
}

// The live controls' update; the hover timer counts down by the milliseconds and, run out, sends
// the window the hover event with the hovered control's index.
void UpdateControls(cWindow* window, int32_t wparam, int32_t lparam) {
    ForEachCtrlAtStart(window, [&](cCtrl* c) {
        if (c->IsLive()) {
            c->OnEvent(evUpdate, wparam, lparam);
        }
    });
    if (window->hoverTimer >= 0) {
        window->hoverTimer -= static_cast<float>(wparam) / 1000.0f;
        if (window->hoverTimer <= 0) {
            window->hoverTimer = -1;
            const int32_t index = window->GetHovered() ? window->GetHovered()->GetIndex() : -1;
            window->GetOwner().SendEvent(window, evHover, 0, index);
        }
    }
}

// The topmost live control under the point becomes the hovered one (leave and enter events, the
// hover timer restarted); the move goes to it and to a focused control elsewhere. 1 when the
// hovered control consumed it.
int32_t MovePointer(cWindow* window, int32_t wparam, int32_t lparam) {
    float x = 0, y = 0;
    UnpackPosition(lparam, x, y);
    cCtrl* hit = nullptr;
    const auto& controls = window->GetControls();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        if ((*it)->IsLive() && (*it)->HitTest(x, y)) {
            hit = it->get();
            break;
        }
    }
    cCtrl* old = window->GetHovered();
    if (hit != old) {
        window->SetHovered(hit);
        window->hoverTimer = hit ? 0.5f : -1.0f;
        if (old && old->IsLive()) {
            old->OnEvent(evMouseLeave, 0, 0);
        }
        if (hit && window->GetHovered() == hit) {
            hit->OnEvent(evMouseEnter, 0, 0);
        }
    }
    cCtrl* hovered = window->GetHovered();
    const int32_t r = hovered ? hovered->OnEvent(evMouseMove, wparam, lparam) : 1;
    cCtrl* focused = window->GetFocus();
    if (focused && focused != window->GetHovered() && focused->IsLive()) {
        focused->OnEvent(evMouseMove, wparam, lparam);
    }
    return r == 0 ? 1 : 0;
}

// Focus and hover dropped; the control that was hovered hears the pointer leave.
void Deactivate(cWindow* window) {
    window->SetFocus(nullptr);
    cCtrl* hovered = window->GetHovered();
    window->SetHovered(nullptr);
    window->hoverTimer = -1;
    if (hovered) {
        SendToCtrl(hovered, evMouseLeave, 0, 0);
    }
}

} // namespace

int32_t cWindowFunction::OnEvent(cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (!window) {
        return 0;
    }
    cGUI& gui = window->GetOwner();
    switch (code) {
        case evDraw:
            DrawControls(window);
            return 0;
        case evUpdate:
            UpdateControls(window, wparam, lparam);
            return 0;
        case evKeyDown:
        case evChar: {
            cCtrl* focused = window->GetFocus();
            if (!focused) {
                return 0;
            }
            return SendToCtrl(focused, code, wparam, lparam) == 0 ? 1 : 0;
        }
        case evMouseMove:
            return MovePointer(window, wparam, lparam);
        case evLButtonDown: {
            cCtrl* hovered = window->GetHovered();
            if (!hovered || hovered->TestFlags(CtrlDisabled)) {
                return 0;
            }
            if (SendToCtrl(hovered, evLButtonDown, wparam, lparam) == 0) {
                window->SetFocus(hovered);
                return 1;
            }
            return 0;
        }
        case evLButtonUp: {
            cCtrl* hovered = window->GetHovered();
            if (hovered) {
                SendToCtrl(hovered, evLButtonUp, wparam, lparam);
            }
            cCtrl* focused = window->GetFocus();
            if (focused && focused != hovered) {
                SendToCtrl(focused, evLButtonUp, wparam, lparam);
            }
            return 0;
        }
        case evClose:
            gui.HideWindow(window->GetName());
            return 0;
        case evActivated: {
            int32_t x = 0, y = 0;
            gui::CursorClientPos(x, y);
            gui.ScreenToDesign(x, y);
            gui.SendEvent(window, evMouseMove, 0, PackPosition(x, y));
            return 0;
        }
        case evDeactivated:
            Deactivate(window);
            return 0;
        case evRelocalise: {
            ForEachCtrlAtStart(window, [&](cCtrl* c) {
                const cString key = c->GetTextKey();
                if (!key.IsEmpty() && key[0] == u'[') {
                    c->SetText(gui::LocaleText(key), 0);
                }
            });
            return 0;
        }
        default:
            return 0;
    }
}

} // namespace oxa
