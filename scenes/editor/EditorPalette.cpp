// The editor's palette in the window "editor": the operations of every object scene on its
// lists. The editor's picture, input, selection and clipboard join these.

#include "scenes/BaseWidget.h"

#include "app/BaseWF.h"
#include "engine/gui/InputCtrls.h"
#include "game/GameControls.h"
#include "game/Garden.h"

namespace {

// Null when the control is not there or is not a list. Each caller tests for that and then does
// nothing, so these operations can be called while the window is missing.
oxa::cListCtrl* EditorList(const cString& name) {
    return dynamic_cast<oxa::cListCtrl*>(FindControl(cString(u"editor"), name));
}

} // namespace

void cBaseWidget::ClearPalette() {
    if (oxa::cListCtrl* list = EditorList(cString(u"second")))
        list->Clear();
}

void cBaseWidget::AddPaletteItem(const cString& atlas, const cString& sprite, uint32_t typeMask,
                                 const cString& itemName) {
    // Needs the toolbar's own list class, since the item carries an atlas, a sprite and a mask;
    // with any other list the item is dropped.
    if (auto* palette = dynamic_cast<cEditorToolbarCtrl*>(EditorList(cString(u"second"))))
        palette->AddItem(atlas, sprite, static_cast<int32_t>(typeMask), itemName);
}

void cBaseWidget::FillPaletteFromAtlas(const cString& atlas) {
    ClearPalette();
    // Added before the garden is tested, so the palette offers the way back even when no sprites
    // can be listed.
    AddPaletteItem(cString(u"editor"), cString(u"back"), 0, cString(u"second"));
    cGarden* garden = cGarden::Get();
    if (garden == nullptr)
        return;
    const int32_t count = garden->GetSpriteCount(atlas);
    for (int32_t i = 0; i < count; ++i) {
        const cString sprite = garden->GetSpriteName(atlas, i);
        // Builds the form that AddEntry takes apart: atlas "build00" and sprite "house00_sh"
        // become ";build00;house00_sh".
        AddPaletteItem(atlas, sprite, OBJ_DECOR, cString(u";") + atlas + cString(u";") + sprite);
    }
}

void cBaseWidget::ResetListItem(const cString& list, int index) {
    if (oxa::cListCtrl* ctrl = EditorList(list)) {
        // The index must not be negative: the cast would turn -1 into 4294967295.
        ctrl->SelectItem(static_cast<uint32_t>(index), false, false);
        ctrl->EnableItem(static_cast<uint32_t>(index), true);
    }
}

void cBaseWidget::ResetAllListItems(const cString& list) {
    if (oxa::cListCtrl* ctrl = EditorList(list)) {
        for (uint32_t i = 0; i < ctrl->GetCount(); ++i) {
            ctrl->SelectItem(i, false, false);
            ctrl->EnableItem(i, true);
        }
    }
}

void cBaseWidget::SetListItemState(const cString& list, int index, bool on) {
    if (oxa::cListCtrl* ctrl = EditorList(list))
        ctrl->SelectItem(static_cast<uint32_t>(index), on, false);
}

void cBaseWidget::SetListItemCheck(const cString& list, int index, int flag) {
    // The flag works in reverse: zero enables the item, any other value disables it.
    if (oxa::cListCtrl* ctrl = EditorList(list))
        ctrl->EnableItem(static_cast<uint32_t>(index), flag == 0);
}
