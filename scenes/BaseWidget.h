#pragma once
// cBaseWidget: the scene of every scene that holds world objects (level, map of levels, garden).
// It keeps the objects in ten ordered layers (updated and drawn by the subclasses from layer 0
// to 9, each in list order), makes them through the factory by type mask, takes them out of
// play through the safe-delete list, hands out object ids, and reads and writes the per-profile
// progress stream. It is the host every world object reaches its scene through.
//
// Ownership: the scene owns its objects. CreateObject makes them; only Clear deletes them (the
// safe-delete list included, each object once). Destroying a scene frees its lists but deletes
// no object, so subclasses clear before they go. Whatever holds an object across steps is a
// removal watcher of the scene (scenes/ObjectRemoval.h), told when an object leaves play and
// before the objects are freed.
//
// Progress stream: version u32 (1), then per object of FindObjects (mask, all layers) its own
// type mask u32, its id u32 and its progress record. A record whose object is not in the scene
// is skipped by its class's record size.
//
// The editor mode and its palette are hooks for the level editor; nothing in the game turns the
// mode on, and the palette operations (scenes/editor/) act on the window "editor", which the
// game never builds.
// Main thread only.

#include "scenes/ObjectRemoval.h"

#include "world/Object.h"
#include "world/ObjectHost.h"

#include "engine/core/Widget.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class cBitStream;
class cHintGDWF;
class cSceneEditor;
class cRender;
class cSpriteBatch;
struct QuadRect;

namespace oxa {
class cWindowFunction;
} // namespace oxa

class cBaseWidget : public oxa::cWidget, public cObjectHost {
public:
    explicit cBaseWidget(const cString& name);
    ~cBaseWidget() override;

    // Tells every removal watcher, takes every object out of its layer (layer 0 first, list
    // order) onto the safe-delete list, deletes that list's objects in order, sets the next object id to 0
    // and empties the game's particle pools.
    virtual void Clear();
    // State 0, out of every layer, onto the safe-delete list (once); still allocated until Clear.
    // The removal watchers hear of it once, when it first goes onto the list.
    void SafeDelete(cObject* object) override;
    // A watcher registers for its own lifetime (cRemovalWatcher); twice counts once.
    void AddRemovalWatcher(cRemovalWatcher* watcher);
    void RemoveRemovalWatcher(cRemovalWatcher* watcher);
    // The object of the mask's class at the end of layer 9; null (nothing changed) for a mask that
    // names no class.
    virtual cObject* CreateObject(uint32_t typeMask);
    int SetObjectLayer(cObject* object, int layer) override;
    // Restores the progress records of the stream; never fails.
    virtual bool LoadProgress(cBitStream& stream);
    // Why the stream is not a whole progress stream (fewer bytes than the version, a version but
    // 1, a type mask of no class, a record cut short), empty when it is one.
    static cString ProgressFault(const cBitStream& stream);
    // Empties the stream, then writes the version and the records of the objects of the mask.
    virtual void SaveProgress(cBitStream& stream, uint32_t typeMask);
    // To the end (drawn last) or the front of its layer; nothing for an object in no layer.
    virtual void MoveToTop(cObject* object);
    virtual void MoveToBottom(cObject* object);
    // A layer 0..9, or all layers from 0 for a negative one; nothing for a layer above 9.
    int FindObjects(std::vector<cObject*>& out, uint32_t typeMask, int layer) override;
    bool IsEditorMode() const override;
    // In editor mode the editor's window and lists are made this scene's.
    void OnFocus() override;
    // The editor mode on or off (a developer's command; nothing in the game calls it).
    void SetEditorMode(bool on);
    // The scene's editor (scenes/editor/), made on first use.
    cSceneEditor& Editor();
    // The editor's operations of the scene, carried out by its editor.
    virtual void OnEditorCommand(int command, const cString& name, int index);
    virtual void DrawEditor();
    virtual void TickEditor();
    // Input in editor mode, the pointer from the game object.
    virtual void OnEventEditor(int kind, int value);
    virtual void FillEditorCommands();
    // The editor's selection, for the road's overlay (empty outside the mode).
    void GetEditorSelection(EditorSelection& out) const override;
    int PickAtPoint(std::vector<cObject*>& out, const vec2& point);
    int PickInRect(std::vector<cObject*>& out, const QuadRect& rect);
    static bool IsPointOverAny(const std::vector<cObject*>& objects, const vec2& point);
    // Empties the palette list "second" of the window "editor".
    virtual void ClearPalette();
    // Appends an entry with that sprite to the palette "second" (an empty atlas names an
    // extended sprite); nothing without the palette or the sprite.
    virtual void AddPaletteItem(const cString& atlas, const cString& sprite, uint32_t typeMask,
                                const cString& itemName);
    // The palette anew: the editor's "back" entry, then every sprite of the atlas in its order as
    // scenery (0x10) named ";atlas;sprite".
    virtual void FillPaletteFromAtlas(const cString& atlas);
    // In the list control of that name of the window "editor": the item unselected (no
    // notification) and enabled; every item; the item selected; enabled exactly when flag is 0.
    virtual void ResetListItem(const cString& list, int index);
    virtual void ResetAllListItems(const cString& list);
    virtual void SetListItemState(const cString& list, int index, bool on);
    virtual void SetListItemCheck(const cString& list, int index, int flag);

