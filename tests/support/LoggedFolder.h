#pragma once
// A test in a fresh temporary folder with a log system whose console keeps every line it is
// given, expanded as the console would show it (each UTF-16 unit cut to one byte). The log's
// application folder is "<root>/app", which the log creates.

#include "engine/core/Log.h"
#include "engine/core/Path.h"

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
    std::unique_ptr<cLog> log;

private:
    std::string m_prefix;
};
