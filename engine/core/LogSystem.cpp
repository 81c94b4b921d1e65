/*
 * Fans each report out to the console and the HTML file. Construction publishes the object as both
 * the process-wide instance and the log sink before it makes the two outputs, and destruction
 * takes the outputs down before it withdraws. Either output may be absent, so both are tested
 * before use.
 */
#include "engine/core/LogSystem.h"

#include "engine/core/HtmlLog.h"

namespace {

cLog* g_log = nullptr;
ConsoleFactory g_consoleFactory;

} // namespace

cLog::cLog(int width, int height) {
    g_log = this;
    // The sink found here is put back by the destructor.
    m_previous = GetLogSink();
    SetLogSink(this);
    // A private copy, so the console is destroyed by the same factory that created it even if
    // SetConsoleFactory is called in between.
    m_factory = g_consoleFactory;
    if (m_factory.create != nullptr) {
        // The halving is done on integers: a height of 601 gives a maximum of 300.
        m_console = m_factory.create(static_cast<float>(width), static_cast<float>(height),
                                     static_cast<float>(height / 2));
    }
    m_html = new cHtmlLog();
}

cLog::~cLog() {
    delete m_html;
    m_html = nullptr;
    if (m_console != nullptr && m_factory.destroy != nullptr) {
        m_factory.destroy(m_console);
    }
    m_console = nullptr;
    // A sink installed after this one is left in place.
    if (GetLogSink() == this) {
        SetLogSink(m_previous);
    }
    if (g_log == this) {
        g_log = nullptr;
    }
}

cLog* cLog::Get() {
    return g_log;
}

void cLog::SetConsoleFactory(const ConsoleFactory& factory) {
    g_consoleFactory = factory;
}

void cLog::PrintToConsole(const char16_t* format, const FormatArg& a1, const FormatArg& a2) {
    if (m_console != nullptr && m_factory.print != nullptr) {
        m_factory.print(m_console, format, a1, a2);
    }
}

void cLog::Message(const char16_t* colour, const char16_t* sender, const char16_t* format,
                   const FormatArg& a1, const FormatArg& a2) {
    if (m_busy) {
        return;
    }
    m_busy = true;
    if (m_console != nullptr && m_factory.print != nullptr) {
        // The message's own conversions are expanded by the console, with a1 and a2.
        FormatConsoleLine(m_line, colour, sender, format);
        m_factory.print(m_console, m_line.c_str(), a1, a2);
    }
    if (m_html != nullptr) {
        const char16_t* cls = u"text";
        // The digit follows the "^", so u"^4" selects "error" and u"^5" "warning". Null, empty and
        // other codes stay "text". Testing colour[0] first guarantees that colour[1] can be read.
        if (colour != nullptr && colour[0] != u'\0') {
            if (colour[1] == u'4') {
                cls = u"error";
            } else if (colour[1] == u'5') {
                cls = u"warning";
            }
        }
        m_html->WriteMessage(cls, sender, format, a1, a2);
    }
    m_busy = false;
}

// Both outputs expand the format themselves from the same arguments.
void cLog::Print(const char16_t* format, const FormatArg& a1, const FormatArg& a2) {
    PrintToConsole(format, a1, a2);
    if (m_html != nullptr) {
        m_html->Print(format, a1, a2);
    }
}
