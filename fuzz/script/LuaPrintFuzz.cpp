// Lua's print with arbitrary text: every piece reaches the console and the HTML log as a format
// text, so any "%" sequence a script prints must stay bounded.
#include "engine/base/Log.h"
#include "engine/base/Path.h"
#include "engine/core/Console.h"
#include "engine/core/Game.h"
#include "engine/script/Script.h"
#include "fuzz/support/FuzzFile.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

cGame* g_game = nullptr;
int g_runs = 0;

void MakeGame() {
    delete g_game;
    g_game = new cGame;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // a private folder, removed at exit: the log goes there
    std::string w = "Z:" + fuzz::Folder();
    for (char& c : w)
        c = c == '/' ? '\\' : c;
    SetPathMacro(ePathMacro::App, cString::FromUtf8(w));
    cConsole::Register();
    MakeGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // a fresh core now and then, so the console's scroll-back stays small
    if (++g_runs % 500 == 0)
        MakeGame();
    lua_State* L = GetScriptState();
    if (L == nullptr)
        return 0;
    const int top = lua_gettop(L);
    lua_getglobal(L, "print");
    // up to four arguments, separated by 0xFF bytes
    int args = 0;
    size_t start = 0;
    for (size_t i = 0; i <= size && args < 4; ++i) {
        if (i == size || data[i] == 0xFF) {
            lua_pushlstring(L, reinterpret_cast<const char*>(data + start), i - start);
            ++args;
            start = i + 1;
        }
    }
    if (lua_pcall(L, args, 0, 0) != 0)
        lua_pop(L, 1);
    if (lua_gettop(L) != top)
        __builtin_trap();
    return 0;
}
