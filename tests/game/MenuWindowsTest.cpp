// The base window functions' fade and error handling, the message box, and the menu windows'
// profile rules, over a real application core, the game object and windows built in the test.

#include "game/Garden.h"
#include "game/LevelPanel.h"
#include "game/MenuWF.h"
#include "game/Player.h"
#include "game/SceneLinks.h"

#include "engine/base/Locale.h"
#include "engine/gui/GUI.h"
#include "engine/gui/InputCtrls.h"
#include "engine/gui/PlainCtrls.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"
#include "engine/gui/Window.h"

#include "tests/support/GameFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the menu windows on a real garden and application core. A test builds just the windows and
// controls it needs, sends events to their functions directly and moves time on by the
// milliseconds it passes with evUpdate.
class MenuWindowsTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        garden = std::make_unique<cGarden>();
        garden->cMiddle::InitApplication(); // the profile folder
        SetLocaleText(cString(u"ConfirmDeletePlayer"), cString(u"Delete %s?"));
        SetLocaleText(cString(u"ErrorPlayerExist"), cString(u"exists"));
        SetLocaleText(cString(u"Player"), cString(u"Player"));
    }
    void TearDown() override {
        // The garden was made on top of the base fixture's application, so it is released first.
        garden.reset();
        GameFixture::TearDown();
    }
    // Adds a window with a function of the given type. A caller that needs the typed function
    // passes fn, which is filled before ownership moves on.
    template <class WF> oxa::cWindow* Window(const char16_t* name, WF** fn = nullptr) {
        auto owned = std::make_unique<WF>();
        if (fn)
            *fn = owned.get();
        return game->gui->AddWindow(cString(name), std::move(owned));
    }
    static int32_t Send(oxa::cWindow* w, int32_t code, int32_t wparam = 0, int32_t lparam = 0) {
        return w->GetWindowFunction()->OnEvent(w, code, wparam, lparam);
    }
    // Shows the window (the GUI sends it 10) and lets its fade run out (0.5 s of updates).
    void Open(oxa::cWindow* w) {
        game->gui->ShowWindow(w->GetName());
        // The fade takes 500 ms, so one update of 600 ms brings the window to full view and makes
        // it ready for input.
        Send(w, evUpdate, 600);
    }
    static int32_t Index(oxa::cWindow* w, const char16_t* name) { return oxa::IndexOfCtrl(w, cString(name)); }
    // Puts a profile into the garden without choosing it; tests that need a current player call
    // ChangePlayer with the name afterwards.
    cPlayer* AddPlayer(const char16_t* name) {
        auto* p = dynamic_cast<cPlayer*>(garden->CreatePlayer(cString()));
        p->displayName = cString(name);
        garden->AddPlayer(p, true);
        return p;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        // Walks the list with the position the garden itself keeps, so do not call this from
        // inside another such walk.
        for (cPlayerBase* p = garden->FirstPlayer(); p; p = garden->NextPlayer())
            out.push_back(Narrow(p->GetDisplayName()));
        return out;
    }
    // A message box with the controls the game's script has; three line controls, no "text".
    oxa::cWindow* MessageBox(cMessageBoxWF** fn) {
        oxa::cWindow* w = Window<cMessageBoxWF>(u"messagebox", fn);
        new oxa::cLabelCtrl(w, cString(u"title"));
        for (const char16_t* n : {u"line0", u"line1", u"line2"})
            new oxa::cLabelCtrl(w, cString(n));
        new oxa::cButtonSysCtrl(w, cString(u"ok"));
        new oxa::cButtonSysCtrl(w, cString(u"cancel"));
        Send(w, evLoaded);
        // The other windows reach the box through the garden. For this reason fn must not be null
        // here, unlike in Window.
        garden->messageBox = *fn;
        return w;
    }

    std::unique_ptr<cGarden> garden;
};

