#include "scenes/editor/SceneEditor.h"

#include "scenes/AchieveWidget.h"
#include "scenes/LevelWidget.h"
#include "scenes/MapWidget.h"
#include "scenes/editor/EditorWindows.h"

#include "world/Geometry.h"
#include "world/Point.h"
#include "world/Road.h"

#include "app/BaseWF.h"
#include "engine/base/Log.h"
#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiDraw.h"
#include "engine/io/FileReplace.h"
#include "engine/render/Font.h"
#include "engine/render/Render.h"
#include "game/GameControls.h"
#include "game/Garden.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint32_t kCategory = 0;

struct PaletteEntry {
    const char16_t* atlas; // empty: the extended sprites
    const char16_t* sprite;
    uint32_t mask;
    const char16_t* name;
};

struct Category {
    const char16_t* name;
    std::vector<PaletteEntry> items;
};

// A ";atlas;sprite" kind draws from that atlas; ";;sprite" from the decor's own.
PaletteEntry Decor(const char16_t* kind) {
    return PaletteEntry{nullptr, nullptr, OBJ_DECOR, kind};
}

PaletteEntry Kind(uint32_t mask, const char16_t* name, const char16_t* sprite = nullptr,
                  const char16_t* atlas = u"") {
    return PaletteEntry{atlas, sprite ? sprite : name, mask, name};
}

// The atlases our level objects draw from (an entry without one looks among the extended
// sprites, where our art keeps only the map's and the garden's).
constexpr const char16_t* kBarriers = u"bar00";
constexpr const char16_t* kBuildings = u"build00";
constexpr const char16_t* kIcons = u"icon00";

const std::vector<PaletteEntry>& Water() {
    static const std::vector<PaletteEntry> water{Decor(u";underwater;base"), Decor(u";caustic;base"),
                                                 Decor(u";river00;base"), Decor(u";river01;base0"),
                                                 Decor(u";river01;base1")};
    return water;
}

std::vector<PaletteEntry> Numbered(uint32_t mask, const char16_t* prefix, int first, int last,
                                   const char16_t* spritePrefix, const char* format) {
    std::vector<PaletteEntry> out;
    static std::vector<std::u16string> names; // the entries point into these for the program's life
    names.reserve(names.size() + 64);
    for (int i = first; i <= last; ++i) {
        char digits[8];
        std::snprintf(digits, sizeof digits, format, i);
        std::u16string n(prefix), s(spritePrefix ? spritePrefix : prefix);
        for (const char* c = digits; *c; ++c) {
            n.push_back(static_cast<char16_t>(*c));
            s.push_back(static_cast<char16_t>(*c));
        }
        names.push_back(n);
        const char16_t* name = names.back().c_str();
        names.push_back(s);
        const char16_t* sprite = names.back().c_str();
        if (mask == OBJ_DECOR)
            out.push_back(Decor(name));
        else
            out.push_back(PaletteEntry{mask == OBJ_ROAD ? u"editor" : u"", sprite, mask, name});
    }
    return out;
}

