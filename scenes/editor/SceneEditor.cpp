/*
 * Turns pointer, key and toolbar input into changes of a level, map or garden scene. Enter builds
 * and fills the toolbar, OnCommand chooses a tool, a mode or a list, and OnInput places, picks,
 * drags or band-selects with what was chosen. In road mode the work goes to the road's cells
 * (m_cells), otherwise to whole objects (m_selection), and the move, turn and layer methods branch
 * the same way. The selection holds plain pointers, so the removal callbacks must drop them as
 * objects go. Tick brings the toolbar back, refreshes its ticks and updates the scene's objects.
 */
#include "scenes/editor/SceneEditor.h"

#include "scenes/LevelWidget.h"
#include "scenes/MapWidget.h"
#include "scenes/editor/EditorCategories.h"
#include "scenes/editor/EditorWindows.h"

#include "world/Geometry.h"
#include "world/Point.h"
#include "world/Road.h"

#include "app/BaseWF.h"
#include "engine/base/Log.h"
#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiDraw.h"
#include "game/GameControls.h"
#include "game/Garden.h"

#include <algorithm>
#include <string>

namespace {

// The level's panel and goals take the top of the screen, the map's and the garden's buttons
// the bottom: the toolbar goes where the scene leaves room, commands beside the palette.
void PlaceToolbar(eEditorScene kind) {
    // Both lists are needed, so nothing moves if either is missing. The rows are 36 high and 2
    // apart: in a level the palette spans y 2 to 38 with the commands from 40, elsewhere the
    // palette spans 694 to 730 with the commands from 732.
    oxa::cCtrl* commands = FindControl(cString(u"editor"), cString(u"first"));
    oxa::cCtrl* palette = FindControl(cString(u"editor"), cString(u"second"));
    if (commands == nullptr || palette == nullptr)
        return;
    if (kind == eEditorScene::Level) {
        commands->SetRect(0.0f, 40.0f, 216.0f, 36.0f, 0);
        palette->SetRect(0.0f, 2.0f, 896.0f, 36.0f, 0);
    } else {
        commands->SetRect(330.0f, 732.0f, 694.0f, 36.0f, 0);
        palette->SetRect(0.0f, 694.0f, 1024.0f, 36.0f, 0);
    }
}

// Guards std::atoi, which gives 0 for text without a number: an empty name or "tree" would
// otherwise pass as tile 0. A sign fails as well.
bool IsDigitText(const cString& text) {
    const char* s = text.ToUtf8();
    if (*s == '\0')
        return false;
    for (; *s; ++s) {
        if (*s < '0' || *s > '9')
            return false;
    }
    return true;
}

} // namespace

// The kind comes from the scene's real type once and stays fixed; whatever is neither a level nor
// a map counts as the garden.
cSceneEditor::cSceneEditor(cBaseWidget& scene)
    : cRemovalWatcher(scene), m_scene(scene),
      m_kind(dynamic_cast<cLevelWidget*>(&scene) ? eEditorScene::Level
             : dynamic_cast<cMapWidget*>(&scene) ? eEditorScene::Map
                                                 : eEditorScene::Garden) {}

// Null outside a level, so callers test it along with m_roadMode.
cRoad* cSceneEditor::Road() const {
    auto* level = dynamic_cast<cLevelWidget*>(&m_scene);
    return level ? level->GetRoad() : nullptr;
}

// The scene's locks start "1 for layers 0 to 4, 0 for layers 5 to 9: the editor's picking skips
// the objects of locked layers", so most of a level's objects (decor 3, items and barriers 4)
// wait until the pick locks open their layer.
bool cSceneEditor::IsPickable(const cObject& object) const {
    const int layer = object.GetLayer();
    // The range test must come first: the lock is only asked for layers 0 to kObjectLayers - 1.
    if (layer < 0 || layer >= kObjectLayers || m_scene.IsLayerPickLocked(layer))
        return false;
    // The road is edited by its cells in road mode, never dragged as one object.
    if (object.IsKindOf(OBJ_ROAD))
        return false;
    // A mask of 0 locks no class, so the kind test is skipped for it.
    return m_scene.GetEditorLockMask() == 0 || !object.IsKindOf(m_scene.GetEditorLockMask());
}

namespace {

// Points on an edge are outside, so an object whose bounds have no width or height cannot be hit.
bool StrictlyInside(const QuadRect& r, const vec2& p) {
    return p.x > r.x && p.x < r.x + r.w && p.y > r.y && p.y < r.y + r.h;
}

} // namespace

