// The real program in a temporary home with our data folder, started over per-user profile files
// that are damaged, hostile or in a bad place: each case prepares the profile folder, runs the
// program to its end of loading, ends it with SIGTERM, and checks the log and what is on disk;
// some cases start it a second time to see what the first run left.

#include "tests/e2e/ProgramSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty string, the same as an empty file, so comparing with
// non-empty expected bytes also proves that the file exists.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Makes the parent folders first, so a case can name a file in a profile folder that isn't there
// yet. An existing file is replaced, and the temporary stream closes at the end of the statement,
// so the bytes are written before the program starts.
void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Low byte first, whatever the host's order: 1234 (0x4D2) becomes D2 04 00 00. The cast to
// unsigned keeps the shift a plain bit move for negative values.
void PutInt(std::string& out, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// A two-byte length and then two bytes for each character, low byte first: "Ann" becomes 03 00 41
// 00 6E 00 6E 00. The high bytes are fixed at zero, so the name must be ASCII and at most 255
// characters long.
void PutName(std::string& out, const std::string& ascii) {
    out += static_cast<char>(ascii.size());
    out += '\0';
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
}

// A sound player.dat: version 1, the name, intro pending and hints on, the bank, zeros after.
std::string PlayerFile(const std::string& name, int32_t bank) {
    std::string out;
    PutInt(out, 1);
    PutName(out, name);
    out += '\1';
    out += '\1';
    PutInt(out, bank);
    // 144 zero bytes. With "Ann" the whole file is 4 + 8 + 2 + 4 + 144 = 162 bytes, and the checks
    // compare all of them, so a change of the layout must be made here too.
    out.append(4 + 16 + 120 + 4, '\0');
    return out;
}

std::string CounterFile(int32_t counter, const std::string& name) {
    std::string out;
    PutInt(out, counter);
    PutName(out, name);
    return out;
}

// The mask drops the file type and keeps the permission bits. A path that can't be examined gives
// 0, which matches none of the modes expected below.
unsigned ModeOf(const fs::path& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The cases fill these fields by position, so a new field or another order means changing every
// case.
struct Case {
    const char* name;
    std::function<void(const fs::path& root, const fs::path& profiles)> prepare;
    std::vector<std::string> logHas;
    std::vector<std::string> logHasNot;
    std::function<void(const fs::path& root, const fs::path& profiles)> check;
    // A second start over what the first left: what its log must not show, and what to check.
    std::vector<std::string> againLogHasNot;
    // Null means no second start, and againLogHasNot is then not looked at. A function with an
    // empty body still asks for the second start, as in the last case.
    std::function<void(const fs::path& root, const fs::path& profiles)> checkAgain;
};

class ProfileFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = ProgramPath();
        ASSERT_TRUE(fs::exists(program_)) << "build the program first: " << program_;
        const char* binary = std::getenv("QM_BINARY_DIR");
        ASSERT_NE(binary, nullptr);
        // The folder must be given as an absolute path: Fresh() makes links to its entries, and a
        // relative target would be looked up from the link's own folder.
        data_ = fs::path(binary) / "data";
        ASSERT_TRUE(fs::exists(data_ / "level" / "map.lvx")) << "build the data first";
    }
    // Removing the tree deletes the links to the data, not what they point to. The error code
    // keeps a failed removal from throwing.
    void TearDown() override {
        std::error_code ignored;
        if (!root_.empty())
            fs::remove_all(root_, ignored);
    }

    void Fresh() {
        std::error_code ignored;
        if (!root_.empty())
            fs::remove_all(root_, ignored);
        root_ = MakeTemporaryRoot("qm_profiles_");
        ASSERT_FALSE(root_.empty());
        // Our data without the splash slides and the loading queue, so that the end of loading
        // comes at once; the map scene and the windows are the real ones.
        const fs::path data = root_ / "work" / "data";
        // conf is a real folder, unlike its neighbours, so that single files can be left out of
        // it; the loop below skips it for that reason.
        fs::create_directories(data / "conf");
        for (const auto& e : fs::directory_iterator(data_)) {
            if (e.path().filename() != "conf")
                fs::create_directory_symlink(e.path(), data / e.path().filename());
        }
        for (const auto& e : fs::directory_iterator(data_ / "conf")) {
            if (e.path().filename() != "splash.lua" && e.path().filename() != "loading.lua")
                fs::create_symlink(e.path(), data / "conf" / e.path().filename());
        }
        fs::create_directories(Profiles());
    }
    fs::path App() const { return root_ / "xdg" / "tarvendel" / "Quillmarsh"; }
    fs::path Profiles() const { return App() / "profile"; }

    // Runs the program to the end of loading and ends it with SIGTERM; answers its log.
    std::string RunOnce() {
        // The old log has to go before a second start, or the wait below would find the first
        // run's line and end at once.
        const fs::path log = App() / "_log.html";
        std::error_code ignored;
        fs::remove(log, ignored);
        const pid_t pid = fork();
        if (pid == 0) {
            // Failures in the child leave through _exit, so that the copy of the test process
            // doesn't run its exit handlers or flush its buffers twice. 100 stands for a failed
            // chdir, 101 for a failed start.
            if (chdir((root_ / "work").c_str()) != 0)
                _exit(100);
            // Called after the fork, so what it changes stays in the child and the test's own
            // process keeps its home.
            UseTemporaryHome(root_);
            execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
            _exit(101);
        }
        auto read = [&] { return fs::exists(log) ? ReadUtf16Ascii(log) : std::string(); };
        // The text starts after the number, so any count of profiles ends the wait.
        const bool loaded =
            WaitWhileRunning(pid, [&] { return read().find(" Player profiles") != std::string::npos; });
        // Not an ASSERT: the function returns a value, and the child must still be ended and
        // waited for.
        EXPECT_TRUE(loaded) << read();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(pid, SIGTERM);
        const int code = WaitForExit(pid);
        EXPECT_NE(code, kHung) << "still running at the guard";
        EXPECT_EQ(code, 0);
        // Read again after the exit, to include what the program logs while ending. Files on disk
        // are checked only after this too, when saving is over.
        return read();
    }

    void Run(const Case& c) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.prepare(root_, Profiles());
        const std::string log = RunOnce();
        for (const std::string& line : c.logHas)
            EXPECT_NE(log.find(line), std::string::npos) << "log lacks: " << line << "\n" << log;
        for (const std::string& line : c.logHasNot)
            EXPECT_EQ(log.find(line), std::string::npos) << "log has: " << line << "\n" << log;
        if (c.check)
            c.check(root_, Profiles());
        if (!c.checkAgain)
            return;
        // No Fresh() in between: the second start must meet the files the first one left.
        const std::string again = RunOnce();
        for (const std::string& line : c.againLogHasNot)
            EXPECT_EQ(again.find(line), std::string::npos) << "second log has: " << line << "\n" << again;
        c.checkAgain(root_, Profiles());
    }

    std::string program_;
    fs::path data_;
    fs::path root_;
};

