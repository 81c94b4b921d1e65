#pragma once
// A log sink for tests: installed for its lifetime (the sink before it comes back afterwards),
// it keeps every report as given and every line as the developer console would show it. Each
// one starts a run of its own: what LogOnce reported before is reported again.

#include "engine/base/Log.h"

#include <functional>
#include <string>
#include <vector>

class cRecordingLog final : public cLogSink {
public:
    struct Entry {
        std::u16string colour, sender;
        std::u16string text; // the format expanded with its arguments
    };

    cRecordingLog();
    ~cRecordingLog() override;
    cRecordingLog(const cRecordingLog&) = delete;
    cRecordingLog& operator=(const cRecordingLog&) = delete;

    void Message(const char16_t* colour, const char16_t* sender, const char16_t* format, const FormatArg& a1,
                 const FormatArg& a2) override;
    void Print(const char16_t* format, const FormatArg& a1, const FormatArg& a2) override;

    // Reports in order.
    std::vector<Entry> entries;
    // The console's lines: reports as "^7sender^6: " colour text, prints as they are.
    std::vector<cString> lines;
    // Called with what the console is given by each report or print, expanded (line feeds kept).
    std::function<void(const cString&)> onPrint;

private:
    cLogSink* m_previous = nullptr;
    cString m_partial;
    cString m_buffer;
};
