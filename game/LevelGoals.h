#pragma once
// The level's goals: each asks for a number of goal-progress events of one goal kind
// (world/GameCodes.h: eGameEvent::GoalProgress, eGoalKind), counted from objects
// of one exact type mask and kind name. The level scene owns the list, in its rule row's order;
// the index into the list is how the level panel names a goal.

#include "world/GameCodes.h"

#include "engine/base/String.h"

#include <cstdint>
#include <vector>

struct LevelGoal {
    uint32_t typeMask = 0; // the object's own type mask, compared for equality, not as a group
    cString kindName;      // compared whole and case-sensitively
    eGoalKind goalKind = eGoalKind::Any;
    int32_t done = 0; // never above required
    int32_t required = 0;
    cString textKey; // locale key of the goal's text
};

using LevelGoalList = std::vector<LevelGoal>;

void AddGoal(uint32_t typeMask, LevelGoalList& goals, const cString& textKey, const cString& kindName,
             int32_t required, eGoalKind goalKind);
void ClearGoals(LevelGoalList& goals);

// Counts one event towards the first open goal that matches; its index, or -1 (nothing changes).
int32_t CountGoalProgress(LevelGoalList& goals, uint32_t typeMask, const cString& kindName,
                          eGoalKind goalKind);

// done == required; false for an index out of range.
bool IsGoalDone(const LevelGoalList& goals, int32_t index);

// Every goal done (an empty list is).
bool AreGoalsDone(const LevelGoalList& goals);

// The goal's locale text; with progress, followed by "(TaskDone)" in green when done, else by
// "(TaskRemain n)" with the count still needed. An index out of range gives the empty text.
void FormatGoal(const LevelGoalList& goals, cString& out, int32_t index, bool withProgress);
