/*
 * Runs the map on which a level is chosen, and keeps the player's medals on its points. Loading or
 * starting anew fills the scene and opens the first level; later calls raise medals, unlock levels
 * and ask which one is selected. Medal and selection live in the points themselves, so each of
 * these walks them again and matches by level index. Each step also moves the hint to the object
 * under the pointer, while a press selects a point.
 */
#include "scenes/MapWidget.h"

#include "world/Point.h"

#include "app/BaseWF.h"
#include "engine/base/Log.h"
#include "engine/base/Path.h"
#include "engine/core/Game.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/Window.h"
#include "engine/io/BitStream.h"
#include "engine/io/DataManager.h"
#include "engine/render/Render.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"
#include "game/Garden.h"
#include "game/HintWF.h"
#include "scenes/editor/SceneEditor.h"

#include <windows.h>

namespace {

constexpr int32_t kFileVersion = 2;

// Made on each use: the path macros expand when the path is made.
cPath MapFile() {
    return cPath(cString(u"{StaticPath}\\level\\map.lvx"));
}

cSpriteBatch* Batch() {
    cGarden* garden = cGarden::Get();
    return garden ? garden->GetSpriteBatch() : nullptr;
}

} // namespace

cMapWidget::cMapWidget() : cDesignScene(cString(u"map"), u"cMapWidget") {
    // A probe: the map's background halves usually load after the scene is made.
    ClampTextures({u"map00_t", u"map00_b"});
}

cMapWidget::~cMapWidget() = default;

// The list is built on each call and points at objects the scene owns, so it must not be kept
// across a Clear.
std::vector<cPoint*> cMapWidget::Points() {
    return ObjectsOf<cPoint>(OBJ_POINT);
}

void cMapWidget::Clear() {
    // The hint placed beside the hovered object goes; the hovered object lets go as the objects
    // are freed.
    if (m_hovered.Get() != nullptr) {
        // This has to precede the base clear, which empties m_hovered; afterwards nothing would
        // tell that a hint is showing.
        if (cHintGDWF* hint = HintWindow())
            hint->Hide();
    }
    cBaseWidget::Clear();
}

bool cMapWidget::LoadLevel() {
    if (!ReadSceneFile(MapFile(), u"cMapWidget::LoadLevel"))
        return false;
    OpenFirstLevel();
    return true;
}

bool cMapWidget::SaveLevel() {
    return WriteSceneFile(*this, kFileVersion, MapFile(), u"cMapWidget::SaveLevel");
}

void cMapWidget::NewLevel() {
    Clear();
    // Ids start over only after Clear has removed the objects that carried the old ones.
    m_nextId = 1;
    OpenFirstLevel();
}

void cMapWidget::OpenFirstLevel() {
    for (cPoint* point : Points()) {
        if (point->levelIndex != 0)
            continue;
        // A point that is already open or holds a medal keeps its state and selection. The search
        // ends at the first point of level 0 either way.
        if (point->medal == cPoint::kLocked) {
            point->medal = cPoint::kOpen;
            point->selected = true;
        }
        return;
    }
}

void cMapWidget::UnlockLevels(uint32_t next) {
    for (cPoint* point : Points()) {
        // With next = 3, locked points of levels 0 to 3 open, medals already won stay, and the
        // point of level 3 alone is selected. If no point has that index, none is selected.
        if (point->levelIndex <= next && point->medal == cPoint::kLocked)
            point->medal = cPoint::kOpen;
        point->selected = point->levelIndex == next;
    }
}

void cMapWidget::RaiseMedal(uint32_t level, int32_t medal) {
    for (cPoint* point : Points()) {
        // States are compared as numbers, so a poorer result on a replay leaves the better medal
        // in place.
        if (point->levelIndex == level && point->medal < medal)
            point->medal = medal;
    }
}

bool cMapWidget::HasGoldMedals(uint32_t count) {
    uint32_t gold = 0;
    for (const cPoint* point : Points())
        gold += point->medal == cPoint::kGold ? 1 : 0;
    return gold >= count;
}

int32_t cMapWidget::GetLevelMedal(uint32_t level) {
    for (const cPoint* point : Points()) {
        if (point->levelIndex == level)
            return point->medal;
    }
    return 0;
}

int32_t cMapWidget::GetSelectedLevel() {
    for (const cPoint* point : Points()) {
        if (point->selected)
            return static_cast<int32_t>(point->levelIndex);
    }
    // The same answer as for a selected level 0; a caller cannot tell the two apart.
    return 0;
}

void cMapWidget::DrawGame() {
    const bool drawn = DrawLayers(Batch(), [](cRender& render, int layer) {
        // Layer 1 is added onto the picture, so its black parts leave no trace. Layer 2 returns to
        // ordinary alpha blending, which holds for the layers after it.
        if (layer == 1) {
            render.SetBlend(D3DBLEND_ONE, D3DBLEND_ONE);
            render.SetAlphaTest(0, 0);
        } else if (layer == 2) {
            render.SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        }
    });
    cRender* render = GetRender();
    if (drawn && render != nullptr) {
        render->SetBlend(0, 0);
        render->SetAlphaTest(0, 0);
    }
}

void cMapWidget::TickGame() {
    const vec2 pointer = PointerPos();
    cObject* candidate = nullptr;
    UpdateLayers([&](cObject* object) {
        if (object->HitTest(pointer))
            candidate = object;
    });
    // Still the same object, or still none: returning here keeps the sound and the hint from
    // starting again on each step.
    if (candidate == m_hovered.Get())
        return;
    cHintGDWF* hint = HintWindow();
    if (m_hovered.Get() != nullptr && hint != nullptr)
        hint->Hide();
    m_hovered.Set(candidate);
    if (candidate != nullptr) {
        gui::PlaySample(u"mouse_in");
        if (hint != nullptr)
            hint->Show(candidate->GetHint(), candidate, false);
    }
}

void cMapWidget::OnEventGame(int kind, int value) {
    if (kind == oxa::seKeyDown) {
        // Keys click the map window's own controls, so keyboard and mouse lead to the same action.
        if (value == 13 || value == 32)
            ClickWindowControl(cString(u"map"), cString(u"play"));
        else if (value == VK_ESCAPE)
            ClickWindowControl(cString(u"map"), cString(u"back"));
        return;
    }
    if (kind != oxa::seButtonDown)
        return;
    const vec2 pointer = PointerPos();
    cObject* hit = nullptr;
    // Searched from the highest layer down, stopping at the first hit.
    for (int layer = kObjectLayers - 1; layer >= 0 && hit == nullptr; --layer) {
        for (cObject* object : m_layers[static_cast<size_t>(layer)]) {
            if (object->HitTest(pointer)) {
                hit = object;
                break;
            }
        }
    }
    // An object of another kind lying above a point takes the press; the selection then stays as
    // it was.
    auto* chosen = hit != nullptr && hit->IsKindOf(OBJ_POINT) ? dynamic_cast<cPoint*>(hit) : nullptr;
    if (chosen == nullptr)
        return;
    for (cPoint* point : Points())
        point->selected = false;
    chosen->selected = true;
    gui::PlaySample(u"click");
}
