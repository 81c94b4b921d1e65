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
// that is on (road mode, the info display) wears the "tick" of the atlas "editor" over its
// entry: the selected entry's tint alone hardly shows on a coloured button.
class cEditorToolbarWF : public oxa::cWindowFunction {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;

private:
    void DrawTicks(const oxa::cWindow* window);

    SpriteInfo m_tick;
};

class cFreezeWF : public cBaseWF {
public:
    static constexpr int kMaskBoxes = 26; // the type masks 0x1 to 0x2000000

    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;

private:
    void Refresh(oxa::cWindow* window) const;
    void Apply(oxa::cWindow* window, int32_t index, bool on) const;
};

class cLevelNameWF : public cBaseWF {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;

private:
    void Accept(oxa::cWindow* window);

    // The character of the key that opened the window comes right after it: not a name's.
    bool m_justShown = false;
};

// Whether the event is the user's input that a dialog over the scene keeps from it: every key
// and character, and pointer events inside the window's "panel".
bool IsDialogInput(const oxa::cWindow* window, int32_t code, int32_t lparam);
