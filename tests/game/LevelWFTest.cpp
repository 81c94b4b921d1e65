// The level's panel and briefing windows over a fake level.

#include "game/LevelWF.h"

#include "game/GameControls.h"
#include "game/LevelPanel.h"

#include "engine/base/Locale.h"
#include "engine/gui/GUI.h"
#include "engine/gui/PlainCtrls.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"
#include "engine/gui/Window.h"

#include "tests/support/TestFont.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Stands in for the running level. The getters hand out the public fields directly, so a test
// changes a field and the windows under test find the new value at their next call. The only thing
// that comes back is the closed flag.
class FakeLevel : public cLevelPanelSource {
public:
    const LevelGoalList& GetGoals() const override { return goals; }
    const cString& GetLevelHint() const override { return hint; }
    float GetTimeLimit() const override { return limit; }
    float GetTimeLeft() const override { return left; }
    float GetProductionTimer() const override { return production; }
    void SetStartWindowClosed(bool c) override { closed = c; }

    LevelGoalList goals;
    cString hint;
    float limit = 0, left = 0, production = 0;
    bool closed = false;
};

// Turns engine text into a std::string, so that the checks can compare it with plain literals and
// print it when they fail.
std::string N(const cString& s) {
    return s.ToUtf8();
}

// The task box, keeping the strike of every line it is given.
class cStrikeBox : public oxa::cTextBoxSysCtrl {
public:
    using cTextBoxSysCtrl::cTextBoxSysCtrl;
    void SetLineStrike(uint32_t line, int32_t value) override {
        if (strikes.size() <= line)
            strikes.resize(line + 1, -1);
        strikes[line] = value;
        // The base still gets the call, so the box behaves as the real one does.
        cTextBoxSysCtrl::SetLineStrike(line, value);
    }
    std::vector<int32_t> strikes;
};

// Common ground for the briefing and the panel: a locale table, a font, three goals and the
// registered source. SetLevelPanelSource keeps the level reachable from outside the fixture, so
// TearDown takes it back before the members are destroyed.
class LevelWindows : public ::testing::Test {
protected:
    void SetUp() override {
        CreateLocaleTable();
        // The goals below are named by the keys A, B and C; the windows are expected to show these
        // texts instead.
        SetLocaleText(cString(u"A"), cString(u"Free workers"));
        SetLocaleText(cString(u"B"), cString(u"Build bars"));
        SetLocaleText(cString(u"C"), cString(u"Build houses"));
        SetLocaleText(cString(u"TaskDone"), cString(u"done"));
        SetLocaleText(cString(u"TaskRemain"), cString(u"left"));
        MakeTestFont(u"task", 20, 10);
        AddGoal(0x2, level.goals, cString(u"A"), cString(u"in_barrier"), 3, eGoalKind::Save);
        AddGoal(0x8, level.goals, cString(u"B"), cString(u"burger00"), 2, eGoalKind::Build);
        AddGoal(0x8, level.goals, cString(u"C"), cString(u"house00"), 2, eGoalKind::Build);
        SetLevelPanelSource(&level);
    }
    void TearDown() override {
        SetLevelPanelSource(nullptr);
        DestroyLocaleTable();
    }

    // The height of 768 enters the expected position of the task frame.
    cGUI gui{1024, 768};
    FakeLevel level;
};

} // namespace

// Fractions of a second are dropped and the rest goes down to a multiple of five: 200 / 1.5 is
// 133.3 s, or 2:13, which shows as 02:10. A time under five seconds, such as 4.9, shows as 00:00.
TEST(StartTime, MinutesAndSecondsRoundedDownToFive) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {300.0f / 1.5f, "03:20"}, {300.0f, "05:00"}, {200.0f / 1.5f, "02:10"}, {200.0f, "03:20"},
        {0.0f, "00:00"},          {59.9f, "00:55"},  {322.5f, "05:20"},        {4.9f, "00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(N(FormatStartTime(c.seconds)), c.text) << c.seconds;
}

