/*
 * Drives cGUI through its public calls and reads from a shared log which window got which event,
 * and in what order. Showing, hiding and input reach the window functions during the call itself,
 * whereas posted events and update events wait in a queue that Update delivers. Tests clear the
 * log just before the step they examine, so what adding and showing sent does not count. Two
 * window functions change the GUI from inside a handler to check that the walk over the windows
 * and the queue survive it. Coordinate mapping and position packing are tested apart from the
 * windows.
 */
#include "GuiTestSupport.h"

#include "engine/gui/PlainCtrls.h"
#include "engine/gui/SysCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class WindowManager : public ::testing::Test {
protected:
    // The log outlives the GUI, whose destruction still reports to the recording functions.
    std::vector<SeenEvent> log;
    cGUI gui{1024, 768};

    // Adds a window without showing it; it joins the shown stack only through Show. The GUI owns
    // the result, and adding another window under the same name destroys it. An answer of 1
    // consumes events, while -1 leaves the answer to the default routing.
    oxa::cWindow* Add(const char16_t* name, bool active = true, bool modal = false, int32_t answer = -1) {
        oxa::cWindow* w = gui.AddWindow(cString(name), std::make_unique<RecordingWF>(&log, answer));
        w->active = active;
        w->modal = modal;
        return w;
    }
    void Show(const char16_t* name) { gui.ShowWindow(cString(name)); }
    void Hide(const char16_t* name) { gui.HideWindow(cString(name)); }
};

// On 1280 x 720 the 4:3 column is 720 * 4 / 3 = 960 wide, with a bar of 160 on either side. So x =
// 640 gives (640 - 160) * 1024 / 960 = 512, and x = 0 gives -170.67, cut to -170. The y axis is
// turned over: 360 gives (720 - 360) * 768 / 720 = 384, and 0 gives 768. A size with a zero in it
// leaves the point alone.
TEST(ScreenMapping, MapsPillarBoxedAndStretchedScreens) {
    struct Case {
        int32_t sw, sh, x, y, dx, dy;
    } cases[] = {
        {1280, 720, 160, 0, 0, 768},     // left edge of the 4:3 column
        {1280, 720, 1120, 720, 1024, 0}, // right edge, bottom
        {1280, 720, 640, 360, 512, 384}, // centre
        {1280, 720, 0, 0, -170, 768},    // the left bar maps below 0
        {1024, 768, 512, 384, 512, 384}, // exact 4:3
        {800, 800, 400, 400, 512, 384},  // narrower than 4:3: stretched
        {0, 0, 37, 55, 37, 55},          // no screen size yet: unmapped
        {1280, 0, 37, 55, 37, 55},
    };
    for (const Case& c : cases) {
        cGUI gui(1024, 768);
        gui.SetScreenSize(c.sw, c.sh);
        // ScreenToDesign rewrites both arguments in place, so it gets copies and the case keeps
        // its input for the failure text.
        int32_t x = c.x, y = c.y;
        gui.ScreenToDesign(x, y);
        EXPECT_EQ(x, c.dx) << c.sw << "x" << c.sh << " at " << c.x;
        EXPECT_EQ(y, c.dy) << c.sw << "x" << c.sh << " at " << c.y;
    }
}

TEST(Positions, PackAndUnpackKeepNegativeCoordinates) {
    float x = 0, y = 0;
    // Both coordinates travel in a single lparam, so each must regain its own sign. The two pairs
    // put the negative number first in x and then in y.
    UnpackPosition(PackPosition(-170, 768), x, y);
    EXPECT_EQ(x, -170.0f);
    EXPECT_EQ(y, 768.0f);
    UnpackPosition(PackPosition(1100, -3), x, y);
    EXPECT_EQ(x, 1100.0f);
    EXPECT_EQ(y, -3.0f);
}

// Posts a notification while the queue is being delivered.
class PostingWF : public RecordingWF {
public:
    using RecordingWF::RecordingWF;
    int32_t OnEvent(oxa::cWindow* w, int32_t code, int32_t wp, int32_t lp) override {
        if (code == 100) {
            // The post is made before 100 is recorded, yet 101 follows it in the log, because
            // PostEvent only queues. Posting for 100 alone lets the queue run empty.
            w->GetOwner().PostEvent(101, w, 0, 0);
        }
        return RecordingWF::OnEvent(w, code, wp, lp);
    }
};