const std::vector<Category>& LevelCategories() {
    static const std::vector<Category> categories = [] {
        std::vector<Category> c;
        c.push_back({u"level",
                     {Kind(0, u"level_add", nullptr, u"editor"), Kind(0, u"level_del", nullptr, u"editor"),
                      Kind(0, u"level_up", nullptr, u"editor"), Kind(0, u"level_down", nullptr, u"editor")}});
        c.push_back({u"road", Numbered(OBJ_ROAD, u"", 0, 8, u"road", "%i")});
        c.push_back(
            {u"barrier",
             {Kind(OBJ_BARRIER, u"tree00", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"stone00", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"stone_big00", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"bridge_wood00", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"bridge_wood01", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"bridge_auto00", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"bridge_auto01", nullptr, kBarriers),
              Kind(OBJ_BARRIER_DYN, u"avalanche00", u"avalanche00", u"bar01"),
              Kind(OBJ_BARRIER, u"road00_br", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"road15_br", u"road00_br", kBarriers),
              Kind(OBJ_BARRIER, u"road30_br", u"road00_br", kBarriers),
              Kind(OBJ_BARRIER, u"road01_br", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"new_road00_br", nullptr, kBarriers),
              Kind(OBJ_BARRIER, u"new_road01_br", nullptr, kBarriers),
              Kind(OBJ_MEDIC_ITEM, u"worker", u"worker_sick"), Kind(OBJ_MEDIC_ITEM, u"person", u"man_sick"),
              Kind(OBJ_MEDIC_ITEM, u"person1", u"woman_sick")}});
        c.push_back({u"build",
                     {Kind(OBJ_BUILD, u"house00", nullptr, kBuildings), Decor(u";build00;house00_sh"),
                      Kind(OBJ_BUILD, u"burger00", nullptr, kBuildings), Decor(u";build00;burger00_sh"),
                      Kind(OBJ_BUILD, u"sawmill00", nullptr, kBuildings), Decor(u";build00;sawmill00_sh"),
                      Kind(OBJ_BUILD, u"tower00", nullptr, kBuildings), Kind(OBJ_DECOR, u"tower00_sh"),
                      Kind(OBJ_HOSPITAL, u"hospital00"), Decor(u";;hospital00_sh")}});
        c.push_back(
            {u"item",
             {Kind(OBJ_ITEM, u"dynamite", nullptr, kIcons), Kind(OBJ_ITEM, u"food", nullptr, kIcons),
              Kind(OBJ_ITEM, u"wood", nullptr, kIcons), Kind(OBJ_ITEM, u"money", nullptr, kIcons),
              Kind(OBJ_ITEM, u"gas", nullptr, kIcons), Kind(OBJ_ITEM, u"picture", u"diamond0", kIcons)}});
        c.push_back(
            {u"worker",
             {Kind(OBJ_WORKER, u"in_base"), Kind(OBJ_WORKER, u"in_barrier"), Kind(OBJ_WORKER, u"hidden"),
              Kind(OBJ_MEDIC, u"in_base"), Kind(OBJ_MEDIC, u"in_barrier")}});
        c.push_back(
            {u"machines",
             {Kind(OBJ_HELIPORT, u"heliport"), Kind(OBJ_HELICOPTER, u"helicopter"),
              Kind(OBJ_HELICOPTER_ITEM, u"fire_tree"), Kind(OBJ_HELICOPTER_ITEM, u"person"),
              Kind(OBJ_HELICOPTER_ITEM, u"person1"), Kind(OBJ_PERSON, u"heliport"), Kind(OBJ_BOAT, u"boat"),
              Kind(OBJ_SEAPORT, u"seaport"), Kind(OBJ_BOAT_ITEM, u"person"), Kind(OBJ_BOAT_ITEM, u"person1"),
              Kind(OBJ_PERSON, u"seaport"), Kind(OBJ_BOAT_NODE, u"1"), Kind(OBJ_BOAT_NODE, u"2"),
              Kind(OBJ_BOAT_ITEM, u"wood"), Kind(OBJ_BOAT_ITEM, u"fish")}});
        c.push_back({u"decor00", {}}); // filled from its atlas
        c.push_back({u"plant", Numbered(OBJ_DECOR, u";;new_tree0", 0, 7, nullptr, "%i")});
        c.back().items.push_back(Decor(u";;snowman"));
        c.push_back({u"water", Water()});
        c.push_back({u"keybuild", {Kind(OBJ_TUNNEL_BUILD, u"tunnelbuild00")}});
        c.push_back(
            {u"bonuses",
             {Kind(OBJ_ITEM, u"bonus_run", nullptr, kIcons), Kind(OBJ_ITEM, u"bonus_food", nullptr, kIcons),
              Kind(OBJ_ITEM, u"bonus_wood", nullptr, kIcons),
              Kind(OBJ_ITEM, u"bonus_money", u"bonus_gold", kIcons),
              Kind(OBJ_ITEM, u"bonus_helicopter", nullptr, kIcons),
              Kind(OBJ_ITEM, u"bonus_boat", nullptr, kIcons)}});
        return c;
    }();
    return categories;
}