    using RecordHook = std::function<void(cObject*)>;
    // The body of a level or scene file: (type mask u32, record) to the end of the stream, each
    // record read with the file's version into a new object of the factory. A mask of no class
    // or a record that cannot be read logs a warning from sender and stops the reading; what was
    // read stays, the unreadable object too. created sees each new object before its record is
    // read, loaded each one read whole. Answers the first fault with the byte it starts at, for
    // the caller to name its file with ("" when every record was read).
    cString LoadObjectRecords(cBitStream& stream, int32_t version, const char16_t* sender,
                              const RecordHook& created = nullptr, const RecordHook& loaded = nullptr);
    // The game object's pointer in design units; (0, 0) without a game object. The scenes read
    // the pointer themselves, through this.
    static vec2 GamePointerPos();
    // The pointer the scene acts on, in design units: GamePointerPos (tests place it).
    virtual vec2 PointerPos() const { return GamePointerPos(); }

    const std::vector<cObject*>& GetLayer(int layer) const { return m_layers[static_cast<size_t>(layer)]; }
    const std::vector<cObject*>& GetSafeDeleted() const { return m_safeDeleted; }
    // Grows with every change to a layer's list or its order, so that a reader of the layers
    // can tell that nothing changed since it last read them.
    uint32_t GetLayerEdits() const { return m_layerEdits; }
    int32_t GetNextObjectId() const { return m_nextId; }
    void SetNextObjectId(int32_t id) { m_nextId = id; }
    oxa::cWindowFunction* GetHintWindowFunction() const { return m_hint; }
    // The hint window function as the hint's own class: the one set, else the GUI's window
    // "hint", looked up once it exists; null without either.
    cHintGDWF* HintWindow();
    void SetHintWindowFunction(oxa::cWindowFunction* hint) { m_hint = hint; }
    uint32_t GetEditorLockMask() const { return m_editorLockMask; }
    void SetEditorLockMask(uint32_t mask) { m_editorLockMask = mask; }
    bool IsLayerPickLocked(int layer) const { return m_pickLocks[static_cast<size_t>(layer)] != 0; }
    void SetLayerPickLock(int layer, bool locked) {
        m_pickLocks[static_cast<size_t>(layer)] = locked ? 1 : 0;
    }

protected:
    // A made object at the end of layer 9, where CreateObject puts the objects it makes.
    void AdoptObject(cObject* object);
    // Every change to m_layers that is not made through the members above says so here.
    void NoteLayerEdit() { ++m_layerEdits; }
    // The objects of the mask (all layers) that are of class T: the mask names one class, but an
    // object of another class may claim the bit.
    template <typename T> std::vector<T*> ObjectsOf(uint32_t typeMask) {
        std::vector<cObject*> found;
        FindObjects(found, typeMask, -1);
        std::vector<T*> out;
        out.reserve(found.size());
        for (cObject* object : found) {
            if (auto* typed = dynamic_cast<T*>(object))
                out.push_back(typed);
        }
        return out;
    }
    // Every object's Update, layer 0 to 9 in list order, each layer read from a copy (an update
    // may move an object to another layer); visit sees each object after its own update.
    template <typename Visit> void UpdateLayers(Visit&& visit) {
        for (const std::vector<cObject*>& layer : m_layers) {
            const std::vector<cObject*> objects = layer;
            for (cObject* object : objects) {
                object->Update();
                visit(object);
            }
        }
    }
    // Layer 0 to 9 into the batch, each in list order and in a run of its own; with a renderer,
    // blend(renderer, layer) first sets the layer's blend. false (nothing drawn) without a batch.
    bool DrawLayers(cSpriteBatch* batch, const std::function<void(cRender&, int)>& blend);
    // The whole screen of a full-screen scene: the widescreen bars, the scene's picture in the
    // 1024 x 768 design area (the editor's in editor mode) and the windows over it.
    void RenderDesignScreen(const std::function<void()>& drawGame);
    // Clamps the named textures that are already loaded (a scene's own picture halves and
    // backgrounds, which must not bleed at their edges).
    static void ClampTextures(std::initializer_list<const char16_t*> names);

    std::array<std::vector<cObject*>, kObjectLayers> m_layers; // changed only with NoteLayerEdit
    std::vector<cObject*> m_safeDeleted;
    int32_t m_nextId = 0;
    uint8_t m_editor = 0;
    oxa::cWindowFunction* m_hint = nullptr;
    uint32_t m_editorLockMask = 0;
    std::array<uint8_t, kObjectLayers> m_pickLocks{1, 1, 1, 1, 1, 0, 0, 0, 0, 0};

private:
    std::vector<cObject*>* ListOf(cObject* object);

    uint32_t m_layerEdits = 0;
    std::vector<cRemovalWatcher*> m_watchers;
    std::unique_ptr<cSceneEditor> m_editorState; // freed first: it watches the scene
};
