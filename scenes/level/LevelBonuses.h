#pragma once
// cLevelBonuses: the six bonuses that items give ("bonus_run", "bonus_food", "bonus_wood",
// "bonus_money", "bonus_helicopter", "bonus_boat": kinds 1 to 6). A worker that reaches a bonus
// item starts its bonus: a 30 s timer of that kind (a second collection restarts it), the
// start sound and the kind's effect, a burst at the item, one of the level panel's three bonus
// indicators, a flyer from the item to that indicator and, when it lands 2 s later, the sound
// "good". The food, wood and money bonuses make their buildings produce half their profit again
// at 2.5, 5 and 7.5 s of every production cycle (2.5 times the profit a cycle); the run bonus
// speeds the walking units, the helicopter and boat bonuses their vehicles (they ask
// cLevelWidget::IsBonusActive). Owned by the level scene; holds no object across steps.

#include "world/GameCodes.h"

#include "app/Vec2.h"
#include "engine/base/Animation.h"
#include "engine/base/String.h"

#include <cstdint>
#include <vector>

class cLevelWidget;
class cObject;

class cLevelBonuses {
public:
    static constexpr float kSeconds = 30.0f; // a bonus runs this long
    static constexpr float kFlight = 2.0f;   // the flyer's time to its indicator
    static constexpr int kIndicators = 3;    // "bonus0" to "bonus2" of the window "level"

    struct Timer {
        eBonus kind;
        cTween tween; // 0 to 30 at speed 1
    };

    explicit cLevelBonuses(cLevelWidget& level) : m_level(level) {}

    // The bonus of an item kind, by the exact name; 0 for every other name.
    static int32_t KindFromName(const cString& name);
    // The item kind of a bonus; empty for 0 and unknown kinds.
    static cString NameFromKind(int32_t kind);

    // Starts (or restarts) the bonus of the kind that the item gave.
    void StartBonus(eBonus kind, cObject* item);
    // The sound and the visible effect of a bonus starting or ending.
    void SetBonusEffect(eBonus kind, bool on);
    bool IsActive(eBonus kind) const;
    // One step of play: every timer 1/30 s on (an ended bonus stops), and the extra half
    // production of the running food, wood and money bonuses when the production timer passed
    // 2.5, 5 or 7.5 s in this step (it went from `before` to `after`).
    void StepPlaying(float before, float after);
    // One step of the delayed sound, in every state.
    void StepDelayedSound();
    // Shows the bonus on the indicator already showing it, else the first idle one, and answers
    // its centre; (0, 0) and nothing shown when none is free (or the panel has none).
    vec2 GoalIconPos(const cString& name, float seconds);
    // The timers and the delayed sound emptied, the indicators hidden.
    void Clear();

    const std::vector<Timer>& Timers() const { return m_timers; }
    bool IsSoundDelayed() const { return m_delayed; }

private:
    cLevelWidget& m_level;
    std::vector<Timer> m_timers;
    bool m_delayed = false;
    eGameSound m_delayedSound = eGameSound::Good;
    cTween m_delay; // 0 to 2 s at speed 1
};
