/*
 * Expands printf-like formats with up to five typed arguments into UTF-16 strings. FormatInto
 * copies plain text and cuts out each directive; PrintArg then picks a routine by the type stored
 * in the argument, and that routine reads flags, width and letter from the directive itself.
 * Output is appended to one growing string, so the entry points first make sure that neither the
 * format nor a text argument lies in the storage being written. QuoteText builds on the same path
 * for its escapes.
 */
#include "engine/base/Format.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

// Size of the digit buffer in PrintInt. The longest case, a 32-bit value in octal, needs 11
// digits.
constexpr int kSpecUnits = 32;

using Spec = std::u16string_view;

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// ParseInt over a view (the conversion directive is not NUL-terminated): spaces and tabs, one sign,
// digits. Saturates at kMaxFormatWidth * 2 so a run of digits cannot overflow.
int ParseSpecInt(Spec s, size_t& pos) {
    while (pos < s.size() && (s[pos] == u' ' || s[pos] == u'\t'))
        ++pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == u'-' || s[pos] == u'+')) {
        negative = s[pos] == u'-';
        ++pos;
    }
    int v = 0;
    while (pos < s.size() && IsDigit(s[pos])) {
        // Past the limit the remaining digits are still consumed, so pos ends behind the whole run
        // and the caller does not read them as a second number.
        if (v < kMaxFormatWidth * 2)
            v = v * 10 + (s[pos] - u'0');
        ++pos;
    }
    return negative ? -v : v;
}

// Only the upper side is limited. A negative width, as from "--5s", passes through and simply
// yields no padding.
int ClampWidth(int w) {
    return w > kMaxFormatWidth ? kMaxFormatWidth : w;
}

// The test matters: callers pass differences such as width minus length, and a negative one cast
// to size_t would ask for a huge string.
void Repeat(std::u16string& out, char16_t unit, int count) {
    if (count > 0)
        out.append(static_cast<size_t>(count), unit);
}

// Left flag and width shared by characters and texts: a leading "-", then ParseInt of the rest.
void ReadTextSpec(Spec s, bool& left, int& width) {
    // "-5s" gives left and width 5. A leading 0 is just a digit here, so "05s" is width 5 padded
    // with spaces.
    size_t pos = 0;
    left = !s.empty() && s[0] == u'-';
    if (left)
        pos = 1;
    width = ClampWidth(ParseSpecInt(s, pos));
}

// The width includes the character itself, so width 4 adds three spaces.
void PrintChar(std::u16string& out, Spec s, char16_t c) {
    bool left;
    int width;
    ReadTextSpec(s, left, width);
    if (!left)
        Repeat(out, u' ', width - 1);
    out.push_back(c);
    if (left)
        Repeat(out, u' ', width - 1);
}

// A null text counts as empty but is still padded to the width. Text longer than the width is
// written whole, and a number after "." does not shorten it, since parsing stops at the dot.
// Lengths are in UTF-16 units.
void PrintText(std::u16string& out, Spec s, const char16_t* text) {
    bool left;
    int width;
    ReadTextSpec(s, left, width);
    size_t len = 0;
    if (text != nullptr)
        while (text[len] != 0)
            ++len;
    const int pad = static_cast<int>(len) < width ? width - static_cast<int>(len) : 0;
    if (!left)
        Repeat(out, u' ', pad);
    out.append(text != nullptr ? text : u"", len);
    if (left)
        Repeat(out, u' ', pad);
}

