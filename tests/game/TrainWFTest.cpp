/*
 * Drives the lesson balloon through a bare GUI, with no data folder or game object. The fixture
 * builds a window from three named controls and sends evLoaded, after which ShowAt places the
 * arrow and sets the text, while evUpdate events move the fade along by their milliseconds. The
 * last test builds its own window with one control left out and checks that the balloon then does
 * nothing.
 */
#include "game/TrainWF.h"

#include "engine/base/Locale.h"
#include "engine/gui/GUI.h"
#include "engine/gui/PlainCtrls.h"
#include "engine/gui/Window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The window "train" as a lesson script would lay it out: arrow 40 x 30, frame and text.
class TrainWindow : public ::testing::Test {
protected:
    // The controls must be in the window before evLoaded, because the balloon settles then whether
    // it has what it needs. The window takes over the function object, so train is a plain pointer
    // that is good only as long as gui lives.
    void SetUp() override {
        CreateLocaleTable();
        SetLocaleText(cString(u"NeedClick"), cString(u"Click to go on"));
        auto fn = std::make_unique<cTrainWF>();
        train = fn.get();
        window = gui.AddWindow(cString(u"train"), std::move(fn));
        arrow = new oxa::cImageCtrl(window, cString(u"arrow"));
        arrow->SetRect(0, 0, 40, 30, 0);
        new oxa::cImageCtrl(window, cString(u"frame"));
        text = new oxa::cLabelCtrl(window, cString(u"text"));
        gui.SendEvent(window, evLoaded, 0, 0);
    }
    void TearDown() override { DestroyLocaleTable(); }

    void Update(int ms) { gui.SendEvent(window, evUpdate, ms, 0); }

    cGUI gui{1024, 768};
    oxa::cWindow* window = nullptr;
    cTrainWF* train = nullptr;
    oxa::cImageCtrl* arrow = nullptr;
    oxa::cLabelCtrl* text = nullptr;
};

// Bit 0x1 mirrors the arrow sideways and 0x20 mirrors it top to bottom; a mirrored side has a
// negative size.
struct Flip {
    uint32_t flags;
    oxa::Rect expected;
};

} // namespace

TEST_F(TrainWindow, ArrowFlipsAboutThePoint) {
    ASSERT_FALSE(train->IsDisabled());
    // The point is (300, 200) and the distance 10. Unmirrored, the arrow starts at 300 + 10 = 310
    // and runs right; with 0x1 it starts at 300 - 10 = 290 and its width of -40 runs left to 250.
    const Flip cases[] = {
        {0x00, {310, 210, 40, 30}},
        {0x01, {290, 210, -40, 30}},
        {0x20, {310, 190, 40, -30}},
        {0x21, {290, 190, -40, -30}},
    };
    for (const Flip& c : cases) {
        // Each call starts from the size the last one left, mirrored or not.
        train->ShowAt(cString(u"Look"), 300, 200, 10, false, c.flags);
        const oxa::Rect r = arrow->GetRect();
        EXPECT_EQ(r.x, c.expected.x) << c.flags;
        EXPECT_EQ(r.y, c.expected.y) << c.flags;
        EXPECT_EQ(r.w, c.expected.w) << c.flags;
        EXPECT_EQ(r.h, c.expected.h) << c.flags;
        EXPECT_TRUE(arrow->TestFlags(0x1));
    }
}

TEST_F(TrainWindow, PointAtOriginHidesTheArrowAndClickTextFollows) {
    train->ShowAt(cString(u"Build a house"), 0, 0, 10, true, 0x21);
    EXPECT_FALSE(arrow->TestFlags(0x1));
    EXPECT_EQ(std::string(text->GetText().ToUtf8()), "Build a house\nClick to go on");
    // Only (0, 0) means no arrow: with y at 1 it comes back. The click line goes as well, as each
    // call sets the whole text anew.
    train->ShowAt(cString(u"Again"), 0, 1, 10, false, 0);
    EXPECT_TRUE(arrow->TestFlags(0x1));
    EXPECT_EQ(std::string(text->GetText().ToUtf8()), "Again");
}

TEST_F(TrainWindow, FadesInThenOutOverHalfASecondAndHides) {
    gui.ShowWindow(cString(u"train"));
    gui.SendEvent(window, evShown, 0, 0);
    // 16 * 33 = 528 ms, a little over the half second, so the opacity must stop at 1 and not run
    // past it.
    for (int i = 0; i < 16; ++i)
        Update(33);
    EXPECT_FLOAT_EQ(train->GetOpacity(), 1.0f);
    // A close request leaves the window up while it fades.
    EXPECT_EQ(gui.SendEvent(window, evClose, 0, 0), 0);
    // Half of the 500 ms fade: 1 - 250 / 500 = 0.5. The window may be hidden only once the opacity
    // reaches 0, after the next 250.
    Update(250);
    EXPECT_NEAR(train->GetOpacity(), 0.5f, 1e-5f);
    EXPECT_TRUE(gui.IsWindowShown(cString(u"train")));
    Update(250);
    EXPECT_EQ(train->GetOpacity(), 0.0f);
    EXPECT_FALSE(gui.IsWindowShown(cString(u"train")));
}

// The "frame" control is left out. The arrow must stay at x = 1 and the text empty after ShowAt,
// and a draw must still return 0.
TEST(TrainWindowControls, MissingControlDisablesTheBalloon) {
    CreateLocaleTable();
    cGUI gui{1024, 768};
    auto fn = std::make_unique<cTrainWF>();
    cTrainWF* train = fn.get();
    oxa::cWindow* window = gui.AddWindow(cString(u"train"), std::move(fn));
    auto* arrow = new oxa::cImageCtrl(window, cString(u"arrow"));
    arrow->SetRect(1, 2, 40, 30, 0);
    auto* text = new oxa::cLabelCtrl(window, cString(u"text"));
    gui.SendEvent(window, evLoaded, 0, 0);
    EXPECT_TRUE(train->IsDisabled());
    train->ShowAt(cString(u"Look"), 300, 200, 10, true, 0x21);
    EXPECT_EQ(arrow->GetRect().x, 1);
    EXPECT_TRUE(text->GetText().IsEmpty());
    EXPECT_EQ(gui.SendEvent(window, evDraw, 0, 0), 0);
    DestroyLocaleTable();
}
