// The whole program: started offscreen in a temporary working folder with a temporary data home,
// it writes its log, ends with 0 on SIGTERM with the log closed, and a second instance ends at
// once with 0.

#include "tests/e2e/ProgramSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = ProgramPath();
        ASSERT_TRUE(fs::exists(program_)) << "build the program first: " << program_;
        char tmpl[] = "/tmp/qm_e2e_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ / "work" / "data");
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "xdg");
        fs::create_directories(root_ / "run");
        fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        log_ = root_ / "xdg" / "tarvendel" / "Quillmarsh" / "_log.html";
    }
    void TearDown() override {
        for (pid_t pid : children_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        fs::remove_all(root_);
    }

    // Xvfb on a display number it picks itself, up and accepting connections; false when Xvfb
    // is not installed or does not come up in three tries (a fault of the machine, not ours).
    bool StartXvfb() {
        if (access("/usr/bin/Xvfb", X_OK) != 0) {
            return false;
        }
        for (int attempt = 0; attempt < 3; ++attempt) {
            int fds[2];
            if (pipe(fds) != 0) {
                return false;
            }
            pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                const std::string fd = std::to_string(fds[1]);
                execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24",
                      "-nolisten", "tcp", static_cast<char*>(nullptr));
                _exit(101);
            }
            close(fds[1]);
            children_.push_back(pid);
            std::string number;
            char c = 0;
            while (read(fds[0], &c, 1) == 1 && c != '\n') {
                number += c;
            }
            close(fds[0]);
            if (!number.empty() && WaitForSocket("/tmp/.X11-unix/X" + number, pid)) {
                display_ = ":" + number;
                return true;
            }
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            std::erase(children_, pid);
        }
        return false;
    }

    // Whether the server's socket appears while the server is alive.
    static bool WaitForSocket(const std::string& socket, pid_t server) {
        return WaitWhileRunning(server, [&] { return fs::exists(socket); });
    }

    pid_t Start() {
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir((root_ / "work").c_str()) != 0) {
                _exit(100);
            }
            setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
            setenv("HOME", (root_ / "home").c_str(), 1);
            if (display_.empty()) {
                setenv("SDL_VIDEODRIVER", "offscreen", 1);
            } else {
                setenv("SDL_VIDEODRIVER", "x11", 1);
                setenv("DISPLAY", display_.c_str(), 1);
            }
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
            _exit(101);
        }
        children_.push_back(pid);
        return pid;
    }

    // The exit code, or -1 when it died of a signal (kHung: still running at the guard).
    int WaitFor(pid_t pid) {
        std::erase(children_, pid);
        return WaitForExit(pid);
    }

    // Starts the program, lets the loop turn, ends it with SIGTERM: exit 0, start-up lines in
    // order and the log closed with its footer.
    void ExpectStartAndCleanEnd();

    // Whether the log shows the text while the program runs.
    bool WaitForLog(pid_t pid, const std::string& text) {
        return WaitWhileRunning(
            pid, [&] { return fs::exists(log_) && ReadUtf16Ascii(log_).find(text) != std::string::npos; });
    }

    std::string program_;
    std::string display_; // empty: the offscreen driver
    fs::path root_;
    fs::path log_;
    std::vector<pid_t> children_;
};

TEST_F(ProgramTest, StartsLogsAndEndsWithZeroOnSigterm) {
    ExpectStartAndCleanEnd();
}

// The same in a real X window on a virtual display.
TEST_F(ProgramTest, StartsAndEndsUnderAnXServer) {
#if defined(__SANITIZE_ADDRESS__)
    // The X and D-Bus libraries SDL loads keep allocations of their own to the end; the leak
    // checker would judge them, not the program. The plain build runs this.
    GTEST_SKIP() << "not under the address sanitizer";
#endif
    if (!StartXvfb()) {
        GTEST_SKIP() << "no X server could be started";
    }
    ExpectStartAndCleanEnd();
}

void ProgramTest::ExpectStartAndCleanEnd() {
    pid_t pid = Start();
    // The window is up once the shell has logged it; by then start-up step 4 is in the log.
    ASSERT_TRUE(WaitForLog(pid, "Resizing and Updating Window... Ok"))
        << "display '" << display_ << "', log so far:\n"
        << (fs::exists(log_) ? ReadUtf16Ascii(log_) : std::string("(none)"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // a few frames of the loop
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitFor(pid), 0);

    std::string log = ReadUtf16Ascii(log_);
    const char* lines[] = {
        "oxa15 log file", "System paths:", "{ExePath}",        "{StaticPath} = data",
        "{AppPath}",      "{UserPath}",    "CreateScript: Ok", "CreateWindowEx... Ok",
    };
    size_t at = 0;
    for (const char* line : lines) {
        size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line;
        if (found != std::string::npos) {
            at = found;
        }
    }
    const std::string footer = "</p></body>\n</html>\n";
    ASSERT_GE(log.size(), footer.size());
    EXPECT_EQ(log.substr(log.size() - footer.size()), footer);
}

// The game shell on a first start: the first profile "plr000" is made, and at the end the
// settings script, the profile counter and the profile file are written, with no temporary left.
TEST_F(ProgramTest, FirstStartWritesProfileCounterAndSettings) {
    pid_t pid = Start();
    ASSERT_TRUE(WaitForLog(pid, "Found 0 Player profiles"))
        << (fs::exists(log_) ? ReadUtf16Ascii(log_) : std::string("(no log)"));
    const fs::path app = root_ / "xdg" / "tarvendel" / "Quillmarsh";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitFor(pid), 0);

    EXPECT_TRUE(fs::is_directory(app / "profile" / "plr000"));
    EXPECT_EQ(fs::file_size(app / "profile" / "plr000" / "player.dat"), 156u) << "an unnamed profile";
    std::ifstream counter(app / "profile" / "counter.dat", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(counter)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string("\x01\x00\x00\x00\x00\x00", 6));
    const std::string settings = ReadUtf16Ascii(app / "conf" / "settings.lua");
    EXPECT_EQ(settings.rfind("runWindowed=false\nsoundVolume=0.500000\nmusicVolume=0.500000\nshowHints=true\n"
                             "currentLocale='",
                             0),
              0u)
        << settings;
    for (const fs::path& p : fs::recursive_directory_iterator(app)) {
        EXPECT_NE(p.extension(), ".tmp") << p;
    }
}

TEST_F(ProgramTest, SecondInstanceEndsAtOnceWithZero) {
    pid_t first = Start();
    ASSERT_TRUE(WaitForLog(first, "Resizing and Updating Window... Ok"));
    auto logSize = fs::file_size(log_);

    pid_t second = Start();
    EXPECT_EQ(WaitFor(second), 0);
    // The second one never got as far as the log: the first one's file is untouched.
    EXPECT_GE(fs::file_size(log_), logSize);
    EXPECT_NE(ReadUtf16Ascii(log_).find("Resizing and Updating Window... Ok"), std::string::npos);
    EXPECT_FALSE(HasEnded(first)) << "the first instance must still run";

    ASSERT_EQ(kill(first, SIGTERM), 0);
    EXPECT_EQ(WaitFor(first), 0);
}

} // namespace
