// The log system: console lines, the HTML file's bytes, escaping and colour spans, and an
// unwritable application folder.

#include "engine/base/Log.h"
#include "engine/base/Path.h"
#include "engine/core/HtmlLog.h"
#include "engine/core/LogSystem.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Stands in for the developer console: keeps every line it is given, expanded as cConsole would.
struct FakeConsole {
    // The values the log system passed to the factory's create function, in that order.
    float width, height, maxHeight;
    // Finished text: arguments are already inserted, colour codes and line feeds are kept.
    std::vector<std::string> lines;
};
// Consoles alive right now. Create adds and destroy removes, so an empty list after a log has gone
// proves that it gave its console back.
std::vector<FakeConsole*> g_consoles;
// Set by the factory's destroy function. True means the HTML file already ended with its footer
// when the console went.
bool g_footerBeforeConsoleDestroyed = false;
// Global because the destroy function captures nothing and still has to find the file. SetUp keeps
// it in step with the application folder.
std::string g_logFile;

// Binary mode keeps the bytes exactly as written. A file that cannot be opened gives an empty
// vector, which ReadLog then reports as a failure.
std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// The log file as text; it must be UTF-16LE with the byte-order mark.
std::string ReadLog(const std::string& path) {
    const std::vector<unsigned char> bytes = ReadBytes(path);
    // An odd byte count means half a character was written, so it is refused along with a missing
    // mark.
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE || bytes.size() % 2 != 0) {
        ADD_FAILURE() << "not UTF-16LE with FF FE: " << path;
        return std::string();
    }
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        // Low byte first: 0x61 0x00 becomes 'a'.
        text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    }
    return Narrow(text);
}

const std::string kBodyStart = "</head> \n<body><p> \n";
const std::string kFooter = "</p></body>\n</html>\n";

// What the log wrote between the header and the footer.
std::string Body(const std::string& log) {
    const size_t start = log.find(kBodyStart);
    EXPECT_NE(start, std::string::npos);
    std::string body = log.substr(start + kBodyStart.size());
    // The footer is written when the log closes. A file read while the log is still open has none,
    // and its body is returned whole.
    if (body.ends_with(kFooter)) {
        body.resize(body.size() - kFooter.size());
    }
    return body;
}

// The fake travels through the log system disguised as a cConsole pointer. This works only while
// the log does nothing with the pointer except hand it back to these three functions; calling a
// cConsole method on it would be undefined behaviour.
ConsoleFactory FakeFactory() {
    ConsoleFactory f;
    f.create = [](float w, float h, float m) {
        auto* c = new FakeConsole{w, h, m, {}};
        g_consoles.push_back(c);
        return reinterpret_cast<cConsole*>(c);
    };
    f.destroy = [](cConsole* c) {
        // Looked up before the delete, because the moment of destruction is what is tested: the
        // HTML log has to be closed while the console still exists.
        g_footerBeforeConsoleDestroyed =
            std::filesystem::exists(g_logFile) && ReadLog(g_logFile).ends_with(kFooter);
        std::erase(g_consoles, reinterpret_cast<FakeConsole*>(c));
        delete reinterpret_cast<FakeConsole*>(c);
    };
    f.print = [](cConsole* c, const char16_t* format, const FormatArg& a1, const FormatArg& a2) {
        // Formatted at once, since the arguments may refer to text that lives only for this call.
        reinterpret_cast<FakeConsole*>(c)->lines.push_back(Narrow(FormatString(format, a1, a2).Text()));
    };
    return f;
}

class LogSystem : public ::testing::Test {
protected:
    void SetUp() override {
        root = MakeTempFolder("qm_log");
        ASSERT_FALSE(root.empty());
        savedApp = GetPathMacro(ePathMacro::App);
        // A folder that does not exist yet: the log creates it with its parents.
        SetPathMacro(ePathMacro::App, WinForm(root + "/share/tarvendel/Quillmarsh"));
        // Has to name the same folder as the macro above, only in the form the test's own file
        // functions use.
        g_logFile = root + "/share/tarvendel/Quillmarsh/_log.html";
        // Drops pointers a failed earlier test may have left, so that counts start from zero.
        g_consoles.clear();
        cLog::SetConsoleFactory(FakeFactory());
    }
    void TearDown() override {
        // The factory is shared by the whole process. Left in place, it would give fake consoles
        // to later tests that expect real ones or none.
        cLog::SetConsoleFactory(ConsoleFactory());
        SetPathMacro(ePathMacro::App, savedApp);
        RemoveTempFolder(root);
    }
    // The body the log file holds after the given texts went through cHtmlLog::Print one by one.
    std::string PrintedBody(std::initializer_list<const char*> texts) {
        {
            // Lives in its own block, so the file is closed and has its footer before it is read.
            // Each call starts a new file and a new colour state.
            cHtmlLog html;
            EXPECT_TRUE(html.IsOpen());
            for (const char* t : texts) {
                // Named so that the characters outlive the pointer handed to FormatArg.
                const std::u16string text = Widen(t);
                // The text goes in as an argument, never as the format. Otherwise the "%" in
                // "100%" would be taken for a format code.
                html.Print(u"%s", FormatArg(text.c_str()));
            }
        }
        return Body(ReadLog(g_logFile));
    }
    std::string root;
    cString savedApp;
};

} // namespace

