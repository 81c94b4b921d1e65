/*
 * Gives the two dialogs their behaviour over the scene being edited: one toggles pick locks, the
 * other renames the level. Each event enters cEditorDialogWF::OnEvent, which handles the closing
 * keys, offers the rest to the dialog's OnDialogEvent and then to the base, and answers 1 for
 * input the scene must not get. The dialogs store no pointer to the scene but ask FocusedScene at
 * the moment of use, so one window can serve one scene after another. Controls are found by name,
 * which ties this code to the names in the window scripts.
 */
#include "scenes/editor/EditorWindows.h"

#include "scenes/BaseWidget.h"
#include "scenes/LevelWidget.h"

#include "app/TextureInfo.h"
#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/InputCtrls.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/Window.h"

#include <windows.h>

#include <string>

namespace {

// Null when there is no game, nothing has the focus, or the focused object is no cBaseWidget;
// callers must check.
cBaseWidget* FocusedScene() {
    const cGame* game = cGame::Get();
    return game ? dynamic_cast<cBaseWidget*>(game->GetFocused()) : nullptr;
}

// Numbered(u"mask", 12) gives "mask12". The digits are ASCII, so widening them one by one is
// enough.
cString Numbered(const char16_t* prefix, int i) {
    std::u16string name(prefix);
    for (const char c : std::to_string(i))
        name.push_back(static_cast<char16_t>(c));
    return cString(name.c_str());
}

// Null both for a missing control and for one of another type, so evLoaded catches either mistake
// in the script.
oxa::cCheckBoxSysCtrl* Box(const oxa::cWindow* window, const char16_t* prefix, int i) {
    return dynamic_cast<oxa::cCheckBoxSysCtrl*>(GetCtrl(window, Numbered(prefix, i)));
}

bool IsPointer(int32_t code) {
    return code == evMouseMove || code == evLButtonDown || code == evLButtonUp || code == evButton1Down ||
           code == evButton1Up || code == evOtherButton;
}

} // namespace

bool IsKeyEvent(int32_t code) {
    return code == evKeyDown || code == evChar;
}

bool IsDialogInput(const oxa::cWindow* window, int32_t code, int32_t lparam) {
    if (IsKeyEvent(code))
        return true;
    if (!IsPointer(code))
        return false;
    // Keys were answered above without the panel; without one, pointer events go through to the
    // scene.
    const oxa::cCtrl* panel = GetCtrl(window, cString(u"panel"));
    if (panel == nullptr)
        return false;
    float x = 0, y = 0;
    UnpackPosition(lparam, x, y);
    // The right and lower edges lie outside: a panel at x 100 that is 50 wide takes 100 up to, but
    // not including, 150.
    const oxa::Rect r = panel->GetRect();
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

int32_t cEditorDialogWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (IsEnabled()) {
        // The test against 0 keeps a dialog without a second key from closing on a key event whose
        // code is 0.
        if (code == evKeyDown && (wparam == VK_ESCAPE || (m_closeKey != 0 && wparam == m_closeKey))) {
            RequestClose(window);
            return 1;
        }
        if (OnDialogEvent(window, code, wparam, lparam))
            return 1;
    }
    // The base still sees input that is kept from the scene; only its answer is replaced. This
    // holds for a disabled dialog too, which skips its own handling above.
    const int32_t answer = cBaseWF::OnEvent(window, code, wparam, lparam);
    return IsDialogInput(window, code, lparam) ? 1 : answer;
}

// F once more closes it, as the toolbar's "_freeze" does.
cFreezeWF::cFreezeWF() : cEditorDialogWF('F') {}

bool cFreezeWF::OnDialogEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    switch (code) {
        case evLoaded:
            // One loop checks both rows, so kObjectLayers must not exceed kMaskBoxes. It stops at
            // the first missing box, giving one report instead of one for each.
            for (int i = 0; i < kMaskBoxes; ++i) {
                if ((i < kObjectLayers && Box(window, u"layer", i) == nullptr) ||
                    Box(window, u"mask", i) == nullptr) {
                    ReportError(window, cString(u"Some controls not found"));
                    return false;
                }
            }
            if (GetCtrl(window, cString(u"close")) == nullptr ||
                GetCtrl(window, cString(u"panel")) == nullptr)
                ReportError(window, cString(u"Some controls not found"));
            break;
        case evShown:
            // The locks belong to the scene, so the boxes are set from it at each showing.
            Refresh(window);
            break;
        case evCheckChanged:
            Apply(window, lparam, wparam != 0);
            break;
        case evClick:
            if (IsCtrl(window, lparam, u"close"))
                RequestClose(window);
            break;
        default:
            break;
    }
    return false;
}

