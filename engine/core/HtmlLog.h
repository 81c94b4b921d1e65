#pragma once
// cHtmlLog: the log file "{AppPath}/_log.html", UTF-16LE XHTML beginning with FF FE, rewritten at
// every start, flushed after every message and closed with its footer. Every operation does
// nothing when the file did not open (an unwritable "{AppPath}" leaves the program running, and
// one line on stderr names the file and the reason). A symbolic link in the file's place is not
// followed: the log is then missing and its target untouched.
// Owned by cLog; one thread only; the formatting buffer is shared, so no operation may be
// re-entered.

#include "engine/base/Format.h"

class cFile;

class cHtmlLog {
public:
    // Creates the folder behind "{AppPath}", opens "{AppPath}/_log.html" for binary writing,
    // grants Everyone access to it, and writes the byte-order mark and the header.
    cHtmlLog();
    // Footer, close.
    ~cHtmlLog();
    cHtmlLog(const cHtmlLog&) = delete;
    cHtmlLog& operator=(const cHtmlLog&) = delete;

    bool IsOpen() const { return m_file != nullptr; }

    // A line without sender or class: the formatted text, escaped; flushed.
    void Print(const char16_t* format, const FormatArg& a1 = FormatArg::Empty(),
               const FormatArg& a2 = FormatArg::Empty());
    // One entry: sender span, then the formatted message escaped in a span of the class
    // ("error", "warning" or "text"); flushed.
    void WriteMessage(const char16_t* cls, const char16_t* sender, const char16_t* format,
                      const FormatArg& a1 = FormatArg::Empty(), const FormatArg& a2 = FormatArg::Empty());
    // The text's units as they are.
    void WriteRaw(const char16_t* text);
    // The text with "&<>\"'" escaped, runs of spaces as &nbsp;, line feeds as "<br />" and "^digit"
    // colour codes as colour spans. An open colour span stays open across messages until the next
    // line feed or "^".
    void WriteEscaped(const char16_t* text);

private:
    bool m_spanOpen = false;
    cFile* m_file = nullptr;
};
