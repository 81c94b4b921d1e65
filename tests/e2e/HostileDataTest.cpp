// A data folder and a machine as a player's may be: named pipes and oversized files in the data
// folder, a comic of a quarter of a million layers, a missing sound, no audio device, volumes out
// of range in the settings, and SIGTERM at every stage of the start-up. The real program runs
// in a temporary home over our data folder, every file of it linked, the changed ones real; each
// run is bounded: a program that does not end when asked is killed and the case fails.

#include "tests/e2e/ProgramSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kLoaded = "autoexec: loading has ended";

// A script as the program reads them: UTF-16LE after the byte-order character.
void WriteScript(const fs::path& file, const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    std::error_code ignored;
    fs::remove(file, ignored);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << out;
}

// The folders of `from` made anew under `to`, every file in them a symbolic link to its original:
// a case replaces what it changes without touching the built data folder.
void LinkTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        const fs::path target = to / entry.path().filename();
        if (entry.is_directory())
            LinkTree(entry.path(), target);
        else
            fs::create_symlink(entry.path(), target);
    }
}

// A fresh name at the path: whatever was there (a link to our data) goes first.
fs::path Fresh(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
    return file;
}

struct RunResult {
    int exitCode = -1;      // -1: killed at the guard, or died of a signal
    bool reached = false;   // the log showed the text waited for
    double endSeconds = -1; // from SIGTERM to the end
    long peakKb = 0;
    std::string log;
};

class HostileDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = ProgramPath();
        ASSERT_TRUE(fs::exists(program_)) << program_;
        data_ = fs::path(program_).parent_path() / "data";
        ASSERT_TRUE(fs::exists(data_ / "conf" / "loading.lua")) << "build the data folder first";
        root_ = MakeTemporaryRoot("qm_hostile_");
        ASSERT_FALSE(root_.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path Data() const { return root_ / "work" / "data"; }
    fs::path App() const { return root_ / "xdg" / "tarvendel" / "Quillmarsh"; }

    // A fresh home and data folder; without slides unless asked, and with a mark at the end of
    // loading; the settings script given (empty: a windowed run).
    void Prepare(bool slides, const std::string& settings = "runWindowed = true\n") {
        RenewTemporaryRoot(root_);
        LinkTree(data_, Data());
        if (!slides)
            WriteScript(Data() / "conf" / "splash.lua", "function FillSplash(splash)\nend\n");
        WriteScript(Data() / "conf" / "autoexec.lua", std::string("print('") + kLoaded + "')\n");
        WriteScript(App() / "conf" / "settings.lua", settings);
        for (const fs::path& p : {root_ / "xdg" / "tarvendel", App(), App() / "conf"})
            fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace);
        fs::permissions(App() / "conf" / "settings.lua", fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
    }

    // Starts the program, waits until its log shows `text` (or it ends), sends SIGTERM and waits
    // for the end. Only the test's guard against a hang limits the waits; a program still running
    // there is killed (exit code -1).
    RunResult StartAndEnd(const std::string& text, std::map<std::string, std::string> env = {}) {
        RunResult run;
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir((root_ / "work").c_str()) != 0)
                _exit(100);
            UseTemporaryHome(root_);
            for (const auto& [name, value] : env)
                setenv(name.c_str(), value.c_str(), 1);
            execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
            _exit(101);
        }
        const fs::path logFile = App() / "_log.html";
        auto readLog = [&] { return fs::exists(logFile) ? ReadUtf16Ascii(logFile) : std::string(); };
        run.reached = WaitWhileRunning(pid, [&] { return readLog().find(text) != std::string::npos; });
        if (!HasEnded(pid)) {
            const auto asked = std::chrono::steady_clock::now();
            kill(pid, SIGTERM);
            WaitWhileRunning(pid, [] { return false; });
            run.endSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
        }
        const bool ended = HasEnded(pid);
        if (!ended)
            kill(pid, SIGKILL);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        run.exitCode = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.peakKb = usage.ru_maxrss;
        run.log = readLog();
        return run;
    }

    std::string program_;
    fs::path data_;
    fs::path root_;
};

// Named pipes where a level, a comic and a window script belong: nothing waits on them, each is
// said with its path and what it is, and the game goes on as without the file; SIGTERM ends it.
TEST_F(HostileDataTest, NamedPipesInTheDataFolderAreRefusedAtOnce) {
    Prepare(false);
    for (const fs::path& p :
         {Data() / "level" / "level099.lvl", Data() / "comics" / "intro0.CMX", Data() / "gui" / "main.lua"})
        ASSERT_EQ(mkfifo(Fresh(p).c_str(), 0600), 0) << p;
    const RunResult run = StartAndEnd(kLoaded);
    EXPECT_TRUE(run.reached) << "loading must end\n" << run.log;
    EXPECT_EQ(run.exitCode, 0) << "SIGTERM must end it (" << run.endSeconds << " s)";
    for (const char* file : {"level\\level099.lvl", "comics\\intro0.CMX", "gui\\main.lua"})
        EXPECT_NE(run.log.find(std::string(file) + " cannot be opened: it is a named pipe, not a file"),
                  std::string::npos)
            << file << "\n"
            << run.log;
    std::printf("named pipes: SIGTERM ended the program in %.3f s\n", run.endSeconds);
}

