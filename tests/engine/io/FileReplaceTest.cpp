// Crash-safe file replacement through the real file layer in a temporary folder: a good save
// leaves no temporary, a process killed between the write and the rename leaves the old file
// whole, a failed rename or write keeps the old file, and a set is replaced only as a whole.

#include "engine/io/FileReplace.h"

#include "engine/io/BitStream.h"
#include "engine/io/DataManager.h"

#include "tests/support/RecordingLog.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class FileReplaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = MakeTempFolder("qm_replace");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override {
        cFileReplacement::SetBeforeRenameHook(nullptr);
        RemoveTempFolder(m_dir);
    }
    std::string Posix(const std::string& name) const { return m_dir + "/" + name; }
    cPath PathOf(const std::string& name) const { return cPath(WinForm(Posix(name))); }
    std::string Read(const std::string& name) const {
        std::ifstream in(Posix(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Posix(name)); }

    std::string m_dir;
};

TEST_F(FileReplaceTest, GoodSaveReplacesAndLeavesNoTemporary) {
    ASSERT_TRUE(WriteFileBytes(Posix("a.dat"), std::string("old")));
    EXPECT_EQ(ReplaceFile(PathOf("a.dat"), "new!", 4), 0);
    EXPECT_EQ(Read("a.dat"), "new!");
    EXPECT_FALSE(Exists("a.dat.tmp"));
    // A new file, and an empty one.
    EXPECT_EQ(ReplaceFile(PathOf("b.dat"), "", 0), 0);
    EXPECT_TRUE(Exists("b.dat"));
    EXPECT_EQ(Read("b.dat"), "");

    cBitStream s;
    s.WriteInt(0x04030201);
    EXPECT_EQ(cDataManager::ReplaceBinaryFile(&s, PathOf("c.dat")), 0);
    EXPECT_EQ(Read("c.dat"), std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(cDataManager::ReplaceTextFile(PathOf("d.lua"), cString(u"x=1")), 0);
    EXPECT_EQ(Read("d.lua"), Utf16Le("x=1"));
    EXPECT_FALSE(Exists("c.dat.tmp"));
    EXPECT_FALSE(Exists("d.lua.tmp"));
}

TEST_F(FileReplaceTest, KillBetweenWriteAndRenameKeepsTheOldFile) {
    ASSERT_TRUE(WriteFileBytes(Posix("player.dat"), std::string("old profile")));
    const cPath target = PathOf("player.dat");
    // The child process dies at the worst moment: the new bytes are on disk under the
    // temporary name, the rename has not happened.
    EXPECT_EXIT(
        {
            cFileReplacement::SetBeforeRenameHook([](const cPath&) { std::_Exit(9); });
            ReplaceFile(target, "new profile", 11);
        },
        ::testing::ExitedWithCode(9), "");
    EXPECT_EQ(Read("player.dat"), "old profile");
    EXPECT_EQ(Read("player.dat.tmp"), "new profile") << "the kill came after the write";
    // The next save overwrites the stale temporary and succeeds.
    EXPECT_EQ(ReplaceFile(target, "newer", 5), 0);
    EXPECT_EQ(Read("player.dat"), "newer");
    EXPECT_FALSE(Exists("player.dat.tmp"));
}

TEST_F(FileReplaceTest, FailedRenameOrWriteKeepsTheOldFile) {
    ASSERT_TRUE(WriteFileBytes(Posix("a.dat"), std::string("old")));
    // The temporary vanishes before the rename: the rename fails.
    cFileReplacement::SetBeforeRenameHook([](const cPath& target) {
        std::string posix = Narrow(cFileReplacement::TemporaryOf(target).GetFull()).substr(2);
        for (char& c : posix)
            c = c == '\\' ? '/' : c;
        ASSERT_TRUE(std::filesystem::remove(posix));
    });
    EXPECT_EQ(ReplaceFile(PathOf("a.dat"), "new", 3), 4);
    EXPECT_EQ(Read("a.dat"), "old");
    cFileReplacement::SetBeforeRenameHook(nullptr);

    // The temporary cannot be created (its name is taken by a folder).
    std::filesystem::create_directories(Posix("a.dat.tmp"));
    EXPECT_EQ(ReplaceFile(PathOf("a.dat"), "new", 3), 2);
    EXPECT_EQ(Read("a.dat"), "old");
    std::filesystem::remove(Posix("a.dat.tmp"));

    // A folder in the target's place is never replaced.
    std::filesystem::create_directories(Posix("dir.dat"));
    EXPECT_EQ(ReplaceFile(PathOf("dir.dat"), "new", 3), 4);
    EXPECT_TRUE(std::filesystem::is_directory(Posix("dir.dat")));
    EXPECT_FALSE(Exists("dir.dat.tmp"));

    // No folder to write into, and an archive path.
    EXPECT_EQ(ReplaceFile(PathOf("missing/a.dat"), "new", 3), 2);
    EXPECT_EQ(ReplaceFile(PathOf("pack.zip/a.dat"), "new", 3), 2);
}

TEST_F(FileReplaceTest, SetIsReplacedOnlyWhenEveryFileWasWritten) {
    ASSERT_TRUE(WriteFileBytes(Posix("one"), std::string("1")));
    ASSERT_TRUE(WriteFileBytes(Posix("two"), std::string("2")));
    {
        cFileReplacement set;
        EXPECT_EQ(set.Stage(PathOf("one"), "I", 1), 0);
        EXPECT_EQ(set.Stage(PathOf("missing/two"), "II", 2), 2);
        // The caller gives up: nothing is replaced and the staged temporary goes.
    }
    EXPECT_EQ(Read("one"), "1");
    EXPECT_FALSE(Exists("one.tmp"));

    cFileReplacement set;
    EXPECT_EQ(set.Stage(PathOf("one"), "I", 1), 0);
    EXPECT_EQ(set.Stage(PathOf("two"), "II", 2), 0);
    EXPECT_EQ(Read("one"), "1") << "staging alone replaces nothing";
    EXPECT_TRUE(set.Commit());
    EXPECT_EQ(Read("one"), "I");
    EXPECT_EQ(Read("two"), "II");
    EXPECT_FALSE(Exists("one.tmp"));
    EXPECT_FALSE(Exists("two.tmp"));
}

// A profile's files at exit: a kill once everything is written and flushed, before the renames,
// leaves every file of the set old; a rename that fails stops the rest only when asked to.
TEST_F(FileReplaceTest, ASetKilledBeforeItsRenamesStaysOldAndFailuresStopOnlyWhenAsked) {
    for (const char* name : {"counter.dat", "player.dat", "map.dat"})
        ASSERT_TRUE(WriteFileBytes(Posix(name), std::string("old")));
    EXPECT_EXIT(
        {
            cFileReplacement::SetBeforeRenameHook([](const cPath&) { std::_Exit(7); });
            cFileReplacement set;
            for (const char* name : {"counter.dat", "player.dat", "map.dat"})
                set.Stage(PathOf(name), "new", 3);
            set.Commit();
        },
        ::testing::ExitedWithCode(7), "");
    for (const char* name : {"counter.dat", "player.dat", "map.dat"})
        EXPECT_EQ(Read(name), "old") << name;

    std::filesystem::create_directories(Posix("blocked.dat"));
    for (auto after : {cFileReplacement::eAfterFailure::Stop, cFileReplacement::eAfterFailure::GoOn}) {
        cFileReplacement set;
        ASSERT_EQ(set.Stage(PathOf("blocked.dat"), "new", 3), 0);
        ASSERT_EQ(set.Stage(PathOf("map.dat"), "new", 3), 0);
        EXPECT_FALSE(set.Commit(after));
        EXPECT_EQ(Read("map.dat"), after == cFileReplacement::eAfterFailure::GoOn ? "new" : "old");
        EXPECT_FALSE(Exists("blocked.dat.tmp"));
        EXPECT_FALSE(Exists("map.dat.tmp"));
    }
    EXPECT_TRUE(std::filesystem::is_directory(Posix("blocked.dat")));
}

TEST_F(FileReplaceTest, DamagedFilesAreMovedAsideOverAnOlderOne) {
    ASSERT_TRUE(WriteFileBytes(Posix("map.dat"), std::string("bad")));
    ASSERT_TRUE(WriteFileBytes(Posix("map.dat.damaged"), std::string("older")));
    cRecordingLog log;
    EXPECT_TRUE(SetAsideDamaged(u"cPlayer", PathOf("map.dat"), cString(u"version 7, not 1")));
    EXPECT_FALSE(Exists("map.dat"));
    EXPECT_EQ(Read("map.dat.damaged"), "bad");
    ASSERT_EQ(log.entries.size(), 1u);
    const std::string first = Narrow(cString(log.entries[0].text));
    EXPECT_NE(first.find("map.dat is damaged (version 7, not 1); moved aside to "), std::string::npos);
    EXPECT_NE(first.find("map.dat.damaged"), std::string::npos);

    // Nothing to move (or a folder in the way): said, and the file stays.
    std::filesystem::create_directories(Posix("player.dat.damaged"));
    ASSERT_TRUE(WriteFileBytes(Posix("player.dat"), std::string("bad")));
    EXPECT_FALSE(SetAsideDamaged(u"cPlayer", PathOf("player.dat"), cString(u"it is empty")));
    EXPECT_EQ(Read("player.dat"), "bad");
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_NE(Narrow(cString(log.entries[1].text)).find("not moved aside: a folder is in its place"),
              std::string::npos);
}

} // namespace