TEST_F(MenuWindowsTest, BaseFadesInClosesByFadingOutAndEscapesAfterAnError) {
    cBaseWF* fn = nullptr;
    oxa::cWindow* w = Window<cBaseWF>(u"plain", &fn);
    game->gui->ShowWindow(w->GetName());
    EXPECT_EQ(fn->GetAlpha(), 0.0f); // drawn at 110 % and transparent
    EXPECT_TRUE(fn->IsEnabled());
    Send(w, evUpdate, 250);
    // Half of the 500 ms fade has passed, so alpha is 0.5.
    EXPECT_FLOAT_EQ(fn->GetAlpha(), 0.5f);
    Send(w, evUpdate, 250);
    EXPECT_FLOAT_EQ(fn->GetAlpha(), 1.0f);

    EXPECT_EQ(Send(w, evKeyDown, 27), 0); // a shown window does not close itself on Escape
    // Closing only starts the fade-out. The window takes no more input but stays on the screen
    // until another 500 ms of updates have run.
    EXPECT_EQ(Send(w, evClose), 0);
    EXPECT_TRUE(game->gui->IsWindowShown(w->GetName())); // still fading out
    EXPECT_FALSE(fn->IsEnabled());
    Send(w, evUpdate, 250);
    EXPECT_TRUE(game->gui->IsWindowShown(w->GetName()));
    Send(w, evUpdate, 250);
    EXPECT_FALSE(game->gui->IsWindowShown(w->GetName()));

    Open(w);
    // An error switches the window off and puts its name in front of the logged text. Escape,
    // refused before, now closes it, so a broken window cannot hold the player.
    fn->ReportError(w, cString(u"broken"));
    EXPECT_TRUE(Logged("[plain] broken"));
    EXPECT_FALSE(fn->IsEnabled());
    EXPECT_EQ(Send(w, evKeyDown, 27), 1);
    Send(w, evUpdate, 600);
    EXPECT_FALSE(game->gui->IsWindowShown(w->GetName()));
}

TEST_F(MenuWindowsTest, MessageBoxLinesButtonsResultAndModalCounter) {
    cMessageBoxWF* box = nullptr;
    oxa::cWindow* w = MessageBox(&box);
    // The text is split at the line break and handed out to the line controls in order; controls
    // left over get an empty text.
    box->SetText(cString(u"first\nsecond"), cString(u"Title"));
    auto text = [&](const char16_t* n) {
        return Narrow(dynamic_cast<oxa::cLabelCtrl*>(oxa::CtrlAt(w, Index(w, n)))->GetText());
    };
    EXPECT_EQ(text(u"line0"), "first");
    EXPECT_EQ(text(u"line1"), "second");
    EXPECT_EQ(text(u"line2"), "");
    box->SetText(cString(u"only"), cString());
    EXPECT_EQ(text(u"line1"), ""); // the lines of an earlier text do not stay

    box->SetButtons(cString(u"OK"), cString()); // buttons 0: no "cancel"
    // Set to a known value first, so that the 1 below comes from this one showing.
    game->modalCounter = 0;
    Open(w);
    EXPECT_EQ(game->modalCounter, 1);
    Send(w, evKeyDown, 27); // the hidden cancel is not visible: Escape is "ok"
    EXPECT_EQ(box->GetResult(), 0);
    Send(w, evUpdate, 600);
    EXPECT_FALSE(game->gui->IsWindowShown(w->GetName()));
    Send(w, evHidden);
    EXPECT_EQ(game->modalCounter, 0);
    // The counter must stop at 0, since a value of -1 would make the next modal window count as
    // none.
    Send(w, evHidden); // once more: the counter stays at 0
    EXPECT_EQ(game->modalCounter, 0);

    // Shown again and closed from outside (CloseAllWindows): no answer from before.
    Open(w);
    // The earlier answer was 0 for "ok". Showing the box again sets the result back to 1, so a box
    // closed without a click does not pass for a yes.
    EXPECT_EQ(box->GetResult(), 1);
}

TEST_F(MenuWindowsTest, EscapeOnTheMainMenuAsksOnce) {
    cMessageBoxWF* box = nullptr;
    oxa::cWindow* mb = MessageBox(&box);
    oxa::cWindow* main = Window<cMainGDWF>(u"main");
    new oxa::cButtonSysCtrl(main, cString(u"btExit"));
    Open(main);
    // Reset after the main menu is open, so that only the message box is counted.
    game->modalCounter = 0;
    Send(main, evKeyDown, 27);
    EXPECT_TRUE(game->gui->IsWindowShown(mb->GetName()));
    // The tag names the question, so that the answer can be matched to it later.
    EXPECT_EQ(box->GetTag(), cString(u"exit_game"));
    EXPECT_EQ(game->modalCounter, 1); // each showing raises it: the question came once
}

