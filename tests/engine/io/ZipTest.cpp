// cFile on zip entries: routing by the path's archive part, name matching, result codes and log
// lines, sizes and reads, and damaged archives. Fixtures are written with minizip's zip.h.

#include "engine/base/Log.h"
#include "engine/io/File.h"

#include "tests/support/LoggedFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string name;
    std::string data;
    bool deflate;
};

void MakeZip(const std::string& path, const std::vector<Entry>& entries) {
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (const Entry& e : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      e.deflate ? Z_DEFLATED : 0, e.deflate ? Z_DEFAULT_COMPRESSION : 0),
                  ZIP_OK);
        if (!e.data.empty()) {
            ASSERT_EQ(zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size())), ZIP_OK);
        }
        ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

class ZipEntries : public LoggedFolderTest {
protected:
    ZipEntries() : LoggedFolderTest("qm_zip") {}
    void SetUp() override {
        LoggedFolderTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::filesystem::create_directory(root + "/data");
        big = std::string(100000, 'q');
        for (size_t i = 0; i < big.size(); i += 7) {
            big[i] = static_cast<char>('a' + i % 26);
        }
        longName = std::string(300, 'n') + ".txt";
        MakeZip(root + "/data/gui.zip", {
                                            {"main.lua", "print('hi')", true},
                                            {"Sub/Deep/Tex.PNG", "png-bytes", false},
                                            {"win\\style.txt", "backslash", false},
                                            {"empty.txt", "", false},
                                            {"big.bin", big, true},
                                            {"big-stored.bin", big, false},
                                            {longName, "long", false},
                                        });
    }
    std::string ReadAll(const cPath& path, int* code = nullptr) {
        cFile* f = nullptr;
        cFileGuard guard(f);
        const int result = cFile::Open(f, path, u"rb");
        if (code) {
            *code = result;
        }
        if (result != FILE_OK) {
            return "<" + std::to_string(result) + ">";
        }
        EXPECT_EQ(f->GetKind(), cFile::KIND_ZIP);
        std::string data(static_cast<size_t>(cFile::GetSize(f)), '\0');
        EXPECT_EQ(cFile::Read(f, data.size(), data.data(), 1), data.size());
        return data;
    }
    std::string big, longName;
};

} // namespace

TEST_F(ZipEntries, NamesMatchRegardlessOfCaseAndSeparator) {
    struct Case {
        std::string path;
        std::string content;
    };
    const std::vector<Case> cases = {
        {"data/gui.zip/main.lua", "print('hi')"},
        {"data/gui.zip/MAIN.LUA", "print('hi')"},
        {"data/gui.zip/Sub/Deep/Tex.PNG", "png-bytes"},
        {"data/gui.zip/sub/deep/tex.png", "png-bytes"},
        {"data\\gui.zip\\SUB\\DEEP\\TEX.png", "png-bytes"},
        {"data/gui.zip/win/style.txt", "backslash"}, // stored with "\", asked with "/"
        {"data/gui.zip/empty.txt", ""},
        {"data/gui.zip/" + longName, "long"},
        {"data/gui.zip/missing.txt", "<1>"},
        {"data/gui.zip/Deep/Tex.PNG", "<1>"}, // the folder is part of the name
        {"data/gui.zip/main", "<1>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadAll(P(c.path)), c.content) << c.path;
    }
}

TEST_F(ZipEntries, SizeAndReadsOfAnEntry) {
    // A deflated entry goes through minizip's inflate, a stored one is read straight from the
    // archive: both read the same.
    for (const char* name : {"data/gui.zip/big.bin", "data/gui.zip/big-stored.bin"}) {
        SCOPED_TRACE(name);
        cFile* f = nullptr;
        cFileGuard guard(f);
        ASSERT_EQ(cFile::Open(f, P(name), u"rb"), FILE_OK);
        EXPECT_EQ(cFile::GetSize(f), static_cast<int64_t>(big.size()));
        std::vector<char> buf(big.size() + 64);
        // Item size 0 reads nothing and does not divide by it.
        EXPECT_EQ(cFile::Read(f, 10, buf.data(), 0), 0u);
        EXPECT_EQ(cFile::Read(f, 3, buf.data(), 1000), 3u);
        EXPECT_EQ(std::string(buf.data(), 3000), big.substr(0, 3000));
        EXPECT_EQ(cFile::Read(f, 1, buf.data(), 1), 1u);
        EXPECT_EQ(buf[0], big[3000]);
        // More than remains: 96999 bytes left, items of 1000 -> 96 whole items.
        EXPECT_EQ(cFile::Read(f, 500, buf.data(), 1000), 96u);
        EXPECT_EQ(std::string(buf.data(), 96000), big.substr(3001, 96000));
        EXPECT_EQ(cFile::Read(f, 1, buf.data(), 1), 0u);
        EXPECT_EQ(cFile::Write(f, 1, "x", 1), 0u);
        EXPECT_TRUE(lines.empty());
    }
}

TEST_F(ZipEntries, FailuresAnswerTheirCodesAndLog) {
    int code = -1;
    // Missing archive: 2, with the archive's path.
    EXPECT_EQ(ReadAll(P("data/none.zip/a.txt"), &code), "<2>");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "^7File^6: ^5ZIP file " + WinPath(root + "/data/none.zip") + " not found\n\n");
    // Missing entry: 1, with the entry's name.
    EXPECT_EQ(ReadAll(P("data/gui.zip/sub/x.txt"), &code), "<1>");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "^7File^6: ^5File sub\\x.txt not found in ZIP file\n\n");
    // An archive that is not a zip, and a folder named like one: 2.
    std::ofstream(root + "/data/junk.zip") << "not a zip at all";
    EXPECT_EQ(ReadAll(P("data/junk.zip/a.txt")), "<2>");
    std::filesystem::create_directories(root + "/data/dir.zip");
    std::ofstream(root + "/data/dir.zip/a.txt") << "loose";
    EXPECT_EQ(ReadAll(P("data/dir.zip/a.txt")), "<2>");
}

