// The editor's windows as the program builds them from our data folder: the pick locks of
// "freeze" and the name of "level_name" change the focused scene, the keys that open them go to
// them and not to the scene below, and the command entries show road mode and the info display
// ticked each on its own.

#include "tests/game/DataWindows.h"
#include "tests/scenes/LevelSupport.h"

#include "scenes/editor/SceneEditor.h"

#include "engine/gui/SysCtrls.h"
#include "engine/gui/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class EditorWindows : public Level {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        UseBuiltData("gui/editor_freeze.lua");
        if (HasFatalFailure())
            return;
        garden = new cGarden;
        BuildDataWindows(*garden);
        cPlayerBase* player = garden->CreatePlayer(cString(u"plrtest"));
        garden->AddPlayer(player, false);
        garden->ChangePlayer(player->GetDisplayName());
        // The main menu's windows (built twice: before the skin and after it) would take every
        // key: out of the way, without the menu's rules that show the next.
        for (oxa::cWindow* w : game->gui->GetShownStack()) {
            w->active = false;
            w->modal = false;
        }
        level = new cProbeLevel; // the application core owns and deletes the scene
        GameScenes scenes;
        scenes.level = level;
        garden->SetScenes(scenes);
        SolidAtlas(u"grey", u"a", 40, 40);
        SolidAtlas(u"icon00", u"food", 40, 40);
        // The loading screen loads the toolbar's pictures; entries without one are not added.
        for (const char16_t* area :
             {u"_button", u"_road", u"_info", u"_freeze", u"_save", u"_prev", u"_next", u"back", u"item"})
            SolidAtlas(u"editor", area, 48, 48);
        Load(Header("777"));
        game->SetFocus(cString(u"level"));
        level->SetEditorMode(true);
        ASSERT_NE(game->gui->FindWindow(cString(u"freeze")), nullptr);
    }
    cObject* Decor(float x, float y, int layer) {
        cObject* o = level->CreateObject(OBJ_DECOR);
        o->SetKind(cString(u";grey;a"));
        o->SetPosXY(x, y);
        o->SetLayer(layer);
        return o;
    }
    bool Shown(const char16_t* window) const { return game->gui->IsWindowShown(cString(window)); }
    // A second of fixed updates: queued notifications delivered, fades run out.
    void Settle() {
        for (int i = 0; i < 30; ++i)
            game->gui->Update(1.0f / 30.0f);
    }
    oxa::cCtrl* Ctrl(const char16_t* window, const char16_t* name) const {
        return GetCtrl(game->gui->FindWindow(cString(window)), cString(name));
    }
    // A press on the control's middle, through the application core as the shell sends it (the
    // screen size is 0 here: positions are design units).
    void Press(oxa::cCtrl* ctrl) {
        ASSERT_NE(ctrl, nullptr);
        const oxa::Rect r = ctrl->GetRect();
        const int x = static_cast<int>(r.x + r.h / 2), y = static_cast<int>(r.y + r.h / 2);
        game->OnMouseMove(x, y);
        game->OnMouseDown(x, y, 0);
        game->OnMouseUp(x, y, 0);
        Settle();
    }
    void Type(int key, char16_t unit) {
        game->OnKeyDown(key);
        game->OnChar(unit);
        Settle();
    }
    bool Checked(const char16_t* name) const {
        auto* box = dynamic_cast<oxa::cCheckBoxSysCtrl*>(Ctrl(u"freeze", name));
        return box != nullptr && box->GetCheck();
    }
    bool Picked(const vec2& at, const cObject* o) {
        std::vector<cObject*> out;
        level->PickAtPoint(out, at);
        return std::count(out.begin(), out.end(), o) == 1;
    }
};

TEST_F(EditorWindows, FreezeShowsTheLocksAndItsBoxesChangeWhatIsPicked) {
    cObject* low = Decor(300.0f, 300.0f, 2);
    cObject* high = Decor(600.0f, 300.0f, 7);
    level->Editor().Selection() = {high};
    Type(70, u'f');
    ASSERT_TRUE(Shown(u"freeze"));
    EXPECT_TRUE(level->Editor().GetSelection().empty()); // opening empties the selection
    for (const char16_t* locked : {u"layer0", u"layer2", u"layer4"})
        EXPECT_TRUE(Checked(locked));
    for (const char16_t* open : {u"layer5", u"layer9", u"mask1", u"mask4"})
        EXPECT_FALSE(Checked(open));

    ASSERT_FALSE(Picked({300.0f, 300.0f}, low));
    Press(Ctrl(u"freeze", u"layer2"));
    EXPECT_FALSE(level->IsLayerPickLocked(2));
    EXPECT_TRUE(Picked({300.0f, 300.0f}, low));
    // The decor class locked: neither decor is picked, on any layer.
    Press(Ctrl(u"freeze", u"mask4"));
    EXPECT_EQ(level->GetEditorLockMask(), static_cast<uint32_t>(OBJ_DECOR));
    EXPECT_FALSE(Picked({300.0f, 300.0f}, low));
    EXPECT_FALSE(Picked({600.0f, 300.0f}, high));
    Press(Ctrl(u"freeze", u"mask4"));
    EXPECT_EQ(level->GetEditorLockMask(), 0u);

    // Keys are the window's while it is shown: M mirrors nothing below; F closes it.
    level->Editor().Selection() = {high};
    Type(77, u'm');
    EXPECT_FALSE(high->IsMirrored());
    Type(70, u'f');
    EXPECT_FALSE(Shown(u"freeze"));
    Type(77, u'm');
    EXPECT_TRUE(high->IsMirrored());

    // Shown again, the boxes read the scene's locks as they are now.
    level->SetLayerPickLock(9, true);
    level->OnEditorCommand(0, cString(u"_freeze"), 2);
    Settle();
    ASSERT_TRUE(Shown(u"freeze"));
    EXPECT_TRUE(Checked(u"layer9"));
    EXPECT_FALSE(Checked(u"layer2"));
    level->OnEditorCommand(0, cString(u"_freeze"), 2);
    Settle();
    EXPECT_FALSE(Shown(u"freeze"));
}