TEST_F(MenuWindowsTest, StartShowsTheIntroComicWhileItIsPendingElseTheMap) {
    cPlayer* p = AddPlayer(u"Ann");
    garden->ChangePlayer(cString(u"Ann"));
    ASSERT_EQ(garden->GetCurrentPlayer(), p);
    // Plain windows are enough as destinations, because only which of them is shown gets checked.
    for (const char16_t* name : {u"comics", u"map"})
        Window<oxa::cWindowFunction>(name);
    oxa::cWindow* main = Window<cMainGDWF>(u"main");
    new oxa::cButtonSysCtrl(main, cString(u"btStart"));
    for (const bool pending : {true, false}) {
        SCOPED_TRACE(pending ? "intro pending" : "intro seen");
        // The same click is tried with both values of the flag, and both destinations are hidden
        // in between so that the first round cannot answer for the second.
        p->introPending = pending;
        for (const char16_t* name : {u"comics", u"map"})
            game->gui->HideWindow(cString(name));
        Open(main);
        Send(main, evClick, 0, Index(main, u"btStart"));
        EXPECT_EQ(game->gui->IsWindowShown(cString(u"comics")), pending);
        EXPECT_EQ(game->gui->IsWindowShown(cString(u"map")), !pending);
    }
}

// The pause window's restart reloads the level and then marks its briefing closed, so that the
// restarted level does not wait for the briefing (the reload's clear resets the flag).
TEST_F(MenuWindowsTest, RestartReloadsTheLevelAndSkipsItsBriefing) {
    // The restart reaches the level by two ways: the reload through the garden's scene link and
    // the closed flag through the panel source. One object serves both and writes to one list,
    // which makes their order visible.
    struct Level : cLevelSceneLink, cLevelPanelSource {
        std::vector<std::string>* calls;
        explicit Level(std::vector<std::string>* c) : calls(c) {}
        oxa::cWidget* GetWidget() override { return nullptr; }
        void Clear() override {}
        bool LoadProgress(cBitStream&) override { return true; }
        void SaveProgress(cBitStream&, uint32_t) override {}
        void NewLevel() override {}
        void LoadLevel(cBitStream&) override { calls->push_back("load"); }
        void SaveLevel(cBitStream&) override {}
        void QueueEvent(cObject*, int32_t, int32_t) override {}
        void RefreshVehicleItems() override {}
        const LevelGoalList& GetGoals() const override { return goals; }
        const cString& GetLevelHint() const override { return hint; }
        float GetTimeLimit() const override { return 0; }
        float GetTimeLeft() const override { return 0; }
        float GetProductionTimer() const override { return 0; }
        void SetStartWindowClosed(bool closed) override { calls->push_back(closed ? "closed" : "open"); }
        LevelGoalList goals;
        cString hint;
    };
    std::vector<std::string> calls;
    Level level(&calls);
    GameScenes scenes;
    scenes.level = &level;
    garden->SetScenes(scenes);
    SetLevelPanelSource(&level);
    garden->AddLevel();
    garden->SelectLevel(0);
    // Adding and selecting a level may leave entries of their own, so the list is emptied to hold
    // only what the restart does.
    calls.clear();

    oxa::cWindow* pause = Window<cEscapeGDWF>(u"escape");
    new oxa::cButtonSysCtrl(pause, cString(u"btRestart"));
    Open(pause);
    Send(pause, evClick, 0, Index(pause, u"btRestart"));
    EXPECT_EQ(calls, (std::vector<std::string>{"load", "closed"}));
    // The level is a local object, so both pointers to it are withdrawn before the test ends.
    SetLevelPanelSource(nullptr);
    garden->SetScenes({});
}