// Reports and prints go to the one installed sink; the log system installs itself over it and
// gives it back when it goes.
struct ListSink final : cLogSink {
    std::vector<std::string> got;
    void Message(const char16_t* colour, const char16_t* sender, const char16_t* format, const FormatArg& a1,
                 const FormatArg& a2) override {
        // One string per report: colour code, sender, then the expanded text. Print entries get
        // the prefix "print " instead, so the two paths cannot be confused.
        got.push_back(Narrow(cString(colour).Text()) + " " + Narrow(cString(sender).Text()) + ": " +
                      Narrow(FormatString(format, a1, a2).Text()));
    }
    void Print(const char16_t* format, const FormatArg& a1, const FormatArg& a2) override {
        got.push_back("print " + Narrow(FormatString(format, a1, a2).Text()));
    }
};

TEST_F(LogSystem, MessagesGoToTheInstalledSink) {
    ListSink sink;
    SetLogSink(&sink);
    Log(eLogColor::Warning, u"cFile", u"%s of %i", u"one", 2);
    LogPrint(u"line %s\n", u"x");
    {
        // From here to the end of the block the log system takes the reports. Its message is
        // missing from the sink's list below, which shows that it replaces the sink instead of
        // adding to it.
        cLog log(1024, 768);
        EXPECT_EQ(GetLogSink(), &log);
        Log(eLogColor::Info, u"cGame", u"to the log system");
    }
    EXPECT_EQ(GetLogSink(), &sink);
    Log(eLogColor::Error, u"cGame", u"back");
    // Without a sink a report goes nowhere and does no harm.
    SetLogSink(nullptr);
    Log(eLogColor::Error, u"cGame", u"nobody");
    // Warning arrives as "^5" and Error as "^4". The line feed of the print is kept, while reports
    // come without one.
    EXPECT_EQ(sink.got, (std::vector<std::string>{"^5 cFile: one of 2", "print line x\n", "^4 cGame: back"}));
}

TEST_F(LogSystem, LogDoesNothingWithoutALogSystem) {
    EXPECT_FALSE(LogAvailable());
    EXPECT_EQ(cLog::Get(), nullptr);
    Log(eLogColor::Error, u"cGame", u"nobody listens %s", u"x");
    {
        cLog log(1024, 768);
        EXPECT_TRUE(LogAvailable());
        EXPECT_EQ(cLog::Get(), &log);
    }
    EXPECT_FALSE(LogAvailable());
    // Logging must also work after a log system has gone, not just before the first one.
    Log(eLogColor::Warning, u"cGame", u"after the end");
    ASSERT_EQ(g_consoles.size(), 0u); // the fake console was deleted with the log
}

