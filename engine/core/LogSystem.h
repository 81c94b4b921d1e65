#pragma once
// cLog: the application core's log system, the sink of every Log message. It writes each report
// to the developer console (when one exists) and to the HTML log "{AppPath}/_log.html" (when it
// opened). One instance, owned by cGame, reachable through cLog::Get() and installed as the log
// sink from its construction to its destruction. One thread only.

#include "engine/base/Log.h"

class cConsole;
class cHtmlLog;

// How the log system makes, feeds and unmakes the developer console. The console (cConsole) plugs
// itself in with cLog::SetConsoleFactory before the log system is created; without a factory the
// log system has no console and logs to the HTML file only.
struct ConsoleFactory {
    // (width, height, maximum height) in design units.
    cConsole* (*create)(float width, float height, float maxHeight) = nullptr;
    void (*destroy)(cConsole* console) = nullptr;
    // cConsole::Print: the format is expanded with the two arguments by the console.
    void (*print)(cConsole* console, const char16_t* format, const FormatArg& a1,
                  const FormatArg& a2) = nullptr;
};

class cLog final : public cLogSink {
public:
    // Installs itself as the log sink, then creates the console (width, height, height / 2) and
    // the HTML writer (which creates "{AppPath}" and opens the log file).
    cLog(int width, int height);
    // Closes the HTML log with its footer, then destroys the console, then removes the sink.
    ~cLog() override;
    cLog(const cLog&) = delete;
    cLog& operator=(const cLog&) = delete;

    static cLog* Get();
    // Takes effect for log systems created afterwards. An empty factory removes the console.
    static void SetConsoleFactory(const ConsoleFactory& factory);

    cConsole* GetConsole() const { return m_console; }
    cHtmlLog* GetHtmlLog() const { return m_html; }
    // Straight to the console's Print (nothing without a console), for lines without a sender.
    void PrintToConsole(const char16_t* format, const FormatArg& a1 = FormatArg::Empty(),
                        const FormatArg& a2 = FormatArg::Empty());

    // cLogSink: a report goes to the console and the HTML file; a message sent while one is
    // being written (a console that logs while it prints) is dropped, as the shared line buffer
    // holds the outer one.
    void Message(const char16_t* colour, const char16_t* sender, const char16_t* format, const FormatArg& a1,
                 const FormatArg& a2) override;
    // To the console and the HTML file.
    void Print(const char16_t* format, const FormatArg& a1, const FormatArg& a2) override;

private:
    ConsoleFactory m_factory;
    cConsole* m_console = nullptr;
    cHtmlLog* m_html = nullptr;
    cLogSink* m_previous = nullptr;
    bool m_busy = false;
    cString m_line;
};
