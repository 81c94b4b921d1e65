/*
 * Lets Lua scripts create and change windows' controls, fonts, the window title and the locale. A
 * script call enters through a function in kBindings, which reads its arguments from the Lua
 * stack, turns a handle into a live object and calls the matching method. Handles are plain
 * addresses, so they are looked up on each call and a setter with a dead one does nothing. Fonts
 * are tracked in one map shared by the font functions. RegisterGuiBindings sets up the align table
 * and then publishes the functions.
 */
#include "engine/gui/LuaGui.h"

#include "engine/base/Locale.h"
#include "engine/base/Log.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"
#include "engine/gui/Window.h"
#include "engine/script/LuaArgs.h"
#include "engine/script/Script.h"

#include <lua.hpp>

#include <map>
#include <memory>
#include <vector>

namespace {

using oxa::cCtrl;
using oxa::cWindow;

// Fonts handed to scripts; weak, so a font the registry let go reads as a null handle.
std::map<const void*, std::weak_ptr<oxa::cFont>>& HandedFonts() {
    // The key is the address that the script holds. It is only compared, never followed; the font
    // is reached through the weak pointer.
    static std::map<const void*, std::weak_ptr<oxa::cFont>> map;
    return map;
}

// --- argument rules (engine/script/LuaArgs.h) and the GUI's own handles -------------------

using namespace script;

// The address is checked against the live windows before the cast, so a handle kept after its
// window died gives null instead of a dangling pointer.
cWindow* ArgWindow(lua_State* L, int i) {
    void* p = ArgHandle(L, i);
    return oxa::IsLiveWindow(p) ? static_cast<cWindow*>(p) : nullptr;
}

cCtrl* ArgCtrl(lua_State* L, int i) {
    void* p = ArgHandle(L, i);
    // The cast from void* is valid only if the handle was pushed as a cCtrl*, which is why
    // L_create converts before it pushes.
    return oxa::IsLiveCtrl(p) ? static_cast<cCtrl*>(p) : nullptr;
}

// Gives null both for a dead handle and for a live control of another class, so callers need a
// single check.
template <class T> T* ArgCtrlOf(lua_State* L, int i) {
    return dynamic_cast<T*>(ArgCtrl(L, i));
}

// The returned shared pointer keeps the font alive for the whole call, even if the registry lets
// it go meanwhile.
std::shared_ptr<oxa::cFont> ArgFont(lua_State* L, int i) {
    void* p = ArgHandle(L, i);
    auto it = HandedFonts().find(p);
    if (it == HandedFonts().end()) {
        return nullptr;
    }
    auto font = it->second.lock();
    if (!font) {
        // The font is gone for good, so its entry is removed as soon as a script tries to use it.
        HandedFonts().erase(it);
    }
    return font;
}

oxa::Rect ArgRect(lua_State* L, int i) {
    return oxa::Rect{static_cast<float>(FieldNumber(L, i, "x")), static_cast<float>(FieldNumber(L, i, "y")),
                     static_cast<float>(FieldNumber(L, i, "w")), static_cast<float>(FieldNumber(L, i, "h"))};
}

// --- functions ------------------------------------------------------------------------------

int L_setWindowTitle(lua_State* L) {
    // Here and below, the return value tells Lua how many results were pushed. Scripts get true
    // whether or not a title was shown.
    SetMainWindowTitle(ArgText(L, 1));
    lua_pushboolean(L, 1);
    return 1;
}

int L_setLocale(lua_State* L) {
    gui::SetLocaleText(ArgText(L, 1), ArgText(L, 2));
    lua_pushboolean(L, 1);
    return 1;
}

int L_changeLocale(lua_State* L) {
    if (gui::AppExists()) {
        const cString name = ArgText(L, 1);
        // The name comes from a script, so it is checked before it reaches the application; a
        // refused one is logged and replaced by 'en'. Without an application nothing is switched,
        // yet the script still gets true.
        if (IsSafeLocaleName(name)) {
            gui::AppSetLocale(name);
        } else {
            Log(eLogColor::Warning, u"changeLocale", u"Locale name '%s' refused, using 'en'.", name);
            gui::AppSetLocale(cString(u"en"));
        }
    }
    lua_pushboolean(L, 1);
    return 1;
}

// The map takes just a weak reference, so holding a handle in a script does not keep the font
// alive.
int L_createFont(lua_State* L) {
    gui::FontRef font = gui::CreateFont(ArgText(L, 1));
    if (font) {
        // Expired entries are cleared on each creation, which keeps the map from growing as
        // scripts create fonts over and over.
        ForgetFontsLetGo();
        HandedFonts()[font.get()] = font;
    }
    PushHandle(L, font.get());
    return 1;
}

int L_initFont(lua_State* L) {
    if (auto font = ArgFont(L, 1)) {
        gui::FontInit(*font, ArgText(L, 2), ArgText(L, 3), ArgInt(L, 4), ArgFloat(L, 5));
    }
    return 0;
}

int L_setFontTexture(lua_State* L) {
    if (auto font = ArgFont(L, 1)) {
        gui::FontSetTexture(*font, ArgText(L, 2), ArgInt(L, 3), ArgInt(L, 4));
    }
    return 0;
}

int L_setFontTransform(lua_State* L) {
    if (auto font = ArgFont(L, 1)) {
        gui::FontSetTransform(*font, ArgFloat(L, 2), ArgFloat(L, 3), ArgFloat(L, 4));
    }
    return 0;
}

// Answers 1 when the font handle is dead and 0 otherwise, even when the second argument is not a
// table and no glyph is added.
int L_fillFont(lua_State* L) {
    auto font = ArgFont(L, 1);
    if (!font) {
        lua_pushinteger(L, 1);
        return 1;
    }
    struct Glyph {
        cString ch;
        int32_t u = 0, v = 0, cu = 0, cv = 0;
        float width = 0, bearing = 0, advance = 0;
    };
    // The whole table is read before the font is touched, so an error while reading leaves the
    // font as it was.
    std::vector<Glyph> glyphs;
    if (lua_type(L, 2) == LUA_TTABLE) {
        const size_t n = lua_objlen(L, 2);
        for (size_t k = 1; k <= n; ++k) {
            lua_rawgeti(L, 2, static_cast<int>(k));
            // The absolute index keeps pointing at this glyph's table even while field reads push
            // values on top of it.
            const int t = lua_gettop(L);
            Glyph g;
            g.ch = FieldText(L, t, "ch");
            g.width = static_cast<float>(FieldNumber(L, t, "fWidth"));
            g.u = oxa::TruncToInt(FieldNumber(L, t, "u"));
            g.v = oxa::TruncToInt(FieldNumber(L, t, "v"));
            g.cu = oxa::TruncToInt(FieldNumber(L, t, "cu"));
            g.cv = oxa::TruncToInt(FieldNumber(L, t, "cv"));
            g.bearing = static_cast<float>(FieldNumber(L, t, "fBearingX"));
            g.advance = static_cast<float>(FieldNumber(L, t, "dx"));
            // Balances lua_rawgeti; without it the Lua stack would grow by one table for each
            // glyph.
            lua_pop(L, 1);
            glyphs.push_back(std::move(g));
        }
    }
    for (const Glyph& g : glyphs) {
        gui::FontAddGlyph(*font, g.ch, g.u, g.v, g.cu, g.cv, g.width, g.bearing, g.advance);
    }
    lua_pushinteger(L, 0);
    return 1;
}

int L_setWndActive(lua_State* L) {
    if (cWindow* w = ArgWindow(L, 1)) {
        // The field is written directly, so no method of the window runs on the change.
        w->active = ArgBool(L, 2);
    }
    return 0;
}

int L_setWndModal(lua_State* L) {
    if (cWindow* w = ArgWindow(L, 1)) {
        w->modal = ArgBool(L, 2);
    }
    return 0;
}

// One body serves each control class in kBindings, so a new class with the same constructor needs
// only a new row there. A dead window gives nil and creates nothing.
template <class T> int L_create(lua_State* L) {
    cWindow* w = ArgWindow(L, 1);
    if (!w) {
        lua_pushnil(L);
        return 1;
    }
    // Held as cCtrl* on purpose: ArgCtrl casts the address back to that type, and a T* could
    // differ from it.
    cCtrl* ctrl = new T(w, ArgText(L, 2)); // owned by the window
    PushHandle(L, ctrl);
    return 1;
}

// The rectangle comes from the fields x, y, w and h of a table, and the third argument goes on as
// parts. What parts means is up to the control: cListCtrl takes bit 0x08 as a change of row size.
int L_setCtrlRect(lua_State* L) {
    if (cCtrl* c = ArgCtrl(L, 1)) {
        const oxa::Rect r = ArgRect(L, 2);
        c->SetRect(r.x, r.y, r.w, r.h, ArgInt(L, 3));
    }
    return 0;
}

int L_setCtrlUVRect(lua_State* L) {
    if (cCtrl* c = ArgCtrl(L, 1)) {
        const oxa::Rect r = ArgRect(L, 2);
        c->SetUVRect(r.x, r.y, r.w, r.h, ArgInt(L, 3));
    }
    return 0;
}

// Takes two tables: the second argument is the rectangle, and the third gives the border sizes in
// its x and y. The parts value is therefore the fourth argument here.
int L_setCtrlFrame(lua_State* L) {
    if (cCtrl* c = ArgCtrl(L, 1)) {
        const oxa::Rect r = ArgRect(L, 2);
        c->SetFrame(r.x, r.y, r.w, r.h, static_cast<float>(FieldNumber(L, 3, "x")),
                    static_cast<float>(FieldNumber(L, 3, "y")), ArgInt(L, 4));
    }
    return 0;
}

// Has the same argument layout as setCtrlFrame, but for the texture rectangle and the borders
// within it.
int L_setCtrlUVFrame(lua_State* L) {
    if (cCtrl* c = ArgCtrl(L, 1)) {
        const oxa::Rect r = ArgRect(L, 2);
        c->SetUVFrame(r.x, r.y, r.w, r.h, static_cast<float>(FieldNumber(L, 3, "x")),
                      static_cast<float>(FieldNumber(L, 3, "y")), ArgInt(L, 4));
    }
    return 0;
}

int L_showCtrl(lua_State* L) {
    if (cCtrl* c = ArgCtrl(L, 1)) {
        c->Show(ArgBool(L, 2));
    }
    return 0;
}

int L_enableCtrl(lua_State* L) {
    if (cCtrl* c = ArgCtrl(L, 1)) {
        c->Enable(ArgBool(L, 2));
    }
    return 0;
}

int L_ignoreCtrl(lua_State* L) {
    if (cCtrl* c = ArgCtrl(L, 1)) {
        c->Ignore(ArgBool(L, 2));
    }
    return 0;
}

int L_setCtrlTexture(lua_State* L) {
    if (cCtrl* c = ArgCtrl(L, 1)) {
        c->SetTexture(ArgText(L, 2), ArgInt(L, 3));
    }
    return 0;
}

int L_setCtrlColor(lua_State* L) {
    if (cCtrl* c = ArgCtrl(L, 1)) {
        c->SetColor(ArgFloat(L, 2), ArgFloat(L, 3), ArgFloat(L, 4), ArgInt(L, 5));
    }
    return 0;
}

int L_setCtrlText(lua_State* L) {
    if (cCtrl* c = ArgCtrl(L, 1)) {
        c->SetText(ArgText(L, 2), ArgInt(L, 3));
    }
    return 0;
}

int L_setCtrlFont(lua_State* L) {
    if (cCtrl* c = ArgCtrl(L, 1)) {
        c->SetFont(ArgText(L, 2), ArgInt(L, 3));
    }
    return 0;
}

// The flags are a sum of align values: align.Right + align.Middle is 0x04 + 0x10, so 0x14.
int L_setCtrlAlign(lua_State* L) {
    if (cCtrl* c = ArgCtrl(L, 1)) {
        c->SetAlign(static_cast<uint32_t>(ArgInt(L, 2)), ArgInt(L, 3));
    }
    return 0;
}

// "drawFrameCtrlInnerRect" and "setButtonSingleFrame": only the two classes that have it.
int L_classFlag(lua_State* L) {
    // The class of the control picks the switch, not the name the script called. No null check is
    // needed, since dynamic_cast of null gives null and both branches are skipped.
    cCtrl* c = ArgCtrl(L, 1);
    if (auto* frame = dynamic_cast<oxa::cFrameCtrl*>(c)) {
        frame->SetDrawInnerRect(ArgBool(L, 2));
    } else if (auto* button = dynamic_cast<oxa::cButtonSysCtrl*>(c)) {
        button->SetSingleFrame(ArgBool(L, 2));
    }
    return 0;
}

int L_setSliderCtrlMinMax(lua_State* L) {
    if (auto* s = ArgCtrlOf<oxa::cSliderCtrl>(L, 1)) {
        // SetRange also pulls the current value into the new limits, so a script may call this at
        // any time after creation.
        s->SetRange(ArgFloat(L, 2), ArgFloat(L, 3));
    }
    return 0;
}

int L_setSliderCtrlVertical(lua_State* L) {
    if (auto* s = ArgCtrlOf<oxa::cSliderCtrl>(L, 1)) {
        s->SetVertical(ArgBool(L, 2));
    }
    return 0;
}

int L_setEditCtrlMaxLength(lua_State* L) {
    if (auto* e = ArgCtrlOf<oxa::cEditCtrl>(L, 1)) {
        // The cast wraps negative numbers: -1 becomes 4294967295, which amounts to no limit.
        e->SetMaxLength(static_cast<uint32_t>(ArgInt(L, 2)));
    }
    return 0;
}

int L_setListSysCtrlMultiselect(lua_State* L) {
    // The cast targets the base class, so lists derived from cListCtrl are accepted too.
    if (auto* l = ArgCtrlOf<oxa::cListCtrl>(L, 1)) {
        l->SetMultiselect(ArgBool(L, 2));
    }
    return 0;
}

// The names are what scripts call, so renaming one breaks the scripts that use it. Both rows with
// L_classFlag share one function on purpose.
const Binding kBindings[] = {
    {"setWindowTitle", Guarded<L_setWindowTitle>},
    {"setLocale", Guarded<L_setLocale>},
    {"changeLocale", Guarded<L_changeLocale>},
    {"createFont", Guarded<L_createFont>},
    {"initFont", Guarded<L_initFont>},
    {"setFontTexture", Guarded<L_setFontTexture>},
    {"setFontTransform", Guarded<L_setFontTransform>},
    {"fillFont", Guarded<L_fillFont>},
    {"setWndActive", Guarded<L_setWndActive>},
    {"setWndModal", Guarded<L_setWndModal>},
    {"createCtrl", Guarded<L_create<oxa::cCtrl>>},
    {"setCtrlRect", Guarded<L_setCtrlRect>},
    {"setCtrlUVRect", Guarded<L_setCtrlUVRect>},
    {"setCtrlFrame", Guarded<L_setCtrlFrame>},
    {"setCtrlUVFrame", Guarded<L_setCtrlUVFrame>},
    {"showCtrl", Guarded<L_showCtrl>},
    {"enableCtrl", Guarded<L_enableCtrl>},
    {"ignoreCtrl", Guarded<L_ignoreCtrl>},
    {"setCtrlTexture", Guarded<L_setCtrlTexture>},
    {"setCtrlColor", Guarded<L_setCtrlColor>},
    {"setCtrlText", Guarded<L_setCtrlText>},
    {"setCtrlFont", Guarded<L_setCtrlFont>},
    {"setCtrlAlign", Guarded<L_setCtrlAlign>},
    {"createImageCtrl", Guarded<L_create<oxa::cImageCtrl>>},
    {"createLabelCtrl", Guarded<L_create<oxa::cLabelCtrl>>},
    {"createFrameCtrl", Guarded<L_create<oxa::cFrameCtrl>>},
    {"drawFrameCtrlInnerRect", Guarded<L_classFlag>},
    {"createProgressBarSysCtrl", Guarded<L_create<oxa::cProgressBarSysCtrl>>},
    {"createTextBoxSysCtrl", Guarded<L_create<oxa::cTextBoxSysCtrl>>},
    {"createSliderSysCtrl", Guarded<L_create<oxa::cSliderSysCtrl>>},
    {"setSliderCtrlMinMax", Guarded<L_setSliderCtrlMinMax>},
    {"setSliderCtrlVertical", Guarded<L_setSliderCtrlVertical>},
    {"createButtonSysCtrl", Guarded<L_create<oxa::cButtonSysCtrl>>},
    {"setButtonSingleFrame", Guarded<L_classFlag>},
    {"createLinkSysCtrl", Guarded<L_create<oxa::cLinkSysCtrl>>},
    {"createEditSysCtrl", Guarded<L_create<oxa::cEditSysCtrl>>},
    {"setEditCtrlMaxLength", Guarded<L_setEditCtrlMaxLength>},
    {"createCheckBoxSysCtrl", Guarded<L_create<oxa::cCheckBoxSysCtrl>>},
    {"createListSysCtrl", Guarded<L_create<oxa::cListSysCtrl>>},
    {"setListSysCtrlMultiselect", Guarded<L_setListSysCtrlMultiselect>},
    {"createToolbarSysCtrl", Guarded<L_create<oxa::cToolbarSysCtrl>>},
};

// Each name has a bit of its own, so a script can combine a horizontal and a vertical choice by
// adding them.
const char kAlignText[] =
    "align = { None = 0x00, Left = 0x01, Center = 0x02, Right = 0x04, Top = 0x08, Middle = 0x10, "
    "Bottom = 0x20 }";

} // namespace

