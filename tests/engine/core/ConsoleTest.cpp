// cConsole: the line buffer, the slide, editing and history keys, scrolling, the scroll bar,
// colour runs, the history file, and a Lua command whose print output shows up in it.

#include "engine/core/Console.h"
#include "engine/base/Log.h"
#include "engine/base/Path.h"
#include "engine/core/Game.h"
#include "engine/core/LogSystem.h"

#include "tests/support/TestFiles.h"

#include <win32_test.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string A(const cString& s) {
    return Narrow(s);
}
std::vector<std::string> A(const std::vector<cString>& v) {
    std::vector<std::string> out;
    for (const cString& s : v) {
        out.push_back(A(s));
    }
    return out;
}

cConsole::FontView AsciiFont() {
    cConsole::FontView view;
    view.hasGlyph = [](char16_t c) { return c >= 0x20 && c < 0x7F; };
    view.cellWidth = 8;
    view.rowHeight = 16;
    return view;
}

void Type(cConsole& console, const std::string& text) {
    for (char c : text) {
        console.OnChar(static_cast<unsigned char>(c));
    }
}

// An open console (fully slid down) with the ASCII font view.
void Open(cConsole& console) {
    console.AttachFontView(AsciiFont());
    ASSERT_TRUE(console.OnChar(cConsole::kToggle));
    console.Slide(1.0f);
    ASSERT_EQ(console.Height(), console.MaxHeight());
}

// {StaticPath} points at a fresh folder so the history file is ours.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = MakeTempFolder("qm_console");
        ASSERT_FALSE(root_.empty());
        fs::create_directories(root_ / "conf");
        saved_ = GetPathMacro(ePathMacro::Static);
        SetPathMacro(ePathMacro::Static, WinForm(root_.string()));
    }
    void TearDown() override {
        SetPathMacro(ePathMacro::Static, saved_);
        RemoveTempFolder(root_);
    }
    void WriteHistory(const std::string& bytes) {
        ASSERT_TRUE(WriteFileBytes(root_ / "conf" / "concom.txt", bytes));
    }
    static std::string Utf16(const std::string& ascii) { return Utf16Le(ascii); }
    fs::path root_;
    cString saved_;
};

TEST_F(ConsoleTest, PrintJoinsPiecesUntilALineEnds) {
    cConsole console(1024, 768, 384);
    console.Print(u"abc");
    console.Print(u"def%s\n", FormatArg(u"!"));
    EXPECT_EQ(A(console.Lines()), (std::vector<std::string>{"abcdef!"}));
    console.Print(u"x\r\ny");
    // A carriage return ends a line too, so CR LF leaves an empty line; "y" stays pending.
    EXPECT_EQ(A(console.Lines()), (std::vector<std::string>{"abcdef!", "x", "", "y"}));
    console.Print(u"z\n");
    EXPECT_EQ(A(console.Lines()), (std::vector<std::string>{"abcdef!", "x", "", "yz"}));
    EXPECT_EQ(console.LineCount(), 4);
    EXPECT_EQ(console.ScrollPosition(), 4);
    // An empty print changes nothing; a lone line feed adds an empty line.
    console.Print(u"");
    console.Print(u"\n");
    EXPECT_EQ(A(console.Lines()), (std::vector<std::string>{"abcdef!", "x", "", "yz", ""}));
}

