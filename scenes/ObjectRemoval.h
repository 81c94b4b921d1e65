#pragma once
// The scene's removal rule. An object leaves play only through cBaseWidget::SafeDelete and is
// freed only by cBaseWidget::Clear. Whatever keeps an object from one step to the next (the
// hovered object, a queue, a list of barriers, later passengers, flyers and lesson targets) is
// a cRemovalWatcher registered with the scene, which tells it when an object leaves play and
// before it frees its objects; a holder of one object uses cHeldObject, which forgets it then.
// So nothing holds a pointer the scene has freed, and no holder keeps its own list of what went.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class cBaseWidget;
class cObject;

// Registered with its scene for its own lifetime, so it must not outlive the scene.
class cRemovalWatcher {
public:
    cRemovalWatcher(const cRemovalWatcher&) = delete;
    cRemovalWatcher& operator=(const cRemovalWatcher&) = delete;

    // The object has just left play (state 0, out of every layer). It stays allocated, and
    // readable, until the scene's next clear.
    virtual void OnObjectRemoved(cObject* object) = 0;
    // The scene is about to free every object it made: drop every pointer held.
    virtual void OnObjectsFreed() = 0;

protected:
    explicit cRemovalWatcher(cBaseWidget& scene);
    ~cRemovalWatcher();

    cBaseWidget& Scene() const { return m_scene; }

private:
    cBaseWidget& m_scene;
};

// One object held across steps: null once it leaves play or the scene is cleared.
class cHeldObject final : public cRemovalWatcher {
public:
    explicit cHeldObject(cBaseWidget& scene) : cRemovalWatcher(scene) {}

    cObject* Get() const { return m_object; }
    // An object in play of this scene, or null.
    void Set(cObject* object) { m_object = object; }

private:
    void OnObjectRemoved(cObject* object) override;
    void OnObjectsFreed() override;

    cObject* m_object = nullptr;
};

// The objects of one step, each visited once in the order taken: one that leaves play before
// its turn is passed over, and a clear during the step ends the visit.
class cStepObjects final : public cRemovalWatcher {
public:
    explicit cStepObjects(cBaseWidget& scene) : cRemovalWatcher(scene) {}

    // Every layer of the scene, layer 0 first, each in list order.
    void Take();
    size_t Size() const { return m_objects.size(); }
    // Null for an object that left play since Take, and past the end (a clear empties the list).
    cObject* At(size_t i) const { return i < m_objects.size() ? m_objects[i] : nullptr; }
    // The list as it stands; valid until the next removal or clear (see Changes).
    std::span<cObject* const> Objects() const { return m_objects; }
    // Grows with every removal and clear: a step that left it unchanged removed nothing, so the
    // list need not be read again after every object's turn.
    uint32_t Changes() const { return m_changes; }

private:
    void OnObjectRemoved(cObject* object) override;
    void OnObjectsFreed() override;

    std::vector<cObject*> m_objects;
    uint32_t m_changes = 0;
};