TEST_F(WindowManager, QueueDeliversNotificationsPostedDuringDeliveryInTheSameUpdate) {
    oxa::cWindow* w = gui.AddWindow(cString(u"a"), std::make_unique<PostingWF>(&log));
    gui.PostEvent(100, w, 0, 0);
    gui.Update(1.0f / 30);
    // The log was not cleared after AddWindow, so an 8 stands before the posted events. The empty
    // queue shows that 101 did not wait for another Update.
    EXPECT_EQ(CodesOf(log, "a"), (std::vector<int32_t>{8, 100, 101}));
    EXPECT_EQ(gui.GetQueueLength(), 0u);
}

TEST_F(WindowManager, UpdateEventsArriveOneStepLaterTopWindowFirst) {
    for (const char16_t* name : {u"bottom", u"top"}) {
        auto fn = std::make_unique<RecordingWF>(&log);
        // Replaces the default quiet list so that update events are recorded here. It has to
        // happen before the move below hands the function to the GUI.
        fn->quiet = {evDraw};
        gui.AddWindow(cString(name), std::move(fn))->active = true;
        gui.ShowWindow(cString(name));
    }
    gui.Update(1.0f / 30);
    const auto first = CodesOf(log, "top");
    EXPECT_EQ(std::find(first.begin(), first.end(), evUpdate), first.end()); // queued, not delivered
    log.clear();
    gui.Update(1.0f / 30);
    const auto updates = Without(Without(log, evMouseMove), evHover);
    // 1 / 30 s is 33.3 ms, passed on as 33. The window shown last lies on top and is served first.
    EXPECT_EQ(updates, (std::vector<SeenEvent>{{"top", 2, 33, 0}, {"bottom", 2, 33, 0}}));
}

TEST_F(WindowManager, ShowAndHideSequencesWithModalWindows) {
    Add(u"a");
    Add(u"b");
    Add(u"c");
    Add(u"m", true, true);
    Show(u"a");
    Show(u"b");
    Show(u"c");
    log.clear();
    Show(u"m");
    // (15 makes the default routing send its window a synthetic move, 5; left out here.)
    EXPECT_EQ(Without(log, evMouseMove),
              (std::vector<SeenEvent>{
                  {"c", 16, 0, 0}, {"b", 16, 0, 0}, {"a", 16, 0, 0}, {"m", 10, 0, 0}, {"m", 15, 0, 0}}));
    // A plain window over the modal one, then another modal: 16 stops at the first modal.
    Add(u"p");
    Add(u"n", true, true);
    Show(u"p");
    log.clear();
    Show(u"n");
    // From the top the stack was p, m, c, b, a. The 16 goes to p and m and ends there; the windows
    // below m had theirs when m was shown.
    EXPECT_EQ(CodesOf(log, "p"), (std::vector<int32_t>{16}));
    EXPECT_EQ(CodesOf(log, "m"), (std::vector<int32_t>{16}));
    EXPECT_TRUE(CodesOf(log, "c").empty());
    // Hiding the modal top window reactivates down to the next modal one.
    log.clear();
    Hide(u"n");
    // With n gone, p and m become active again, but c, b and a get nothing because m still covers
    // them. The 14 for n comes last, after the others were told.
    EXPECT_EQ(Without(log, evMouseMove),
              (std::vector<SeenEvent>{{"n", 16, 0, 0}, {"p", 15, 0, 0}, {"m", 15, 0, 0}, {"n", 14, 0, 0}}));
    EXPECT_FALSE(gui.IsWindowShown(cString(u"n")));
    // Hiding what is not shown sends nothing; showing what is shown keeps the order.
    log.clear();
    Hide(u"n");
    EXPECT_TRUE(log.empty());
    Show(u"a");
    EXPECT_EQ(CodesOf(log, "a"), (std::vector<int32_t>{10, 15, 5}));
    // The stack is listed from bottom to top: a, b, c, m, p. Showing a again sent it events but
    // left it at the bottom.
    auto stack = gui.GetShownStack();
    ASSERT_EQ(stack.size(), 5u);
    EXPECT_EQ(Narrow(stack[0]->GetName()), "a");
    EXPECT_EQ(Narrow(stack[4]->GetName()), "p");
}