// Fills out from layer 0 upwards, in each layer's own order; OnButtonDown relies on this when it
// keeps only the front entry.
int cSceneEditor::PickAtPoint(std::vector<cObject*>& out, const vec2& point) const {
    out.clear();
    for (int l = 0; l < kObjectLayers; ++l) {
        for (cObject* o : m_scene.GetLayer(l)) {
            if (IsPickable(*o) && StrictlyInside(o->GetBounds(), point))
                out.push_back(o);
        }
    }
    return static_cast<int>(out.size());
}

int cSceneEditor::PickInRect(std::vector<cObject*>& out, const QuadRect& rect) const {
    out.clear();
    // A rectangle of four zeros means every pickable object. A band of no size elsewhere, say at
    // (300, 200), is still tested for overlap.
    const bool all = rect.x == 0.0f && rect.y == 0.0f && rect.w == 0.0f && rect.h == 0.0f;
    for (int l = 0; l < kObjectLayers; ++l) {
        for (cObject* o : m_scene.GetLayer(l)) {
            if (IsPickable(*o) && (all || RectsOverlap(o->GetBounds(), rect)))
                out.push_back(o);
        }
    }
    return static_cast<int>(out.size());
}

bool cSceneEditor::IsPointOverAny(const std::vector<cObject*>& objects, const vec2& point) {
    return std::any_of(objects.begin(), objects.end(),
                       [&](const cObject* o) { return StrictlyInside(o->GetBounds(), point); });
}

void cSceneEditor::Tick() {
    if (cGame* game = cGame::Get();
        game != nullptr && game->gui && game->gui->FindWindow(cString(u"editor")) != nullptr) {
        // The game's windows close every other window when they open; the toolbar comes back.
        if (!game->gui->IsWindowShown(cString(u"editor")))
            game->gui->ShowWindow(cString(u"editor"));
        // The pick locks close by their own buttons and keys too.
        TickCommands();
    }
    TakeSaveAnswer();
    // A copy per layer: an object's step may move it to another layer.
    for (int l = 0; l < kObjectLayers; ++l) {
        const std::vector<cObject*> layer = m_scene.GetLayer(l);
        for (cObject* o : layer)
            o->Update();
    }
}

void cSceneEditor::OnObjectRemoved(cObject* object) {
    // Takes the object out before its pointer can go stale. The clipboard needs no such care, as
    // it holds saved data, not pointers.
    m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), object), m_selection.end());
}

void cSceneEditor::OnObjectsFreed() {
    m_selection.clear();
    m_cells.clear();
    // The clipboard outlives the objects. In a map or garden the next paste then lands exactly on
    // the copied positions, while a level keeps its running offset.
    if (m_kind != eEditorScene::Level)
        m_pasteOffset = vec2{};
}

bool cSceneEditor::IsRoadTile(const cRoad& road, int32_t tile) {
    // With 4 frames, tiles 0 to 3 pass.
    return tile >= 0 && tile < road.GetFrameCount();
}

void cSceneEditor::DropTool() {
    // Mask 0 means no tool, so the next press picks instead of placing. Road mode stays as it was.
    m_toolMask = 0;
    m_toolName = cString();
    m_scene.ResetAllListItems(cString(u"second"));
    m_selection.clear();
    m_cells.clear();
}

void cSceneEditor::PlaceObject(const vec2& pointer) {
    m_selection.clear();
    // The map's new point goes one above the highest level index.
    uint32_t nextLevel = 0;
    // Searched before CreateObject, so the new point cannot count itself: indices 0, 1 and 4 give
    // 5, and a map without points gives 0.
    if (m_toolMask == OBJ_POINT) {
        std::vector<cObject*> points;
        m_scene.FindObjects(points, OBJ_POINT, -1);
        for (const cObject* p : points)
            nextLevel = std::max(nextLevel, static_cast<const cPoint*>(p)->levelIndex + 1);
    }
    cObject* made = m_scene.CreateObject(m_toolMask);
    if (made == nullptr)
        return;
    // Takes the scene's next id and then advances the counter, so the following object gets a
    // different one.
    made->SetId(static_cast<uint32_t>(m_scene.GetNextObjectId()));
    m_scene.SetNextObjectId(m_scene.GetNextObjectId() + 1);
    made->SetKind(m_toolName);
    made->SetPos(pointer);
    if (m_toolMask == OBJ_POINT)
        static_cast<cPoint*>(made)->levelIndex = nextLevel;
    // As the sole selection, the new object follows the pointer in the drag that OnButtonDown
    // starts after this call.
    m_selection.push_back(made);
}

