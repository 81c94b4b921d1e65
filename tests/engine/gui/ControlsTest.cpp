/*
 * Feeds simulated mouse, key and character input to GUI controls and checks their geometry, state,
 * sounds and window events. Input goes through the GUI to the control under the pointer or in
 * focus. State changes show at once, and so do the item selection events of lists and toolbars,
 * while slider, edit, check and click events wait in a queue until the next update delivers them
 * to the recording window function. The derived fixtures add one prepared control each to the
 * shared window. Positions have y pointing up, so the top row of a list has the largest y.
 */
#include "GuiTestSupport.h"

#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using oxa::Rect;

void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.w, w);
    EXPECT_FLOAT_EQ(r.h, h);
}

// One shown, active window with a recording window function; the screen size stays 0, so
// pointer positions reach the controls unmapped (design units).
class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        // Both fonts have glyphs 10 wide, so a text's width is ten times its glyph count; t10 is
        // 20 high and row is 16 high.
        MakeTestFont(u"t10", 20, 10);
        MakeTestFont(u"row", 16, 10);
        window = gui.AddWindow(cString(u"w"), std::make_unique<RecordingWF>(&log));
        window->active = true;
        gui.ShowWindow(cString(u"w"));
        gui::SetSoundHook([this](const cString& name) { sounds.push_back(Narrow(name)); });
        // Drops whatever the setup itself recorded, so that a test counts only events it caused.
        log.clear();
    }
    // The hook is set through a free function and captures this fixture, so it has to be cleared
    // before the fixture goes away.
    void TearDown() override { gui::SetSoundHook(nullptr); }

    void Move(int x, int y) { gui.OnMouseMove(x, y); }
    // The last argument tells a press (0) from a release (1). Neither helper moves the pointer
    // first, so tests call Move before pressing.
    void Press(int x, int y) { gui.OnMouseButton(x, y, 0, 0); }
    void Release(int x, int y) { gui.OnMouseButton(x, y, 0, 1); }
    // Delivers what was queued.
    void Step() { gui.Update(1.0f / 30); }
    // Keeps the order of arrival, which the tests rely on when they index the result.
    std::vector<SeenEvent> Seen(int32_t code) const {
        std::vector<SeenEvent> out;
        for (const auto& e : log) {
            if (e.code == code) {
                out.push_back(e);
            }
        }
        return out;
    }
    int Count(const std::string& sample) const {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), sample));
    }

    // The log outlives the GUI, whose destruction still reports to the recording functions.
    std::vector<SeenEvent> log;
    std::vector<std::string> sounds;
    cGUI gui{1024, 768};
    oxa::cWindow* window = nullptr;
};

