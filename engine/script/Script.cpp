#include "engine/script/Script.h"

#include "engine/base/Log.h"
#include "engine/io/DataManager.h"
#include "engine/io/File.h"
#include "engine/io/FileSystem.h"

#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

lua_State* g_state = nullptr;

// Set from a signal handler, so it has to be lock-free.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Instructions between two looks at the budget and the interrupt flag: rare enough to cost
// nothing, often enough to stop a loop within microseconds.
constexpr int kHookEvery = 1000;

using Clock = std::chrono::steady_clock;

// What the running chunk may still spend; outside any run, no bound (the interrupt alone). Once
// exhausted it stays so until the run ends.
struct Budget {
    long long instructions = std::numeric_limits<long long>::max();
    Clock::time_point deadline = Clock::time_point::max();
    const char* exhausted = nullptr;
};
Budget g_budget;

void CountHook(lua_State* L, lua_Debug*) {
    if (g_budget.exhausted == nullptr) {
        // After a nested run, and in a coroutine made while a stop was raised, the hook comes
        // at every instruction: once looked at, it counts as usual again.
        const int every = lua_gethookcount(L);
        if (every != kHookEvery)
            lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookEvery);
        if (g_interrupted.load()) {
            g_budget.exhausted = "interrupted: the program is asked to end";
        } else if ((g_budget.instructions -= every) < 0) {
            g_budget.exhausted = "stopped: the script ran past its instruction budget";
        } else if (g_budget.deadline != Clock::time_point::max() && Clock::now() >= g_budget.deadline) {
            g_budget.exhausted = "stopped: the script ran past its time budget";
        }
    }
    if (g_budget.exhausted != nullptr) {
        // From now on at every instruction, so that a pcall inside the script cannot swallow the
        // error and carry on: the next instruction outside that pcall raises it again.
        lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
        // Where the script is now (level 0: a hook has no frame of its own), not where its
        // caller is, as luaL_error would say.
        lua_Debug here;
        if (lua_getstack(L, 0, &here) != 0 && lua_getinfo(L, "Sl", &here) != 0 && here.currentline > 0)
            lua_pushfstring(L, "%s:%d: %s", here.short_src, here.currentline, g_budget.exhausted);
        else
            lua_pushstring(L, g_budget.exhausted);
        lua_error(L);
    }
}

// One run under the script budget; a nested run keeps what is left of the outer one's, and what
// it spends is the outer one's too. Lives outside the protected call, so no longjmp crosses it.
class cBudgetScope {
public:
    explicit cBudgetScope(lua_State* L) : m_state(L), m_saved(g_budget) {
        Budget budget;
        budget.instructions = std::min(kScriptInstructions, m_saved.instructions);
        budget.deadline =
            std::min(m_saved.deadline, Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(kScriptSeconds)));
        m_granted = budget.instructions;
        g_budget = budget;
        lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookEvery);
    }
    ~cBudgetScope() {
        const long long spent = m_granted - g_budget.instructions;
        g_budget = m_saved;
        if (g_budget.instructions != std::numeric_limits<long long>::max())
            g_budget.instructions -= spent;
        // The outer run looks at its budget at its next instruction: this run may have used it
        // up, and the count that this one restarted would otherwise start afresh at every turn.
        lua_sethook(m_state, CountHook, LUA_MASKCOUNT, 1);
    }
    cBudgetScope(const cBudgetScope&) = delete;
    cBudgetScope& operator=(const cBudgetScope&) = delete;

private:
    lua_State* m_state;
    Budget m_saved;
    long long m_granted;
};

cString StringArg(lua_State* L, int index) {
    size_t len = 0;
    const char* s = lua_tolstring(L, index, &len);
    cString out;
    out.AssignUtf8(len, s);
    return out;
}

// The error object of a failed call. Only a string is read as text: converting a number would
// allocate outside any protected call.
cString ErrorText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING)
        return StringArg(L, index);
    return FormatString(u"(error object is a %s value)",
                        cString::FromUtf8(lua_typename(L, lua_type(L, index))));
}

// Lone surrogates become U+FFFD, so that the UTF-8 conversion does not drop the whole text.
// Answers the index of the first one, or npos.
size_t RepairSurrogates(std::u16string& text) {
    size_t first = std::u16string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            text[i] = 0xFFFD;
            if (first == std::u16string::npos)
                first = i;
        }
    }
    return first;
}

