#pragma once
// A floating-point RGBA picture and the anti-aliased shapes the data builder paints on it.
// Coordinates are pixels from the top-left corner, y pointing down (the layout of image files and
// of font glyph rectangles). Pixels are stored premultiplied; Rgba8 gives straight alpha.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace databuild {

struct Color {
    float r = 0, g = 0, b = 0, a = 0; // straight alpha, 0..1
};

// Parses "#rrggbb" or "#rrggbbaa".
bool ParseColor(const std::string& text, Color& out);

// Maps shape coordinates (box units) to pixels: pixel = origin + box * scale.
struct Transform {
    float ox = 0, oy = 0, scale = 1;
};

enum class ShapeKind { Rect, Circle, Ellipse, Line, Polygon };

struct Shape {
    ShapeKind kind = ShapeKind::Rect;
    // Rect: x, y, w, h, radius. Circle: cx, cy, r. Ellipse: cx, cy, rx, ry. Line: x0, y0, x1, y1,
    // width. Polygon: the points in `points` (x, y pairs).
    std::array<float, 5> p{};
    std::vector<float> points;
};

enum class GradientKind { Vertical, Horizontal, Radial };

struct Paint {
    bool hasFill = false;
    Color fill0, fill1; // gradient ends; equal for a flat fill
    GradientKind gradient = GradientKind::Vertical;
    bool hasStroke = false;
    Color stroke;
    float strokeWidth = 1; // box units, drawn inside the edge
    float blur = 0;        // box units of edge softness (shadows, glows)
    float alpha = 1;
    bool erase = false; // cut the shape out of what is below instead of painting
};

class cCanvas {
public:
    cCanvas(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    void Draw(const Shape& shape, const Paint& paint, const Transform& xf);

    // Copies an 8-bit coverage bitmap as white with that alpha, its top-left at (x, y).
    void BlitCoverage(int x, int y, int w, int h, const unsigned char* rows, int pitch);

    // Straight-alpha RGBA bytes, top row first.
    std::vector<uint8_t> Rgba8() const;

    // Premultiplied pixel, for tests of the painter.
    std::array<float, 4> At(int x, int y) const;

private:
    int m_width;
    int m_height;
    std::vector<float> m_px;
};

} // namespace databuild
