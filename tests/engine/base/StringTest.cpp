/*
 * Pins down the behaviour of cString and its free helper functions: construction, UTF-8
 * conversion, number parsing, trimming, lower-casing and splitting. Most tests feed literal UTF-16
 * text and compare the whole result, with the weight on edge cases such as null pointers,
 * out-of-range counts, malformed encodings and arguments that alias each other. Conversion
 * failures show up as empty text or a zero count.
 */
#include "engine/base/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

TEST(String, ConstructionCopyAndConcatenation) {
    cString a(u"abc");
    cString b = a + u"def";
    EXPECT_EQ(b, u"abcdef");
    b += cString(u"!");
    b += u'?';
    EXPECT_EQ(b, u"abcdef!?");
    EXPECT_TRUE(cString(static_cast<const char16_t*>(nullptr)).IsEmpty());
    // The length comes from the first NUL, so the 'y' behind it is lost.
    const char16_t withNul[] = {u'x', 0, u'y', 0};
    EXPECT_EQ(cString(withNul).Length(), 1);
    // The source points into the string's own buffer, so the text must be copied before that
    // buffer is released or overwritten.
    a = a.c_str() + 1; // assignment from our own text
    EXPECT_EQ(a, u"bc");
}

TEST(String, LeftAndRight) {
    cString s(u"hello");
    EXPECT_EQ(s.Left(2), u"he");
    EXPECT_EQ(s.Left(99), u"hello");
    EXPECT_EQ(s.Left(-1), u"");
    EXPECT_EQ(s.Right(3), u"llo");
    EXPECT_EQ(s.Right(5), u"hello");
    EXPECT_EQ(s.Right(50), u"hello");
    EXPECT_EQ(s.Right(0), u"");
}

TEST(String, Utf8RoundTripAndCacheNotCopied) {
    cString s(u"Gr\u00fc\u00dfe \u20ac \U0001F600");
    // The pointer belongs to the cache inside s, so s must stay unchanged while bytes is used
    // below.
    const char* bytes = s.ToUtf8();
    EXPECT_STREQ(bytes, "Gr\xc3\xbc\xc3\x9f"
                        "e \xe2\x82\xac \xf0\x9f\x98\x80");
    cString copy(s);
    cString assigned;
    assigned = s;
    EXPECT_STREQ(copy.ToUtf8(), bytes);
    EXPECT_STREQ(assigned.ToUtf8(), bytes);
    // Compares addresses, not text: a shared cache would tie the copy to the lifetime of s.
    EXPECT_NE(copy.ToUtf8(), bytes); // its own cache

    cString back;
    back.AssignUtf8(std::strlen(bytes), bytes);
    EXPECT_EQ(back, s);
    back.AssignUtf8(3, "abcdef"); // exactly count bytes
    EXPECT_EQ(back, u"abc");
    back.AssignUtf8(0, "abc");
    EXPECT_TRUE(back.IsEmpty());
    back.AssignUtf8(5, nullptr);
    EXPECT_TRUE(back.IsEmpty());
}

