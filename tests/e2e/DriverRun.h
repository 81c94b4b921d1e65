#pragma once
// The fixture of the driver tests: a driver program (the game with a scripted player, built
// beside quillmarsh) run as a child process in a temporary home, with our data folder, once per
// phase. Each phase leaves its screenshots, its driver.log and its report in shots<phase>/.
// The run's folder is kept when QM_KEEP_E2E_RUN is set, to look at the screenshots and logs.

#include "tests/e2e/ProgramSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

namespace fs = std::filesystem;

inline std::string BinaryDir() {
    const char* dir = std::getenv("QM_BINARY_DIR");
    return dir ? dir : "";
}

inline std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A driver's report: its key=value lines.
inline std::map<std::string, std::string> Fields(const std::string& report) {
    std::map<std::string, std::string> out;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

class DriverRun : public ::testing::Test {
protected:
    explicit DriverRun(std::string driver) : driver_(std::move(driver)) {}

    void SetUp() override {
        ASSERT_FALSE(BinaryDir().empty());
        program_ = BinaryDir() + "/" + driver_;
        ASSERT_TRUE(fs::exists(program_));
        root_ = MakeTemporaryRoot("qm_e2e_run_");
        ASSERT_FALSE(root_.empty());
        fs::create_directory_symlink(fs::path(BinaryDir()) / "data", root_ / "work" / "data");
    }
    void TearDown() override {
        if (!std::getenv("QM_KEEP_E2E_RUN"))
            fs::remove_all(root_);
        else
            std::printf("%s run kept in %s\n", driver_.c_str(), root_.c_str());
    }

    // The exit code of one run, -1 when a signal ended it. A run still going at the test's
    // guard is taken for a hang: it is killed and the test fails, naming it and the driver's
    // last lines.
    int Run(int phase) {
        const fs::path out = Shots(phase);
        fs::create_directories(out);
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir((root_ / "work").c_str()) != 0)
                _exit(100);
            UseTemporaryHome(root_);
            for (const auto& [name, value] : env_)
                setenv(name.c_str(), value.c_str(), 1);
            setenv("QM_DRIVER_PHASE", std::to_string(phase).c_str(), 1);
            setenv("QM_DRIVER_OUT", out.c_str(), 1);
            execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
            _exit(101);
        }
        const int code = WaitForExit(pid);
        if (code == kHung) {
            ADD_FAILURE() << ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() << "."
                          << ::testing::UnitTest::GetInstance()->current_test_info()->name() << ": "
                          << driver_ << " (phase " << phase << ") still ran at the test's guard of "
                          << GuardSeconds() << " s and was killed; the last lines of its driver.log:\n"
                          << LastLines(out / "driver.log");
            return -1;
        }
        return code;
    }
    fs::path Shots(int phase) const { return root_ / ("shots" + std::to_string(phase)); }
    // Copies the phase's screenshots (those of its sub-folders into sub-folders of the same
    // name) to e2e_shots/<test name>/ in the test's working folder, where they stay after the
    // run for a look.
    void KeepShots(int phase) const {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        const fs::path to = fs::current_path() / "e2e_shots" / test;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(Shots(phase), ec)) {
            if (e.path().extension() != ".png")
                continue;
            const fs::path target = to / fs::relative(e.path(), Shots(phase), ec);
            fs::create_directories(target.parent_path(), ec);
            fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing, ec);
        }
    }
    std::string DriverLog(int phase) const { return Read(Shots(phase) / "driver.log"); }
    std::string Report(int phase) const { return Read(Shots(phase) / "report.txt"); }
    // Size of a screenshot of the phase, 0 when it is missing.
    uintmax_t ShotSize(const std::string& name, int phase = 1) const {
        return ShotSizeIn(Shots(phase), name);
    }
    static uintmax_t ShotSizeIn(const fs::path& folder, const std::string& name) {
        const fs::path shot = folder / (name + ".png");
        return fs::exists(shot) ? fs::file_size(shot) : 0u;
    }

    // The run's data folder becomes the data folder with the files of `extra` laid over it
    // (folder by folder, links to the files of both), so a test adds levels and their
    // backgrounds without touching the build's data.
    void LayOverData(const fs::path& extra) {
        const fs::path data = root_ / "work" / "data";
        fs::remove(data);
        Overlay(data, fs::path(BinaryDir()) / "data", extra);
    }
    // Set in the driver's environment on every later run.
    void SetDriverEnv(const std::string& name, const std::string& value) { env_[name] = value; }

    fs::path root_;

private:
    static void Overlay(const fs::path& to, const fs::path& base, const fs::path& extra) {
        fs::create_directories(to);
        // The extra files first: where both have one, the extra one is taken.
        for (const fs::path& from : {extra, base}) {
            for (const fs::directory_entry& e : fs::directory_iterator(from)) {
                const fs::path target = to / e.path().filename();
                const fs::path other = (from == base ? extra : base) / e.path().filename();
                if (e.is_directory() && fs::is_directory(other)) {
                    if (from == extra)
                        Overlay(target, other, e.path());
                } else if (!fs::exists(fs::symlink_status(target))) {
                    fs::create_symlink(fs::absolute(e.path()), target);
                }
            }
        }
    }

    std::map<std::string, std::string> env_;
    std::string driver_;
    std::string program_;
};

} // namespace e2e
