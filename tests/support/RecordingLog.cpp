/*
 * Keeps each report twice, as an expanded entry and as console lines, by sending Message on
 * through Print.
 */
#include "tests/support/RecordingLog.h"

cRecordingLog::cRecordingLog() : m_previous(GetLogSink()) {
    ForgetLoggedOnce();
    SetLogSink(this);
}

cRecordingLog::~cRecordingLog() {
    // A sink installed later and still in place is left alone.
    if (GetLogSink() == this) {
        SetLogSink(m_previous);
    }
}

void cRecordingLog::Message(const char16_t* colour, const char16_t* sender, const char16_t* format,
                            const FormatArg& a1, const FormatArg& a2) {
    entries.push_back({colour ? colour : u"", sender ? sender : u"", FormatString(format, a1, a2).Text()});
    cString line;
    // The line still holds the format's placeholders; Print expands them.
    FormatConsoleLine(line, colour, sender, format);
    Print(line.c_str(), a1, a2);
}

void cRecordingLog::Print(const char16_t* format, const FormatArg& a1, const FormatArg& a2) {
    Format(m_buffer, format, a1, a2);
    AppendLines(lines, m_partial, m_buffer);
    if (onPrint) {
        onPrint(m_buffer);
    }
}