void PrintInt(std::u16string& out, Spec s, int32_t value) {
    bool alt = false, left = false, zero = false;
    int width = 0;
    char16_t conv = u'd';
    for (size_t pos = 0; pos < s.size();) {
        const char16_t c = s[pos];
        // A run starting with 1 to 9 is consumed whole, so the 0 in "10d" belongs to the width,
        // while the 0 in "08d" comes first and is the zero flag. ParseSpecInt has already moved
        // pos, hence the continue.
        if (c >= u'1' && c <= u'9') {
            width = ClampWidth(ParseSpecInt(s, pos));
            continue;
        }
        // Other units, such as "+", "." or a letter not listed here, are passed over; an unlisted
        // letter leaves the conversion at decimal.
        if (c == u'#')
            alt = true;
        else if (c == u'-')
            left = true;
        else if (c == u'0')
            zero = true;
        else if (c == u'd' || c == u'i' || c == u'o' || c == u'u' || c == u'x' || c == u'X')
            conv = c;
        ++pos;
    }

    const bool decimal = conv == u'd' || conv == u'i';
    const bool negative = decimal && value < 0;
    uint32_t v = static_cast<uint32_t>(value);
    // Negating in unsigned arithmetic also works for the lowest int32_t, whose magnitude
    // 2147483648 has no positive int32_t. For "u", "o" and "x" a negative value keeps its bit
    // pattern, so -1 prints as 4294967295 with "u".
    if (negative)
        v = 0u - v;
    const uint32_t base = conv == u'o' ? 8u : (conv == u'x' || conv == u'X') ? 16u : 10u;
    const char16_t* digitSet = conv == u'X' ? u"0123456789ABCDEF" : u"0123456789abcdef";

    char16_t digits[kSpecUnits];
    int count = 0;
    // Runs at least once so that 0 gives one digit. Digits come out lowest first and emitDigits
    // reverses them.
    do {
        digits[count++] = digitSet[v % base];
        v /= base;
    } while (v != 0);

    const char16_t* prefix = u"";
    if (negative)
        prefix = u"-";
    else if (alt && conv == u'o')
        prefix = u"0";
    else if (alt && conv == u'x')
        prefix = u"0x";
    else if (alt && conv == u'X')
        prefix = u"0X";
    const int prefixLen = static_cast<int>(std::char_traits<char16_t>::length(prefix));

    auto emitDigits = [&] {
        for (int i = count - 1; i >= 0; --i)
            out.push_back(digits[i]);
    };

    // Left wins over zero. For -42 and width 6 the three branches give "-42   ", "-00042" and "
    // -42": zeros go between prefix and digits, spaces go outside both.
    if (left) {
        out.append(prefix);
        emitDigits();
        Repeat(out, u' ', width - prefixLen - count);
    } else if (zero) {
        out.append(prefix);
        Repeat(out, u'0', width - prefixLen - count);
        emitDigits();
    } else {
        Repeat(out, u' ', width - prefixLen - count);
        out.append(prefix);
        emitDigits();
    }
}

