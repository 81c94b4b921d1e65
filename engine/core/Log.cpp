#include "engine/core/Log.h"

#include "engine/core/HtmlLog.h"

namespace {

cLog* g_log = nullptr;
ConsoleFactory g_consoleFactory;

// Reused by every Log call, as the log is never re-entered.
cString g_consoleLine;

} // namespace

cLog::cLog(int width, int height) {
    g_log = this;
    m_factory = g_consoleFactory;
    if (m_factory.create != nullptr) {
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

bool LogAvailable() {
    return g_log != nullptr;
}

void Log(const char16_t* colour, const char16_t* sender, const char16_t* format, const FormatArg& a1,
         const FormatArg& a2) {
    cLog* log = g_log;
    // The shared buffers allow no nested message (one the console or the file layer would send
    // while this one is being written); such a message is dropped rather than corrupting this one.
    static bool s_busy = false;
    if (log == nullptr || s_busy) {
        return;
    }
    s_busy = true;
    if (log->m_console != nullptr && log->m_factory.print != nullptr) {
        // The message's own conversions are expanded by the console, with a1 and a2.
        const FormatArg senderArg = sender != nullptr ? FormatArg(sender) : FormatArg();
        const FormatArg colourArg = colour != nullptr ? FormatArg(colour) : FormatArg();
        const FormatArg formatArg = format != nullptr ? FormatArg(format) : FormatArg();
        Format(g_consoleLine, u"^7%s^6: %s%s\n", senderArg, colourArg, formatArg);
        log->m_factory.print(log->m_console, g_consoleLine.c_str(), a1, a2);
    }
    if (log->m_html != nullptr) {
        const char16_t* cls = u"text";
        if (colour != nullptr && colour[0] != u'\0') {
            if (colour[1] == u'4') {
                cls = u"error";
            } else if (colour[1] == u'5') {
                cls = u"warning";
            }
        }
        log->m_html->WriteMessage(cls, sender, format, a1, a2);
    }
    s_busy = false;
}
