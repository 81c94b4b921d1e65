// The road between the menu and the levels end to end: the program with our data folder and a
// driver that plays through injected input (see MapDriver.cpp). The first run names the profile
// and goes main menu -> map -> "play" -> the briefing of the first level; the second run finds
// the map again with the first level open and selected. The map's screenshots are left in the
// run's folder for a look.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string BinaryDir() {
    const char* dir = std::getenv("QM_BINARY_DIR");
    return dir ? dir : "";
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(BinaryDir().empty());
        program_ = BinaryDir() + "/quillmarsh_map_driver";
        ASSERT_TRUE(fs::exists(program_));
        char tmpl[] = "/tmp/qm_map_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        for (const char* d : {"work", "home", "xdg", "run", "shots1", "shots2"})
            fs::create_directories(root_ / d);
        fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directory_symlink(fs::path(BinaryDir()) / "data", root_ / "work" / "data");
    }
    void TearDown() override {
        // Kept when QM_KEEP_MAP_RUN is set, to look at the screenshots.
        if (!std::getenv("QM_KEEP_MAP_RUN"))
            fs::remove_all(root_);
        else
            std::printf("map run kept in %s\n", root_.c_str());
    }

    // The exit code of one run, -1 when it did not end within the limit (then it is killed).
    int Run(int phase) {
        const fs::path out = root_ / ("shots" + std::to_string(phase));
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir((root_ / "work").c_str()) != 0)
                _exit(100);
            setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
            setenv("HOME", (root_ / "home").c_str(), 1);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("QM_DRIVER_PHASE", std::to_string(phase).c_str(), 1);
            setenv("QM_DRIVER_OUT", out.c_str(), 1);
            execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
            _exit(101);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(150);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    std::string DriverLog(int phase) const {
        return Read(root_ / ("shots" + std::to_string(phase)) / "driver.log");
    }

    std::string program_;
    fs::path root_;
};

TEST_F(MapTest, MenuToMapToTheLevelAndBackAfterARestart) {
    ASSERT_EQ(Run(1), 0) << DriverLog(1);
    const std::string log1 = DriverLog(1);
    EXPECT_EQ(log1.find("FAILED"), std::string::npos) << log1;
    for (const char* shot : {"map", "start"})
        EXPECT_GT(fs::exists(root_ / "shots1" / (std::string(shot) + ".png"))
                      ? fs::file_size(root_ / "shots1" / (std::string(shot) + ".png"))
                      : 0u,
                  1000u)
            << shot;
    // "play" started the selected level, the first one; the map had opened it.
    EXPECT_EQ(Read(root_ / "shots1" / "report.txt"), "map=1\nselected=0\nmedal0=1\nmedal1=0\nlevel=0\n")
        << log1;

    ASSERT_EQ(Run(2), 0) << DriverLog(2);
    EXPECT_EQ(Read(root_ / "shots2" / "report.txt"), "map=1\nselected=0\nmedal0=1\nmedal1=0\nlevel=0\n")
        << DriverLog(2);
}

} // namespace
