#pragma once
// cMapWidget: the map of levels ("map"), one map point per level over a picture of the country.
// It loads its objects from "{StaticPath}/level/map.lvx" (version u32, written as 2 and handed
// to every record; next object id u32; then type mask u32 and level record to the end), keeps
// each point's medal and selection in the profile's "map.dat" through the progress stream, and
// answers and raises the medals for the finish window.
//
// Medal states only rise (progress loading aside); UnlockLevels and a click leave at most one
// point selected. The hovered object is the object under the pointer as of the last fixed step;
// clearing the scene drops it and hides its hint. Main thread only.

#include "scenes/BaseWidget.h"
#include "scenes/DesignScene.h"

#include "game/SceneLinks.h"

#include <cstdint>

class cHintGDWF;
class cPoint;

class cMapWidget : public cDesignScene<cMapSceneLink> {
public:
    cMapWidget();
    ~cMapWidget() override;

    // cMapSceneLink
    // Also drops the hovered object (hiding its hint).
    void Clear() override;
    // Reads "map.lvx"; false, with the scene empty, when it cannot be read. A bad type mask or
    // record stops the reading but keeps what was read; the first level is opened either way.
    bool LoadLevel() override;
    // Empty, next object id 1, the first level opened.
    void NewLevel() override;
    // The level index of the first selected point (layer order, list order); 0 when none.
    int32_t GetSelectedLevel() override;
    // The medal state of the first point of that level; 0 when there is none.
    int32_t GetLevelMedal(uint32_t level) override;
    // Every point of the level whose medal is below takes it.
    void RaiseMedal(uint32_t level, int32_t medal) override;
    // Opens the levels below next (deselected) and next itself (selected); deselects the rest.
    void UnlockLevels(uint32_t next) override;

    // Writes the scene file (the editor's save) beside the old one and renames it over it;
    // false, the old file kept and the failure logged and shown, when it cannot be written.
    bool SaveLevel();
    void DrawGame() override;
    void TickGame() override;
    void OnEventGame(int kind, int value) override;
    // Whether at least count points hold gold (unsigned count).
    bool HasGoldMedals(uint32_t count);
    // The first point of level 0 (layer order, list order) is opened and selected when locked.
    void OpenFirstLevel();

    const cObject* GetHoveredObject() const override { return m_hovered.Get(); }

private:
    std::vector<cPoint*> Points();

    cHeldObject m_hovered{*this};
};
