#pragma once
// The editor's two dialogs over a scene in editor mode, built from their scripts the first time
// a scene enters the mode (content/gui/editor_freeze.lua, editor_level_name.lua):
//  - "freeze": one check box per layer ("layer0" to "layer9", checked: the layer's objects are
//    not picked) and one per class bit of the lock mask ("mask0" to "mask25", checked: objects
//    of that class are not picked), and "close". A toggled box changes the focused scene's pick
//    locks at once.
//  - "level_name": the edit box "name" with the focused level's name and "ok"; Enter or "ok"
//    gives the level the name typed (the name keys the level's rule row), Escape leaves it.
// While shown, each takes every key and the pointer over its panel, so typing a name or
// toggling a box never edits the scene below. Main thread only.

#include "app/BaseWF.h"
#include "app/TextureInfo.h"

// The toolbar "editor": a press on an entry focuses its list, and a focused list would take
// every key after it; the editor's keys are the scene's, so the toolbar takes none. A command
// that is on (road mode, the info display, the pick locks open) wears the "tick" of the atlas
// "editor" over its entry: the selected entry's tint alone hardly shows on a coloured button.
// An entry that stays under the pointer for the toolkit's hover delay shows its tip beside it
// (EditorTip) until the pointer leaves it (EditorToolbar.cpp).
class cEditorToolbarWF : public oxa::cWindowFunction {
public:
    // Window updates an entry stays under the pointer before its tip shows, as a control's hover.
    static constexpr int kTipDelay = 16;

    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;
    // The text of the tip shown now, empty while none is.
    cString GetShownTip(const oxa::cWindow* window) const;

private:
    struct Under {
        const oxa::cCtrl* list = nullptr;
        uint32_t index = 0;
        cString name;
        bool operator==(const Under& other) const = default;
    };
    // The entry of "first" or "second" under the pointer (list null: none).
    static Under EntryUnderPointer(const oxa::cWindow* window);
    void DrawTicks(const oxa::cWindow* window);
    void DrawTip(const oxa::cWindow* window) const;

    SpriteInfo m_tick;
    Under m_under;
    int m_underUpdates = 0;
};

// The tip of a toolbar entry: a command's or a category's text from the locale ("EditorTip:"
// and its name), an object entry's title where the locale has one for its kind, then its class
// and kind as a level source names them ("Fallen tree - barrier tree00").
cString EditorTip(int32_t value, const cString& name);

// A dialog over the scene in editor mode: Escape, and the key that opens it where it has one,
// close it; while shown it takes every key and the pointer over its panel (IsDialogInput).
class cEditorDialogWF : public cBaseWF {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) final;

protected:
    // closeKey: a second key that closes it (0: Escape only).
    explicit cEditorDialogWF(int32_t closeKey = 0) : m_closeKey(closeKey) {}
    // The dialog's own handling while enabled; true when the event ends here (answer 1).
    virtual bool OnDialogEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) = 0;

private:
    int32_t m_closeKey;
};

class cFreezeWF : public cEditorDialogWF {
public:
    static constexpr int kMaskBoxes = 26; // the type masks 0x1 to 0x2000000

    cFreezeWF();

private:
    bool OnDialogEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;
    void Refresh(oxa::cWindow* window) const;
    void Apply(oxa::cWindow* window, int32_t index, bool on) const;
};

class cLevelNameWF : public cEditorDialogWF {
private:
    bool OnDialogEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;
    void Accept(oxa::cWindow* window);

    // The character of the key that opened the window comes right after it: not a name's.
    bool m_justShown = false;
};

// Whether the event is the user's input that a dialog over the scene keeps from it: every key
// and character, and pointer events inside the window's "panel".
bool IsDialogInput(const oxa::cWindow* window, int32_t code, int32_t lparam);
// A key or a character.
bool IsKeyEvent(int32_t code);

// The editor's dialog of that name shown, or asked to close when it is shown already; nothing
// when it was never built. It goes over the scene and its windows, which stay (the game
// object's rules would close them, the toolbar too).
void ToggleEditorDialog(const char16_t* name);
