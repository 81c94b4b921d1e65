/*
 * Reads arguments off the Lua stack by strict type check, without Lua's own conversions: the
 * string "5" is not a number here and reads as 0. A wrong type gives null, empty, 0 or false,
 * never a script error. Int builds on Number and TruncField on Field; PushHandle and Publish go
 * the other way, into Lua.
 */
#include "app/LuaArgs.h"

#include "engine/gui/Ctrl.h"

#include <string_view>

namespace luaargs {

void* Handle(lua_State* L, int i) {
    return lua_type(L, i) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, i) : nullptr;
}

cString Text(lua_State* L, int i) {
    if (lua_type(L, i) != LUA_TSTRING)
        return cString();
    size_t n = 0;
    const char* s = lua_tolstring(L, i, &n);
    return cString::FromUtf8(std::string_view(s ? s : "", s ? n : 0));
}

double Number(lua_State* L, int i) {
    return lua_type(L, i) == LUA_TNUMBER ? static_cast<double>(lua_tonumber(L, i)) : 0.0;
}

int32_t Int(lua_State* L, int i) {
    return oxa::TruncToInt(Number(L, i));
}

bool Bool(lua_State* L, int i) {
    return lua_type(L, i) == LUA_TBOOLEAN && lua_toboolean(L, i) != 0;
}

double Field(lua_State* L, int table, const char* key) {
    if (lua_type(L, table) != LUA_TTABLE)
        return 0.0;
    // Pushing the key moves the stack top, so table must be an absolute index; a negative one
    // would now name another slot.
    lua_pushstring(L, key);
    lua_rawget(L, table);
    const double v = lua_type(L, -1) == LUA_TNUMBER ? static_cast<double>(lua_tonumber(L, -1)) : 0.0;
    lua_pop(L, 1);
    return v;
}

int32_t TruncField(lua_State* L, int table, const char* key) {
    return oxa::TruncToInt(Field(L, table, key));
}

void PushHandle(lua_State* L, void* p) {
    if (p)
        lua_pushlightuserdata(L, p);
    else
        lua_pushnil(L);
}

void Publish(lua_State* L, const Binding* first, const Binding* last) {
    for (const Binding* b = first; b != last; ++b) {
        lua_pushcfunction(L, b->fn);
        lua_setglobal(L, b->name);
    }
}

} // namespace luaargs
