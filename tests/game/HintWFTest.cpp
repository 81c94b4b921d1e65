#include "game/HintWF.h"

#include "world/Object.h"

#include "engine/base/Locale.h"
#include "engine/gui/Ctrl.h"
#include "engine/gui/GUI.h"
#include "engine/gui/SysLists.h"
#include "engine/gui/Window.h"
#include "tests/support/TestFont.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A control whose text sizes it: 10 units a character, 20 high.
class SizedCtrl : public oxa::cCtrl {
public:
    using cCtrl::cCtrl;
    void SetRect(float x, float y, float w, float h, int32_t) override { r = {x, y, w, h}; }
    oxa::Rect GetRect() const override { return r; }
    void SetText(cString text, int32_t) override {
        r.w = 10.0f * static_cast<float>(text.Length());
        r.h = 20.0f;
        shown = text.ToUtf8();
    }
    oxa::Rect r;
    std::string shown;
};

// A world object with a fixed place, bounds and hint text, outside any scene.
class FakeObject : public cObject {
public:
    FakeObject(vec2 p, QuadRect b, cString h) : cObject(nullptr), pos(p), bounds(b), hint(std::move(h)) {}
    vec2 GetPos() const override { return pos; }
    QuadRect GetBounds() const override { return bounds; }
    cString GetHint() const override { return hint; }

    vec2 pos;
    QuadRect bounds;
    cString hint;
};

class HintWindow : public ::testing::Test {
protected:
    void SetUp() override {
        CreateLocaleTable();
        auto fn = std::make_unique<cHintGDWF>();
        hint = fn.get();
        window = gui.AddWindow(cString(u"hint"), std::move(fn));
        frame = new SizedCtrl(window, cString(u"frame"));
        text = new SizedCtrl(window, cString(u"text"));
        // Margins of 20 x 20 around the text.
        frame->SetRect(0, 0, 30, 30, 0);
        text->SetRect(10, 10, 10, 10, 0);
        gui.SendEvent(window, evLoaded, 0, 0);
    }
    void TearDown() override { DestroyLocaleTable(); }

    cObject* Obj(FakeObject& o) { return &o; }
    void Update(int ms) { gui.SendEvent(window, evUpdate, ms, 0); }

    cGUI gui{1024, 768};
    oxa::cWindow* window = nullptr;
    cHintGDWF* hint = nullptr;
    SizedCtrl* frame = nullptr;
    SizedCtrl* text = nullptr;
};

} // namespace

TEST_F(HintWindow, BoxSitsAboveRightAndFlipsAtTheEdges) {
    struct Case {
        vec2 pos;
        float x, y;
    };
    // A 90 x 60 object; "ten chars!" makes the box 100 + 20 by 20 + 20 = 120 x 40.
    const Case cases[] = {
        {{1000, 720}, 850, 660},                         // both edges flip
        {{100, 100}, 130, 120},  {{900, 100}, 750, 120}, // 900 + 30 + 120 > 1024
        {{100, 710}, 130, 650},                          // 710 + 20 + 40 > 768
        {{874, 708}, 904, 728},                          // ends exactly on the edges: no flip
    };
    for (const Case& c : cases) {
        FakeObject o{c.pos, {0, 0, 90, 60}, cString()};
        hint->Show(cString(u"ten chars!"), Obj(o), false);
        EXPECT_EQ(frame->GetRect().w, 120);
        EXPECT_EQ(frame->GetRect().h, 40);
        EXPECT_EQ(window->GetX(), c.x) << c.pos.x << "," << c.pos.y;
        EXPECT_EQ(window->GetY(), c.y) << c.pos.x << "," << c.pos.y;
        hint->Hide();
        Update(1000);
    }
}

