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
    explicit cStepObjects(cBaseWidget& scene);

    // Every layer of the scene, layer 0 first, each in list order; read again only when the
    // scene's layers changed since the last take.
    void Take();
    // Each object taken, in order, that is still in play at its turn, through the phases of its
    // turn in order: a phase that takes it out of play, or clears the scene, ends its turn. Any
    // phase may remove objects or clear the scene.
    template <class... Phases> void Visit(Phases&&... phases);

private:
    // The list as last read: it is read again only when a removal or clear came since.
    struct View {
        cObject* const* objects;
        size_t size;
        uint32_t changes;
    };
    View Look() const { return {m_objects.data(), m_objects.size(), m_changes}; }
    // The visit from turn i on, where the first `from` phases of that turn have run, with every
    // check a removal asks for.
    template <class... Phases> void VisitFrom(size_t i, size_t from, Phases&... phases);

    void OnObjectRemoved(cObject* object) override;
    void OnObjectsFreed() override;

    std::vector<cObject*> m_objects;
    uint32_t m_changes = 0; // grows with every removal and clear
    uint32_t m_takenAt;     // the scene's layer edits at the last take
};

template <class... Phases> void cStepObjects::Visit(Phases&&... phases) {
    static_assert(sizeof...(Phases) > 0);
    // Until something leaves play the list stands as taken and holds no null, so most steps need
    // no check but the one after each phase; the first change hands over to the careful walk.
    const View view = Look();
    for (size_t i = 0; i < view.size; ++i) {
        cObject* const object = view.objects[i];
        size_t done = 0;
        if (!(((void)phases(object), ++done, m_changes == view.changes) && ...))
            return VisitFrom(i, done, phases...);
    }
}

template <class... Phases> void cStepObjects::VisitFrom(size_t i, size_t from, Phases&... phases) {
    View view = Look();
    for (;; ++i, from = 0) {
        if (m_changes != view.changes)
            view = Look();
        if (i >= view.size)
            return; // the end, or a clear
        cObject* const object = view.objects[i];
        if (object == nullptr)
            continue; // out of play before its turn (or during its last phase)
        const auto inPlay = [&] {
            if (m_changes == view.changes)
                return true;
            view = Look();
            return i < view.size && view.objects[i] != nullptr;
        };
        size_t phase = 0;
        (void)((phase++ < from || ((void)phases(object), inPlay())) && ...);
    }
}
