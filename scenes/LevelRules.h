#pragma once
// The rules of the game's 50 levels, keyed by the level name the level file stores: starting
// stock, time limit, music, weather, first lesson, disaster and goals. The level files hold
// only the layout; cLevelWidget::StartLevel applies the row that matches the name exactly.

#include "engine/base/String.h"
#include "world/Resources.h"

#include <cstdint>

enum class eLevelDisaster : int32_t {
    None,         // the trigger stays -1
    Earthquake,   // armed; the level's condition sets off the earthquake
    MeteorShower, // armed; the level's condition sets off the meteor shower
    ArmedOnly,    // armed, but no condition ever sets it off
};

// One AddGoal call: text key, kind name, type mask, required count, goal kind.
struct LevelRuleGoal {
    const char16_t* textKey;
    const char16_t* kindName;
    uint32_t typeMask;
    int32_t required;
    int32_t goalKind;
};

struct LevelRules {
    static constexpr int kMaxGoals = 3;

    const char16_t* level;
    ResourceVector stock;
    float timeLimit; // seconds
    const char16_t* music;
    int32_t weather;     // the SetWeather argument; -1: the call is not made
    int32_t firstLesson; // N of the lesson class trainN; -1: none
    eLevelDisaster disaster;
    int32_t goalCount;
    LevelRuleGoal goals[kMaxGoals];

    bool ArmsDisaster() const { return disaster != eLevelDisaster::None; }
};

// The row whose level equals the name exactly (case-sensitive, whole), or null.
const LevelRules* FindLevelRules(const cString& name);

// Every row, in the table's order (tests and tools walk it).
const LevelRules* LevelRulesTable(int& count);