TEST_F(ZipEntries, WritingIntoAnArchiveIsABadMode) {
    const auto before = std::filesystem::file_size(root + "/data/gui.zip");
    for (const char16_t* mode : {u"wb", u"w", u"a", u"r+b"}) {
        cFile* f = nullptr;
        {
            cFileGuard guard(f);
            const int code = cFile::Open(f, P("data/gui.zip/main.lua"), mode);
            if (mode[0] == u'r') {
                // "r+" begins with "r": the entry opens, for reading only.
                EXPECT_EQ(code, FILE_OK);
                EXPECT_EQ(cFile::Write(f, 1, "x", 1), 0u);
                continue;
            }
            EXPECT_EQ(code, FILE_BAD_MODE);
            ASSERT_NE(f, nullptr); // left for the guard
            EXPECT_EQ(f->GetKind(), cFile::KIND_NONE);
            EXPECT_EQ(cFile::Write(f, 1, "x", 1), 0u);
        }
        EXPECT_EQ(f, nullptr);
    }
    EXPECT_EQ(std::filesystem::file_size(root + "/data/gui.zip"), before);
    EXPECT_EQ(ReadAll(P("data/gui.zip/main.lua")), "print('hi')");
}

TEST_F(ZipEntries, RoutingIsCaseSensitiveAndHasNoFallback) {
    // pack.ZIP is a real archive holding a.png, but ".ZIP" does not route: a disk file is sought.
    MakeZip(root + "/data/pack.ZIP", {{"a.png", "zipped", false}});
    cFile* f = nullptr;
    EXPECT_EQ(cFile::Open(f, P("data/pack.ZIP/a.png"), u"rb"), FILE_NOT_FOUND);
    EXPECT_EQ(f, nullptr);
    // A loose file beside the archive is not a fallback for a missing entry.
    std::filesystem::create_directories(root + "/data/gui/");
    std::ofstream(root + "/data/loose.txt") << "loose";
    EXPECT_EQ(ReadAll(P("data/gui.zip/loose.txt")), "<1>");
    // The path with drive Z: and the relative path reach the same entry.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(root);
    EXPECT_EQ(ReadAll(cPath(u"data/gui.zip/main.lua")), "print('hi')");
    std::filesystem::current_path(cwd);
}

TEST_F(ZipEntries, DamagedEntryDataIsAReadError) {
    const std::string payload(4000, 'z');
    MakeZip(root + "/data/bad.zip", {{"a.bin", payload, true}});
    // Overwrite the compressed data behind the first local header with bytes inflate rejects.
    std::fstream zip(root + "/data/bad.zip", std::ios::in | std::ios::out | std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(zip)), {});
    const size_t start = 30 + (bytes[26] | bytes[27] << 8) + (bytes[28] | bytes[29] << 8);
    const size_t compressed = bytes[18] | bytes[19] << 8 | bytes[20] << 16;
    ASSERT_GT(compressed, 4u);
    zip.seekp(static_cast<std::streamoff>(start));
    const std::string garbage(compressed, '\xff');
    zip.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    zip.close();

    cFile* f = nullptr;
    cFileGuard guard(f);
    ASSERT_EQ(cFile::Open(f, P("data/bad.zip/a.bin"), u"rb"), FILE_OK);
    std::vector<char> buf(payload.size());
    EXPECT_EQ(cFile::Read(f, buf.size(), buf.data(), 1), 0u);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "^7File^6: ^5Internal error in ZIP file - couldn't read file\n");
}

TEST_F(ZipEntries, StoredEntryLongerThanTheArchiveIsAReadError) {
    const std::string payload(4000, 'z');
    MakeZip(root + "/data/cut.zip", {{"a.bin", payload, false}});
    // Both headers claim a million bytes: the data runs out into the end of the archive.
    std::fstream zip(root + "/data/cut.zip", std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(zip)), {});
    const size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    const char claimed[4] = {0x40, 0x42, 0x0f, 0x00}; // 1,000,000
    for (const size_t at : {size_t{18}, size_t{22}, central + 20, central + 24}) {
        zip.seekp(static_cast<std::streamoff>(at));
        zip.write(claimed, 4);
    }
    zip.close();

    cFile* f = nullptr;
    cFileGuard guard(f);
    ASSERT_EQ(cFile::Open(f, P("data/cut.zip/a.bin"), u"rb"), FILE_OK);
    EXPECT_EQ(cFile::GetSize(f), 1000000);
    std::vector<char> buf(1000000);
    EXPECT_EQ(cFile::Read(f, buf.size(), buf.data(), 1), 0u);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "^7File^6: ^5Internal error in ZIP file - couldn't read file\n");
}
