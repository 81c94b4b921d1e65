// The real program started in a temporary home with bad environments and bad files: each case
// gives the exit code, a line on stderr, a line of the log, and what must not exist or must keep
// its content afterwards. A case that needs a user without rights runs as "nobody" when the tests
// run as root, and as the user itself otherwise.

#include "tests/e2e/ProgramSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A settings script as the program writes them: UTF-16LE after the byte-order character.
std::string Script(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

enum class Ending {
    Alone,       // ends by itself
    AfterWindow, // runs until its window is up, then gets SIGTERM
    AfterLog,    // runs until the log shows `waitFor`, then gets SIGTERM
    AfterStderr, // runs until stderr shows `waitFor`, then gets SIGTERM
};

struct Case {
    const char* name;
    // Files and folders to prepare under the root, and variables to change.
    std::function<void(const fs::path& root, std::map<std::string, std::optional<std::string>>& env)> prepare;
    Ending ending;
    int exitCode;
    std::vector<std::string> stderrHas;
    std::vector<std::string> logHas;
    std::vector<std::string> logHasNot;
    std::function<void(const fs::path& root)> check; // what must not exist, or must keep its content
    const char* waitFor = nullptr;
    const char* logFolder = "xdg"; // the data folder whose tarvendel/Quillmarsh/_log.html is read
    bool unprivileged = false;
    // May end after the video started and before any window was made: SIGTERM comes on a sign
    // that the program gives before its window.
    bool mayEndBeforeWindow = false;
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = ProgramPath();
        ASSERT_TRUE(fs::exists(program_)) << "build the program first: " << program_;
        char tmpl[] = "/tmp/qm_startup_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
    }
    void TearDown() override {
        for (pid_t pid : children_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
            chmod(entry.path().c_str(), 0700); // a case may have closed a folder
        }
        fs::remove_all(root_, ignored);
    }

    // A fresh home, data folder and working folder under the root.
    void Fresh() {
        std::error_code ignored;
        for (const char* sub : {"work", "home", "xdg", "run", "run2"}) {
            fs::remove_all(root_ / sub, ignored);
        }
        fs::create_directories(root_ / "work" / "data");
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "xdg");
        fs::create_directories(root_ / "run");
        fs::create_directories(root_ / "run2");
        env_ = {{"XDG_DATA_HOME", (root_ / "xdg").string()},
                {"XDG_RUNTIME_DIR", (root_ / "run").string()},
                {"HOME", (root_ / "home").string()}};
    }

    pid_t Start(const std::string& errFile, bool unprivileged, bool leakCheck = true) {
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        pid_t pid = fork();
        if (pid == 0) {
            if (err >= 0) {
                dup2(err, 2);
            }
            if (chdir((root_ / "work").c_str()) != 0) {
                _exit(100);
            }
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            for (const auto& [name, value] : env_) {
                value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
            }
            if (!leakCheck) {
                // SDL's offscreen driver keeps one allocation of its video start when the video is
                // shut down again without a window; the leak checker would judge SDL, not us.
                setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            }
            if (unprivileged && geteuid() == 0) {
                if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
                    _exit(102);
                }
            }
            execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
            _exit(101);
        }
        if (err >= 0) {
            close(err);
        }
        children_.push_back(pid);
        return pid;
    }

    // The exit code, or -1 when it died of a signal (kHung: still running at the guard).
    int WaitFor(pid_t pid) {
        std::erase(children_, pid);
        return WaitForExit(pid);
    }

    // Whether the file (log or captured stderr) shows the text while the program runs.
    static bool WaitForText(pid_t pid, const std::function<std::string()>& read, const std::string& text) {
        return WaitWhileRunning(pid, [&] { return read().find(text) != std::string::npos; });
    }

    // Whether "nobody" may run the built program: a build folder inside a private folder is out
    // of its reach, and then the cases that need a user without rights cannot run as root.
    bool NobodyCanRun() const {
        pid_t pid = fork();
        if (pid == 0) {
            _exit(setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 &&
                          access(program_.c_str(), X_OK) == 0
                      ? 0
                      : 1);
        }
        int status = 0;
        return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    void Run(const Case& c) {
        SCOPED_TRACE(c.name);
        if (c.unprivileged && geteuid() == 0 && !NobodyCanRun()) {
            std::printf("skipped \"%s\": \"nobody\" cannot reach %s\n", c.name, program_.c_str());
            return; // "a folder in the lock's place" stands in for it
        }
        Fresh();
        if (c.prepare) {
            c.prepare(root_, env_);
        }
        if (c.unprivileged && geteuid() == 0) {
            for (const auto& entry : fs::recursive_directory_iterator(root_)) {
                lchown(entry.path().c_str(), kNobody, kNobody);
            }
            lchown(root_.c_str(), kNobody, kNobody);
        }
        const fs::path log = root_ / c.logFolder / "tarvendel" / "Quillmarsh" / "_log.html";
        const std::string errFile = (root_ / "stderr.txt").string();
        auto readLog = [&] { return fs::exists(log) ? ReadUtf16Ascii(log) : std::string(); };
        auto readErr = [&] { return ReadBytes(errFile); };

        const pid_t pid = Start(errFile, c.unprivileged, !c.mayEndBeforeWindow);
        if (c.ending != Ending::Alone) {
            bool reached = false;
            switch (c.ending) {
                case Ending::AfterWindow:
                    reached = WaitForText(pid, readLog, "Resizing and Updating Window... Ok");
                    break;
                case Ending::AfterLog:
                    reached = WaitForText(pid, readLog, c.waitFor);
                    break;
                default:
                    reached = WaitForText(pid, readErr, c.waitFor);
                    break;
            }
            EXPECT_TRUE(reached) << "log:\n" << readLog() << "\nstderr:\n" << readErr();
            kill(pid, SIGTERM);
        }
        EXPECT_EQ(WaitFor(pid), c.exitCode) << "stderr:\n" << readErr();
        const std::string err = readErr();
        for (const std::string& line : c.stderrHas) {
            EXPECT_NE(err.find(line), std::string::npos) << "stderr lacks: " << line << "\n" << err;
        }
        const std::string text = readLog();
        for (const std::string& line : c.logHas) {
            EXPECT_NE(text.find(line), std::string::npos) << "log lacks: " << line << "\n" << text;
        }
        for (const std::string& line : c.logHasNot) {
            EXPECT_EQ(text.find(line), std::string::npos) << "log has: " << line;
        }
        if (c.logHas.empty() && c.ending == Ending::Alone) {
            EXPECT_FALSE(fs::exists(log)) << "an early end writes no log";
        }
        // Whatever went wrong, nothing lands in the working folder.
        for (const auto& entry : fs::directory_iterator(root_ / "work")) {
            EXPECT_EQ(entry.path().filename(), "data") << "made in the working folder: " << entry.path();
        }
        if (c.check) {
            c.check(root_);
        }
    }

    fs::path App() const { return root_ / "xdg" / "tarvendel" / "Quillmarsh"; }

    std::string program_;
    fs::path root_;
    std::map<std::string, std::optional<std::string>> env_;
    std::vector<pid_t> children_;
};

