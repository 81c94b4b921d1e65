// Format text and typed arguments from arbitrary bytes; also the UTF-8 conversions.
#include "engine/base/Format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The first byte sets how many typed arguments to build, the bytes after them become UTF-16 format
// text, and both formatters run on the result before the conversions are tried. Short input just
// yields fewer records or an empty format.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // first byte: how many argument records (of 9 bytes) precede the format text
    const size_t nArgs = data[0] % 6;
    size_t pos = 1;
    // Declared outside the loop so the c_str() pointers given to args stay valid through both
    // format calls.
    std::u16string texts[5];
    FormatArg args[5];
    // A record is one kind byte and eight value bytes. With data[0] = 8, two are wanted and the
    // text starts at byte 19; a cut record is left to the text.
    for (size_t i = 0; i < nArgs && pos + 9 <= size; ++i, pos += 9) {
        const uint8_t kind = data[pos] % 5;
        uint64_t bits;
        std::memcpy(&bits, data + pos + 1, sizeof bits);
        switch (kind) {
            case 1:
                args[i] = FormatArg(static_cast<char16_t>(bits));
                break;
            case 2:
                args[i] = FormatArg(static_cast<int32_t>(bits));
                break;
            case 3: {
                double d;
                std::memcpy(&d, &bits, sizeof d);
                args[i] = FormatArg(d);
                break;
            }
            case 4:
                texts[i].assign(bits % 40, static_cast<char16_t>(u'a' + i));
                args[i] = FormatArg(texts[i].c_str());
                break;
            default:
                break;
        }
    }
    std::u16string format;
    // Low byte first: 0x41 0x00 gives u'A'. An odd last byte is dropped.
    for (; pos + 1 < size; pos += 2)
        format.push_back(static_cast<char16_t>(data[pos] | (data[pos + 1] << 8)));

    cString out;
    Format(out, format.c_str(), args[0], args[1], args[2], args[3], args[4]);
    FormatAppend(out, format.c_str(), args[0], args[1], args[2], args[3], args[4]);

    cString back;
    back.AssignUtf8(size, reinterpret_cast<const char*>(data));
    const char* utf8 = back.ToUtf8();
    if (std::strlen(utf8) > static_cast<size_t>(back.Length()) * 6)
        __builtin_trap();
    char buf[260];
    WideToUtf8(out, sizeof buf, buf);
    (void)ParseInt(format.c_str());
    return 0;
}
