#pragma once
// The bit-stream encoding that the program's scene and level files use, as the builder writes
// it: integers four bytes and floats their four IEEE-754 bytes, least significant first; a
// string a 16-bit unit count and UTF-16LE units.

#include <cstdint>
#include <string>

namespace databuild {

void PutU32(std::string& out, uint32_t v);
void PutF32(std::string& out, float f);
// Kinds and names are printable ASCII (see ValidKind): each byte is one UTF-16 unit.
void PutKind(std::string& out, const std::string& kind);
// The common object record after the type mask: id, x, y, angle 0, not mirrored, layer, kind,
// and the editor flags when the file version is 2 or more.
void PutObjectRecord(std::string& out, uint32_t id, float x, float y, uint32_t layer, const std::string& kind,
                     uint32_t editorFlags, uint32_t version);
// 1 .. 0x7FFF printable ASCII characters without blanks.
bool ValidKind(const std::string& kind);

} // namespace databuild
