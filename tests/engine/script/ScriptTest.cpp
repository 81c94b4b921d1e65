// The script host with a recording log sink: script files, errors, globals, the rebuilt print
// and its road through _OXA_PRINT into the log.

#include "engine/script/Script.h"

#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Path.h"

#include "tests/support/RecordingLog.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = MakeTempFolder("qm_script");
        ASSERT_FALSE(m_dir.empty());
        m_savedApp = GetPathMacro(ePathMacro::App);
        SetPathMacro(ePathMacro::App, WinForm(m_dir));
        m_log = std::make_unique<cRecordingLog>();
        ASSERT_TRUE(CreateScript());
        L = GetScriptState();
        ASSERT_NE(L, nullptr);
        m_firstLine = m_log->lines.size();
    }
    void TearDown() override {
        DestroyScript();
        m_log.reset();
        SetPathMacro(ePathMacro::App, m_savedApp);
        RemoveTempFolder(m_dir);
    }

    // Lines logged since the test began, as the console shows them.
    std::vector<std::string> NewLines() const {
        std::vector<std::string> out;
        const auto& lines = m_log->lines;
        for (size_t i = m_firstLine; i < lines.size(); ++i)
            out.push_back(Narrow(lines[i]));
        return out;
    }
    bool Logged(const std::string& text) const {
        for (const std::string& line : NewLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    cPath File(const std::string& name) const { return cPath(WinForm(m_dir + "/" + name)); }
    std::string Posix(const std::string& name) const { return m_dir + "/" + name; }
    bool IsNil(const char* global) {
        lua_getglobal(L, global);
        const bool nil = lua_isnil(L, -1);
        lua_pop(L, 1);
        return nil;
    }

    std::string m_dir;
    cString m_savedApp;
    std::unique_ptr<cRecordingLog> m_log;
    lua_State* L = nullptr;
    size_t m_firstLine = 0;
};

TEST_F(ScriptTest, BadFilesRunNothing) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"nobom.lua", Utf16Le("ran = 1", false)},
        {"one.lua", "\xFF"},
        {"utf8.lua", "ran = 1"},
    };
    for (const auto& c : cases) {
        WriteFileBytes(Posix(c.name), c.bytes);
        EXPECT_EQ(luafile(File(c.name)), 1) << c.name;
        EXPECT_TRUE(IsNil("ran")) << c.name;
        EXPECT_TRUE(Logged("luafile: error in file " + Narrow(File(c.name).GetFull()))) << c.name;
    }
    EXPECT_EQ(luafile(File("missing.lua")), 1);
}

// The last byte of an odd-sized file is read as a unit of its own, never past the file.
TEST_F(ScriptTest, OddSizedFileKeepsItsLastByte) {
    WriteFileBytes(Posix("odd.lua"), Utf16Le("ran = 1") + "2");
    EXPECT_EQ(luafile(File("odd.lua")), 0);
    EXPECT_EQ(GetGlobalNumber("ran", 0.0f), 12.0f);
}

TEST_F(ScriptTest, GoodFileRunsAndGlobalsPersist) {
    WriteFileBytes(Posix("ok.lua"), Utf16Le("ran = 2\nname = 'de'\n"));
    EXPECT_EQ(luafile(File("ok.lua")), 0);
    EXPECT_EQ(GetGlobalNumber("ran", 0.0f), 2.0f);
    EXPECT_EQ(RunScriptBuffer(cString(u"ran = ran + 1")), 0);
    EXPECT_EQ(GetGlobalNumber("ran", 0.0f), 3.0f);
    EXPECT_EQ(RunScriptBuffer(cString()), 0);
}

