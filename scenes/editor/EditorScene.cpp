// The editor operations of every object scene, handed to the scene's editor.

#include "scenes/BaseWidget.h"
#include "scenes/editor/SceneEditor.h"

#include "engine/core/Game.h"
#include "engine/platform/Shell.h"
#include "game/Garden.h"

void cBaseWidget::SetEditorMode(bool on) {
    m_editor = on ? 1 : 0;
    const cGame* game = cGame::Get();
    // Without the focus only the flag is set; OnFocus then calls Enter once the scene receives it.
    if (on && game != nullptr && game->GetFocused() == this)
        Editor().Enter();
}

void cBaseWidget::OnFocus() {
    oxa::cWidget::OnFocus();
    if (IsEditorMode())
        Editor().Enter();
}

// The editor is created on first use and owned by the scene, so the reference lasts no longer than
// the scene does.
cSceneEditor& cBaseWidget::Editor() {
    if (!m_editorState)
        m_editorState = std::make_unique<cSceneEditor>(*this);
    return *m_editorState;
}

void cBaseWidget::OnEditorCommand(int command, const cString& name, int index) {
    Editor().OnCommand(command, name, index);
}

void cBaseWidget::DrawEditor() {
    Editor().Draw();
}

void cBaseWidget::TickEditor() {
    Editor().Tick();
}

void cBaseWidget::OnEventEditor(int kind, int value) {
    const cGarden* garden = cGarden::Get();
    // Without a garden the pointer position is a default vec2; the event is still passed on.
    Editor().OnInput(kind, value, garden ? garden->GetMousePos() : vec2{}, IsLeftCtrlDown());
}

void cBaseWidget::FillEditorCommands() {
    Editor().FillCommands();
}

int cBaseWidget::PickAtPoint(std::vector<cObject*>& out, const vec2& point) {
    return Editor().PickAtPoint(out, point);
}

int cBaseWidget::PickInRect(std::vector<cObject*>& out, const QuadRect& rect) {
    return Editor().PickInRect(out, rect);
}

bool cBaseWidget::IsPointOverAny(const std::vector<cObject*>& objects, const vec2& point) {
    return cSceneEditor::IsPointOverAny(objects, point);
}

// Tests m_editorState directly instead of calling Editor(), because asking for the selection must
// not create an editor.
void cBaseWidget::GetEditorSelection(EditorSelection& out) const {
    // Cleared before the early return, so a caller that reuses the structure never keeps an older
    // selection.
    out = EditorSelection{};
    if (!m_editorState || !IsEditorMode())
        return;
    out.roadMode = m_editorState->IsRoadMode();
    out.cells = m_editorState->GetSelectedCells();
    // Copies the pointers, not the objects, so the result is good only as long as the scene keeps
    // those objects.
    out.objects.assign(m_editorState->GetSelection().begin(), m_editorState->GetSelection().end());
}