TEST_F(HintWindow, ShortAndLongHintsTimeOutAndFadeAway) {
    FakeObject o{{100, 100}, {0, 0, 90, 60}, cString(u"own")};
    hint->Show(cString(u"short"), Obj(o), false);
    EXPECT_FLOAT_EQ(hint->GetTimer(), 5.0f / 3.0f);
    Update(200);
    EXPECT_FLOAT_EQ(hint->GetAlpha(), 1.0f);
    Update(1400);
    EXPECT_TRUE(hint->IsShowing());
    Update(200); // 1.8 s: timed out, fading
    EXPECT_FALSE(hint->IsShowing());
    Update(200);
    EXPECT_EQ(hint->GetAlpha(), 0.0f);

    hint->Show(cString(u"long"), Obj(o), true);
    EXPECT_FLOAT_EQ(hint->GetTimer(), 5.0f);
    Update(100);
    hint->Refresh();
    EXPECT_EQ(text->shown, "own");
}

TEST_F(HintWindow, RefreshLeavesAShortHintAlone) {
    FakeObject o{{100, 100}, {0, 0, 90, 60}, cString(u"own")};
    hint->Show(cString(u"short"), Obj(o), false);
    Update(100);
    hint->Refresh();
    EXPECT_EQ(text->shown, "short");
}

TEST_F(HintWindow, NewHintWhileVisibleFadesOutThenPlacesTheNewOne) {
    FakeObject a{{100, 100}, {0, 0, 90, 60}, cString()};
    FakeObject b{{1000, 720}, {0, 0, 90, 60}, cString()};
    hint->Show(cString(u"first"), Obj(a), false);
    Update(300);
    hint->Show(cString(u"ten chars!"), Obj(b), false);
    EXPECT_EQ(text->shown, "first"); // not placed yet
    Update(100);
    EXPECT_GT(hint->GetAlpha(), 0.0f);
    Update(100);
    EXPECT_EQ(hint->GetAlpha(), 0.0f);
    EXPECT_EQ(text->shown, "ten chars!");
    EXPECT_EQ(window->GetX(), 850);
}

TEST_F(HintWindow, HideAndEmptyShowForgetTheObject) {
    FakeObject o{{100, 100}, {0, 0, 90, 60}, cString(u"own")};
    hint->Show(cString(u"long"), Obj(o), true);
    hint->Hide();
    // A restarted level deletes the objects: nothing may still point at them.
    EXPECT_EQ(hint->GetObject(), nullptr);
    EXPECT_TRUE(hint->GetText().IsEmpty());
    hint->Show(cString(u"long"), Obj(o), true);
    hint->Show(cString(), Obj(o), true);
    EXPECT_EQ(hint->GetObject(), nullptr);
    hint->Show(cString(u"x"), nullptr, false);
    EXPECT_TRUE(hint->GetText().IsEmpty());
}

TEST(HintWindowControls, WithoutTextControlTheHintNeverShows) {
    CreateLocaleTable();
    cGUI gui{1024, 768};
    auto fn = std::make_unique<cHintGDWF>();
    cHintGDWF* hint = fn.get();
    oxa::cWindow* window = gui.AddWindow(cString(u"hint"), std::move(fn));
    new SizedCtrl(window, cString(u"frame"));
    gui.SendEvent(window, evLoaded, 0, 0);
    FakeObject o{{100, 100}, {0, 0, 90, 60}, cString()};
    hint->Show(cString(u"x"), &o, false);
    EXPECT_FALSE(hint->IsShowing());
    EXPECT_TRUE(hint->GetText().IsEmpty());
    DestroyLocaleTable();
}

