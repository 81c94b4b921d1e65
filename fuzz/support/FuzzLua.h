#pragma once
// Shared by the fuzz targets that run the fuzzer's bytes as Lua: a fresh interpreter with only
// the base, table, string and math libraries, a memory budget and an instruction budget, so a
// runaway script ends the input instead of the run.

#include <lua.hpp>

#include <cstddef>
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

inline void StopRunaway(lua_State* L, lua_Debug*) {
    luaL_error(L, "instruction budget");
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
    return L;
}

// Counted instructions start here, after the host has set its globals up.
inline void StartInstructionBudget(lua_State* L) {
    lua_sethook(L, StopRunaway, LUA_MASKCOUNT, 200000);
}

inline void SetHandle(lua_State* L, const char* name, void* p) {
    lua_pushlightuserdata(L, p);
    lua_setglobal(L, name);
}

} // namespace fuzz
