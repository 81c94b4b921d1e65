/*
 * Implements the engine's UTF-16 string and the free functions around it: UTF-8 conversion, number
 * parsing and printing, trimming, splitting and lower-casing. The text lives in m_text; m_utf8
 * only holds the bytes that ToUtf8 last handed out and is rebuilt on each such call. Both
 * conversion directions are all or nothing: malformed input gives an empty result, not a partial
 * one. Null text pointers are accepted by the public functions that take them and count as empty
 * text.
 */
#include "engine/base/String.h"

#include <cstring>

namespace {

// Strict UTF-16 -> UTF-8; false on a lone surrogate. Writes at most 4 bytes per code point,
// so 6 bytes per unit (the reserve the callers make) always suffice.
bool EncodeUtf8(std::u16string_view text, std::string& out) {
    out.clear();
    // Three bytes per unit are enough: a unit outside a surrogate pair needs at most three, and a
    // pair needs four for its two units.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size())
                return false;
            uint32_t lo = text[i + 1];
            if (lo < 0xDC00 || lo > 0xDFFF)
                return false;
            // Joins the two 10-bit halves: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra ++i then skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// Strict UTF-8 -> UTF-16: rejects overlong forms, surrogates, code points above U+10FFFF and
// truncated sequences.
bool DecodeUtf8(const unsigned char* s, size_t n, std::u16string& out) {
    out.clear();
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        uint32_t c = s[i];
        size_t extra;
        uint32_t min;
        if (c < 0x80) {
            out.push_back(static_cast<char16_t>(c));
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
            c &= 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
            c &= 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
            c &= 0x07;
        } else {
            return false;
        }
        // The sequence needs extra + 1 bytes; written as a subtraction from n, the test cannot
        // overflow, and it keeps the loop below inside the input.
        if (n - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char b = s[i + k];
            if ((b & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (b & 0x3F);
        }
        // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80, and is refused.
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        // Splits into a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits give D83D and
        // whose lower ten bits give DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += extra + 1;
    }
    return true;
}

// The white space of the platform's wide classification: the C0 controls 9 to 13, the space,
// and the Unicode space separators.
bool IsWideSpace(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Simple lower-case mapping of Latin-1, Latin Extended-A, Greek and Cyrillic capitals.
char16_t ToLowerUnit(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 0x20);
    if (c < 0xC0)
        return c;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
    if (c <= 0xDE)
        return c == 0xD7 ? c : static_cast<char16_t>(c + 0x20);
    // Here capitals are even and their small letters follow, so setting the low bit maps 0x100 to
    // 0x101 and leaves 0x101 alone. 0x130, the dotted capital I, becomes a plain "i".
    if (c >= 0x100 && c <= 0x137)
        return c == 0x130 ? u'i' : static_cast<char16_t>(c | 1);
    // In this block the capitals are odd instead: 0x139 becomes 0x13A, and an even unit is already
    // small.
    if (c >= 0x139 && c <= 0x148)
        return (c & 1) ? static_cast<char16_t>(c + 1) : c;
    if (c >= 0x14A && c <= 0x177)
        return static_cast<char16_t>(c | 1);
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x179 && c <= 0x17E)
        return (c & 1) ? static_cast<char16_t>(c + 1) : c;
    if (c == 0x386)
        return 0x3AC;
    if (c >= 0x388 && c <= 0x38A)
        return static_cast<char16_t>(c + 0x25);
    if (c == 0x38C)
        return 0x3CC;
    if (c == 0x38E || c == 0x38F)
        return static_cast<char16_t>(c + 0x3F);
    // 0x3A2 is unassigned, a gap in the Greek capitals.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 0x50);
    if (c >= 0x410 && c <= 0x42F)
        return static_cast<char16_t>(c + 0x20);
    return c;
}

// The text must not be null and must end with a zero unit; callers test for null first.
size_t Length16(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

} // namespace

cString::cString(const char16_t* text) {
    if (text != nullptr)
        m_text.assign(text, Length16(text));
}

// Frees the UTF-8 buffer as well, so a pointer obtained earlier from this object's ToUtf8 is no
// longer valid. The appending operators leave that buffer alone, and such a pointer then still
// shows the old text.
cString& cString::operator=(const cString& other) {
    if (this != &other) {
        m_text = other.m_text;
        m_utf8.reset();
    }
    return *this;
}

cString& cString::operator=(cString&& other) noexcept {
    if (this != &other) {
        m_text = std::move(other.m_text);
        m_utf8.reset();
    }
    return *this;
}

cString& cString::operator=(const char16_t* text) {
    if (text == nullptr) {
        m_text.clear();
    } else {
        // assign copes with a pointer into our own text
        m_text.assign(text, Length16(text));
    }
    return *this;
}

cString cString::operator+(const cString& other) const {
    cString r(*this);
    r.m_text += other.m_text;
    return r;
}

cString cString::operator+(const char16_t* text) const {
    cString r(*this);
    if (text != nullptr)
        r.m_text.append(text, Length16(text));
    return r;
}

cString& cString::operator+=(const cString& other) {
    m_text += other.m_text;
    return *this;
}

cString& cString::operator+=(const char16_t* text) {
    if (text != nullptr)
        m_text.append(text, Length16(text));
    return *this;
}

cString& cString::operator+=(char16_t unit) {
    m_text.push_back(unit);
    return *this;
}

bool cString::operator==(const char16_t* text) const {
    if (text == nullptr)
        return m_text.empty();
    return m_text == std::u16string_view(text, Length16(text));
}

cString cString::Left(int n) const {
    if (n <= 0)
        return cString();
    // substr stops at the end of the text, so n may be larger than the length.
    return cString(m_text.substr(0, static_cast<size_t>(n)));
}

cString cString::Right(int n) const {
    if (n <= 0)
        return cString();
    // Without this test the subtraction below would wrap around for an n above the length.
    if (static_cast<size_t>(n) >= m_text.size())
        return *this;
    return cString(m_text.substr(m_text.size() - static_cast<size_t>(n)));
}

// The result belongs to this object and lasts until the next ToUtf8 call, an assignment from
// another cString or the object's destruction. Although const, the call replaces the buffer, so
// two threads must not make it on one object at once. A lone surrogate makes the whole result
// empty.
const char* cString::ToUtf8() const {
    m_utf8.reset();
    const size_t reserve = m_text.size() * 6 + 1;
    m_utf8.reset(new char[reserve]);
    std::string bytes;
    if (!EncodeUtf8(m_text, bytes))
        bytes.clear();
    std::memcpy(m_utf8.get(), bytes.data(), bytes.size());
    m_utf8[bytes.size()] = '\0';
    return m_utf8.get();
}

void cString::AssignUtf8(size_t count, const char* bytes) {
    if (bytes == nullptr || count == 0) {
        m_text.clear();
        return;
    }
    // Decoded into a separate string, so malformed bytes end in an empty text and not in the part
    // read so far.
    std::u16string decoded;
    if (!DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes), count, decoded))
        decoded.clear();
    m_text = std::move(decoded);
}