TEST_F(ConsoleTest, GraveAccentSlidesOpenAndReverses) {
    cConsole console(1024, 768, 384);
    console.AttachFontView(AsciiFont());
    // Closed: only the grave accent is taken.
    EXPECT_FALSE(console.OnChar('a'));
    EXPECT_FALSE(console.OnKeyDown(VK_HOME));
    ASSERT_TRUE(console.OnChar(cConsole::kToggle));
    EXPECT_EQ(console.SlideSpeed(), 768.0f);
    console.Slide(0.25f);
    EXPECT_EQ(console.Height(), 192.0f);
    EXPECT_EQ(console.VisibleRows(), 12);
    // Halfway: the next one reverses the movement.
    ASSERT_TRUE(console.OnChar(cConsole::kToggle));
    EXPECT_EQ(console.SlideSpeed(), -768.0f);
    console.Slide(0.5f);
    EXPECT_EQ(console.Height(), 0.0f);
    EXPECT_EQ(console.SlideSpeed(), 0.0f);
    // Fully open after 0.5 s, then closing at the same speed.
    console.OnChar(cConsole::kToggle);
    console.Slide(0.3f);
    console.Slide(0.3f);
    EXPECT_EQ(console.Height(), 384.0f);
    EXPECT_EQ(console.SlideSpeed(), 0.0f);
    EXPECT_EQ(console.VisibleRows(), 24);
    console.OnChar(cConsole::kToggle);
    EXPECT_EQ(console.SlideSpeed(), -768.0f);
}

TEST_F(ConsoleTest, WithoutTheFontNothingSlidesOrDraws) {
    cConsole console(1024, 768, 384);
    EXPECT_TRUE(console.OnChar(cConsole::kToggle));
    EXPECT_FALSE(console.Draw(1.0f, nullptr));
    EXPECT_EQ(console.Height(), 0.0f);
    EXPECT_FALSE(console.OnKeyDown(VK_RETURN));
}

TEST_F(ConsoleTest, EditingKeys) {
    cConsole console(1024, 768, 384);
    Open(console);
    Type(console, "abc");
    EXPECT_TRUE(console.OnKeyDown(VK_LEFT));
    EXPECT_TRUE(console.OnKeyDown(VK_LEFT));
    Type(console, "X");
    EXPECT_EQ(A(console.Input()), "aXbc");
    EXPECT_EQ(console.Cursor(), 2);
    EXPECT_TRUE(console.OnKeyDown(VK_BACK));
    EXPECT_EQ(A(console.Input()), "abc");
    EXPECT_TRUE(console.OnKeyDown(VK_DELETE));
    EXPECT_EQ(A(console.Input()), "ac");
    EXPECT_TRUE(console.OnKeyDown(VK_END));
    EXPECT_EQ(console.Cursor(), 2);
    EXPECT_TRUE(console.OnKeyDown(VK_DELETE)); // at the end: taken, nothing removed
    EXPECT_EQ(A(console.Input()), "ac");
    EXPECT_TRUE(console.OnKeyDown(VK_RIGHT));
    EXPECT_EQ(console.Cursor(), 2);
    EXPECT_TRUE(console.OnKeyDown(VK_HOME));
    EXPECT_FALSE(console.OnKeyDown(VK_BACK)); // nothing before the cursor: not taken
    EXPECT_TRUE(console.OnKeyDown(VK_LEFT));
    EXPECT_EQ(console.Cursor(), 0);
    // Units the font cannot show, and keys the console does not use, go on to the GUI.
    EXPECT_FALSE(console.OnChar(8));
    EXPECT_FALSE(console.OnChar(0x4E2D));
    EXPECT_FALSE(console.OnChar(0x10000));
    EXPECT_FALSE(console.OnKeyDown(VK_F1));
    EXPECT_EQ(A(console.Input()), "ac");
}

