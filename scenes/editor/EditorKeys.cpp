// The editor's keys: one row per key, naming what it needs (Ctrl held, the level) and the
// command it runs. Letters and digits are their own virtual-key codes ('A', '0').

#include "scenes/BaseWidget.h"
#include "scenes/editor/EditorWindows.h"
#include "scenes/editor/SceneEditor.h"

#include "world/Object.h"
#include "world/Road.h"

#include "game/Garden.h"

#include <windows.h>

namespace {

// Bits that can be combined: kCtrl | kLevel asks for both. A row without kCtrl still runs while
// Ctrl is held; handlers such as Nudge and Turn then read the flag themselves.
enum KeyNeeds : uint8_t { kAny = 0, kCtrl = 1, kLevel = 2 };

// The pause window's mode over a scene that is playing, as the level's own Escape shows it.
constexpr int32_t kPauseOverScene = 2;

} // namespace

// Runs at most one action per key. The first row with the key ends the search even when its needs
// are not met, so a second row for the same key would never be reached.
void cSceneEditor::OnKey(int key, bool ctrl) {
    using Run = void (cSceneEditor::*)(int key, bool ctrl);
    // Each row sets exactly one of command and run. With a null command, run is called without a
    // test, so a row with neither would crash.
    struct Row {
        int key;
        uint8_t needs;
        const char16_t* command; // a command of the toolbar, or
        Run run;
    };
    static const Row kRows[] = {
        {VK_ESCAPE, kAny, nullptr, &cSceneEditor::ShowPause},
        {VK_LEFT, kAny, nullptr, &cSceneEditor::Nudge},
        {VK_RIGHT, kAny, nullptr, &cSceneEditor::Nudge},
        {VK_UP, kAny, nullptr, &cSceneEditor::Nudge},
        {VK_DOWN, kAny, nullptr, &cSceneEditor::Nudge},
        {VK_DELETE, kAny, nullptr, &cSceneEditor::DeleteSelection},
        {'A', kCtrl | kLevel, nullptr, &cSceneEditor::SelectAll},
        {'C', kCtrl, nullptr, &cSceneEditor::CopySelection},
        {'D', kAny, u"_info", nullptr},
        {'F', kAny, u"_freeze", nullptr},
        {'M', kAny, nullptr, &cSceneEditor::MirrorSelection},
        {'N', kLevel, nullptr, &cSceneEditor::ShowLevelName},
        {'R', kLevel, u"_road", nullptr},
        {'S', kCtrl, u"_save", nullptr},
        {'V', kCtrl, nullptr, &cSceneEditor::PasteClipboard},
        {VK_OEM_PLUS, kAny, nullptr, &cSceneEditor::Reorder},
        {VK_OEM_MINUS, kAny, nullptr, &cSceneEditor::Reorder},
        {VK_OEM_COMMA, kAny, nullptr, &cSceneEditor::Turn},
        {VK_OEM_PERIOD, kAny, nullptr, &cSceneEditor::Turn},
    };
    // The digits are handled ahead of the table because all ten share one handler, which needs the
    // key to tell them apart.
    if (key >= '0' && key <= '9') {
        FlagsOrLayer(key, ctrl);
        return;
    }
    for (const Row& row : kRows) {
        if (row.key != key)
            continue;
        if (((row.needs & kCtrl) != 0 && !ctrl) ||
            ((row.needs & kLevel) != 0 && m_kind != eEditorScene::Level))
            return;
        // Goes through OnCommand as a toolbar command does, so the key and the button cannot drift
        // apart.
        if (row.command != nullptr)
            OnCommand(0, cString(row.command), 0);
        else
            (this->*row.run)(key, ctrl);
        return;
    }
}

// Null outside road mode, and also in road mode when the scene has no road. The handlers take null
// to mean that the selected objects are the target.
cRoad* cSceneEditor::SelectedRoad() const {
    return m_roadMode ? Road() : nullptr;
}

void cSceneEditor::ShowPause(int, bool) {
    if (cGarden* garden = cGarden::Get())
        garden->ShowWindow(cString(u"escape"), kPauseOverScene);
}

