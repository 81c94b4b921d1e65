/*
 * Pins down a printf-like formatter for UTF-16 strings whose rules differ from the C library in
 * many places, plus a helper that quotes text for logs. Format replaces the output, FormatAppend
 * adds to it and FormatString returns a new string; arguments travel as typed FormatArg values.
 * Most tests narrow the result and compare it with a literal, while integer conversions and huge
 * doubles are compared with snprintf. The remaining tests cover aliasing between output and input,
 * and limits on width and precision.
 */
#include "engine/base/Format.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// One table row. An argument left as {} has no type: it prints nothing but still takes up its
// position.
struct Case {
    const char16_t* format;
    FormatArg a1, a2, a3;
    const char* expected;
};

// The argument's type, not the conversion letter, picks the kind of output: %s with 12 prints 12,
// and %d with 1.5f prints 1.500000. An unsupported directive such as %ld, %hd or "% d" is copied
// as it stands and uses up no argument, so "%ld %d" with 7 gives "%ld 7". A directive cut off by
// the end of the format is copied too.
TEST(Format, ConversionTable) {
    // Rows that differ from C printf are deliberate expectations. For integers and texts a
    // precision acts as the width: %5.3d pads 7 to three places, and %.1s does not shorten "abc".
    // Fraction digits are truncated, so 0.7, stored slightly below its decimal value, prints
    // 0.699999. A precision of 0 falls back to six digits, negative zero loses its sign, and
    // exponents have three digits.
    const Case cases[] = {
        {u"%s and %s", FormatArg(u"a"), {}, {}, "a and "},
        {u"%5d", FormatArg(42), {}, {}, "   42"},
        {u"%-5d", FormatArg(42), {}, {}, "42   "},
        {u"%05d", FormatArg(-42), {}, {}, "-0042"},
        {u"%#x", FormatArg(255), {}, {}, "0xff"},
        {u"%#o", FormatArg(8), {}, {}, "010"},
        {u"%X", FormatArg(255), {}, {}, "FF"},
        {u"%08X", FormatArg(-2005530516), {}, {}, "8876086C"},
        {u"%d%%", FormatArg(50), {}, {}, "50%"},
        {u"%ld", FormatArg(7), {}, {}, "%ld"},
        {u"%ld %d", FormatArg(7), {}, {}, "%ld 7"},
        {u"%f", FormatArg(0.5), {}, {}, "0.500000"},
        {u"%.1f", FormatArg(0.25), {}, {}, "0.2"},
        {u"%s", FormatArg(12), {}, {}, "12"},
        {u"%d", FormatArg(u"txt"), {}, {}, "txt"},
        // width rules
        {u"%5.3d", FormatArg(7), {}, {}, "  7"},
        {u"%10d|", FormatArg(-5), {}, {}, "        -5|"},
        {u"%-6d|", FormatArg(-5), {}, {}, "-5    |"},
        {u"%#08x", FormatArg(255), {}, {}, "0x0000ff"},
        {u"%-#6x|", FormatArg(255), {}, {}, "0xff  |"},
        {u"%u", FormatArg(-1), {}, {}, "4294967295"},
        {u"%o", FormatArg(-1), {}, {}, "37777777777"},
        {u"%d", FormatArg(std::numeric_limits<int32_t>::min()), {}, {}, "-2147483648"},
        {u"%5%|", {}, {}, {}, "%|"},
        {u"%%%d", FormatArg(3), {}, {}, "%3"},
        {u"% d", FormatArg(3), {}, {}, "% d"},
        {u"%hd", FormatArg(3), {}, {}, "%hd"},
        // characters and texts
        {u"[%3c][%-3c]", FormatArg(u'x'), FormatArg(u'y'), {}, "[  x][y  ]"},
        {u"[%6s][%-6s]", FormatArg(u"abc"), FormatArg(u"abc"), {}, "[   abc][abc   ]"},
        {u"[%.1s]", FormatArg(u"abc"), {}, {}, "[abc]"},
        {u"[%2s]", FormatArg(u"abcdef"), {}, {}, "[abcdef]"},
        {u"%s%s%s", FormatArg(u"a"), FormatArg(u'b'), FormatArg(3), "ab3"},
        // doubles
        {u"%f", FormatArg(0.7), {}, {}, "0.699999"},
        {u"%.2f", FormatArg(3.14159), {}, {}, "3.14"},
        {u"%.0f", FormatArg(2.5), {}, {}, "2.500000"},
        {u"%8.2f|", FormatArg(-1.5), {}, {}, "   -1.50|"},
        {u"%08.2f|", FormatArg(-1.5), {}, {}, "-0001.50|"},
        {u"%-8.2f|", FormatArg(-1.5), {}, {}, "-1.50   |"},
        {u"%f", FormatArg(-0.0), {}, {}, "0.000000"},
        {u"%e", FormatArg(0.0), {}, {}, "0.000000e+000"},
        {u"%E", FormatArg(0.0), {}, {}, "0.000000E+000"},
        {u"%e", FormatArg(12345.0), {}, {}, "1.234500e+004"},
        {u"%.2E", FormatArg(-0.5), {}, {}, "-0.50E+000"},
        {u"%g", FormatArg(1.25), {}, {}, "1.250000"},
        {u"%d", FormatArg(1.5f), {}, {}, "1.500000"},
        {u"%f", FormatArg(std::nan("")), {}, {}, "NaN"},
        {u"%6f|", FormatArg(std::numeric_limits<double>::infinity()), {}, {}, "  +INF|"},
        {u"%-6f|", FormatArg(-std::numeric_limits<double>::infinity()), {}, {}, "-INF  |"},
        {u"%f", FormatArg(1e20), {}, {}, "100000000000000000000.000000"},
        // cut off by the end of the text
        {u"50%", FormatArg(1), {}, {}, "50%"},
        {u"ab%-5", FormatArg(1), {}, {}, "ab%-5"},
        // empty argument positions
        {u"<%d><%d>", {}, FormatArg(2), {}, "<><2>"},
    };
    // All three arguments are passed for every row, so unused ones reach Format as typeless
    // values. The format itself is printed on failure to identify the row.
    for (const Case& c : cases) {
        cString out;
        Format(out, c.format, c.a1, c.a2, c.a3);
        EXPECT_EQ(Narrow(out), c.expected) << Narrow(cString(c.format));
    }
}

