// The loading step's pacing, its progress fractions, and what becomes of items made when no
// loading scene exists or left queued at the end.

#include "app/LoadQueue.h"

#include "engine/gui/GUI.h"
#include "engine/gui/PlainCtrls.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/Window.h"

#include "tests/support/LoggedFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the frames on which each item loads.
struct Journal {
    int frame = 0;
    std::vector<std::pair<std::string, int>> loads;
};

class FakeItem : public cLoadData {
public:
    FakeItem(const char16_t* path, Journal* journal) : cLoadData(cString(path)), m_journal(journal) {}
    void Load() override { m_journal->loads.emplace_back(Narrow(m_path.GetName()), m_journal->frame); }

private:
    Journal* m_journal;
};

struct PaceRun {
    std::vector<int> taken;  // frames on which the label changed
    std::vector<int> loaded; // frames of each load
    std::vector<float> bar;  // progress after each take
    int end = 0;             // frame that reported the end
};

// Three items through a queue with or without a label, frames counted from 1.
PaceRun Pace(bool withLabel, int items) {
    cGUI gui(1024, 768);
    oxa::cWindow* w = gui.AddWindow(cString(u"loading"));
    auto* bar = new oxa::cProgressBarSysCtrl(w, cString(u"progress"));
    auto* label = new oxa::cLabelCtrl(w, cString(u"label"));
    Journal journal;
    cLoadQueue queue;
    for (int i = 0; i < items; ++i)
        queue.Enqueue(std::make_unique<FakeItem>(i == 0 ? u"a" : i == 1 ? u"b" : u"c", &journal));
    queue.Restart(bar, withLabel ? label : nullptr);
    PaceRun run;
    for (journal.frame = 1; journal.frame < 40 && run.end == 0; ++journal.frame) {
        const float before = queue.GetTaken();
        if (queue.Step())
            run.end = journal.frame;
        if (queue.GetTaken() != before) {
            run.taken.push_back(journal.frame);
            run.bar.push_back(bar->GetProgress());
        }
    }
    for (auto& l : journal.loads)
        run.loaded.push_back(l.second);
    EXPECT_FALSE(queue.Step()); // the end is reported once per run
    return run;
}

TEST(LoadQueueTest, PacingWithAndWithoutLabel) {
    const PaceRun labelled = Pace(true, 3);
    EXPECT_EQ(labelled.taken, (std::vector<int>{1, 8, 15}));
    EXPECT_EQ(labelled.loaded, (std::vector<int>{7, 14, 21}));
    EXPECT_EQ(labelled.end, 22);
    EXPECT_EQ(labelled.bar, (std::vector<float>{0.0f, 1.0f / 3.0f, 2.0f / 3.0f}));

    const PaceRun plain = Pace(false, 3);
    EXPECT_EQ(plain.taken, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(plain.loaded, (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(plain.end, 7);

    const PaceRun empty = Pace(true, 0);
    EXPECT_TRUE(empty.taken.empty());
    EXPECT_EQ(empty.end, 1);
}

// An item queued while another loads (a texture's script) counts into the total at once.
class QueueingItem : public cLoadData {
public:
    QueueingItem(cLoadQueue* queue, Journal* journal)
        : cLoadData(cString(u"first")), m_queue(queue), m_journal(journal) {}
    void Load() override {
        m_queue->Enqueue(std::make_unique<FakeItem>(u"late", m_journal));
        m_queue->Enqueue(std::make_unique<FakeItem>(u"later", m_journal));
    }

private:
    cLoadQueue* m_queue;
    Journal* m_journal;
};

TEST(LoadQueueTest, ItemsQueuedDuringLoadingJoinTheRunAndTheBarClamps) {
    cGUI gui(1024, 768);
    auto* bar = new oxa::cProgressBarSysCtrl(gui.AddWindow(cString(u"loading")), cString(u"progress"));
    Journal journal;
    cLoadQueue queue;
    queue.Enqueue(std::make_unique<QueueingItem>(&queue, &journal));
    queue.Restart(bar, nullptr);
    queue.Step(); // takes "first"
    queue.Step(); // loads it: two more queued
    EXPECT_EQ(queue.GetTotal(), 2.0f);
    queue.Step(); // taken 1 of total 2
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.5f);
    queue.Step();
    queue.Step(); // taken 2 of 2, then 3 would exceed: the bar stops at 1
    EXPECT_FLOAT_EQ(bar->GetProgress(), 1.0f);
    while (!queue.Step()) {
    }
    ASSERT_EQ(journal.loads.size(), 2u);
    EXPECT_EQ(journal.loads[1].first, "later");
}

class LoadItemTest : public LoggedFolderTest {
protected:
    LoadItemTest() : LoggedFolderTest("qm_loaditem") {}
};

// Counts live items, so a leak or a double delete shows.
struct Counted : cLoadData {
    static inline int live = 0;
    explicit Counted(const cString& path) : cLoadData(path) { ++live; }
    ~Counted() override { --live; }
};

TEST_F(LoadItemTest, ItemWithoutLoadingSceneIsRefusedAndDeleted) {
    ASSERT_EQ(cLoadQueue::GetCurrent(), nullptr);
    EXPECT_EQ(MakeLoadItem<Counted>(cString(u"x.png")), nullptr);
    EXPECT_EQ(Counted::live, 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("cLoadingWidget is unavailable. Memory leak!"), std::string::npos);
}

TEST_F(LoadItemTest, QueuedAndPendingItemsDieWithTheQueue) {
    {
        cLoadQueue queue;
        cLoadQueue::SetCurrent(&queue);
        ASSERT_NE(MakeLoadItem<Counted>(cString(u"a.png")), nullptr);
        ASSERT_NE(MakeLoadItem<Counted>(cString(u"b.png")), nullptr);
        queue.Restart(nullptr, nullptr);
        queue.Step(); // a is pending
        EXPECT_TRUE(queue.HasPending());
        EXPECT_EQ(Counted::live, 2);
    }
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(cLoadQueue::GetCurrent(), nullptr); // a dead queue takes no more items
}

} // namespace
