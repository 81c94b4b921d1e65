#include "scenes/ObjectRemoval.h"

#include "scenes/BaseWidget.h"

#include <algorithm>

cRemovalWatcher::cRemovalWatcher(cBaseWidget& scene) : m_scene(scene) {
    m_scene.AddRemovalWatcher(this);
}

cRemovalWatcher::~cRemovalWatcher() {
    m_scene.RemoveRemovalWatcher(this);
}

void cHeldObject::OnObjectRemoved(cObject* object) {
    if (object == m_object)
        m_object = nullptr;
}

void cHeldObject::OnObjectsFreed() {
    m_object = nullptr;
}

// One short of the scene's count, so that the first take reads the layers.
cStepObjects::cStepObjects(cBaseWidget& scene)
    : cRemovalWatcher(scene), m_takenAt(scene.GetLayerEdits() - 1) {}

void cStepObjects::Take() {
    // Most steps change no layer: the last step's list then stands as it is.
    if (m_takenAt == Scene().GetLayerEdits())
        return;
    m_takenAt = Scene().GetLayerEdits();
    m_objects.clear();
    for (int l = 0; l < kObjectLayers; ++l) {
        const std::vector<cObject*>& layer = Scene().GetLayer(l);
        m_objects.insert(m_objects.end(), layer.begin(), layer.end());
    }
}

void cStepObjects::OnObjectRemoved(cObject* object) {
    ++m_changes;
    std::replace(m_objects.begin(), m_objects.end(), object, static_cast<cObject*>(nullptr));
}

void cStepObjects::OnObjectsFreed() {
    ++m_changes;
    m_objects.clear();
}