TEST_F(ProfileFilesTest, DamagedHostileAndMisplacedFiles) {
    const std::string secret(28530, 'S');
    // The explicit length is needed because the literal holds zero bytes. The first four bytes
    // read as 7, the version the log line names.
    const std::string damagedMap = std::string("\x07\x00\x00\x00", 4) + "garbage that is no progress stream";
    const Case cases[] = {
        {"a folder in counter.dat's place",
         [](const fs::path&, const fs::path& p) {
             fs::create_directories(p / "counter.dat");
             Write(p / "plr000" / "player.dat", PlayerFile("Ann", 10));
         },
         {"Found 1 Player profiles", "counter.dat not read: it is a folder",
          "counter.dat: a folder is in its place"},
         {"permission denied"},
         [](const fs::path&, const fs::path& p) {
             EXPECT_TRUE(fs::is_directory(p / "counter.dat"));
             EXPECT_TRUE(fs::is_empty(p / "counter.dat")) << "no profile was made of it";
             EXPECT_EQ(ReadBytes(p / "plr000" / "player.dat"), PlayerFile("Ann", 10));
             // The case prepared no map.dat, so finding one that begins with version 1 shows that
             // it was saved.
             EXPECT_EQ(ReadBytes(p / "plr000" / "map.dat").substr(0, 4), std::string("\1\0\0\0", 4))
                 << "the rest of the set is saved all the same";
         },
         {},
         nullptr},
        {"player.dat a symbolic link to another file",
         [&secret](const fs::path& root, const fs::path& p) {
             Write(root / "secret.txt", secret);
             fs::create_directories(p / "plr000");
             fs::create_symlink(root / "secret.txt", p / "plr000" / "player.dat");
         },
         {"player.dat not read: it is a symbolic link, which is not followed", "Found 1 Player profiles"},
         {},
         [&secret](const fs::path& root, const fs::path& p) {
             EXPECT_EQ(ReadBytes(root / "secret.txt"), secret) << "the link's target is left alone";
             // ReadBytes follows links, so only this check shows that the link itself was
             // replaced.
             EXPECT_FALSE(fs::is_symlink(p / "plr000" / "player.dat"));
             EXPECT_EQ(ReadBytes(p / "plr000" / "player.dat"), PlayerFile("", 0))
                 << "a profile of its defaults in its place";
             EXPECT_EQ(ReadBytes(p / "counter.dat"), CounterFile(0, ""));
         },
         {},
         nullptr},
        {"a damaged map.dat",
         [&damagedMap](const fs::path&, const fs::path& p) {
             Write(p / "counter.dat", CounterFile(1, "Ann"));
             Write(p / "plr000" / "player.dat", PlayerFile("Ann", 1234));
             Write(p / "plr000" / "map.dat", damagedMap);
             // Already taken name: the newly damaged file must replace this older copy.
             Write(p / "plr000" / "map.dat.damaged", "an older one");
         },
         {"map.dat is damaged (version 7, not 1); moved aside to "},
         {},
         [&damagedMap](const fs::path&, const fs::path& p) {
             EXPECT_EQ(ReadBytes(p / "plr000" / "map.dat.damaged"), damagedMap);
             EXPECT_EQ(ReadBytes(p / "plr000" / "map.dat").substr(0, 4), std::string("\1\0\0\0", 4))
                 << "saved anew from the map";
         },
         {"damaged"},
         [&damagedMap](const fs::path&, const fs::path& p) {
             EXPECT_EQ(ReadBytes(p / "plr000" / "player.dat"), PlayerFile("Ann", 1234));
             EXPECT_EQ(ReadBytes(p / "counter.dat"), CounterFile(1, "Ann"));
             // Still the first run's copy, so the second start moved nothing aside.
             EXPECT_EQ(ReadBytes(p / "plr000" / "map.dat.damaged"), damagedMap);
         }},
        {"a profile folder open to everyone",
         [](const fs::path&, const fs::path& p) {
             Write(p / "plr000" / "player.dat", PlayerFile("Ann", 5));
             // Set by chmod because the modes of newly made files are cut by the umask.
             chmod((p / "plr000").c_str(), 0777);
             chmod((p / "plr000" / "player.dat").c_str(), 0666);
         },
         {"player.dat may be written by group or others; read all the same"},
         {},
         [](const fs::path&, const fs::path& p) {
             EXPECT_EQ(ModeOf(p / "plr000"), 0700u);
             EXPECT_EQ(ModeOf(p / "plr000" / "player.dat"), 0600u) << "the save puts our own file there";
             EXPECT_EQ(ReadBytes(p / "plr000" / "player.dat"), PlayerFile("Ann", 5));
         },
         {"group or others"},
         [](const fs::path&, const fs::path&) {}},
    };
    for (const Case& c : cases)
        Run(c);
}

} // namespace
