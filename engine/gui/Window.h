#pragma once
// oxa::cWindow: a named window of the cGUI. Created only by cGUI::AddWindow and held by shared
// handles (the registry and the shown stack). It owns its controls in creation order (a
// control's index is its place there) and its window function. Controls join a window by being
// constructed with it (new oxa::cXxxCtrl(window, name)) and are deleted with the window.

#include "engine/base/String.h"

#include <cstdint>
#include <memory>
#include <vector>

class cGUI;

namespace oxa {
class cCtrl;
class cWindowFunction;

class cWindow : public std::enable_shared_from_this<cWindow> {
public:
    cWindow(cGUI& owner, const cString& name, std::unique_ptr<cWindowFunction> fn);
    ~cWindow();
    cWindow(const cWindow&) = delete;
    cWindow& operator=(const cWindow&) = delete;

    cGUI& GetOwner() const { return m_owner; }
    const cString& GetName() const { return m_name; }
    cWindowFunction* GetWindowFunction() const { return m_function.get(); }

    const std::vector<std::unique_ptr<cCtrl>>& GetControls() const { return m_controls; }
    cCtrl* GetFocus() const { return m_focused; }
    cCtrl* GetHovered() const { return m_hovered; }
    void SetHovered(cCtrl* ctrl) { m_hovered = ctrl; }
    float hoverTimer = -1; // seconds; -1 = off

    // Sends 35 to the old focus and 34 to the new one (when visible and taking input).
    void SetFocus(cCtrl* ctrl);
    // Moves every control by the change.
    void SetPosition(float x, float y);
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }

    bool active = false;
    bool modal = false;

private:
    friend class cCtrl;
    void Attach(cCtrl* ctrl, int32_t& index);

    cGUI& m_owner;
    cString m_name;
    std::vector<std::unique_ptr<cCtrl>> m_controls;
    cCtrl* m_focused = nullptr;
    cCtrl* m_hovered = nullptr;
    std::unique_ptr<cWindowFunction> m_function;
    float m_x = 0, m_y = 0;
};

// The first control in creation order with exactly that name; the control count when none.
int32_t IndexOfCtrl(const cWindow* window, const cString& name);
// The control at that index, or null.
cCtrl* CtrlAt(const cWindow* window, int32_t index);
// 1 without calling a hidden control or one that ignores input; else its OnEvent answer.
int32_t SendToCtrl(cCtrl* ctrl, int32_t code, int32_t wparam, int32_t lparam);
} // namespace oxa