// The beginning of a script, for a log line: never the whole of a large one.
cString Quote(const cString& script) {
    constexpr size_t kQuoted = 300;
    const std::u16string& text = script.Text();
    if (text.size() <= kQuoted)
        return script;
    size_t cut = kQuoted;
    if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF)
        --cut; // not between the halves of a pair
    return FormatString(u"%s... (%d characters in all)", cString(text.substr(0, cut)),
                        static_cast<int32_t>(text.size()));
}

// The log line of a run that failed: what ran, who ran it, and Lua's message (with its place).
void LogFailure(const char16_t* prefix, const cString& what, const char16_t* sender, lua_State* L) {
    Log(eLogColor::Warning, u"cScript", u"%s",
        FormatString(u"%s%s", cString(prefix),
                     FormatString(u"%s (run by %s): ", what, cString(sender)) + ErrorText(L, -1)));
    lua_pop(L, 1);
}

// One chunk of a file or a text: chunkName is Lua's name for it ("@path" or "=sender"), what the
// log calls it.
int RunChunk(const cString& text, const std::string& chunkName, const cString& what, const char16_t* sender) {
    lua_State* L = g_state;
    if (text.IsEmpty() || L == nullptr)
        return 0;
    const char* utf8 = text.ToUtf8();
    const size_t len = std::string_view(utf8).size();
    int rc = luaL_loadbuffer(L, utf8, len, chunkName.c_str());
    if (rc != 0) {
        LogFailure(u"Invalid buffer: ", what, sender, L);
        return rc;
    }
    rc = CallWithBudget(L, 0);
    if (rc != 0)
        LogFailure(u"", what, sender, L);
    return rc;
}

std::string Utf8(const char16_t* text) {
    return cString(text != nullptr ? text : u"").ToUtf8();
}

cString ProblemText(cDataManager::eTextProblem problem, int openError) {
    using P = cDataManager::eTextProblem;
    switch (problem) {
        case P::CannotOpen:
            return DescribeFileError(openError);
        case P::Empty:
            return cString(u"the file is empty");
        case P::NoByteOrderMark:
            return cString(u"no byte-order character (a script is UTF-16LE text beginning with one)");
        case P::BigEndian:
            return cString(u"wrong encoding: UTF-16 big-endian (a script is UTF-16LE)");
        case P::Utf8:
            return cString(u"wrong encoding: UTF-8 (a script is UTF-16LE)");
        case P::TooLarge:
            return FormatString(u"larger than %d bytes", static_cast<int32_t>(kUserScriptMaxBytes));
        case P::NoMemory:
            return cString(u"not enough memory");
        default:
            return cString(u"cannot be read");
    }
}

int RunFile(const cPath& path, long long maxBytes, const char16_t* sender) {
    cString text;
    cDataManager::eTextProblem problem = cDataManager::eTextProblem::None;
    int openError = 0;
    if (cDataManager::ReadTextFile(path, &text, maxBytes, problem, openError) != 0) {
        Log(eLogColor::Warning, u"cScript", u"luafile: error in file %s: %s", path.GetFull(),
            FormatString(u"%s (run by %s)", ProblemText(problem, openError), cString(sender)));
        return 1;
    }
    std::u16string units = text.Text();
    if (const size_t bad = RepairSurrogates(units); bad != std::u16string::npos) {
        // bytes into the file: the byte-order character and two per unit before it
        Log(eLogColor::Warning, u"cScript",
            u"luafile: bad encoding in file %s at offset %d: a lone surrogate, read as U+FFFD",
            path.GetFull(), static_cast<int32_t>(2 + 2 * bad));
    }
    return RunChunk(cString(std::move(units)), "@" + std::string(path.GetFull().ToUtf8()), path.GetFull(),
                    sender);
}

// The folders a script of "{AppPath}" is read through, outermost first: the program's own
// (GetOwnFolders), then those from "{AppPath}" down to the script's own. Empty when the path is
// not inside "{AppPath}".
std::vector<cPath> UserScriptFolders(const cPath& path) {
    const std::u16string& app = GetPathMacro(ePathMacro::App).Text();
    const std::u16string& full = path.GetFull().Text();
    if (app.empty() || full.size() <= app.size() + 1 || full.compare(0, app.size(), app) != 0 ||
        full[app.size()] != u'\\')
        return {};
    std::vector<cPath> folders;
    for (const cString& own : GetOwnFolders())
        folders.emplace_back(own);
    // below "{AppPath}": every folder on the way to the script, outermost first
    for (size_t cut = full.find(u'\\', app.size() + 1); cut != std::u16string::npos;
         cut = full.find(u'\\', cut + 1))
        folders.emplace_back(cString(full.substr(0, cut)));
    return folders;
}

