#pragma once
// cString: the engine's string. UTF-16 text (char16_t units) that can hand out a cached
// UTF-8 copy for Lua, the zip reader and the platform conversions. Every name, text and path
// is a cString, passed and returned by value; a copy carries the text only, never the cache.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class cString {
public:
    cString() = default;
    cString(const cString& other) : m_text(other.m_text) {}
    cString(cString&& other) noexcept : m_text(std::move(other.m_text)) {}
    // Stops at the first U+0000; a null pointer gives the empty string.
    cString(const char16_t* text);
    cString(const char16_t* text, size_t count) : m_text(text, count) {}
    explicit cString(std::u16string text) : m_text(std::move(text)) {}
    explicit cString(std::u16string_view text) : m_text(text) {}
    ~cString() = default;

    cString& operator=(const cString& other);
    cString& operator=(cString&& other) noexcept;
    cString& operator=(const char16_t* text);

    cString operator+(const cString& other) const;
    cString operator+(const char16_t* text) const;
    cString& operator+=(const cString& other);
    cString& operator+=(const char16_t* text);
    cString& operator+=(char16_t unit);

    bool operator==(const cString& other) const { return m_text == other.m_text; }
    bool operator==(const char16_t* text) const;
    bool operator<(const cString& other) const { return m_text < other.m_text; }

    // The first n units (fewer when the text is shorter); n <= 0 gives the empty string.
    cString Left(int n) const;
    // The last n units, or the whole text when n is at least its length.
    cString Right(int n) const;

    // NUL-terminated UTF-8 copy kept in the cache until the next ToUtf8 or destruction.
    // Invalid UTF-16 (a lone surrogate) gives the empty text.
    const char* ToUtf8() const;
    // Replaces the text with the UTF-16 conversion of exactly count UTF-8 bytes; a null
    // pointer, a count of 0 or bytes that are not UTF-8 give the empty string.
    void AssignUtf8(size_t count, const char* bytes);
    static cString FromUtf8(std::string_view utf8);

    const char16_t* c_str() const { return m_text.c_str(); }
    int Length() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    char16_t operator[](size_t i) const { return m_text[i]; }
    const std::u16string& Text() const { return m_text; }
    std::u16string& Text() { return m_text; }
    void Clear() { m_text.clear(); }

private:
    std::u16string m_text;
    mutable std::unique_ptr<char[]> m_utf8;
};

// UTF-8 conversion into a caller's buffer, no terminator added; bytes written, 0 on failure
// (including a result that does not fit).
int WideToUtf8(const cString& text, int bufferSize, char* buffer);
// Decimal, as the formatter's "%i".
cString IntToString(int32_t value);
// Skips spaces and tabs, one optional sign, then decimal digits; no digits or null give 0.
// Overflow wraps as 32-bit two's complement (defined arithmetic, no check).
int32_t ParseInt(const char16_t* text);
// x to the power n by repeated squaring; negative n gives 1 / x^-n.
double PowInt(double x, int32_t n);
void TrimLeft(cString& text);
void TrimRight(cString& text);
// left = text before the first separator; right = text from one unit after its start.
// No separator: left = whole text, right empty.
void SplitAtFirst(const cString& text, const cString& separator, cString& left, cString& right);
// Pieces between successive separators; empty pieces are dropped.
std::vector<cString> SplitString(const cString& text, const cString& separator);
cString ToLowerRange(const char16_t* begin, const char16_t* end);