TEST_F(EditorWindows, LevelNameRenamesOnEnterAndEscapeKeepsTheName) {
    auto* name = dynamic_cast<oxa::cEditSysCtrl*>(Ctrl(u"level_name", u"name"));
    ASSERT_NE(name, nullptr);
    // The N that opens it is no letter of the name.
    Type(78, u'n');
    ASSERT_TRUE(Shown(u"level_name"));
    EXPECT_EQ(name->GetText(), u"777");
    Type(8, u'\b');
    Type(8, u'\b');
    Type(8, u'\b');
    Type(48, u'0');
    Type(51, u'3');
    // Typed keys reach neither the scene's tools nor its layers.
    EXPECT_FALSE(level->Editor().IsRoadMode());
    Type(48, u'0');
    EXPECT_EQ(level->GetLevelName(), u"777");
    game->OnKeyDown(13);
    Settle();
    EXPECT_FALSE(Shown(u"level_name"));
    EXPECT_EQ(level->GetLevelName(), u"030");
    // Saved under the new name, so that its row applies when it is loaded.
    cBitStream saved;
    level->SaveLevel(saved);
    level->LoadLevel(saved);
    EXPECT_EQ(level->GetLevelName(), u"030");

    Type(78, u'n');
    ASSERT_TRUE(Shown(u"level_name"));
    Type(49, u'1');
    game->OnKeyDown(27);
    Settle();
    EXPECT_FALSE(Shown(u"level_name"));
    EXPECT_EQ(level->GetLevelName(), u"030");
}

TEST_F(EditorWindows, RoadModeAndTheInfoDisplayAreTickedEachOnItsOwn) {
    auto* first = dynamic_cast<oxa::cListCtrl*>(Ctrl(u"editor", u"first"));
    ASSERT_NE(first, nullptr);
    ASSERT_GE(first->GetCount(), 2u);
    const auto ticked = [&](uint32_t i) { return first->GetItem(i)->TestFlags(oxa::CtrlSelected); };
    level->OnEditorCommand(0, cString(u"_road"), 0);
    level->OnEditorCommand(0, cString(u"_info"), 1);
    EXPECT_TRUE(ticked(0));
    EXPECT_TRUE(ticked(1));
    level->OnEditorCommand(0, cString(u"_road"), 0);
    EXPECT_FALSE(ticked(0));
    EXPECT_TRUE(ticked(1));
    // The keys are the commands: R and D untick them again.
    game->OnKeyDown(82);
    game->OnKeyDown(68);
    EXPECT_TRUE(ticked(0));
    EXPECT_FALSE(ticked(1));
}

// A press on an entry focuses its list: the keys after it are still the editor's. The category
// pressed refills the palette, freeing the entry that named it.
TEST_F(EditorWindows, PalettePressesTakeTheToolAndLeaveTheKeysToTheScene) {
    auto* palette = dynamic_cast<cEditorToolbarCtrl*>(Ctrl(u"editor", u"second"));
    ASSERT_NE(palette, nullptr);
    const auto entry = [&](const char16_t* name) -> oxa::cCtrl* {
        for (uint32_t i = 0; i < palette->GetCount(); ++i) {
            if (auto* e = dynamic_cast<cEditorToolbarItemCtrl*>(palette->GetItem(i));
                e && e->itemName == name)
                return e;
        }
        return nullptr;
    };
    Press(entry(u"item"));
    ASSERT_NE(entry(u"second"), nullptr); // the way back to the categories
    Press(entry(u"food"));
    EXPECT_EQ(level->Editor().GetToolMask(), static_cast<uint32_t>(OBJ_ITEM));
    EXPECT_EQ(level->Editor().GetToolName(), u"food");
    game->OnKeyDown(68);
    EXPECT_TRUE(level->Editor().IsInfoShown());
    Press(entry(u"second"));
    EXPECT_NE(entry(u"item"), nullptr);
}

} // namespace
