// The wide-character file and folder stand-ins, against real folders under a fresh temporary folder.

#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Copies char by char with no decoding, so each byte becomes one UTF-16 unit and the result is
// right for ASCII only. A byte such as 0xFF would become a wrong unit rather than an error, which
// is why the names with such bytes in these tests are created or set as raw bytes instead.
std::u16string Wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// The Windows form of an ASCII POSIX path.
std::u16string Win(const std::string& posix) {
    std::u16string w = Wide(posix);
    for (auto& c : w) {
        if (c == u'/') {
            c = u'\\';
        }
    }
    // Only an absolute path gets the drive: "/tmp/a" becomes "Z:\tmp\a", while "sub/b" becomes
    // "sub\b" and stays relative. The drive adds exactly two units, which the length checks in
    // later tests count on.
    return posix.starts_with('/') ? u"Z:" + w : w;
}

// Keeps the low byte of each unit up to the terminator, which undoes Wide for ASCII text. The
// pointer must not be null, because the loop reads through it at once.
std::string Narrow(const WCHAR* text) {
    std::string s;
    for (; *text; ++text) {
        s += static_cast<char>(*text);
    }
    return s;
}

// Gives each test a real folder of its own. googletest builds a new fixture object for each test,
// so nothing carries over in root, and TearDown also runs after a test that stopped at a failed
// ASSERT.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in place, so the template has to be a writable array and
        // not a string literal. The folder it makes has mode 0700, which the last test of this
        // group relies on.
        char tmpl[] = "/tmp/qm_files_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
    }
    // remove_all deletes a symbolic link itself and not what it points to, so trees holding links,
    // even dangling ones, go in one call.
    void TearDown() override { std::filesystem::remove_all(root); }
    // The stream is a temporary that is flushed and closed at the end of the statement, so the
    // text is on disk before the caller's next step. An old file is truncated. The parent folder
    // must exist already, as the stream makes none and reports nothing.
    void Touch(const std::string& rel, const std::string& text = "x") {
        std::ofstream(root + "/" + rel) << text;
    }
    std::string root;
};

// Runs a whole search and returns the names in the order the calls give them, so callers can check
// sorting as well as content. A pattern that finds nothing gives an empty vector.
std::vector<std::string> List(const std::u16string& pattern) {
    std::vector<std::string> names;
    _wfinddata_t data{};
    intptr_t h = _wfindfirst(pattern.c_str(), &data);
    // With -1 there is no handle, so there is nothing to close either.
    if (h == -1) {
        return names;
    }
    // The first call has already filled data with the first entry. Testing _wfindnext before using
    // it would lose that entry.
    do {
        names.push_back(Narrow(data.name));
    } while (_wfindnext(h, &data) == 0);
    // Checked here so that every listing that found something also proves its handle is still open
    // after the search has run out.
    EXPECT_EQ(_findclose(h), 0);
    return names;
}

// Masks the mode down to the nine permission bits, dropping the file type. stat follows links, so
// a link gives its target's mode. If stat fails, the test is marked as failed and the zeroed
// struct makes the result 0.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

} // namespace