TEST_F(WindowManager, InactiveModalWindowBlocksWithoutReceiving) {
    Add(u"below");
    Add(u"modal", false, true);
    Show(u"below");
    Show(u"modal");
    log.clear();
    // Each call answers true although no window function runs. The walk from the top ends at a
    // modal window, even an inactive one that gets nothing itself, so the window below is not
    // reached either.
    EXPECT_TRUE(gui.OnKeyDown(65));
    EXPECT_TRUE(gui.OnMouseButton(10, 10, 0, 0));
    EXPECT_TRUE(gui.OnMouseButton(10, 10, 2, 1));
    EXPECT_TRUE(gui.OnMouseMove(10, 10));
    EXPECT_TRUE(log.empty());
}

TEST_F(WindowManager, ButtonCodesAndReleasesPassThrough) {
    Add(u"w");
    Show(u"w");
    struct Case {
        int32_t button, up, code;
    } cases[] = {{0, 0, 6}, {0, 1, 7}, {1, 0, 17}, {1, 1, 18}, {2, 0, 0}, {2, 1, 0}, {0, 2, 0}};
    // Buttons 0 and 1 have their own codes for press and release. The other pairs, including an up
    // value of 2, still reach the window, as code 0. False means that no window consumed the
    // event.
    for (const Case& c : cases) {
        log.clear();
        EXPECT_FALSE(gui.OnMouseButton(10, 20, c.button, c.up)) << c.button << "/" << c.up;
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].code, c.code);
        EXPECT_EQ(log[0].lparam, PackPosition(10, 20));
    }
    // A window function answering 1 consumes; the window below never sees the event.
    Add(u"top", true, false, 1);
    Show(u"top");
    log.clear();
    EXPECT_TRUE(gui.OnMouseButton(10, 20, 2, 0));
    EXPECT_TRUE(CodesOf(log, "w").empty());
}

TEST_F(WindowManager, HoverEnterThenHoverOnSixteenthUpdateOrLeaveWithoutHover) {
    oxa::cWindow* w = Add(u"w");
    // The control attaches itself to the window, which destroys it, so the test must not delete
    // it.
    auto* img = new oxa::cImageCtrl(w, cString(u"img"));
    img->SetRect(0, 0, 100, 100, 0);
    Show(u"w");
    gui.Update(1.0f / 30); // the first update events are queued
    log.clear();
    EXPECT_TRUE(gui.OnMouseMove(50, 50)); // an image under the pointer consumes the move
    EXPECT_EQ(CodesOf(log, "w"), (std::vector<int32_t>{5, 32}));
    int hoverAt = -1;
    // The pointer is already inside before step 1, so step counts the updates since it entered.
    // The loop ends at the first hover event.
    for (int step = 1; step <= 20 && hoverAt < 0; ++step) {
        gui.Update(1.0f / 30);
        for (const auto& e : log) {
            if (e.code == evHover) {
                hoverAt = step;
                EXPECT_EQ(e.lparam, 0);
            }
        }
    }
    EXPECT_EQ(hoverAt, 16);
    // Entering again and leaving after 10 updates: 33 and no 19.
    gui.OnMouseMove(500, 500);
    gui.OnMouseMove(50, 50);
    log.clear();
    // Ten updates stay short of the sixteen a hover needs. The count has to start again on entry,
    // or the earlier stay would make up the difference.
    for (int step = 0; step < 10; ++step) {
        gui.Update(1.0f / 30);
    }
    gui.OnMouseMove(500, 500);
    // Twenty more updates would bring out a hover that was still being counted after the pointer
    // left.
    for (int step = 0; step < 20; ++step) {
        gui.Update(1.0f / 30);
    }
    const auto codes = CodesOf(log, "w");
    EXPECT_NE(std::find(codes.begin(), codes.end(), 33), codes.end());
    EXPECT_EQ(std::find(codes.begin(), codes.end(), 19), codes.end());
}

// Hides the window below it and replaces another one while the walk is on.
class MeddlingWF : public RecordingWF {
public:
    using RecordingWF::RecordingWF;
    int32_t OnEvent(oxa::cWindow* w, int32_t code, int32_t wp, int32_t lp) override {
        const int32_t r = RecordingWF::OnEvent(w, code, wp, lp);
        if (code == evKeyDown) {
            // Both changes hit the walk in progress: the next window in line disappears, and the
            // window a queued event waits for is destroyed and replaced.
            w->GetOwner().HideWindow(cString(u"middle"));
            w->GetOwner().AddWindow(cString(u"queued"));
        }
        return r;
    }
};

