// Frame overhead of the shell's main loop with an empty scene (only the clear) against a bare
// SDL2 + GL loop that clears and swaps, measured in the same run on the same driver, in
// alternating rounds of short passes, each timed by the CPU time of the process (a frame costs a
// microsecond or so, and on a busy machine wall time measures the time slices taken away). Prints frames per
// second of both and the median, lowest and highest of the rounds' ratios (goal >= 1.0). Beside it the same
// bare loop doing the work the shell must do besides: a frame clock read for dt, the device's reading of the
// GL error flags after each swap (every error is counted, frame by frame), and, on a window whose buffer does
// not keep its content (double-buffered), the clear into a framebuffer object that is copied to the window
// before the swap, as the COPY swap effect needs. The shell's loop has no timer here, so its timer check
// finds none and reads no clock. Run with SDL_VIDEODRIVER=offscreen for a headless machine.

#include "engine/base/Path.h"
#include "engine/core/Console.h"
#include "engine/core/Game.h"
#include "engine/platform/Device.h"
#include "engine/platform/Shell.h"
#include "engine/render/Render.h"

#include "bench/support/Rounds.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <d3d8_test.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kFramesPerIteration = 50;
// A pass: batches of kFramesPerIteration frames for this long. A round is several passes of the
// three loops in turn, each loop's figure the median of its passes (RunRounds): a frame costs
// about a microsecond, and the machine's speed drifts over spells much longer than a pass.
const double kPassSeconds = BenchSeconds(0.05);
constexpr int kPasses = 6;
const int kRounds = BenchRounds(7);

// What the shell's device did: draw into its window's buffer (1) or into a framebuffer object
// copied to the window (0); -1 before it ran.
int g_oursDrawsIntoWindow = -1;

