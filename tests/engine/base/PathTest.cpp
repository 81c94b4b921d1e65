// cPath: splitting, rebuilding and joining, the path macros and the routing into zip archives.

#include "engine/base/Path.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

cString W(const char* ascii) {
    std::u16string s;
    for (; *ascii; ++ascii) {
        s += static_cast<char16_t>(*ascii);
    }
    return cString(s);
}

class PathMacros : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto m : {ePathMacro::Exe, ePathMacro::Static, ePathMacro::App, ePathMacro::User}) {
            saved[static_cast<int>(m)] = GetPathMacro(m);
        }
        SetPathMacro(ePathMacro::Exe, W("Z:\\opt\\game"));
        SetPathMacro(ePathMacro::Static, W("data"));
        SetPathMacro(ePathMacro::App, W("Z:\\home\\a\\.local\\share\\tarvendel\\Quillmarsh"));
        SetPathMacro(ePathMacro::User, W("Z:\\home\\a"));
    }
    void TearDown() override {
        for (auto m : {ePathMacro::Exe, ePathMacro::Static, ePathMacro::App, ePathMacro::User}) {
            SetPathMacro(m, saved[static_cast<int>(m)]);
        }
    }
    cString saved[4];
};

} // namespace

TEST_F(PathMacros, SplitsIntoPartsAndRebuildsTheFullPath) {
    struct Case {
        const char* input;
        const char* drive;
        const char* archive;
        const char* folder;
        const char* name;
        const char* extension;
        const char* full;
    };
    const Case cases[] = {
        {"{StaticPath}/conf/splash.lua", "", "", "data\\conf", "splash", "lua", "data\\conf\\splash.lua"},
        {"{StaticPath}/gui.zip/main.lua", "", "data\\gui.zip", "", "main", "lua", "data\\gui.zip\\main.lua"},
        {"C:/games/data/level.zip/sub/a.png", "C", "games\\data\\level.zip", "sub", "a", "png",
         "C:\\games\\data\\level.zip\\sub\\a.png"},
        {"data/pack.ZIP/a.png", "", "", "data\\pack.ZIP", "a", "png", "data\\pack.ZIP\\a.png"},
        {"a.tar.gz", "", "", "", "a.tar", "gz", "a.tar.gz"},
        {"/readme", "", "", "", "readme", "", "readme"},
        // The POSIX root as drive Z:, both separators, mixed.
        {"Z:\\home\\a\\x", "Z", "", "home\\a", "x", "", "Z:\\home\\a\\x"},
        {"Z:/home/a/x.txt", "Z", "", "home\\a", "x", "txt", "Z:\\home\\a\\x.txt"},
        {"{AppPath}/profile/", "Z", "", "home\\a\\.local\\share\\tarvendel\\Quillmarsh\\profile", "", "",
         "Z:\\home\\a\\.local\\share\\tarvendel\\Quillmarsh\\profile\\"},
        // Routing: the last ".zip" of the folder decides; nested archives and deeper entries.
        {"Z:\\d\\a.zip\\b.zip\\in\\c.txt", "Z", "d\\a.zip\\b.zip", "in", "c", "txt",
         "Z:\\d\\a.zip\\b.zip\\in\\c.txt"},
        {"data/gui.zip/sub/deep/x.png", "", "data\\gui.zip", "sub\\deep", "x", "png",
         "data\\gui.zip\\sub\\deep\\x.png"},
        // A folder named x.zipper matches too (substring rule).
        {"x.zipper/y/z.txt", "", "x.zip", "er\\y", "z", "txt", "x.zip\\er\\y\\z.txt"},
        // A zip file itself (no folder part after it) is a plain disk file.
        {"data/gui.zip", "", "", "data", "gui", "zip", "data\\gui.zip"},
        {".hidden", "", "", "", "", "hidden", ".hidden"},
        {"", "", "", "", "", "", ""},
        {"a", "", "", "", "a", "", "a"},
    };
    for (const Case& c : cases) {
        const cPath p(W(c.input));
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Narrow(p.GetDrive()), c.drive);
        EXPECT_EQ(Narrow(p.GetArchive()), c.archive);
        EXPECT_EQ(Narrow(p.GetFolder()), c.folder);
        EXPECT_EQ(Narrow(p.GetName()), c.name);
        EXPECT_EQ(Narrow(p.GetExtension()), c.extension);
        EXPECT_EQ(Narrow(p.GetFull()), c.full);
        EXPECT_EQ(p.IsInArchive(), c.archive[0] != '\0');
        // The rebuilt full path splits into the same parts (macro-free, canonical).
        const cPath again(p.GetFull());
        EXPECT_EQ(Narrow(again.GetFull()), c.full);
        EXPECT_EQ(Narrow(again.GetArchive()), c.archive);
    }
}