// A global read back into plain C++ values inside a protected call.
struct GlobalRead {
    const char* name = nullptr;
    bool wantText = false;
    int type = LUA_TNONE;
    bool boolean = false;
    bool isNumber = false;
    lua_Number number = 0;
    bool isText = false;
    std::string text;
};

bool CopyText(std::string& out, const char* s, size_t len) noexcept {
    try {
        out.assign(s, len);
        return true;
    } catch (...) {
        return false;
    }
}

// Runs under lua_cpcall: whatever a metatable on the globals raises ends here.
int ReadGlobalProtected(lua_State* L) {
    auto* r = static_cast<GlobalRead*>(lua_touserdata(L, 1));
    lua_getglobal(L, r->name);
    r->type = lua_type(L, -1);
    r->boolean = lua_toboolean(L, -1) != 0;
    r->isNumber = lua_isnumber(L, -1) != 0;
    r->number = lua_tonumber(L, -1);
    if (r->wantText && lua_isstring(L, -1)) {
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        if (!CopyText(r->text, s, len))
            return luaL_error(L, "not enough memory");
        r->isText = true;
    }
    return 0;
}

bool ReadGlobal(lua_State* L, GlobalRead& read, const char16_t* caller) {
    int rc;
    {
        cBudgetScope budget(L);
        rc = lua_cpcall(L, ReadGlobalProtected, &read);
    }
    if (rc != 0) {
        Log(eLogColor::Warning, u"cScript", u"%s: %s", caller, ErrorText(L, -1));
        lua_pop(L, 1);
        return false;
    }
    return true;
}

struct FunctionCall {
    const char* name = nullptr;
    void* object = nullptr;
    bool missing = false;
    std::string source; // Lua's source of the function: "@path" for one of a file
};

int CallFunctionProtected(lua_State* L) {
    auto* call = static_cast<FunctionCall*>(lua_touserdata(L, 1));
    lua_getglobal(L, call->name);
    if (lua_isnil(L, -1)) {
        call->missing = true;
        return 0;
    }
    if (lua_isfunction(L, -1)) {
        lua_Debug ar;
        lua_pushvalue(L, -1);
        if (lua_getinfo(L, ">S", &ar) != 0 && ar.source != nullptr &&
            !CopyText(call->source, ar.source, std::string_view(ar.source).size()))
            return luaL_error(L, "not enough memory");
    }
    lua_pushlightuserdata(L, call->object);
    lua_call(L, 1, 0);
    return 0;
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

// The base library's xpcall, but the handler runs once the failed call has unwound, as a plain
// call. Lua 5.1 runs a handler, and a finaliser, with hooks off when the error came from a hook,
// so a handler that loops could never be stopped.
int HostXpcall(lua_State* L) {
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_insert(L, 1); // the handler below the function
    if (lua_pcall(L, 0, LUA_MULTRET, 0) == 0) {
        lua_pushboolean(L, 1);
        lua_replace(L, 1);
        return lua_gettop(L);
    }
    lua_pushvalue(L, 1);
    lua_insert(L, 2); // handler, handler, message
    if (lua_pcall(L, 1, 1, 0) != 0) {
        lua_pop(L, 1);
        lua_pushliteral(L, "error in error handling");
    }
    lua_pushboolean(L, 0);
    lua_replace(L, 1);
    return 2;
}

} // namespace

// Nothing a script can reach may get round the count hook that stops runaways: not xpcall's
// handler (above), not debug.sethook (which would take the hook off), not a finaliser of
// newproxy's userdata (Lua 5.1 runs it with hooks off).
void CloseWaysAroundTheBudget(lua_State* L) {
    lua_register(L, "xpcall", HostXpcall);
    lua_pushnil(L);
    lua_setglobal(L, "newproxy");
    lua_getglobal(L, "debug");
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        lua_setfield(L, -2, "sethook");
    }
    lua_pop(L, 1);
}

bool CreateScript() {
    if (g_state != nullptr) {
        Log(eLogColor::Warning, u"CreateScript", u"Script system already exists");
        return false;
    }
    lua_State* L = luaL_newstate();
    if (L == nullptr) {
        Log(eLogColor::Warning, u"CreateScript", u"Can't open Lua core.");
        return false;
    }
    luaL_openlibs(L);
    lua_register(L, "print", HostPrint);
    CloseWaysAroundTheBudget(L);
    lua_register(L, "_ALERT", ScriptAlert);
    lua_register(L, "_ERROR", ScriptAlert);
    lua_register(L, "_OXA_PRINT", ScriptPrint);
    // Always on, so that an interrupt reaches any script; without a budget it only looks at the flag.
    lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookEvery);
    g_state = L;
    Log(eLogColor::Info, u"cScript", u"CreateScript: Ok");
    return true;
}

