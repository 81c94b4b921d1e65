#pragma once
// Warnings of the sound layer. Each goes to Log (when the log system exists) and, formatted,
// to an optional tap that tests set to hear exactly what was reported.

#include "engine/core/Format.h"

#include <cstdint>

namespace oxa {

using SoundLogTap = void (*)(const char16_t* colour, const char16_t* sender, const cString& text);

// Null switches the tap off. Main thread only.
void SetSoundLogTap(SoundLogTap tap);

void SoundLog(const char16_t* colour, const char16_t* sender, const char16_t* format,
              const FormatArg& a1 = FormatArg::Empty());

// seconds x 1000 truncated, for the library's slide times; NaN and negative give 0 and values
// beyond the 32-bit range its largest value, where a plain conversion would be undefined.
inline uint32_t SecondsToMilliseconds(float seconds) {
    const double ms = static_cast<double>(seconds) * 1000.0;
    if (!(ms > 0.0)) {
        return 0;
    }
    return ms >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(ms);
}

} // namespace oxa