// Files that are too large or of too many parts are refused with their names, and cost nothing.
TEST_F(HostileDataTest, OversizedLevelsAndComicsAreRefusedByName) {
    Prepare(false);
    // Six level files of 300 MB (sparse: the disk holds nothing of them).
    for (int i = 0; i < 6; ++i) {
        std::ofstream(Fresh(Data() / "level" / ("level1" + std::to_string(10 + i) + ".lvl")),
                      std::ios::binary)
            << "x";
        fs::resize_file(Data() / "level" / ("level1" + std::to_string(10 + i) + ".lvl"), 300u << 20);
    }
    // A comic of 250,000 empty layers (1.5 MB): refused at its 4,097th.
    std::string comic("\x64\0\0\0", 4);
    for (int i = 0; i < 250000; ++i)
        comic.append(6, '\0');
    std::ofstream(Fresh(Data() / "comics" / "intro0.CMX"), std::ios::binary) << comic;
    const RunResult run = StartAndEnd(kLoaded);
    EXPECT_TRUE(run.reached) << run.log;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(
        run.log.find("level110.lvl refused: 314572800 bytes, more than the 16777216 a data file may have"),
        std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("intro0.CMX refused: more than 4096 layers"), std::string::npos) << run.log;
    std::printf("oversized files: peak resident memory %ld kB\n", run.peakKb);
    EXPECT_LT(run.peakKb, 1024L * 1024) << "six levels of 300 MB were not read";
}

// A sound taken away is named with its path where the game's sound table misses it.
TEST_F(HostileDataTest, AMissingGameSoundIsNamedWithItsFile) {
    Prepare(false);
    fs::remove(Data() / "sound" / "game" / "achieve.ogg");
    RunResult run = StartAndEnd(kLoaded);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.log.find("ParseResources: sound not loaded: 16 &#39;achieve&#39; (not found in "
                           "data\\sound\\gui\\, data\\sound\\game\\)"),
              std::string::npos)
        << run.log;
    // A sound file that is there but cannot be loaded is named itself.
    Prepare(false);
    std::ofstream(Fresh(Data() / "sound" / "game" / "achieve.ogg"), std::ios::binary) << "not an ogg";
    run = StartAndEnd(kLoaded);
    EXPECT_NE(
        run.log.find("ParseResources: sound not loaded: 16 &#39;achieve&#39; (data\\sound\\game\\achieve.ogg "
                     "could not be loaded)"),
        std::string::npos)
        << run.log;
}

// Without an audio device the player's volumes survive the run; volumes out of range are refused
// with a word and the defaults kept.
TEST_F(HostileDataTest, VolumesSurviveAStartWithoutSoundAndBadOnesAreSaid) {
    Prepare(false, "runWindowed = true\nsoundVolume = 0.25\nmusicVolume = 0.75\n");
    RunResult run = StartAndEnd(kLoaded, {{"SDL_AUDIODRIVER", "no-such-driver"}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.log.find("Init: BASS_Init"), std::string::npos) << "the device was refused\n" << run.log;
    std::string settings = ReadUtf16Ascii(App() / "conf" / "settings.lua");
    EXPECT_NE(settings.find("soundVolume=0.250000"), std::string::npos) << settings;
    EXPECT_NE(settings.find("musicVolume=0.750000"), std::string::npos) << settings;

    Prepare(false, "runWindowed = true\nsoundVolume = 1.7\nmusicVolume = -0.2\n");
    run = StartAndEnd(kLoaded);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.log.find("settings.lua: soundVolume 1.700000 is not a volume from 0 to 1; 0.5 is used"),
              std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("settings.lua: musicVolume -0.200000 is not a volume from 0 to 1; 0.5 is used"),
              std::string::npos)
        << run.log;
    settings = ReadUtf16Ascii(App() / "conf" / "settings.lua");
    EXPECT_NE(settings.find("soundVolume=0.500000"), std::string::npos) << settings;
}

// SIGTERM at each stage of the start: during the slides, as the loading queue begins its load,
// inside the end of loading, and after a whole start with the slides, whose peak memory stays
// small. The program ends cleanly every time.
TEST_F(HostileDataTest, SigtermEndsEveryStageOfTheStart) {
    const struct {
        const char* stage;
        bool slides;
    } stages[] = {
        {"Show splash screen...", true},
        {"Start loading...", false},
        {"Loading complete.", false},
        {kLoaded, true},
    };
    for (const auto& s : stages) {
        SCOPED_TRACE(s.stage);
        Prepare(s.slides);
        const RunResult run = StartAndEnd(s.stage);
        EXPECT_TRUE(run.reached) << run.log;
        EXPECT_EQ(run.exitCode, 0) << run.log;
        std::printf("SIGTERM after \"%s\": ended in %.3f s, peak resident memory %ld kB\n", s.stage,
                    run.endSeconds, run.peakKb);
        // A whole start with the slides and the loading queue: the software rasteriser alone
        // takes a few hundred megabytes (more under the sanitizers); the slides' draws kept
        // queued took 1.7 GB.
        if (s.slides && std::string(s.stage) == kLoaded) {
            EXPECT_LT(run.peakKb, 1024L * 1024) << "peak resident memory in kB";
        }
    }
}

} // namespace
