#pragma once
// Shared by every benchmark: rounds that alternate which side goes first (and, where a side's
// work is short, passes within a round that take turns), so that a slow spell of a shared
// machine hits ours and the peer alike, and one summary line per ratio (median, lowest and
// highest round, the goal, the load average), judged within the run. Knobs, from the
// environment: QM_BENCH_SHORT (one brief round), QM_BENCH_ROUNDS=n, QM_BENCH_ONLY=side (that side
// alone, to profile it), QM_BENCH_TRACE (each side's wall time per round on stderr).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// The short mode (QM_BENCH_SHORT set; CI runs every benchmark so): one brief round, which shows
// that the benchmark runs; its figures mean nothing.
inline bool BenchShortMode() {
    return std::getenv("QM_BENCH_SHORT") != nullptr;
}
// QM_BENCH_ROUNDS=n asks for n rounds instead (more for a steadier median, or for a profile).
inline int BenchRounds(int rounds) {
    if (const char* asked = std::getenv("QM_BENCH_ROUNDS"))
        rounds = std::max(1, std::atoi(asked));
    return BenchShortMode() ? 1 : rounds;
}
inline double BenchSeconds(double seconds) {
    return BenchShortMode() ? 0.05 : seconds;
}

// The median of the values (0 for none).
inline double MedianOf(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The machine's 1, 5 and 15 minute load averages, as the kernel shows them.
inline std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    if (!(in >> one >> five >> fifteen))
        return "unknown";
    return one + " " + five + " " + fifteen;
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds per item of whole batches of perBatch items, run for at least the given seconds: a pass
// of a side whose single item is too short to time.
template <typename Batch> double SecondsPerItem(Batch batch, int perBatch, double seconds) {
    int items = 0;
    const auto start = std::chrono::steady_clock::now();
    do {
        batch();
        items += perBatch;
    } while (SecondsSince(start) < seconds);
    return SecondsSince(start) / items;
}

// The process's CPU seconds so far (every thread's, the driver's workers included).
inline double ProcessCpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// SecondsPerItem by the CPU time the batches take, run for at least that much CPU time: for sides
// whose items take microseconds, where a machine busy with other work takes the processor away for
// whole time slices and wall time measures those rather than the work.
template <typename Batch> double CpuSecondsPerItem(Batch batch, int perBatch, double seconds) {
    int items = 0;
    const double start = ProcessCpuSeconds();
    do {
        batch();
        items += perBatch;
    } while (ProcessCpuSeconds() - start < seconds);
    return (ProcessCpuSeconds() - start) / items;
}

// The ratios of one comparison, round by round.
struct Ratios {
    std::vector<double> values;
    void Add(double ours, double peer) {
        if (ours > 0 && peer > 0)
            values.push_back(ours / peer);
    }
};

// "label: median M (lowest L, highest H) over N rounds (goal G) [load ...]".
inline void PrintRatios(const char* label, const Ratios& ratios, const char* goal) {
    if (ratios.values.empty())
        return;
    const auto [lowest, highest] = std::minmax_element(ratios.values.begin(), ratios.values.end());
    std::printf("%s: median %.3f (lowest %.3f, highest %.3f) over %zu rounds (goal %s) [load %s]\n", label,
                MedianOf(ratios.values), *lowest, *highest, ratios.values.size(), goal,
                LoadAverage().c_str());
    std::fflush(stdout);
}

// One side of a comparison: its name and what it measures in one pass (above 0), or 0 when it
// cannot run.
struct Side {
    const char* name;
    std::function<double()> measure;
};

// QM_BENCH_ONLY=name runs that side alone (to profile it); its ratios are then not printed.
inline bool SideSelected(const char* name) {
    const char* only = std::getenv("QM_BENCH_ONLY");
    return only == nullptr || std::string(only) == name;
}

// Runs rounds of the sides. A round is `passes` passes over every side, the sides taking turns
// (pass p of round r starts at side (r + p) mod n), and a side's figure for the round is the
// median of its passes. On this kind of machine the speed drifts both ways over spells of a
// second or so: passes much shorter than a spell put every side of a round under the same
// spells, and the median keeps one pass that met a spell of its own from deciding the round.
// figures[s][r] is side s's figure of round r (0 for a side not selected). False as soon as a
// side cannot run.
inline bool RunRounds(int rounds, const std::vector<Side>& sides, std::vector<std::vector<double>>& figures,
                      int passes = 1) {
    const size_t n = sides.size();
    figures.assign(n, std::vector<double>(static_cast<size_t>(rounds), 0.0));
    passes = BenchShortMode() ? 1 : std::max(1, passes);
    std::vector<std::vector<double>> pass(n);
    for (int r = 0; r < rounds; ++r) {
        for (auto& figuresOfSide : pass)
            figuresOfSide.clear();
        for (int p = 0; p < passes; ++p)
            for (size_t k = 0; k < n; ++k) {
                const size_t s = (static_cast<size_t>(r + p) + k) % n;
                if (!SideSelected(sides[s].name))
                    continue;
                const auto t0 = std::chrono::steady_clock::now();
                const double figure = sides[s].measure();
                if (std::getenv("QM_BENCH_TRACE"))
                    std::fprintf(stderr, "%s: %.6f s\n", sides[s].name, SecondsSince(t0));
                if (!(figure > 0)) {
                    std::fprintf(stderr, "%s cannot run\n", sides[s].name);
                    return false;
                }
                pass[s].push_back(figure);
            }
        for (size_t s = 0; s < n; ++s)
            figures[s][static_cast<size_t>(r)] = MedianOf(pass[s]);
    }
    return true;
}

inline void PrintLoad(const char* when) {
    std::printf("load average %s: %s\n", when, LoadAverage().c_str());
    std::fflush(stdout);
}
