#pragma once
// The common base of the game's window functions and the lookups they share. cBaseWF fades its
// window in from 110 % size at alpha 0 to 100 % at alpha 1 over 0.5 s, fades it out the same way
// on a close request before hiding it, tells the middle layer when the window has been hidden,
// and reports script errors (after one, the derived class's own handling stays off and Escape
// closes the window). The menu windows of the middle layer (main, pause, options) derive from
// it; the game's variants extend those. Main thread only: everything runs on window events.

#include "app/MessageBoxLink.h"

#include "engine/base/Animation.h"
#include "engine/base/String.h"
#include "engine/gui/WindowFunction.h"

#include <cstdint>
#include <memory>

enum class eWindowMode : int32_t; // app/Middle.h

namespace oxa {
class cCtrl;
class cWindow;
} // namespace oxa

// A window function's answer to its window being hidden: the middle layer hears that the window
// closed (cMiddle::OnWindowClosed); nothing without a middle layer or a window.
void ReportWindowClosed(const oxa::cWindow* window);

class cBaseWF : public oxa::cWindowFunction {
public:
    cBaseWF();
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;
    // Sets the error flag for good; a non-empty message is logged as "[window] message". 0.
    virtual int32_t ReportError(oxa::cWindow* window, const cString& message);
    // Off after an error and while fading out; on when shown or fading in.
    virtual bool IsEnabled() const;

    float GetAlpha() const { return m_fade.current; }
    bool HasError() const { return m_error; }

protected:
    cTween m_fade;
    bool m_error = false;
};

// The message box "messagebox": texts, pictures and buttons set by the game object; the
// answer is 0 for "ok", 1 for "cancel". While shown it holds the application core's modal
// counter raised by one.
class cMessageBoxWF : public cBaseWF, public cMessageBoxLink {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;
    // Each does nothing before the window has been loaded.
    void SetImages(const cString& image, const cString& icon) override;
    // "title" and "text", or without "text" the lines of the message in "line0", "line1", ...
    void SetText(const cString& message, const cString& title) override;
    // An empty second text hides "cancel".
    void SetButtons(const cString& first, const cString& second) override;
    void SetTag(const cString& tag) override { m_tag = tag; }
    const cString& GetTag() const override { return m_tag; }
    int32_t GetResult() const override { return m_result; }

private:
    int32_t m_result = 1;
    cString m_tag;
    oxa::cWindow* m_window = nullptr;
};

// The main menu "main".
class cMainWF : public cBaseWF {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;
};

// The pause window "escape".
class cEscapeWF : public cBaseWF {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;
};

// The options "options": volumes, pointer speed, windowed mode.
class cOptionsWF : public cBaseWF {
public:
    ~cOptionsWF() override;
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;
};

// The control of that name in the named window; a missing window or control is logged (sender
// "FindControl") and answers null.
oxa::cCtrl* FindControl(const cString& window, const cString& control);
// The first control of that name, or null.
oxa::cCtrl* GetCtrl(const oxa::cWindow* window, const cString& control);
// Sends the window's function a click (48) of the control at once, not queued; an unknown name
// sends the control count, which matches no control. False only for a null window.
bool ClickCtrl(oxa::cWindow* window, const cString& control);
// Enter, Escape and Space click the window's "close" control; true for those keys (handled).
bool ClickCloseOnKey(oxa::cWindow* window, int32_t key);
// ClickCtrl on the window of that name; nothing when there is none.
void ClickWindowControl(const cString& window, const cString& control);
// The middle layer's ShowWindow and window mode (nothing and 0 while there is no middle layer).
void ShowMenuWindow(const char16_t* name, eWindowMode mode);
eWindowMode MenuWindowMode();
// The close request to the window (it fades out), when the application core exists.
void RequestClose(const oxa::cWindow* window);
// The application core's modal counter moved by the change, never below 0.
void ChangeModalCounter(int32_t by);
// Whether lparam names the control of that name in the window.
bool IsCtrl(const oxa::cWindow* window, int32_t lparam, const char16_t* control);