const std::vector<Category>& MapCategories() {
    static const std::vector<Category> categories = [] {
        std::vector<Category> c;
        c.push_back({u"background", {Decor(u";;map_base0"), Decor(u";;map_base2")}});
        c.push_back({u"decor00", Numbered(OBJ_DECOR, u";;map_tree", 0, 15, nullptr, "%02i")});
        c.push_back({u"water", Water()});
        c.back().items.push_back(Kind(OBJ_DECOR_EX, u"fish"));
        return c;
    }();
    return categories;
}

const std::vector<Category>& GardenCategories() {
    static const std::vector<Category> categories = [] {
        std::vector<Category> c;
        c.push_back({u"decor00", {Decor(u";;ach_cloud"), Decor(u";;ach_base0"), Decor(u";;ach_base2")}});
        for (const PaletteEntry& e : Numbered(OBJ_DECOR, u";;ach_tree0", 1, 8, nullptr, "%i"))
            c.back().items.push_back(e);
        c.push_back({u"achieve00", Numbered(OBJ_ACHIEVE, u"", 0, 20, u"achieve030_", "%03i")});
        return c;
    }();
    return categories;
}

const std::vector<Category>& CategoriesOf(eEditorScene kind) {
    return kind == eEditorScene::Level ? LevelCategories()
           : kind == eEditorScene::Map ? MapCategories()
                                       : GardenCategories();
}

// The picture of an entry: a ";atlas;sprite" kind shows that sprite.
void AddEntry(cBaseWidget& scene, const PaletteEntry& e) {
    if (e.atlas == nullptr) {
        const std::u16string kind(e.name);
        const size_t second = kind.find(u';', 1);
        const std::u16string atlas = second == std::u16string::npos ? u"" : kind.substr(1, second - 1);
        const std::u16string sprite = second == std::u16string::npos ? kind : kind.substr(second + 1);
        scene.AddPaletteItem(cString(atlas.c_str()), cString(sprite.c_str()), e.mask, cString(e.name));
        return;
    }
    scene.AddPaletteItem(cString(e.atlas), cString(e.sprite), e.mask, cString(e.name));
}

void FillTopList(cBaseWidget& scene, eEditorScene kind) {
    scene.ClearPalette();
    if (kind == eEditorScene::Map)
        scene.AddPaletteItem(cString(u""), cString(u"map03_start"), OBJ_POINT, cString(u"def"));
    for (const Category& c : CategoriesOf(kind)) {
        scene.AddPaletteItem(cString(u"editor"), cString(c.name), kCategory, cString(c.name));
        if (kind == eEditorScene::Level && std::u16string(c.name) == u"machines")
            scene.AddPaletteItem(cString(u"editor"), cString(u"node"), OBJ_NODE, cString(u""));
    }
}

// Over the scene and its windows, which stay (the game object's rules would close them, the
// toolbar too); a window that was never built is not asked for.
oxa::cWindow* BuiltWindow(const char16_t* name) {
    const cGame* game = cGame::Get();
    return game != nullptr && game->gui ? game->gui->FindWindow(cString(name)) : nullptr;
}

// Shown, or asked to close when it is shown already.
void ToggleDialog(const char16_t* name) {
    const cGame* game = cGame::Get();
    if (BuiltWindow(name) == nullptr)
        return;
    if (game->gui->IsWindowShown(cString(name)))
        game->gui->CloseWindow(cString(name));
    else
        game->gui->ShowWindow(cString(name));
}

