/*
 * Turns UTF-8 sources into UTF-16LE file bytes and builds UTF-8 and Lua text piece by piece.
 * ConvertTextFile runs the strict decoder first and the byte writer only when it succeeds, so a
 * bad source leaves the caller's bytes untouched. The functions share no state, and they treat an
 * output string differently: the decoder clears it, AppendUtf8 adds to it.
 */
#include "tools/databuild/Utf.h"

namespace databuild {

bool Utf8ToUtf16(std::string_view utf8, std::u16string& out, size_t& errorOffset) {
    out.clear();
    size_t i = 0;
    if (utf8.size() >= 3 && static_cast<unsigned char>(utf8[0]) == 0xEF &&
        static_cast<unsigned char>(utf8[1]) == 0xBB && static_cast<unsigned char>(utf8[2]) == 0xBF) {
        i = 3;
    }
    while (i < utf8.size()) {
        const uint32_t b0 = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = 0;
        size_t len = 0;
        // The smallest value that needs this length. C0 80 decodes to 0, below 0x80, so it is
        // refused later as overlong; one byte has no lower limit.
        uint32_t min = 0;
        if (b0 < 0x80) {
            cp = b0;
            len = 1;
        } else if ((b0 & 0xE0) == 0xC0) {
            cp = b0 & 0x1F;
            len = 2;
            min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            cp = b0 & 0x0F;
            len = 3;
            min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            cp = b0 & 0x07;
            len = 4;
            min = 0x10000;
        } else {
            errorOffset = i;
            return false;
        }
        // Must come before the loop below, which reads i + k without a check of its own.
        if (i + len > utf8.size()) {
            errorOffset = i;
            return false;
        }
        for (size_t k = 1; k < len; ++k) {
            const uint32_t b = static_cast<unsigned char>(utf8[i + k]);
            if ((b & 0xC0) != 0x80) {
                // The offset names the lead byte of the sequence, not the byte that broke it.
                errorOffset = i;
                return false;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            errorOffset = i;
            return false;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves v = 0xF600: the top ten bits 0x3D give D83D, the low ten 0x200 give
            // DE00.
            const uint32_t v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return true;
}

std::string Utf16LeFileBytes(const std::u16string& text) {
    std::string bytes;
    bytes.reserve(2 + text.size() * 2);
    bytes.push_back(static_cast<char>(0xFF));
    bytes.push_back(static_cast<char>(0xFE));
    for (char16_t u : text) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>((u >> 8) & 0xFF));
    }
    return bytes;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // U+20AC takes this branch and becomes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string LuaStringLiteral(std::string_view text) {
    std::string s = "\"";
    for (char c : text) {
        // Bytes of multi-byte characters are 0x80 or more, so they never match a quote or
        // backslash.
        if (c == '"' || c == '\\') {
            s += '\\';
        }
        s += c;
    }
    return s + "\"";
}

bool ConvertTextFile(std::string_view utf8, const std::string& name, std::string& bytes, std::string& error) {
    std::u16string text;
    size_t bad = 0;
    if (!Utf8ToUtf16(utf8, text, bad)) {
        error = name + ": not UTF-8 at byte " + std::to_string(bad);
        return false;
    }
    bytes = Utf16LeFileBytes(text);
    return true;
}

} // namespace databuild