TEST_F(Controls, LabelAlignsAndTruncatesItsTextRectangle) {
    auto* label = new oxa::cLabelCtrl(window, cString(u"l"));
    EXPECT_EQ(label->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(label->GetAlign(), oxa::Align::Left | oxa::Align::Bottom);
    // Text without a font: a 0 x 0 rectangle at the aligned corner that nothing hits.
    label->SetRect(10, 10, 200, 40, 0);
    label->SetText(cString(u"abcdefghij"), 0);
    ExpectRect(label->GetTextRect(), 10, 10, 0, 0);
    EXPECT_FALSE(label->HitTest(10, 10));

    label->SetFont(cString(u"t10"), 0); // ten glyphs of 10: 100 x 20
    // The 100 x 20 text sits in the rectangle 10, 10, 200, 40. Centred, x is 10 + (200 - 100) / 2
    // = 60 and y is 10 + (40 - 20) / 2 = 20; right and top give 10 + 200 - 100 = 110 and 10 + 40 -
    // 20 = 30. The third case sets conflicting flags: Right wins over Center and Top over Middle.
    struct Case {
        uint32_t align;
        float x, y;
    } cases[] = {
        {oxa::Align::Center | oxa::Align::Middle, 60, 20},
        {oxa::Align::Right | oxa::Align::Top, 110, 30},
        {oxa::Align::Center | oxa::Align::Right | oxa::Align::Middle | oxa::Align::Top, 110, 30},
        {oxa::Align::Left | oxa::Align::Bottom, 10, 10},
    };
    for (const Case& c : cases) {
        label->SetAlign(c.align, 0);
        ExpectRect(label->GetTextRect(), c.x, c.y, 100, 20);
    }
    // Whole units, truncated toward zero.
    label->SetRect(10.7f, -0.5f, 0, 0, 0);
    label->SetAlign(oxa::Align::Left | oxa::Align::Bottom, 0);
    EXPECT_FLOAT_EQ(label->GetTextRect().x, 10);
    // Truncation turns -0.5 into 0; rounding down would give -1.
    EXPECT_FLOAT_EQ(label->GetTextRect().y, 0);
    // Edges are outside.
    label->SetRect(0, 0, 0, 0, 0);
    EXPECT_FALSE(label->HitTest(0, 10));
    EXPECT_FALSE(label->HitTest(100, 10));
    // The control's own rectangle is 0 x 0 here, so the hit comes from the text rectangle, 100 x
    // 20 at the origin.
    EXPECT_TRUE(label->HitTest(50, 10));
}

TEST_F(Controls, FlagSettersAndControlsWithoutWindow) {
    auto* c = new oxa::cCtrl(window, cString(u"c"));
    c->Enable(false);
    EXPECT_TRUE(c->TestFlags(oxa::CtrlDisabled));
    c->Enable(true);
    EXPECT_FALSE(c->TestFlags(oxa::CtrlDisabled));
    c->Show(false);
    EXPECT_FALSE(c->TestFlags(oxa::CtrlVisible));
    EXPECT_EQ(oxa::IndexOfCtrl(window, cString(u"c")), 0);
    // An unknown name gives 1, one past the only control's index 0, and not -1. Callers have to
    // compare with the control count.
    EXPECT_EQ(oxa::IndexOfCtrl(window, cString(u"none")), 1);

    gui::SetFallbackGui(&gui);
    oxa::cImageCtrl loose(nullptr, cString(u"loose"));
    // The fallback is withdrawn before GetGUI is asked, which shows that the control took its GUI
    // while it was being constructed.
    gui::SetFallbackGui(nullptr);
    EXPECT_EQ(loose.GetGUI(), &gui);
    EXPECT_EQ(loose.GetIndex(), -1);
    EXPECT_EQ(loose.OnEvent(evMouseEnter, 0, 0), 0); // no window: nothing to notify
    EXPECT_TRUE(log.empty());
    // Only c joined the window's list; the control built with a null window did not.
    EXPECT_EQ(window->GetControls().size(), 1u);
}

class SliderTest : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        slider = new oxa::cSliderSysCtrl(window, cString(u"s"));
        // Track 1000 wide at y 50. With the 10 wide thumb set below, the thumb's left edge can
        // travel 1000 - 10 = 990.
        slider->SetFrame(0, 50, 1000, 20, 0, 0, 0);
        slider->SetRect(0, 0, 10, 20, 0);
    }
    oxa::cSliderSysCtrl* slider = nullptr;
};

TEST_F(SliderTest, RangeClampsValueAndPlacesThumb) {
    // A maximum below the minimum is raised to it, giving 10..10. The value follows, and the empty
    // range must still yield a thumb position.
    slider->SetRange(10, 5);
    EXPECT_EQ(slider->GetMin(), 10);
    EXPECT_EQ(slider->GetMax(), 10);
    EXPECT_EQ(slider->GetValue(), 10);
    ExpectRect(slider->GetThumbRect(), 0, 50, 10, 20); // start of the track
    slider->SetRange(0, 100);
    slider->SetValue(150);
    EXPECT_EQ(slider->GetValue(), 100);
    ExpectRect(slider->GetThumbRect(), 990, 50, 10, 20);
    slider->SetValue(-3);
    EXPECT_EQ(slider->GetValue(), 0);
    slider->SetValue(50);
    // Halfway along the travel: 0.5 * 990 = 495.
    ExpectRect(slider->GetThumbRect(), 495, 50, 10, 20);
}

