/*
 * Turns log messages into UTF-16LE XHTML. The constructor opens the file and writes the byte-order
 * mark and the header, and the destructor appends the footer that closes what the header opened.
 * In between, a message is expanded into a shared line buffer, escaped into one string, split into
 * bytes by WriteRaw and flushed. A null m_file means there is no log, and the writing methods test
 * it first, so callers need not. m_spanOpen is the one piece of state that outlives a message: it
 * tells the next WriteEscaped that a colour span still waits for its end tag.
 */
#include "engine/core/HtmlLog.h"

#include "engine/io/File.h"
#include "engine/io/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// Reused by every message, as the log is never re-entered.
cString g_htmlLine;

// The style names must match the classes in the spans: WriteMessage writes "sender" itself and
// gets the other from its caller. The body and paragraph opened at the end stay open until
// kFooter.
const char16_t* const kHeader =
    u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\"> \n"
    u"<html xmlns=\"http://www.w3.org/1999/xhtml\"> \n"
    u"<head> \n"
    u"<title>oxa15 log file</title> \n"
    u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-16le\" /> \n"
    u"<style type=\"text/css\"> \n"
    u"<!-- \n"
    u"body { font-size:10pt; font-family:monospace; background-color: darkgray } \n"
    u".error { color:darkred } \n"
    u".warning { color:saddlebrown } \n"
    u".sender { font-weight:bolder; color:white } \n"
    u".text {} \n"
    u".time { color:darkgreen } \n"
    u"--> \n"
    u"</style> \n"
    u"</head> \n"
    u"<body><p> \n";

const char16_t* const kFooter = u"</p></body>\n</html>\n";

// Null means that no colour span is to be opened.
const char16_t* ColourName(char16_t digit) {
    switch (digit) {
        case u'0':
            return u"black";
        case u'1':
            return u"blue";
        case u'2':
            return u"green";
        case u'3':
            return u"lightblue";
        case u'4':
            return u"red";
        case u'5':
            return u"purple";
        case u'7':
            return u"white";
        default:
            return nullptr; // "^6" and every other unit return to the entry's class colour
    }
}

} // namespace

cHtmlLog::cHtmlLog() {
    {
        // Opening with "wb" creates a file but not its folder, so the folder has to come first.
        cFileSystem fs;
        fs.CreateFolder(cString(u"{AppPath}"));
    }
    const cPath path(u"{AppPath}/_log.html");
    // The file layer never writes through a symbolic link, so a link in its place is refused and
    // its target keeps its content.
    if (cFile::Open(m_file, path, u"wb") != FILE_OK) {
        // Saved at once, since closing the file and asking about the folder can overwrite errno
        // before the reason is printed.
        const int error = errno;
        cFile::CloseIfOpen(m_file);
        // Without a log nobody would learn why, or that the log is missing.
        const cString reason =
            cFileSystem().IsFolder(path) ? cString(u"a folder is in its place") : DescribeFileError(error);
        std::fprintf(stderr, "Quillmarsh: no log file: %s cannot be opened: %s\n", path.GetFull().ToUtf8(),
                     reason.ToUtf8());
        return;
    }
    {
        cFileSystem fs;
        fs.GrantEveryoneAccess(path);
    }
    // These two bytes must come first in the file. They are U+FEFF with the low byte first, the
    // same order WriteRaw uses.
    const unsigned char bom[2] = {0xFF, 0xFE};
    cFile::Write(m_file, 2, bom, 1);
    WriteRaw(kHeader);
    cFile::Flush(m_file);
}

cHtmlLog::~cHtmlLog() {
    if (m_file == nullptr) {
        return;
    }
    WriteRaw(kFooter);
    cFile::Close(m_file);
}

// Adds no line break of its own: the text needs a "\n", which WriteEscaped turns into a break tag.
void cHtmlLog::Print(const char16_t* format, const FormatArg& a1, const FormatArg& a2) {
    if (m_file == nullptr) {
        return;
    }
    Format(g_htmlLine, format, a1, a2);
    WriteEscaped(g_htmlLine.c_str());
    cFile::Flush(m_file);
}

// Only the expanded message is escaped. cls and sender go out as they are, so they must be plain
// names without markup characters.
void cHtmlLog::WriteMessage(const char16_t* cls, const char16_t* sender, const char16_t* format,
                            const FormatArg& a1, const FormatArg& a2) {
    if (m_file == nullptr) {
        return;
    }
    WriteRaw(u"<span class='sender'>");
    WriteRaw(sender);
    WriteRaw(u": </span><span class='");
    WriteRaw(cls);
    WriteRaw(u"'>");
    Format(g_htmlLine, format, a1, a2);
    WriteEscaped(g_htmlLine.c_str());
    WriteRaw(u"</span><br />\n");
    cFile::Flush(m_file);
}

void cHtmlLog::WriteRaw(const char16_t* text) {
    if (m_file == nullptr || text == nullptr) {
        return;
    }
    // UTF-16LE whatever the host's byte order.
    std::string bytes;
    for (const char16_t* p = text; *p != u'\0'; ++p) {
        // Low byte, then high byte: u'A' (0x0041) becomes 41 00, and 0x20AC becomes AC 20.
        bytes += static_cast<char>(*p & 0xFF);
        bytes += static_cast<char>(*p >> 8);
    }
    cFile::Write(m_file, bytes.size(), bytes.data(), 1);
}

void cHtmlLog::WriteEscaped(const char16_t* text) {
    if (m_file == nullptr || text == nullptr) {
        return;
    }
    std::u16string out;
    for (const char16_t* p = text; *p != u'\0'; ++p) {
        switch (*p) {
            case u'\n':
                // Closed before the break, so a colour ends with its line.
                if (m_spanOpen) {
                    out += u"</span>";
                    m_spanOpen = false;
                }
                out += u"<br />\n";
                break;
            // "a b" keeps its plain space, while both spaces of "a  b" become &nbsp;, the first
            // because of the unit after it and the second because of the unit before it. A space
            // at the very start is also kept as &nbsp;, and testing that case first keeps p[-1]
            // inside the text. p[1] is at worst the terminator.
            case u' ':
                // Single spaces between words stay breakable; runs keep their width.
                if (p == text || p[-1] == u' ' || p[1] == u' ') {
                    out += u"&nbsp;";
                } else {
                    out += u' ';
                }
                break;
            case u'"':
                out += u"&quot;";
                break;
            case u'&':
                out += u"&amp;";
                break;
            case u'\'':
                out += u"&#39;";
                break;
            case u'<':
                out += u"&lt;";
                break;
            case u'>':
                out += u"&gt;";
                break;
            case u'^':
                // A new code first ends the colour before it, so colour spans never nest.
                if (m_spanOpen) {
                    out += u"</span>";
                    m_spanOpen = false;
                }
                // A "^" at the end of the text has no code to skip. Stepping onto the terminator
                // here would let the loop's own ++p run past it.
                if (p[1] == u'\0') {
                    break;
                }
                // The unit after "^" is swallowed even when it names no colour: "a^4b^6c" gives a,
                // then b in a red span, then c outside it.
                ++p;
                if (const char16_t* name = ColourName(*p)) {
                    out += u"<span style='color:";
                    out += name;
                    out += u"'>";
                    m_spanOpen = true;
                }
                break;
            default:
                out += *p;
                break;
        }
    }
    WriteRaw(out.c_str());
}
