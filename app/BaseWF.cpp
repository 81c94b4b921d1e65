/*
 * Turns window events into menu behaviour. An event reaches the most derived OnEvent first, which
 * acts on it only while IsEnabled holds and then passes it down to cBaseWF for the fade and on to
 * cWindowFunction. Closing takes several frames: RequestClose leads to evClose, which only aims
 * the fade at 0; later evUpdate events run it down and hide the window, and evHidden then tells
 * the middle layer. Keys are mostly translated into clicks on named controls through ClickCtrl, so
 * the evClick branches hold the real actions for mouse and keyboard alike.
 */
#include "app/BaseWF.h"

#include "app/Middle.h"

#include "engine/base/Format.h"
#include "engine/base/Locale.h"
#include "engine/base/Log.h"
#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/gui/InputCtrls.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/Window.h"
#include "engine/platform/Shell.h"
#include "engine/render/Render.h"
#include "engine/render/SpriteBatch.h"
#include "engine/sound/SoundManager.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

// Null both before the game object exists and while it has no GUI, so callers test the result
// before using it.
cGUI* Gui() {
    cGame* game = cGame::Get();
    return game ? game->gui.get() : nullptr;
}

void SetWorldTransform(const D3DMATRIX& m) {
    if (cRender* render = GetRender())
        render->SetTransform(2, m);
}

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// A scaling by s about (cx, cy): translate by minus the centre, scale, translate back.
D3DMATRIX ScaleAbout(float s, float cx, float cy) {
    D3DMATRIX m = Identity();
    m._11 = s;
    m._22 = s;
    // The offset keeps the centre fixed: with s = 1.1 and cx = 400 it is 400 - 440 = -40, so x =
    // 400 maps to 440 - 40 = 400 again, while x = 0 moves out to -40.
    m._41 = cx - s * cx;
    m._42 = cy - s * cy;
    return m;
}

void SetCtrlText(oxa::cWindow* window, const char16_t* name, const cString& text) {
    if (oxa::cCtrl* c = GetCtrl(window, cString(name)))
        c->SetText(text, 0);
}

} // namespace

// --- lookups and shared steps -----------------------------------------------------------------

void ShowMenuWindow(const char16_t* name, eWindowMode mode) {
    if (cMiddle* middle = cMiddle::Get())
        middle->ShowWindow(cString(name), mode);
}

eWindowMode MenuWindowMode() {
    cMiddle* middle = cMiddle::Get();
    return static_cast<eWindowMode>(middle ? middle->GetWindowMode() : 0);
}

void RequestClose(const oxa::cWindow* window) {
    if (cGUI* gui = Gui(); gui && window)
        gui->CloseWindow(window->GetName());
}

void ChangeModalCounter(int32_t by) {
    // An unmatched decrement is dropped, not remembered: 0 with -1 stays 0, and the next +1 gives
    // 1.
    if (cGame* game = cGame::Get())
        game->modalCounter = std::max(game->modalCounter + by, 0);
}

oxa::cCtrl* GetCtrl(const oxa::cWindow* window, const cString& control) {
    return window ? oxa::CtrlAt(window, oxa::IndexOfCtrl(window, control)) : nullptr;
}

bool IsCtrl(const oxa::cWindow* window, int32_t lparam, const char16_t* control) {
    return window && lparam == oxa::IndexOfCtrl(window, cString(control));
}

bool ClickCtrl(oxa::cWindow* window, const cString& control) {
    if (!window)
        return false;
    // The click runs nested inside the caller's own event and is finished when this returns. A key
    // handler that clicks a control therefore sees all effects of that click before it passes the
    // key on to its base class.
    if (oxa::cWindowFunction* fn = window->GetWindowFunction())
        fn->OnEvent(window, evClick, 0, oxa::IndexOfCtrl(window, control));
    return true;
}

bool ClickCloseOnKey(oxa::cWindow* window, int32_t key) {
    if (key != VK_RETURN && key != VK_ESCAPE && key != VK_SPACE)
        return false;
    // The result of the click is ignored: the key counts as handled even when the window has no
    // "close" control.
    ClickCtrl(window, cString(u"close"));
    return true;
}

void ClickWindowControl(const cString& window, const cString& control) {
    cGUI* gui = Gui();
    if (gui && gui->HasWindow(window))
        ClickCtrl(gui->FindWindow(window), control);
}

oxa::cCtrl* FindControl(const cString& window, const cString& control) {
    cGUI* gui = Gui();
    oxa::cWindow* w = gui && gui->HasWindow(window) ? gui->FindWindow(window) : nullptr;
    if (!w) {
        Log(eLogColor::Warning, u"FindControl", u"window '%s' not found", window);
        return nullptr;
    }
    oxa::cCtrl* c = GetCtrl(w, control);
    if (!c)
        Log(eLogColor::Warning, u"FindControl", u"control '%s' not found in wondow '%s'", control, window);
    return c;
}

