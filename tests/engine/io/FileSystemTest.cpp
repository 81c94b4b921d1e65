// cFileSystem: enumeration order and contents, existence tests, folder creation and tree deletion.

#include "engine/io/FileSystem.h"
#include "engine/base/Log.h"

#include "tests/support/LoggedFolder.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string A(const cString& s) {
    return std::string(s.Text().begin(), s.Text().end());
}

class Folders : public LoggedFolderTest {
protected:
    Folders() : LoggedFolderTest("qm_fs") {} // the log creates root/app
    void Touch(const std::string& rel) { std::ofstream(root + "/" + rel) << "x"; }
    std::vector<std::string> Enumerate(const cPath& folder, std::vector<bool>* folders = nullptr) {
        std::vector<std::string> names;
        cFileSystem search;
        for (cPath p = search.FindFirst(folder); !p.GetFull().IsEmpty(); p = search.FindNext()) {
            std::string prefix = A(folder.GetFull());
            if (!prefix.ends_with('\\')) {
                prefix += '\\';
            }
            EXPECT_EQ(A(p.GetFull()), prefix + A(p.GetName()) +
                                          (p.GetExtension().IsEmpty() ? "" : "." + A(p.GetExtension())));
            names.push_back(A(p.GetName()) + (p.GetExtension().IsEmpty() ? "" : "." + A(p.GetExtension())));
            if (folders) {
                folders->push_back(search.FoundIsFolder());
            }
        }
        EXPECT_TRUE(search.FindNext().GetFull().IsEmpty()); // stays at the end
        return names;
    }
};

} // namespace

TEST_F(Folders, EnumerationIsSortedAndSkipsDotEntries) {
    fs::create_directory(root + "/level");
    for (const char* n : {"level002.lvl", "Level001.lvl", "level000.lvl", "map.lvx", ".hidden"}) {
        Touch(std::string("level/") + n);
    }
    fs::create_directory(root + "/level/sub");
    std::vector<bool> folders;
    EXPECT_EQ(Enumerate(P("level"), &folders),
              (std::vector<std::string>{".hidden", "level000.lvl", "Level001.lvl", "level002.lvl", "map.lvx",
                                        "sub"}));
    EXPECT_EQ(folders, (std::vector<bool>{false, false, false, false, false, true}));

    // The same folder written with a trailing separator, and an empty, missing or non-folder path.
    EXPECT_EQ(Enumerate(cPath(WinForm(root + "/level/"))).size(), 6u);
    fs::create_directory(root + "/empty");
    EXPECT_TRUE(Enumerate(P("empty")).empty());
    EXPECT_TRUE(Enumerate(P("missing")).empty());
    EXPECT_TRUE(Enumerate(P("level/map.lvx")).empty());
    cFileSystem search;
    EXPECT_TRUE(search.FindNext().GetFull().IsEmpty()); // no search open

    // A new FindFirst restarts the enumeration.
    // A dot-file keeps its separator: level\.hidden, not level.hidden.
    EXPECT_EQ(A(search.FindFirst(P("level")).GetFull()), WinPath(root + "/level/.hidden"));
    EXPECT_EQ(A(search.FindNext().GetName()), "level000");
    EXPECT_EQ(A(search.FindFirst(P("level")).GetFull()), WinPath(root + "/level/.hidden"));
}

TEST_F(Folders, ExistsAndIsFolder) {
    fs::create_directory(root + "/d");
    Touch("d/f.txt");
    fs::create_directory_symlink(root + "/d", root + "/link");
    struct Case {
        std::string rel;
        bool exists, folder;
    };
    const Case cases[] = {
        {"d", true, true},         {"d/f.txt", true, false}, {"d/F.TXT", false, false},
        {"nothing", false, false}, {"link", true, true},     {"d/", true, true},
    };
    cFileSystem fsys;
    for (const Case& c : cases) {
        EXPECT_EQ(fsys.Exists(P(c.rel)), c.exists) << c.rel;
        EXPECT_EQ(fsys.IsFolder(P(c.rel)), c.folder) << c.rel;
    }
    EXPECT_FALSE(fsys.Exists(cPath()));
    EXPECT_FALSE(fsys.IsFolder(cPath()));
}

