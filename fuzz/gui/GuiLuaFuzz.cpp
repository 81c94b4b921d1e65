// Lua text from the fuzzer's bytes, run against the GUI functions with live, stale, forged and
// wrong-kind handles. Each input gets a fresh interpreter (base, table, string and math only)
// with a memory budget and the script budget, and a fresh GUI with a window holding one control
// of each class. An input leaves nothing allocated behind it, so that libFuzzer's leak check
// (run after any input whose allocations outnumber its frees) stays the exception.
#include "engine/base/Locale.h"
#include "engine/gui/GUI.h"
#include "engine/gui/LuaGui.h"
#include "engine/gui/SysCtrls.h"
#include "engine/gui/SysLists.h"
#include "engine/gui/Window.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"

#include "fuzz/support/FuzzLua.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cGUI gui(1024, 768);
    static int notAnObject = 0;
    // The pointer is the fuzzer's, not the platform's.
    static const bool hooked = (gui::SetCursorHook([](int32_t& x, int32_t& y) {
                                    x = 100;
                                    y = 100;
                                }),
                                true);
    (void)hooked;
    oxa::cWindow* window = gui.AddWindow(cString(u"fuzz"));
    window->active = true;
    gui.ShowWindow(cString(u"fuzz"));
    oxa::cWindow* other = gui.AddWindow(cString(u"stale"));
    oxa::cCtrl* ctrls[] = {
        new oxa::cLabelCtrl(window, cString(u"label")),
        new oxa::cFrameCtrl(window, cString(u"frame")),
        new oxa::cButtonSysCtrl(window, cString(u"button")),
        new oxa::cListSysCtrl(window, cString(u"list")),
        new oxa::cSliderSysCtrl(window, cString(u"slider")),
        new oxa::cEditSysCtrl(window, cString(u"edit")),
        new oxa::cTextBoxSysCtrl(window, cString(u"text")),
        new oxa::cToolbarSysCtrl(window, cString(u"bar")),
    };
    oxa::cCtrl* stale = new oxa::cLabelCtrl(other, cString(u"gone"));
    gui.AddWindow(cString(u"stale")); // destroys `other` and `stale`

    lua_State* L = fuzz::NewBudgetedLua();
    if (!L) {
        return 0;
    }
    RegisterGuiBindings(L);
    fuzz::SetHandle(L, "W", window);
    fuzz::SetHandle(L, "OLDW", other);
    fuzz::SetHandle(L, "OLDC", stale);
    fuzz::SetHandle(L, "FAKE", &notAnObject);
    const char* names[] = {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"};
    for (size_t i = 0; i < 8; ++i) {
        fuzz::SetHandle(L, names[i], ctrls[i]);
    }
    fuzz::RunFuzzScript(L, data, size, window);
    lua_close(L);
    // Whatever the script built is driven once through input, update and draw.
    gui.OnMouseMove(100, 100);
    gui.OnMouseButton(100, 100, 0, 0);
    gui.OnChar(u'a');
    gui.OnKeyDown(8);
    gui.OnMouseButton(100, 100, 0, 1);
    gui.Update(1.0f / 30);
    gui.Draw();
    // What scripts registered by name would otherwise pile up from input to input.
    GetFontRegistry().clear();
    GetTextureRegistry().clear();
    ClearLocaleTable();
    ForgetFontsLetGo();
    return 0;
}