// The level's panel and goals take the top of the screen, the map's and the garden's buttons
// the bottom: the toolbar goes where the scene leaves room, commands beside the palette.
void PlaceToolbar(eEditorScene kind) {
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

cSceneEditor::cSceneEditor(cBaseWidget& scene)
    : cRemovalWatcher(scene), m_scene(scene),
      m_kind(dynamic_cast<cLevelWidget*>(&scene) ? eEditorScene::Level
             : dynamic_cast<cMapWidget*>(&scene) ? eEditorScene::Map
                                                 : eEditorScene::Garden) {}

cRoad* cSceneEditor::Road() const {
    auto* level = dynamic_cast<cLevelWidget*>(&m_scene);
    return level ? level->GetRoad() : nullptr;
}

bool cSceneEditor::IsPickable(const cObject& object) const {
    const int layer = object.GetLayer();
    if (layer < 0 || layer >= kObjectLayers || m_scene.IsLayerPickLocked(layer))
        return false;
    if (object.IsKindOf(OBJ_ROAD))
        return false;
    return m_scene.GetEditorLockMask() == 0 || !object.IsKindOf(m_scene.GetEditorLockMask());
}

namespace {

bool StrictlyInside(const QuadRect& r, const vec2& p) {
    return p.x > r.x && p.x < r.x + r.w && p.y > r.y && p.y < r.y + r.h;
}

} // namespace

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
    // The game's windows close every other window when they open; the toolbar comes back.
    if (cGame* game = cGame::Get(); game != nullptr && game->gui) {
        if (game->gui->FindWindow(cString(u"editor")) != nullptr &&
            !game->gui->IsWindowShown(cString(u"editor")))
            game->gui->ShowWindow(cString(u"editor"));
    }
    // A copy per layer: an object's step may move it to another layer.
    for (int l = 0; l < kObjectLayers; ++l) {
        const std::vector<cObject*> layer = m_scene.GetLayer(l);
        for (cObject* o : layer)
            o->Update();
    }
}

void cSceneEditor::OnObjectRemoved(cObject* object) {
    m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), object), m_selection.end());
}

void cSceneEditor::OnObjectsFreed() {
    m_selection.clear();
    m_cells.clear();
    if (m_kind != eEditorScene::Level)
        m_pasteOffset = vec2{};
}

bool cSceneEditor::IsRoadTile(const cRoad& road, int32_t tile) {
    return tile >= 0 && tile < road.GetFrameCount();
}

void cSceneEditor::DropTool() {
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
    if (m_toolMask == OBJ_POINT) {
        std::vector<cObject*> points;
        m_scene.FindObjects(points, OBJ_POINT, -1);
        for (const cObject* p : points)
            nextLevel = std::max(nextLevel, static_cast<const cPoint*>(p)->levelIndex + 1);
    }
    cObject* made = m_scene.CreateObject(m_toolMask);
    if (made == nullptr)
        return;
    made->SetId(static_cast<uint32_t>(m_scene.GetNextObjectId()));
    m_scene.SetNextObjectId(m_scene.GetNextObjectId() + 1);
    made->SetKind(m_toolName);
    made->SetPos(pointer);
    if (m_toolMask == OBJ_POINT)
        static_cast<cPoint*>(made)->levelIndex = nextLevel;
    m_selection.push_back(made);
}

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
            m_cells.assign(1, road->AddCell(tile, pointer, 0.0f));
            m_dragging = true;
        } else if (road->IsPointInCells(m_cells, pointer) || road->PickCell(m_cells, pointer) > 0) {
            m_dragging = true;
        } else {
            m_band = true;
            m_bandRect = QuadRect{pointer.x, pointer.y, 0.0f, 0.0f};
        }
        return;
    }
    if (m_toolMask != 0 && m_toolMask != OBJ_ROAD) {
        PlaceObject(pointer);
        m_dragging = true;
        return;
    }
    if (IsPointOverAny(m_selection, pointer)) {
        m_dragging = true;
        return;
    }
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
            m_last = pointer;
            break;
        case oxa::seMouseMove:
            if (m_band) {
                m_bandRect.w = pointer.x - m_bandRect.x;
                m_bandRect.h = pointer.y - m_bandRect.y;
            } else if (m_dragging) {
                MoveSelection(pointer - m_last);
            }
            m_last = pointer;
            break;
        case oxa::seButtonUp:
            if (m_band) {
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
        road->SetLayer(layer);
        return;
    }
    for (cObject* o : m_selection) {
        if (!o->IsKindOf(OBJ_WORKER))
            o->SetLayer(layer);
    }
}

