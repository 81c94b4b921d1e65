#pragma once
// cPoint (type mask 0x200): a level's point on the map of levels. It shows its level's medal
// state, a highlighted look while the map scene hovers it, and an animated badge 20 design units
// above the selected point. A locked point plays no look (its bounds stay empty, so neither the
// pointer nor a click finds it) but is drawn with the locked picture, so the map shows every
// level. The map scene reads and writes the
// level index, medal state and selection directly.
//
// Level record: the common record, then the level index (u32). Progress record: medal state
// (u32), selected (u8, any non-zero byte selects).

#include "world/Object.h"

// A map point is shown from its creation on.
enum class ePointState : int { New = 0, Shown = 2 };

class cPoint : public cObject {
public:
    // Medal states.
    enum eMedal : int { kLocked = 0, kOpen = 1, kBronze = 2, kSilver = 3, kGold = 4 };

    explicit cPoint(cObjectHost* owner);
    ~cPoint() override;

    // Advances the badge and plays the look of the medal state, restarted every step.
    void Update() override;
    // The look (the locked picture for a locked point), then the badge over a selected point; the
    // level index in editor mode.
    void Draw() override;
    uint32_t GetTypeMask() const override { return OBJ_POINT; }
    // Takes the badge, the medal looks and the locked picture from the extended atlas entries
    // "map04_current", "map03_*" and "map03_locked"; plays "none" until the first update.
    void SetKind(const cString& kind) override;
    // A short stream leaves the level index as it was and answers false.
    bool Load(cBitStream& stream, int version) override;
    bool Save(cBitStream& stream) const override;
    bool LoadProgress(cBitStream& stream, int version) override;
    bool SaveProgress(cBitStream& stream) const override;
    // Inside the bounds in every state (a locked point has empty bounds).
    bool HitTest(const vec2& point) const override;
    // "LevelNumber" and the level's number counted from 1.
    cString GetHint() const override;

    uint32_t levelIndex = 0;
    int medal = kLocked;
    bool selected = false;

    const SpriteInfo& GetBadge() const { return m_badge; }
    const SpriteInfo& GetLockedLook() const { return m_locked; }
    const cFrameStepper& GetBadgeStepper() const { return m_badgeStepper; }

private:
    SpriteInfo m_badge;
    SpriteInfo m_locked;
    cFrameStepper m_badgeStepper;
};