// --- base ---------------------------------------------------------------------------------

cBaseWF::cBaseWF() {
    m_fade.speed = 2.0f;
}

bool cBaseWF::IsEnabled() const {
    if (m_error)
        return false;
    // A fade at rest counts as enabled at either end, including fully faded out. Derived classes
    // depend on that to handle evHidden once the fade has reached 0. In between the direction
    // decides: current 0.4 heading for 1 is enabled, current 0.4 heading for 0 is not.
    if (m_fade.to == m_fade.current)
        return true;
    return m_fade.to != 0.0f;
}

int32_t cBaseWF::ReportError(oxa::cWindow* window, const cString& message) {
    m_error = true;
    if (!message.IsEmpty())
        Log(eLogColor::Warning, u"GUI", u"[%s] %s", window ? window->GetName() : cString(), message);
    return 0;
}

int32_t cBaseWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    switch (code) {
        case evDraw: {
            const float alpha = m_fade.current;
            // At full alpha the transform and colour are left untouched; the extra work is done
            // only during a fade.
            const bool faded = alpha < 1.0f;
            if (faded) {
                SetDrawColor(PackARGB(1, 1, 1, alpha));
                cGUI* gui = Gui();
                const float cx = gui ? gui->GetDesignWidth() / 2 : 0,
                            cy = gui ? gui->GetDesignHeight() / 2 : 0;
                // The scale follows alpha: 1.1 at alpha 0, 1.05 at 0.5 and 1.0 at 1, so the last
                // faded frame joins the unscaled drawing without a jump.
                SetWorldTransform(ScaleAbout(1.1f - 0.1f * alpha, cx, cy));
            }
            cWindowFunction::OnEvent(window, code, wparam, lparam);
            if (faded) {
                // Both settings belong to the renderer, not to this window; left in place, they
                // would also scale and fade whatever is drawn next.
                SetWorldTransform(Identity());
                SetDrawColor(0xFFFFFFFFu);
            }
            return 0;
        }
        case evUpdate:
            // wparam is the elapsed time in milliseconds and the tween takes seconds: 16 becomes
            // 0.016.
            m_fade.Step(static_cast<float>(wparam) / 1000.0f);
            // The comparison is exact, so the window is hidden only once the tween stands at
            // precisely 0; any remainder keeps it on screen.
            if (m_fade.current == 0.0f && window) {
                if (cGUI* gui = Gui())
                    gui->HideWindow(window->GetName());
            }
            break;
        case evKeyDown:
            // Derived classes skip their own key handling while disabled, so this is the way out
            // of a window whose script failed. During a fade-out it merely repeats the close
            // request. Returning 1 here keeps the key from cWindowFunction.
            if (!IsEnabled() && wparam == VK_ESCAPE && window) {
                RequestClose(window);
                return 1;
            }
            break;
        case evShown:
            m_fade.SetTarget(1.0f);
            break;
        case evClose:
            m_fade.SetTarget(0.0f);
            return 0; // stays on screen until the fade has run out
        case evHidden:
            ReportWindowClosed(window);
            break;
        default:
            break;
    }
    return cWindowFunction::OnEvent(window, code, wparam, lparam);
}

void ReportWindowClosed(const oxa::cWindow* window) {
    if (cMiddle* middle = cMiddle::Get(); middle && window)
        middle->OnWindowClosed(window->GetName());
}

// --- message box --------------------------------------------------------------------------

int32_t cMessageBoxWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    // The counter changes below must stay paired. evHidden gets through this test because a
    // finished fade-out has current and target both at 0, which IsEnabled accepts.
    if (IsEnabled()) {
        switch (code) {
            case evKeyDown:
                if (wparam == 13) {
                    ClickCtrl(window, cString(u"ok"));
                } else if (wparam == VK_ESCAPE) {
                    // Escape means "cancel" only when that button can be seen; in a box with a
                    // single button it gives the same answer as Enter.
                    oxa::cCtrl* cancel = GetCtrl(window, cString(u"cancel"));
                    ClickCtrl(window,
                              cString(cancel && cancel->TestFlags(oxa::CtrlVisible) ? u"cancel" : u"ok"));
                }
                break;
            case evShown:
                // A box closed by CloseAllWindows keeps no answer from before.
                m_result = 1;
                ChangeModalCounter(1);
                break;
            case evLoaded:
                // Kept because the setters are called from outside any event and have no window
                // passed to them.
                m_window = window;
                break;
            case evHidden:
                ChangeModalCounter(-1);
                break;
            case evClick:
                // A click on any control closes the box, not just the two buttons. For another
                // control the result keeps the 1 set by evShown, so such a click reads as
                // "cancel".
                RequestClose(window);
                if (IsCtrl(window, lparam, u"ok"))
                    m_result = 0;
                else if (IsCtrl(window, lparam, u"cancel"))
                    m_result = 1;
                break;
            default:
                break;
        }
    }
    return cBaseWF::OnEvent(window, code, wparam, lparam);
}