// Every failure says what ran (the file's path, or the text), who ran it, and Lua's message with
// its line; a text is named by its caller in Lua's messages, a file by its path.
TEST_F(ScriptTest, ErrorsNameTheScriptItsSenderAndTheLine) {
    const std::string bad = Narrow(File("bad.lua").GetFull());
    WriteFileBytes(Posix("bad.lua"), Utf16Le("-- a window\nfunction FillWindow(w)\n  x = = 1\nend\n"));
    EXPECT_EQ(luafile(File("bad.lua"), u"cMiddle::LoadWindow"), LUA_ERRSYNTAX);
    EXPECT_TRUE(Logged("cScript^6: ^5Invalid buffer: " + bad + " (run by cMiddle::LoadWindow): " + bad +
                       ":3: unexpected symbol near '='"));

    WriteFileBytes(Posix("runtime.lua"), Utf16Le("ok = 1\nlocal t = nil\nt.x = 1\n"));
    EXPECT_EQ(luafile(File("runtime.lua"), u"cGame::SetLocale"), LUA_ERRRUN);
    const std::string runtime = Narrow(File("runtime.lua").GetFull());
    EXPECT_TRUE(Logged("cScript^6: ^5" + runtime + " (run by cGame::SetLocale): " + runtime +
                       ":3: attempt to index local 't' (a nil value)"));

    // An error inside a named function names the file that defines it.
    WriteFileBytes(Posix("window.lua"),
                   Utf16Le("function FillWindow(w)\n  made = 1\n  error('no skin')\nend\n"));
    ASSERT_EQ(luafile(File("window.lua"), u"cMiddle::LoadWindow"), 0);
    int window = 0;
    EXPECT_FALSE(CallScriptFunction("FillWindow", &window, u"cMiddle::LoadWindow"));
    const std::string defined = Narrow(File("window.lua").GetFull());
    EXPECT_TRUE(
        Logged("FillWindow of " + defined + " (run by cMiddle::LoadWindow): " + defined + ":3: no skin"));
    EXPECT_EQ(GetGlobalNumber("made", 0.0f), 1.0f);

    // A settings script cut short: its path, not its first line.
    std::filesystem::create_directories(m_dir + "/conf");
    WriteFileBytes(Posix("conf/settings.lua"),
                   Utf16Le("runWindowed=false\nsoundVolume=0.5\ncurrentLocale='e"));
    EXPECT_EQ(RunUserScript(File("conf/settings.lua"), u"cGame"), LUA_ERRSYNTAX);
    const std::string settings = Narrow(File("conf/settings.lua").GetFull());
    EXPECT_TRUE(Logged("Invalid buffer: " + settings + " (run by cGame): " + settings +
                       ":3: unfinished string near '<eof>'"));

    EXPECT_EQ(RunScriptBuffer(cString(u"x = = 1"), u"cConsole::Execute"), LUA_ERRSYNTAX);
    EXPECT_TRUE(Logged("Invalid buffer: x = = 1 (run by cConsole::Execute): cConsole::Execute:1: unexpected "
                       "symbol near '='"));
    EXPECT_TRUE(IsNil("x"));
    EXPECT_EQ(RunScriptBuffer(cString(u"-- first line\nerror('boom')"), u"cConsole::Execute"), LUA_ERRRUN);
    EXPECT_TRUE(Logged("(run by cConsole::Execute): cConsole::Execute:2: boom"));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptTest, GlobalReaders) {
    RunScriptBuffer(
        cString(u"runWindowed = 1; soundVolume = '0.25'; musicVolume = {}; currentLocale = 'fr'"));
    bool flag = true;
    EXPECT_FALSE(GetRunWindowed(L, flag));
    EXPECT_TRUE(flag); // untouched
    RunScriptBuffer(cString(u"runWindowed = false"));
    EXPECT_TRUE(GetRunWindowed(L, flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(GetGlobalNumber("soundVolume", 0.5f), 0.25f);
    EXPECT_EQ(GetGlobalNumber("musicVolume", 0.5f), 0.5f);
    EXPECT_EQ(GetGlobalNumber("nothing", 0.75f), 0.75f);
    EXPECT_EQ(GetCurrentLocale(cString(u"en")), u"fr");
    RunScriptBuffer(cString(u"currentLocale = 7"));
    EXPECT_EQ(GetCurrentLocale(cString(u"en")), u"7");
    RunScriptBuffer(cString(u"currentLocale = nil"));
    EXPECT_EQ(GetCurrentLocale(cString(u"en")), u"en");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptTest, PrintMakesOneTabSeparatedLine) {
    RunScriptBuffer(cString(u"print(1, 'two', true)"));
    const auto lines = NewLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "1\ttwo\ttrue");
    RunScriptBuffer(cString(u"print()"));
    EXPECT_EQ(NewLines().back(), "");
}

TEST_F(ScriptTest, PrintGoesThroughTheOxaPrintGlobal) {
    RunScriptBuffer(cString(u"pieces = {}\n"
                            "_OXA_PRINT = function(p) table.insert(pieces, p) end\n"
                            "print('a', 2, nil)\n"
                            "joined = table.concat(pieces, '|')"));
    RunScriptBuffer(cString(u"currentLocale = joined"));
    EXPECT_EQ(GetCurrentLocale(cString()), u"a|\t|2|\t|nil|\n");

    // errors of _OXA_PRINT reach print's caller
    EXPECT_EQ(RunScriptBuffer(cString(u"_OXA_PRINT = function() error('sink') end\nprint('x')")), LUA_ERRRUN);
    EXPECT_TRUE(Logged("sink"));
    // not a function: standard output
    RunScriptBuffer(cString(u"_OXA_PRINT = 5"));
    testing::internal::CaptureStdout();
    RunScriptBuffer(cString(u"print('to stdout', 3)"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to stdout\t3\n");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptTest, TostringMustReturnAString) {
    EXPECT_EQ(RunScriptBuffer(cString(u"tostring = function() return {} end\nprint(1)")), LUA_ERRRUN);
    EXPECT_TRUE(Logged("'tostring' must return a string to 'print'"));
}

TEST_F(ScriptTest, PrintedTextIsAFormatWithBounds) {
    RunScriptBuffer(cString(u"print('a%db', '100%')"));
    EXPECT_EQ(NewLines().back(), "ab\t100%");
    // a huge width or a conversion directive far beyond any buffer prints nothing (no argument) and
    // stays bounded
    RunScriptBuffer(cString(u"print('<%999999999s>', '<%' .. string.rep('9', 5000) .. 'd>')"));
    EXPECT_EQ(NewLines().back(), "<>\t<>");
    RunScriptBuffer(cString(u"print('cut %' .. string.rep('1', 60))"));
    EXPECT_EQ(NewLines().back(), "cut %" + std::string(60, '1'));
}

TEST_F(ScriptTest, AlertAndNamedFunctions) {
    RunScriptBuffer(cString(u"_ALERT('careful')"));
    EXPECT_TRUE(Logged("cScript^6: ^5careful"));

    int object = 0;
    RunScriptBuffer(cString(u"function FillWindow(w) got = type(w) end"));
    EXPECT_TRUE(CallScriptFunction("FillWindow", &object));
    RunScriptBuffer(cString(u"currentLocale = got"));
    EXPECT_EQ(GetCurrentLocale(cString()), u"userdata");
    const size_t before = NewLines().size();
    EXPECT_FALSE(CallScriptFunction("FillSplash", &object)); // missing: silent
    EXPECT_EQ(NewLines().size(), before);
    RunScriptBuffer(cString(u"function SetSlideText() error('x') end"), u"cComicsWidget");
    EXPECT_FALSE(CallScriptFunction("SetSlideText", &object, u"cComicsWidget"));
    EXPECT_TRUE(Logged("SetSlideText (run by cComicsWidget): cComicsWidget:1: x"));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptTest, CreateAndDestroyTwice) {
    EXPECT_FALSE(CreateScript());
    EXPECT_TRUE(Logged("Script system already exists"));
    EXPECT_TRUE(DestroyScript());
    EXPECT_EQ(GetScriptState(), nullptr);
    EXPECT_FALSE(DestroyScript());
    EXPECT_TRUE(Logged("Script system does not exist"));
    EXPECT_EQ(RunScriptBuffer(cString(u"x = 1")), 0); // no state: nothing
    EXPECT_EQ(GetGlobalNumber("x", 4.0f), 4.0f);
    EXPECT_TRUE(CreateScript()); // TearDown closes it again
}

// The strict-globals idiom of the settings fixture: every host read and named call survives it,
// logs why it fell back and answers the default. Nothing may reach Lua's panic (which ends the
// process).
TEST_F(ScriptTest, HostCallsSurviveAStrictGlobalsTable) {
    const char* source = std::getenv("QM_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string fixture = std::string(source) + "/tests/e2e/fixtures/strict_settings.lua";
    ASSERT_EQ(luafile(cPath(WinForm(fixture))), 0);
    bool flag = true;
    EXPECT_FALSE(GetRunWindowed(L, flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(Logged("undefined global runWindowed"));
    EXPECT_EQ(GetGlobalNumber("soundVolume", 0.5f), 0.5f);
    EXPECT_TRUE(Logged("undefined global soundVolume"));
    EXPECT_EQ(GetCurrentLocale(cString(u"en")), u"en");
    int object = 0;
    EXPECT_FALSE(CallScriptFunction("FillWindow", &object));
    EXPECT_TRUE(Logged("FillWindow (run by CallScriptFunction): ") && Logged("undefined global FillWindow"));
    // A metamethod that never returns is stopped by the instruction budget, long before the time
    // budget.
    RunScriptBuffer(cString(u"setmetatable(_G, {__index = function() while true do end end})"));
    EXPECT_EQ(GetGlobalNumber("musicVolume", 0.25f), 0.25f);
    EXPECT_TRUE(Logged("instruction budget"));
    EXPECT_EQ(lua_gettop(L), 0);
}

// Whatever the entry, a script stops at its budget where it had got to: in the chunk, inside a
// pcall, inside a named function, in a coroutine, in an error handler; the log names the file,
// the line, the sender and the reason, and the host goes on as for any failed script.
TEST_F(ScriptTest, EveryEntryStopsAtTheBudget) {
    const struct {
        const char* name;
        const char* text;
        bool viaFunction; // the file defines Fill, which loops when called
        const char* logged;
    } cases[] = {
        {"loop.lua", "made = 1\nwhile true do end", false,
         "loop.lua:2: stopped: the script ran past its instruction budget"},
        // a pcall inside the script cannot swallow the stop and go on
        {"swallow.lua", "while true do\n  pcall(function() while true do end end)\nend", false,
         "instruction budget"},
        // an error handler, and a finaliser, would run with hooks off; a script cannot take the
        // hook off either
        {"handler.lua", "while true do xpcall(error, function() while true do end end) end", false,
         "instruction budget"},
        {"both.lua", "xpcall(function() while true do end end, function() while true do end end)", false,
         "instruction budget"},
        {"finaliser.lua",
         "pcall(function() getmetatable(newproxy(true)).__gc = function() while true do end end end)\n"
         "collectgarbage()\nwhile true do end",
         false, "finaliser.lua:3: stopped"},
        {"unhook.lua", "pcall(debug.sethook)\nwhile true do end", false, "unhook.lua:2: stopped"},
        {"coroutine.lua",
         "local co = coroutine.wrap(function() while true do end end)\nwhile true do pcall(co) end", false,
         "instruction budget"},
        {"fill.lua", "function Fill(w)\n  made = 1\n  while true do end\nend", true,
         "fill.lua:3: stopped: the script ran past its instruction budget"},
        // few instructions but each a long one: the time bound ends it
        {"slow.lua", "while true do local s = string.rep('x', 200000) end", false, "time budget"},
    };
    int object = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunScriptBuffer(cString(u"made = nil"));
        WriteFileBytes(Posix(c.name), Utf16Le(c.text));
        const std::string path = Narrow(File(c.name).GetFull());
        if (c.viaFunction) {
            ASSERT_EQ(luafile(File(c.name), u"cMiddle::LoadWindow"), 0);
            EXPECT_FALSE(CallScriptFunction("Fill", &object, u"cMiddle::LoadWindow"));
            EXPECT_TRUE(Logged("Fill of " + path + " (run by cMiddle::LoadWindow): "));
            EXPECT_EQ(GetGlobalNumber("made", 0.0f), 1.0f); // what it did before the stop stays
        } else {
            EXPECT_EQ(luafile(File(c.name), u"cLoadingWidget::OnFocus"), LUA_ERRRUN);
            EXPECT_TRUE(Logged(path + " (run by cLoadingWidget::OnFocus): "));
        }
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_EQ(lua_gettop(L), 0);
    }
    // The console and the settings script have the same bound.
    EXPECT_EQ(RunScriptBuffer(cString(u"while true do end"), u"cConsole::Execute"), LUA_ERRRUN);
    EXPECT_TRUE(Logged("(run by cConsole::Execute): cConsole::Execute:1: stopped: the script ran past its "
                       "instruction budget"));
    std::filesystem::create_directories(m_dir + "/conf");
    WriteFileBytes(Posix("conf/settings.lua"), Utf16Le("runWindowed = true\nwhile true do end"));
    EXPECT_EQ(RunUserScript(File("conf/settings.lua"), u"cGame"), LUA_ERRRUN);
    EXPECT_TRUE(Logged("settings.lua:2: stopped: the script ran past its instruction budget"));
}

// The budget is per run: a script that needs most of it runs to its end, again and again.
TEST_F(ScriptTest, ScriptsWithinTheBudgetRunToTheEnd) {
    // two instructions a turn: about 0.8 of the budget
    const int turns = static_cast<int>(kScriptInstructions * 4 / 10);
    const cString text = FormatString(u"local m = 0 for i = 1, %d do m = m + 1 end n = m", turns);
    for (int run = 0; run < 3; ++run) {
        EXPECT_EQ(RunScriptBuffer(text), 0) << run;
        EXPECT_EQ(GetGlobalNumber("n", 0.0f), static_cast<float>(turns)) << run;
    }
    int object = 0;
    RunScriptBuffer(
        FormatString(u"function Fill() local m = 0 for i = 1, %d do m = m + 1 end n = m end", turns));
    EXPECT_TRUE(CallScriptFunction("Fill", &object));
    EXPECT_EQ(GetGlobalNumber("n", 0.0f), static_cast<float>(turns));
    // An honest script that stays in pcalls is not mistaken for a runaway.
    EXPECT_EQ(RunScriptBuffer(cString(u"n = 0 for i = 1, 1000 do pcall(error, i) n = n + 1 end")), 0);
    EXPECT_EQ(GetGlobalNumber("n", 0.0f), 1000.0f);
    // xpcall still answers as Lua's own does
    EXPECT_EQ(RunScriptBuffer(
                  cString(u"local ok, a, b = xpcall(function() return 1, 2 end, error)\n"
                          "assert(ok == true and a == 1 and b == 2)\n"
                          "ok, a = xpcall(function() error('x', 0) end, function(m) return m .. '!' end)\n"
                          "assert(ok == false and a == 'x!')\n"
                          "ok, a = xpcall(error, error)\n"
                          "assert(ok == false and a == 'error in error handling')")),
              0);
    EXPECT_FALSE(Logged("budget"));
}

// A script run by a script (a texture script that a window script loads) spends the outer one's
// budget: a loop of nested runs stops, and a stop inside stops the outer one too.
TEST_F(ScriptTest, NestedRunsShareTheBudget) {
    lua_register(L, "runfile", [](lua_State* state) -> int {
        // as updateTextures runs a texture's script
        lua_pushnumber(state,
                       luafile(cPath(cString::FromUtf8(lua_tostring(state, 1))), u"UpdateTextureFile"));
        return 1;
    });
    WriteFileBytes(Posix("inner.lua"), Utf16Le("local n = 0 for i = 1, 1500000 do n = n + 1 end"));
    WriteFileBytes(Posix("outer.lua"), Utf16Le("for i = 1, 20 do\n  runfile(innerPath)\n  done = i\nend"));
    lua_pushstring(L, File("inner.lua").GetFull().ToUtf8());
    lua_setglobal(L, "innerPath");
    EXPECT_EQ(luafile(File("outer.lua"), u"cMiddle::LoadWindow"), LUA_ERRRUN);
    const float done = GetGlobalNumber("done", 0.0f);
    EXPECT_GE(done, 2.0f);
    EXPECT_LT(done, 5.0f); // 3 M instructions a turn
    EXPECT_TRUE(Logged(Narrow(File("outer.lua").GetFull()) + " (run by cMiddle::LoadWindow): "));

    WriteFileBytes(Posix("inner.lua"), Utf16Le("while true do end"));
    WriteFileBytes(Posix("outer.lua"), Utf16Le("runfile(innerPath)\nafter = 1\n"));
    EXPECT_EQ(luafile(File("outer.lua"), u"cMiddle::LoadWindow"), LUA_ERRRUN);
    EXPECT_TRUE(Logged(Narrow(File("inner.lua").GetFull()) + " (run by UpdateTextureFile): "));
    EXPECT_TRUE(Logged("outer.lua:2: stopped: the script ran past its instruction budget"));
    EXPECT_TRUE(IsNil("after"));
    EXPECT_EQ(lua_gettop(L), 0);
}

// A state of another owner (the fuzz targets' own) runs under the same budget.
TEST_F(ScriptTest, CallWithBudgetStopsARunawayOfAnyState) {
    lua_State* own = luaL_newstate();
    ASSERT_NE(own, nullptr);
    luaL_openlibs(own);
    CloseWaysAroundTheBudget(own);
    for (const char* runaway :
         {"while true do pcall(function() while true do end end) end",
          "xpcall(function() while true do end end, function() while true do end end)"}) {
        ASSERT_EQ(luaL_loadstring(own, runaway), 0);
        EXPECT_EQ(CallWithBudget(own, 0), LUA_ERRRUN) << runaway;
        EXPECT_NE(std::string(lua_tostring(own, -1)).find("instruction budget"), std::string::npos);
        lua_pop(own, 1);
    }
    ASSERT_EQ(luaL_loadstring(own, "n = 0 for i = 1, 1000 do n = n + 1 end"), 0);
    EXPECT_EQ(CallWithBudget(own, 0), 0);
    lua_close(own);
}

// An interrupt (the shell's answer to SIGTERM) stops any running script at once, budget or not.
TEST_F(ScriptTest, InterruptStopsARunningScript) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Asked again and again from the start, so that the script is interrupted within a few
        // milliseconds of running however late this thread gets its turn: long instructions, so
        // the interrupt comes before either bound.
        std::atomic<bool> done{false};
        std::thread stopper([&done] {
            while (!done) {
                InterruptScripts();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        const int rc = RunScriptBuffer(cString(u"while true do local s = string.rep('x', 100000) end"));
        done = true;
        stopper.join();
        _exit(rc == LUA_ERRRUN && Logged("interrupted: the program is asked to end") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Files that run nothing say why; a lone surrogate costs one character, not the script.
TEST_F(ScriptTest, UnreadableScriptsSayWhyAndALoneSurrogateIsReplaced) {
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"nobom.lua", Utf16Le("ran = 1", false), "no byte-order character"},
        {"utf8.lua", "\xEF\xBB\xBFran = 1", "wrong encoding: UTF-8"},
        {"big.lua", std::string("\xFE\xFF\0r", 4), "wrong encoding: UTF-16 big-endian"},
        {"empty.lua", "", "the file is empty"},
    };
    for (const auto& c : cases) {
        WriteFileBytes(Posix(c.name), c.bytes);
        EXPECT_EQ(luafile(File(c.name)), 1) << c.name;
        EXPECT_TRUE(Logged(Narrow(File(c.name).GetFull()) + ": " + c.reason)) << c.name;
    }
    EXPECT_EQ(luafile(File("missing.lua")), 1);
    EXPECT_TRUE(Logged("missing.lua: not found"));
    if (geteuid() != 0) { // root reads whatever the mode says
        WriteFileBytes(Posix("closed.lua"), Utf16Le("ran = 1"));
        chmod(Posix("closed.lua").c_str(), 0);
        EXPECT_EQ(luafile(File("closed.lua")), 1);
        EXPECT_TRUE(Logged("closed.lua: permission denied"));
        EXPECT_FALSE(Logged("closed.lua not found on disk"));
    }
    EXPECT_TRUE(IsNil("ran"));

    // BOM, "-- x", a lone high surrogate, then the statement that must still run.
    std::string bytes = Utf16Le("-- x");
    bytes += std::string("\x00\xD8", 2);
    bytes += Utf16Le("\nran = 2", false);
    WriteFileBytes(Posix("surrogate.lua"), bytes);
    EXPECT_EQ(luafile(File("surrogate.lua")), 0);
    EXPECT_EQ(GetGlobalNumber("ran", 0.0f), 2.0f);
    EXPECT_TRUE(Logged("surrogate.lua at offset 10: a lone surrogate, read as U+FFFD"));
    // the same for a text run directly, by unit
    EXPECT_EQ(RunScriptBuffer(cString(std::u16string(u"ran = 3 -- ") + char16_t(0xDC00))), 0);
    EXPECT_EQ(GetGlobalNumber("ran", 0.0f), 3.0f);
    EXPECT_TRUE(Logged("bad encoding at offset 11"));
}

// A settings script is run only when it and its folders are the user's alone, and only up to
// its size bound; a syntax error quotes the beginning of the script, not the whole of it.
TEST_F(ScriptTest, UserScriptsMustBePrivateAndSmall) {
    std::filesystem::create_directories(m_dir + "/conf");
    const std::string settings = "conf/settings.lua";
    WriteFileBytes(Posix(settings), Utf16Le("ran = 1"));
    chmod(Posix(settings).c_str(), 0666);
    EXPECT_EQ(RunUserScript(File(settings)), 1);
    EXPECT_TRUE(Logged("settings.lua not run: group or others may write it"));
    EXPECT_TRUE(IsNil("ran"));
    // An open folder of ours is closed first; then a private file runs.
    chmod(Posix(settings).c_str(), 0644);
    chmod((m_dir + "/conf").c_str(), 0777);
    EXPECT_EQ(RunUserScript(File(settings)), 0);
    EXPECT_EQ(GetGlobalNumber("ran", 0.0f), 1.0f);
    EXPECT_EQ(std::filesystem::status(m_dir + "/conf").permissions(), std::filesystem::perms::owner_all);
    // Outside the per-user folder nothing is a user script.
    EXPECT_EQ(RunUserScript(cPath(WinForm("/tmp/elsewhere.lua"))), 1);
    EXPECT_TRUE(Logged("elsewhere.lua not run: it is not in the per-user folder"));

    std::string big = Utf16Le("x = = 1 --");
    big += std::string(kUserScriptMaxBytes, ' ');
    WriteFileBytes(Posix(settings), big);
    EXPECT_EQ(RunUserScript(File(settings)), 1);
    EXPECT_TRUE(Logged("settings.lua: larger than 1048576 bytes"));
    // Just under the bound it is read, and its syntax error is quoted short.
    big.resize(kUserScriptMaxBytes);
    WriteFileBytes(Posix(settings), big);
    EXPECT_EQ(RunUserScript(File(settings)), LUA_ERRSYNTAX);
    size_t longest = 0;
    for (const std::string& line : NewLines())
        longest = std::max(longest, line.size());
    EXPECT_LT(longest, 1000u);
    EXPECT_TRUE(Logged("Invalid buffer: " + Narrow(File(settings).GetFull())));
    // a text is quoted short too
    EXPECT_EQ(RunScriptBuffer(cString(u"x = = 1 --") + cString(std::u16string(5000, u' '))), LUA_ERRSYNTAX);
    EXPECT_TRUE(Logged("characters in all)"));
}

} // namespace
