#include "engine/script/Script.h"

#include "engine/core/Log.h"
#include "engine/io/DataManager.h"
#include "engine/io/File.h"

#include <lua.hpp>

#include <cstdio>
#include <new>
#include <string_view>

namespace {

lua_State* g_state = nullptr;

cString StringArg(lua_State* L, int index) {
    size_t len = 0;
    const char* s = lua_tolstring(L, index, &len);
    cString out;
    out.AssignUtf8(len, s);
    return out;
}

// One piece of print's output: to _OXA_PRINT when that is a function (unprotected, so its
// errors reach print's caller), else to the standard output.
void EmitPiece(lua_State* L, const char* piece) {
    if (piece == nullptr)
        luaL_error(L, "'input parameter' must be a string to 'oxa_print'");
    lua_getglobal(L, "_OXA_PRINT");
    if (lua_isfunction(L, -1)) {
        lua_pushstring(L, piece);
        lua_call(L, 1, 0);
    } else {
        lua_pop(L, 1);
        std::fputs(piece, stdout);
    }
}

// The base library's print, rebuilt so that every script line reaches the log. Nothing with a
// destructor lives here: lua_call and luaL_error leave by longjmp.
int HostPrint(lua_State* L) {
    const int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        const char* s = lua_tostring(L, -1);
        if (s == nullptr)
            return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1)
            EmitPiece(L, "\t");
        EmitPiece(L, s);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    EmitPiece(L, "\n");
    return 0;
}

} // namespace

bool CreateScript() {
    if (g_state != nullptr) {
        Log(u"^5", u"CreateScript", u"Script system already exists");
        return false;
    }
    lua_State* L = luaL_newstate();
    if (L == nullptr) {
        Log(u"^5", u"CreateScript", u"Can't open Lua core.");
        return false;
    }
    luaL_openlibs(L);
    lua_register(L, "print", HostPrint);
    lua_register(L, "_ALERT", ScriptAlert);
    lua_register(L, "_ERROR", ScriptAlert);
    lua_register(L, "_OXA_PRINT", ScriptPrint);
    g_state = L;
    Log(u"^6", u"cScript", u"CreateScript: Ok");
    return true;
}

bool DestroyScript() {
    if (g_state == nullptr) {
        Log(u"^5", u"DestroyScript", u"Script system does not exist");
        return false;
    }
    lua_State* L = g_state;
    g_state = nullptr;
    lua_close(L);
    Log(u"^6", u"DestroyScript", u"Ok");
    return true;
}

lua_State* GetScriptState() {
    return g_state;
}

int RunScriptBuffer(const cString& text) {
    lua_State* L = g_state;
    if (text.IsEmpty() || L == nullptr)
        return 0;
    // a copy: the chunk may change the string the caller passed (a console line, say)
    const cString script(text);
    const char* utf8 = script.ToUtf8();
    const size_t len = std::string_view(utf8).size();
    int rc = luaL_loadbuffer(L, utf8, len, utf8);
    if (rc != 0) {
        Log(u"^5", u"cScript", u"Invalid buffer: %s", script);
        lua_pop(L, 1);
        return rc;
    }
    rc = lua_pcall(L, 0, 0, 0);
    if (rc != 0) {
        const cString message = StringArg(L, -1);
        Log(u"^5", u"cScript", u"%s", message);
        lua_pop(L, 1);
        return rc;
    }
    return 0;
}

int luafile(const cPath& path) {
    cString text;
    if (cDataManager::ReadTextFile(path, &text) != 0) {
        Log(u"^5", u"cScript", u"luafile: error in file %s", path.GetFull());
        return 1;
    }
    return RunScriptBuffer(text);
}

float GetGlobalNumber(const char* name, float def) {
    lua_State* L = g_state;
    if (L == nullptr || name == nullptr)
        return def;
    lua_getglobal(L, name);
    float result = def;
    if (lua_isnumber(L, -1))
        result = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return result;
}

cString GetCurrentLocale(const cString& def) {
    lua_State* L = g_state;
    if (L == nullptr)
        return def;
    lua_getglobal(L, "currentLocale");
    cString result = def;
    if (lua_isstring(L, -1))
        result = StringArg(L, -1);
    lua_pop(L, 1);
    return result;
}

bool GetRunWindowed(lua_State* state, bool& flag) {
    if (state == nullptr)
        return false;
    lua_getglobal(state, "runWindowed");
    const bool isBool = lua_isboolean(state, -1);
    if (isBool)
        flag = lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
    return isBool;
}

bool CallScriptFunction(const char* name, void* object) {
    lua_State* L = g_state;
    if (L == nullptr || name == nullptr)
        return false;
    lua_getglobal(L, name);
    lua_pushlightuserdata(L, object);
    if (lua_pcall(L, 1, 0, 0) != 0) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

int ScriptAlert(lua_State* L) {
    bool outOfMemory = false;
    try {
        const cString message = StringArg(L, 1);
        Log(u"^5", u"cScript", u"%s", message);
    } catch (...) {
        outOfMemory = true;
    }
    if (outOfMemory)
        return luaL_error(L, "not enough memory");
    return 0;
}

int ScriptPrint(lua_State* L) {
    bool outOfMemory = false;
    try {
        const cString piece = StringArg(L, 1);
        LogPrint(piece.c_str());
    } catch (...) {
        outOfMemory = true;
    }
    if (outOfMemory)
        return luaL_error(L, "not enough memory");
    return 0;
}
