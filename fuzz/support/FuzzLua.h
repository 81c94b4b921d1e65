#pragma once
// Shared by the fuzz targets that run the fuzzer's bytes as Lua: a fresh interpreter with only
// the base, table, string and math libraries and a memory budget, run under the script host's
// budget, so a runaway script ends the input instead of the run.

#include "engine/script/Script.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

inline size_t& LuaMemoryUsed() {
    static size_t used = 0;
    return used;
}

inline void* BudgetAlloc(void*, void* p, size_t oldSize, size_t newSize) {
    constexpr size_t kMemoryBudget = 16u << 20;
    size_t& used = LuaMemoryUsed();
    if (newSize == 0) {
        used -= oldSize;
        std::free(p);
        return nullptr;
    }
    if (newSize > oldSize && used + (newSize - oldSize) > kMemoryBudget) {
        return nullptr;
    }
    void* q = std::realloc(p, newSize);
    if (q) {
        used = used - oldSize + newSize;
    }
    return q;
}

// Null when even the state cannot be made within the budget.
inline lua_State* NewBudgetedLua() {
    LuaMemoryUsed() = 0;
    lua_State* L = lua_newstate(BudgetAlloc, nullptr);
    if (!L) {
        return nullptr;
    }
    const lua_CFunction libs[] = {luaopen_base, luaopen_table, luaopen_string, luaopen_math};
    for (lua_CFunction open : libs) {
        lua_pushcfunction(L, open);
        lua_call(L, 0, 0);
    }
    CloseWaysAroundTheBudget(L);
    return L;
}

// Runs the fuzzer's bytes as a chunk, then its FillWindow (when it made one) with the window, as
// the middle layer builds a window: both under the script host's budget, so that a runaway ends
// the input (its stop is an answer, not a finding).
inline void RunFuzzScript(lua_State* L, const uint8_t* data, size_t size, void* window) {
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, "=fuzz") != 0 ||
        CallWithBudget(L, 0) != 0) {
        lua_pop(L, 1);
        return;
    }
    lua_getglobal(L, "FillWindow");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushlightuserdata(L, window);
    if (CallWithBudget(L, 1) != 0)
        lua_pop(L, 1);
}

inline void SetHandle(lua_State* L, const char* name, void* p) {
    lua_pushlightuserdata(L, p);
    lua_setglobal(L, name);
}

} // namespace fuzz
