#include "world/Geometry.h"

#include "engine/base/Numbers.h"

int32_t DirectionIndex(const vec2& v, uint32_t n) {
    if (n == 0 || std::isnan(v.x) || std::isnan(v.y)) {
        return 0;
    }
    const float sector = kTwoPi / static_cast<float>(n);
    float a = std::atan2(v.y, v.x) + sector * 0.5f;
    if (a < 0) {
        a += kTwoPi;
    }
    // A direction a hair below sector 0's lower edge rounds up to a whole turn: the last sector's.
    const uint32_t index = static_cast<uint32_t>(a / sector);
    return static_cast<int32_t>(index >= n ? n - 1 : index);
}
