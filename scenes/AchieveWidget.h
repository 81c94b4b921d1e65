#pragma once
// cAchieveWidget: the achievements garden ("achieve"), whose items (cAchieve) the player buys
// with the bank, and the backdrop of the main menu (menu mode: no hover, no highlight, no lesson,
// but a click still buys). It loads its objects from "{StaticPath}/level/achieve.lvx" (the
// framing of "map.lvx": version u32, next object id u32, then type mask u32 and level record to
// the end), every item unbought; the profile's "achieve.dat" keeps the purchase states through
// the progress stream. It also holds the rules of the player's achievements, each award paying
// 5000 into the bank and announced in the level.
//
// The bank is compared signed throughout: a negative bank (a damaged "player.dat") buys nothing.
// The hovered item is the last unbought item under the pointer as of the last fixed step;
// clearing the scene drops it and hides a hint shown for any of its objects. Main thread only.

#include "scenes/BaseWidget.h"
#include "scenes/DesignScene.h"

#include "game/SceneLinks.h"

#include "app/TextureInfo.h"
#include "engine/base/Animation.h"

#include <cstdint>
#include <vector>

class cAchieve;
class cHintGDWF;

class cAchieveWidget : public cDesignScene<cAchieveSceneLink> {
public:
    // Menu mode, the highlight sprite "highlight" / "highlight_rc", the garden's textures clamped.
    cAchieveWidget();
    ~cAchieveWidget() override;

    // oxa::cWidget
    // Tints the unbought items (opaque while the intro is pending, else clear), finds the
    // hovered item outside menu mode and starts the swirl.
    void OnFocus() override;
    // Empties every particle pool.
    void OnUnfocus() override;

    // cAchieveSceneLink
    // Also drops the hovered item and hides a hint shown for one of the scene's objects.
    void Clear() override;
    // Reads "achieve.lvx"; false, with the scene empty, when it cannot be read. A bad type mask
    // or record stops the reading but keeps what was read.
    bool LoadLevel() override;
    // Empty, next object id 1.
    void NewLevel() override;
    void SetMenuMode(bool menu) override { m_menuMode = menu; }
    // The lowest-numbered achievement whose flag is clear and whose rule holds (counters
    // compared signed), or 0.
    int32_t CheckAchievements() override;
    // Sets flag n, announces "Achieve%03if" of n - 1 in the level and pays 5000; nothing for 0,
    // a number outside 1..30 or a flag already set.
    void AwardAchievement(int32_t achievement) override;
    // Whether some unbought item's price is covered by the bank.
    bool CanBuyItem() override;
    // Items bought or fading in over all items; 0 without items.
    float GetGardenProgress() override;

    // Writes the scene file (the editor's save) beside the old one and renames it over it;
    // false, the old file kept and the failure logged and shown, when it cannot be written.
    bool SaveLevel();
    void DrawGame() override;
    void TickGame() override;
    void OnEventGame(int kind, int value) override;

    const cObject* GetHoveredObject() const override { return m_hovered.Get(); }
    bool IsMenuMode() const { return m_menuMode; }
    float GetPhase() const { return m_phase; }

protected:
    // The lesson balloon: "TrainAchieve" at the point with the offset and flips, the window
    // "train" shown; and closed again when it is shown.
    virtual void ShowLesson(const cString& text, const vec2& point, float offset, uint32_t flips);
    virtual void CloseLesson();

private:
    std::vector<cAchieve*> Items();
    // The item the lesson points at: the first unbought one that the bank covers.
    cAchieve* FirstAffordable();
    void StepLesson();

    cHeldObject m_hovered{*this};
    SpriteInfo m_highlight;
    float m_phase = 0.0f;
    bool m_menuMode = true;
    cTween m_lessonTimer;
};
