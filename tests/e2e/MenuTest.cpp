// The menus end to end: the program with our data folder and a driver that plays a session
// through injected input (see MenuDriver.cpp). The first run goes splash -> loading -> main
// menu, names the first profile, adds one, selects, deletes, changes the music volume and the
// language and quits from the pause window; the second run must find all of it kept. Each
// window's screenshot is left in the run's folder for a look.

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

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(BinaryDir().empty());
        program_ = BinaryDir() + "/quillmarsh_menu_driver";
        ASSERT_TRUE(fs::exists(program_));
        char tmpl[] = "/tmp/qm_menu_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        for (const char* d : {"work", "home", "xdg", "run", "shots1", "shots2"})
            fs::create_directories(root_ / d);
        fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directory_symlink(fs::path(BinaryDir()) / "data", root_ / "work" / "data");
    }
    void TearDown() override {
        // Kept when QM_KEEP_MENU_RUN is set, to look at the screenshots.
        if (!std::getenv("QM_KEEP_MENU_RUN"))
            fs::remove_all(root_);
        else
            std::printf("menu run kept in %s\n", root_.c_str());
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

TEST_F(MenuTest, ProfilesVolumeAndLocaleSurviveARestart) {
    ASSERT_EQ(Run(1), 0) << DriverLog(1);
    const std::string log1 = DriverLog(1);
    EXPECT_NE(log1.find("greeting Welcome, Ann!"), std::string::npos) << log1;
    EXPECT_NE(log1.find("rows 1"), std::string::npos) << log1;
    EXPECT_EQ(log1.find("FAILED"), std::string::npos) << log1;
    for (const char* shot : {"profile_new", "main", "profile_select", "profile_add", "messagebox", "options",
                             "locale", "options_ru", "main_ru", "escape"})
        EXPECT_GT(fs::exists(root_ / "shots1" / (std::string(shot) + ".png"))
                      ? fs::file_size(root_ / "shots1" / (std::string(shot) + ".png"))
                      : 0u,
                  1000u)
            << shot;

    ASSERT_EQ(Run(2), 0) << DriverLog(2);
    EXPECT_EQ(Read(root_ / "shots2" / "report.txt"), "players=Ann\ncurrent=Ann\nmusic=0.25\nlocale=ru\n")
        << DriverLog(2);
}

} // namespace