void cSceneEditor::OnKey(int key, bool ctrl) {
    cGarden* garden = cGarden::Get();
    cRoad* road = Road();
    const bool level = m_kind == eEditorScene::Level;
    const bool cells = m_roadMode && road != nullptr;
    const float step = ctrl ? 10.0f : 1.0f;
    switch (key) {
        case 27:
            if (garden)
                garden->ShowWindow(cString(u"escape"), 2);
            return;
        case 37:
        case 39:
            MoveSelection(vec2{key == 37 ? -step : step, 0.0f});
            return;
        case 38:
        case 40:
            MoveSelection(vec2{0.0f, key == 38 ? step : -step});
            return;
        case 46:
            if (cells) {
                road->RemoveCells(m_cells);
            } else {
                const std::vector<cObject*> doomed = m_selection;
                for (cObject* o : doomed)
                    m_scene.SafeDelete(o);
            }
            // The later cells' indexes moved with the removal.
            m_selection.clear();
            m_cells.clear();
            return;
        case 65:
            if (ctrl && level)
                PickInRect(m_selection, QuadRect{0.0f, 0.0f, 0.0f, 0.0f});
            return;
        case 67:
            if (ctrl) {
                if (cells)
                    road->CopyCells(m_roadClipboard, m_cells);
                else
                    Copy();
            }
            return;
        case 68:
            OnCommand(0, cString(u"_info"), 0);
            return;
        case 70:
            OnCommand(0, cString(u"_freeze"), 0);
            return;
        case 77:
            if (!cells) {
                for (cObject* o : m_selection)
                    o->Mirror() = !o->Mirror();
            }
            return;
        case 78:
            if (level)
                ToggleDialog(u"level_name");
            return;
        case 82:
            if (level)
                OnCommand(0, cString(u"_road"), 0);
            return;
        case 83:
            if (ctrl)
                OnCommand(0, cString(u"_save"), 0);
            return;
        case 86:
            if (ctrl) {
                if (cells)
                    road->PasteCells(m_roadClipboard, m_cells);
                else
                    Paste();
            }
            return;
        case 187:
        case 189:
            if (cells) {
                key == 187 ? m_scene.MoveToTop(road) : m_scene.MoveToBottom(road);
            } else {
                for (cObject* o : m_selection)
                    key == 187 ? m_scene.MoveToTop(o) : m_scene.MoveToBottom(o);
            }
            return;
        case 188:
            TurnSelection(ctrl ? kRightTurn : kFineTurn);
            return;
        case 190:
            TurnSelection(ctrl ? -kRightTurn : -kFineTurn);
            return;
        default:
            break;
    }
    if (key >= 48 && key <= 57) {
        const int digit = key - 48;
        if (ctrl && level && digit <= 4) {
            for (cObject* o : m_selection)
                o->SetEditorFlags(digit == 0 ? 0u : o->GetEditorFlags() | (1u << (digit - 1)));
            return;
        }
        SetSelectionLayer(digit);
    }
}

void cSceneEditor::Copy() {
    m_clipboard.Clear();
    for (const cObject* o : m_selection) {
        m_clipboard.WriteInt(static_cast<int32_t>(o->GetTypeMask()));
        o->Save(m_clipboard);
    }
    m_pasteOffset = vec2{10.0f, 10.0f};
}

void cSceneEditor::Paste() {
    m_selection.clear();
    cBitStream in;
    in.SetData(m_clipboard.Data(), m_clipboard.SizeBytes());
    while (in.ReadPosition() < in.SizeBits()) {
        cObject* made = m_scene.CreateObject(static_cast<uint32_t>(in.ReadInt()));
        if (made == nullptr)
            break;
        const bool read = made->Load(in, cLevelWidget::kFileVersion);
        made->SetId(static_cast<uint32_t>(m_scene.GetNextObjectId()));
        m_scene.SetNextObjectId(m_scene.GetNextObjectId() + 1);
        made->MoveBy(m_pasteOffset);
        m_selection.push_back(made);
        if (!read)
            break;
    }
    m_pasteOffset = m_pasteOffset + vec2{10.0f, 10.0f};
}

