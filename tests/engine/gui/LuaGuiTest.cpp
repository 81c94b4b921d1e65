/*
 * Runs short Lua chunks against the GUI bindings and checks the C++ objects they leave behind. The
 * fixture gives each of its tests a new Lua state, a GUI and one window. Script and test share
 * values through Lua globals: the window and a bogus address go in as light userdata, while
 * controls, numbers and booleans come out. Fonts, locale texts and the host callbacks are reached
 * through free functions and not through the fixture, so a test that changes the host has to put
 * it back. The last test uses no Lua and checks the locale name filter directly.
 */
#include "GuiTestSupport.h"

#include "engine/base/Locale.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/LuaGui.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"
#include "engine/render/Font.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

namespace {

class LuaGui : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        ASSERT_TRUE(RegisterGuiBindings(L));
        window = gui.AddWindow(cString(u"w"));
        SetHandle("W", window);
        // FAKE is the address of a real int, so a null test cannot turn it down; a binding has to
        // know which addresses are GUI objects. Static storage keeps the address valid after SetUp
        // returns.
        static int notAnObject = 0;
        SetHandle("FAKE", &notAnObject);
    }
    void TearDown() override { lua_close(L); }

    // Light userdata carries a bare address with no type and no ownership, so Lua neither frees
    // the object nor notices when it dies.
    void SetHandle(const char* name, void* p) {
        lua_pushlightuserdata(L, p);
        lua_setglobal(L, name);
    }
    // Runs a chunk; returns the error text, empty on success.
    std::string Run(const std::string& text) {
        if (luaL_dostring(L, text.c_str()) != 0) {
            // The message is copied before the pop, because Lua keeps the character pointer valid
            // only while the value is on the stack.
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return error;
        }
        return {};
    }
    // The address is read back as a cCtrl pointer and then cast down without a runtime check, so T
    // must be the class the script really created. A global that is nil or no userdata gives null.
    template <class T> T* Global(const char* name) {
        lua_getglobal(L, name);
        void* p = lua_touserdata(L, -1);
        lua_pop(L, 1);
        return static_cast<T*>(static_cast<oxa::cCtrl*>(p));
    }
    // A missing or non-numeric global reads as 0.
    double Number(const char* name) {
        lua_getglobal(L, name);
        const double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }

    // TearDown closes the Lua state before the members are destroyed, so the GUI and its window
    // outlive the scripts that hold their addresses.
    cGUI gui{1024, 768};
    oxa::cWindow* window = nullptr;
    lua_State* L = nullptr;
};

TEST_F(LuaGui, AlignTableAndCreateFunctionsGiveControlsOfTheirClass) {
    ASSERT_EQ(Run("A = align.Center + align.Middle; B = align.Bottom"), "");
    EXPECT_EQ(Number("A"), 0x12);
    EXPECT_EQ(Number("B"), 0x20);
    struct Case {
        const char* fn;
        const char16_t* cls;
    } cases[] = {
        {"createCtrl", u"cCtrl"},
        {"createImageCtrl", u"cImageCtrl"},
        {"createLabelCtrl", u"cLabelCtrl"},
        {"createFrameCtrl", u"cFrameCtrl"},
        {"createProgressBarSysCtrl", u"cProgressBarSysCtrl"},
        {"createTextBoxSysCtrl", u"cTextBoxSysCtrl"},
        {"createSliderSysCtrl", u"cSliderSysCtrl"},
        {"createButtonSysCtrl", u"cButtonSysCtrl"},
        {"createLinkSysCtrl", u"cLinkSysCtrl"},
        {"createEditSysCtrl", u"cEditSysCtrl"},
        {"createCheckBoxSysCtrl", u"cCheckBoxSysCtrl"},
        {"createListSysCtrl", u"cListSysCtrl"},
        {"createToolbarSysCtrl", u"cToolbarSysCtrl"},
    };
    int index = 0;
    for (const Case& c : cases) {
        // The first pass runs C = createCtrl(W, 'n0'). The index of a control is its place in the
        // order of creation, so the thirteenth and last control must answer 12.
        ASSERT_EQ(Run(std::string("C = ") + c.fn + "(W, 'n" + std::to_string(index) + "')"), "") << c.fn;
        auto* ctrl = Global<oxa::cCtrl>("C");
        ASSERT_NE(ctrl, nullptr) << c.fn;
        EXPECT_EQ(cString(ctrl->GetClassName()), cString(c.cls));
        EXPECT_EQ(ctrl->GetIndex(), index);
        EXPECT_EQ(ctrl->GetWindow(), window);
        ++index;
    }
}