TEST_F(SliderTest, DragFollowsThePointerAfterTheFocusingPress) {
    Move(500, 60);
    Press(500, 60); // focuses only
    Step();
    EXPECT_TRUE(Seen(evSliderChanged).empty());
    // The slider starts at 50, and the tests below that expect no change rely on this.
    EXPECT_EQ(slider->GetValue(), 50);
    Release(500, 60);
    Press(500, 60);
    Move(379, 60);  // 37.9 %
    Move(2000, 60); // outside: still followed, clamped
    Step();
    auto changes = Seen(evSliderChanged);
    // The second press reports as well, although it leaves the value at 50. The fraction of 37.9
    // is dropped, not rounded up to 38. The events pile up in the queue, one for each input, and
    // are not merged.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].wparam, 50);
    EXPECT_EQ(changes[1].wparam, 37);
    EXPECT_EQ(changes[2].wparam, 100);
    EXPECT_EQ(changes[2].lparam, slider->GetIndex());
    // Over the left pillar-box bar the design x is negative: the minimum, not the maximum.
    Move(-170, 60);
    // Read without a Step: the value changes during the move, and only its event is queued.
    EXPECT_EQ(slider->GetValue(), 0);
    Release(-170, 60);
    // The release ended the drag, so 700, which lies on the track, no longer sets a value.
    Move(700, 60);
    EXPECT_EQ(slider->GetValue(), 0);
}

TEST_F(SliderTest, TrackWithoutWidthCannotBeDragged) {
    slider->SetFrame(100, 50, 0, 20, 0, 0, 0);
    slider->SetRect(0, 0, 10, 20, 0);
    Move(105, 60); // over the thumb
    // The first press only takes the focus; the second is the one that would start a drag, so both
    // are needed to reach the case of a pointer position measured against a width of 0.
    Press(105, 60);
    Press(105, 60);
    Move(300, 60);
    Step();
    EXPECT_TRUE(Seen(evSliderChanged).empty());
    EXPECT_EQ(slider->GetValue(), 50);
}

TEST_F(SliderTest, SetTexturePartsPickTrackOrThumb) {
    // Part 4 addresses the track and part 2 the thumb. The thumb's texture stays null until its
    // own part is named.
    slider->SetTexture(cString(u"track_only"), 4);
    EXPECT_EQ(slider->GetThumb().GetTexture(), nullptr);
    slider->SetTexture(cString(u"thumb_only"), 2);
    EXPECT_EQ(gui::FindTexture(cString(u"thumb_only")), slider->GetThumb().GetTexture());
    Move(500, 60);
    EXPECT_TRUE(slider->IsHovered());
    EXPECT_EQ(Count("mouse_in"), 1);
}

class EditTest : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        edit = new oxa::cEditSysCtrl(window, cString(u"e"));
        edit->SetFrame(0, 0, 300, 40, 4, 4, 0);
        edit->SetFont(cString(u"t10"), 0);
        Move(10, 10);
        // This press gives the box the focus, without which typed characters would not reach it.
        // The Step and the clear then remove the events it caused.
        Press(10, 10);
        Step();
        log.clear();
    }
    std::string Text() const { return Narrow(edit->GetText()); }
    oxa::cEditSysCtrl* edit = nullptr;
};

TEST_F(EditTest, TypingBackspaceAndEnter) {
    EXPECT_EQ(window->GetFocus(), edit);
    EXPECT_TRUE(gui.OnChar(u'a'));
    EXPECT_TRUE(gui.OnChar(u'b'));
    EXPECT_EQ(Text(), "ab");
    EXPECT_TRUE(gui.OnKeyDown(8));
    EXPECT_EQ(Text(), "a");
    EXPECT_TRUE(gui.OnKeyDown(13));
    EXPECT_EQ(Text(), "a");
    Step();
    // Two characters and one backspace make three changes. Enter sends its own event and leaves
    // the text alone, and only the characters make the typing sound.
    EXPECT_EQ(Seen(evEditChanged).size(), 3u);
    EXPECT_EQ(Seen(evEditEnter).size(), 1u);
    EXPECT_EQ(Count("typing"), 2);
    // Backspace on an empty box changes and queues nothing.
    gui.OnKeyDown(8);
    // Delivers the change from deleting the last letter, so that clearing the log leaves only the
    // backspace on the empty box to be measured.
    Step();
    log.clear();
    gui.OnKeyDown(8);
    Step();
    EXPECT_TRUE(Seen(evEditChanged).empty());
    // Text inside the box's border.
    ExpectRect(edit->GetLabel().GetRect(), 4, 4, 292, 32);
}