TEST(String, InvalidUtfGivesEmpty) {
    // In order: a truncated sequence, an overlong slash, an encoded surrogate, a value above
    // U+10FFFF, a stray continuation byte and a byte UTF-8 never uses.
    const char* badUtf8[] = {"\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "a\x80", "\xff"};
    for (const char* b : badUtf8) {
        cString s(u"keep");
        s.AssignUtf8(std::strlen(b), b);
        EXPECT_TRUE(s.IsEmpty()) << b;
    }
    // A high surrogate without its low half has no UTF-8 form, so the whole conversion fails, not
    // just that unit.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    cString s(lone);
    EXPECT_STREQ(s.ToUtf8(), "");
    char buf[16];
    EXPECT_EQ(WideToUtf8(s, sizeof buf, buf), 0);
}

TEST(String, WideToUtf8IntoBuffer) {
    char buf[8];
    std::memset(buf, 'z', sizeof buf);
    // Each accented letter takes two bytes and the t one: 2 + 1 + 2 = 5.
    EXPECT_EQ(WideToUtf8(cString(u"\u00e9t\u00e9"), sizeof buf, buf), 5);
    EXPECT_EQ(std::memcmp(buf, "\xc3\xa9t\xc3\xa9z", 6), 0); // no terminator added
    // Nine bytes do not fit into eight, which gives 0 and not a partial count.
    EXPECT_EQ(WideToUtf8(cString(u"123456789"), sizeof buf, buf), 0);
    EXPECT_EQ(WideToUtf8(cString(u""), sizeof buf, buf), 0);
}

// Parsing skips leading blanks, takes one sign directly before the digits and stops at the first
// other character. Overflow wraps modulo 2^32: 4294967297 is 2^32 + 1 and gives 1.
TEST(String, ParseIntCases) {
    struct {
        const char16_t* text;
        int32_t value;
    } cases[] = {
        {u"  -12abc", -12},
        {u"x12", 0},
        {u"\t+7", 7},
        {u"", 0},
        {u"- 5", 0},
        {u"2147483647", 2147483647},
        {u"-2147483648", std::numeric_limits<int32_t>::min()},
        {u"4294967297", 1},
        {u"99999999999999999999", static_cast<int32_t>(1661992959u)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseInt(c.text), c.value);
    EXPECT_EQ(ParseInt(nullptr), 0);
}

TEST(String, IntToStringAndPowInt) {
    EXPECT_EQ(IntToString(0), u"0");
    EXPECT_EQ(IntToString(-305), u"-305");
    EXPECT_EQ(IntToString(std::numeric_limits<int32_t>::min()), u"-2147483648");
    EXPECT_DOUBLE_EQ(PowInt(2.0, 10), 1024.0);
    EXPECT_DOUBLE_EQ(PowInt(2.0, -2), 0.25);
    EXPECT_DOUBLE_EQ(PowInt(5.0, 0), 1.0);
    // This exponent has no positive int32_t counterpart, so negating it in that type would
    // overflow.
    EXPECT_DOUBLE_EQ(PowInt(1.0, std::numeric_limits<int32_t>::min()), 1.0);
}

TEST(String, TrimAndLower) {
    cString s(u" \t\u3000 mid dle \r\n\u00a0");
    TrimLeft(s);
    EXPECT_EQ(s, u"mid dle \r\n\u00a0");
    TrimRight(s);
    EXPECT_EQ(s, u"mid dle");
    cString blank(u"  \t ");
    TrimRight(blank);
    EXPECT_TRUE(blank.IsEmpty());
    // The multiplication sign U+00D7 lies among the capital letters of Latin-1 but has no lower
    // case, so it stays.
    const std::u16string mixed = u"AbZ\u00c4\u00d7\u0130\u0178\u0394\u0416\u0401-9";
    EXPECT_EQ(ToLowerRange(mixed.data(), mixed.data() + mixed.size()),
              u"abz\u00e4\u00d7i\u00ff\u03b4\u0436\u0451-9");
    EXPECT_EQ(ToLowerRange(mixed.data(), mixed.data() + 2), u"ab");
}

TEST(String, Splitting) {
    cString left, right;
    SplitAtFirst(cString(u"key=value=x"), cString(u"="), left, right);
    EXPECT_EQ(left, u"key");
    EXPECT_EQ(right, u"value=x");
    SplitAtFirst(cString(u"novalue"), cString(u"="), left, right);
    EXPECT_EQ(left, u"novalue");
    EXPECT_TRUE(right.IsEmpty());
    cString same(u"a:b");
    // The source is also the left output, so writing left too early would destroy the text that
    // right still needs.
    SplitAtFirst(same, cString(u":"), same, right);
    EXPECT_EQ(same, u"a");
    EXPECT_EQ(right, u"b");

    // Empty pieces are dropped, whether between, before or after separators, so a text of
    // separators alone yields no pieces.
    auto pieces = SplitString(cString(u"a,,b,"), cString(u","));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], u"a");
    EXPECT_EQ(pieces[1], u"b");
    pieces = SplitString(cString(u"::x::y::::z"), cString(u"::"));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[2], u"z");
    EXPECT_TRUE(SplitString(cString(u",,,"), cString(u",")).empty());
}

} // namespace
