// Data scripts that used to hang the program for ever, or fail without saying where: the real
// program in a temporary home with a copy of our data folder, one script changed per case. Each
// must name the file, the line and its sender in the log, and the program must still come to
// the main menu.

#include "tests/e2e/ProgramSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// UTF-16LE bytes of an ASCII text, without a byte-order character.
std::string Units(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Edit {
    const char* file;              // under data/
    const char* after;             // the text to insert after; null: at the end
    const char* insert;            // what is inserted
    const char* replace = nullptr; // with `after`: this replaces it instead
};

struct Case {
    const char* name;
    Edit edit;
    const char* marker;  // a text on the line that the log must name
    const char* before;  // the log line before the path: "", "Invalid buffer: ", "FillWindow of "
    const char* path;    // the file, as the log names it
    const char* sender;  // who ran it
    const char* message; // Lua's message after "path:line: "
    bool fastSplash;     // the splash script is replaced by one without slides, to save time
};

// gtest names a case by its name, not by its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Applies the edit to the UTF-16LE script in place; the 1-based line holding the marker after it.
int ApplyEdit(const fs::path& file, const Edit& edit, const std::string& marker) {
    std::string bytes = ReadBytes(file);
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0)
        return -1;
    if (edit.after == nullptr) {
        bytes += Units(edit.insert);
    } else {
        const std::string after = Units(edit.after);
        size_t at = bytes.find(after);
        // on a unit boundary, after the byte-order character
        while (at != std::string::npos && at % 2 != 0)
            at = bytes.find(after, at + 1);
        if (at == std::string::npos)
            return -1;
        if (edit.replace != nullptr)
            bytes.replace(at, after.size(), Units(edit.replace));
        else
            bytes.insert(at + after.size(), Units(edit.insert));
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    const std::string text = ReadUtf16Ascii(file);
    const size_t found = text.find(marker);
    if (found == std::string::npos)
        return -1;
    int line = 1;
    for (size_t i = 0; i < found; ++i)
        line += text[i] == '\n' ? 1 : 0;
    return line;
}

class ScriptBudgetTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        program_ = ProgramPath();
        ASSERT_TRUE(fs::exists(program_)) << "build the program first: " << program_;
        const fs::path data = fs::path(program_).parent_path() / "data";
        ASSERT_TRUE(fs::exists(data / "gui" / "main.lua")) << "build the data folder first: " << data;
        root_ = MakeTemporaryRoot("qm_scripts_");
        ASSERT_FALSE(root_.empty());
        fs::copy(data, root_ / "work" / "data", fs::copy_options::recursive);
        log_ = root_ / "xdg" / "tarvendel" / "Quillmarsh" / "_log.html";
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    void Start() {
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir((root_ / "work").c_str()) != 0)
                _exit(100);
            UseTemporaryHome(root_);
            execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
            _exit(101);
        }
    }
    // The log as text: tags dropped, line breaks and entities read back.
    std::string Log() const {
        const std::string html = fs::exists(log_) ? ReadUtf16Ascii(log_) : std::string();
        std::string text;
        for (size_t i = 0; i < html.size();) {
            if (html.compare(i, 6, "<br />") == 0) {
                text += '\n';
                i += 6;
            } else if (html[i] == '<') {
                const size_t end = html.find('>', i);
                i = end == std::string::npos ? html.size() : end + 1;
            } else if (html[i] == '&') {
                static const std::pair<const char*, char> entities[] = {{"&nbsp;", ' '}, {"&#39;", '\''},
                                                                        {"&quot;", '"'}, {"&amp;", '&'},
                                                                        {"&lt;", '<'},   {"&gt;", '>'}};
                bool known = false;
                for (const auto& [name, c] : entities) {
                    if (html.compare(i, std::char_traits<char>::length(name), name) == 0) {
                        text += c;
                        i += std::char_traits<char>::length(name);
                        known = true;
                        break;
                    }
                }
                if (!known)
                    text += html[i++];
            } else {
                text += html[i++];
            }
        }
        return text;
    }
    // Whether the log shows the text while the program runs.
    bool WaitForLog(const std::string& text) {
        return WaitWhileRunning(pid_, [&] { return Log().find(text) != std::string::npos; });
    }
    // The exit code after SIGTERM, -1 when a signal ended it (kHung: still running at the guard).
    int Stop() {
        kill(pid_, SIGTERM);
        const int code = WaitForExit(pid_);
        pid_ = -1;
        return code;
    }

    std::string program_;
    fs::path root_;
    fs::path log_;
    pid_t pid_ = -1;
};

TEST_P(ScriptBudgetTest, TheLogSaysWhereAndTheMainMenuStillComes) {
    const Case& c = GetParam();
    const fs::path data = root_ / "work" / "data";
    const int line = ApplyEdit(data / c.edit.file, c.edit, c.marker);
    ASSERT_GT(line, 0) << "the edit does not fit " << c.edit.file;
    if (c.fastSplash) {
        std::ofstream(data / "conf" / "splash.lua", std::ios::binary | std::ios::trunc)
            << "\xFF\xFE" << Units("function FillSplash(s) end\n");
    }
    Start();
    // The end of loading switches to the menu, whose scene is asked for focus by name (the log
    // says so whether that scene is there or not).
    const bool menu = WaitForLog("idget with name 'achieve'");
    const std::string log = Log();
    EXPECT_TRUE(menu) << "no main menu; log:\n" << log;
    const std::string expected = std::string("cScript: ") + c.before + c.path + " (run by " + c.sender +
                                 "): " + c.path + ":" + std::to_string(line) + ": " + c.message + "\n";
    EXPECT_NE(log.find(expected), std::string::npos) << "log lacks: " << expected << "\n" << log;
    EXPECT_NE(log.find("Loading complete. Finish game initialization..."), std::string::npos) << log;
    EXPECT_EQ(Stop(), 0);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

constexpr const char* kStopped = "stopped: the script ran past its instruction budget";

const Case kCases[] = {
    {"EndlessMainWindowScript",
     {"gui/main.lua", nullptr, "\nwhile true do end\n"},
     "while true do end",
     "",
     "data\\gui\\main.lua",
     "cMiddle::LoadWindow",
     kStopped,
     true},
    {"EndlessFillWindowOfTheMapWindow",
     {"gui/map.lua", "setWndModal(wnd, false)", "\n    while true do end"},
     "while true do end",
     "FillWindow of ",
     "data\\gui\\map.lua",
     "cMiddle::LoadWindow",
     kStopped,
     true},
    {"EndlessLoadingScript",
     {"conf/loading.lua", nullptr, "\nwhile true do end\n"},
     "while true do end",
     "",
     "data\\conf\\loading.lua",
     "cLoadingWidget::OnFocus",
     kStopped,
     true},
    {"EndlessSplashScript",
     {"conf/splash.lua", nullptr, "\nwhile true do end\n"},
     "while true do end",
     "",
     "data\\conf\\splash.lua",
     "cSplashWidget",
     kStopped,
     false},
    {"SyntaxErrorInAWindowScript",
     {"gui/main.lua", "setWndModal(wnd, false)", nullptr, "setWndModal(wnd, = false)"},
     "setWndModal(wnd, = false)",
     "Invalid buffer: ",
     "data\\gui\\main.lua",
     "cMiddle::LoadWindow",
     "unexpected symbol near '='",
     true},
};

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptBudgetTest, ::testing::ValuesIn(kCases), CaseName);

} // namespace
