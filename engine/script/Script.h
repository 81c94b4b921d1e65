#pragma once
// The script host: the one Lua 5.1 interpreter state for window scripts, resource lists, the
// splash and loading scripts, locale tables, the settings file and console commands. It runs
// UTF-16 script files and texts (converted to UTF-8 on the way in; strings coming back are
// UTF-8), reads a few globals, and routes Lua's print through _OXA_PRINT into the console and the
// HTML log. Made by CreateScript in the application core's constructor and closed by
// DestroyScript in its destructor. Main thread only.
//
// C functions registered on the state must not let a C++ exception escape (Lua unwinds with
// longjmp) and must not hold objects with destructors across a call that can raise a Lua error.

#include "engine/core/Path.h"
#include "engine/core/String.h"

struct lua_State;

// False (and a warning) when the state exists already or cannot be made.
bool CreateScript();
// False (and a warning) when there is no state.
bool DestroyScript();
// The interpreter state, null before CreateScript and after DestroyScript.
lua_State* GetScriptState();

// Runs the text as one chunk named by its own UTF-8 text. 0, or the interpreter's error code
// (2 run time, 3 syntax, 4 memory, 5 error handler) after logging the message. An empty text,
// or no state, does nothing and answers 0.
int RunScriptBuffer(const cString& text);
// Runs a UTF-16LE script file (with the byte-order character). A file that cannot be read or has
// no byte-order character runs nothing, is logged as "luafile: error in file %s" and answers 1;
// otherwise the result of RunScriptBuffer. The last byte of an odd-sized file counts as a unit
// of its own, so such a file runs.
int luafile(const cPath& path);

// The global when Lua considers it a number (numeric strings included), else def.
float GetGlobalNumber(const char* name, float def);
// The global currentLocale when it is a string or a number, else def.
cString GetCurrentLocale(const cString& def);
// When the global runWindowed is a boolean: flag = it, true. Otherwise false, flag untouched
// (the number 1 does not count).
bool GetRunWindowed(lua_State* state, bool& flag);

// Calls the global function of that name with the object as its one light-userdata argument,
// protected, no results. A missing function or an error fails silently (false); the stack is
// left as it was.
bool CallScriptFunction(const char* name, void* object);

// _ALERT and _ERROR: logs the message as a warning of "cScript".
int ScriptAlert(lua_State* state);
// _OXA_PRINT: the piece goes, as a format text without arguments, to the console and the HTML log
// (while the application core exists). The formatter's width and precision bounds hold, so a
// script cannot make a piece of unbounded size out of a short text.
int ScriptPrint(lua_State* state);
