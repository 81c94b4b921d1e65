// Frame overhead of the shell's main loop with an empty scene (only the clear) against a bare
// SDL2 + GL loop that clears and swaps, measured in the same run on the same driver, in
// alternating rounds. Prints frames per second of both and the median, lowest and highest of the
// rounds' ratios (goal >= 1.0). Run with SDL_VIDEODRIVER=offscreen for a headless machine.

#include "engine/core/Console.h"
#include "engine/core/Game.h"
#include "engine/core/Path.h"
#include "engine/platform/Device.h"
#include "engine/platform/Shell.h"
#include "engine/render/Render.h"

#include "bench/support/Rounds.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kFramesPerIteration = 50;

void BM_BareSdlGlLoop(benchmark::State& state) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video");
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        state.SkipWithError("no GL context");
        return;
    }
    SDL_GL_SetSwapInterval(0);
    for (auto _ : state) {
        for (int i = 0; i < kFramesPerIteration; ++i) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            glClearColor(0.0f, 0.25f, 0.25f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            SDL_GL_SwapWindow(window);
        }
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFramesPerIteration,
                                               benchmark::Counter::kIsRate);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}

// Ends each RunMainLoop after a fixed number of frames.
class CountingScene : public oxa::cWidget {
public:
    CountingScene() : oxa::cWidget(cString(u"bench")) {}
    // Only the clear the core makes when no scene is focused: the frame is the shell's and the
    // device's overhead.
    void Render() override {
        const DeviceHolder& holder = GetRender()->Holder();
        holder.device->Clear(0, nullptr, D3DCLEAR_TARGET, holder.clearColour, 1.0f, 0);
    }
    void Update(float) override {
        if (++frames % kFramesPerIteration == 0) {
            PostQuitMessage(0);
        }
    }
    int frames = 0;
};

void BM_ShellLoop(benchmark::State& state) {
    char tmpl[] = "/tmp/qm_bench_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        state.SkipWithError("no temp folder");
        return;
    }
    std::string app = std::string("Z:") + tmpl;
    for (char& c : app) {
        c = c == '/' ? '\\' : c;
    }
    SetPathMacro(ePathMacro::App, cString(std::u16string(app.begin(), app.end())));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = MainWindowProc;
    wc.lpszClassName = u"QuillmarshClass";
    RegisterClassExW(&wc);
    if (!DX8Create()) {
        state.SkipWithError("no Direct3D");
        return;
    }
    cConsole::Register();
    auto* game = new cGame();
    if (!CreateWindow(false)) {
        state.SkipWithError("no window");
        delete game;
        return;
    }
    new CountingScene();
    game->SetFocus(cString(u"bench"));
    RunMainLoop(); // the first frames reset the new device
    for (auto _ : state) {
        RunMainLoop();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFramesPerIteration,
                                               benchmark::Counter::kIsRate);
    DestroyWindowAndDevice();
    delete game;
    DX8Destroy();
    UnregisterClassW(u"QuillmarshClass", nullptr);
    std::filesystem::remove_all(tmpl);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                times[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

const int kRounds = BenchRounds(7); // alternating, so a slow spell of a shared machine hits both sides

std::string RoundName(const char* loop, int round) {
    return std::string(loop) + "/round:" + std::to_string(round);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    PrintLoad("at start");
    for (int round = 1; round <= kRounds; ++round) {
        benchmark::RegisterBenchmark(RoundName("BM_BareSdlGlLoop", round).c_str(), BM_BareSdlGlLoop)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(RoundName("BM_ShellLoop", round).c_str(), BM_ShellLoop)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Same frames per iteration, so each round's frame-rate ratio is the inverse time ratio.
    Ratios ratios;
    for (int round = 1; round <= kRounds; ++round) {
        const auto ours = reporter.times.find(RoundName("BM_ShellLoop", round) + "/real_time");
        const auto peer = reporter.times.find(RoundName("BM_BareSdlGlLoop", round) + "/real_time");
        if (ours != reporter.times.end() && peer != reporter.times.end() && ours->second > 0) {
            ratios.Add(peer->second, ours->second);
        }
    }
    if (ratios.values.empty()) {
        std::fprintf(stderr, "no round ran both loops\n");
        return 1;
    }
    PrintRatios("fps BM_ShellLoop / BM_BareSdlGlLoop", ratios, ">= 1.0");
    benchmark::Shutdown();
    return 0;
}
