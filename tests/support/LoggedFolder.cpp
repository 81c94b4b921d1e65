/*
 * Gives each test its own folder and log, and undoes both afterwards.
 */
#include "tests/support/LoggedFolder.h"

#include "tests/support/TestFiles.h"

#include <filesystem>

namespace {

// At file scope, so the onPrint callback needs no capture; every fixture's lines refers to it,
// hence the clear in SetUp.
std::vector<std::string> g_lines;

} // namespace

LoggedFolderTest::LoggedFolderTest(std::string prefix) : lines(g_lines), m_prefix(std::move(prefix)) {}

void LoggedFolderTest::SetUp() {
    root = MakeTempFolder(m_prefix);
    ASSERT_FALSE(root.empty());
    savedApp = GetPathMacro(ePathMacro::App);
    SetPathMacro(ePathMacro::App, WinForm(root + "/app"));
    std::filesystem::create_directories(root + "/app");
    log = std::make_unique<cRecordingLog>();
    log->onPrint = [](const cString& s) { g_lines.push_back(std::string(s.Text().begin(), s.Text().end())); };
    g_lines.clear();
}

void LoggedFolderTest::TearDown() {
    // Destroying the log first gives the earlier sink back while the folder still exists.
    log.reset();
    SetPathMacro(ePathMacro::App, savedApp);
    RemoveTempFolder(root);
}

cPath LoggedFolderTest::P(const std::string& rel) const {
    return cPath(WinForm(root + "/" + rel));
}
