#pragma once
// The bit-stream encoding that the program's scene and level files use, as the builder writes
// it: integers four bytes and floats their four IEEE-754 bytes, least significant first; a
// string a 16-bit unit count and UTF-16LE units.

#include <cstdint>
#include <string>

namespace databuild {

// The type masks the program's object factory makes its classes by, as the files store them.
inline constexpr uint32_t kRoadMask = 0x1;
inline constexpr uint32_t kWorkerMask = 0x2;
inline constexpr uint32_t kBarrierMask = 0x4;
inline constexpr uint32_t kBuildMask = 0x8;
inline constexpr uint32_t kDecorMask = 0x10;
inline constexpr uint32_t kItemMask = 0x20;
inline constexpr uint32_t kBaseMask = 0x40;
inline constexpr uint32_t kNodeMask = 0x80;
inline constexpr uint32_t kBarrierDynMask = 0x100;
inline constexpr uint32_t kPointMask = 0x200;
inline constexpr uint32_t kHelicopterMask = 0x400;
inline constexpr uint32_t kHeliportMask = 0x800;
inline constexpr uint32_t kHelicopterItemMask = 0x1000;
inline constexpr uint32_t kPersonMask = 0x2000;
inline constexpr uint32_t kBackMask = 0x4000;
inline constexpr uint32_t kAchieveMask = 0x8000;
inline constexpr uint32_t kBoatMask = 0x10000;
inline constexpr uint32_t kSeaportMask = 0x20000;
inline constexpr uint32_t kBoatItemMask = 0x40000;
inline constexpr uint32_t kBoatNodeMask = 0x80000;
inline constexpr uint32_t kTunnelBuildMask = 0x200000;
inline constexpr uint32_t kMedicMask = 0x800000;
inline constexpr uint32_t kHospitalMask = 0x1000000;
inline constexpr uint32_t kMedicItemMask = 0x2000000;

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
