// Frame overhead of the shell's main loop with an empty scene (only the clear) against a bare
// SDL2 + GL loop that clears and swaps, measured in the same run on the same driver, in
// alternating rounds. Prints frames per second of both and the median, lowest and highest of the
// rounds' ratios (goal >= 1.0). Beside it the same bare loop doing the work the shell must do
// besides: a frame clock read for dt, the device's reading of the GL error flags after each swap
// (every error is counted, frame by frame), and, on a window whose buffer does not keep its
// content (double-buffered), the clear into a framebuffer object that is copied to the window
// before the swap, as the COPY swap effect needs. The shell's loop has no timer here, so its
// timer check finds none and reads no clock. Run with SDL_VIDEODRIVER=offscreen for a headless
// machine.

#include "engine/core/Console.h"
#include "engine/core/Game.h"
#include "engine/core/Path.h"
#include "engine/platform/Device.h"
#include "engine/platform/Shell.h"
#include "engine/render/Render.h"

#include "bench/support/Rounds.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <d3d8_test.h>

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

// What the shell's device did in the last round: draw into its window's buffer (1) or into a
// framebuffer object copied to the window (0); -1 before the first round.
int g_oursDrawsIntoWindow = -1;

// The bare loop; sameWork adds the frame clock, the GL error check and, on a double-buffered
// window, the framebuffer object and its copy to the window.
void BareLoop(benchmark::State& state, bool sameWork) {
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
    using GenFn = void (*)(GLsizei, GLuint*);
    using BindFn = void (*)(GLenum, GLuint);
    using StorageFn = void (*)(GLenum, GLenum, GLsizei, GLsizei);
    using AttachFn = void (*)(GLenum, GLenum, GLenum, GLuint);
    using BlitFn = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
    const auto blit = reinterpret_cast<BlitFn>(SDL_GL_GetProcAddress("glBlitFramebuffer"));
    const auto bindFramebuffer = reinterpret_cast<BindFn>(SDL_GL_GetProcAddress("glBindFramebuffer"));
    GLint doubled = 0;
    glGetIntegerv(GL_DOUBLEBUFFER, &doubled);
    GLuint fbo = 0, colour = 0;
    if (sameWork && doubled) {
        reinterpret_cast<GenFn>(SDL_GL_GetProcAddress("glGenFramebuffers"))(1, &fbo);
        reinterpret_cast<GenFn>(SDL_GL_GetProcAddress("glGenRenderbuffers"))(1, &colour);
        reinterpret_cast<BindFn>(SDL_GL_GetProcAddress("glBindRenderbuffer"))(GL_RENDERBUFFER, colour);
        reinterpret_cast<StorageFn>(SDL_GL_GetProcAddress("glRenderbufferStorage"))(GL_RENDERBUFFER, GL_RGBA8,
                                                                                    1024, 768);
        bindFramebuffer(GL_FRAMEBUFFER, fbo);
        reinterpret_cast<AttachFn>(SDL_GL_GetProcAddress("glFramebufferRenderbuffer"))(
            GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    }
    Uint64 last = SDL_GetPerformanceCounter();
    float dt = 0;
    unsigned errors = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFramesPerIteration; ++i) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            if (sameWork) {
                const Uint64 now = SDL_GetPerformanceCounter();
                dt = static_cast<float>(now - last) / static_cast<float>(SDL_GetPerformanceFrequency());
                last = now;
            }
            glClearColor(0.0f, 0.25f, 0.25f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            if (fbo) {
                bindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
                bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
                blit(0, 0, 1024, 768, 0, 0, 1024, 768, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            }
            SDL_GL_SwapWindow(window);
            if (fbo) {
                bindFramebuffer(GL_FRAMEBUFFER, fbo);
            }
            if (sameWork) {
                for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
                    ++errors;
                }
            }
        }
    }
    benchmark::DoNotOptimize(dt);
    benchmark::DoNotOptimize(errors);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFramesPerIteration,
                                               benchmark::Counter::kIsRate);
    state.counters["copied"] = fbo ? 1 : 0;
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}

void BM_BareSdlGlLoop(benchmark::State& state) {
    BareLoop(state, false);
}

void BM_BareSameWorkLoop(benchmark::State& state) {
    BareLoop(state, true);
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
    g_oursDrawsIntoWindow = CompatD3D8BackBufferIsWindow(GetRender()->Holder().device) ? 1 : 0;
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
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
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
    // Each round starts with another of the three loops, so none always meets a machine that
    // another has warmed.
    const std::pair<const char*, void (*)(benchmark::State&)> loops[] = {
        {"BM_ShellLoop", BM_ShellLoop},
        {"BM_BareSdlGlLoop", BM_BareSdlGlLoop},
        {"BM_BareSameWorkLoop", BM_BareSameWorkLoop}};
    for (int round = 1; round <= kRounds; ++round) {
        for (int k = 0; k < 3; ++k) {
            const auto& loop = loops[(round + k) % 3];
            benchmark::RegisterBenchmark(RoundName(loop.first, round).c_str(), loop.second)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(BenchSeconds(0.25))
                ->UseRealTime();
        }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Same frames per iteration, so each round's frame-rate ratio is the inverse time ratio.
    Ratios ratios, same;
    const auto time = [&](const char* loop, int round) {
        const auto it = reporter.times.find(RoundName(loop, round));
        return it != reporter.times.end() ? it->second : 0.0;
    };
    for (int round = 1; round <= kRounds; ++round) {
        const double ours = time("BM_ShellLoop", round);
        ratios.Add(time("BM_BareSdlGlLoop", round), ours);
        same.Add(time("BM_BareSameWorkLoop", round), ours);
    }
    if (ratios.values.empty()) {
        std::fprintf(stderr, "no round ran both loops\n");
        return 1;
    }
    std::printf("the shell's device draws into %s\n", g_oursDrawsIntoWindow == 1
                                                          ? "its window's buffer"
                                                          : "a framebuffer object copied to the window");
    PrintRatios("fps BM_ShellLoop / BM_BareSdlGlLoop", ratios, ">= 1.0");
    PrintRatios("fps BM_ShellLoop / BM_BareSameWorkLoop", same, ">= 1.0");
    benchmark::Shutdown();
    return 0;
}
