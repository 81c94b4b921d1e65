#pragma once
// The engine's printf-like formatter over typed arguments: the argument's type, not the
// conversion letter, decides how it is printed.
//
// Bounds: a width above kMaxFormatWidth counts as kMaxFormatWidth and a precision above
// kMaxFormatPrecision as kMaxFormatPrecision, so no format text (also one that comes from a
// script) can make a single conversion allocate without limit. A conversion cut off by the end
// of the format text is copied out as written ("%-5" gives "%-5") and ends the output.
// A text argument may point into the output string itself.

#include "engine/base/String.h"

#include <cstdint>

inline constexpr int kMaxFormatWidth = 1024;
inline constexpr int kMaxFormatPrecision = 64;

struct FormatArg {
    enum eType : int32_t { None = 0, Char = 1, Int = 2, Double = 3, Text = 4 };

    int32_t type = None;
    union {
        char16_t ch;
        int32_t i;
        double d;
        const char16_t* s; // owned by the caller; must outlive the call
    } value{};

    constexpr FormatArg() : value{.i = 0} {}
    constexpr FormatArg(char16_t c) : type(Char), value{.ch = c} {}
    constexpr FormatArg(int32_t v) : type(Int), value{.i = v} {}
    constexpr FormatArg(double v) : type(Double), value{.d = v} {}
    constexpr FormatArg(float v) : type(Double), value{.d = v} {}
    constexpr FormatArg(const char16_t* t) : type(Text), value{.s = t} {}
    FormatArg(const cString& t) : type(Text), value{.s = t.c_str()} {}

    // The process-wide empty argument: prints nothing, still uses up its position.
    static const FormatArg& Empty();
};

void Format(cString& out, const char16_t* format, const FormatArg& a1 = FormatArg::Empty(),
            const FormatArg& a2 = FormatArg::Empty(), const FormatArg& a3 = FormatArg::Empty(),
            const FormatArg& a4 = FormatArg::Empty(), const FormatArg& a5 = FormatArg::Empty());
void FormatAppend(cString& out, const char16_t* format, const FormatArg& a1 = FormatArg::Empty(),
                  const FormatArg& a2 = FormatArg::Empty(), const FormatArg& a3 = FormatArg::Empty(),
                  const FormatArg& a4 = FormatArg::Empty(), const FormatArg& a5 = FormatArg::Empty());
// Convenience: Format into a new string.
cString FormatString(const char16_t* format, const FormatArg& a1 = FormatArg::Empty(),
                     const FormatArg& a2 = FormatArg::Empty(), const FormatArg& a3 = FormatArg::Empty(),
                     const FormatArg& a4 = FormatArg::Empty(), const FormatArg& a5 = FormatArg::Empty());

// A text read from a file, fit to quote in a log line: in double quotes, at most `most` units of
// it (then "..."), with the quote, the backslash and every unit that is not printable (controls,
// lone surrogates, the two non-characters U+FFFE and U+FFFF) written as \" \\ or \uXXXX.
cString QuoteText(const cString& text, size_t most = 64);
