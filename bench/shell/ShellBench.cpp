// Frame overhead of the shell's main loop with no scene (only the clear) against a bare SDL2 + GL
// loop that clears and swaps, measured in the same run on the same driver. Prints frames per
// second of both and their ratio (goal >= 0.95). Run with SDL_VIDEODRIVER=offscreen for a
// headless machine.

#include "engine/core/Console.h"
#include "engine/core/Game.h"
#include "engine/core/Path.h"
#include "engine/platform/Device.h"
#include "engine/platform/Shell.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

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
            // Offscreen EGL swaps without flushing: without this the driver would skip the work
            // a displayed frame costs, and the peer would measure nothing.
            glFinish();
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
    void Render() override {} // empty: the frame is the shell's and the device's overhead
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

BENCHMARK(BM_BareSdlGlLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShellLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ours = reporter.times.find("BM_ShellLoop");
    auto peer = reporter.times.find("BM_BareSdlGlLoop");
    if (ours != reporter.times.end() && peer != reporter.times.end() && ours->second > 0) {
        // Same frames per iteration, so the frame-rate ratio is the inverse time ratio.
        std::printf("ratio fps BM_ShellLoop / BM_BareSdlGlLoop = %.3f (goal >= 0.95)\n",
                    peer->second / ours->second);
    }
    benchmark::Shutdown();
    return 0;
}