void cMessageBoxWF::SetText(const cString& message, const cString& title) {
    if (!m_window)
        return;
    SetCtrlText(m_window, u"title", title);
    if (oxa::cCtrl* text = GetCtrl(m_window, cString(u"text"))) {
        text->SetText(message, 0);
        return;
    }
    // Splits at each line feed and keeps empty pieces. For "Hi\nyou" the first feed is at 2,
    // giving "Hi" and start 3; the next search finds none, so the rest, "you", is the last piece.
    // An empty message still yields one empty line.
    std::vector<cString> lines;
    const std::u16string_view all(message.c_str(), message.Length());
    size_t start = 0;
    for (size_t nl = all.find(u'\n');; nl = all.find(u'\n', start)) {
        lines.push_back(cString(
            std::u16string(all.substr(start, nl == std::u16string_view::npos ? nl : nl - start)).c_str()));
        if (nl == std::u16string_view::npos)
            break;
        start = nl + 1;
    }
    // The controls set the count, not the message. With line0 to line2 and two pieces, line2 is
    // emptied so that no text of an earlier message remains; with four pieces the fourth is not
    // shown. Numbering must have no gap, since the first missing name ends the loop.
    for (int32_t i = 0;; ++i) {
        oxa::cCtrl* line = GetCtrl(m_window, FormatString(u"line%i", i));
        if (!line)
            break;
        line->SetText(static_cast<size_t>(i) < lines.size() ? lines[static_cast<size_t>(i)] : cString(), 0);
    }
}

void cMessageBoxWF::SetImages(const cString& image, const cString& icon) {
    if (!m_window)
        return;
    if (oxa::cCtrl* c = GetCtrl(m_window, cString(u"image")))
        c->SetTexture(image, 0);
    if (oxa::cCtrl* c = GetCtrl(m_window, cString(u"icon")))
        c->SetTexture(icon, 0);
}

void cMessageBoxWF::SetButtons(const cString& first, const cString& second) {
    if (!m_window)
        return;
    SetCtrlText(m_window, u"ok", first);
    if (oxa::cCtrl* cancel = GetCtrl(m_window, cString(u"cancel"))) {
        // Visibility is set on every call, so a button hidden for one message returns for the next
        // that names it.
        cancel->Show(!second.IsEmpty());
        if (!second.IsEmpty())
            cancel->SetText(second, 0);
    }
}

// --- main menu ----------------------------------------------------------------------------

int32_t cMainWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (IsEnabled()) {
        switch (code) {
            case evActivated: {
                cMiddle* middle = cMiddle::Get();
                // True only with a middle layer present, which the label branch below relies on
                // when it reads the player name through the pointer.
                const bool named =
                    middle && middle->GetCurrentPlayerBase() && !middle->GetCurrentPlayerName().IsEmpty();
                if (!named) {
                    ShowMenuWindow(u"profile_new", eWindowMode::Menu);
                } else if (oxa::cCtrl* label = GetCtrl(window, cString(u"lbProfile"))) {
                    // The format is fetched afresh by the label's text key on each activation,
                    // because SetText has replaced the shown text with the finished string and a
                    // changed player name needs the placeholder again.
                    const cString format = GetLocaleText(label->GetTextKey());
                    label->SetText(FormatString(format.c_str(), middle->GetCurrentPlayerName()), 0);
                }
                break;
            }
            case evClick:
                if (IsCtrl(window, lparam, u"btProfile"))
                    ShowMenuWindow(u"profile_select", eWindowMode::Menu);
                else if (IsCtrl(window, lparam, u"btOptions"))
                    ShowMenuWindow(u"options", eWindowMode::Menu);
                else if (IsCtrl(window, lparam, u"btHelp"))
                    ShowMenuWindow(u"help", eWindowMode::Menu);
                else if (IsCtrl(window, lparam, u"btExit"))
                    PostQuitMessage(0);
                break;
            case evKeyDown:
                if (wparam == VK_ESCAPE)
                    ClickCtrl(window, cString(u"btExit"));
                break;
            default:
                break;
        }
    }
    return cBaseWF::OnEvent(window, code, wparam, lparam);
}