TEST_F(PathMacros, ExpandsOneMacroAfterTheFirstBrace) {
    struct Case {
        const char* input;
        const char* expanded;
    };
    const Case cases[] = {
        {"{ExePath}\\game.exe", "Z:\\opt\\game\\game.exe"},
        {"{StaticPath}/conf/loading.lua", "data/conf/loading.lua"},
        {"{AppPath}/_log.html", "Z:\\home\\a\\.local\\share\\tarvendel\\Quillmarsh/_log.html"},
        {"{UserPath}", "Z:\\home\\a"},
        {"no macro here", "no macro here"},
        {"{Unknown}/x", "{Unknown}/x"},
        {"a{StaticPath}", "adata"},
        // Only one macro per path.
        {"{StaticPath}{AppPath}", "data{AppPath}"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Narrow(cPath::ResolveMacros(W(c.input))), c.expanded) << c.input;
    }
    SetPathMacro(ePathMacro::User, cString());
    EXPECT_EQ(Narrow(cPath::ResolveMacros(W("{UserPath}/x"))), "/x");
}

TEST_F(PathMacros, JoinAppendsANameToAFolder) {
    struct Case {
        const char* folder;
        const char* name;
        const char* full;
    };
    const Case cases[] = {
        {"data\\texture", "logo.png", "data\\texture\\logo.png"},
        {"data\\texture", ".png", "data\\texture.png"},
        {"{AppPath}/profile/", "plr000",
         "Z:\\home\\a\\.local\\share\\tarvendel\\Quillmarsh\\profile\\plr000"},
        {"", "name.txt", "name.txt"},
        {"Z:\\", "tmp", "Z:\\tmp"},
        {"data\\gui.zip", "main.lua", "data\\gui.zip\\main.lua"},
        {"data", "*.*", "data\\*.*"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Narrow(cPath::Join(cPath(W(c.folder)), W(c.name)).GetFull()), c.full) << c.folder;
    }
    // A join into an archive folder routes the result into the archive.
    const cPath inZip = cPath::Join(cPath(W("data\\gui.zip")), u"main.lua");
    EXPECT_TRUE(inZip.IsInArchive());
    EXPECT_EQ(Narrow(inZip.GetArchive()), "data\\gui.zip");

    EXPECT_EQ(Narrow(AppendBackslash(W("a"))), "a\\");
    EXPECT_EQ(Narrow(MakeBackslashString()), "\\");
}

TEST_F(PathMacros, CopiesAndSetReplaceAllParts) {
    cPath a(W("Z:/x/y.zip/z.txt"));
    cPath b = a;
    EXPECT_EQ(b.GetFull(), a.GetFull());
    EXPECT_EQ(b.GetArchive(), a.GetArchive());
    b.Set(u"plain");
    EXPECT_TRUE(b.GetArchive().IsEmpty());
    EXPECT_TRUE(b.GetDrive().IsEmpty());
    EXPECT_EQ(Narrow(b.GetFull()), "plain");
    b.Set(nullptr);
    EXPECT_TRUE(b.GetFull().IsEmpty());
    b = a;
    EXPECT_EQ(Narrow(b.GetFolder()), "");
    EXPECT_EQ(Narrow(b.GetArchive()), "x\\y.zip");
}

TEST(SystemPaths, ComeFromTheProgramAndTheUsersFolders) {
    const std::string root = MakeTempFolder("qm_paths");
    ASSERT_FALSE(root.empty());
    const char* home = std::getenv("HOME");
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string savedHome = home ? home : "", savedXdg = xdg ? xdg : "";
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);

    InitSystemPaths();
    const std::string winRoot = WinPath(root);
    EXPECT_EQ(Narrow(GetPathMacro(ePathMacro::Static)), "data");
    EXPECT_EQ(Narrow(GetPathMacro(ePathMacro::User)), winRoot + "\\home");
    EXPECT_EQ(Narrow(GetPathMacro(ePathMacro::App)), winRoot + "\\data\\tarvendel\\Quillmarsh");
    // The application-data folder itself is created; the product folders are the log's business.
    EXPECT_TRUE(std::filesystem::is_directory(root + "/data"));
    const std::string exeFolder =
        WinPath(std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
    EXPECT_EQ(Narrow(GetPathMacro(ePathMacro::Exe)), exeFolder);

    // An XDG_DATA_HOME the Windows form cannot hold gives way to the default under HOME.
    setenv("XDG_DATA_HOME", ("/" + std::string(300, 'x')).c_str(), 1);
    EXPECT_TRUE(InitSystemPaths());
    EXPECT_EQ(Narrow(GetPathMacro(ePathMacro::App)),
              winRoot + "\\home\\.local\\share\\tarvendel\\Quillmarsh");
    // The vendor folder is the program's own too; nothing above it is.
    EXPECT_EQ(GetOwnFolders(),
              (std::vector<cString>{WinForm(root + "/home/.local/share/tarvendel"),
                                    WinForm(root + "/home/.local/share/tarvendel/Quillmarsh")}));
    // With no usable folder at all the macro stays empty: never the relative product pieces.
    setenv("HOME", ("/" + std::string(300, 'x')).c_str(), 1);
    EXPECT_FALSE(InitSystemPaths());
    EXPECT_TRUE(GetPathMacro(ePathMacro::App).IsEmpty());
    EXPECT_TRUE(GetOwnFolders().empty());
    // A folder set some other way (a test's temporary one) is ours alone, not its parent.
    SetPathMacro(ePathMacro::App, WinForm(root + "/app"));
    EXPECT_EQ(GetOwnFolders(), (std::vector<cString>{WinForm(root + "/app")}));

    home ? setenv("HOME", savedHome.c_str(), 1) : unsetenv("HOME");
    xdg ? setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    RemoveTempFolder(root);
}
