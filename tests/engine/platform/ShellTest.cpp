// The shell's pure pieces: the windowed 4:3 fit, the user's language, the title buffer.

#include "engine/platform/Shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The full window is a 1024 by 768 client plus the frame, so 1030 by 797. In a 1024 by 738 area
// the height gives way: 738 - 29 leaves a client of 709, 709 * 4 / 3 is 945, plus 6 makes 951, and
// x is (1024 - 951) / 2 = 36.
TEST(ShellFit, WindowedRectFitsTheWorkArea) {
    // The windowed style's frame under the stand-in: 3 px dialog frame, 23 px caption.
    RECT frame{0, 0, 0, 0};
    // Growing an empty rectangle leaves the frame's own extents. The rows below are worked out for
    // 6 and 29, so other metrics stop the test here.
    ASSERT_TRUE(AdjustWindowRectEx(&frame, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE, 0));
    ASSERT_EQ(frame.right - frame.left, 6);
    ASSERT_EQ(frame.bottom - frame.top, 29);
    struct Row {
        const char* what;
        RECT work;
        WindowPlacement want;
    } rows[] = {
        {"fits, centred with truncation", {0, 0, 1920, 1040}, {445, 121, 1030, 797}},
        {"fits exactly", {0, 0, 1030, 797}, {0, 0, 1030, 797}},
        {"too tall: height from the work area", {0, 0, 1024, 738}, {36, 0, 951, 738}},
        {"one pixel too short", {0, 0, 1030, 796}, {1, 0, 1028, 796}},
        {"equal overflows take the height", {0, 0, 1000, 767}, {5, 0, 990, 767}},
        {"too wide: width from the work area", {0, 0, 800, 1200}, {0, 288, 800, 624}},
        {"left edge is not looked at", {100, 0, 900, 700}, {0, 0, 900, 699}},
        {"tiny: negative offset truncates toward zero", {0, 0, 100, 50}, {0, -24, 100, 99}},
    };
    for (const Row& row : rows) {
        WindowPlacement got = FitWindowedRect(row.work, frame, 3, 23);
        EXPECT_EQ(got.x, row.want.x) << row.what;
        EXPECT_EQ(got.y, row.want.y) << row.what;
        EXPECT_EQ(got.width, row.want.width) << row.what;
        EXPECT_EQ(got.height, row.want.height) << row.what;
        // Whatever was shrunk keeps a 4:3 client area (to within the truncation).
        int cw = got.width - 6, ch = got.height - 29;
        // Truncating a width loses less than 3 in this difference, truncating a height less than
        // 4. The 900 by 700 area gives a client of 894 by 670, so 2682 - 2680 = 2.
        EXPECT_LE(std::abs(cw * 3 - ch * 4), 4) << row.what;
    }
}

TEST(ShellLanguage, UserLanguageFallsBackToEnglish) {
    struct Row {
        const char* lang;
        const char* want;
    } rows[] = {{"de_DE.UTF-8", "de"}, {"fr", "fr"}, {"C", "en"}, {"POSIX", "en"}, {nullptr, "en"}};
    const char* saved = std::getenv("LANG");
    // The text is copied because later setenv and unsetenv calls may invalidate what getenv
    // returned. The pointer then serves only as a was-set flag.
    std::string keep = saved ? saved : "";
    const char* savedAll = std::getenv("LC_ALL");
    std::string keepAll = savedAll ? savedAll : "";
    // By the POSIX rules both variables outrank LANG, so either one could hide the values set by
    // the rows.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    for (const Row& row : rows) {
        row.lang ? setenv("LANG", row.lang, 1) : unsetenv("LANG");
        EXPECT_STREQ(GetUserLanguage(), row.want) << (row.lang ? row.lang : "(unset)");
    }
    saved ? setenv("LANG", keep.c_str(), 1) : unsetenv("LANG");
    if (savedAll) {
        setenv("LC_ALL", keepAll.c_str(), 1);
    }
}

TEST(ShellTitle, LongTitleIsCutToTheBuffer) {
    EXPECT_EQ(std::u16string(GetShellTitle()), u"Quillmarsh");
    SetShellTitle(cString(std::u16string(300, u'x')));
    EXPECT_EQ(std::u16string(GetShellTitle()).size(), 254u);
    // The title outlives the test, so it is put back; a repeated run expects it in its first
    // check.
    SetShellTitle(cString(u"Quillmarsh"));
    EXPECT_EQ(std::u16string(GetShellTitle()), u"Quillmarsh");
}

} // namespace
