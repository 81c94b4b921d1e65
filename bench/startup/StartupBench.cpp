// Start to main menu with the full data folder: the splash scene's pictures, the loading queue
// worked off step by step, and the end of loading (locale, fonts, windows, profiles), against
// the bare decode of every file that loads (libpng, libjpeg, vorbisfile for samples; the
// streams only opened, as the loader only opens them), in alternating rounds of the same run.
// Prints the median ratio, the loading steps the pacing imposes (seven frames per item with the
// label) and the peak resident memory. No device: textures stay in memory, nothing is uploaded.
// Goal: at most 1.5 x the decode floor, the pacing frames apart.

#include "game/GameControlFunctions.h"
#include "game/Garden.h"

#include "app/LoadingWidget.h"
#include "app/ResourceFunctions.h"
#include "app/SplashWidget.h"

#include "engine/base/Path.h"
#include "engine/core/Console.h"
#include "engine/core/Game.h"
#include "engine/io/DataManager.h"
#include "engine/render/Texture.h"

#include "bench/support/BenchPaths.h"

#include <cstdio>
#include <png.h>
// jpeglib.h needs FILE and size_t first.
#include <jpeglib.h>
#include <vorbis/vorbisfile.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<unsigned char> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- the floor -----------------------------------------------------------------------------

size_t DecodePng(const fs::path& p) {
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f)
        return 0;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    size_t bytes = 0;
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16, nullptr);
        bytes = png_get_rowbytes(png, info) * png_get_image_height(png, info);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return bytes;
}

size_t DecodeJpeg(const fs::path& p) {
    const std::vector<unsigned char> data = ReadAll(p);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    std::vector<unsigned char> row(static_cast<size_t>(cinfo.output_width) * cinfo.output_components);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return row.size();
}

size_t DecodeOgg(const fs::path& p, bool whole) {
    OggVorbis_File vf;
    if (ov_fopen(p.c_str(), &vf) != 0)
        return 0;
    size_t total = 0;
    if (whole) {
        char buf[16384];
        int section = 0;
        long n = 0;
        while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0)
            total += static_cast<size_t>(n);
    }
    ov_clear(&vf);
    return total;
}

struct FloorFiles {
    std::vector<fs::path> png, jpg, samples, streams;
};

// The texture folders that conf/loading.lua queues (its loadTextures lines), relative to the data
// folder: read from the script itself, as the game reads it, so that the floor grows with the
// queue.
std::vector<std::string> QueuedTextureFolders(const fs::path& data) {
    cString script;
    if (cDataManager::ReadTextFile(cPath(WinForm((data / "conf" / "loading.lua").string())), &script) != 0)
        return {};
    const std::string text = script.ToUtf8();
    // loadTextures("{StaticPath}\\texture\\gui\\"), the backslashes doubled by Lua's escapes.
    const std::regex line(R"re(loadTextures\("\{StaticPath\}((?:\\\\\w+)+)\\\\"\))re");
    std::vector<std::string> folders;
    for (std::sregex_iterator m(text.begin(), text.end(), line), none; m != none; ++m) {
        std::string folder = std::regex_replace((*m)[1].str(), std::regex(R"(\\\\)"), "/");
        folders.push_back(folder.substr(1));
    }
    return folders;
}

// Every file the start-up loads: the texture folders of the loading queue, the splash, the two
// system pictures and the loading screen's font, the masks beside any texture, the locale's
// fonts and pictures, the samples and the streams. Empty png when the queue names no folder.
FloorFiles CollectFloor(const fs::path& data) {
    FloorFiles f;
    auto images = [&](const fs::path& dir) {
        if (!fs::is_directory(dir))
            return;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string ext = e.path().extension().string();
            if (ext == ".png")
                f.png.push_back(e.path());
            else if (ext == ".jpg" || ext == ".alpha")
                f.jpg.push_back(e.path());
        }
    };
    const std::vector<std::string> queued = QueuedTextureFolders(data);
    if (queued.empty())
        return f;
    for (const std::string& d : queued)
        images(data / d);
    for (const char* d : {"texture/splash", "texture/system", "font/loading", "font/en", "texture/locale/en"})
        images(data / d);
    for (const char* d : {"sound/gui", "sound/game"})
        for (const auto& e : fs::directory_iterator(data / d))
            if (e.path().extension() == ".ogg")
                f.samples.push_back(e.path());
    for (const auto& e : fs::directory_iterator(data / "sound/music"))
        if (e.path().extension() == ".ogg")
            f.streams.push_back(e.path());
    return f;
}

