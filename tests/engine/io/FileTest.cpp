// cFile on disk files: open modes, result codes, reads of whole items, sizes, and the log lines.

#include "engine/io/File.h"
#include "engine/base/Log.h"

#include "tests/support/LoggedFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A log system whose console keeps the expanded lines; its HTML file goes to the temporary folder.
class DiskFiles : public LoggedFolderTest {
protected:
    DiskFiles() : LoggedFolderTest("qm_file") {}
};

} // namespace

TEST_F(DiskFiles, WriteThenReadBack) {
    cFile* f = nullptr;
    ASSERT_EQ(cFile::Open(f, P("data.bin"), u"wb"), FILE_OK);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetKind(), cFile::KIND_DISK);
    const char bytes[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(cFile::Write(f, 5, bytes, 2), 5u);
    cFile::Close(f);
    EXPECT_EQ(f, nullptr);
    cFile::Close(f); // closing a closed handle does nothing
    EXPECT_EQ(std::filesystem::status(root + "/data.bin").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    ASSERT_EQ(cFile::Open(f, P("data.bin"), u"rb"), FILE_OK);
    cFileGuard guard(f);
    char buf[16] = {};
    EXPECT_EQ(cFile::Read(f, 1, buf, 2), 1u);
    // GetSize keeps the position.
    EXPECT_EQ(cFile::GetSize(f), 10);
    EXPECT_EQ(cFile::Read(f, 1, buf + 2, 2), 1u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    // More than remains: whole items only (6 bytes left, items of 4).
    EXPECT_EQ(cFile::Read(f, 3, buf, 4), 1u);
    EXPECT_EQ(cFile::Read(f, 3, buf, 4), 0u);
    EXPECT_EQ(cFile::Read(f, 3, buf, 0), 0u);
    EXPECT_EQ(cFile::Write(f, 1, "x", 1), 0u); // opened for reading
    EXPECT_TRUE(lines.empty());
}

TEST_F(DiskFiles, AppendKeepsTheContent) {
    std::ofstream(root + "/a.txt") << "abc";
    cFile* f = nullptr;
    ASSERT_EQ(cFile::Open(f, P("a.txt"), u"a"), FILE_OK);
    cFile::Write(f, 2, "de", 1);
    cFile::Flush(f);
    EXPECT_EQ(cFile::GetSize(f), 5);
    cFile::Close(f);
}

TEST_F(DiskFiles, ResultCodesOfFailedOpens) {
    cFile* f = nullptr;
    // Missing file: 1, logged with the full path, no handle.
    EXPECT_EQ(cFile::Open(f, P("missing.txt"), u"rb"), FILE_NOT_FOUND);
    EXPECT_EQ(f, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "^7File^6: ^5File " + WinPath(root + "/missing.txt") + " not found on disk\n");

    // Empty path: 1, nothing logged.
    EXPECT_EQ(cFile::Open(f, cPath(), u"rb"), FILE_NOT_FOUND);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(lines.size(), 1u);

    // A folder is not a file.
    std::filesystem::create_directory(root + "/dir");
    EXPECT_EQ(cFile::Open(f, P("dir"), u"rb"), FILE_NOT_FOUND);
    EXPECT_EQ(cFile::Open(f, P("dir"), u"wb"), FILE_NOT_FOUND);
    EXPECT_EQ(f, nullptr);

    // Bad mode: 3, and the handle holds an empty record until the caller's guard closes it.
    for (const char16_t* mode : {u"x", u"", static_cast<const char16_t*>(nullptr)}) {
        {
            cFileGuard guard(f);
            EXPECT_EQ(cFile::Open(f, P("any.txt"), mode), FILE_BAD_MODE);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->GetKind(), cFile::KIND_NONE);
            char c;
            EXPECT_EQ(cFile::Read(f, 1, &c, 1), 0u);
            EXPECT_EQ(cFile::GetSize(f), 0);
        }
        EXPECT_EQ(f, nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(root + "/any.txt"));

    // An open handle is not opened again.
    std::ofstream(root + "/a.txt") << "abc";
    ASSERT_EQ(cFile::Open(f, P("a.txt"), u"rb"), FILE_OK);
    cFile* same = f;
    EXPECT_EQ(cFile::Open(f, P("a.txt"), u"rb"), FILE_ALREADY_OPEN);
    EXPECT_EQ(f, same);
    cFile::Close(f);

    // Null handles are harmless everywhere.
    char c;
    EXPECT_EQ(cFile::Read(nullptr, 1, &c, 1), 0u);
    EXPECT_EQ(cFile::GetSize(nullptr), 0);
}
