#pragma once
// A test with a real application core (script host, sound manager on the dummy driver, GUI,
// console) whose "{AppPath}" is "<temp>/app" and "{StaticPath}" "<temp>/data", both fresh.
// Lines the console shows are read back with Logged / NewLines.

#include "engine/base/Log.h"
#include "engine/base/Path.h"
#include "engine/core/Console.h"
#include "engine/core/Game.h"
#include "engine/core/LogSystem.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root = MakeTempFolder("qm_game");
        ASSERT_FALSE(root.empty());
        std::filesystem::create_directories(root + "/data");
        m_savedApp = GetPathMacro(ePathMacro::App);
        m_savedStatic = GetPathMacro(ePathMacro::Static);
        SetPathMacro(ePathMacro::App, WinForm(root + "/app"));
        SetPathMacro(ePathMacro::Static, WinForm(root + "/data"));
        cConsole::Register();
        game = new cGame;
        m_firstLine = Console() ? Console()->Lines().size() : 0;
    }
    void TearDown() override {
        delete game;
        game = nullptr;
        cLog::SetConsoleFactory(ConsoleFactory{});
        SetPathMacro(ePathMacro::App, m_savedApp);
        SetPathMacro(ePathMacro::Static, m_savedStatic);
        RemoveTempFolder(root);
    }

    cConsole* Console() const { return cLog::Get() ? cLog::Get()->GetConsole() : nullptr; }
    std::vector<std::string> NewLines() const {
        std::vector<std::string> out;
        if (Console() == nullptr)
            return out;
        const auto& lines = Console()->Lines();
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
    size_t CountLogged(const std::string& text) const {
        size_t n = 0;
        for (const std::string& line : NewLines())
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    void ForgetLines() { m_firstLine = Console() ? Console()->Lines().size() : 0; }

    // The build's data folder as "{StaticPath}"; a fatal failure unless marker (a path inside it)
    // was built. Callers stop on HasFatalFailure().
    void UseBuiltData(const std::string& marker) {
        const char* binary = std::getenv("QM_BINARY_DIR");
        ASSERT_NE(binary, nullptr);
        const std::string data = std::string(binary) + "/data";
        ASSERT_TRUE(std::filesystem::exists(data + "/" + marker)) << "data folder not built";
        SetPathMacro(ePathMacro::Static, WinForm(data));
    }

    // The POSIX path below root, and the engine's form of it.
    std::string Posix(const std::string& rel) const { return root + "/" + rel; }
    cPath P(const std::string& rel) const { return cPath(WinForm(Posix(rel))); }

    std::string root;
    cGame* game = nullptr;

private:
    cString m_savedApp;
    cString m_savedStatic;
    size_t m_firstLine = 0;
};