TEST_F(LuaGui, ArgumentsAreCoercedByTheScriptRules) {
    ASSERT_EQ(Run("C = createImageCtrl(W, 'img')\n"
                  "setCtrlRect(C, {x = 10, w = 100})\n"
                  "showCtrl(C, 1)"),
              "");
    // The table names neither y nor h, and each missing field counts as 0.
    auto* img = Global<oxa::cImageCtrl>("C");
    const oxa::Rect r = img->GetRect();
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.w, 100);
    EXPECT_EQ(r.h, 0);
    EXPECT_FALSE(img->TestFlags(oxa::CtrlVisible)); // 1 is not a boolean
    // The last call decides the rectangle checked below: 'a' is not a number, so x falls from 10
    // to 0, while '7' converts to 7. A string in place of the table raises no script error.
    ASSERT_EQ(Run("showCtrl(C, true); setCtrlRect(C, 'no table'); setCtrlRect(C, {x = 'a', y = '7'})"), "");
    EXPECT_TRUE(img->TestFlags(oxa::CtrlVisible));
    EXPECT_EQ(img->GetRect().x, 0);
    EXPECT_EQ(img->GetRect().y, 7); // a numeric string counts as a number

    // Missing parts and which are 0: a link gets its normal colour, a list its hover colour.
    ASSERT_EQ(Run("L = createLinkSysCtrl(W, 'link'); setCtrlText(L, 42); setCtrlColor(L, 1, 0, 0)\n"
                  "S = createListSysCtrl(W, 'list'); setCtrlColor(S, 0, 1, 0)"),
              "");
    // Red 1, green 0 and blue 0 give 0xFFFF0000: the top byte is 0xFF although the script passes
    // no fourth number. The list shows that only the chosen colour changes, as its normal colour
    // still reads white.
    auto* link = Global<oxa::cLinkSysCtrl>("L");
    EXPECT_EQ(Narrow(link->GetText()), "42");
    EXPECT_EQ(link->GetColor(), 0xFFFF0000u);
    auto* list = Global<oxa::cListSysCtrl>("S");
    EXPECT_EQ(list->GetHoverColor(), 0xFF00FF00u);
    EXPECT_EQ(list->GetNormalColor(), 0xFFFFFFFFu);
    ASSERT_EQ(Run("setCtrlText(L, true)"), "");
    // Lua turns the number 42 into a string but not a boolean, so true empties the text.
    EXPECT_EQ(Narrow(link->GetText()), "");

    ASSERT_EQ(Run("E = createEditSysCtrl(W, 'e'); setEditCtrlMaxLength(E, -1)\n"
                  "SL = createSliderSysCtrl(W, 's'); setSliderCtrlMinMax(SL, 5.9, 2); "
                  "setSliderCtrlVertical(SL, true)"),
              "");
    EXPECT_EQ(Global<oxa::cEditSysCtrl>("E")->GetMaxLength(), 0xFFFFFFFFu);
    auto* slider = Global<oxa::cSliderSysCtrl>("SL");
    // The range was given as 5.9 to 2. The fraction is kept, and a maximum below the minimum is
    // raised to it, so both ends are 5.9.
    EXPECT_FLOAT_EQ(slider->GetMin(), 5.9f);
    EXPECT_FLOAT_EQ(slider->GetMax(), 5.9f);
    EXPECT_TRUE(slider->IsVertical());
}