TEST_F(EditTest, MaxLengthRefusedUnitsAndMissingGlyphs) {
    edit->SetMaxLength(3);
    for (char16_t c : std::u16string(u"abcd")) {
        gui.OnChar(c);
    }
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(Count("typing"), 4); // the fourth is refused but still sounds
    // Raises the limit so that the refusal of the next character cannot be due to the length.
    edit->SetMaxLength(100);
    gui.OnChar(u'~'); // in the font, but never typed
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(Count("typing"), 5);
    // No glyph in the font: not consumed, no sound.
    EXPECT_FALSE(gui.OnChar(u'#'));
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(Count("typing"), 5);
    // Focus lost queues 52.
    window->SetFocus(nullptr);
    // The focus event is queued too, so it is not in the log before this update.
    Step();
    EXPECT_EQ(Seen(evEditFocusLost).size(), 1u);
}

TEST_F(EditTest, CaretOnlyInTheFocusedBoxWhileTheBlinkFlagIsSet) {
    // These record disagreement, not visibility: one is set if the caret differs from the blink
    // flag while the flag is on, the other while it is off. Both therefore have to stay false.
    bool shownOn = false, shownOff = false;
    // 40 steps of 1/30 s cover about 1.3 s of blinking.
    for (int step = 0; step < 40; ++step) {
        Step();
        (gui.GetCaretBlink() ? shownOn : shownOff) |= edit->CaretShown() != gui.GetCaretBlink();
    }
    EXPECT_FALSE(shownOn);
    EXPECT_FALSE(shownOff);
    window->SetFocus(nullptr);
    for (int step = 0; step < 20; ++step) {
        Step();
        EXPECT_FALSE(edit->CaretShown());
    }
}

class ListTest : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        list = new oxa::cListSysCtrl(window, cString(u"list"));
        list->SetFont(cString(u"row"), 0);
        list->SetRect(0, 0, 100, 100, 0);
        list->SetFrame(0, 0, 100, 16, 2, 2, 0); // highlight frame and item size
        // A position beyond the end appends, so 1000 keeps the rows in order, from "rowa" at index
        // 0 to "rowl" at 11.
        for (int i = 0; i < 12; ++i) {
            list->AddItem(1000, cString(std::u16string(u"row") + static_cast<char16_t>(u'a' + i)), i);
        }
        log.clear();
    }
    // The y of a point inside the row shown at place k.
    static int RowY(int k) { return 84 - 16 * k + 8; }
    oxa::cListSysCtrl* list = nullptr;
};

TEST_F(ListTest, VisibleRowsAndScrolling) {
    // 100 / 16 leaves six whole rows. The top one starts at 100 - 16 = 84, and each later one 16
    // lower.
    EXPECT_EQ(list->GetVisibleCount(), 6u);
    list->EnsureVisible(9);
    // Scrolls no further than needed: with six rows shown, row 9 becomes the last one when row 4
    // is the first.
    EXPECT_EQ(list->GetFirstVisible(), 4u);
    ExpectRect(list->GetItem(4)->GetRect(), 0, 84, 100, 16);
    list->EnsureVisible(2);
    // Row 2 lies above the shown part, so it becomes the first row.
    EXPECT_EQ(list->GetFirstVisible(), 2u);
    // Parts 8 changes the item size only.
    list->SetRect(5, 5, 50, 8, 8);
    ExpectRect(list->GetRect(), 0, 0, 100, 100);
    // Items 8 high fit 100 / 8 = 12 whole times.
    EXPECT_EQ(list->GetVisibleCount(), 12u);
    // Item height 0: no rows, no division.
    list->SetRect(0, 0, 100, 0, 8);
    EXPECT_EQ(list->GetVisibleCount(), 0u);
    // Scrolling, hovering and drawing must all cope with no visible rows. The point (10, 50) is
    // inside the list, yet no row is hovered.
    list->EnsureVisible(11);
    list->OnEvent(evMouseMove, 0, PackPosition(10, 50));
    list->Draw();
    EXPECT_EQ(list->GetHovered(), -1);
}