TEST_F(ConsoleTest, HistoryFileRecallAndCompletion) {
    WriteHistory(Utf16("print(1)\nprint(10)\n\nprint(2)\nx=1\n"));
    cConsole console(1024, 768, 384);
    EXPECT_EQ(A(console.History()), (std::vector<std::string>{"print(1)", "print(10)", "print(2)", "x=1"}));
    EXPECT_EQ(console.HistoryIndex(), 4);
    Open(console);

    // Tab takes the newest entry with the prefix, though an older, longer one matches too.
    Type(console, "print(1");
    EXPECT_TRUE(console.OnKeyDown(VK_TAB));
    EXPECT_EQ(A(console.Input()), "print(10)");
    EXPECT_EQ(console.Cursor(), 9);
    // No match: the input stays.
    console.OnKeyDown(VK_HOME);
    Type(console, "zz");
    console.OnKeyDown(VK_TAB);
    EXPECT_EQ(A(console.Input()), "zzprint(10)");
    // An empty input takes the newest entry.
    for (int i = 0; i < 20; ++i) {
        console.OnKeyDown(VK_END);
        console.OnKeyDown(VK_BACK);
    }
    ASSERT_EQ(A(console.Input()), "");
    console.OnKeyDown(VK_TAB);
    EXPECT_EQ(A(console.Input()), "x=1");

    // Up walks back and stops at the oldest; Down walks forward and empties past the newest.
    struct Step {
        int key;
        const char* input;
        int index;
    } steps[] = {
        {VK_UP, "x=1", 3},      {VK_UP, "print(2)", 2},    {VK_UP, "print(10)", 1},  {VK_UP, "print(1)", 0},
        {VK_UP, "print(1)", 0}, {VK_DOWN, "print(10)", 1}, {VK_DOWN, "print(2)", 2}, {VK_DOWN, "x=1", 3},
        {VK_DOWN, "", 4},       {VK_DOWN, "", 4},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(console.OnKeyDown(s.key));
        EXPECT_EQ(A(console.Input()), s.input);
        EXPECT_EQ(console.HistoryIndex(), s.index);
        EXPECT_EQ(console.Cursor(), console.Input().Length());
    }
}

TEST_F(ConsoleTest, HistoryFileOddShapes) {
    struct Row {
        const char* what;
        std::string bytes;
        std::vector<std::string> want;
    } rows[] = {
        // Split at line feeds only: each entry keeps its carriage return, a blank CRLF line is "\r".
        {"CRLF", Utf16("a\r\n\r\nb\r\n"), {"a\r", "\r", "b\r"}},
        {"odd size: the last byte is a unit of its own",
         std::string("\xFF\xFE"
                     "A\0B",
                     5),
         {"AB"}},
        {"no byte-order character", std::string("a\0\n\0", 4), {}},
        {"byte-order character only", std::string("\xFF\xFE"), {}},
        {"only line feeds", Utf16("\n\n\n"), {}},
    };
    for (const Row& row : rows) {
        WriteHistory(row.bytes);
        cConsole console(1024, 768, 384);
        EXPECT_EQ(A(console.History()), row.want) << row.what;
        EXPECT_EQ(console.HistoryIndex(), static_cast<int>(row.want.size())) << row.what;
    }
    fs::remove(root_ / "conf" / "concom.txt");
    cConsole none(1024, 768, 384);
    EXPECT_TRUE(none.History().empty());
}

TEST_F(ConsoleTest, PageKeysScrollWithinTheScrollBack) {
    cConsole console(1024, 768, 384);
    for (int i = 0; i < 30; ++i) {
        console.Print(u"line %i\n", FormatArg(i));
    }
    Open(console); // 24 visible rows
    ASSERT_EQ(console.VisibleRows(), 24);
    ASSERT_EQ(console.ScrollPosition(), 30);
    struct Step {
        int key;
        bool ctrl;
        int scroll;
    } steps[] = {
        {VK_NEXT, false, 30},                                               // not past the end
        {VK_PRIOR, false, 29}, {VK_PRIOR, false, 28}, {VK_PRIOR, true, 23}, // oldest page
        {VK_PRIOR, false, 23},                                              // not below rows - 1
        {VK_NEXT, false, 24},  {VK_NEXT, true, 30},
    };
    for (const Step& s : steps) {
        Win32TestPushKey("Left Ctrl", s.ctrl);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        EXPECT_TRUE(console.OnKeyDown(s.key));
        EXPECT_EQ(console.ScrollPosition(), s.scroll) << s.key << (s.ctrl ? " ctrl" : "");
    }
    Win32TestPushKey("Left Ctrl", false);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    // A new line brings the view back to the end.
    console.OnKeyDown(VK_PRIOR);
    console.Print(u"more\n");
    EXPECT_EQ(console.ScrollPosition(), 31);

    // Fewer lines than rows: Ctrl+Page Up shows from the top of what there is.
    cConsole small(1024, 768, 384);
    small.Print(u"a\nb\nc\n");
    Open(small);
    Win32TestPushKey("Left Ctrl", true);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    small.OnKeyDown(VK_PRIOR);
    EXPECT_EQ(small.ScrollPosition(), 3);
    Win32TestPushKey("Left Ctrl", false);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    small.OnKeyDown(VK_PRIOR);
    EXPECT_EQ(small.ScrollPosition(), 3);
}