// Decides what a press begins, in a fixed order: button 2 drops the tool, road mode takes the
// press for cells, an object tool places, a press on the selection drags it, a press on another
// object picks it, and one on empty ground starts a band.
void cSceneEditor::OnButtonDown(int button, const vec2& pointer) {
    if (button == 2) {
        DropTool();
        return;
    }
    cRoad* road = Road();
    if (m_roadMode && road != nullptr) {
        if (m_toolMask == OBJ_ROAD) {
            const int32_t tile = std::atoi(m_toolName.ToUtf8());
            road->RemoveCells(m_cells);
            // The new cell becomes the only selected one, so the drag that follows moves just this
            // tile.
            m_cells.assign(1, road->AddCell(tile, pointer, 0.0f));
            m_dragging = true;
        } else if (road->IsPointInCells(m_cells, pointer) || road->PickCell(m_cells, pointer) > 0) {
            // A press on a cell already selected is tested first and skips PickCell, so a group of
            // cells can be dragged together.
            m_dragging = true;
        } else {
            m_band = true;
            m_bandRect = QuadRect{pointer.x, pointer.y, 0.0f, 0.0f};
        }
        return;
    }
    // The road tool can still be set after road mode was switched off; it is no object to place,
    // so such a press falls through to picking.
    if (m_toolMask != 0 && m_toolMask != OBJ_ROAD) {
        PlaceObject(pointer);
        m_dragging = true;
        return;
    }
    // Tested before picking, because picking would shrink a selection of several objects to one.
    if (IsPointOverAny(m_selection, pointer)) {
        m_dragging = true;
        return;
    }
    // Strict: "the objects under the pointer are picked ... and only the first remains selected",
    // first in layer order, so the background is picked wherever its layer is open.
    std::vector<cObject*> picked;
    if (PickAtPoint(picked, pointer) > 0) {
        m_selection.assign(1, picked.front());
        m_dragging = true;
        return;
    }
    m_selection.clear();
    m_band = true;
    m_bandRect = QuadRect{pointer.x, pointer.y, 0.0f, 0.0f};
}

void cSceneEditor::OnInput(int kind, int value, const vec2& pointer, bool ctrl) {
    switch (kind) {
        case oxa::seButtonDown:
            OnButtonDown(value, pointer);
            // The drag is measured from here, so the first move does not jump from an older
            // pointer position.
            m_last = pointer;
            break;
        case oxa::seMouseMove:
            if (m_band) {
                // Width and height may be negative while the band is pulled left or up; they are
                // put right on release.
                m_bandRect.w = pointer.x - m_bandRect.x;
                m_bandRect.h = pointer.y - m_bandRect.y;
            } else if (m_dragging) {
                // The offset is only the step since the last event: a press at x 100 and moves to
                // 110 and 115 shift by 10 and then 5.
                MoveSelection(pointer - m_last);
            }
            m_last = pointer;
            break;
        case oxa::seButtonUp:
            if (m_band) {
                // A band pulled from x 300 to 250 has width -50 and becomes x 250, width 50. The
                // same is done for the height, so the tests below get a rectangle with no negative
                // size.
                if (m_bandRect.w < 0.0f) {
                    m_bandRect.x += m_bandRect.w;
                    m_bandRect.w = -m_bandRect.w;
                }
                if (m_bandRect.h < 0.0f) {
                    m_bandRect.y += m_bandRect.h;
                    m_bandRect.h = -m_bandRect.h;
                }
                cRoad* road = Road();
                if (m_roadMode && road != nullptr)
                    road->SelectCellsInRect(m_cells, m_bandRect);
                else
                    PickInRect(m_selection, m_bandRect);
            }
            // Any button's release ends both the band and the drag; the selection stays.
            m_band = false;
            m_dragging = false;
            break;
        case oxa::seKeyDown:
            OnKey(value, ctrl);
            break;
        default:
            break;
    }
}

void cSceneEditor::MoveSelection(const vec2& offset) {
    cRoad* road = Road();
    if (m_roadMode && road != nullptr) {
        for (int cell : m_cells)
            road->MoveCell(cell, offset);
        return;
    }
    for (cObject* o : m_selection)
        o->MoveBy(offset);
}

void cSceneEditor::TurnSelection(float radians) {
    cRoad* road = Road();
    if (m_roadMode && road != nullptr) {
        // The angle is added to what each cell has; positions are not touched, so a group does not
        // swing round a common centre.
        for (int cell : m_cells)
            road->SetCellAngle(cell, road->GetCellAngle(cell) + radians);
        return;
    }
    for (cObject* o : m_selection)
        o->SetAngle(o->GetAngle() + radians);
}

