// The argument rules of the published Lua functions and the guard that keeps C++ exceptions out
// of the interpreter.

#include "engine/script/LuaArgs.h"

#include "tests/support/RecordingLog.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace {

// What the rules read from the first argument, as text.
int Describe(lua_State* L) {
    // Every reader is applied to the same argument, so one string shows both the reader that
    // accepts it and the others falling back to empty, zero or false. std::to_string prints a
    // double with six decimals, hence f=0.000000.
    const std::string out =
        "h=" + std::to_string(script::ArgHandle(L, 1) != nullptr) + " t=" + Narrow(script::ArgText(L, 1)) +
        " n=" + std::to_string(script::ArgInt(L, 1)) + " b=" + std::to_string(script::ArgBool(L, 1)) +
        " f=" + std::to_string(script::FieldNumber(L, 1, "x"));
    lua_pushstring(L, out.c_str());
    return 1;
}

int ThrowsRuntime(lua_State*) {
    throw std::runtime_error("broken");
}
int ThrowsBadAlloc(lua_State*) {
    throw std::bad_alloc();
}
// An int does not derive from std::exception and has no message, so the guard needs a separate
// catch for it.
int ThrowsInt(lua_State*) {
    throw 7;
}

// The Lua names start in lower case, unlike the C++ functions, and it is the Lua name that the log
// lines must carry.
const script::Binding kBindings[] = {
    {"describe", script::Guarded<Describe>},
    {"throwsRuntime", script::Guarded<ThrowsRuntime>},
    {"throwsBadAlloc", script::Guarded<ThrowsBadAlloc>},
    {"throwsInt", script::Guarded<ThrowsInt>},
};

class LuaArgs : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        script::Publish(L, kBindings);
        // A light userdata is a bare pointer that Lua does not own. The static gives it a non-null
        // address that stays valid for every test.
        static int object = 0;
        lua_pushlightuserdata(L, &object);
        lua_setglobal(L, "H");
    }
    void TearDown() override { lua_close(L); }
    // Evaluates one expression and returns its result as text. A Lua error comes back with the
    // prefix "error: ", so a test can tell it from a nil result. The expression should yield nil,
    // a string or a number, as lua_tostring gives null for other types.
    std::string Eval(const std::string& expr) {
        const std::string chunk = "return " + expr;
        if (luaL_dostring(L, chunk.c_str()) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + error;
        }
        // The text is copied before the stack is cleared, since the pointer from lua_tostring
        // belongs to Lua.
        std::string out = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1);
        lua_settop(L, 0);
        return out;
    }
    lua_State* L = nullptr;
};

TEST_F(LuaArgs, EachKindIsReadOnlyFromItsOwnLuaType) {
    // -7.9 becomes -7, so integers are cut towards zero, and 1e300 stops at the largest 32-bit
    // int. The table whose __index raises an error must still read as 0, which requires a raw
    // field lookup. The last row passes no argument at all.
    const struct {
        const char* arg;
        const char* read;
    } cases[] = {
        {"H", "h=1 t= n=0 b=0 f=0.000000"},
        {"'7.9'", "h=0 t=7.9 n=7 b=0 f=0.000000"}, // a numeric string counts as a number
        {"-7.9", "h=0 t=-7.9 n=-7 b=0 f=0.000000"},
        {"1e300", "h=0 t=1e+300 n=2147483647 b=0 f=0.000000"},
        {"true", "h=0 t= n=0 b=1 f=0.000000"},
        {"1", "h=0 t=1 n=1 b=0 f=0.000000"}, // 1 is not a boolean
        {"{x = 2.5}", "h=0 t= n=0 b=0 f=2.500000"},
        {"setmetatable({}, {__index = function() error('ran') end})", "h=0 t= n=0 b=0 f=0.000000"},
        {"", "h=0 t= n=0 b=0 f=0.000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Eval(std::string("describe(") + c.arg + ")"), c.read) << c.arg;
    }
}

TEST_F(LuaArgs, AnExceptionIsLoggedAndTheCallAnswersNothing) {
    cRecordingLog log;
    // A result of nil without the "error: " prefix shows that the guard swallows the exception and
    // does not turn it into a Lua error.
    EXPECT_EQ(Eval("throwsRuntime()"), "nil");
    EXPECT_EQ(Eval("throwsBadAlloc()"), "nil");
    EXPECT_EQ(Eval("throwsInt()"), "nil");
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(Narrow(log.entries[0].text), "throwsRuntime: C++ exception caught: broken");
    EXPECT_EQ(Narrow(log.entries[1].text), "throwsBadAlloc: C++ exception caught: std::bad_alloc");
    EXPECT_EQ(Narrow(log.entries[2].text), "throwsInt: C++ exception caught: unknown exception");
    EXPECT_EQ(Narrow(log.entries[0].colour), "^4");
    // the state goes on working
    EXPECT_EQ(Eval("describe(true)"), "h=0 t= n=0 b=1 f=0.000000");
}

} // namespace