TEST_F(ConsoleTest, ScrollBar) {
    cConsole empty(1024, 768, 384);
    Open(empty);
    EXPECT_FALSE(empty.GetScrollBar().shown); // nothing to scroll, no division by zero

    cConsole few(1024, 768, 384);
    few.Print(u"a\nb\nc\n");
    few.AttachFontView(AsciiFont());
    few.OnChar(cConsole::kToggle);
    few.Slide(160.0f / 768.0f); // 160 units open: 10 rows
    ASSERT_EQ(few.VisibleRows(), 10);
    cConsole::ScrollBar bar = few.GetScrollBar();
    ASSERT_TRUE(bar.shown);
    EXPECT_FLOAT_EQ(bar.height, 160.0f); // ratio 9 / 3 capped at 1
    EXPECT_FLOAT_EQ(bar.y, 768.0f - 160.0f);
    EXPECT_FLOAT_EQ(bar.x, 1022.0f);
    EXPECT_FLOAT_EQ(bar.width, 2.0f);

    cConsole many(1024, 768, 384);
    for (int i = 0; i < 100; ++i) {
        many.Print(u"x\n");
    }
    Open(many); // 24 rows
    bar = many.GetScrollBar();
    EXPECT_FLOAT_EQ(bar.height, 384.0f * 23.0f / 100.0f);
    EXPECT_FLOAT_EQ(bar.y, 384.0f);
    many.OnKeyDown(VK_PRIOR);
    bar = many.GetScrollBar();
    EXPECT_FLOAT_EQ(bar.y, 384.0f + 384.0f * 1.0f / 100.0f);
}

TEST(ConsoleColour, LogLineRunsAndCodeColours) {
    // A warning of cGame as the log sends it: sender white, ": " yellow, message magenta.
    auto runs = cConsole::SplitRuns(cString(u"^7cGame^6: ^5Widget not found."));
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(A(runs[0].text), "");
    EXPECT_EQ(runs[0].colour, cConsole::kLineColour);
    EXPECT_EQ(A(runs[1].text), "cGame");
    EXPECT_EQ(runs[1].colour, 0xFFFCFEFFu);
    EXPECT_EQ(A(runs[2].text), ": ");
    EXPECT_EQ(runs[2].colour, 0xFFFCFE00u);
    EXPECT_EQ(A(runs[3].text), "Widget not found.");
    EXPECT_EQ(runs[3].colour, 0xFFFC00FFu);

    struct Row {
        char16_t code;
        uint32_t colour;
    } rows[] = {{u'0', 0xFF000000u}, {u'1', 0xFF0000FFu}, {u'2', 0xFF00FE00u}, {u'3', 0xFF00FEFFu},
                {u'4', 0xFFFC0000u}, {u'6', 0xFFFCFE00u}, {u'a', 0xFF0000FFu}};
    for (const Row& row : rows) {
        EXPECT_EQ(cConsole::CodeColour(row.code), row.colour) << static_cast<char>(row.code);
    }
    // A "^" at the very end only ends the run.
    runs = cConsole::SplitRuns(cString(u"ab^"));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(A(runs[0].text), "ab");
    EXPECT_EQ(A(runs[1].text), "");
}