void cFreezeWF::Refresh(oxa::cWindow* window) const {
    const cBaseWidget* scene = FocusedScene();
    if (scene == nullptr)
        return;
    for (int l = 0; l < kObjectLayers; ++l) {
        if (oxa::cCheckBoxSysCtrl* box = Box(window, u"layer", l))
            box->SetCheck(scene->IsLayerPickLocked(l));
    }
    for (int b = 0; b < kMaskBoxes; ++b) {
        // Box b shows bit b: a lock mask of 0x5 checks "mask0" and "mask2" and clears the others.
        if (oxa::cCheckBoxSysCtrl* box = Box(window, u"mask", b))
            box->SetCheck(((scene->GetEditorLockMask() >> b) & 1u) != 0);
    }
}

// The event carries a control index, so it is matched against the index of each named box in turn;
// a control of neither row changes nothing.
void cFreezeWF::Apply(oxa::cWindow* window, int32_t index, bool on) const {
    cBaseWidget* scene = FocusedScene();
    if (scene == nullptr)
        return;
    for (int l = 0; l < kObjectLayers; ++l) {
        if (index == oxa::IndexOfCtrl(window, Numbered(u"layer", l))) {
            scene->SetLayerPickLock(l, on);
            return;
        }
    }
    for (int b = 0; b < kMaskBoxes; ++b) {
        if (index == oxa::IndexOfCtrl(window, Numbered(u"mask", b))) {
            // Only this bit changes: with mask 0x5 and box 3 the bit is 0x8, so on gives 0xD and
            // off gives 0x5 again.
            const uint32_t bit = 1u << b;
            const uint32_t mask = scene->GetEditorLockMask();
            scene->SetEditorLockMask(on ? mask | bit : mask & ~bit);
            return;
        }
    }
}

bool cLevelNameWF::OnDialogEvent(oxa::cWindow* window, int32_t code, int32_t, int32_t lparam) {
    switch (code) {
        case evLoaded:
            if (dynamic_cast<oxa::cEditSysCtrl*>(GetCtrl(window, cString(u"name"))) == nullptr ||
                GetCtrl(window, cString(u"ok")) == nullptr || GetCtrl(window, cString(u"panel")) == nullptr)
                ReportError(window, cString(u"Some controls not found"));
            break;
        case evShown:
            if (auto* name = dynamic_cast<oxa::cEditSysCtrl*>(GetCtrl(window, cString(u"name")))) {
                const auto* level = dynamic_cast<const cLevelWidget*>(FocusedScene());
                // Over a scene that is no level the box starts empty.
                name->SetText(level ? level->GetLevelName() : cString(), 0);
                window->SetFocus(name);
            }
            // Set until the next evUpdate; characters in between are reported as handled, so they
            // never reach the edit box through the base.
            m_justShown = true;
            break;
        case evUpdate:
            m_justShown = false;
            break;
        case evChar:
            return m_justShown;
        case evEditEnter:
            if (IsCtrl(window, lparam, u"name"))
                Accept(window);
            break;
        case evClick:
            if (IsCtrl(window, lparam, u"ok"))
                Accept(window);
            break;
        default:
            break;
    }
    return false;
}

// Closes the window even when there is no level to rename; the text is passed on as typed, empty
// included.
void cLevelNameWF::Accept(oxa::cWindow* window) {
    const auto* name = dynamic_cast<const oxa::cEditSysCtrl*>(GetCtrl(window, cString(u"name")));
    if (auto* level = dynamic_cast<cLevelWidget*>(FocusedScene()); level != nullptr && name != nullptr)
        level->SetLevelName(name->GetText());
    RequestClose(window);
}

void ToggleEditorDialog(const char16_t* name) {
    const cGame* game = cGame::Get();
    if (game == nullptr || !game->gui || game->gui->FindWindow(cString(name)) == nullptr)
        return;
    // The state is asked from the GUI rather than remembered here, so it stays right after the
    // dialog was closed by Escape or its button.
    if (game->gui->IsWindowShown(cString(name)))
        game->gui->CloseWindow(cString(name));
    else
        game->gui->ShowWindow(cString(name));
}
