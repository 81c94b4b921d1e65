// Lua text from the fuzzer's bytes, run against the resource-script and game-control functions
// (atlases, extended entries, splash and load functions, the game's controls) with live, stale,
// forged and wrong-kind handles. Each input gets a fresh interpreter (base, table, string and
// math only) with an instruction and a memory budget; no loading scene exists, so load items
// are refused. The controls the script made are then updated and drawn.
#include "game/GameControlFunctions.h"

#include "app/TextureInfo.h"

#include "engine/core/Locale.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/PlainCtrls.h"
#include "engine/gui/Window.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kMemoryBudget = 16u << 20;
size_t g_used = 0;

void* BudgetAlloc(void*, void* p, size_t oldSize, size_t newSize) {
    if (newSize == 0) {
        g_used -= oldSize;
        std::free(p);
        return nullptr;
    }
    if (newSize > oldSize && g_used + (newSize - oldSize) > kMemoryBudget) {
        return nullptr;
    }
    void* q = std::realloc(p, newSize);
    if (q) {
        g_used = g_used - oldSize + newSize;
    }
    return q;
}

void StopRunaway(lua_State* L, lua_Debug*) {
    luaL_error(L, "instruction budget");
}

void OpenSafeLibs(lua_State* L) {
    const lua_CFunction libs[] = {luaopen_base, luaopen_table, luaopen_string, luaopen_math};
    for (lua_CFunction open : libs) {
        lua_pushcfunction(L, open);
        lua_call(L, 0, 0);
    }
}

void SetHandle(lua_State* L, const char* name, void* p) {
    lua_pushlightuserdata(L, p);
    lua_setglobal(L, name);
}

} // namespace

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

    g_used = 0;
    lua_State* L = lua_newstate(BudgetAlloc, nullptr);
    if (!L) {
        return 0;
    }
    OpenSafeLibs(L);
    RegisterGameControls(L);
    SetHandle(L, "W", window);
    SetHandle(L, "OLDW", other);
    SetHandle(L, "C", label);
    SetHandle(L, "FAKE", &notAnObject);
    lua_sethook(L, StopRunaway, LUA_MASKCOUNT, 200000);
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, "fuzz") == 0) {
        lua_pcall(L, 0, 0, 0);
    }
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