// The bare loop; sameWork adds the frame clock, the GL error check and, on a double-buffered
// window, the framebuffer object and its copy to the window. Its window and context are made
// once and kept for every pass; a pass makes its context current first.
class BareSide {
public:
    explicit BareSide(bool sameWork) : m_sameWork(sameWork) {}
    ~BareSide() {
        if (m_context)
            SDL_GL_DeleteContext(m_context);
        if (m_window)
            SDL_DestroyWindow(m_window);
    }
    double SecondsPerFrame() {
        if (!m_context && !Open())
            return 0;
        SDL_GL_MakeCurrent(m_window, m_context);
        return CpuSecondsPerItem([&] { Frames(); }, kFramesPerIteration, kPassSeconds);
    }

private:
    using GenFn = void (*)(GLsizei, GLuint*);
    using BindFn = void (*)(GLenum, GLuint);
    using StorageFn = void (*)(GLenum, GLenum, GLsizei, GLsizei);
    using AttachFn = void (*)(GLenum, GLenum, GLenum, GLuint);
    using BlitFn = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);

    bool Open() {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        m_window = SDL_CreateWindow("bare", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
        m_context = m_window ? SDL_GL_CreateContext(m_window) : nullptr;
        SDL_GL_ResetAttributes();
        if (m_context == nullptr) {
            std::fprintf(stderr, "no GL context: %s\n", SDL_GetError());
            return false;
        }
        SDL_GL_SetSwapInterval(0);
        m_blit = reinterpret_cast<BlitFn>(SDL_GL_GetProcAddress("glBlitFramebuffer"));
        m_bindFramebuffer = reinterpret_cast<BindFn>(SDL_GL_GetProcAddress("glBindFramebuffer"));
        GLint doubled = 0;
        glGetIntegerv(GL_DOUBLEBUFFER, &doubled);
        if (m_sameWork && doubled) {
            GLuint colour = 0;
            reinterpret_cast<GenFn>(SDL_GL_GetProcAddress("glGenFramebuffers"))(1, &m_fbo);
            reinterpret_cast<GenFn>(SDL_GL_GetProcAddress("glGenRenderbuffers"))(1, &colour);
            reinterpret_cast<BindFn>(SDL_GL_GetProcAddress("glBindRenderbuffer"))(GL_RENDERBUFFER, colour);
            reinterpret_cast<StorageFn>(SDL_GL_GetProcAddress("glRenderbufferStorage"))(GL_RENDERBUFFER,
                                                                                        GL_RGBA8, 1024, 768);
            m_bindFramebuffer(GL_FRAMEBUFFER, m_fbo);
            reinterpret_cast<AttachFn>(SDL_GL_GetProcAddress("glFramebufferRenderbuffer"))(
                GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        }
        m_last = SDL_GetPerformanceCounter();
        return true;
    }

    void Frames() {
        for (int i = 0; i < kFramesPerIteration; ++i) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            if (m_sameWork) {
                const Uint64 now = SDL_GetPerformanceCounter();
                m_dt = static_cast<float>(now - m_last) / static_cast<float>(SDL_GetPerformanceFrequency());
                m_last = now;
            }
            glClearColor(0.0f, 0.25f, 0.25f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            if (m_fbo) {
                m_bindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
                m_bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
                m_blit(0, 0, 1024, 768, 0, 0, 1024, 768, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            }
            SDL_GL_SwapWindow(m_window);
            if (m_fbo) {
                m_bindFramebuffer(GL_FRAMEBUFFER, m_fbo);
            } else {
                glFlush(); // as the device's present does where the swap flushes nothing
            }
            if (m_sameWork) {
                for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
                    ++m_errors;
                }
            }
        }
        benchmark::DoNotOptimize(m_dt);
        benchmark::DoNotOptimize(m_errors);
    }

    const bool m_sameWork;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    GLuint m_fbo = 0;
    BlitFn m_blit = nullptr;
    BindFn m_bindFramebuffer = nullptr;
    Uint64 m_last = 0;
    float m_dt = 0;
    unsigned m_errors = 0;
};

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

// The shell's own loop: the game object, its window and device made once, as the program makes
// them, and RunMainLoop run in batches of kFramesPerIteration frames.
class ShellSide {
public:
    ~ShellSide() {
        if (m_context)
            SDL_GL_MakeCurrent(m_window, m_context);
        if (m_windowMade)
            DestroyWindowAndDevice();
        delete m_game;
        if (m_direct3D)
            DX8Destroy();
        if (m_classRegistered)
            UnregisterClassW(u"QuillmarshClass", nullptr);
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    double SecondsPerFrame() {
        if (!m_context && !Open())
            return 0;
        SDL_GL_MakeCurrent(m_window, m_context);
        return CpuSecondsPerItem([] { RunMainLoop(); }, kFramesPerIteration, kPassSeconds);
    }

private:
    bool Open() {
        if (m_game) {
            return false; // made once; a failure is not retried
        }
        char tmpl[] = "/tmp/qm_bench_XXXXXX";
        if (mkdtemp(tmpl) == nullptr) {
            std::fprintf(stderr, "no temp folder\n");
            return false;
        }
        m_folder = tmpl;
        std::string app = std::string("Z:") + tmpl;
        for (char& c : app) {
            c = c == '/' ? '\\' : c;
        }
        SetPathMacro(ePathMacro::App, cString(std::u16string(app.begin(), app.end())));
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = MainWindowProc;
        wc.lpszClassName = u"QuillmarshClass";
        m_classRegistered = RegisterClassExW(&wc) != 0;
        m_direct3D = DX8Create();
        if (!m_direct3D) {
            std::fprintf(stderr, "no Direct3D\n");
            return false;
        }
        cConsole::Register();
        m_game = new cGame();
        m_windowMade = CreateWindow(false);
        if (!m_windowMade) {
            std::fprintf(stderr, "no window\n");
            return false;
        }
        new CountingScene();
        m_game->SetFocus(cString(u"bench"));
        g_oursDrawsIntoWindow = CompatD3D8BackBufferIsWindow(GetRender()->Holder().device) ? 1 : 0;
        RunMainLoop(); // the first frames reset the new device
        m_window = SDL_GL_GetCurrentWindow();
        m_context = SDL_GL_GetCurrentContext();
        return m_context != nullptr;
    }

    std::string m_folder;
    bool m_classRegistered = false;
    bool m_direct3D = false;
    bool m_windowMade = false;
    cGame* m_game = nullptr;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv); // accepts the common flags; the rounds below are the measure
    PrintLoad("at start");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<std::vector<double>> t;
    bool ran = false;
    {
        ShellSide shell;
        BareSide bare(false), sameWork(true);
        const std::vector<Side> sides = {{"shell", [&] { return shell.SecondsPerFrame(); }},
                                         {"bare", [&] { return bare.SecondsPerFrame(); }},
                                         {"same-work", [&] { return sameWork.SecondsPerFrame(); }}};
        ran = RunRounds(kRounds, sides, t, kPasses);
    }
    if (!ran)
        return 1;
    // Seconds per frame, so each round's frame-rate ratio is the peer's time over ours.
    Ratios ratios, same;
    for (int r = 0; r < kRounds; ++r) {
        const size_t i = static_cast<size_t>(r);
        // A side left out (QM_BENCH_ONLY) shows 0.
        const auto fps = [&](size_t side) { return t[side][i] > 0 ? 1 / t[side][i] : 0.0; };
        std::printf("round %d: shell %.0f, bare %.0f, same work %.0f frames per second\n", r + 1, fps(0),
                    fps(1), fps(2));
        ratios.Add(t[1][i], t[0][i]);
        same.Add(t[2][i], t[0][i]);
    }
    std::printf("the shell's device draws into %s\n", g_oursDrawsIntoWindow == 1
                                                          ? "its window's buffer"
                                                          : "a framebuffer object copied to the window");
    PrintRatios("fps shell loop / bare SDL + GL loop", ratios, ">= 1.0");
    PrintRatios("fps shell loop / bare loop doing the same work", same, ">= 1.0");
    SDL_Quit();
    return 0;
}
