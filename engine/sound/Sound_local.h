#pragma once
// Inside the sound layer's files only.

#include <cstdint>

namespace oxa {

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
