#pragma once
// The argument rules of every Lua function the program publishes, written once: a handle only
// from a light userdata, a text from a string (or a number, as Lua converts it; UTF-8 to
// UTF-16), a number only from a number or a numeric string (a missing one is 0; integers
// truncated toward zero), a boolean only from a Lua boolean (anything else is false). Table
// fields are read raw, so no script code runs while a C function holds C++ objects.
//
// Guarded<F> keeps C++ exceptions out of the interpreter (Lua unwinds with longjmp): it logs
// what it caught and answers no values. Publish the functions through it.

#include "engine/base/String.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace script {

void* ArgHandle(lua_State* L, int i);
cString ArgText(lua_State* L, int i);
double ArgNumber(lua_State* L, int i);
float ArgFloat(lua_State* L, int i);
int32_t ArgInt(lua_State* L, int i);
bool ArgBool(lua_State* L, int i);
// A field of the table at index: 0 (empty) when the value is no table or the field of another type.
double FieldNumber(lua_State* L, int table, const char* key);
cString FieldText(lua_State* L, int table, const char* key);
// A light userdata, or nil for a null handle.
void PushHandle(lua_State* L, void* p);

// Toward zero; NaN gives 0 and values beyond the 32-bit range saturate.
int32_t TruncToInt(double value);

// Logs a C++ exception that reached a guarded function (what: its message, or null).
void LogCaughtException(lua_State* L, const char* what);

template <lua_CFunction F> int Guarded(lua_State* L) {
    try {
        return F(L);
    } catch (const std::exception& e) {
        LogCaughtException(L, e.what());
    } catch (...) {
        LogCaughtException(L, nullptr);
    }
    return 0;
}

struct Binding {
    const char* name;
    lua_CFunction fn;
};
// Sets each function as a global of its name.
void Publish(lua_State* L, const Binding* first, const Binding* last);
template <size_t N> void Publish(lua_State* L, const Binding (&bindings)[N]) {
    Publish(L, bindings, bindings + N);
}

} // namespace script
