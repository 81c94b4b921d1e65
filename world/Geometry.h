#pragma once
// The rectangle tests of world objects and scenes. Rectangles are QuadRect (x, y, w, h) with
// (x, y) the bottom-left corner, in design units. Both tests are strict: a point on a border is
// outside, and rectangles that only share an edge do not overlap.

#include "app/Vec2.h"
#include "engine/render/SpriteBatch.h"

#include <cmath>
#include <cstdint>

inline bool PointInRect(const vec2& p, const QuadRect& r) {
    return r.x < p.x && p.x < r.x + r.w && r.y < p.y && p.y < r.y + r.h;
}

// Half the rectangle's diagonal: the radius of the circle around it.
inline float HalfDiagonal(const QuadRect& r) {
    return std::sqrt(r.w * r.w + r.h * r.h) / 2.0f;
}

inline bool RectsOverlap(const QuadRect& a, const QuadRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Sector 0..n-1 of the vector's direction, sector 0 centred on +x, anticlockwise. n = 0 or a
// NaN direction answers 0; a direction a hair below sector 0's lower edge answers n - 1, never n.
int32_t DirectionIndex(const vec2& v, uint32_t n);