void cSceneEditor::SetSelectionLayer(int layer) {
    cRoad* road = Road();
    if (m_roadMode && road != nullptr) {
        // The layer belongs to the road as a whole, so this applies whichever cells are selected.
        road->SetLayer(layer);
        return;
    }
    for (cObject* o : m_selection) {
        // Workers keep their layer even when selected along with other objects.
        if (!o->IsKindOf(OBJ_WORKER))
            o->SetLayer(layer);
    }
}

void cSceneEditor::Copy() {
    m_clipboard.Clear();
    for (const cObject* o : m_selection) {
        // The type mask goes before each object's data, since Paste must know which class to
        // create before it can load it. An empty selection leaves an empty clipboard.
        m_clipboard.WriteInt(static_cast<int32_t>(o->GetTypeMask()));
        o->Save(m_clipboard);
    }
    m_pasteOffset = vec2{10.0f, 10.0f};
}

void cSceneEditor::Paste() {
    m_selection.clear();
    cBitStream in;
    // Reads through a stream of its own, so the clipboard is not used up and can be pasted again.
    in.SetData(m_clipboard.Data(), m_clipboard.SizeBytes());
    while (in.ReadPosition() < in.SizeBits()) {
        cObject* made = m_scene.CreateObject(static_cast<uint32_t>(in.ReadInt()));
        // Without an object the length of its data is unknown, so the records after it cannot be
        // found either.
        if (made == nullptr)
            break;
        // A failed read is acted on only at the end of the pass: the object already exists in the
        // scene, so it still gets its id and is selected before the loop stops.
        const bool read = made->Load(in, cLevelWidget::kFileVersion);
        // Set after Load, so the copy ends up with a fresh id whatever was read.
        made->SetId(static_cast<uint32_t>(m_scene.GetNextObjectId()));
        m_scene.SetNextObjectId(m_scene.GetNextObjectId() + 1);
        made->MoveBy(m_pasteOffset);
        m_selection.push_back(made);
        if (!read)
            break;
    }
    // Copies step away from the original: the first paste after Copy lies 10, 10 from it, the
    // second 20, 20.
    m_pasteOffset = m_pasteOffset + vec2{10.0f, 10.0f};
}

void cSceneEditor::ShowFreeze() {
    // Cleared first, so nothing stays selected that a lock set in the dialog would make
    // unpickable.
    m_selection.clear();
    ToggleEditorDialog(u"freeze");
}

void cSceneEditor::TickCommands() {
    // The level's commands start with "_road", "_info", "_freeze"; the others' with "_info".
    const cString first(u"first");
    // Entry numbers follow CommandsOf: in a level the road is 0, the info 1 and the pick locks 2;
    // elsewhere the info is 0 and the pick locks 1.
    const int info = m_kind == eEditorScene::Level ? 1 : 0;
    if (m_kind == eEditorScene::Level)
        m_scene.SetListItemState(first, 0, m_roadMode);
    m_scene.SetListItemState(first, info, m_info);
    // "_freeze" wears its tick while the pick locks are open, as the other two do while on.
    const cGame* game = cGame::Get();
    m_scene.SetListItemState(first, info + 1,
                             game != nullptr && game->gui && game->gui->IsWindowShown(cString(u"freeze")));
}

// The order matters: TickCommands and OnCommand address the first entries by number, so new
// commands belong after "_freeze".
const std::vector<const char16_t*>& cSceneEditor::CommandsOf(eEditorScene kind) {
    static const std::vector<const char16_t*> level{u"_road", u"_info", u"_freeze",
                                                    u"_save", u"_prev", u"_next"};
    static const std::vector<const char16_t*> others{u"_info", u"_freeze", u"_save"};
    return kind == eEditorScene::Level ? level : others;
}

void cSceneEditor::FillCommands() {
    auto* list = dynamic_cast<cEditorToolbarCtrl*>(FindControl(cString(u"editor"), cString(u"first")));
    if (list == nullptr)
        return;
    list->Clear();
    for (const char16_t* c : CommandsOf(m_kind))
        list->AddItem(cString(u"editor"), cString(c), 0, cString(c));
    // The entries were just rebuilt, so their ticks must be set again.
    TickCommands();
}