// One unit per press, ten with Ctrl: Ctrl+Left moves the selection by (-10, 0).
void cSceneEditor::Nudge(int key, bool ctrl) {
    const float step = ctrl ? 10.0f : 1.0f;
    switch (key) {
        case VK_LEFT:
            MoveSelection(vec2{-step, 0.0f});
            break;
        case VK_RIGHT:
            MoveSelection(vec2{step, 0.0f});
            break;
        case VK_UP: // y grows upwards
            MoveSelection(vec2{0.0f, step});
            break;
        case VK_DOWN:
            MoveSelection(vec2{0.0f, -step});
            break;
        default:
            break;
    }
}

void cSceneEditor::DeleteSelection(int, bool) {
    if (cRoad* road = SelectedRoad()) {
        road->RemoveCells(m_cells);
    } else {
        // The loop runs over a copy, so it stays valid even if deleting an object changes
        // m_selection.
        const std::vector<cObject*> doomed = m_selection;
        for (cObject* o : doomed)
            m_scene.SafeDelete(o);
    }
    // The later cells' indexes moved with the removal.
    m_selection.clear();
    m_cells.clear();
}

void cSceneEditor::SelectAll(int, bool) {
    PickInRect(m_selection, QuadRect{0.0f, 0.0f, 0.0f, 0.0f});
}

// Road cells and objects have separate clipboards. The mode at the time of the paste decides which
// one is used, so cells copied in road mode wait there while objects are copied and pasted.
void cSceneEditor::CopySelection(int, bool) {
    if (cRoad* road = SelectedRoad())
        road->CopyCells(m_roadClipboard, m_cells);
    else
        Copy();
}

void cSceneEditor::PasteClipboard(int, bool) {
    if (cRoad* road = SelectedRoad())
        road->PasteCells(m_roadClipboard, m_cells);
    else
        Paste();
}

void cSceneEditor::MirrorSelection(int, bool) {
    if (SelectedRoad() != nullptr)
        return;
    // Each object flips its own flag, so a mixed selection stays mixed and a second press restores
    // it.
    for (cObject* o : m_selection)
        o->Mirror() = !o->Mirror();
}

void cSceneEditor::ShowLevelName(int, bool) {
    ToggleEditorDialog(u"level_name");
}

// In road mode the whole road is moved, whatever cells are selected. Objects are moved one at a
// time in selection order, so the last one selected is also moved last.
void cSceneEditor::Reorder(int key, bool) {
    const bool top = key == VK_OEM_PLUS;
    if (cRoad* road = SelectedRoad()) {
        top ? m_scene.MoveToTop(road) : m_scene.MoveToBottom(road);
        return;
    }
    for (cObject* o : m_selection)
        top ? m_scene.MoveToTop(o) : m_scene.MoveToBottom(o);
}

// Comma turns by the positive angle and period by the same angle negated; Ctrl picks kRightTurn in
// place of kFineTurn.
void cSceneEditor::Turn(int key, bool ctrl) {
    const float turn = ctrl ? kRightTurn : kFineTurn;
    TurnSelection(key == VK_OEM_COMMA ? turn : -turn);
}

// OnKey passes only '0' to '9', so the digit is 0 to 9.
void cSceneEditor::FlagsOrLayer(int key, bool ctrl) {
    const int digit = key - '0';
    // The level's Ctrl+1 to 4 set one editor flag bit each, Ctrl+0 clears them.
    if (ctrl && m_kind == eEditorScene::Level && digit <= 4) {
        // Ctrl+3 on flags 1 gives 1 | (1 << 2) = 5. Bits are only added, never toggled. Zero is
        // tested first because it would otherwise shift by -1, which is undefined.
        for (cObject* o : m_selection)
            o->SetEditorFlags(digit == 0 ? 0u : o->GetEditorFlags() | (1u << (digit - 1)));
        return;
    }
    // Reached by plain digits, by Ctrl+5 to 9 in the level, and by every digit in the other
    // scenes, with or without Ctrl.
    SetSelectionLayer(digit);
}
