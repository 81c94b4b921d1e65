/*
 * Keeps count of a level's goals and turns them into text. The functions hold no state of their
 * own: the caller's list carries it, and the index that CountGoalProgress returns is the one
 * IsGoalDone and FormatGoal take. An index stays good only while the list keeps its order.
 */
#include "game/LevelGoals.h"

#include "engine/base/Format.h"
#include "engine/base/Locale.h"

void AddGoal(uint32_t typeMask, LevelGoalList& goals, const cString& textKey, const cString& kindName,
             int32_t required, eGoalKind goalKind) {
    LevelGoal goal;
    goal.typeMask = typeMask;
    goal.kindName = kindName;
    goal.goalKind = goalKind;
    goal.required = required;
    goal.textKey = textKey;
    goals.push_back(std::move(goal));
}

void ClearGoals(LevelGoalList& goals) {
    goals.clear();
}

// One event advances one goal at most. With two equal goals requiring 2 and 3, events 1 and 2
// return index 0, events 3 to 5 return 1, and the sixth returns -1.
int32_t CountGoalProgress(LevelGoalList& goals, uint32_t typeMask, const cString& kindName,
                          eGoalKind goalKind) {
    for (size_t i = 0; i < goals.size(); ++i) {
        LevelGoal& goal = goals[i];
        if (goal.typeMask != typeMask || !(goal.kindName == kindName))
            continue;
        if (goal.goalKind != eGoalKind::Any && goal.goalKind != goalKind)
            continue;
        // Skipping full goals keeps done from passing required, which the equality tests for a
        // finished goal depend on.
        if (goal.done >= goal.required)
            continue;
        ++goal.done;
        return static_cast<int32_t>(i);
    }
    return -1;
}

bool IsGoalDone(const LevelGoalList& goals, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= goals.size())
        return false;
    return goals[index].done == goals[index].required;
}

bool AreGoalsDone(const LevelGoalList& goals) {
    for (const LevelGoal& goal : goals) {
        if (goal.done != goal.required)
            return false;
    }
    return true;
}

void FormatGoal(const LevelGoalList& goals, cString& out, int32_t index, bool withProgress) {
    out.Clear();
    if (index < 0 || static_cast<size_t>(index) >= goals.size())
        return;
    const LevelGoal& goal = goals[index];
    const cString& text = GetLocaleText(goal.textKey);
    if (!withProgress) {
        out = text;
        return;
    }
    if (goal.done == goal.required) {
        Format(out, u"^00FF00FF%s (%s)^^", text, GetLocaleText(cString(u"TaskDone")));
        return;
    }
    Format(out, u"%s (%s %i)", text, GetLocaleText(cString(u"TaskRemain")), goal.required - goal.done);
}