TEST_F(ListTest, SelectionEventsInOrder) {
    list->SelectItem(2, true, false);
    Move(10, RowY(5));
    Press(10, RowY(5));
    auto selected = Seen(evItemSelected);
    // Selecting from code and by press both report, without a Step. Row 2 loses its selection when
    // row 5 is pressed, but no event is sent for that.
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0].wparam, 2);
    EXPECT_EQ(selected[1].wparam, 5);
    EXPECT_EQ(selected[1].lparam, list->GetIndex());
    EXPECT_TRUE(list->IsItemSelected(5));
    EXPECT_FALSE(list->IsItemSelected(2));
    // A press on the selected row changes nothing in single selection.
    log.clear();
    Press(10, RowY(5));
    EXPECT_TRUE(Seen(evItemSelected).empty());
    // Disabled or out of range: nothing.
    list->EnableItem(7, false);
    list->SelectItem(7, true, true);
    list->SelectItem(99, true, true);
    EXPECT_TRUE(Seen(evItemSelected).empty());
    EXPECT_TRUE(list->IsItemSelected(5));
    // Multiple selection: every press toggles and sends one event.
    list->SetMultiselect(true);
    Press(10, RowY(5));
    Press(10, RowY(5));
    Move(10, RowY(1));
    Press(10, RowY(1));
    selected = Seen(evItemSelected);
    // Row 5 was still selected when the mode changed, so its two presses switch it off and on
    // again, and row 1 goes on. Switching off counts as an event too.
    ASSERT_EQ(selected.size(), 3u);
    EXPECT_TRUE(list->IsItemSelected(5));
    EXPECT_TRUE(list->IsItemSelected(1));
}

TEST_F(ListTest, HoverFollowsItsRowAndRemovalClampsTheFirstRow) {
    list->OnEvent(evMouseMove, 0, PackPosition(10, RowY(3)));
    ASSERT_EQ(list->GetHovered(), 3);
    // Kept as a pointer because the index shifts: inserting at 1 moves the hovered row from 3 to
    // 4, while inserting at 10, behind it, leaves the index alone.
    oxa::cCtrl* hoveredRow = list->GetItem(3);
    list->AddItem(1, cString(u"new"), 0);
    EXPECT_EQ(list->GetItem(static_cast<uint32_t>(list->GetHovered())), hoveredRow);
    list->AddItem(10, cString(u"later"), 0);
    EXPECT_EQ(list->GetItem(static_cast<uint32_t>(list->GetHovered())), hoveredRow);
    // Removing the hovered row resets the hover; later rows move up.
    oxa::cCtrl* after = list->GetItem(5);
    list->RemoveItem(4);
    EXPECT_EQ(list->GetHovered(), -1);
    EXPECT_EQ(list->GetItem(4), after);
    // The first shown row never points past the end.
    list->SetFirstVisible(12);
    // There are 13 rows now (12 + 2 - 1), so 12 is the last valid first row, and each removal from
    // the end would leave it past the end unless it is lowered.
    while (list->GetCount() > 3) {
        list->RemoveItem(list->GetCount() - 1);
    }
    EXPECT_LT(list->GetFirstVisible(), list->GetCount());
    list->Clear();
    // An empty list falls back to 0, the one case where the first row is not below the count.
    EXPECT_EQ(list->GetFirstVisible(), 0u);
    EXPECT_EQ(list->GetCount(), 0u);
}

