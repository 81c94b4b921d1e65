// The script host with a recording log sink: script files, errors, globals, the rebuilt print
// and its road through _OXA_PRINT into the log.

#include "engine/script/Script.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Path.h"

#include "tests/support/RecordingLog.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

TEST_F(ScriptTest, SyntaxAndRuntimeErrorsAreLogged) {
    EXPECT_EQ(RunScriptBuffer(cString(u"x = = 1")), LUA_ERRSYNTAX);
    EXPECT_TRUE(Logged("Invalid buffer: x = = 1"));
    EXPECT_TRUE(IsNil("x"));
    EXPECT_EQ(RunScriptBuffer(cString(u"error('boom')\n-- second line")), LUA_ERRRUN);
    EXPECT_TRUE(Logged("[string \"error('boom')...\"]:1: boom"));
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
    RunScriptBuffer(cString(u"function SetSlideText() error('x') end"));
    EXPECT_FALSE(CallScriptFunction("SetSlideText", &object));
    EXPECT_EQ(NewLines().size(), before);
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

} // namespace