TEST_F(Folders, CreateFolderMakesParentsAndAnswersOnlyForNewFolders) {
    cFileSystem fsys;
    EXPECT_TRUE(fsys.CreateFolder(WinForm(root + "/a/b/c")));
    EXPECT_TRUE(fs::is_directory(root + "/a/b/c"));
    for (const char* made : {"/a", "/a/b", "/a/b/c"}) {
        EXPECT_EQ(fs::status(root + made).permissions(), fs::perms::owner_all) << made;
    }
    EXPECT_FALSE(fsys.CreateFolder(WinForm(root + "/a/b/c")));
    EXPECT_FALSE(fsys.CreateFolder(cString()));
    EXPECT_FALSE(fsys.CreateFolder(cString(u"\\\\")));

    // "{AppPath}/conf/": the last "\"-piece holds "app/conf/" and is made in one step below an
    // existing "{AppPath}".
    EXPECT_TRUE(fsys.CreateFolder(cString(u"{AppPath}/conf/")));
    EXPECT_TRUE(fs::is_directory(root + "/app/conf"));
    // Below a plain file nothing can be made.
    Touch("file");
    EXPECT_FALSE(fsys.CreateFolder(WinForm(root + "/file/x")));
    EXPECT_TRUE(lines.empty());
}

TEST_F(Folders, GrantEveryoneAccessSucceedsWithoutOpeningThePermissions) {
    Touch("f");
    fs::permissions(root + "/f", fs::perms::owner_read | fs::perms::owner_write);
    cFileSystem fsys;
    EXPECT_TRUE(fsys.GrantEveryoneAccess(P("f")));
    EXPECT_TRUE(fsys.GrantEveryoneAccess(P("")));
    EXPECT_FALSE(fsys.GrantEveryoneAccess(P("missing")));
    EXPECT_FALSE(fsys.GrantEveryoneAccess(cPath()));
    // A path far beyond 260 units is handled without a fixed buffer.
    std::string deep = "d";
    for (int i = 0; i < 30; ++i) {
        deep += "/abcdefghijklmnop";
    }
    fs::create_directories(root + "/" + deep);
    EXPECT_TRUE(fsys.GrantEveryoneAccess(P(deep)));
    EXPECT_EQ(fs::status(root + "/f").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(root).permissions(), fs::perms::owner_all);
}

TEST_F(Folders, DeleteFolderRemovesTheTreeButNotWhatLinksPointAt) {
    fs::create_directories(root + "/outside/inner");
    Touch("outside/keep.txt");
    Touch("outside/inner/keep2.txt");
    fs::create_directories(root + "/tree/a/b");
    Touch("tree/f1");
    Touch("tree/a/f2");
    Touch("tree/a/b/f3");
    fs::create_directory_symlink(root + "/outside", root + "/tree/a/dirlink");
    fs::create_symlink(root + "/outside/keep.txt", root + "/tree/filelink");
    fs::create_symlink(root + "/nowhere", root + "/tree/dangling");

    cFileSystem fsys;
    EXPECT_TRUE(fsys.DeleteFolder(P("tree")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/tree")));
    EXPECT_TRUE(fs::exists(root + "/outside/keep.txt"));
    EXPECT_TRUE(fs::exists(root + "/outside/inner/keep2.txt"));

    // A link given as the folder itself: the link goes, the target stays.
    fs::create_directory_symlink(root + "/outside", root + "/toplink");
    EXPECT_TRUE(fsys.DeleteFolder(P("toplink")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/toplink")));
    EXPECT_TRUE(fs::exists(root + "/outside/inner/keep2.txt"));

    // An empty folder; a missing one; a plain file is not deleted as a folder.
    fs::create_directory(root + "/empty");
    EXPECT_TRUE(fsys.DeleteFolder(P("empty")));
    EXPECT_FALSE(fsys.DeleteFolder(P("empty")));
    Touch("plain");
    EXPECT_FALSE(fsys.DeleteFolder(P("plain")));
    EXPECT_TRUE(fs::exists(root + "/plain"));
}

TEST_F(Folders, DeleteFolderRefusesAnEmptyPathAndStopsAtAnEntryItCannotRemove) {
    // An empty path must not reach the working folder.
    const auto cwd = fs::current_path();
    fs::create_directory(root + "/work");
    Touch("work/precious");
    fs::current_path(root + "/work");
    cFileSystem fsys;
    EXPECT_FALSE(fsys.DeleteFolder(cPath()));
    EXPECT_FALSE(fsys.DeleteFolder(cPath(u"")));
    fs::current_path(cwd);
    EXPECT_TRUE(fs::exists(root + "/work/precious"));

    // A name that is not UTF-8 cannot be named through the wide calls: the deletion ends, false.
    fs::create_directory(root + "/stuck");
    Touch("stuck/ok.txt");
    Touch("stuck/\xff\xfe.bin");
    EXPECT_FALSE(fsys.DeleteFolder(P("stuck")));
    EXPECT_TRUE(fs::exists(root + "/stuck/\xff\xfe.bin"));
}