TEST_F(ListTest, RowsTakeTheListStyleAndTexts) {
    // Colours are set before the row is added, so the row has to take them over from the list. The
    // result is packed as alpha, red, green, blue, with full alpha.
    list->SetColor(1, 0, 0, 1); // normal colour
    list->SetColor(0, 0, 1, 0); // hover colour
    list->AddItem(0, cString(u"styled"), 0);
    auto* row = dynamic_cast<oxa::cListItemSysCtrl*>(list->GetItem(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetFont(), gui::FindFont(cString(u"row")));
    EXPECT_EQ(row->GetColor(), 0xFFFF0000u);
    EXPECT_EQ(row->GetAlign(), oxa::Align::Left | oxa::Align::Middle);
    list->OnEvent(evMouseMove, 0, PackPosition(10, RowY(0)));
    EXPECT_EQ(row->GetColor(), 0xFF0000FFu);
    // A later font change reaches rows that already exist. The new font is 20 high, but the row
    // keeps the item height of 16.
    list->SetFont(cString(u"t10"), 0);
    EXPECT_EQ(row->GetFont(), gui::FindFont(cString(u"t10")));
    ExpectRect(row->GetRect(), 0, 84, 100, 16); // restyling keeps the row in place
    EXPECT_EQ(Narrow(list->GetItemText(0)), "styled");
    // An index past the end reads as empty text, and writing to one is ignored.
    EXPECT_EQ(Narrow(list->GetItemText(500)), "");
    list->SetItemText(500, cString(u"x"));
    list->SetItemText(0, cString(u"renamed"));
    EXPECT_EQ(Narrow(list->GetItemText(0)), "renamed");
}

TEST_F(Controls, ButtonClicksOnlyOnPressAndReleaseOverIt) {
    auto* button = new oxa::cButtonSysCtrl(window, cString(u"b"));
    button->SetFrame(100, 100, 200, 50, 0, 0, 0);
    // This is the normal face. The pressed face lies one face height lower, at 0.5 - 0.25 = 0.25,
    // and the hovered one two lower, at 0.
    button->SetUVFrame(0, 0.5f, 1, 0.25f, 0, 0, 0);
    Move(150, 120);
    EXPECT_EQ(button->GetState(), oxa::cButtonSysCtrl::Hovered);
    ExpectRect(button->FaceUV(), 0, 0, 1, 0.25f);
    Press(150, 120);
    EXPECT_EQ(button->GetState(), oxa::cButtonSysCtrl::Pressed);
    ExpectRect(button->FaceUV(), 0, 0.25f, 1, 0.25f);
    // Leaving before the release cancels the click.
    Move(600, 600);
    Release(600, 600);
    Step();
    EXPECT_TRUE(Seen(evClick).empty());
    EXPECT_EQ(button->GetState(), oxa::cButtonSysCtrl::Normal);
    Move(150, 120);
    Press(150, 120);
    Release(150, 120);
    Step();
    ASSERT_EQ(Seen(evClick).size(), 1u);
    EXPECT_EQ(Seen(evClick)[0].lparam, button->GetIndex());
    // Two presses sounded although only one became a click, so the sound does not depend on where
    // the button is released.
    EXPECT_EQ(Count("click"), 2);
    button->SetSingleFrame(true);
    Press(150, 120);
    // With a single frame the pressed button keeps the normal face.
    ExpectRect(button->FaceUV(), 0, 0.5f, 1, 0.25f);
    // A disabled button shows the hover look but takes no press.
    Release(150, 120);
    button->Enable(false);
    // Leaves and enters again, so that the hover state is set while the button is already
    // disabled.
    Move(600, 600);
    Move(150, 120);
    EXPECT_EQ(button->GetState(), oxa::cButtonSysCtrl::Hovered);
    // False means the press was not consumed.
    EXPECT_FALSE(gui.OnMouseButton(150, 120, 0, 0));
    EXPECT_EQ(button->GetState(), oxa::cButtonSysCtrl::Hovered);
}

TEST_F(Controls, CheckBoxTogglesOnPressAndSetCheckIsQuiet) {
    auto* box = new oxa::cCheckBoxSysCtrl(window, cString(u"cb"));
    box->SetFont(cString(u"t10"), 0);
    box->SetRect(10, 10, 200, 20, 0);
    box->SetText(cString(u"label"), 0);
    // The tick box is a square as high as the control, 20 x 20, and the caption starts right after
    // it, at 10 + 20 = 30.
    ExpectRect(box->GetBox().GetRect(), 10, 10, 20, 20);
    EXPECT_FLOAT_EQ(box->GetCaption().GetTextRect().x, 30);
    Move(15, 15);
    Press(15, 15);
    EXPECT_TRUE(box->GetCheck());
    Press(15, 15);
    EXPECT_FALSE(box->GetCheck());
    // Set before the Step, so an event queued by this call would show up as a third change.
    box->SetCheck(true);
    Step();
    auto changes = Seen(evCheckChanged);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].wparam, 1);
    EXPECT_EQ(changes[1].wparam, 0);
    // The caption's text is part of the box.
    EXPECT_TRUE(box->HitTest(40, 20));
}