bool SetMainWindowTitle(const cString& text) {
    if (gui::AppExists()) {
        // The shell's buffer holds 255 units with its terminator.
        gui::SetMainTitle(text.Length() > 254 ? text.Left(254) : text);
    }
    return true;
}

namespace {
// Both registration functions end here, so the script host's state and a given state get the same
// set of functions.
void Publish(lua_State* L) {
    script::Publish(L, kBindings);
}
} // namespace

// Entries of fonts that are still held stay, so their handles keep working.
void ForgetFontsLetGo() {
    // An expired entry still holds its font's storage: the control block is the font's.
    std::erase_if(HandedFonts(), [](const auto& entry) { return entry.second.expired(); });
}

bool RegisterGuiBindings() {
    lua_State* L = GetScriptState();
    if (!L) {
        return false;
    }
    // The outcome is not checked: the functions are published even if the align text fails to run.
    RunScriptBuffer(cString::FromUtf8(kAlignText), u"RegisterGuiBindings");
    Publish(L);
    return true;
}

bool RegisterGuiBindings(lua_State* L) {
    if (!L) {
        return false;
    }
    // The length leaves out the terminating zero, and the text doubles as the chunk name.
    // lua_pcall runs only if the load worked.
    if (luaL_loadbuffer(L, kAlignText, sizeof(kAlignText) - 1, kAlignText) != 0 ||
        lua_pcall(L, 0, 0, 0) != 0) {
        // Whichever of the two calls failed has left one error message on the stack. Popping it
        // returns the caller's stack to its earlier height.
        lua_pop(L, 1);
    }
    Publish(L);
    return true;
}