bool DestroyScript() {
    if (g_state == nullptr) {
        Log(eLogColor::Warning, u"DestroyScript", u"Script system does not exist");
        return false;
    }
    lua_State* L = g_state;
    g_state = nullptr;
    lua_close(L);
    Log(eLogColor::Info, u"DestroyScript", u"Ok");
    return true;
}

lua_State* GetScriptState() {
    return g_state;
}

void InterruptScripts() {
    g_interrupted.store(true);
}

int CallWithBudget(lua_State* L, int nargs) {
    cBudgetScope budget(L);
    return lua_pcall(L, nargs, 0, 0);
}

int RunScriptBuffer(const cString& text, const char16_t* sender) {
    if (text.IsEmpty() || g_state == nullptr)
        return 0;
    // a copy: the chunk may change the string the caller passed (a console line, say)
    std::u16string units = text.Text();
    if (const size_t bad = RepairSurrogates(units); bad != std::u16string::npos)
        Log(eLogColor::Warning, u"cScript", u"bad encoding at offset %d: a lone surrogate, read as U+FFFD",
            static_cast<int32_t>(bad));
    const cString script(std::move(units));
    return RunChunk(script, "=" + Utf8(sender), Quote(script), sender);
}

int luafile(const cPath& path, const char16_t* sender) {
    return RunFile(path, -1, sender);
}

int RunUserScript(const cPath& path, const char16_t* sender) {
    const std::vector<cPath> folders = UserScriptFolders(path);
    if (folders.empty()) {
        Log(eLogColor::Warning, u"cScript", u"luafile: %s not run: it is not in the per-user folder",
            path.GetFull());
        return 1;
    }
    cFileSystem fs;
    cString problem;
    for (const cPath& folder : folders) {
        if (!fs.MakeFolderPrivate(folder, problem)) {
            Log(eLogColor::Warning, u"cScript", u"luafile: %s not run: %s", path.GetFull(),
                FormatString(u"its folder %s: %s", folder.GetFull(), problem));
            return 1;
        }
    }
    // A missing file (the first start) is read and reported as luafile reports it.
    if (fs.Exists(path) && !fs.IsPrivateFile(path, problem)) {
        Log(eLogColor::Warning, u"cScript", u"luafile: %s not run: %s", path.GetFull(), problem);
        return 1;
    }
    return RunFile(path, kUserScriptMaxBytes, sender);
}

float GetGlobalNumber(const char* name, float def) {
    lua_State* L = g_state;
    if (L == nullptr || name == nullptr)
        return def;
    GlobalRead read;
    read.name = name;
    if (!ReadGlobal(L, read, u"GetGlobalNumber") || !read.isNumber)
        return def;
    return static_cast<float>(read.number);
}

cString GetCurrentLocale(const cString& def) {
    lua_State* L = g_state;
    if (L == nullptr)
        return def;
    GlobalRead read;
    read.name = "currentLocale";
    read.wantText = true;
    if (!ReadGlobal(L, read, u"GetCurrentLocale") || !read.isText)
        return def;
    return cString::FromUtf8(read.text);
}

bool GetRunWindowed(lua_State* state, bool& flag) {
    if (state == nullptr)
        return false;
    GlobalRead read;
    read.name = "runWindowed";
    if (!ReadGlobal(state, read, u"GetRunWindowed") || read.type != LUA_TBOOLEAN)
        return false;
    flag = read.boolean;
    return true;
}

bool CallScriptFunction(const char* name, void* object, const char16_t* sender) {
    lua_State* L = g_state;
    if (L == nullptr || name == nullptr)
        return false;
    FunctionCall call;
    call.name = name;
    call.object = object;
    int rc;
    {
        cBudgetScope budget(L);
        rc = lua_cpcall(L, CallFunctionProtected, &call);
    }
    if (rc != 0) {
        cString what = cString::FromUtf8(name);
        if (call.source.size() > 1 && call.source[0] == '@')
            what += FormatString(u" of %s", cString::FromUtf8(std::string_view(call.source).substr(1)));
        LogFailure(u"", what, sender, L);
        return false;
    }
    return !call.missing;
}

int ScriptAlert(lua_State* L) {
    bool outOfMemory = false;
    try {
        const cString message = StringArg(L, 1);
        Log(eLogColor::Warning, u"cScript", u"%s", message);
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
