// The editor's windows as the program builds them from our data folder: the pick locks of
// "freeze" and the name of "level_name" change the focused scene, the keys that open them go to
// them and not to the scene below, and the command entries show road mode and the info display
// ticked each on its own.

#include "tests/game/DataWindows.h"
#include "tests/scenes/LevelSupport.h"

#include "scenes/editor/EditorCategories.h"
#include "scenes/editor/EditorWindows.h"
#include "scenes/editor/SceneEditor.h"

#include "world/Road.h"

#include "app/MessageBoxLink.h"
#include "engine/base/Locale.h"
#include "engine/base/Path.h"
#include "engine/script/Script.h"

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
    // Its command wears the tick while it is open, whoever closes it.
    auto* commands = dynamic_cast<oxa::cListCtrl*>(Ctrl(u"editor", u"first"));
    ASSERT_NE(commands, nullptr);
    level->Tick();
    EXPECT_TRUE(commands->GetItem(2)->TestFlags(oxa::CtrlSelected));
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
    level->Tick();
    EXPECT_FALSE(commands->GetItem(2)->TestFlags(oxa::CtrlSelected));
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

// The numbered entries (the road tiles "0" to "8") keep their names however many categories
// were built after them.
TEST_F(EditorWindows, NumberedPaletteEntriesKeepTheirNamesAndPictures) {
    auto* palette = dynamic_cast<cEditorToolbarCtrl*>(Ctrl(u"editor", u"second"));
    ASSERT_NE(palette, nullptr);
    for (int tile = 0; tile <= 8; ++tile)
        SolidAtlas(u"editor", (u"road" + std::u16string(1, static_cast<char16_t>(u'0' + tile))).c_str(), 48,
                   48);
    level->OnEditorCommand(0, cString(u"road"), 2);
    ASSERT_EQ(palette->GetCount(), 10u); // "second", then the nine tiles
    for (uint32_t i = 1; i < palette->GetCount(); ++i) {
        const auto* entry = dynamic_cast<const cEditorToolbarItemCtrl*>(palette->GetItem(i));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->itemName, std::u16string(1, static_cast<char16_t>(u'0' + i - 1)).c_str()) << i;
        EXPECT_EQ(entry->value, static_cast<int32_t>(OBJ_ROAD)) << i;
    }
    // A tile entry takes the road tool with its own number.
    SolidAtlas(u"road00", u"base", 256, 64, 9);
    Bytes b = Header("777");
    Road(b);
    Load(b);
    level->OnEditorCommand(OBJ_ROAD, cString(u"5"), 6);
    EXPECT_EQ(level->Editor().GetToolName(), u"5");
}

// Ctrl+S and "_save" ask in the game's message box first: No (or Escape) keeps the files as
// they are, Yes saves at the scene's next step, and another box's answer is not taken for it.
TEST_F(EditorWindows, SavingAsksFirstAndOnlyAYesSaves) {
    ASSERT_NE(garden->messageBox, nullptr);
    ASSERT_GT(garden->GetLevelCount(), 0u);
    SetPathMacro(ePathMacro::Static, WinForm(Posix("data")));
    std::filesystem::create_directories(Posix("data/level"));
    const std::string saved = Posix("data/level/level000.lvl");

    level->Editor().OnInput(oxa::seKeyDown, 'S', vec2{}, true);
    ASSERT_TRUE(Shown(u"messagebox"));
    EXPECT_TRUE(level->Editor().IsSaveAsked());
    level->Tick();
    EXPECT_FALSE(std::filesystem::exists(saved)); // not while it asks
    game->OnKeyDown(27);
    Settle();
    ASSERT_FALSE(Shown(u"messagebox"));
    level->Tick();
    EXPECT_FALSE(level->Editor().IsSaveAsked());
    EXPECT_FALSE(std::filesystem::exists(saved));

    // A yes to a box of someone else's is no yes to the save.
    level->OnEditorCommand(0, cString(u"_save"), 3);
    ASSERT_TRUE(Shown(u"messagebox"));
    garden->messageBox->SetTag(cString(u"other"));
    game->OnKeyDown(13);
    Settle();
    level->Tick();
    EXPECT_FALSE(std::filesystem::exists(saved));

    level->OnEditorCommand(0, cString(u"_save"), 3);
    ASSERT_TRUE(Shown(u"messagebox"));
    game->OnKeyDown(13);
    Settle();
    ASSERT_FALSE(Shown(u"messagebox"));
    EXPECT_FALSE(std::filesystem::exists(saved)); // the answer is read at the next step
    level->Tick();
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_FALSE(level->Editor().IsSaveAsked());
}

// Every command and category entry of the three scenes has its tip in both languages; an
// object entry is titled where the locale names its kind, then its class and kind.
TEST_F(EditorWindows, EveryToolbarEntryHasATipInBothLanguages) {
    for (const char* locale : {"locale_en.lua", "locale_ru.lua"}) {
        ClearLocaleTable();
        ASSERT_EQ(luafile(cPath(cString(u"{StaticPath}\\conf\\") +
                                cString(std::u16string(locale, locale + std::strlen(locale)).c_str()))),
                  0);
        for (const eEditorScene kind : {eEditorScene::Level, eEditorScene::Map, eEditorScene::Garden}) {
            std::vector<std::u16string> names{u"second"};
            for (const char16_t* c : cSceneEditor::CommandsOf(kind))
                names.emplace_back(c);
            for (const PaletteCategory& c : CategoriesOf(kind)) {
                names.push_back(c.name);
                for (const PaletteEntry& e : c.items) {
                    if (e.mask == 0)
                        names.push_back(e.name);
                }
            }
            for (const std::u16string& name : names)
                EXPECT_FALSE(EditorTip(0, cString(name.c_str())).IsEmpty()) << locale << " " << Narrow(name);
        }
    }
    ClearLocaleTable();
    SetLocaleText(cString(u"tree00"), cString(u"Fallen tree"));
    SetLocaleText(cString(u"new_tree00"), cString(u"Young tree"));
    const struct {
        uint32_t mask;
        const char16_t* name;
        const char16_t* tip;
    } cases[] = {
        {OBJ_BARRIER, u"tree00", u"Fallen tree - barrier tree00"},
        {OBJ_DECOR, u";;new_tree00", u"Young tree - decor ;;new_tree00"},
        {OBJ_DECOR, u";build00;house00_sh", u"decor ;build00;house00_sh"},
        {OBJ_ROAD, u"3", u"road 3"},
        {OBJ_NODE, u"", u"node"},
        {OBJ_MEDIC_ITEM, u"person1", u"medic_item person1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditorTip(static_cast<int32_t>(c.mask), cString(c.name)), c.tip)
            << Narrow(std::u16string(c.name));
}

} // namespace