TEST_F(Controls, LinkColoursFollowThePointer) {
    auto* link = new oxa::cLinkSysCtrl(window, cString(u"ln"));
    link->SetFont(cString(u"t10"), 0);
    link->SetText(cString(u"link"), 0);
    // In a link, part 1 is the hover colour and part 0 the normal one, the reverse of the list's
    // numbering.
    link->SetColor(1, 0, 0, 1); // hover colour only
    EXPECT_EQ(link->GetColor(), 0xFFFFFFFFu);
    link->SetColor(0, 1, 0, 0);
    EXPECT_EQ(link->GetColor(), 0xFF00FF00u);
    // The link was given no rectangle; the pointer hits its text, four glyphs making 40 x 20.
    Move(5, 5);
    EXPECT_EQ(link->GetColor(), 0xFFFF0000u);
    Press(5, 5);
    Move(600, 600);
    EXPECT_EQ(link->GetColor(), 0xFF00FF00u);
    Release(600, 600); // after a press, any release reports the click
    Step();
    // Unlike a button, the link reports the click even though the pointer had left it.
    EXPECT_EQ(Seen(evClick).size(), 1u);
}

TEST_F(Controls, ProgressBarCutsPictureAndTexture) {
    auto* bar = new oxa::cProgressBarSysCtrl(window, cString(u"p"));
    bar->SetRect(100, 50, 200, 20, 0);
    bar->SetUVRect(0, 0.5f, 1, 0.5f, 0);
    bar->SetProgress(0.25f);
    // A quarter of 200 is 50, and the texture width is cut by the same factor, so the picture is
    // cropped and not squeezed.
    ExpectRect(bar->GetBar().GetRect(), 100, 50, 50, 20);
    ExpectRect(bar->GetBar().GetUVRect(), 0, 0.5f, 0.25f, 0.5f);
    // NaN compares false with everything, so it can slip through a plain clamp; both range checks
    // below would fail on it.
    for (float v : {-1.0f, 2.0f, std::nanf("")}) {
        bar->SetProgress(v);
        EXPECT_GE(bar->GetProgress(), 0.0f);
        EXPECT_LE(bar->GetProgress(), 1.0f);
    }
}

TEST_F(Controls, GridLayoutAndToolbarPresses) {
    auto* bar = new oxa::cToolbarSysCtrl(window, cString(u"tb"));
    bar->SetRect(0, 0, 100, 64, 0);
    bar->SetRect(0, 0, 32, 32, 8);
    for (int i = 0; i < 8; ++i) {
        bar->AddItem(1000, cString(u"tex"), Rect{0, 0, 1, 1}, i);
    }
    // 100 / 32 gives three columns and 64 / 32 two rows. Items fill the top row first, so item 3
    // starts the lower row.
    EXPECT_EQ(bar->GetVisibleCount(), 6u);
    ExpectRect(bar->GetItem(2)->GetRect(), 64, 32, 32, 32);
    ExpectRect(bar->GetItem(3)->GetRect(), 0, 0, 32, 32);
    Move(40, 10); // item 4
    Press(40, 10);
    auto pressed = Seen(evItemSelected);
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].wparam, 4);
    // A toolbar press reports the item but does not leave it selected, unlike a press in a list.
    EXPECT_FALSE(bar->IsItemSelected(4));
    // A disabled item: no event, and the list handling does not select it either.
    bar->EnableItem(4, false);
    log.clear();
    Press(40, 10);
    EXPECT_TRUE(Seen(evItemSelected).empty());
    EXPECT_FALSE(bar->IsItemSelected(4));
    // Items without width: no cells, no division.
    bar->SetRect(0, 0, 0, 32, 8);
    EXPECT_EQ(bar->GetVisibleCount(), 0u);
}

TEST(ImageGrid, LayoutTracksThePointer) {
    cGUI gui(1024, 768);
    oxa::cWindow* w = gui.AddWindow(cString(u"g"));
    auto* grid = new oxa::cImageListSysCtrl(w, cString(u"grid"));
    // Reports a fixed pointer position, so the grid can find the hovered cell again after a layout
    // change without any mouse event.
    gui::SetCursorHook([](int32_t& x, int32_t& y) {
        x = 40;
        y = 40;
    });
    grid->SetRect(0, 0, 100, 64, 0);
    grid->SetRect(0, 0, 32, 32, 8);
    for (int i = 0; i < 6; ++i) {
        grid->AddItem(1000, cString(u"tex"), Rect{0, 0, 1, 1}, i);
    }
    EXPECT_EQ(grid->GetHovered(), 1); // (40, 40): second cell of the top row
    grid->SetFirstVisible(1);
    // Scrolling by one puts item 2 into the cell under the unmoved pointer.
    EXPECT_EQ(grid->GetHovered(), 2);
    // The hook would otherwise stay in force for later tests.
    gui::SetCursorHook(nullptr);
}