TEST_F(LogSystem, MessageReachesConsoleAndHtmlFile) {
    {
        cLog log(1024, 768);
        ASSERT_EQ(g_consoles.size(), 1u);
        FakeConsole* console = g_consoles[0];
        EXPECT_EQ(console->width, 1024.0f);
        EXPECT_EQ(console->height, 768.0f);
        // Half of the 768 screen height.
        EXPECT_EQ(console->maxHeight, 384.0f);

        Log(eLogColor::Warning, u"cGame", u"Widget with name '%s' not found.", u"menu");
        ASSERT_EQ(console->lines.size(), 1u);
        // The console line is built from parts: the sender in "^7", the colon in "^6", then the
        // message in its own colour, and a line feed added at the end.
        EXPECT_EQ(console->lines[0], "^7cGame^6: ^5Widget with name 'menu' not found.\n");
        // Flushed at once: the entry is on disk while the log is still open.
        EXPECT_EQ(Body(ReadLog(g_logFile)),
                  "<span class='sender'>cGame: </span><span class='warning'>Widget with name &#39;menu&#39; "
                  "not found.</span><br />\n");

        Log(eLogColor::Error, u"cRender", u"%i of %s", 3, u"x");
        Log(eLogColor::Info, u"DX8", u"info");
        // A colour code with no style class of its own ends up as plain "text" in the file.
        Log(u"^9", u"Other", u"odd colour");
        EXPECT_EQ(console->lines[1], "^7cRender^6: ^4"
                                     "3 of x\n");
        // Goes to the console alone. The file gets its copy from the separate Print below, which
        // is why the line appears just once in the body.
        log.PrintToConsole(u"  {AppPath} = %s\n", u"here");
        EXPECT_EQ(console->lines.back(), "  {AppPath} = here\n");
        log.GetHtmlLog()->Print(u"  {AppPath} = %s\n", u"here");
    }
    // Set while the log was being destroyed at the end of the block above.
    EXPECT_TRUE(g_footerBeforeConsoleDestroyed);
    const std::string text = ReadLog(g_logFile);
    EXPECT_TRUE(text.starts_with("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\""));
    EXPECT_NE(text.find("<title>oxa15 log file</title> \n"), std::string::npos);
    EXPECT_NE(text.find("charset=utf-16le"), std::string::npos);
    EXPECT_NE(text.find(".warning { color:saddlebrown } \n"), std::string::npos);
    EXPECT_TRUE(text.ends_with(kFooter));
    EXPECT_EQ(Body(text),
              "<span class='sender'>cGame: </span><span class='warning'>Widget with name &#39;menu&#39; "
              "not found.</span><br />\n"
              "<span class='sender'>cRender: </span><span class='error'>3 of x</span><br />\n"
              "<span class='sender'>DX8: </span><span class='text'>info</span><br />\n"
              "<span class='sender'>Other: </span><span class='text'>odd colour</span><br />\n"
              "&nbsp;&nbsp;{AppPath} = here<br />\n");
}

TEST_F(LogSystem, EscapesTextSpacesAndColourCodes) {
    struct Case {
        const char* text;
        const char* html;
    };
    // A single space between words stays as it is, but one at the start and each space of a run
    // become "&nbsp;", since HTML would swallow them. A "^" first closes an open span and then
    // reads its code: "^6" is the normal colour and opens none, so "^7f^6g" gives a white f and a
    // bare g.
    const Case cases[] = {
        {"a  b", "a&nbsp;&nbsp;b"},
        {"a b c", "a b c"},
        {" a", "&nbsp;a"},
        {"a ", "a "},
        {"a   b", "a&nbsp;&nbsp;&nbsp;b"},
        {"<&>\"'", "&lt;&amp;&gt;&quot;&#39;"},
        {"x\ny", "x<br />\ny"},
        {"^4abc^^", "<span style='color:red'>abc</span>"},
        {"^0a^1b^2c^3d^5e^7f^6g",
         "<span style='color:black'>a</span><span style='color:blue'>b</span><span "
         "style='color:green'>c</span>"
         "<span style='color:lightblue'>d</span><span style='color:purple'>e</span><span "
         "style='color:white'>f</span>g"},
        {"^9x^", "x"},                                  // unknown code: nothing; lone "^" at the end: nothing
        {"^7x^", "<span style='color:white'>x</span>"}, // a last "^" only closes the span
        {"^4red\nplain", "<span style='color:red'>red</span><br />\nplain"},
        {"100%", "100%"},
    };
    for (const Case& c : cases) {
        // PrintedBody makes a fresh log per case, so a span left open by one cannot reach the
        // next.
        EXPECT_EQ(PrintedBody({c.text}), c.html) << c.text;
    }
}

TEST_F(LogSystem, ColourSpanStaysOpenUntilTheNextLineFeedOrCaret) {
    // Across two prints: the pending "</span>" comes with the next line feed ...
    EXPECT_EQ(PrintedBody({"^3ab", "c\nd"}), "<span style='color:lightblue'>ab"
                                             "c</span><br />\nd");
    // ... or the next "^".
    EXPECT_EQ(PrintedBody({"^4ab", "c^6d"}), "<span style='color:red'>ab"
                                             "c</span>d");

    // Through Log the entry's own "</span>" closes the colour span, and the flag stays set.
    {
        cLog log(1024, 768);
        Log(eLogColor::Info, u"s", u"^4abc");
        Log(eLogColor::Info, u"s", u"x\n");
        Log(eLogColor::Info, u"s", u"y");
    }
    // Traced: "^4abc" opens a red span, and the entry's end writes just one "</span>". The flag is
    // still set, so the line feed after "x" writes another, and the entry's own end follows on a
    // new line. By then the flag is clear, and "y" comes out normally.
    EXPECT_EQ(Body(ReadLog(g_logFile)), "<span class='sender'>s: </span><span class='text'><span "
                                        "style='color:red'>abc</span><br />\n"
                                        "<span class='sender'>s: </span><span class='text'>x</span><br />\n"
                                        "</span><br />\n"
                                        "<span class='sender'>s: </span><span class='text'>y</span><br />\n");
}