double FloorSeconds(const FloorFiles& f) {
    const auto t0 = Clock::now();
    size_t sink = 0;
    for (const auto& p : f.png)
        sink += DecodePng(p);
    for (const auto& p : f.jpg)
        sink += DecodeJpeg(p);
    for (const auto& p : f.samples)
        sink += DecodeOgg(p, true);
    for (const auto& p : f.streams)
        sink += DecodeOgg(p, false);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return sink > 0 ? s : -1;
}

// --- our start-up ----------------------------------------------------------------------------

struct StartupRun {
    double seconds = 0;
    int steps = 0;
    size_t textures = 0;
};

StartupRun Startup(const std::string& app) {
    SetPathMacro(ePathMacro::App, WinForm(app));
    cConsole::Register();
    auto* game = new cGame;
    StartupRun run;
    const auto t0 = Clock::now();
    {
        cGarden garden;
        garden.cMiddle::InitApplication();
        RegisterResourceFunctions();
        PublishGameControls();
        new cSplashWidget(garden);
        auto* loading = new cLoadingWidget(garden);
        game->SetFocus(cString(u"loading"));
        // The scene reports the end to the game object, which switches to the menu and so
        // unfocuses the loading scene.
        while (game->GetFocused() == loading && run.steps < 1000000) {
            loading->Update(1.0f / 60.0f);
            ++run.steps;
        }
        run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        run.textures = GetTextureRegistry().size();
    }
    delete game;
    return run;
}

} // namespace

int main() {
    // Without a sound device the start-up loads no sample, while the floor decodes them all.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path data = QM_DATA_DIR;
    char tmpl[] = "/tmp/qm_startup_XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    fs::create_directory_symlink(data, fs::path(tmpl) / "data");
    fs::current_path(tmpl); // "{StaticPath}" is the relative folder "data"
    const FloorFiles files = CollectFloor(data);
    if (files.png.empty()) {
        std::fprintf(stderr, "conf/loading.lua queues no texture folder that the floor can read\n");
        return 1;
    }

    const int rounds = 9; // the median of nine: a busy machine moves single rounds by a third
    std::vector<double> ratios, ours, floors;
    StartupRun last;
    for (int r = 0; r < rounds; ++r) {
        // Alternate which side goes first, so neither always meets a warm cache.
        double floor = 0;
        if (r % 2 == 0) {
            floor = FloorSeconds(files);
            last = Startup(std::string(tmpl) + "/app" + std::to_string(r));
        } else {
            last = Startup(std::string(tmpl) + "/app" + std::to_string(r));
            floor = FloorSeconds(files);
        }
        ours.push_back(last.seconds);
        floors.push_back(floor);
        ratios.push_back(last.seconds / floor);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(ours.begin(), ours.end());
    std::sort(floors.begin(), floors.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("files: %zu png, %zu jpeg, %zu samples, %zu streams; %zu textures registered\n",
                files.png.size(), files.jpg.size(), files.samples.size(), files.streams.size(),
                last.textures);
    std::printf("start to menu (median of %d): %.1f ms of work; decode floor %.1f ms\n", rounds,
                ours[rounds / 2] * 1e3, floors[rounds / 2] * 1e3);
    std::printf(
        "loading steps imposed by the pacing: %d (%.2f s at 60 frames per second, not counted above)\n",
        last.steps, last.steps / 60.0);
    std::printf(
        "ratio start-up / decode floor: median %.2f (lowest %.2f, highest %.2f) over %d rounds (goal at "
        "most 1.50)\n",
        ratios[rounds / 2], ratios.front(), ratios.back(), rounds);
    std::printf("peak resident memory: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    fs::current_path("/");
    fs::remove_all(tmpl);
    return 0;
}