TEST_F(LuaGui, FontsAreBuiltFromScripts) {
    ASSERT_EQ(
        Run("F = createFont('luafont')\n"
            "initFont(F, 'a', 'b', 3, 24)\n"
            "setFontTransform(F, 2, 1.5, 0.5)\n"
            "R0 = fillFont(F, {})\n"
            "R1 = fillFont(F, {{ch = 'A', fWidth = 9, v = 20, cu = 30, cv = 40, fBearingX = 1, dx = 11}})\n"
            "R2 = fillFont(nil, {})\n"
            "R3 = fillFont(W, {})"),
        "");
    // 0 is success, even for an empty glyph table; 1 is the answer when the first argument is not
    // a font.
    EXPECT_EQ(Number("R0"), 0);
    EXPECT_EQ(Number("R1"), 0);
    EXPECT_EQ(Number("R2"), 1);
    EXPECT_EQ(Number("R3"), 1); // a window is not a font
    FontHandle font = FindFont(cString(u"luafont"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetLineHeight(), 24);
    EXPECT_EQ(font->GetSpacing(), 2);
    ASSERT_TRUE(font->HasGlyph(u'A'));
    EXPECT_EQ(font->GetGlyph(u'A').u, 0); // no "u": 0
    // The advance is taken from dx, not from fWidth, which is 9 here.
    EXPECT_EQ(font->GetGlyph(u'A').advance, 11);
    // createFont on an existing name empties the same font.
    ASSERT_EQ(Run("F2 = createFont('luafont'); SAME = (F2 == F)"), "");
    // Light userdata compare by address, so true means that the second createFont returned the
    // same object. The handle fetched before it therefore still works and sees the emptied font.
    lua_getglobal(L, "SAME");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    EXPECT_FALSE(font->HasGlyph(u'A'));
    EXPECT_EQ(font->GetLineHeight(), 0);
}

TEST_F(LuaGui, ForgedStaleAndWrongHandlesDoNothing) {
    ASSERT_EQ(
        Run("LBL = createLabelCtrl(W, 'label'); FR = createFrameCtrl(W, 'frame')\n"
            "BT = createButtonSysCtrl(W, 'button')\n"
            "drawFrameCtrlInnerRect(FR, false); setButtonSingleFrame(BT, true)\n"
            "drawFrameCtrlInnerRect(LBL, true)\n"
            "setSliderCtrlMinMax(LBL, 1, 2); setListSysCtrlMultiselect(BT, true)\n"
            "X = createLabelCtrl(FAKE, 'x'); Y = createLabelCtrl(LBL, 'y'); Z = createLabelCtrl(nil, 'z')\n"
            "setCtrlRect(FAKE, {x = 1}); setCtrlText(W, 'text'); showCtrl(FAKE, false)\n"
            "setWndActive(FAKE, true); setWndModal(LBL, true); initFont(FAKE, 'a', 'b', 1, 2)\n"
            "setWndActive(W, true)"),
        "");
    // The frame was switched off by its own call. The later call with true went to the label and
    // must not reach the frame.
    EXPECT_FALSE(Global<oxa::cFrameCtrl>("FR")->GetDrawInnerRect());
    for (const char* name : {"X", "Y", "Z"}) {
        lua_getglobal(L, name);
        EXPECT_TRUE(lua_isnil(L, -1)) << name;
        lua_pop(L, 1);
    }
    // Three controls are the label, the frame and the button; the creations that answered nil
    // added nothing. The window became active through the final call with its real handle, and it
    // is not modal because setWndModal was given a label.
    EXPECT_EQ(window->GetControls().size(), 3u);
    EXPECT_TRUE(window->active);
    EXPECT_FALSE(window->modal);
    // Replacing the window destroys its controls: their handles go stale.
    gui.AddWindow(cString(u"w"));
    // W still holds the address of the destroyed window, so even creating a control through it
    // answers nil. The C++ pointer named window is stale from here on too and must not be used.
    ASSERT_EQ(Run("setCtrlText(LBL, 'late'); setCtrlRect(BT, {x = 5}); drawFrameCtrlInnerRect(FR, true)\n"
                  "Q = createLabelCtrl(W, 'q')"),
              "");
    lua_getglobal(L, "Q");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
}

TEST_F(LuaGui, LocaleFunctionsAnswerTrue) {
    ASSERT_EQ(Run("R1 = setLocale('[Greeting]', 'Hallo'); R2 = changeLocale('de'); R3 = setWindowTitle('T')"),
              "");
    for (const char* name : {"R1", "R2", "R3"}) {
        lua_getglobal(L, name);
        EXPECT_TRUE(lua_toboolean(L, -1)) << name;
        lua_pop(L, 1);
    }
    EXPECT_EQ(Narrow(gui::LocaleText(cString(u"[Greeting]"))), "Hallo");
}

// What the application above the GUI was asked for through the host.
std::vector<std::string> g_hostCalls;

TEST_F(LuaGui, LocaleAndTitleReachTheApplicationThroughTheHost) {
    // no application: nothing is asked, the functions still answer true
    ASSERT_EQ(Run("changeLocale('de'); setWindowTitle('T')"), "");
    gui::GuiHost& host = gui::Host();
    // Host() returns a reference to shared state. Without this copy, later tests would go on
    // calling the lambdas set below.
    const gui::GuiHost saved = host;
    g_hostCalls.clear();
    host.setLocale = [](const cString& name) { g_hostCalls.push_back("locale " + Narrow(name)); };
    host.setTitle = [](const cString& text) { g_hostCalls.push_back("title " + Narrow(text)); };
    ASSERT_EQ(Run("changeLocale('de'); changeLocale('../x'); setWindowTitle('T'); "
                  "setWindowTitle(string.rep('t', 300))"),
              "");
    host = saved;
    // A locale name that fails the check is replaced by en and not dropped, so '../x' still causes
    // a call. The title of 300 characters arrives cut to 254.
    EXPECT_EQ(g_hostCalls, (std::vector<std::string>{"locale de", "locale en", "title T",
                                                     "title " + std::string(254, 't')}));
}

TEST(LocaleNames, OnlyShortPlainNamesReachAPath) {
    struct Case {
        const char16_t* name;
        bool ok;
    } cases[] = {
        {u"en", true},
        {u"pt-BR", true},
        {u"zh_CN", true},
        {u"", false},
        {u"../../x", false},
        {u"en\"]..", false},
        {u"a b", false},
        {u"de.lua", false},
        {u"abcdefghijklmnop", true},
        {u"abcdefghijklmnopq", false},
    };
    // Letters, hyphen and underscore pass in the table; dots, slashes, quotes, brackets and spaces
    // do not. The last two rows mark the length limit: 16 letters are accepted and 17 refused.
    for (const Case& c : cases) {
        EXPECT_EQ(IsSafeLocaleName(cString(c.name)), c.ok) << Narrow(cString(c.name));
    }
}

} // namespace
