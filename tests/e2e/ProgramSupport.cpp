/*
 * Finds the program that the end-to-end tests run, lays out throwaway folders for it, waits on its
 * process and reads back its output. The waits share one deadline, held in g_guardSeconds and
 * g_guardFrom: WaitWhileRunning polls its condition, HasEnded and GuardPassed in turn, and
 * WaitForExit builds on it to collect the exit status. HasEnded leaves the child unreaped, so it
 * can be polled freely before WaitForExit reaps it.
 */
#include "tests/e2e/ProgramSupport.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

std::string ProgramPath() {
    if (const char* dir = std::getenv("QM_BINARY_DIR"); dir != nullptr && dir[0] != '\0') {
        return std::string(dir) + "/quillmarsh";
    }
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // The first parent_path drops the file name, the next two climb out of e2e and tests.
    return ec ? std::string() : (self.parent_path().parent_path().parent_path() / "quillmarsh").string();
}

std::string ReadUtf16Ascii(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        unsigned unit =
            static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return out;
}

void UseTemporaryHome(const fs::path& root) {
    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The software rasteriser's threads wait on each other when the machine is busy (tests run
    // in parallel): a few are faster than one per core.
    setenv("LP_NUM_THREADS", "4", 0);
}

fs::path MakeTemporaryRoot(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated buffer.
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        return fs::path();
    const fs::path root = name.data();
    RenewTemporaryRoot(root);
    return root;
}

void RenewTemporaryRoot(const fs::path& root) {
    std::error_code ignored;
    for (const char* sub : {"work", "home", "xdg", "run"}) {
        fs::remove_all(root / sub, ignored);
        fs::create_directories(root / sub, ignored);
    }
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace, ignored);
}

namespace {
int GivenGuard() {
    const char* given = std::getenv("QM_TEST_GUARD");
    const int seconds = given ? std::atoi(given) : 0;
    // Text that is not a number reads as 0 and so falls back to 600, as do zero and negative
    // values.
    return seconds > 0 ? seconds : 600;
}
int g_guardSeconds = GivenGuard();
auto g_guardFrom = std::chrono::steady_clock::now();
} // namespace

int GuardSeconds() {
    return g_guardSeconds;
}

bool GuardPassed() {
    return std::chrono::steady_clock::now() >= g_guardFrom + std::chrono::seconds(g_guardSeconds);
}

void RestartGuard(int seconds) {
    g_guardSeconds = seconds;
    g_guardFrom = std::chrono::steady_clock::now();
}

bool HasEnded(pid_t pid) {
    // WNOWAIT keeps the exit status for a later wait. With WNOHANG a running child gives 0 and
    // leaves si_pid at 0, hence the zeroed info; a failed call, as for a child already reaped,
    // counts as ended.
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid == pid;
}

int WaitForExit(pid_t pid) {
    WaitWhileRunning(pid, [] { return false; });
    int status = 0;
    // The wait returns false both for an ended child and at the guard, so ask again: a child that
    // ended just at the guard still gets its own exit code.
    if (!HasEnded(pid)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return kHung;
    }
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitWhileRunning(pid_t pid, const std::function<bool()>& found) {
    for (;;) {
        // Asked before HasEnded, so a child that met the condition and then ended within one pause
        // still counts as found.
        if (found())
            return true;
        if (HasEnded(pid) || GuardPassed())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string LastLines(const fs::path& file, int lines) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> kept;
    for (std::string line; std::getline(in, line);) {
        kept.push_back(std::move(line));
        if (static_cast<int>(kept.size()) > lines)
            kept.erase(kept.begin());
    }
    std::string out;
    for (const std::string& line : kept)
        out += line + "\n";
    return out.empty() ? "(nothing logged)\n" : out;
}
