#pragma once
// Log: every report of the engine and the game. Each message goes to the developer console
// (when it exists) and to the HTML log "{AppPath}/_log.html" (when it opened).
// Log does nothing while no log system (cLog) exists, so it is safe before cGame is constructed
// and after it is destroyed; LogAvailable() tells whether messages go anywhere.
// One thread only; Log must not be re-entered (nothing it calls logs).

#include "engine/core/Format.h"

// Colour codes: u"^4" error, u"^5" warning, u"^6" information. sender: a class or function name.
void Log(const char16_t* colour, const char16_t* sender, const char16_t* format,
         const FormatArg& a1 = FormatArg::Empty(), const FormatArg& a2 = FormatArg::Empty());

// True while the log system exists (between cGame's construction and destruction).
bool LogAvailable();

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

// The log system: one instance, owned by cGame, reachable through cLog::Get() from its
// construction to its destruction.
class cLog {
public:
    // Makes itself the process-wide log system, then creates the console (width, height,
    // height / 2) and the HTML writer (which creates "{AppPath}" and opens the log file).
    cLog(int width, int height);
    // Closes the HTML log with its footer, then destroys the console.
    ~cLog();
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

private:
    friend void Log(const char16_t*, const char16_t*, const char16_t*, const FormatArg&, const FormatArg&);

    ConsoleFactory m_factory;
    cConsole* m_console = nullptr;
    cHtmlLog* m_html = nullptr;
};