TEST_F(TempFolder, PathFormsReachTheSameFile) {
    Touch("a.txt", "hello");
    std::filesystem::create_directory(root + "/sub");
    Touch("sub/b.txt", "b");
    char cwd[4096];
    // The working folder belongs to the whole process, so it is kept here and put back after the
    // loop. The checks in the loop are EXPECT and not ASSERT, because an early return would leave
    // later tests running inside a deleted folder.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(root.c_str()), 0);
    struct Case {
        std::u16string path;
        bool opens;
    };
    // Win puts a two-unit drive in front, so substr(2) leaves "\tmp\...\a.txt" and a row can set
    // another drive before it.
    const Case cases[] = {
        {Win(root + "/a.txt"), true},                   // Z:\tmp\...\a.txt
        {u"z:" + Win(root + "/a.txt").substr(2), true}, // lower-case drive
        {Wide(root + "/a.txt"), true},                  // forward slashes, no drive
        {u"a.txt", true},                               // relative to the working folder
        {u"sub\\b.txt", true},                          // relative with "\"
        {u"sub/b.txt", true},
        {u"C:" + Win(root + "/a.txt").substr(2), false}, // another drive names nothing
        {u"A.TXT", false},                               // names are case-sensitive
        {u"", false},
    };
    for (const Case& c : cases) {
        FILE* f = _wfopen(c.path.c_str(), u"rb");
        EXPECT_EQ(f != nullptr, c.opens) << Narrow(c.path.c_str());
        // The rows that must not open give a null stream, which fclose does not accept.
        if (f) {
            fclose(f);
        }
    }
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(TempFolder, OpenModesAndPermissions) {
    const std::u16string file = Win(root + "/new.bin");
    FILE* f = _wfopen(file.c_str(), u"wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite("abc", 1, 3, f), 3u);
    fclose(f);
    // A plain fopen would create the file with 0666 less the umask, commonly 0644. The exact 0600
    // shows that a new file is closed to group and others whatever the umask leaves open.
    EXPECT_EQ(ModeOf(root + "/new.bin"), 0600u);

    // Appending must keep the three bytes already there: "abc" and then "de" make the five bytes
    // read back next.
    f = _wfopen(file.c_str(), u"ab");
    ASSERT_NE(f, nullptr);
    fwrite("de", 1, 2, f);
    fclose(f);
    f = _wfopen(file.c_str(), u"r");
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    // With an element size of 1 the result is a byte count: 8 are asked for and 5 come. The three
    // bytes left at zero end the string for the comparison after it.
    EXPECT_EQ(fread(buf, 1, sizeof buf, f), 5u);
    EXPECT_STREQ(buf, "abcde");
    fclose(f);

    // "w" truncates; unknown mode letters are refused.
    f = _wfopen(file.c_str(), u"w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_EQ(std::filesystem::file_size(root + "/new.bin"), 0u);
    // A successful call need not reset errno, so it is cleared first. EINVAL can then only come
    // from the refused mode.
    errno = 0;
    EXPECT_EQ(_wfopen(file.c_str(), u"q"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(_wfopen(file.c_str(), nullptr), nullptr);

    // A folder never opens as a file, for reading or writing.
    std::filesystem::create_directory(root + "/dir");
    // The write modes are in the list because they would otherwise be the ones to create or
    // truncate something at this path. The check after the loop shows the folder is still a
    // folder.
    for (const char16_t* mode : {u"rb", u"r", u"wb", u"a"}) {
        EXPECT_EQ(_wfopen(Win(root + "/dir").c_str(), mode), nullptr) << Narrow(mode);
    }
    EXPECT_TRUE(std::filesystem::is_directory(root + "/dir"));
}

TEST_F(TempFolder, ListingIsSortedCaseFoldedWithoutDotEntries) {
    // Created out of order, so that a listing in directory order is unlikely to pass. The names
    // tell case folding from byte order: by bytes "B2.lvl" would come before "a.lvl". Folded,
    // "b.lvl" precedes "B2.lvl" because "." sorts before "2", and "A.lvl" precedes "a.lvl" because
    // equal folded names fall back to the order of their bytes.
    for (const char* name : {"b.lvl", "A.lvl", "c.txt", "a.lvl", "B2.lvl", "noext"}) {
        Touch(name);
    }
    // Names the wide calls cannot address are left out: not UTF-8, or holding a "\".
    Touch("bad\xff.lvl");
    // In a POSIX name "\" is an ordinary character, but the Windows form reads it as a separator.
    // Listed as it stands, this name would lead to "slash.lvl" in a folder "back".
    Touch("back\\slash.lvl");
    std::filesystem::create_directory(root + "/Sub.dir");
    // "*.*" has the Windows meaning of everything: "noext" is found although it has no dot, and so
    // is the folder.
    EXPECT_EQ(List(Win(root + "/*.*")),
              (std::vector<std::string>{"A.lvl", "a.lvl", "b.lvl", "B2.lvl", "c.txt", "noext", "Sub.dir"}));
    EXPECT_EQ(List(Win(root + "/*.lvl")), (std::vector<std::string>{"A.lvl", "a.lvl", "b.lvl", "B2.lvl"}));
    // "?" stands for one character, so "B2.lvl" drops out while the three names with a single
    // letter stay.
    EXPECT_EQ(List(Win(root + "/?.lvl")), (std::vector<std::string>{"A.lvl", "a.lvl", "b.lvl"}));
    EXPECT_TRUE(List(Win(root + "/*.png")).empty());
}

TEST_F(TempFolder, FindReportsAttributesAndExactNames) {
    Touch("f.txt", "12345");
    std::filesystem::create_directory(root + "/d");
    _wfinddata_t data{};
    intptr_t h = _wfindfirst(Win(root + "/*.*").c_str(), &data);
    ASSERT_NE(h, -1);
    // The folder comes first because "d" sorts before "f.txt", not because folders are put ahead
    // of files.
    EXPECT_EQ(Narrow(data.name), "d");
    EXPECT_TRUE(data.attrib & _A_SUBDIR);
    ASSERT_EQ(_wfindnext(h, &data), 0);
    EXPECT_EQ(Narrow(data.name), "f.txt");
    EXPECT_FALSE(data.attrib & _A_SUBDIR);
    EXPECT_EQ(data.size, 5u);
    // The end of a search and a real failure both give -1, so errno has to tell them apart. It is
    // cleared so that ENOENT is known to come from this call.
    errno = 0;
    EXPECT_EQ(_wfindnext(h, &data), -1);
    EXPECT_EQ(errno, ENOENT);
    // Running out of entries does not close the search. The handle lives until this call, and
    // after it both calls must refuse the handle with -1 instead of using it.
    EXPECT_EQ(_findclose(h), 0);
    EXPECT_EQ(_findclose(h), -1); // closed once only
    EXPECT_EQ(_wfindnext(h, &data), -1);

    // An exact path finds the entry itself, also with a trailing separator; a missing one fails.
    EXPECT_EQ(List(Win(root + "/d")), std::vector<std::string>{"d"});
    // Win turns the last "/" into "\" as well. The reported name is still plain "d", without the
    // separator.
    EXPECT_EQ(List(Win(root + "/d/")), std::vector<std::string>{"d"});
    EXPECT_EQ(List(Win(root + "/f.txt")), std::vector<std::string>{"f.txt"});
    EXPECT_TRUE(List(Win(root + "/missing")).empty());
    EXPECT_TRUE(List(Win(root + "/nofolder/*.*")).empty());
    // An empty folder lists nothing.
    EXPECT_TRUE(List(Win(root + "/d/*.*")).empty());
}

TEST_F(TempFolder, FoldersAndFilesAreCreatedAndRemoved) {
    const std::u16string dir = Win(root + "/made");
    EXPECT_EQ(_wmkdir(dir.c_str()), 0);
    EXPECT_EQ(ModeOf(root + "/made"), 0700u);
    // The same refusal is checked through both families of calls: the _w functions leave their
    // reason in errno, the Win32 ones in GetLastError. Each is read straight after its own call,
    // before another can overwrite it.
    EXPECT_EQ(_wmkdir(dir.c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(CreateDirectoryW(dir.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The parent "no" is missing, and only the last folder of a path is made, so this fails
    // instead of building the chain.
    EXPECT_FALSE(CreateDirectoryW(Win(root + "/no/parent").c_str(), nullptr));
    EXPECT_TRUE(CreateDirectoryW(Win(root + "/made/inner/").c_str(), nullptr)); // trailing "/" is fine

    // Masked, so that further attribute bits on a folder do not matter. For the plain file the
    // whole value is compared, since FILE_ATTRIBUTE_NORMAL means that no other attribute is set.
    EXPECT_EQ(GetFileAttributesW(dir.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    Touch("made/f");
    EXPECT_EQ(GetFileAttributesW(Win(root + "/made/f").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    // INVALID_FILE_ATTRIBUTES has all bits set, so a test for the directory bit alone would take a
    // missing path for a folder. Callers have to compare with this value first.
    EXPECT_EQ(GetFileAttributesW(Win(root + "/none").c_str()), INVALID_FILE_ATTRIBUTES);

    // Files are removed by the file calls only, folders by the folder calls only, and only empty.
    EXPECT_EQ(_wremove(dir.c_str()), -1);
    EXPECT_FALSE(DeleteFileW(dir.c_str()));
    EXPECT_FALSE(RemoveDirectoryW(Win(root + "/made/f").c_str()));
    EXPECT_FALSE(RemoveDirectoryW(dir.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_TRUE(DeleteFileW(Win(root + "/made/f").c_str()));
    EXPECT_EQ(_wrmdir(Win(root + "/made/inner").c_str()), 0);
    EXPECT_TRUE(RemoveDirectoryW(dir.c_str()));
    EXPECT_FALSE(std::filesystem::exists(root + "/made"));
    EXPECT_EQ(_wremove(Win(root + "/made").c_str()), -1);
}

TEST_F(TempFolder, SymbolicLinksAreRemovedNeverFollowed) {
    // The targets lie outside the tree that holds the links, so anything removed by following a
    // link would show up as a loss in "outside".
    std::filesystem::create_directory(root + "/outside");
    Touch("outside/keep.txt");
    std::filesystem::create_directory(root + "/tree");
    std::filesystem::create_directory_symlink(root + "/outside", root + "/tree/link");
    std::filesystem::create_symlink(root + "/outside/keep.txt", root + "/tree/filelink");

    // The link reports both bits: directory from its target and reparse point from itself. A
    // recursive delete can use the second to stop at the link instead of descending into the
    // target.
    const DWORD linkAttr = GetFileAttributesW(Win(root + "/tree/link").c_str());
    EXPECT_TRUE(linkAttr & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(linkAttr & FILE_ATTRIBUTE_REPARSE_POINT);
    _wfinddata_t data{};
    intptr_t h = _wfindfirst(Win(root + "/tree/*.*").c_str(), &data);
    ASSERT_NE(h, -1);
    EXPECT_EQ(Narrow(data.name), "filelink");
    // The mask keeps just the two bits in question. A link to a file has the reparse bit alone, a
    // link to a folder has both. "filelink" comes first by sort order.
    EXPECT_EQ(data.attrib & (_A_SUBDIR | FILE_ATTRIBUTE_REPARSE_POINT),
              static_cast<unsigned>(FILE_ATTRIBUTE_REPARSE_POINT));
    ASSERT_EQ(_wfindnext(h, &data), 0);
    EXPECT_EQ(data.attrib & (_A_SUBDIR | FILE_ATTRIBUTE_REPARSE_POINT),
              static_cast<unsigned>(_A_SUBDIR | FILE_ATTRIBUTE_REPARSE_POINT));
    _findclose(h);

    // Removing the folder link removes the link; the target and its content survive.
    EXPECT_FALSE(RemoveDirectoryW(Win(root + "/tree/filelink").c_str()));
    // The target still holds keep.txt, so success here means that the link was removed and not the
    // folder behind it.
    EXPECT_TRUE(RemoveDirectoryW(Win(root + "/tree/link").c_str()));
    EXPECT_TRUE(DeleteFileW(Win(root + "/tree/filelink").c_str()));
    EXPECT_TRUE(std::filesystem::exists(root + "/outside/keep.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(root + "/tree"));
}

namespace {

// Sets variables for one test and puts the old values back (unset ones stay unset).
class EnvironmentScope {
public:
    // Saves a variable on its first Set only. The test below sets XDG_DATA_HOME once per row, and
    // saving again would replace the user's value with the test's own. A null value unsets the
    // variable.
    void Set(const char* name, const char* value) {
        if (saved_.count(name) == 0) {
            const char* old = std::getenv(name);
            // The text is copied because a later setenv may invalidate the pointer from getenv.
            // nullopt keeps "was not set" apart from "was set to an empty string".
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // Restoring in the destructor covers a test that leaves early through a failed ASSERT.
    ~EnvironmentScope() {
        for (const auto& [name, value] : saved_) {
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace

TEST(KnownFolders, DataAndProfileFoldersFollowTheEnvironment) {
    char tmpl[] = "/tmp/qm_known_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl;
    EnvironmentScope env;
    WCHAR path[MAX_PATH];

    // The trailing "/" is there to be dropped: the expected answer is ".../home". The folder does
    // not exist at this point, so a profile path is given without a check that it is there.
    env.Set("HOME", (root + "/home/").c_str());
    env.Set("XDG_DATA_HOME", (root + "/xdg").c_str());
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(std::u16string(path), Win(root + "/home"));
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(std::u16string(path), Win(root + "/xdg"));
    // Without CSIDL_FLAG_CREATE the call only names the folder. The next call adds the flag, and
    // then the folder is made, with mode 0700.
    EXPECT_FALSE(std::filesystem::exists(root + "/xdg"));
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
    EXPECT_EQ(ModeOf(root + "/xdg"), 0700u);
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x1234, nullptr, 0, path), E_INVALIDARG);

    // The base-directory rules: a value the program cannot use is ignored, with a warning, in
    // favour of ~/.local/share; never a relative folder and never one the Windows form garbles.
    // 257 units after "Z:" still fit MAX_PATH with the terminator; 258 do not.
    const std::string fits = root + "/" + std::string(257 - root.size() - 1, 'f');
    // root has 20 characters, so the longest name that fits is 236 letters: 20 + 1 + 236 = 257,
    // plus 2 for the drive and 1 for the terminator makes 260, which is MAX_PATH. This one has
    // 237. Both names are within the usual limit of 255 for a single name, so the file system
    // would take them and only the Windows length decides.
    const std::string tooLong = root + "/" + std::string(258 - root.size() - 1, 'l');
    const std::string fallback = root + "/home/.local/share";
    struct Row {
        std::optional<std::string> xdg;
        std::string expected; // POSIX
        const char* warning;  // part of the stderr line, or null for none
    } rows[] = {
        {root + "/xdg//", root + "/xdg", nullptr},
        {fits, fits, nullptr},
        {std::nullopt, fallback, nullptr},
        {"", fallback, "empty"},
        {"relative/path", fallback, "not an absolute path"},
        {tooLong, fallback, "too long"},
        {root + "/back\\slash", fallback, "backslash"},
        {root + "/bad\xff", fallback, "not valid UTF-8"},
    };
    for (const Row& row : rows) {
        // nullopt becomes a null pointer, which unsets the variable. The row with an empty string
        // sets it to nothing, and that case is expected to warn.
        env.Set("XDG_DATA_HOME", row.xdg ? row.xdg->c_str() : nullptr);
        // The capture encloses this one call and ends before the first assertion. A failed ASSERT
        // inside it would return with stderr still redirected.
        testing::internal::CaptureStderr();
        const HRESULT hr =
            SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(hr, S_OK) << row.expected;
        EXPECT_EQ(std::u16string(path), Win(row.expected)) << row.expected;
        // For the first row that falls back, nothing under "home" exists yet, so "home", ".local"
        // and "share" must all be made.
        EXPECT_TRUE(std::filesystem::is_directory(row.expected)) << row.expected;
        if (row.warning != nullptr) {
            EXPECT_NE(said.find("XDG_DATA_HOME is ignored"), std::string::npos) << said;
            EXPECT_NE(said.find(row.warning), std::string::npos) << said;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(tooLong));
    // A relative value would have been created below the working folder, so that is where to look
    // for it.
    EXPECT_FALSE(std::filesystem::exists("relative"));

    // No usable folder at all: a failure, not a partial or relative answer.
    env.Set("XDG_DATA_HOME", "relative");
    // Both sources are ruled out: the data folder is relative, and a home of 301 characters is
    // already longer than MAX_PATH before ".local/share" is added.
    env.Set("HOME", ("/" + std::string(300, 'h')).c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, path), E_FAIL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(".local/share cannot be used"), std::string::npos);
    // path still held the answer of the last row before this call, so a failure has to empty the
    // buffer and not just leave it alone.
    EXPECT_EQ(path[0], u'\0');
    // A home folder the Windows form cannot carry is no profile folder either.
    env.Set("HOME", (root + "/a\\b").c_str());
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, 0, path), E_FAIL);

    std::filesystem::remove_all(root);
}

TEST_F(TempFolder, OwnFoldersAreClosedToOthersAndOnlyPrivateFilesPass) {
    std::filesystem::create_directories(root + "/open/inner");
    std::filesystem::create_directory(root + "/readable");
    // chmod ignores the umask, unlike the mode a new folder gets, so these bits are exact whatever
    // the umask of the test run.
    chmod((root + "/open").c_str(), 0777);
    chmod((root + "/readable").c_str(), 0755);
    symlink((root + "/open").c_str(), (root + "/link").c_str());
    Touch("file");
    // A folder others may write is closed; one they may only read is left alone.
    EXPECT_EQ(MakeFolderPrivateW(Win(root + "/open").c_str()), PRIVACY_OK);
    // All bits for group and others go, not just the write bits: 0777 becomes 0700 and not 0755.
    EXPECT_EQ(ModeOf(root + "/open"), 0700u);
    EXPECT_EQ(MakeFolderPrivateW(Win(root + "/readable").c_str()), PRIVACY_OK);
    EXPECT_EQ(ModeOf(root + "/readable"), 0755u);
    // A link is judged, and closed, by its target.
    chmod((root + "/open").c_str(), 0770);
    EXPECT_EQ(MakeFolderPrivateW(Win(root + "/link").c_str()), PRIVACY_OK);
    EXPECT_EQ(ModeOf(root + "/open"), 0700u);
    EXPECT_EQ(MakeFolderPrivateW(Win(root + "/file").c_str()), PRIVACY_WRONG_KIND);
    EXPECT_EQ(MakeFolderPrivateW(Win(root + "/missing").c_str()), PRIVACY_MISSING);

    // What counts is a write bit outside the owner: 0620 has it for the group (0020), 0602 for
    // others (0002), 0666 for both. 0644 lets others read and still passes.
    struct Row {
        mode_t mode;
        PRIVACY_RESULT expected;
    } rows[] = {
        {0600, PRIVACY_OK},
        {0644, PRIVACY_OK},
        {0400, PRIVACY_OK},
        {0620, PRIVACY_OPEN_TO_OTHERS},
        {0602, PRIVACY_OPEN_TO_OTHERS},
        {0666, PRIVACY_OPEN_TO_OTHERS},
    };
    for (const Row& row : rows) {
        chmod((root + "/file").c_str(), row.mode);
        EXPECT_EQ(CheckFilePrivateW(Win(root + "/file").c_str()), row.expected) << std::oct << row.mode;
        EXPECT_EQ(ModeOf(root + "/file"), row.mode) << "checking changes nothing";
    }
    // Unlike MakeFolderPrivateW, which follows a link to its folder, this call refuses a link for
    // what it is. The file behind the link is still 0666 from the last row, so the answer also
    // shows that the kind is judged before the mode.
    EXPECT_EQ(CheckFilePrivateW(Win(root + "/open").c_str()), PRIVACY_WRONG_KIND);
    symlink((root + "/file").c_str(), (root + "/filelink").c_str());
    EXPECT_EQ(CheckFilePrivateW(Win(root + "/filelink").c_str()), PRIVACY_WRONG_KIND)
        << "never run through a link";
    EXPECT_EQ(CheckFilePrivateW(Win(root + "/missing").c_str()), PRIVACY_MISSING);

    // Another user's folder or file is never trusted, even by root, who could change its mode.
    if (geteuid() == 0) {
        ASSERT_EQ(chown((root + "/open/inner").c_str(), 65534, 65534), 0);
        chmod((root + "/open/inner").c_str(), 0777);
        EXPECT_EQ(MakeFolderPrivateW(Win(root + "/open/inner").c_str()), PRIVACY_OTHER_OWNER);
        EXPECT_EQ(ModeOf(root + "/open/inner"), 0777u);
        // The last row left the file at 0666. With 0600 the mode is no longer a reason to refuse,
        // so the owner must be.
        chmod((root + "/file").c_str(), 0600);
        ASSERT_EQ(chown((root + "/file").c_str(), 65534, 65534), 0);
        EXPECT_EQ(CheckFilePrivateW(Win(root + "/file").c_str()), PRIVACY_OTHER_OWNER);
    }
}

TEST_F(TempFolder, WritesNeverGoThroughASymbolicLink) {
    Touch("target", "keep");
    symlink((root + "/target").c_str(), (root + "/link").c_str());
    // "r+b" belongs in the list because it can write although it starts by reading. "wb" and "w"
    // would empty the target at the open itself, before a single write.
    for (const char16_t* mode : {u"wb", u"ab", u"r+b", u"w"}) {
        errno = 0;
        EXPECT_EQ(_wfopen(Win(root + "/link").c_str(), mode), nullptr);
        EXPECT_EQ(errno, ELOOP);
    }
    std::ifstream in(root + "/target");
    // The extra parentheses keep this from being parsed as a function declaration. The iterators
    // take the whole content, white space included.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "keep");
    // Reading through a link is fine: it changes nothing.
    FILE* f = _wfopen(Win(root + "/link").c_str(), u"rb");
    ASSERT_NE(f, nullptr);
    fclose(f);
}

// A pipe, socket or device in a file's place: the open never waits on it, nothing but a regular
// file is read, and errno says what the entry is. A device may be written to.
TEST_F(TempFolder, OpensNeverWaitAndReadOnlyRegularFiles) {
    Touch("file", "data");
    // The pipe has neither reader nor writer, so an ordinary open would block here and the test
    // would hang rather than fail.
    ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = root + "/socket";
    // sun_path is a short fixed array, so the length is checked before the copy. The strict
    // comparison leaves room for the terminator that the + 1 copies.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // bind alone creates the socket's entry in the folder. Nothing connects to it, so no listen is
    // needed.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Row {
        const char* name;
        const char16_t* mode;
        int error; // 0: opened
    } rows[] = {
        {"file", u"rb", 0},       {"fifo", u"rb", ESPIPE},      {"fifo", u"wb", ESPIPE},
        {"fifo", u"ab", ESPIPE},  {"fifo", u"r+b", ESPIPE},     {"socket", u"rb", ENXIO},
        {"socket", u"wb", ENXIO}, {"/dev/null", u"rb", ENODEV}, {"/dev/null", u"wb", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + Narrow(row.mode));
        // A name that starts with "/" is taken as it is, for the device. The others lie in the
        // temporary folder.
        const std::string path = row.name[0] == '/' ? std::string(row.name) : root + "/" + row.name;
        errno = 0;
        FILE* f = _wfopen(Win(path).c_str(), row.mode);
        if (row.error != 0) {
            EXPECT_EQ(f, nullptr);
            EXPECT_EQ(errno, row.error);
            continue;
        }
        ASSERT_NE(f, nullptr);
        // An open that does not wait needs O_NONBLOCK, but the flag must be off again in the
        // stream handed out. Otherwise a later read or write could fail with EAGAIN where the
        // caller expects it to wait.
        EXPECT_EQ(fcntl(fileno(f), F_GETFL) & O_NONBLOCK, 0) << "reads and writes wait as usual";
        fclose(f);
    }
    close(listener);
    // A pipe with a reader is not written either: its bytes would go to whoever reads it.
    const int reader = open((root + "/fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    errno = 0;
    EXPECT_EQ(_wfopen(Win(root + "/fifo").c_str(), u"wb"), nullptr);
    EXPECT_EQ(errno, ESPIPE);
    close(reader);
}

TEST_F(TempFolder, OwnFilesAreReadAsTheyAreWithoutWaitingOnAnything) {
    Touch("file", "data");
    Touch("open", "data");
    chmod((root + "/open").c_str(), 0666);
    std::filesystem::create_directory(root + "/folder");
    symlink((root + "/file").c_str(), (root + "/link").c_str());
    symlink((root + "/nowhere").c_str(), (root + "/dangling").c_str());
    ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
    // Where error is not 0 the privacy column is a filler: the loop moves on before comparing it.
    struct Row {
        const char* name;
        int error; // 0: opened
        PRIVACY_RESULT privacy;
    } rows[] = {
        {"file", 0, PRIVACY_OK},
        {"open", 0, PRIVACY_OPEN_TO_OTHERS},
        {"link", ELOOP, PRIVACY_OK},
        {"dangling", ELOOP, PRIVACY_OK},
        {"folder", EISDIR, PRIVACY_OK},
        {"fifo", ESPIPE, PRIVACY_OK}, // a pipe without a writer would block an ordinary open
        {"/dev/null", ENODEV, PRIVACY_OK},
        {"missing", ENOENT, PRIVACY_OK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = row.name[0] == '/' ? std::string(row.name) : root + "/" + row.name;
        // Starts with a value that no row expects, so a match proves that the call wrote its
        // verdict.
        PRIVACY_RESULT privacy = PRIVACY_MISSING;
        errno = 0;
        // Judging and opening are separate here: the file with mode 0666 still opens, and the
        // verdict goes to the caller through the second argument.
        FILE* f = OpenOwnFileW(Win(path).c_str(), &privacy);
        if (row.error != 0) {
            EXPECT_EQ(f, nullptr);
            EXPECT_EQ(errno, row.error);
            continue;
        }
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(privacy, row.privacy);
        // Eight bytes are asked for and four are there. The zeros left in the buffer end the
        // string.
        char buffer[8] = {};
        EXPECT_EQ(fread(buffer, 1, sizeof buffer, f), 4u) << "an ordinary blocking read";
        EXPECT_EQ(std::string(buffer), "data");
        fclose(f);
    }
    if (geteuid() == 0) {
        ASSERT_EQ(chown((root + "/file").c_str(), 65534, 65534), 0);
        // Starts as PRIVACY_OK so that the other owner must be reported by the call. The file
        // opens all the same.
        PRIVACY_RESULT privacy = PRIVACY_OK;
        FILE* f = OpenOwnFileW(Win(root + "/file").c_str(), &privacy);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(privacy, PRIVACY_OTHER_OWNER);
        fclose(f);
    }
}

TEST(SystemMessages, KnownCodesHaveTheirTextAndOthersNone) {
    WCHAR buffer[256];
    // The size is given in WCHARs, not bytes. The result counts the text without its terminator,
    // here 19 units: 17 for the sentence and 2 for the line end.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                   ERROR_ACCESS_DENIED, 0, buffer, 256, nullptr);
    EXPECT_EQ(std::u16string(buffer, n), u"Access is denied.\r\n");
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 999999, 0, buffer, 256, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
    // Five units cannot hold the 19 and a terminator. The answer is 0 and not a cut text, unlike
    // GetModuleFileNameW in the next test.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 5, nullptr),
              0u);
}

TEST(ModuleFileName, IsTheRunningProgramInWindowsForm) {
    WCHAR path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    // The two extra units are the drive that Win puts before the path. The terminator is not
    // counted.
    ASSERT_EQ(n, exe.size() + 2);
    EXPECT_EQ(std::u16string(path), Win(exe));

    // Too small a buffer: cut, terminated, the size answered.
    WCHAR small[5];
    // The buffer gets four units and a terminator, so the text is the drive and the first two
    // characters of the path. A result equal to the buffer size is the caller's sign that the name
    // was cut.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::u16string(small), Win(exe).substr(0, 4));
}

TEST_F(TempFolder, EveryoneGrantSucceedsAndChangesNothing) {
    Touch("f");
    chmod((root + "/f").c_str(), 0600);
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    // The count of 1 says that just the first of the eight sub-authority values is used. The zeros
    // fill the fixed parameter list.
    ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    EXPLICIT_ACCESS_W ea{};
    ea.grfAccessPermissions = GENERIC_ALL;
    ea.grfAccessMode = SET_ACCESS;
    ea.grfInheritance = NO_INHERITANCE;
    ea.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    ea.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    // With TRUSTEE_IS_SID this field carries a pointer to the SID and not a name, hence the cast.
    ea.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
    PACL acl = nullptr;
    ASSERT_EQ(SetEntriesInAclW(1, &ea, nullptr, &acl), static_cast<DWORD>(ERROR_SUCCESS));
    // The call takes a non-const name, so the paths are kept in variables that own a writable
    // buffer.
    std::u16string file = Win(root + "/f");
    std::u16string dir = Win(root);
    EXPECT_EQ(SetNamedSecurityInfoW(file.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    acl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(SetNamedSecurityInfoW(dir.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    acl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    // The path is still looked up although no permission changes: a missing file gives an error
    // and not an empty success.
    std::u16string missing = Win(root + "/missing");
    EXPECT_EQ(SetNamedSecurityInfoW(missing.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, acl, nullptr),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The list and the SID were allocated by the calls above and belong to the test. Each goes
    // back to its own release function, and both return null on success.
    EXPECT_EQ(LocalFree(acl), nullptr);
    EXPECT_EQ(FreeSid(everyone), nullptr);
    EXPECT_EQ(ModeOf(root + "/f"), 0600u);
    // mkdtemp made the folder with 0700, so this shows that the grant on the folder opened nothing
    // either.
    EXPECT_EQ(ModeOf(root), 0700u);
}
