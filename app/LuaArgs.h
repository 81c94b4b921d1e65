#pragma once
// The scripts' argument rules for the game's Lua functions: a handle only from a light
// userdata, a text only from a string (UTF-8 to UTF-16), a number only from a number (integers
// truncated toward zero, a missing one 0), a boolean only from a Lua boolean; table fields are
// read raw, so no script code runs while a C function holds C++ objects. Guarded keeps C++
// exceptions out of the interpreter.

#include "engine/core/String.h"

#include <lua.hpp>

#include <cstdint>

namespace luaargs {

void* Handle(lua_State* L, int i);
cString Text(lua_State* L, int i);
double Number(lua_State* L, int i);
inline float Float(lua_State* L, int i) {
    return static_cast<float>(Number(L, i));
}
int32_t Int(lua_State* L, int i);
bool Bool(lua_State* L, int i);
// A numeric field of the table at index (0 when the value is no table or the field no number).
double Field(lua_State* L, int table, const char* key);
// The field truncated toward zero.
int32_t TruncField(lua_State* L, int table, const char* key);
void PushHandle(lua_State* L, void* p);

template <lua_CFunction F> int Guarded(lua_State* L) {
    try {
        return F(L);
    } catch (...) {
        return 0;
    }
}

struct Binding {
    const char* name;
    lua_CFunction fn;
};
void Publish(lua_State* L, const Binding* first, const Binding* last);

} // namespace luaargs