TEST_F(WindowManager, WalkAndQueueSurviveWindowsChangingDuringHandlers) {
    oxa::cWindow* queued = Add(u"queued");
    Add(u"bottom");
    Add(u"middle");
    gui.AddWindow(cString(u"top"), std::make_unique<MeddlingWF>(&log))->active = true;
    Show(u"bottom");
    Show(u"middle");
    Show(u"top");
    gui.PostEvent(77, queued, 0, 0); // its window is replaced (destroyed) before delivery
    log.clear();
    EXPECT_FALSE(gui.OnKeyDown(65));
    // The 16 and 14 come from being hidden; the key code 3 is missing. The window under it still
    // gets its 3, so the walk went on past the gap.
    EXPECT_EQ(CodesOf(log, "middle"), (std::vector<int32_t>{16, 14})); // hidden, never walked
    EXPECT_EQ(CodesOf(log, "bottom"), (std::vector<int32_t>{3}));
    log.clear();
    gui.Update(1.0f / 30);
    EXPECT_TRUE(CodesOf(log, "queued").empty());
}

TEST_F(WindowManager, RelocaliseTranslatesOnlyBracketKeys) {
    oxa::cWindow* w = Add(u"w");
    auto* keyed = new oxa::cLabelCtrl(w, cString(u"keyed"));
    auto* plain = new oxa::cLabelCtrl(w, cString(u"plain"));
    keyed->SetText(cString(u"[Hello]"), 0);
    plain->SetText(cString(u"Hello"), 0);
    gui::SetLocaleText(cString(u"[Hello]"), cString(u"Bonjour"));
    // Gives the plain text a translation as well, so that it stays unchanged for want of brackets
    // and not for want of an entry.
    gui::SetLocaleText(cString(u"Hello"), cString(u"Salut"));
    gui.Relocalise();
    EXPECT_EQ(Narrow(keyed->GetText()), "Bonjour");
    EXPECT_EQ(Narrow(plain->GetText()), "Hello");
    // A later text changes the shown text, not the key.
    keyed->SetText(cString(u"later"), 0);
    EXPECT_EQ(Narrow(keyed->GetTextKey()), "[Hello]");
    gui.Relocalise();
    // The lookup goes by the key and not by the text on show, so the translation replaces "later".
    EXPECT_EQ(Narrow(keyed->GetText()), "Bonjour");
}

TEST_F(WindowManager, CloseHidesAndDestructionTellsEveryWindowInNameOrder) {
    Add(u"w");
    Show(u"w");
    gui.CloseWindow(cString(u"w"));
    EXPECT_FALSE(gui.IsWindowShown(cString(u"w")));
    EXPECT_EQ(gui.NextWindow(gui.FirstWindow()), nullptr);
    std::vector<SeenEvent> seen;
    {
        cGUI other(1024, 768);
        other.AddWindow(cString(u"b"), std::make_unique<RecordingWF>(&seen));
        other.AddWindow(cString(u"a"), std::make_unique<RecordingWF>(&seen));
        other.ShowWindow(cString(u"a"));
        other.PostEvent(99, other.FindWindow(cString(u"a")), 0, 0);
        // Everything before the closing brace is discarded, so only what the destructor sends is
        // left. The windows were added as b, a but are told as a, b.
        seen.clear();
    }
    // Queued events are dropped, the stack is emptied without events.
    EXPECT_EQ(seen, (std::vector<SeenEvent>{{"a", 9, 0, 0}, {"b", 9, 0, 0}}));
}

TEST_F(WindowManager, PointerMoveUpdatesSpriteAndCaretBlinksEverySixteenSteps) {
    gui.SetScreenSize(1280, 720);
    gui.OnMouseMove(100, 20);
    // The sprite uses screen pixels with y turned over, 720 - 20 = 700. The x stays 100 and is not
    // mapped to the design width.
    EXPECT_EQ(gui.pointer->x, 100.0f);
    EXPECT_EQ(gui.pointer->y, 700.0f);
    int flips = 0, firstFlip = -1;
    bool last = gui.GetCaretBlink();
    for (int step = 1; step <= 32; ++step) {
        gui.Update(1.0f / 30);
        if (gui.GetCaretBlink() != last) {
            last = gui.GetCaretBlink();
            ++flips;
            if (firstFlip < 0) {
                firstFlip = step;
            }
        }
    }
    // In 32 steps the caret changes at step 16 and at step 32, which makes two flips.
    EXPECT_EQ(firstFlip, 16);
    EXPECT_EQ(flips, 2);
}

} // namespace