TEST_F(LevelWindows, BriefingShowsGoalsHintAndTimesAndClosesOnEnter) {
    level.hint = cString(u"Mind the river.");
    level.limit = 300.0f;
    auto fn = std::make_unique<cStartWF>();
    // The plain pointer has to be taken before the move, which leaves fn empty.
    cStartWF* start = fn.get();
    oxa::cWindow* w = gui.AddWindow(cString(u"start"), std::move(fn));
    auto* goals = new oxa::cLabelCtrl(w, cString(u"goals"));
    auto* hint = new oxa::cLabelCtrl(w, cString(u"hint"));
    auto* gold = new oxa::cLabelCtrl(w, cString(u"gold"));
    auto* silver = new oxa::cLabelCtrl(w, cString(u"silver"));
    new oxa::cButtonSysCtrl(w, cString(u"close"));
    // The controls must be in the window by now, since a control missing at evLoaded puts the
    // window function into its error state.
    gui.SendEvent(w, evLoaded, 0, 0);
    gui.SendEvent(w, evShown, 0, 0);
    EXPECT_FALSE(start->HasError());
    // Each goal's line ends with a line break, the last one too.
    EXPECT_EQ(N(goals->GetText()), "Free workers\nBuild bars\nBuild houses\n");
    EXPECT_EQ(N(hint->GetText()), "Mind the river.");
    // Gold is the limit divided by 1.5, here 300 / 1.5 = 200 s; silver is the full limit.
    EXPECT_EQ(N(gold->GetText()), "03:20");
    EXPECT_EQ(N(silver->GetText()), "05:00");
    EXPECT_EQ(gui.SendEvent(w, evKeyDown, 13, 0), 1);
    EXPECT_TRUE(level.closed);
}

TEST_F(LevelWindows, BriefingWithoutATimeControlIsDisabled) {
    auto fn = std::make_unique<cStartWF>();
    cStartWF* start = fn.get();
    oxa::cWindow* w = gui.AddWindow(cString(u"start"), std::move(fn));
    new oxa::cLabelCtrl(w, cString(u"goals"));
    new oxa::cLabelCtrl(w, cString(u"hint"));
    new oxa::cLabelCtrl(w, cString(u"gold"));
    gui.SendEvent(w, evLoaded, 0, 0);
    EXPECT_TRUE(start->HasError());
}

// Adds a loaded panel to the base fixture. The plain pointers are for looking into the controls;
// none of them is deleted here.
class LevelPanel : public LevelWindows {
protected:
    void SetUp() override {
        // Has to come first: the task box needs the font "task", and the panel needs the goals and
        // the source.
        LevelWindows::SetUp();
        auto fn = std::make_unique<cLevelWF>();
        panel = fn.get();
        w = gui.AddWindow(cString(u"level"), std::move(fn));
        // The order fixes the indices, so labels[0] is the food label.
        for (const char16_t* name : {u"food", u"wood", u"gold", u"gas"})
            labels.push_back(new oxa::cLabelCtrl(w, cString(name)));
        task = new cStrikeBox(w, cString(u"task"));
        task->SetFont(cString(u"task"), 0);
        task->SetRect(10, 600, 400, 140, 0);
        frame = new oxa::cFrameCtrl(w, cString(u"task_frame00"));
        frame->SetFrame(5, 500, 420, 200, 12, 8, 0);
        minute = new cSectorCtrl(w, cString(u"minute"));
        time = new oxa::cProgressBarSysCtrl(w, cString(u"time"));
        new oxa::cButtonSysCtrl(w, cString(u"menu"));
        gui.SendEvent(w, evLoaded, 0, 0);
    }

    cLevelWF* panel = nullptr;
    oxa::cWindow* w = nullptr;
    std::vector<oxa::cLabelCtrl*> labels;
    cStrikeBox* task = nullptr;
    oxa::cFrameCtrl* frame = nullptr;
    cSectorCtrl* minute = nullptr;
    oxa::cProgressBarSysCtrl* time = nullptr;
};

