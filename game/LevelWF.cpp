/*
 * Fills the panel of a running level and its briefing from the installed source. Both windows look
 * their controls up when they load and use those pointers in later events, so loading has to come
 * first. The clock and the time bar follow the source on every update and the stock labels follow
 * the garden at intervals, while the goal list is rewritten only when the panel is shown or
 * UpdateTaskList is called. Closing the briefing brings up the panel and then tells the source.
 */
#include "game/LevelWF.h"

#include "game/GameControls.h"
#include "game/Garden.h"
#include "game/LevelPanel.h"

#include "engine/base/Format.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/PlainCtrls.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"
#include "engine/gui/Window.h"

namespace {

// Not owned, and null while no level scene is installed; the readers in this file test it before
// use.
cLevelPanelSource* g_source = nullptr;

constexpr float kDesignHeight = 768.0f;

// Also null when the control exists but has another type, so a script with the wrong kind of
// control is treated like one that lacks it.
template <typename T> T* Ctrl(const oxa::cWindow* window, const char16_t* name) {
    return dynamic_cast<T*>(GetCtrl(window, cString(name)));
}

// Every goal's text followed by a line break (the last one stays).
cString GoalLines(const LevelGoalList& goals, bool withProgress) {
    cString text, line;
    for (size_t i = 0; i < goals.size(); ++i) {
        FormatGoal(goals, line, static_cast<int32_t>(i), withProgress);
        text += line;
        text += u"\n";
    }
    return text;
}

// The static empty list gives callers a reference that stays valid when there is no source.
const LevelGoalList& LevelGoals() {
    static const LevelGoalList none;
    return g_source ? g_source->GetGoals() : none;
}

} // namespace

void SetLevelPanelSource(cLevelPanelSource* source) {
    g_source = source;
}

cLevelPanelSource* GetLevelPanelSource() {
    return g_source;
}

// A limit of 100 s gives a gold time of 66.7 s: m is 1, s is 6, which integer division turns into
// 5, so the text is "01:05".
cString FormatStartTime(float seconds) {
    const float t = seconds;
    const int32_t m = static_cast<int32_t>(t / 60.0f);
    int32_t s = static_cast<int32_t>(t - 60.0f * static_cast<float>(m));
    s = s / 5 * 5;
    return FormatString(u"%02i:%02i", m, s);
}

int32_t cLevelWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (IsEnabled()) {
        switch (code) {
            case evLoaded: {
                m_food = GetCtrl(window, cString(u"food"));
                m_wood = GetCtrl(window, cString(u"wood"));
                m_gold = GetCtrl(window, cString(u"gold"));
                m_gas = GetCtrl(window, cString(u"gas"));
                m_task = Ctrl<oxa::cTextBoxSysCtrl>(window, u"task");
                m_taskFrame = Ctrl<oxa::cFrameCtrl>(window, u"task_frame00");
                m_minute = Ctrl<cSectorCtrl>(window, u"minute");
                m_time = Ctrl<oxa::cProgressBarSysCtrl>(window, u"time");
                static const char16_t* const kAchieve[] = {u"achieve0", u"achieve1", u"achieve2"};
                static const char16_t* const kBonus[] = {u"bonus0", u"bonus1", u"bonus2"};
                // The pop-ups are optional: they are left out of the check below, so each use has
                // to test for null.
                for (int i = 0; i < 3; ++i) {
                    m_achieve[i] = Ctrl<cAchieveCtrl>(window, kAchieve[i]);
                    m_bonus[i] = Ctrl<cBonusCtrl>(window, kBonus[i]);
                }
                // The update handler writes through the labels, the clock and the bar without
                // testing them, and relies on this check having disabled the window when one is
                // missing.
                if (!m_food || !m_wood || !m_gold || !m_gas || !m_task || !m_taskFrame || !m_minute ||
                    !m_time)
                    return ReportError(window, cString(u"Some controls not found"));
                break;
            }
            case evShown:
                for (cAchieveCtrl* a : m_achieve) {
                    if (a)
                        a->Hide();
                }
                UpdateTaskList(-1);
                break;
            case evHidden:
                for (cBonusCtrl* b : m_bonus) {
                    if (b)
                        b->Hide();
                }
                break;
            case evUpdate: {
                // wparam carries the milliseconds since the last update; it is read as unsigned so
                // that a large value does not turn negative.
                const float dt = static_cast<float>(static_cast<uint32_t>(wparam)) / 1000.0f;
                const cLevelPanelSource* level = g_source;
                const float limit = level ? level->GetTimeLimit() : 0.0f;
                // The production timer's 0..10 s become 0..1 for the clock: 2.5 s gives 0.25.
                m_minute->progress = level ? level->GetProductionTimer() / 10.0f : 0.0f;
                // A limit of zero gives an empty bar instead of a division by zero; 30 s left of
                // 120 gives 0.25.
                m_time->SetProgress(limit != 0.0f && level ? level->GetTimeLeft() / limit : 0.0f);
                m_labelTimer += dt;
                // The stock labels are rewritten at most about ten times a second, which spares
                // formatting four numbers on every update.
                if (m_labelTimer >= 0.1f) {
                    cGarden* garden = cGarden::Get();
                    const ResourceVector stock = garden ? garden->GetStock() : ResourceVector{};
                    m_food->SetText(IntToString(stock[ResourceVector::Food]), 0);
                    m_wood->SetText(IntToString(stock[ResourceVector::Wood]), 0);
                    m_gold->SetText(IntToString(stock[ResourceVector::Money]), 0);
                    m_gas->SetText(IntToString(stock[ResourceVector::Gas]), 0);
                    m_labelTimer = 0.0f;
                }
                break;
            }
            case evClick:
                if (lparam == oxa::IndexOfCtrl(window, cString(u"menu")))
                    ShowMenuWindow(u"escape", eWindowMode::Over);
                // Every click is answered here with 1 and does not reach the base class, whichever
                // control was hit.
                return 1;
            default:
                break;
        }
    }
    return cBaseWF::OnEvent(window, code, wparam, lparam);
}

