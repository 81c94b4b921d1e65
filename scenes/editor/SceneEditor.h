#pragma once
// cSceneEditor: the editor mode of an object scene (level, map of levels, garden), one per
// scene, made the first time the mode is asked for. It keeps the tool, the selection (objects,
// and road cells in the level), the rubber band, the dragging and the clipboard, and carries out
// the editor's input, keys, commands, palettes, drawing and saves for all three scenes; what
// differs between them (the road, map points, the garden's blending, the command lists) it asks
// of the scene's class.
//
// The selection holds objects the scene owns; as a removal watcher it forgets each one that
// leaves play. Nothing a player does enters the mode: a developer turns it on with the Lua
// function editorMode. Main thread only.

#include "scenes/ObjectRemoval.h"

#include "world/RoadGraph.h"

#include "app/Vec2.h"
#include "engine/base/String.h"
#include "engine/io/BitStream.h"
#include "engine/render/SpriteBatch.h"

#include <cstdint>
#include <vector>

class cBaseWidget;
class cObject;
class cPath;
class cRoad;

enum class eEditorScene { Level, Map, Garden };

class cSceneEditor final : public cRemovalWatcher {
public:
    static constexpr float kFineTurn = 0.2617994f; // pi / 12
    static constexpr float kRightTurn = 1.5707964f;
    static constexpr uint32_t kBandColour = 0x40000080u;

    explicit cSceneEditor(cBaseWidget& scene);

    eEditorScene Kind() const { return m_kind; }

    // Empties the list, then appends every pickable object whose bounds hold the point strictly
    // (layer order, list order); the count.
    int PickAtPoint(std::vector<cObject*>& out, const vec2& point) const;
    // The same for bounds overlapping the rectangle; the all-zero rectangle takes every one.
    int PickInRect(std::vector<cObject*>& out, const QuadRect& rect) const;
    // Pickable: a layer without its pick lock, no road, nothing of the scene's lock mask.
    bool IsPickable(const cObject& object) const;
    static bool IsPointOverAny(const std::vector<cObject*>& objects, const vec2& point);

    // The window "editor" (built from its script the first time) shown with this scene's
    // commands and categories; done when the scene in the mode has the focus.
    void Enter();
    // Every object of layers 0 to 9 steps in list order; no rules, no hover. Also shows the
    // toolbar again, ticks its commands and takes the answer to a save's question.
    void Tick();
    // The scene's input in editor mode; pointer in design units, ctrl whether the left Control
    // key is held.
    void OnInput(int kind, int value, const vec2& pointer, bool ctrl);
    // A press on a palette or command entry (which: its type mask, 0 for a command). The name
    // is a copy: a category refills the palette, which frees the entry that sent its own.
    void OnCommand(int which, cString name, int index);
    // The list "first": the scene's commands, ticked by road mode, info display and whether
    // the pick locks are open.
    void FillCommands();
    // The commands of the list "first" in a scene of that kind, in their order.
    static const std::vector<const char16_t*>& CommandsOf(eEditorScene kind);
    // Black, the layers with the scene's blending, the selection's overlays with the info line,
    // the rubber band.
    void Draw();
    // "_save" of the scene; false (logged and shown) when nothing was written.
    bool Save();
    // "_save" asked for by a key or the toolbar: the game's message box asks first and a yes
    // saves at the next step after it closed; without a message box the save runs at once.
    void AskToSave();
    bool IsSaveAsked() const { return m_saveAsked; }

    void Copy();
    void Paste();
    // Every selected object moved, turned or put on a layer (road mode: the selected cells).
    void MoveSelection(const vec2& offset);
    void TurnSelection(float radians);
    void SetSelectionLayer(int layer);

    // The cell tool only takes tiles the road sprite has frames for.
    static bool IsRoadTile(const cRoad& road, int32_t tile);

    uint32_t GetToolMask() const { return m_toolMask; }
    const cString& GetToolName() const { return m_toolName; }
    const std::vector<cObject*>& GetSelection() const { return m_selection; }
    std::vector<cObject*>& Selection() { return m_selection; }
    const std::vector<int>& GetSelectedCells() const { return m_cells; }
    std::vector<int>& SelectedCells() { return m_cells; }
    bool IsRoadMode() const { return m_roadMode; }
    bool IsInfoShown() const { return m_info; }
    bool IsBandActive() const { return m_band; }
    const QuadRect& GetBand() const { return m_bandRect; }
    bool IsDragging() const { return m_dragging; }
    const vec2& GetPasteOffset() const { return m_pasteOffset; }

private:
    void OnObjectRemoved(cObject* object) override;
    // The scene's clear: selection emptied; map and garden also reset the paste offset.
    void OnObjectsFreed() override;

    cRoad* Road() const;
    // The road while road mode is on: the keys then act on its selected cells.
    cRoad* SelectedRoad() const;
    void OnButtonDown(int button, const vec2& pointer);
    void DropTool();
    void PlaceObject(const vec2& pointer);
    void FillCategory(const cString& name);
    void TickCommands();
    void ShowFreeze();
    // The answer to AskToSave, once the box has closed.
    void TakeSaveAnswer();

    // The keys (EditorKeys.cpp): OnKey runs the key's row; each command gets the key and
    // whether Ctrl is held.
    void OnKey(int key, bool ctrl);
    void ShowPause(int key, bool ctrl);
    void Nudge(int key, bool ctrl);
    void DeleteSelection(int key, bool ctrl);
    void SelectAll(int key, bool ctrl);
    void CopySelection(int key, bool ctrl);
    void PasteClipboard(int key, bool ctrl);
    void MirrorSelection(int key, bool ctrl);
    void ShowLevelName(int key, bool ctrl);
    void Reorder(int key, bool ctrl);
    void Turn(int key, bool ctrl);
    void FlagsOrLayer(int key, bool ctrl);

    cBaseWidget& m_scene;
    eEditorScene m_kind;
    uint32_t m_toolMask = 0;
    cString m_toolName;
    std::vector<cObject*> m_selection;
    std::vector<int> m_cells;
    bool m_roadMode = false;
    bool m_band = false;
    bool m_dragging = false;
    bool m_info = false;
    bool m_saveAsked = false;
    vec2 m_last;
    QuadRect m_bandRect{0.0f, 0.0f, 0.0f, 0.0f};
    cBitStream m_clipboard;
    std::vector<RoadClip> m_roadClipboard;
    vec2 m_pasteOffset;
};

// The scene's objects as a scene file ("map.lvx", "achieve.lvx"): version, next object id, then
// (type mask, level record) layer by layer. Written beside the file and renamed over it, so a
// failed save keeps the old file; a failure is logged from sender and shown in a message box.
bool WriteSceneFile(const cBaseWidget& scene, int32_t version, const cPath& file, const char16_t* sender);
// A failed editor save told to its user: a warning from sender and a message box.
void ReportSaveFailure(const char16_t* sender, const cString& what);
