#pragma once
// Text conversion for the data builder: our sources are UTF-8, the program reads scripts as
// UTF-16LE that begin with the byte-order character.

#include <cstdint>
#include <string>
#include <string_view>

namespace databuild {

// Strict UTF-8 decoder: rejects overlong forms, surrogates, values above U+10FFFF and truncated
// sequences. On failure answers false and sets errorOffset to the byte where decoding stopped.
// A leading UTF-8 byte-order mark is dropped (the output carries its own).
bool Utf8ToUtf16(std::string_view utf8, std::u16string& out, size_t& errorOffset);

// The bytes of a script file: FF FE, then the text's UTF-16LE units.
std::string Utf16LeFileBytes(const std::u16string& text);

// Appends the UTF-8 form of one code point (no checks: callers pass scalar values).
void AppendUtf8(std::string& out, uint32_t codePoint);

// A Lua string literal of UTF-8 text: quotes and backslashes escaped.
std::string LuaStringLiteral(std::string_view text);

// One text source -> script file bytes; false with a message naming the byte of bad UTF-8.
bool ConvertTextFile(std::string_view utf8, const std::string& name, std::string& bytes, std::string& error);

} // namespace databuild