void cSceneEditor::Enter() {
    cGarden* garden = cGarden::Get();
    cGame* game = cGame::Get();
    if (garden != nullptr && game != nullptr && game->gui) {
        // The three windows are loaded together, so finding "editor" stands for all of them; later
        // calls reuse them.
        if (game->gui->FindWindow(cString(u"editor")) == nullptr) {
            garden->LoadWindow(cString(u"editor"), cString(u"{StaticPath}\\gui\\editor.lua"),
                               std::make_unique<cEditorToolbarWF>());
            garden->LoadWindow(cString(u"freeze"), cString(u"{StaticPath}\\gui\\editor_freeze.lua"),
                               std::make_unique<cFreezeWF>());
            garden->LoadWindow(cString(u"level_name"), cString(u"{StaticPath}\\gui\\editor_level_name.lua"),
                               std::make_unique<cLevelNameWF>());
        }
        // Over the scene's own windows, which stay.
        game->gui->ShowWindow(cString(u"editor"));
    }
    // Done on each entry, because the same toolbar serves scenes with different layouts. It must
    // follow the loading, as the lists are looked up by name.
    PlaceToolbar(m_kind);
    FillCommands();
    FillTopList(m_scene, m_kind);
}

void cSceneEditor::FillCategory(const cString& name) {
    // "second" names the palette itself and leads back to its top list.
    if (name == u"second") {
        FillTopList(m_scene, m_kind);
        return;
    }
    if (name == u"decor00" && m_kind == eEditorScene::Level) {
        m_scene.FillPaletteFromAtlas(name);
        return;
    }
    FillCategoryList(m_scene, m_kind, std::u16string(name.c_str()));
}

// A value other than 0 is the type mask of a tool to take up; 0 means the name is a command or a
// category. The name is a copy, so it stays valid while a list is refilled.
void cSceneEditor::OnCommand(int which, cString name, int index) {
    gui::PlaySample(u"click");
    const bool level = m_kind == eEditorScene::Level;
    cGarden* garden = cGarden::Get();
    if (which == static_cast<int>(OBJ_ROAD) && level) {
        // The entry "0" is the palette's second item: the tile is its name, never index - 1.
        cRoad* road = Road();
        // Order counts: the text is checked before it is converted, and the road before it is
        // used. A refused tile leaves the current tool and mode alone.
        if (!IsDigitText(name) || road == nullptr || !IsRoadTile(*road, std::atoi(name.ToUtf8()))) {
            Log(eLogColor::Warning, u"cSceneEditor::OnCommand", u"No road tile %s", name);
            return;
        }
        m_toolMask = OBJ_ROAD;
        m_toolName = name;
        // Taking a tile switches road mode on by itself, and entry 0, "_road", is ticked to match.
        m_roadMode = true;
        m_scene.ResetAllListItems(cString(u"second"));
        m_scene.SetListItemState(cString(u"second"), index, true);
        m_scene.SetListItemState(cString(u"first"), 0, true);
        return;
    }
    if (which != 0) {
        if (level) {
            // Any other tool ends road mode; otherwise OnButtonDown would treat the next press as
            // one for cells and never place the object.
            m_roadMode = false;
            m_scene.SetListItemState(cString(u"first"), 0, false);
        }
        m_toolMask = static_cast<uint32_t>(which);
        m_toolName = name;
        // Resetting all entries first leaves just the chosen one marked.
        m_scene.ResetAllListItems(cString(u"second"));
        m_scene.SetListItemState(cString(u"second"), index, true);
        return;
    }
    if (name == u"_road" && level) {
        m_roadMode = !m_roadMode;
    } else if (name == u"_info") {
        m_info = !m_info;
    } else if (name == u"_freeze") {
        // The locks concern picking objects, while road mode picks cells, so the command does
        // nothing there.
        if (!m_roadMode)
            ShowFreeze();
    } else if (name == u"_save") {
        AskToSave();
    } else if ((name == u"_prev" || name == u"_next") && level && garden) {
        // Stored before the switch, while the edited level is still the current one.
        garden->StoreLevel();
        name == u"_prev" ? garden->PrevLevel() : garden->NextLevel();
    } else if (name == u"level_add" && level && garden) {
        garden->StoreLevel();
        garden->AddLevel();
    } else if (name == u"level_del" && level && garden) {
        // Unlike its neighbours this does not store first, since the level is about to go.
        garden->DeleteLevel();
    } else if (name == u"level_up" && level && garden) {
        garden->MoveLevelUp();
    } else if (name == u"level_down" && level && garden) {
        garden->MoveLevelDown();
    } else {
        // Whatever matched no command is taken as a category name.
        FillCategory(name);
    }
    // Shows the toggles above at once; the tool branches returned earlier and set their own ticks.
    TickCommands();
}