// The game's hint script uses a text box: the price and profit lines of a world object's hint
// stand one above the other, and the frame fits the lines (a label would run them together).
TEST(HintTextBox, FrameFitsTheLinesWithTheScriptsMargins) {
    CreateLocaleTable();
    MakeTestFont(u"hintfont", 20, 10);
    cGUI gui{1024, 768};
    auto fn = std::make_unique<cHintGDWF>();
    cHintGDWF* hint = fn.get();
    oxa::cWindow* window = gui.AddWindow(cString(u"hint"), std::move(fn));
    auto* frame = new SizedCtrl(window, cString(u"frame"));
    auto* text = new oxa::cTextBoxSysCtrl(window, cString(u"text"));
    text->SetFont(cString(u"hintfont"), 0);
    frame->SetRect(0, 0, 224, 134, 0); // margins 24 x 24 around a 200 x 110 box
    text->SetRect(12, 12, 200, 110, 0);
    gui.SendEvent(window, evLoaded, 0, 0);

    struct Case {
        const char16_t* text;
        size_t lines;
        float w, h; // the frame
    };
    // Letters, digits and blanks only: the test font has glyphs for those.
    const Case cases[] = {
        {u"Tree\nPrice 10\nBrings 20\n", 3, 90 + 24, 60 + 24}, // the trailing break adds nothing
        {u"Blocked", 1, 70 + 24, 20 + 24},
        {u"Tree\nPrice 10", 2, 80 + 24, 40 + 24}, // a later, smaller hint shrinks the frame
    };
    for (const Case& c : cases) {
        FakeObject o{{100, 100}, {0, 0, 90, 60}, cString()};
        hint->Show(cString(c.text), &o, false);
        EXPECT_EQ(text->GetLines().size(), c.lines) << cString(c.text).ToUtf8();
        EXPECT_EQ(frame->GetRect().w, c.w) << cString(c.text).ToUtf8();
        EXPECT_EQ(frame->GetRect().h, c.h) << cString(c.text).ToUtf8();
        EXPECT_EQ(text->GetTextRect().y, text->GetRect().y); // the lines sit on the box's bottom
        hint->Hide();
        gui.SendEvent(window, evUpdate, 1000, 0);
    }
    DestroyLocaleTable();
}

// A refused order's hint about the hovered object: its own hint gives way for the short
// time and comes back after it; the object's own hint asked for meanwhile (the pointer came
// onto it with the click) waits until then; leaving the object forgets the way back.
TEST_F(HintWindow, ARefusalAboutTheHoveredObjectGivesItsOwnHintBackAfterwards) {
    FakeObject o{{100, 100}, {0, 0, 90, 60}, cString(u"own")};
    FakeObject other{{400, 100}, {0, 0, 90, 60}, cString(u"other")};
    const struct {
        const char* how;
        bool hoverFirst;
    } cases[] = {{"hovered, then clicked", true}, {"clicked as the pointer came", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.hoverFirst) {
            hint->Show(o.GetHint(), Obj(o), true);
            Update(300);
            hint->Show(cString(u"refused"), Obj(o), false);
        } else {
            hint->Show(cString(u"refused"), Obj(o), false);
            hint->Show(o.GetHint(), Obj(o), true);
        }
        EXPECT_EQ(hint->GetText().ToUtf8(), std::string("refused"));
        EXPECT_FLOAT_EQ(hint->GetTimer(), 5.0f / 3.0f);
        for (int i = 0; i < 8; ++i)
            Update(200); // 1.6 s
        EXPECT_EQ(text->shown, "refused");
        Update(200);
        EXPECT_EQ(hint->GetText().ToUtf8(), std::string("own"));
        EXPECT_TRUE(hint->IsShowing());
        EXPECT_FLOAT_EQ(hint->GetTimer(), 5.0f);
        Update(200);
        Update(200);
        EXPECT_EQ(text->shown, "own");
        hint->Hide();
        Update(1000);
    }

    // Left meanwhile, or a refusal about another object: nothing comes back.
    hint->Show(o.GetHint(), Obj(o), true);
    hint->Show(cString(u"refused"), Obj(o), false);
    hint->Hide();
    Update(2000);
    EXPECT_FALSE(hint->IsShowing());
    hint->Show(o.GetHint(), Obj(o), true);
    hint->Show(cString(u"refused"), Obj(other), false);
    Update(2000);
    EXPECT_FALSE(hint->IsShowing());
    EXPECT_EQ(hint->GetText().ToUtf8(), std::string());
}
