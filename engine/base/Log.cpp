/*
 * Routes reports to one installed sink and drops them while there is none. The overload taking an
 * eLogColor turns it into a colour code and calls the other one; LogOnce adds a memory of sender
 * and key pairs in front of that path. The two helpers at the end hold no state of their own and
 * work on the caller's strings.
 */
#include "engine/base/Log.h"

#include <set>
#include <string>
#include <utility>

namespace {

cLogSink* g_sink = nullptr;

// A function-local static, built at first use, so static constructors in other files can already
// report through LogOnce.
std::set<std::pair<std::u16string, cString>>& LoggedOnce() {
    static std::set<std::pair<std::u16string, cString>> logged;
    return logged;
}

} // namespace

void SetLogSink(cLogSink* sink) {
    g_sink = sink;
}

cLogSink* GetLogSink() {
    return g_sink;
}

bool LogAvailable() {
    return g_sink != nullptr;
}

void Log(const char16_t* colour, const char16_t* sender, const char16_t* format, const FormatArg& a1,
         const FormatArg& a2) {
    if (g_sink != nullptr) {
        g_sink->Message(colour, sender, format, a1, a2);
    }
}

const char16_t* LogColorCode(eLogColor colour) {
    switch (colour) {
        case eLogColor::Error:
            return u"^4";
        case eLogColor::Warning:
            return u"^5";
        case eLogColor::Info:
            break;
    }
    return u"^6";
}

void Log(eLogColor colour, const char16_t* sender, const char16_t* format, const FormatArg& a1,
         const FormatArg& a2) {
    Log(LogColorCode(colour), sender, format, a1, a2);
}

void LogOnce(eLogColor colour, const char16_t* sender, const cString& key, const char16_t* format,
             const FormatArg& a1, const FormatArg& a2) {
    // Tested before the key is recorded; otherwise a report made without a sink would use up its
    // key and never be shown.
    if (g_sink == nullptr) {
        return;
    }
    // emplace returns true in second only for a new pair. A null sender counts as the empty name,
    // since a std::u16string cannot be built from null.
    if (LoggedOnce().emplace(sender != nullptr ? sender : u"", key).second) {
        Log(colour, sender, format, a1, a2);
    }
}

void ForgetLoggedOnce() {
    LoggedOnce().clear();
}

void LogPrint(const char16_t* format, const FormatArg& a1, const FormatArg& a2) {
    if (g_sink != nullptr) {
        g_sink->Print(format, a1, a2);
    }
}

// The format goes in as a text argument, so its own conversions survive: sender "Audio", colour
// "^4" and format "Lost %s" give "^7Audio^6: ^4Lost %s" and a line feed.
void FormatConsoleLine(cString& out, const char16_t* colour, const char16_t* sender, const char16_t* format) {
    const FormatArg senderArg = sender != nullptr ? FormatArg(sender) : FormatArg();
    const FormatArg colourArg = colour != nullptr ? FormatArg(colour) : FormatArg();
    const FormatArg formatArg = format != nullptr ? FormatArg(format) : FormatArg();
    Format(out, u"^7%s^6: %s%s\n", senderArg, colourArg, formatArg);
}

// While partial is not empty, the last element of lines must be its copy, as that element is
// replaced here. With partial "ab", the text "c\nd" removes "ab", adds "abc" and "d", and leaves
// partial "d". A "\r\n" ends two lines, the second one empty.
void AppendLines(std::vector<cString>& lines, cString& partial, const cString& text) {
    if (!lines.empty() && !partial.IsEmpty()) {
        lines.pop_back(); // the pending line, rebuilt below
    }
    for (char16_t unit : text.Text()) {
        if (unit == u'\n' || unit == u'\r') {
            lines.push_back(partial);
            partial.Clear();
        } else {
            partial += unit;
        }
    }
    if (!partial.IsEmpty()) {
        lines.push_back(partial);
    }
}
