// Lua text from the fuzzer's bytes, run against the resource-script and game-control functions
// (atlases, extended entries, splash and load functions, the game's controls) with live, stale,
// forged and wrong-kind handles. Each input gets a fresh interpreter (base, table, string and
// math only) with a memory budget and the script budget; no loading scene exists, so load items
// are refused. The controls the script made are then updated and drawn.
#include "game/GameControlFunctions.h"

#include "app/TextureInfo.h"

#include "engine/base/Locale.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/PlainCtrls.h"
#include "engine/gui/Window.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"

#include "fuzz/support/FuzzLua.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cGUI gui(1024, 768);
    static int notAnObject = 0;
    static const bool fallback = (gui::SetFallbackGui(&gui), true);
    (void)fallback;
    gui.HideWindow(cString(u"fuzz"));
    oxa::cWindow* window = gui.AddWindow(cString(u"fuzz")); // replaces (destroys) the last one
    gui.ShowWindow(cString(u"fuzz"));
    oxa::cCtrl* label = new oxa::cLabelCtrl(window, cString(u"label"));
    oxa::cWindow* other = gui.AddWindow(cString(u"stale"));
    gui.AddWindow(cString(u"stale")); // destroys `other`
    CreateNamedTexture(cString(u"sheet"), cImage(1, 7, 64, 32));

    lua_State* L = fuzz::NewBudgetedLua();
    if (!L) {
        return 0;
    }
    RegisterGameControls(L);
    fuzz::SetHandle(L, "W", window);
    fuzz::SetHandle(L, "OLDW", other);
    fuzz::SetHandle(L, "C", label);
    fuzz::SetHandle(L, "FAKE", &notAnObject);
    fuzz::RunFuzzScript(L, data, size, window);
    lua_close(L);
    for (int i = 0; i < 3; ++i)
        gui.Update(1.0f / 30);
    gui.Draw();
    GetFontRegistry().clear();
    GetTextureRegistry().clear();
    GetTextureInfoRegistry().clear();
    GetTextureInfoExRegistry().clear();
    ClearLocaleTable();
    return 0;
}