void cSceneEditor::ShowFreeze() {
    m_selection.clear();
    ToggleDialog(u"freeze");
}

void cSceneEditor::TickCommands() {
    if (m_kind == eEditorScene::Level) {
        m_scene.SetListItemState(cString(u"first"), 0, m_roadMode);
        m_scene.SetListItemState(cString(u"first"), 1, m_info);
    } else {
        m_scene.SetListItemState(cString(u"first"), 0, m_info);
    }
}

void cSceneEditor::FillCommands() {
    std::vector<const char16_t*> commands{u"_info", u"_freeze", u"_save"};
    if (m_kind == eEditorScene::Level)
        commands = {u"_road", u"_info", u"_freeze", u"_save", u"_prev", u"_next"};
    auto* list = dynamic_cast<cEditorToolbarCtrl*>(FindControl(cString(u"editor"), cString(u"first")));
    if (list == nullptr)
        return;
    list->Clear();
    for (const char16_t* c : commands)
        list->AddItem(cString(u"editor"), cString(c), 0, cString(c));
    TickCommands();
}

void cSceneEditor::Enter() {
    cGarden* garden = cGarden::Get();
    cGame* game = cGame::Get();
    if (garden != nullptr && game != nullptr && game->gui) {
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
    PlaceToolbar(m_kind);
    FillCommands();
    FillTopList(m_scene, m_kind);
}

void cSceneEditor::FillCategory(const cString& name) {
    if (name == u"second") {
        FillTopList(m_scene, m_kind);
        return;
    }
    if (name == u"decor00" && m_kind == eEditorScene::Level) {
        m_scene.FillPaletteFromAtlas(name);
        return;
    }
    for (const Category& c : CategoriesOf(m_kind)) {
        if (!(name == c.name))
            continue;
        m_scene.ClearPalette();
        m_scene.AddPaletteItem(cString(u"editor"), cString(u"back"), kCategory, cString(u"second"));
        for (const PaletteEntry& e : c.items)
            AddEntry(m_scene, e);
        return;
    }
}

void cSceneEditor::OnCommand(int which, cString name, int index) {
    gui::PlaySample(u"click");
    const bool level = m_kind == eEditorScene::Level;
    cGarden* garden = cGarden::Get();
    if (which == static_cast<int>(OBJ_ROAD) && level) {
        // The entry "0" is the palette's second item: the tile is its name, never index - 1.
        cRoad* road = Road();
        if (!IsDigitText(name) || road == nullptr || !IsRoadTile(*road, std::atoi(name.ToUtf8()))) {
            Log(eLogColor::Warning, u"cSceneEditor::OnCommand", u"No road tile %s", name);
            return;
        }
        m_toolMask = OBJ_ROAD;
        m_toolName = name;
        m_roadMode = true;
        m_scene.ResetAllListItems(cString(u"second"));
        m_scene.SetListItemState(cString(u"second"), index, true);
        m_scene.SetListItemState(cString(u"first"), 0, true);
        return;
    }
    if (which != 0) {
        if (level) {
            m_roadMode = false;
            m_scene.SetListItemState(cString(u"first"), 0, false);
        }
        m_toolMask = static_cast<uint32_t>(which);
        m_toolName = name;
        m_scene.ResetAllListItems(cString(u"second"));
        m_scene.SetListItemState(cString(u"second"), index, true);
        return;
    }
    if (name == u"_road" && level) {
        m_roadMode = !m_roadMode;
    } else if (name == u"_info") {
        m_info = !m_info;
    } else if (name == u"_freeze") {
        if (!m_roadMode)
            ShowFreeze();
    } else if (name == u"_save") {
        Save();
    } else if ((name == u"_prev" || name == u"_next") && level && garden) {
        garden->StoreLevel();
        name == u"_prev" ? garden->PrevLevel() : garden->NextLevel();
    } else if (name == u"level_add" && level && garden) {
        garden->StoreLevel();
        garden->AddLevel();
    } else if (name == u"level_del" && level && garden) {
        garden->DeleteLevel();
    } else if (name == u"level_up" && level && garden) {
        garden->MoveLevelUp();
    } else if (name == u"level_down" && level && garden) {
        garden->MoveLevelDown();
    } else {
        FillCategory(name);
    }
    TickCommands();
}

bool cSceneEditor::Save() {
    if (m_kind == eEditorScene::Map)
        return static_cast<cMapWidget&>(m_scene).SaveLevel();
    if (m_kind == eEditorScene::Garden)
        return static_cast<cAchieveWidget&>(m_scene).SaveLevel();
    cGarden* garden = cGarden::Get();
    if (garden == nullptr)
        return false;
    // Without a buffer the level would not be stored, and an empty set "saved".
    if (garden->GetLevelCount() == 0) {
        ReportSaveFailure(u"cSceneEditor::Save", cString(u"the level has no level buffer"));
        return false;
    }
    garden->StoreLevel();
    if (garden->SaveLevels())
        return true;
    ReportSaveFailure(u"cSceneEditor::Save", cString(u"the level files"));
    return false;
}

void cSceneEditor::Draw() {
    cGarden* garden = cGarden::Get();
    cSpriteBatch* batch = garden ? garden->GetSpriteBatch() : nullptr;
    cRender* render = GetRender();
    if (batch == nullptr || render == nullptr)
        return;
    batch->SetRunCount(0);
    DrawQuad(*batch, TextureHandle{}, {0.0f, 0.0f, 1024.0f, 768.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, 0xFF000000u);
    batch->Flush();
    const bool garden9 = m_kind == eEditorScene::Garden;
    for (int l = garden9 ? 1 : 0; l < kObjectLayers; ++l) {
        if (l == 1 && !garden9)
            render->SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
        else if (l >= 1)
            render->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        batch->SetRunCount(0);
        for (cObject* o : m_scene.GetLayer(l))
            o->Draw();
        batch->Flush();
    }
    render->SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    if (m_info) {
        batch->SetRunCount(0);
        for (cObject* o : m_selection)
            o->DrawEditorOverlay();
        if (cRoad* road = Road(); road != nullptr && m_roadMode)
            road->DrawEditorOverlay();
        batch->Flush();
        if (FontHandle font = FindFont(cString(u"a_fontsystem14"))) {
            const cRender::FrameStats& stats = render->GetLastFrameStats();
            const cGame* game = cGame::Get();
            batch->SetRunCount(0);
            DrawPlainText(*batch, font.get(),
                          FormatString(u"fps: %i, dips: %i, poly: %i", game ? game->fps : 0, stats.drawCalls,
                                       stats.triangles),
                          10.0f, 745.0f, 0xFFFFFFFFu);
            batch->Flush();
        }
    }
    if (m_band) {
        batch->SetRunCount(0);
        DrawQuad(*batch, TextureHandle{}, m_bandRect, {0.0f, 0.0f, 1.0f, 1.0f}, kBandColour);
        batch->Flush();
    }
    render->SetBlend(0, 0);
    render->SetAlphaTest(0, 0);
}

void ReportSaveFailure(const char16_t* sender, const cString& what) {
    const cString text = FormatString(u"Not saved: %s. The old files are kept.", what);
    Log(eLogColor::Warning, sender, u"%s", text);
    if (cGarden* garden = cGarden::Get())
        garden->ShowMessageBox(eMessageIcon::Error, eMessageButtons::Ok, text, cString(u"editor_save"));
}

bool WriteSceneFile(const cBaseWidget& scene, int32_t version, const cPath& file, const char16_t* sender) {
    cBitStream stream;
    stream.WriteInt(version);
    stream.WriteInt(scene.GetNextObjectId());
    for (int l = 0; l < kObjectLayers; ++l) {
        for (const cObject* o : scene.GetLayer(l)) {
            stream.WriteInt(static_cast<int32_t>(o->GetTypeMask()));
            o->Save(stream);
        }
    }
    if (ReplaceFile(file, stream.Data(), stream.SizeBytes()) == 0)
        return true;
    ReportSaveFailure(sender, file.GetFull());
    return false;
}
