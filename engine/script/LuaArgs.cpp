/*
 * Converts between Lua stack values and C++ ones for published functions, and logs the exceptions
 * those let out. The readers check the Lua type first and answer null, empty, zero or false on a
 * mismatch instead of raising an error. The field readers push one value, read it and pop it,
 * leaving the stack as they found it.
 */
#include "engine/script/LuaArgs.h"

#include "engine/base/Log.h"

#include <cmath>
#include <limits>
#include <string_view>

namespace script {

void* ArgHandle(lua_State* L, int i) {
    return lua_type(L, i) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, i) : nullptr;
}

cString ArgText(lua_State* L, int i) {
    const int t = lua_type(L, i);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) {
        return cString();
    }
    size_t n = 0;
    // For a number, Lua converts the stack slot itself to a string, so the argument's type changes
    // from here on.
    const char* s = lua_tolstring(L, i, &n);
    return cString::FromUtf8(std::string_view(s ? s : "", s ? n : 0));
}

double ArgNumber(lua_State* L, int i) {
    if (lua_type(L, i) == LUA_TNONE || !lua_isnumber(L, i)) {
        return 0.0;
    }
    return static_cast<double>(lua_tonumber(L, i));
}

float ArgFloat(lua_State* L, int i) {
    return static_cast<float>(ArgNumber(L, i));
}

int32_t ArgInt(lua_State* L, int i) {
    return TruncToInt(ArgNumber(L, i));
}

bool ArgBool(lua_State* L, int i) {
    return lua_type(L, i) == LUA_TBOOLEAN && lua_toboolean(L, i) != 0;
}

double FieldNumber(lua_State* L, int table, const char* key) {
    if (lua_type(L, table) != LUA_TTABLE) {
        return 0.0;
    }
    // The key goes on top before the lookup, so table must be an absolute index: -1 would now mean
    // the key.
    lua_pushstring(L, key);
    lua_rawget(L, table);
    const double v = lua_isnumber(L, -1) ? static_cast<double>(lua_tonumber(L, -1)) : 0.0;
    lua_pop(L, 1);
    return v;
}

cString FieldText(lua_State* L, int table, const char* key) {
    if (lua_type(L, table) != LUA_TTABLE) {
        return cString();
    }
    lua_pushstring(L, key);
    lua_rawget(L, table);
    // The text is built before the pop, while the stack still keeps Lua's string alive.
    cString text = ArgText(L, lua_gettop(L));
    lua_pop(L, 1);
    return text;
}

void PushHandle(lua_State* L, void* p) {
    if (p) {
        lua_pushlightuserdata(L, p);
    } else {
        lua_pushnil(L);
    }
}

int32_t TruncToInt(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    // Out-of-range casts are undefined too, so 3e9 gives 2147483647 here, while 12.9 passes both
    // bounds and becomes 12.
    if (value >= 2147483647.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

void LogCaughtException(lua_State* L, const char* what) {
    // Only the name the caller used; nothing here may raise a Lua error.
    lua_Debug ar{};
    const char* name = nullptr;
    // Level 0 is the guarded C function, still running while its exception is handled; Lua may
    // find no name for it, hence the "?" below.
    if (lua_getstack(L, 0, &ar) != 0 && lua_getinfo(L, "n", &ar) != 0) {
        name = ar.name;
    }
    try {
        const cString fn = cString::FromUtf8(name != nullptr ? name : "?");
        const cString message = cString::FromUtf8(what != nullptr ? what : "unknown exception");
        Log(eLogColor::Error, u"cScript", u"%s: C++ exception caught: %s", fn, message);
    } catch (...) {
        // out of memory while reporting: the call still answers nothing
    }
}

void Publish(lua_State* L, const Binding* first, const Binding* last) {
    for (const Binding* b = first; b != last; ++b) {
        lua_pushcfunction(L, b->fn);
        lua_setglobal(L, b->name);
    }
}

} // namespace script
