/*
 * Supplies the neutral defaults a scene starts from: it registers itself on construction, draws
 * the GUI, and otherwise ignores steps, focus changes and events.
 */
#include "engine/core/Widget.h"

#include "engine/core/Game.h"
#include "engine/gui/GUI.h"

namespace oxa {

cWidget::cWidget(const cString& name) : m_name(name) {
    // The derived part of the scene does not exist yet here, so registration must not rely on
    // overridden methods.
    if (cGame* game = cGame::Get())
        game->RegisterScene(this);
}

cWidget::~cWidget() = default;

void cWidget::Render() {
    cGame* game = cGame::Get();
    if (game != nullptr && game->gui)
        game->gui->Draw();
}

void cWidget::Tick() {}
void cWidget::Update(float) {}
const cString& cWidget::GetName() const {
    return m_name;
}
void cWidget::OnFocus() {}
void cWidget::OnUnfocus() {}
int cWidget::OnEvent(int, int) {
    return 0;
}

} // namespace oxa
