#pragma once
// What the level's windows (the panel "level" and the briefing "start") read of the running
// level. The level scene lives above game/; it installs itself with SetLevelPanelSource while it
// exists. Without a source the windows show no goals and an empty clock. Main thread only.

#include "game/LevelGoals.h"

#include "engine/base/String.h"

class cLevelPanelSource {
public:
    virtual ~cLevelPanelSource() = default;
    virtual const LevelGoalList& GetGoals() const = 0;
    virtual const cString& GetLevelHint() const = 0;
    virtual float GetTimeLimit() const = 0;       // seconds
    virtual float GetTimeLeft() const = 0;        // seconds
    virtual float GetProductionTimer() const = 0; // seconds, 0..10
    // The briefing closed: the level may start.
    virtual void SetStartWindowClosed(bool closed) = 0;
};

void SetLevelPanelSource(cLevelPanelSource* source);
cLevelPanelSource* GetLevelPanelSource();
