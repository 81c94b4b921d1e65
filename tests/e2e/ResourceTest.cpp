// Missing and oversized resources, end to end: the real program in a temporary home with a copy
// of our data folder from which files were taken away or into which a picture too large for any
// device was put. Each case runs to the end of loading (the copy's autoexec script says when),
// then the program gets SIGTERM; its log must say each problem once, with the name or path, and
// the run's peak resident memory must stay small. The log is read as the HTML file holds it.

#include "tests/e2e/ProgramSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A script as the program reads them: UTF-16LE after the byte-order character.
void WriteScript(const fs::path& file, const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << out;
}

void Put32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    Put32(png, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    Put32(png, static_cast<uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A whole, valid grey PNG of side x side black pixels (at 16384, a quarter of a gigabyte of
// pixels in a few hundred kilobytes),
// compressed row by row so the test itself never holds the picture.
std::string BlackPng(uint32_t side) {
    std::string png = "\x89PNG\r\n\x1A\n";
    std::string header;
    Put32(header, side);
    Put32(header, side);
    header += std::string("\x08\x00\x00\x00\x00", 5); // 8-bit grey, no interlace
    Chunk(png, "IHDR", header);
    z_stream z{};
    deflateInit(&z, 9);
    const std::string row(side + 1, '\0'); // filter byte 0, then the pixels
    std::string idat;
    std::vector<unsigned char> buffer(1 << 16);
    for (uint32_t y = 0; y <= side; ++y) {
        const bool last = y == side;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    Chunk(png, "IDAT", idat);
    Chunk(png, "IEND", "");
    return png;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

struct Case {
    const char* name;
    std::function<void(const fs::path& data)> change;
    // Texts that must appear exactly once in the log, and texts that must not appear.
    std::vector<std::string> once;
    std::vector<std::string> never;
};

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = ProgramPath();
        ASSERT_TRUE(fs::exists(program_)) << program_;
        data_ = fs::path(program_).parent_path() / "data";
        ASSERT_TRUE(fs::exists(data_ / "conf" / "loading.lua")) << "build the data folder first";
        root_ = MakeTemporaryRoot("qm_resource_");
        ASSERT_FALSE(root_.empty());
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // One run in a fresh home with a changed copy of the data folder; the log afterwards, and
    // the run's peak resident memory in kilobytes.
    void Run(const Case& c, std::string& log, long& peakKb) {
        RenewTemporaryRoot(root_);
        const fs::path data = root_ / "work" / "data";
        fs::copy(data_, data, fs::copy_options::recursive);
        // No slides to wait for; the end of loading leaves a mark.
        WriteScript(data / "conf" / "splash.lua", "function FillSplash(splash)\nend\n");
        WriteScript(data / "conf" / "autoexec.lua", "print('autoexec: loading has ended')\n");
        c.change(data);
        const fs::path app = root_ / "xdg" / "tarvendel" / "Quillmarsh";
        WriteScript(app / "conf" / "settings.lua", "runWindowed = true\n");
        for (const fs::path& p : {root_ / "xdg" / "tarvendel", app, app / "conf"})
            fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace);
        fs::permissions(app / "conf" / "settings.lua", fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);

        pid_ = fork();
        if (pid_ == 0) {
            if (chdir((root_ / "work").c_str()) != 0)
                _exit(100);
            UseTemporaryHome(root_);
            execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
            _exit(101);
        }
        const fs::path logFile = app / "_log.html";
        int status = 0;
        rusage usage{};
        const bool loaded = WaitWhileRunning(pid_, [&] {
            return fs::exists(logFile) &&
                   ReadUtf16Ascii(logFile).find("autoexec: loading has ended") != std::string::npos;
        });
        if (!loaded && !HasEnded(pid_)) {
            ADD_FAILURE() << c.name << ": loading had not ended at the guard";
            kill(pid_, SIGKILL);
            wait4(pid_, &status, 0, &usage);
            pid_ = -1;
            return;
        }
        const bool ended = !loaded;
        if (ended)
            wait4(pid_, &status, 0, &usage);
        EXPECT_FALSE(ended) << c.name << ": the program ended before loading did";
        if (!ended) {
            kill(pid_, SIGTERM);
            EXPECT_EQ(wait4(pid_, &status, 0, &usage), pid_);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
        }
        pid_ = -1;
        log = fs::exists(logFile) ? ReadUtf16Ascii(logFile) : std::string();
        peakKb = usage.ru_maxrss;
    }

    std::string program_;
    fs::path data_;
    fs::path root_;
    pid_t pid_ = -1;
};

TEST_F(ResourceTest, MissingAndOversizedResourcesWarnOnceAndCostNoMemory) {
    const Case cases[] = {
        {"missing button texture and music loop",
         [](const fs::path& data) {
             fs::remove(data / "texture" / "gui" / "gui_button.png");
             fs::remove(data / "sound" / "music" / "music0.ogg");
         },
         {"cTexture: </span><span class='warning'>FindTexture &#39;gui_button&#39;. Texture not loaded.",
          "gui_button",
          "loadStream: </span><span class='warning'>File data\\sound\\music\\music0.ogg not found", "music0"},
         {}},
        // Past the device's largest texture (4096): refused on its header, before a quarter of
        // a gigabyte of pixels is decoded.
        {"a huge picture",
         [](const fs::path& data) {
             std::ofstream(data / "texture" / "gui" / "gui_huge.png", std::ios::binary) << BlackPng(16384);
         },
         {"<span class='warning'>Image too large in file data\\texture\\gui\\gui_huge.png: 16384 x 16384 "
          "pixels",
          "gui_huge"},
         {"Internal error in PNG file"}},
    };
    long baselineKb = 0; // the first run's peak: the program with our own pictures
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        long peakKb = 0;
        Run(c, log, peakKb);
        if (baselineKb == 0)
            baselineKb = peakKb;
        ASSERT_NE(log.find("autoexec: loading has ended"), std::string::npos) << log;
        for (const std::string& text : c.once)
            EXPECT_EQ(Count(log, text), 1u) << text << "\n" << log;
        for (const std::string& text : c.never)
            EXPECT_EQ(Count(log, text), 0u) << text << "\n" << log;
        std::printf("%s: peak resident memory %ld kB\n", c.name, peakKb);
        EXPECT_GT(peakKb, 0);
        // The software rasteriser alone takes a few hundred megabytes, and varies with the
        // machine's load and the sanitizers' shadow memory; a gigabyte picture decoded would add
        // at least its gigabyte.
        EXPECT_LT(peakKb, baselineKb + 256L * 1024) << "peak resident memory in kB";
        EXPECT_LT(peakKb, 1024L * 1024) << "peak resident memory in kB";
    }
}

} // namespace
