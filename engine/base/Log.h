#pragma once
// Log: every report of the engine and the game. Each message goes to the one log sink installed
// from above (the application core's log system, cLog: the developer console and the HTML log
// "{AppPath}/_log.html"; tests install a recording sink). Without a sink Log does nothing, so it
// is safe before the log system exists and after it is gone, and callers need no guard.
// One thread only.

#include "engine/base/Format.h"

#include <vector>

// Receives every message. The sink may drop a message that arrives while it is writing one.
class cLogSink {
public:
    virtual ~cLogSink() = default;
    // A report. colour: a colour code (u"^4" error, u"^5" warning, u"^6" information) or null;
    // sender: a class or function name or null; the format is expanded with a1 and a2.
    virtual void Message(const char16_t* colour, const char16_t* sender, const char16_t* format,
                         const FormatArg& a1, const FormatArg& a2) = 0;
    // A line without sender or colour (the script host's print, the start-up path lines): the
    // format expanded with a1 and a2; a text without a line feed continues the current line.
    virtual void Print(const char16_t* format, const FormatArg& a1, const FormatArg& a2) = 0;
};

// The sink that receives every message from now on; null: none. The caller keeps ownership and
// removes the sink before destroying it.
void SetLogSink(cLogSink* sink);
cLogSink* GetLogSink();
// True while a sink is installed.
bool LogAvailable();

// The colour of a report; the log and the console show it as the code "^" + the value.
enum class eLogColor : char16_t { Error = u'4', Warning = u'5', Info = u'6' };
// u"^4", u"^5" or u"^6".
const char16_t* LogColorCode(eLogColor colour);

// sender: a class or function name.
void Log(eLogColor colour, const char16_t* sender, const char16_t* format,
         const FormatArg& a1 = FormatArg::Empty(), const FormatArg& a2 = FormatArg::Empty());
// The same with a colour code of the text format itself (any "^" code the sink accepts).
void Log(const char16_t* colour, const char16_t* sender, const char16_t* format,
         const FormatArg& a1 = FormatArg::Empty(), const FormatArg& a2 = FormatArg::Empty());
// Log, but only the first time this sender reports this key in the run (while a sink is
// installed): a missing resource is looked up again by every holder and on every frame, and one
// line with its name says it all.
void LogOnce(eLogColor colour, const char16_t* sender, const cString& key, const char16_t* format,
             const FormatArg& a1 = FormatArg::Empty(), const FormatArg& a2 = FormatArg::Empty());
// Forgets every key LogOnce has reported (tests that run case after case in one process).
void ForgetLoggedOnce();
// To the sink's Print.
void LogPrint(const char16_t* format, const FormatArg& a1 = FormatArg::Empty(),
              const FormatArg& a2 = FormatArg::Empty());

// --- helpers for sinks ----------------------------------------------------------------------
// The console's form of a report, "^7" sender "^6: " colour format "\n", with the message's own
// conversions left for a1 and a2.
void FormatConsoleLine(cString& out, const char16_t* colour, const char16_t* sender, const char16_t* format);
// Appends text to a scroll-back: a line feed or carriage return ends a line; a text without one
// stays pending (partial, also kept as the last line) and grows with the next text.
void AppendLines(std::vector<cString>& lines, cString& partial, const cString& text);