TEST_F(LogSystem, UnwritableAppFolderKeepsLoggingToTheConsole) {
    // The application folder would have to live below a plain file: it cannot be made.
    std::ofstream(root + "/file") << "x";
    // "file" is a regular file, so no folder can be created below it, whatever rights the test
    // runs with.
    SetPathMacro(ePathMacro::App, WinForm(root + "/file/tarvendel/Quillmarsh"));
    {
        cLog log(1024, 768);
        // The HTML log object exists even when its file could not be opened. Callers may use it
        // without a null check and ask IsOpen.
        ASSERT_NE(log.GetHtmlLog(), nullptr);
        EXPECT_FALSE(log.GetHtmlLog()->IsOpen());
        ASSERT_EQ(g_consoles.size(), 1u);
        // The failed open was reported to the console while the log system was being made.
        ASSERT_FALSE(g_consoles[0]->lines.empty());
        // This line can only be here if the console was made before the HTML log tried to open its
        // file.
        EXPECT_EQ(g_consoles[0]->lines[0], "^7File^6: ^5File " +
                                               WinPath(root + "/file/tarvendel/Quillmarsh/_log.html") +
                                               " not found on disk\n");
        Log(eLogColor::Error, u"cGame", u"still %s", u"here");
        EXPECT_EQ(g_consoles[0]->lines.back(), "^7cGame^6: ^4still here\n");
        // Both writing calls must quietly do nothing on a log that is not open.
        log.GetHtmlLog()->Print(u"nothing");
        log.GetHtmlLog()->WriteRaw(u"nothing");
    }
    EXPECT_FALSE(std::filesystem::exists(root + "/file/tarvendel"));
}

TEST_F(LogSystem, RestartReplacesTheOldFile) {
    {
        cLog log(1024, 768);
        Log(eLogColor::Info, u"first", u"run");
    }
    {
        cLog log(1024, 768);
        Log(eLogColor::Info, u"second", u"run");
    }
    // Nothing of the first run is left: opening the log starts the file anew instead of appending.
    EXPECT_EQ(Body(ReadLog(g_logFile)),
              "<span class='sender'>second: </span><span class='text'>run</span><br />\n");
    // An exact comparison: the owner may read and write, and no one else has any rights.
    EXPECT_EQ(std::filesystem::status(g_logFile).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(LogSystem, WorksWithoutAConsole) {
    // An empty factory makes no console. The log system has to cope with the null pointer while
    // the file is written as usual.
    cLog::SetConsoleFactory(ConsoleFactory());
    {
        cLog log(1024, 768);
        EXPECT_EQ(log.GetConsole(), nullptr);
        log.PrintToConsole(u"dropped");
        Log(eLogColor::Warning, u"cGame", u"file only");
    }
    EXPECT_EQ(Body(ReadLog(g_logFile)),
              "<span class='sender'>cGame: </span><span class='warning'>file only</span><br />\n");
}

TEST_F(LogSystem, AMessageSentWhileOneIsWrittenIsDropped) {
    ConsoleFactory f = FakeFactory();
    // This print reports again from inside a report. If the log system let it through, the two
    // would call each other without end.
    f.print = [](cConsole* c, const char16_t* format, const FormatArg& a1, const FormatArg& a2) {
        reinterpret_cast<FakeConsole*>(c)->lines.push_back(Narrow(FormatString(format, a1, a2).Text()));
        Log(eLogColor::Error, u"nested", u"from inside the console");
    };
    // Replaces the factory from SetUp and must come before the log system is made, which is when
    // the console is created.
    cLog::SetConsoleFactory(f);
    {
        cLog log(1024, 768);
        Log(eLogColor::Info, u"outer", u"%s", u"kept");
        ASSERT_EQ(g_consoles.size(), 1u);
        EXPECT_EQ(g_consoles[0]->lines, std::vector<std::string>{"^7outer^6: ^6kept\n"});
        // Shows that the block on nested messages is lifted once the outer one is done.
        Log(eLogColor::Info, u"later", u"still works");
        EXPECT_EQ(g_consoles[0]->lines.size(), 2u);
    }
    // The nested report is missing from the file as well, so it was dropped altogether and not put
    // off until later.
    EXPECT_EQ(Body(ReadLog(g_logFile)),
              "<span class='sender'>outer: </span><span class='text'>kept</span><br />\n"
              "<span class='sender'>later: </span><span class='text'>still works</span><br />\n");
}
