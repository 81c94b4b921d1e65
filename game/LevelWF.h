#pragma once
// The windows of a running level:
//  - cLevelWF ("level"): stock labels, the production clock, the time bar, the task list with
//    its strikes, the achievement and bonus pop-ups, and the "menu" button;
//  - cStartWF ("start"): the briefing before a level: goals, the level's hint, gold and silver
//    times.
// Both read the level through the panel source (game/LevelPanel.h). A window whose script
// lacks a required control reports "Some controls not found" and stays disabled.

#include "app/BaseWF.h"

#include "engine/base/String.h"

#include <cstdint>

class cAchieveCtrl;
class cBonusCtrl;
class cSectorCtrl;

namespace oxa {
class cCtrl;
class cFrameCtrl;
class cProgressBarSysCtrl;
class cTextBoxSysCtrl;
} // namespace oxa

class cLevelWF : public cBaseWF {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;
    // Rebuilds the task list; highlight is the goal just met (-1 none): its line gets the
    // trails and, unless it was the last open goal, the sound "task_done".
    virtual void UpdateTaskList(int32_t highlight);

    cAchieveCtrl* GetAchievePopup(int i) const { return m_achieve[i]; }
    cBonusCtrl* GetBonusPopup(int i) const { return m_bonus[i]; }

private:
    oxa::cTextBoxSysCtrl* m_task = nullptr;
    oxa::cFrameCtrl* m_taskFrame = nullptr;
    cAchieveCtrl* m_achieve[3] = {};
    cBonusCtrl* m_bonus[3] = {};
    oxa::cCtrl* m_food = nullptr;
    oxa::cCtrl* m_wood = nullptr;
    oxa::cCtrl* m_gold = nullptr;
    oxa::cCtrl* m_gas = nullptr;
    cSectorCtrl* m_minute = nullptr;
    oxa::cProgressBarSysCtrl* m_time = nullptr;
    float m_labelTimer = 0.0f;
};

class cStartWF : public cBaseWF {
public:
    int32_t OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) override;

private:
    oxa::cCtrl* m_goals = nullptr;
    oxa::cCtrl* m_hint = nullptr;
    oxa::cCtrl* m_gold = nullptr;
    oxa::cCtrl* m_silver = nullptr;
};

// "mm:ss" of the seconds, the seconds rounded down to a multiple of 5 (the briefing's times).
cString FormatStartTime(float seconds);
