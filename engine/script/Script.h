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

#include "engine/base/Path.h"
#include "engine/base/String.h"

struct lua_State;

// False (and a warning) when the state exists already or cannot be made.
bool CreateScript();
// False (and a warning) when there is no state.
bool DestroyScript();
// The interpreter state, null before CreateScript and after DestroyScript.
lua_State* GetScriptState();

// Every script runs under one budget, a runaway's stop: kScriptInstructions Lua instructions
// and kScriptSeconds seconds of wall time for the whole run, including the scripts it runs in
// turn (a texture script that a window script loads spends its window script's budget). Our
// largest run, the loading window's FillWindow with the font scripts it loads, takes about
// 21,000 instructions and 40 ms; the largest file, a sprite atlas, 16,000 instructions. A
// script past its budget is stopped with the error "stopped: the script ran past its
// instruction budget" (or "time budget") at the line it had reached; a pcall inside the script
// cannot swallow the stop. Its caller then goes on as for any script that failed, with what the
// script did up to there.
constexpr long long kScriptInstructions = 10'000'000;
constexpr double kScriptSeconds = 5.0;

// sender: who runs the script (a class or function name, as a log sender), named in every line
// logged about the run; a text is also named by it in Lua's messages (its chunk name). A file's
// chunk name is its path, so that Lua's messages say "path:line:".
//
// Log lines, all of sender "cScript":
//   "Invalid buffer: <what> (run by <sender>): <Lua's message>"   it does not compile
//   "<what> (run by <sender>): <Lua's message>"                   it failed or ran past its budget
// where <what> is the file's full path, or the beginning of the text.

// Runs the text as one chunk. 0, or the interpreter's error code (2 run time, 3 syntax, 4
// memory, 5 error handler) after logging the message. An empty text, or no state, does nothing
// and answers 0.
int RunScriptBuffer(const cString& text, const char16_t* sender = u"RunScriptBuffer");
// Runs a UTF-16LE script file (with the byte-order character). A file that cannot be read or has
// no byte-order character runs nothing, is logged as "luafile: error in file %s: " and the reason
// (not found, permission denied, no byte-order character, UTF-8 or big-endian instead of
// UTF-16LE...) and the sender, and answers 1; otherwise it runs as RunScriptBuffer runs a text.
// The last byte of an odd-sized file counts as a unit of its own, so such a file runs. A lone
// surrogate is read as U+FFFD, with a warning naming its byte offset in the file, and the rest of
// the script runs.
int luafile(const cPath& path, const char16_t* sender = u"luafile");

// The settings script and any other script of the per-user folder "{AppPath}": luafile, but run
// only when the folders from the one above "{AppPath}" down to the script's own are the user's
// and closed to others (tightened if need be, cFileSystem::MakeFolderPrivate) and the file is the
// user's own that nobody else may write; at most kUserScriptMaxBytes long. Answers 1 when it is
// refused or cannot be read.
int RunUserScript(const cPath& path, const char16_t* sender = u"RunUserScript");
constexpr long long kUserScriptMaxBytes = 1 << 20;

// lua_pcall(L, nargs, 0, 0) under the script budget, for a state of any owner (the fuzz targets
// make their own): the function below its nargs arguments is called; on an error the message is
// left on the stack and the interpreter's code answered. Nothing is logged.
int CallWithBudget(lua_State* L, int nargs);
// What CreateScript does to its state after opening the libraries, so that no script gets round
// the budget: xpcall's handler runs after the unwinding (Lua 5.1 runs a handler with hooks off
// when the error came from a hook), and debug.sethook and newproxy (whose finalisers run with
// hooks off) are gone. A state of another owner run with CallWithBudget needs it too.
void CloseWaysAroundTheBudget(lua_State* L);

// Stops every running and later script at its next count hook with the error "interrupted: the
// program is asked to end". Safe to call from a signal handler or a console control routine.
void InterruptScripts();

// The reads below run protected (a metatable on the globals may raise errors or loop) under the
// script budget: an error is logged and the default answered. Nothing reaches Lua's panic.
// The global when Lua considers it a number (numeric strings included), else def.
float GetGlobalNumber(const char* name, float def);
// The global currentLocale when it is a string or a number, else def.
cString GetCurrentLocale(const cString& def);
// When the global runWindowed is a boolean: flag = it, true. Otherwise false, flag untouched
// (the number 1 does not count).
bool GetRunWindowed(lua_State* state, bool& flag);

// Calls the global function of that name with the object as its one light-userdata argument,
// protected, no results, under the script budget. A missing function (the global is nil) fails
// silently (false). An error of the function, or while looking the name up, is logged as
// "<name> of <the file that defines it> (run by <sender>): <Lua's message>" (false). The stack is
// left as it was.
bool CallScriptFunction(const char* name, void* object, const char16_t* sender = u"CallScriptFunction");

// _ALERT and _ERROR: logs the message as a warning of "cScript".
int ScriptAlert(lua_State* state);
// _OXA_PRINT: the piece goes, as a format text without arguments, to the console and the HTML log
// (while the application core exists). The formatter's width and precision bounds hold, so a
// script cannot make a piece of unbounded size out of a short text.
int ScriptPrint(lua_State* state);
