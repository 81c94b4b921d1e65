#pragma once
// A test in a fresh temporary folder with a recording log sink that keeps every line the
// console would be given, expanded (each UTF-16 unit cut to one byte). The application folder
// "<root>/app" exists.

#include "engine/base/Path.h"
#include "tests/support/RecordingLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class LoggedFolderTest : public ::testing::Test {
protected:
    // The folder is "<temp>/<prefix>_XXXXXX".
    explicit LoggedFolderTest(std::string prefix);
    void SetUp() override;
    void TearDown() override;

    // The engine's path of root/rel.
    cPath P(const std::string& rel) const;

    std::vector<std::string>& lines; // console lines since SetUp
    std::string root;
    cString savedApp;
    std::unique_ptr<cRecordingLog> log;

private:
    std::string m_prefix;
};
