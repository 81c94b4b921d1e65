/*
 * Appends values to a byte string in the layout of the scene files. PutObjectRecord builds on the
 * smaller writers and leaves the type mask before it, and any extra fields after it, to the
 * caller.
 */
#include "tools/databuild/RecordWriter.h"

#include <cstring>

namespace databuild {

namespace {

constexpr uint32_t kMaxKindUnits = 0x7FFF;

} // namespace

void PutU32(std::string& out, uint32_t v) {
    // Shifting makes the order independent of the host: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutF32(std::string& out, float f) {
    uint32_t v = 0;
    std::memcpy(&v, &f, sizeof v);
    PutU32(out, v);
}

// "ab" becomes 02 00 61 00 62 00. The count has 16 bits, so kinds must have passed ValidKind,
// whose limit fits.
void PutKind(std::string& out, const std::string& kind) {
    const uint32_t n = static_cast<uint32_t>(kind.size());
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>((n >> 8) & 0xFF));
    for (char c : kind) {
        out.push_back(c);
        out.push_back('\0');
    }
}

void PutObjectRecord(std::string& out, uint32_t id, float x, float y, uint32_t layer, const std::string& kind,
                     uint32_t editorFlags, uint32_t version) {
    PutU32(out, id);
    PutF32(out, x);
    PutF32(out, y);
    PutF32(out, 0.0f);
    out.push_back('\0');
    PutU32(out, layer);
    PutKind(out, kind);
    // Version 1 records end with the kind, so the version passed here must match the file header.
    if (version >= 2)
        PutU32(out, editorFlags);
}

bool ValidKind(const std::string& kind) {
    if (kind.empty() || kind.size() > kMaxKindUnits)
        return false;
    for (unsigned char c : kind) {
        if (c < 0x21 || c > 0x7E)
            return false;
    }
    return true;
}

} // namespace databuild