TEST(Format, ArgumentsBeyondFiveAndTypeNonePrintNothing) {
    // Five arguments are given for six directives; the sixth prints nothing and the text after it
    // still appears.
    EXPECT_EQ(Narrow(FormatString(u"%d%d%d%d%d%d!", 1, 2, 3, 4, 5)), "12345!");
    FormatArg bogus;
    // A type value that matches no known kind is treated like an empty argument.
    bogus.type = 77;
    EXPECT_EQ(Narrow(FormatString(u"[%d]", bogus)), "[]");
    EXPECT_EQ(Narrow(FormatString(nullptr)), "");
    EXPECT_EQ(Narrow(FormatString(u"[%s]", static_cast<const char16_t*>(nullptr))), "[]");
}

TEST(Format, FormatEmptiesAndAppendAppends) {
    cString out(u"old");
    FormatAppend(out, u"+%d", 1);
    EXPECT_EQ(Narrow(out), "old+1");
    Format(out, u"%d", 2);
    EXPECT_EQ(Narrow(out), "2");
}

TEST(Format, ArgumentMayBeTheOutputItself) {
    cString s(u"abc");
    // Format empties its output first, so the argument's text must survive that, or the result
    // would be "<>".
    Format(s, u"<%s>", s);
    EXPECT_EQ(Narrow(s), "<abc>");
    // grow until the output must reallocate while its own text is being read
    cString t(u"0123456789");
    for (int i = 0; i < 6; ++i)
        FormatAppend(t, u"%s", t);
    // Each pass doubles the text, so six passes give 10 * 2^6 = 640 units.
    EXPECT_EQ(t.Length(), 10 * 64);
    EXPECT_EQ(Narrow(t.Left(12)), "012345678901");
    cString f(u"%d!");
    // Here the format string itself lives in the output's buffer, so growing the output must not
    // invalidate it during parsing.
    FormatAppend(f, f.c_str(), 5);
    EXPECT_EQ(Narrow(f), "%d!5!");
}