class TextBoxTest : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        box = new oxa::cTextBoxSysCtrl(window, cString(u"tb"));
        box->SetFont(cString(u"t10"), 0);
        box->SetRect(0, 0, 100, 100, 0);
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& l : box->GetLines()) {
            out.push_back(Narrow(l));
        }
        return out;
    }
    oxa::cTextBoxSysCtrl* box = nullptr;
};

TEST_F(TextBoxTest, WrapsWordsWithColourCodes) {
    // A line holds ten glyphs of 10. "hello world" needs 11, so it breaks before "world", while
    // "world foo" fits with 9. The coloured word shows 9 glyphs without its code. A word of 12 is
    // never split: it moves to a new line and leaves an empty one before it.
    struct Case {
        const char16_t* text;
        std::vector<std::string> lines;
    } cases[] = {
        {u"hello world foo", {"hello", "world foo"}},
        {u"a^FF0000FFbcdefghi xy", {"a^FF0000FFbcdefghi", "xy"}}, // the code takes no width
        {u"one\n\ntwo", {"one", "", "two"}},
        {u"abcdefghijkl end", {"", "abcdefghijkl", "end"}}, // too long even for an empty line
        {u"", {""}},
    };
    for (const Case& c : cases) {
        box->SetText(cString(c.text), 0);
        EXPECT_EQ(Lines(), c.lines) << Narrow(cString(c.text));
    }
    // The stored text keeps the space that flushed the last word; a final "\n" adds none.
    box->SetText(cString(u"word"), 0);
    EXPECT_EQ(Narrow(box->GetText()), "word ");
    box->SetText(cString(u"word\n"), 0);
    EXPECT_EQ(Narrow(box->GetText()), "word\n");
}

TEST_F(TextBoxTest, PlacesLinesTopDownAndRespectsMaxLines) {
    box->SetAlign(oxa::Align::Left | oxa::Align::Top, 0);
    box->SetText(cString(u"hello world foo"), 0);
    ASSERT_EQ(box->GetLineRects().size(), 2u);
    // Lines are stacked down from the top edge: 100 - 20 = 80, then 60. Their widths are 5 and 9
    // glyphs, and the text rectangle encloses both.
    ExpectRect(box->GetLineRects()[0], 0, 80, 50, 20);
    ExpectRect(box->GetLineRects()[1], 0, 60, 90, 20);
    ExpectRect(box->GetTextRect(), 0, 60, 90, 40);
    ExpectRect(box->GetLineRect(1), 0, 60, 90, 20);
    ExpectRect(box->GetLineRect(7), 0, 0, 0, 0);
    box->SetLineStrike(1, 1);
    box->SetLineStrike(9, 1);
    // Move shifts by an offset and takes the laid out lines along: 0, 80 becomes 5, 85.
    box->Move(5, 5, 0);
    ExpectRect(box->GetLineRects()[0], 5, 85, 50, 20);
    // 20 high with line height 24: only the first line; the first wrap ends the layout.
    MakeTestFont(u"tall", 24, 10);
    box->SetFont(cString(u"tall"), 0);
    box->SetRect(0, 0, 100, 20, 0);
    box->SetText(cString(u"hello world foo"), 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"hello"}));
}

TEST_F(TextBoxTest, FontWithoutLineHeightLaysOutNothing) {
    MakeTestFont(u"flat", 0, 10);
    box->SetFont(cString(u"flat"), 0);
    box->SetText(cString(u"hello world"), 0);
    // No lines at all, unlike empty text, which gives one empty line. Hit test and drawing must
    // cope with that.
    EXPECT_TRUE(box->GetLines().empty());
    EXPECT_FALSE(box->HitTest(5, 5));
    box->Draw();
}

} // namespace
