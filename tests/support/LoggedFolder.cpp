#include "tests/support/LoggedFolder.h"

#include "tests/support/TestFiles.h"

namespace {

std::vector<std::string> g_lines;

} // namespace

LoggedFolderTest::LoggedFolderTest(std::string prefix) : lines(g_lines), m_prefix(std::move(prefix)) {}

void LoggedFolderTest::SetUp() {
    root = MakeTempFolder(m_prefix);
    ASSERT_FALSE(root.empty());
    savedApp = GetPathMacro(ePathMacro::App);
    SetPathMacro(ePathMacro::App, WinForm(root + "/app"));
    ConsoleFactory f;
    f.create = [](float, float, float) { return reinterpret_cast<cConsole*>(&g_lines); };
    f.destroy = [](cConsole*) {};
    f.print = [](cConsole*, const char16_t* format, const FormatArg& a1, const FormatArg& a2) {
        const cString s = FormatString(format, a1, a2);
        g_lines.push_back(std::string(s.Text().begin(), s.Text().end()));
    };
    cLog::SetConsoleFactory(f);
    log = std::make_unique<cLog>(1024, 768);
    g_lines.clear();
}

void LoggedFolderTest::TearDown() {
    log.reset();
    cLog::SetConsoleFactory(ConsoleFactory());
    SetPathMacro(ePathMacro::App, savedApp);
    RemoveTempFolder(root);
}

cPath LoggedFolderTest::P(const std::string& rel) const {
    return cPath(WinForm(root + "/" + rel));
}