fs::path AppOf(const fs::path& root) {
    return root / "xdg" / "tarvendel" / "Quillmarsh";
}

void SetSettings(const fs::path& root, const std::string& bytes) {
    Write(AppOf(root) / "conf" / "settings.lua", bytes);
}

std::string FixtureBytes(const std::string& name) {
    const char* source = std::getenv("QM_SOURCE_DIR");
    return ReadBytes(fs::path(source != nullptr ? source : ".") / "tests" / "e2e" / "fixtures" / name);
}

unsigned ModeOf(const fs::path& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Settings scripts that used to crash the program, hang it or be skipped without a word.
TEST_F(StartupTest, BadSettingsScripts) {
    const std::string strict = FixtureBytes("strict_settings.lua");
    ASSERT_FALSE(strict.empty()) << "the fixture beside this test";
    std::string big = Script("-- padding\n");
    big += std::string(2 * 1024 * 1024, ' ');
    big += Script("print('the big script ran')").substr(2);
    std::string surrogate = Script("-- a lone surrogate: ");
    surrogate += std::string("\x00\xD8", 2);
    surrogate += Script("\nprint('ran past the surrogate')").substr(2);

    const Case cases[] = {
        {"strict globals",
         [&](const fs::path& r, auto&) { SetSettings(r, strict); },
         Ending::AfterWindow,
         0,
         {},
         {"undefined global runWindowed", "CreateWindowEx... Ok"},
         {},
         nullptr},
        {"endless loop ended by its budget",
         [](const fs::path& r, auto&) { SetSettings(r, Script("print('looping')\nwhile true do end")); },
         Ending::AfterWindow,
         0,
         {},
         {"looping", "instruction budget"},
         {},
         nullptr},
        {"endless loop ended by SIGTERM",
         [](const fs::path& r, auto&) {
             SetSettings(r, Script("print('looping')\nwhile true do local s = string.rep('x', 100000) end"));
         },
         Ending::AfterLog,
         0,
         {},
         {"interrupted: the program is asked to end"},
         {"CreateWindowEx", "time budget"},
         nullptr,
         "looping",
         "xdg",
         false,
         true},
        {"lone surrogate",
         [&](const fs::path& r, auto&) { SetSettings(r, surrogate); },
         Ending::AfterWindow,
         0,
         {},
         {"bad encoding in file", "at offset 44", "ran past the surrogate"},
         {},
         nullptr},
        {"no byte-order character",
         [](const fs::path& r, auto&) { SetSettings(r, "runWindowed = true\n"); },
         Ending::AfterWindow,
         0,
         {},
         {"settings.lua: no byte-order character"},
         {},
         nullptr},
        {"2 MiB of script",
         [&](const fs::path& r, auto&) { SetSettings(r, big); },
         Ending::AfterWindow,
         0,
         {},
         {"larger than 1048576 bytes"},
         {"the big script ran"},
         nullptr},
    };
    for (const Case& c : cases) {
        Run(c);
    }
}

// Environments whose data folder cannot be used: the default takes its place, or the program
// says why it cannot start; a relative or garbled folder is never used.
TEST_F(StartupTest, BadDataFolders) {
    auto xdg = [](std::function<std::string(const fs::path&)> value) {
        return [value](const fs::path& r, std::map<std::string, std::optional<std::string>>& env) {
            env["XDG_DATA_HOME"] = value(r);
        };
    };
    const auto defaultIsUsed = [](const fs::path& r) {
        EXPECT_TRUE(fs::exists(r / "home" / ".local" / "share" / "tarvendel" / "Quillmarsh" / "_log.html"));
        EXPECT_FALSE(fs::exists(r / "a\\b"));
        EXPECT_FALSE(fs::exists(r / "bad\xff"));
    };
    const Case cases[] = {
        {"XDG_DATA_HOME too long",
         xdg([](const fs::path&) { return "/" + std::string(300, 'x'); }),
         Ending::AfterWindow,
         0,
         {"XDG_DATA_HOME is ignored: it is too long"},
         {"System paths:"},
         {},
         defaultIsUsed,
         nullptr,
         "home/.local/share"},
        {"XDG_DATA_HOME relative",
         xdg([](const fs::path&) { return std::string("tarvendel-rel"); }),
         Ending::AfterWindow,
         0,
         {"XDG_DATA_HOME is ignored: it is not an absolute path"},
         {"System paths:"},
         {},
         defaultIsUsed,
         nullptr,
         "home/.local/share"},
        {"XDG_DATA_HOME with a backslash",
         xdg([](const fs::path& r) { return (r / "a\\b").string(); }),
         Ending::AfterWindow,
         0,
         {"XDG_DATA_HOME is ignored: it holds a backslash"},
         {"System paths:"},
         {},
         defaultIsUsed,
         nullptr,
         "home/.local/share"},
        {"XDG_DATA_HOME not UTF-8",
         xdg([](const fs::path& r) { return (r / "bad\xff").string(); }),
         Ending::AfterWindow,
         0,
         {"XDG_DATA_HOME is ignored: it is not valid UTF-8"},
         {"System paths:"},
         {},
         defaultIsUsed,
         nullptr,
         "home/.local/share"},
        {"no usable folder at all",
         [](const fs::path&, auto& env) {
             env["XDG_DATA_HOME"] = "relative";
             env["HOME"] = "/" + std::string(300, 'h');
         },
         Ending::Alone,
         5,
         {"no usable per-user data folder"},
         {},
         {},
         nullptr},
    };
    for (const Case& c : cases) {
        Run(c);
    }
}

// What others may have put into the per-user folders is not trusted, and a lock or log that
// cannot be made is said to be missing, never taken for a running instance.
TEST_F(StartupTest, HostileAndBrokenFolders) {
    const Case cases[] = {
        {"open folders and a settings script others may write",
         [](const fs::path& r, auto&) {
             SetSettings(r, Script("io.open('" + (r / "marker").string() + "', 'w'):close()"));
             for (const fs::path& p : {AppOf(r).parent_path(), AppOf(r), AppOf(r) / "conf"}) {
                 chmod(p.c_str(), 0777);
             }
             chmod((AppOf(r) / "conf" / "settings.lua").c_str(), 0666);
         },
         Ending::AfterWindow,
         0,
         {},
         {"settings.lua not run: group or others may write it"},
         {},
         [](const fs::path& r) {
             EXPECT_FALSE(fs::exists(r / "marker")) << "the planted command ran";
             for (const fs::path& p : {AppOf(r).parent_path(), AppOf(r), AppOf(r) / "conf"}) {
                 EXPECT_EQ(ModeOf(p), 0700u) << p;
             }
         }},
        {"a symbolic link in the log's place",
         [](const fs::path& r, auto&) {
             Write(r / "target", "keep");
             fs::create_directories(AppOf(r));
             fs::create_symlink(r / "target", AppOf(r) / "_log.html");
         },
         Ending::AfterStderr,
         0,
         {"no log file", "_log.html cannot be opened: it is a symbolic link"},
         {},
         {},
         [](const fs::path& r) { EXPECT_EQ(ReadBytes(r / "target"), "keep"); },
         "no log file",
         "xdg",
         false,
         true},
        {"a symbolic link in the lock's place",
         [](const fs::path& r, auto&) {
             Write(r / "target", "keep");
             fs::create_symlink(r / "target", r / "xdg" / "QuillmarshMutex.lock");
         },
         Ending::Alone,
         4,
         {"single-instance lock", "symbolic link"},
         {},
         {},
         [](const fs::path& r) { EXPECT_EQ(ReadBytes(r / "target"), "keep"); }},
        {"a folder in the lock's place",
         [](const fs::path& r, auto&) { fs::create_directories(r / "xdg" / "QuillmarshMutex.lock"); },
         Ending::Alone,
         4,
         {"single-instance lock", "cannot be made: Access is denied."},
         {},
         {},
         nullptr},
        {"a data folder the user may not write",
         [](const fs::path& r, auto&) { chmod((r / "xdg").c_str(), 0500); },
         Ending::Alone,
         4,
         {"single-instance lock", "cannot be made: Access is denied."},
         {},
         {},
         [](const fs::path& r) { EXPECT_FALSE(fs::exists(AppOf(r))); },
         nullptr,
         "xdg",
         true},
        {"no display: Direct3D is missing",
         [](const fs::path&, auto& env) { env["SDL_VIDEODRIVER"] = "no-such-driver"; },
         Ending::Alone,
         2,
         {"Direct3D 8 is not available"},
         {},
         {},
         nullptr},
    };
    for (const Case& c : cases) {
        Run(c);
    }
}

// Two starts on one data folder meet at its lock whatever their runtime folders: the second ends
// at once with 0 and the first one's log stays whole.
TEST_F(StartupTest, SecondStartWithAnotherRuntimeFolderEndsAtOnce) {
    Fresh();
    const std::string errFile = (root_ / "stderr.txt").string();
    const pid_t first = Start(errFile, false);
    const fs::path log = App() / "_log.html";
    ASSERT_TRUE(WaitForText(
        first, [&] { return fs::exists(log) ? ReadUtf16Ascii(log) : std::string(); },
        "Resizing and Updating Window... Ok"));
    const std::string before = ReadUtf16Ascii(log);
    env_["XDG_RUNTIME_DIR"] = (root_ / "run2").string();
    const pid_t second = Start((root_ / "stderr2.txt").string(), false);
    EXPECT_EQ(WaitFor(second), 0);
    EXPECT_EQ(ReadBytes(root_ / "stderr2.txt"), "") << "a second instance ends silently";
    EXPECT_EQ(ReadUtf16Ascii(log).rfind(before, 0), 0u) << "the first one's log was cut";
    EXPECT_FALSE(HasEnded(first)) << "the first instance must still run";
    kill(first, SIGTERM);
    EXPECT_EQ(WaitFor(first), 0);
}

} // namespace