cString cString::FromUtf8(std::string_view utf8) {
    cString r;
    r.AssignUtf8(utf8.size(), utf8.data());
    return r;
}

// Returns the number of bytes written, without a terminating zero: "abc" fits a buffer of 3. If
// the text does not fit or has a lone surrogate, the buffer stays untouched and the result is 0,
// the same as for an empty text.
int WideToUtf8(const cString& text, int bufferSize, char* buffer) {
    if (buffer == nullptr || bufferSize <= 0)
        return 0;
    std::string bytes;
    if (!EncodeUtf8(text.Text(), bytes) || bytes.size() > static_cast<size_t>(bufferSize))
        return 0;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

cString IntToString(int32_t value) {
    // magnitude through unsigned arithmetic: -INT_MIN does not exist as an int
    uint32_t mag = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char16_t buf[12];
    int n = 0;
    // Collects digits from the last to the first, at most ten: -120 gives "0", "2", "1", which the
    // loop below writes in reverse after the sign. do-while makes 0 print one digit.
    do {
        buf[n++] = static_cast<char16_t>(u'0' + mag % 10);
        mag /= 10;
    } while (mag != 0);
    std::u16string out;
    if (value < 0)
        out.push_back(u'-');
    while (n > 0)
        out.push_back(buf[--n]);
    return cString(std::move(out));
}

// Skips spaces and tabs, takes one optional sign and reads digits up to the first other unit: "
// -12px" gives -12, and a text without digits gives 0.
int32_t ParseInt(const char16_t* text) {
    if (text == nullptr)
        return 0;
    while (*text == u' ' || *text == u'\t')
        ++text;
    bool negative = false;
    if (*text == u'-' || *text == u'+') {
        negative = *text == u'-';
        ++text;
    }
    // Unsigned, so that a number too large wraps modulo 2^32 instead of overflowing a signed int:
    // "4294967297" gives 1.
    uint32_t v = 0;
    while (*text >= u'0' && *text <= u'9') {
        v = v * 10u + static_cast<uint32_t>(*text - u'0');
        ++text;
    }
    if (negative)
        v = 0u - v;
    return static_cast<int32_t>(v);
}

// Squares the base once per exponent bit and multiplies in those whose bit is set. For 2 to the
// power -3, result goes 1, 2, 8 and the inverse 0.125 is returned. An exponent of 0 gives 1 for
// every x.
double PowInt(double x, int32_t n) {
    // 64-bit exponent: the magnitude of INT_MIN does not fit in 32 bits
    int64_t e = n;
    bool invert = e < 0;
    uint64_t k = invert ? static_cast<uint64_t>(-e) : static_cast<uint64_t>(e);
    double result = 1.0;
    double base = x;
    while (k != 0) {
        if (k & 1)
            result *= base;
        base *= base;
        k >>= 1;
    }
    return invert ? 1.0 / result : result;
}

// Changes the text in place; a text of white space only becomes empty.
void TrimLeft(cString& text) {
    std::u16string& t = text.Text();
    size_t i = 0;
    while (i < t.size() && IsWideSpace(t[i]))
        ++i;
    t.erase(0, i);
}

void TrimRight(cString& text) {
    std::u16string& t = text.Text();
    size_t n = t.size();
    while (n > 0 && IsWideSpace(t[n - 1]))
        --n;
    t.resize(n);
}

void SplitAtFirst(const cString& text, const cString& separator, cString& left, cString& right) {
    // copies first: left or right may be the same object as text
    const std::u16string whole = text.Text();
    // find would report an empty separator at position 0, so it is treated as not found: the whole
    // text goes left and right becomes empty.
    const size_t at = separator.IsEmpty() ? std::u16string::npos : whole.find(separator.Text());
    if (at == std::u16string::npos) {
        left = cString(whole);
        right.Clear();
        return;
    }
    left = cString(whole.substr(0, at));
    right = cString(whole.substr(at + 1));
}

// Empty pieces are dropped: "a,,b" split at "," gives "a" and "b", and separators at either end
// add nothing. An empty separator gives the whole text as one piece.
std::vector<cString> SplitString(const cString& text, const cString& separator) {
    std::vector<cString> pieces;
    const std::u16string& t = text.Text();
    const std::u16string& sep = separator.Text();
    if (sep.empty()) {
        if (!t.empty())
            pieces.emplace_back(t);
        return pieces;
    }
    size_t start = 0;
    // start may equal the length when the text ends with a separator; find then reports nothing
    // and the loop ends without adding a piece.
    while (start <= t.size()) {
        size_t at = t.find(sep, start);
        size_t end = at == std::u16string::npos ? t.size() : at;
        if (end > start)
            pieces.emplace_back(std::u16string_view(t).substr(start, end - start));
        if (at == std::u16string::npos)
            break;
        start = at + sep.size();
    }
    return pieces;
}

// The range is half-open and need not end with a zero unit. Each unit maps to exactly one, so the
// length is kept; a null or reversed range gives an empty text.
cString ToLowerRange(const char16_t* begin, const char16_t* end) {
    std::u16string out;
    if (begin != nullptr && end != nullptr && end > begin) {
        out.reserve(static_cast<size_t>(end - begin));
        for (const char16_t* p = begin; p != end; ++p)
            out.push_back(ToLowerUnit(*p));
    }
    return cString(std::move(out));
}
