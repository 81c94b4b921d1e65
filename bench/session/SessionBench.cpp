// A long session: the whole program wins levels 000 and 017 in turn, 100 times in one process
// (the level driver's long-session phase, each win booked through the finish window and the
// garden it leads to back to the map), and the resident memory after the last win is set against that after
// win 10. A level load replaces the background's pictures and rebuilds the scene; memory the allocator keeps
// after such transient work would show here as growth from win to win. Prints both figures, the live heap
// beside them and the ratio. Goal: at most 1.10. QM_BENCH_SHORT: 6 wins, the last set against win 3 (it shows
// that the benchmark runs; the figure means nothing); QM_SESSION_WINS=n asks for n wins (fewer than 20:
// against the half-way win). One frame in 30 is drawn (one a second of play; QM_DRIVER_DRAW=n another
// count): every level's pictures still go to the device and are drawn in every win, while the session
// costs minutes instead of the quarter hour that drawing every frame took.

#include "tests/e2e/ProgramSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// key=value lines.
std::map<std::string, long> ReadReport(const fs::path& file) {
    std::map<std::string, long> values;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = std::strtol(line.c_str() + eq + 1, nullptr, 10);
    }
    return values;
}

} // namespace

int main() {
    const bool shortMode = std::getenv("QM_BENCH_SHORT") != nullptr;
    int wins = shortMode ? 6 : 100;
    if (const char* asked = std::getenv("QM_SESSION_WINS"))
        wins = std::max(2, std::atoi(asked));

    const fs::path root = MakeTemporaryRoot("qm_bench_session_");
    if (root.empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    fs::create_directories(root / "out");
    fs::create_directory_symlink(QM_DATA_DIR, root / "work" / "data");

    std::printf("session: %d wins of levels 000 and 017 in turn, one process\n", wins);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir((root / "work").c_str()) != 0)
            _exit(100);
        UseTemporaryHome(root);
        setenv("QM_SOURCE_DIR", QM_SOURCE_DIR, 1);
        setenv("QM_DRIVER_PHASE", "3", 1);
        setenv("QM_DRIVER_ROUNDS", std::to_string(wins).c_str(), 1);
        setenv("QM_DRIVER_OUT", (root / "out").c_str(), 1);
        setenv("QM_DRIVER_DRAW", "30", 0);
        execl(QM_DRIVER, QM_DRIVER, static_cast<char*>(nullptr));
        _exit(101);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::map<std::string, long> report = ReadReport(root / "out" / "report.txt");
    const bool ok =
        WIFEXITED(status) && WEXITSTATUS(status) == 0 && report.count("rsslast") && report.at("wins") == wins;
    if (!ok) {
        std::fprintf(stderr, "session: the driver did not win every level (exit %d); see %s\n",
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1, (root / "out" / "driver.log").c_str());
        return 1;
    }
    const long early = report.at("rss10"), last = report.at("rsslast");
    const long reference = report.count("reference") ? report.at("reference") : 0;
    std::printf("resident after win %ld: %ld KiB (live heap %ld KiB)\n", reference, early,
                report.at("heap10"));
    std::printf("resident after win %d: %ld KiB (live heap %ld KiB)\n", wins, last, report.at("heaplast"));
    std::printf("ratio last / win %ld: %.3f (goal <= 1.10)\n", reference,
                early > 0 ? static_cast<double>(last) / static_cast<double>(early) : 0.0);
    fs::remove_all(root);
    return 0;
}