TEST_F(ConsoleTest, DrawListShowsNewestLineLowestWithItsColours) {
    cConsole console(1024, 768, 384);
    EXPECT_TRUE(console.BuildDrawList().empty());
    console.Print(u"old\n");
    console.Print(u"^4new\n");
    Open(console);
    Type(console, "ab");
    std::vector<cConsole::DrawOp> ops = console.BuildDrawList();
    std::vector<const cConsole::DrawOp*> texts, quads;
    for (const auto& op : ops) {
        if (op.kind == cConsole::DrawOp::Text || op.kind == cConsole::DrawOp::Glyph) {
            texts.push_back(&op);
        } else if (op.kind == cConsole::DrawOp::Quad) {
            quads.push_back(&op);
        }
    }
    const float base = 768 - 384;
    ASSERT_EQ(quads.size(), 3u); // background, lower edge, scroll bar
    EXPECT_EQ(quads[0]->colour, 0xDC000000u);
    EXPECT_FLOAT_EQ(quads[0]->y, base);
    EXPECT_FLOAT_EQ(quads[1]->y, base - 1);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(A(texts[0]->text), ">ab");
    EXPECT_FLOAT_EQ(texts[0]->y, base);
    EXPECT_EQ(texts[1]->kind, cConsole::DrawOp::Glyph);
    EXPECT_FLOAT_EQ(texts[1]->x, 3 * 8.0f); // after the prompt and two characters
    EXPECT_EQ(A(texts[2]->text), "new");
    EXPECT_EQ(texts[2]->colour, 0xFFFC0000u);
    EXPECT_FLOAT_EQ(texts[2]->y, base + 16);
    EXPECT_EQ(A(texts[3]->text), "old");
    EXPECT_EQ(texts[3]->colour, cConsole::kLineColour);
    EXPECT_FLOAT_EQ(texts[3]->y, base + 32);
}

// The console as the program has it: made by the log system inside cGame, running Lua in the one
// interpreter state, with print's output coming back as a console line.
TEST_F(ConsoleTest, GraveOpensAndALuaPrintShowsItsResult) {
    const std::string appFolder = MakeTempFolder("qm_console_app");
    ASSERT_FALSE(appFolder.empty());
    cString savedApp = GetPathMacro(ePathMacro::App);
    SetPathMacro(ePathMacro::App, WinForm(appFolder));
    cConsole::Register();
    {
        cGame game;
        ASSERT_NE(cLog::Get(), nullptr);
        cConsole* console = cLog::Get()->GetConsole();
        ASSERT_NE(console, nullptr);
        console->AttachFontView(AsciiFont());
        // Through the application core, as the window procedure hands keys and characters on.
        EXPECT_EQ(game.OnChar(cConsole::kToggle), 1);
        console->Slide(0.5f);
        ASSERT_EQ(console->Height(), 384.0f);
        for (char c : std::string("print(1+1)")) {
            EXPECT_EQ(game.OnChar(c), 1);
        }
        EXPECT_EQ(game.OnKeyDown(VK_RETURN), 1);
        ASSERT_FALSE(console->Lines().empty());
        EXPECT_EQ(A(console->Lines().back()), "2");
        EXPECT_EQ(A(console->History().back()), "print(1+1)");
        EXPECT_EQ(A(console->Input()), "");
        // The same command again is run again but kept once.
        const size_t kept = console->History().size();
        for (char c : std::string("print(1+1)")) {
            game.OnChar(c);
        }
        game.OnKeyDown(VK_RETURN);
        EXPECT_EQ(console->History().size(), kept);
        EXPECT_EQ(A(console->Lines().back()), "2");

        // A failing command is reported through the log, which the console shows.
        Type(*console, "error('boom')");
        console->OnKeyDown(VK_RETURN);
        bool reported = false;
        for (const cString& line : console->Lines()) {
            reported = reported || A(line).find("boom") != std::string::npos;
        }
        EXPECT_TRUE(reported);
        EXPECT_FALSE(console->Execute(cString(u"this is not lua")));
        EXPECT_TRUE(console->Execute(cString(u"x = 1")));
    }
    SetPathMacro(ePathMacro::App, savedApp);
    RemoveTempFolder(appFolder);
}

} // namespace
