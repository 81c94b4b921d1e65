#pragma once
// cLinkedScene: an object scene that the game object reaches through one of its scene links
// (game/SceneLinks.h): the link's object-scene operations answered by the scene base once, for
// every such scene.

#include "scenes/BaseWidget.h"

template <typename Link> class cLinkedScene : public cBaseWidget, public Link {
public:
    explicit cLinkedScene(const cString& name) : cBaseWidget(name) {}

    oxa::cWidget* GetWidget() override { return this; }
    bool LoadProgress(cBitStream& stream) override { return cBaseWidget::LoadProgress(stream); }
    cString CheckProgress(const cBitStream& stream) override { return ProgressFault(stream); }
    void SaveProgress(cBitStream& stream, uint32_t typeMask) override {
        cBaseWidget::SaveProgress(stream, typeMask);
    }
    void EditorCommand(int32_t value, const cString& itemName, int32_t index) override {
        OnEditorCommand(value, itemName, index);
    }
    void SetEditorMode(bool on) override { cBaseWidget::SetEditorMode(on); }
};