// Decimal digits of an integral double of any size (up to about 1.8e308), most significant
// first; exact, through a little multi-word integer, so no conversion can overflow.
void AppendIntegerPart(std::u16string& out, double a) {
    // Below 2 to the 64th the value fits a uint64_t, whose longest decimal form has 20 digits.
    if (a < 18446744073709551616.0) {
        uint64_t v = static_cast<uint64_t>(a);
        char16_t buf[24];
        int n = 0;
        do {
            buf[n++] = static_cast<char16_t>(u'0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (n > 0)
            out.push_back(buf[--n]);
        return;
    }
    int exp = 0;
    const double m = std::frexp(a, &exp); // a = m * 2^exp, 0.5 <= m < 1
    // Scaling by 2 to the 53rd turns the fraction into an integer without loss, as a double
    // carries 53 significant bits. The value is then mant shifted left by shift.
    uint64_t mant = static_cast<uint64_t>(std::ldexp(m, 53));
    int shift = exp - 53; // >= 11 here
    // The largest double has exponent 1024, so shift is at most 971: 30 whole words and 11 bits.
    // With the two mantissa words and one for the carried bits that makes 33 words.
    uint32_t words[34] = {};
    int used = 2;
    words[0] = static_cast<uint32_t>(mant);
    words[1] = static_cast<uint32_t>(mant >> 32);
    const int wordShift = shift / 32, bitShift = shift % 32;
    // The shift is done in place, from the top down, because each word is built from words at the
    // same or a lower index that must not be overwritten yet.
    for (int i = used - 1 + wordShift + 1; i >= 0; --i) {
        uint64_t hi = (i - wordShift >= 0 && i - wordShift < used) ? words[i - wordShift] : 0;
        uint64_t lo = (i - wordShift - 1 >= 0 && i - wordShift - 1 < used) ? words[i - wordShift - 1] : 0;
        uint64_t combined = (hi << bitShift) | (bitShift ? (lo >> (32 - bitShift)) : 0);
        words[i] = static_cast<uint32_t>(combined);
    }
    used = used + wordShift + 1;
    while (used > 0 && words[used - 1] == 0)
        --used;
    // 9-digit chunks, least significant first
    uint32_t chunks[40];
    int nChunks = 0;
    while (used > 0) {
        // Long division of the whole number by 1000000000, from the top word down. The remainder
        // stays below the divisor, so each quotient fits 32 bits. A pass leaves the next nine
        // decimal digits in rem; at most 309 digits need 35 chunks.
        uint64_t rem = 0;
        for (int i = used - 1; i >= 0; --i) {
            uint64_t cur = (rem << 32) | words[i];
            words[i] = static_cast<uint32_t>(cur / 1000000000u);
            rem = cur % 1000000000u;
        }
        chunks[nChunks++] = static_cast<uint32_t>(rem);
        while (used > 0 && words[used - 1] == 0)
            --used;
    }
    for (int c = nChunks - 1; c >= 0; --c) {
        char16_t buf[9];
        uint32_t v = chunks[c];
        for (int k = 8; k >= 0; --k) {
            buf[k] = static_cast<char16_t>(u'0' + v % 10);
            v /= 10;
        }
        int start = 0;
        // Only the top chunk loses its leading zeros; in the lower ones they are real digits. 2 to
        // the 64th is held as 18, 446744073 and 709551616.
        if (c == nChunks - 1)
            while (start < 8 && buf[start] == u'0')
                ++start;
        out.append(buf + start, static_cast<size_t>(9 - start));
    }
}

// Integer part, ".", then precision truncated fraction digits.
void AppendFixed(std::u16string& out, double a, int precision) {
    // PrintDouble handles NaN and infinite arguments itself, so this is reached only by a scaled
    // mantissa that is not finite.
    if (!std::isfinite(a)) {
        out.append(u"INF");
        return;
    }
    const double whole = std::trunc(a);
    AppendIntegerPart(out, whole);
    out.push_back(u'.');
    // Extended precision for the digit loop, as the x87 unit of the original platform did it:
    // 0.7 prints 0.699999 (in double, 0.7 * 10 rounds up to exactly 7).
    long double frac = static_cast<long double>(a) - static_cast<long double>(whole);
    for (int i = 0; i < precision; ++i) {
        frac *= 10.0L;
        int d = static_cast<int>(frac);
        if (d > 9)
            d = 9;
        out.push_back(static_cast<char16_t>(u'0' + d));
        frac -= d;
    }
}

void PrintDouble(std::u16string& out, Spec s, double value) {
    bool left = false, zero = false, inPrecision = false;
    int width = 0, precision = 6;
    char16_t conv = u'f';
    for (size_t pos = 0; pos < s.size();) {
        const char16_t c = s[pos];
        if (c >= u'1' && c <= u'9') {
            const int n = ParseSpecInt(s, pos);
            if (inPrecision)
                precision = n > kMaxFormatPrecision ? kMaxFormatPrecision : n;
            else
                width = ClampWidth(n);
            continue;
        }
        if (c == u'-')
            left = true;
        else if (c == u'.')
            inPrecision = true;
        else if (c == u'0')
            zero = true;
        else if (c == u'e' || c == u'E' || c == u'f')
            conv = c;
        ++pos;
    }

    // The body goes straight into out; padding is inserted before it once its length is known,
    // so nothing is allocated besides the growth of out.
    const bool negative = !std::isnan(value) && !std::isinf(value) && value < 0;
    // The sign takes one column of the width, and bodyLen below leaves it out, so the padding is
    // the same wherever the sign is written.
    if (negative)
        --width;
    size_t padAt = out.size();
    // With zeros or left alignment the sign goes out first and padAt moves behind it: -2.5 with
    // "08.2f" gives "-0002.50". Otherwise the sign is part of the body and spaces are inserted
    // before it, giving "   -2.50" for "8.2f".
    if (negative && (left || zero)) {
        out.push_back(u'-');
        padAt = out.size();
    }
    const size_t bodyAt = out.size();
    if (std::isnan(value)) {
        out.append(u"NaN");
    } else if (std::isinf(value)) {
        // Zero has its own branch because its logarithm is minus infinity, which cannot be
        // converted to an int exponent. -0.0 compares equal to 0 and prints without a sign.
        out.append(value > 0 ? u"+INF" : u"-INF");
    } else if (value == 0.0) {
        out.append(u"0.");
        out.append(static_cast<size_t>(precision), u'0');
        if (conv == u'e')
            out.append(u"e+000");
        else if (conv == u'E')
            out.append(u"E+000");
    } else {
        if (negative && !left && !zero)
            out.push_back(u'-');
        const double a = std::fabs(value);
        if (conv == u'f') {
            AppendFixed(out, a, precision);
        } else {
            const int k = static_cast<int>(std::trunc(std::log10(a)));
            // AppendFixed cuts digits off, so half a unit of the last printed digit is added first
            // to round the mantissa. 1234 has k = 3 and prints as "1.234000e+003".
            const double m = a * PowInt(0.1, k) + 0.5 * PowInt(0.1, precision);
            AppendFixed(out, m, precision);
            out.push_back(conv);
            out.push_back(k < 0 ? u'-' : u'+');
            const int ak = k < 0 ? -k : k;
            const int hundreds = ak / 100 > 9 ? 9 : ak / 100;
            out.push_back(static_cast<char16_t>(u'0' + hundreds));
            out.push_back(static_cast<char16_t>(u'0' + (ak / 10) % 10));
            out.push_back(static_cast<char16_t>(u'0' + ak % 10));
        }
    }
    int bodyLen = static_cast<int>(out.size() - bodyAt);
    if (negative && !left && !zero)
        --bodyLen; // the sign written inside the body is not part of the digits
    const int pad = width - bodyLen;
    if (pad > 0) {
        if (left)
            out.append(static_cast<size_t>(pad), u' ');
        else
            out.insert(padAt, static_cast<size_t>(pad), zero ? u'0' : u' ');
    }
}

// The letter ends a directive and may set base or notation, but it does not choose the argument
// type. Length modifiers are not in the list, so "%ld" is copied as plain text and uses up no
// argument.
bool IsConversionLetter(char16_t c) {
    switch (c) {
        case u'A':
        case u'C':
        case u'E':
        case u'G':
        case u'P':
        case u'S':
        case u'X':
        case u'a':
        case u'c':
        case u'd':
        case u'e':
        case u'f':
        case u'g':
        case u'i':
        case u'n':
        case u'o':
        case u's':
        case u'u':
        case u'x':
            return true;
        default:
            return false;
    }
}

// A space and "*" are not accepted, so a directive containing one is copied out as text.
bool IsSpecUnit(char16_t c) {
    return c == u'#' || c == u'+' || c == u'-' || c == u'.' || IsDigit(c);
}

// Dispatch goes by the stored type: an Int under "%s" prints as a decimal number instead of being
// read as a pointer. Types without a case add nothing.
void PrintArg(std::u16string& out, Spec s, const FormatArg& arg) {
    switch (arg.type) {
        case FormatArg::Char:
            PrintChar(out, s, arg.value.ch);
            break;
        case FormatArg::Int:
            PrintInt(out, s, arg.value.i);
            break;
        case FormatArg::Double:
            PrintDouble(out, s, arg.value.d);
            break;
        case FormatArg::Text:
            PrintText(out, s, arg.value.s);
            break;
        default:
            break;
    }
}

// args must hold five valid pointers. A null format leaves out unchanged. The caller must keep the
// format and texts out of out's storage, since both are read while out grows.
void FormatInto(std::u16string& out, const char16_t* format, const FormatArg* const* args) {
    if (format == nullptr)
        return;
    int next = 0;
    const char16_t* p = format;
    while (*p != 0) {
        if (*p != u'%') {
            out.push_back(*p++);
            continue;
        }
        const char16_t* start = p; // the "%"
        ++p;
        // Needs no separate end test, because the terminator is not a spec unit and stops the
        // loop.
        while (IsSpecUnit(*p))
            ++p;
        const char16_t c = *p;
        if (c == 0) {
            // cut off by the end of the text: what was collected, then stop
            out.append(start, static_cast<size_t>(p - start));
            return;
        }
        // Flags or a width before the second "%" are dropped, so "%5%" also prints a single "%",
        // and no argument is used up.
        if (c == u'%') {
            out.push_back(u'%');
        } else if (IsConversionLetter(c)) {
            // The conversion directive without the "%", the letter included. The routines read only
            // flags, one number per run of digits and the letter, so a long run costs nothing.
            const Spec spec(start + 1, static_cast<size_t>(p + 1 - (start + 1)));
            // A sixth or later directive is removed from the output and prints nothing.
            if (next < 5)
                PrintArg(out, spec, *args[next]);
            ++next;
        } else {
            out.append(start, static_cast<size_t>(p + 1 - start));
        }
        ++p;
    }
}

// True when a text argument points into out's storage, which appending could move.
bool ArgsAlias(const std::u16string& out, const FormatArg* const* args) {
    const uintptr_t lo = reinterpret_cast<uintptr_t>(out.data());
    // The range covers the full capacity and the terminator, not just the current length.
    // Addresses are compared as integers because ordering pointers into unrelated arrays is not
    // defined by the language.
    const uintptr_t hi = lo + (out.capacity() + 1) * sizeof(char16_t);
    for (int i = 0; i < 5; ++i) {
        const uintptr_t p = reinterpret_cast<uintptr_t>(args[i]->value.s);
        if (args[i]->type == FormatArg::Text && p >= lo && p < hi)
            return true;
    }
    return false;
}

} // namespace

// One shared object that lives until the program ends, so the returned reference can be kept.
const FormatArg& FormatArg::Empty() {
    static const FormatArg empty;
    return empty;
}

void FormatAppend(cString& out, const char16_t* format, const FormatArg& a1, const FormatArg& a2,
                  const FormatArg& a3, const FormatArg& a4, const FormatArg& a5) {
    const FormatArg* args[5] = {&a1, &a2, &a3, &a4, &a5};
    std::u16string& text = out.Text();
    const uintptr_t lo = reinterpret_cast<uintptr_t>(text.data());
    const uintptr_t f = reinterpret_cast<uintptr_t>(format);
    const bool formatAliases = f >= lo && f < lo + (text.capacity() + 1) * sizeof(char16_t);
    // Appending may move the storage and leave the reader with a dangling pointer. Even without a
    // move it overwrites the terminator that the reader stops at. In either case the result is
    // built apart and added at the end.
    if (formatAliases || ArgsAlias(text, args)) {
        std::u16string tmp;
        FormatInto(tmp, format, args);
        text += tmp;
        return;
    }
    FormatInto(text, format, args);
}

void Format(cString& out, const char16_t* format, const FormatArg& a1, const FormatArg& a2,
            const FormatArg& a3, const FormatArg& a4, const FormatArg& a5) {
    // into a fresh string first: an argument may be out's own text
    const FormatArg* args[5] = {&a1, &a2, &a3, &a4, &a5};
    std::u16string tmp;
    FormatInto(tmp, format, args);
    out.Text() = std::move(tmp);
}

cString FormatString(const char16_t* format, const FormatArg& a1, const FormatArg& a2, const FormatArg& a3,
                     const FormatArg& a4, const FormatArg& a5) {
    cString out;
    Format(out, format, a1, a2, a3, a4, a5);
    return out;
}

// The limit counts units of the source, not of the output, so escapes do not use it up. The text
// a"b with most 2 becomes "a\""..., with the dots outside the closing quote.
cString QuoteText(const cString& text, size_t most) {
    cString out(u"\"");
    const char16_t* units = text.c_str();
    const size_t length = static_cast<size_t>(text.Length());
    const size_t shown = length < most ? length : most;
    for (size_t i = 0; i < shown; ++i) {
        const char16_t c = units[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
        // The look ahead stops at shown, not at length: a surrogate pair split by the limit leaves
        // its first half unpaired, and that half is escaped rather than written alone.
        const bool paired = (high && i + 1 < shown && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) ||
                            (low && i > 0 && units[i - 1] >= 0xD800 && units[i - 1] <= 0xDBFF);
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c >= 0xFFFE || ((high || low) && !paired)) {
            FormatAppend(out, u"\\u%04X", static_cast<int32_t>(c));
        } else {
            out += c;
        }
    }
    out += u'"';
    if (length > shown)
        out += u"...";
    return out;
}