TEST_F(LevelPanel, TaskListShowsProgressAndTheFrameHangsFromTheTop) {
    ASSERT_FALSE(panel->HasError());
    // Two of two bars are built, so this goal changes from a remaining count to the done text,
    // gets the colour marks and is struck through.
    level.goals[1].done = 2;
    panel->UpdateTaskList(1);
    EXPECT_EQ(N(task->GetText()),
              "Free workers (left 3)\n^00FF00FFBuild bars (done)^^\nBuild houses (left 2)\n");
    EXPECT_EQ(task->strikes, (std::vector<int32_t>{0, 1, 0})) << "the met goal's line struck through";
    // Border 8 + three lines of 20 + 6 = 74 high, reaching 3 units above the screen.
    const oxa::Rect r = frame->GetRect();
    EXPECT_EQ(r.x, 5);
    EXPECT_EQ(r.w, 420);
    EXPECT_EQ(r.h, 74);
    // The y axis runs upwards, so the frame's top edge is 697 + 74 = 771, just past the screen
    // height of 768.
    EXPECT_EQ(r.y, 768 - 74 + 3);
    level.goals.pop_back();
    panel->UpdateTaskList(-1);
    // With one goal fewer the height is 8 + 2 x 20 + 6 = 54.
    EXPECT_EQ(frame->GetRect().h, 54);
}

TEST_F(LevelPanel, ClockAndTimeBarFollowTheLevel) {
    level.limit = 420;
    level.left = 105;
    level.production = 2.5f;
    gui.SendEvent(w, evShown, 0, 0);
    gui.SendEvent(w, evUpdate, 33, 0);
    EXPECT_FLOAT_EQ(minute->progress, 0.25f);
    // The bar shows the share of time left, 105 / 420.
    EXPECT_FLOAT_EQ(time->GetProgress(), 0.25f);
    level.limit = 0; // no rule row: an empty bar, not a division by zero
    gui.SendEvent(w, evUpdate, 33, 0);
    EXPECT_EQ(time->GetProgress(), 0.0f);
}

TEST_F(LevelPanel, StockLabelsChangeAtMostTenTimesASecond) {
    gui.SendEvent(w, evShown, 0, 0);
    // These updates add up to 33, 66 and 99 ms, all short of the 100 ms a refresh takes; the
    // fourth passes it.
    for (int i = 1; i <= 3; ++i) {
        gui.SendEvent(w, evUpdate, 33, 0);
        EXPECT_EQ(N(labels[0]->GetText()), "") << "after " << 33 * i << " ms";
    }
    gui.SendEvent(w, evUpdate, 33, 0); // 132 ms
    for (oxa::cLabelCtrl* label : labels)
        EXPECT_EQ(N(label->GetText()), "0") << "no game object: an empty stock";
    // The "x" is a marker: a refresh would overwrite it, so finding it again proves that the next
    // update left the label alone.
    labels[0]->SetText(cString(u"x"), 0);
    gui.SendEvent(w, evUpdate, 33, 0);
    EXPECT_EQ(N(labels[0]->GetText()), "x") << "the next refresh is 0.1 s away";
}

TEST_F(LevelPanel, WithoutTheTaskFrameThePanelIsDisabled) {
    auto fn = std::make_unique<cLevelWF>();
    cLevelWF* other = fn.get();
    oxa::cWindow* w2 = gui.AddWindow(cString(u"level2"), std::move(fn));
    for (const char16_t* name : {u"food", u"wood", u"gold", u"gas", u"task", u"minute", u"time"})
        new oxa::cLabelCtrl(w2, cString(name));
    // Only the second window is loaded here; the fixture's own panel already went through evLoaded
    // with its full set of controls.
    gui.SendEvent(w2, evLoaded, 0, 0);
    EXPECT_TRUE(other->HasError());
}