// --- pause window -------------------------------------------------------------------------

int32_t cEscapeWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (IsEnabled()) {
        if (code == evClick) {
            if (IsCtrl(window, lparam, u"btOptions"))
                ShowMenuWindow(u"options", eWindowMode::Over);
            else if (IsCtrl(window, lparam, u"btExit"))
                PostQuitMessage(0);
        } else if (code == evButton1Down || (code == evKeyDown && wparam == VK_ESCAPE)) {
            // This class has no branch for "btResume". The click goes through the window's
            // function and its virtual OnEvent, so a derived class can answer it for button, mouse
            // and Escape alike.
            ClickCtrl(window, cString(u"btResume"));
        }
    }
    return cBaseWF::OnEvent(window, code, wparam, lparam);
}

// --- options ------------------------------------------------------------------------------

namespace {
// The sample the effects slider plays while it moves; one for the options window.
std::unique_ptr<oxa::cSound>& TypingSound() {
    // Empty until evLoaded fills it; callers get a reference so that they can also replace or
    // release the sample.
    static std::unique_ptr<oxa::cSound> sound;
    return sound;
}
} // namespace

cOptionsWF::~cOptionsWF() = default;

int32_t cOptionsWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (IsEnabled()) {
        // Looked up anew for each event, as no control pointers are stored. A missing control and
        // one of another class both give null, hence the tests before each use.
        auto* sound = dynamic_cast<oxa::cSliderCtrl*>(GetCtrl(window, cString(u"slSound")));
        auto* music = dynamic_cast<oxa::cSliderCtrl*>(GetCtrl(window, cString(u"slMusic")));
        switch (code) {
            case evLoaded:
                // Without both sliders the error flag switches this block off for good, and the
                // early return also means that the base classes do not see evLoaded.
                if (!sound || !music)
                    return ReportError(window, cString(u"one or more controls not found"));
                if (!TypingSound())
                    TypingSound() = std::make_unique<oxa::cSound>(cString(u"typing"));
                break;
            case evDestroyed:
                TypingSound().reset();
                break;
            case evShown: {
                // Must agree with evCheckChanged, which takes a checked box as a wish for full
                // screen.
                if (auto* windowed =
                        dynamic_cast<oxa::cCheckBoxSysCtrl*>(GetCtrl(window, cString(u"cbWindowed"))))
                    windowed->SetCheck(IsFullscreen());
                if (oxa::cSoundManager* sm = oxa::GetSoundManager()) {
                    if (sound)
                        sound->SetValue(sm->GetVolume(oxa::cSoundManager::KIND_EFFECTS));
                    if (music)
                        music->SetValue(sm->GetVolume(oxa::cSoundManager::KIND_MUSIC));
                }
                break;
            }
            case evKeyDown:
                if (wparam == VK_ESCAPE)
                    ClickCtrl(window, cString(u"btBack"));
                break;
            case evClick:
                if (IsCtrl(window, lparam, u"btBack")) {
                    // The same options window serves both menus, so the mode it was opened in
                    // tells which one to return to; in any other mode the button shows nothing.
                    if (MenuWindowMode() == eWindowMode::Menu)
                        ShowMenuWindow(u"main", eWindowMode::Menu);
                    else if (MenuWindowMode() == eWindowMode::Over)
                        ShowMenuWindow(u"escape", eWindowMode::Over);
                }
                break;
            case evCheckChanged:
                if (IsCtrl(window, lparam, u"cbWindowed")) {
                    const bool wantFullscreen = wparam != 0; // the box reads "full screen" when checked
                    // Asking for the mode already in use does nothing, so the window and its
                    // device are torn down only for a real switch.
                    if (wantFullscreen != IsFullscreen()) {
                        DestroyWindowAndDevice();
                        CreateWindow(wantFullscreen);
                    }
                }
                break;
            case evSliderChanged:
                if (oxa::cSoundManager* sm = oxa::GetSoundManager()) {
                    if (sound && IsCtrl(window, lparam, u"slSound")) {
                        // Dragging can send many changes in a row; the sample starts again only
                        // after the last playback has ended, so it does not stutter.
                        if (TypingSound() && !TypingSound()->IsPlaying())
                            TypingSound()->Play();
                        sm->SetVolume(oxa::cSoundManager::KIND_EFFECTS, sound->GetValue());
                    } else if (music && IsCtrl(window, lparam, u"slMusic")) {
                        sm->SetVolume(oxa::cSoundManager::KIND_MUSIC, music->GetValue());
                    }
                }
                break;
            default:
                break;
        }
    }
    return cBaseWF::OnEvent(window, code, wparam, lparam);
}
