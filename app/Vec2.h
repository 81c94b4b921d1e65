#pragma once
// vec2: the game's 2-D float vector (design units, y up), shared by sprites, particles, world
// objects, routes and scenes. A plain value; all arithmetic is single precision, so step counts
// that depend on exact float results come out the same in every layer.

#include <cmath>

struct vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr vec2() = default;
    constexpr vec2(float px, float py) : x(px), y(py) {}

    constexpr vec2 operator+(const vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr vec2 operator-(const vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr vec2 operator-() const { return {-x, -y}; }
    constexpr vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr vec2& operator+=(const vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr vec2& operator-=(const vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const vec2& o) const { return x == o.x && y == o.y; }
};

constexpr vec2 operator*(float s, const vec2& v) {
    return v * s;
}
constexpr float Dot(const vec2& a, const vec2& b) {
    return a.x * b.x + a.y * b.y;
}
constexpr float LengthSquared(const vec2& v) {
    return v.x * v.x + v.y * v.y;
}
inline float Length(const vec2& v) {
    return std::sqrt(LengthSquared(v));
}
inline float Distance(const vec2& a, const vec2& b) {
    return Length(b - a);
}