TEST_F(MenuWindowsTest, NewProfileNamesAreTrimmedAndUniqueInAnyCase) {
    cMessageBoxWF* box = nullptr;
    oxa::cWindow* mb = MessageBox(&box);
    AddPlayer(u"Ann");
    garden->ChangePlayer(cString(u"Ann"));
    Window<cProfileSelectWF>(u"profile_select");
    oxa::cWindow* add = Window<cProfileAddWF>(u"profile_add");
    auto* name = new oxa::cEditSysCtrl(add, cString(u"name"));
    new oxa::cButtonSysCtrl(add, cString(u"ok"));
    new oxa::cButtonSysCtrl(add, cString(u"cancel"));
    Open(add);
    EXPECT_EQ(Narrow(name->GetText()), "Player");
    // The answer 1 means that the window used up the character itself. The second one, 0x2026, is
    // the ellipsis.
    EXPECT_EQ(Send(add, evChar, u'*'), 1); // refused characters never reach the edit box
    EXPECT_EQ(Send(add, evChar, 0x2026), 1);

    // Blanks and tabs at both ends are cut off, so "Bob" is stored, and the new profile becomes
    // the current one.
    name->SetText(cString(u"  Bob\t "), 0);
    Send(add, evClick, 0, Index(add, u"ok"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(Narrow(garden->GetCurrentPlayerName()), "Bob");
    // Checked here so that the box found at the end can only come from the second attempt.
    EXPECT_FALSE(game->gui->IsWindowShown(mb->GetName()));

    Open(add);
    // Differs from "Ann" only in case and so counts as taken: nothing is added and the message box
    // appears.
    name->SetText(cString(u"aNN"), 0);
    Send(add, evClick, 0, Index(add, u"ok"));
    EXPECT_EQ(Names().size(), 2u);
    EXPECT_TRUE(game->gui->IsWindowShown(mb->GetName()));
}

// Adds a loaded profile window with its list, slider and delete button. The message box is made
// first, so that the garden knows it when a deletion asks its question.
class ProfileListTest : public MenuWindowsTest {
protected:
    void SetUp() override {
        MenuWindowsTest::SetUp();
        MessageBox(&box);
        select = Window<cProfileSelectWF>(u"profile_select");
        list = new oxa::cListSysCtrl(select, cString(u"lstProfile"));
        list->SetRect(0, 0, 200, 300, 0);
        new oxa::cSliderCtrl(select, cString(u"slProfile"));
        new oxa::cButtonSysCtrl(select, cString(u"btDelete"));
        Send(select, evLoaded);
    }
    // Players are added to the garden behind the window's back; activating the window makes it
    // read them into the list again.
    void Refill() { Send(select, evActivated); }

    cMessageBoxWF* box = nullptr;
    oxa::cWindow* select = nullptr;
    oxa::cListSysCtrl* list = nullptr;
};

TEST_F(ProfileListTest, DeletingRowZeroOfThreeKeepsRowOneCurrent) {
    for (const char16_t* n : {u"Ann", u"Bob", u"Cid"})
        AddPlayer(n);
    garden->ChangePlayer(cString(u"Ann"));
    Refill();
    ASSERT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(list->FindSelected(0), 0u);
    // The button only asks. The row travels in the tag as "delete=0", and the deletion itself
    // waits for kDeleteProfile with that row.
    Send(select, evClick, 0, Index(select, u"btDelete"));
    EXPECT_EQ(box->GetTag(), cString(u"delete=0"));
    Send(select, cProfileSelectWF::kDeleteProfile, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Bob", "Cid"}));
    // The current profile was the one deleted, so the one that followed it takes over and now
    // stands in row 0.
    EXPECT_EQ(Narrow(garden->GetCurrentPlayerName()), "Bob");
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(Narrow(list->GetItemText(0)), "Bob");

    // Valid rows run from 0 to the count minus one, here 0 and 1.
    Send(select, cProfileSelectWF::kDeleteProfile, 2); // the row count: nothing
    Send(select, cProfileSelectWF::kDeleteProfile, 7); // beyond the list: nothing
    Send(select, cProfileSelectWF::kDeleteProfile, -1);
    EXPECT_EQ(Names().size(), 2u);
}

// The rule holds at both steps: the button asks no question, so the tag stays empty, and a
// deletion event sent directly is ignored as well.
TEST_F(ProfileListTest, TheLastProfileIsNeverDeleted) {
    AddPlayer(u"Ann");
    garden->ChangePlayer(cString(u"Ann"));
    Refill();
    Send(select, evClick, 0, Index(select, u"btDelete"));
    EXPECT_EQ(box->GetTag(), cString());
    Send(select, cProfileSelectWF::kDeleteProfile, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Ann"}));
}

TEST_F(ProfileListTest, MissingListIsReportedAndTheWindowStaysOff) {
    cProfileSelectWF* fn = nullptr;
    oxa::cWindow* bare = Window<cProfileSelectWF>(u"profile_bare", &fn);
    // The list and the slider are looked up at loading; without them the error is logged under the
    // window's name and the window takes no input.
    Send(bare, evLoaded);
    EXPECT_TRUE(Logged("[profile_bare] List or Slider not found"));
    EXPECT_FALSE(fn->IsEnabled());
}

} // namespace