// Reads the goals as they stand, so progress has to be counted before the call. It does nothing
// until the window has loaded its task controls.
void cLevelWF::UpdateTaskList(int32_t highlight) {
    if (!m_task || !m_taskFrame)
        return;
    const LevelGoalList& goals = LevelGoals();
    m_task->SetText(GoalLines(goals, true), 0);
    // Strikes go by line number, so goal i has to be line i of the text: GoalLines writes one line
    // break per goal, and a goal's text must not bring its own.
    for (size_t i = 0; i < goals.size(); ++i)
        m_task->SetLineStrike(static_cast<uint32_t>(i), goals[i].done == goals[i].required ? 1 : 0);
    const gui::FontRef font = m_task->GetFont();
    const float h = font ? gui::FontLineHeight(font) : 0.0f;
    const oxa::Rect r = m_taskFrame->GetRect();
    // The frame grows upwards with the list. Three goals, a line height of 20 and a border of 10
    // give H = 10 + 60 + 6 = 76 and a top of 768 - 76 + 3 = 695, which leaves the lower edge 3
    // units below the screen.
    const float H = m_taskFrame->GetBorderY() + h * static_cast<float>(goals.size()) + 6.0f;
    m_taskFrame->SetRect(r.x, kDesignHeight - H + 3.0f, r.w, H, 0);
    if (highlight < 0)
        return;
    // Two particle trails cross along the met goal's line, one each way.
    if (cGarden* garden = cGarden::Get()) {
        const oxa::Rect t = m_task->GetRect();
        const float yc = t.y + t.h - (static_cast<float>(highlight) + 0.5f) * h;
        const float x0 = t.x + 10.0f;
        const float x1 = t.x + t.w - 10.0f;
        const float d = x1 - x0;
        const float a = h / 2.0f;
        // Both ways bend by half a line at the quarter points, in opposite senses. With x0 = 10,
        // x1 = 210 and h = 20 the first runs through x = 10, 60, 160, 210 with offsets 0, +10,
        // -10, 0, and the second starts from 210.
        const vec2 ways[2][4] = {
            {{x0, yc}, {x0 + d / 4.0f, yc + a}, {x0 + 3.0f * d / 4.0f, yc - a}, {x1, yc}},
            {{x1, yc}, {x0 + 3.0f * d / 4.0f, yc + a}, {x0 + d / 4.0f, yc - a}, {x0, yc}},
        };
        for (const auto& way : ways) {
            Flyer& flyer = garden->GetFlyers().AddFlyer(cString(), cString(), 0.0f);
            for (int i = 0; i < 4; ++i)
                flyer.path.AddPoint(way[i], static_cast<float>(i));
        }
    }
    if (!AreGoalsDone(goals))
        PlaySound(eGameSound::TaskDone);
}

int32_t cStartWF::OnEvent(oxa::cWindow* window, int32_t code, int32_t wparam, int32_t lparam) {
    if (IsEnabled()) {
        switch (code) {
            case evLoaded:
                m_goals = GetCtrl(window, cString(u"goals"));
                m_hint = GetCtrl(window, cString(u"hint"));
                m_gold = GetCtrl(window, cString(u"gold"));
                m_silver = GetCtrl(window, cString(u"silver"));
                if (!m_goals || !m_hint || !m_gold || !m_silver)
                    return ReportError(window, cString(u"Some controls not found"));
                break;
            // The texts are set at each show rather than at loading, because the window outlives a
            // level and has to describe the one about to start.
            case evShown: {
                cLevelPanelSource* level = g_source;
                m_goals->SetText(GoalLines(LevelGoals(), false), 0);
                m_hint->SetText(level ? level->GetLevelHint() : cString(), 0);
                const float limit = level ? level->GetTimeLimit() : 0.0f;
                // Gold is two thirds of the limit, in line with cFinishWF::GradeMedal, which asks
                // for about a third of the time to be left. A limit of 180 s shows "02:00" for
                // gold and "03:00" for silver.
                m_gold->SetText(FormatStartTime(limit / 1.5f), 0);
                m_silver->SetText(FormatStartTime(limit), 0);
                break;
            }
            case evKeyDown:
                if (ClickCloseOnKey(window, wparam))
                    return 1;
                break;
            case evClick:
                if (lparam == oxa::IndexOfCtrl(window, cString(u"close"))) {
                    // The panel is asked for before the source hears that the briefing is closed,
                    // so the level does not get its start signal ahead of its panel. Without a
                    // source only the windows change.
                    ShowMenuWindow(u"level", eWindowMode::Over);
                    if (g_source)
                        g_source->SetStartWindowClosed(true);
                }
                return 1;
            default:
                break;
        }
    }
    return cBaseWF::OnEvent(window, code, wparam, lparam);
}