TEST(Format, WidthAndPrecisionAreBounded) {
    EXPECT_EQ(FormatString(u"%999999999s", u"x").Length(), kMaxFormatWidth);
    // The width has too many digits even for 64 bits, so the parser must cap while it reads
    // digits, not afterwards.
    EXPECT_EQ(FormatString(u"%-99999999999999999999d", 1).Length(), kMaxFormatWidth);
    // 4294967297 is 2^32 + 1; a 32-bit counter that wrapped would see a width of 1.
    EXPECT_EQ(FormatString(u"%4294967297c", u'c').Length(), kMaxFormatWidth);
    // "0." and the capped number of fraction digits
    EXPECT_EQ(FormatString(u"%.999999999f", 0.5).Length(), 2 + kMaxFormatPrecision);
    // The extra five units are the exponent, "e+000".
    EXPECT_EQ(FormatString(u"%.999999999e", 0.5).Length(), 2 + kMaxFormatPrecision + 5);
    // a conversion directive far longer than any internal buffer
    std::u16string longSpec = u"%" + std::u16string(200, u'#') + std::u16string(100, u'1') + u"x";
    EXPECT_EQ(FormatString(longSpec.c_str(), 255).Length(), kMaxFormatWidth);
    // The dots never form a valid directive, so the whole run must come back unchanged, whatever
    // its length.
    std::u16string longLiteral = u"%" + std::u16string(300, u'.') + u"q";
    EXPECT_EQ(FormatString(longLiteral.c_str(), 1).Text(), longLiteral);
}

TEST(Format, HugeDoublesPrintTheirExactIntegerPart) {
    // The first value is 2^64, one more than a 64-bit unsigned integer can hold. All four are
    // whole numbers, so the expected fraction is six zeros.
    const double values[] = {18446744073709551616.0, 1e25, 123456789e200, std::numeric_limits<double>::max()};
    for (double v : values) {
        // The largest double has 309 integer digits, which fit here with the terminator.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%.0f", v);
        EXPECT_EQ(Narrow(FormatString(u"%f", v)), std::string(expected) + ".000000");
        EXPECT_EQ(Narrow(FormatString(u"%f", -v)), "-" + std::string(expected) + ".000000");
    }
    // tiny values in e form do not overflow the exponent arithmetic
    const std::string tiny = Narrow(FormatString(u"%e", std::numeric_limits<double>::denorm_min()));
    // The smallest double is about 4.94e-324, yet the exponent is -323: below one the mantissa
    // starts with "0.", just as -0.5 prints as -0.50E+000 in the table.
    EXPECT_EQ(tiny.substr(tiny.size() - 5), "e-323");
    EXPECT_EQ(Narrow(FormatString(u"%e", 1e300)), "1.000000e+300");
}

TEST(Format, MatchesIntegerPrintfAcrossValues) {
    const int32_t values[] = {0, 1, -1, 9, 10, 4095, -65536, 2147483647, -2147483647 - 1};
    // Only specs on which both formatters agree belong here; a precision, for example, means
    // something else in Format.
    const char* specs[] = {"%d", "%8d", "%-8d|", "%08d", "%x", "%X", "%o", "%u"};
    for (int32_t v : values) {
        for (const char* spec : specs) {
            char expected[64];
            std::snprintf(expected, sizeof expected, spec, v);
            EXPECT_EQ(Narrow(FormatString(Widen(spec).c_str(), v)), expected) << spec << " " << v;
        }
    }
}

} // namespace

namespace {

// A text from a file quoted for a log line: printable units as they are, the rest escaped, and
// cut after `most` units.
TEST(Format, QuoteTextEscapesWhatIsNotPrintableAndCuts) {
    const struct {
        std::u16string text;
        size_t most;
        std::u16string quoted;
    } cases[] = {
        {u"000", 64, u"\"000\""},
        {u"", 64, u"\"\""},
        {u"Озеро", 64, u"\"Озеро\""},
        {u"a\"b\\c", 64, u"\"a\\\"b\\\\c\""},
        {u"\x01\n\x7F\x9F", 64, u"\"\\u0001\\u000A\\u007F\\u009F\""},
        {std::u16string(u"x\xD800y"), 64, u"\"x\\uD800y\""},        // a lone high surrogate
        {std::u16string(u"\xDC00"), 64, u"\"\\uDC00\""},            // a lone low one
        {std::u16string(u"\xD83D\xDE00"), 64, u"\"\xD83D\xDE00\""}, // a pair stays
        {std::u16string(u"a\xD83D\xDE00"), 2, u"\"a\\uD83D\"..."},  // a pair cut in two
        {std::u16string(u"\xFFFE\xFFFF"), 64, u"\"\\uFFFE\\uFFFF\""},
        {u"abcdef", 6, u"\"abcdef\""},
        {u"abcdefg", 6, u"\"abcdef\"..."},
    };
    for (const auto& c : cases) {
        // The text is passed as a pointer, so a case with an embedded zero unit would end there.
        EXPECT_EQ(std::u16string(QuoteText(cString(c.text.c_str()), c.most).c_str()), c.quoted)
            << Narrow(c.text);
    }
}

} // namespace
