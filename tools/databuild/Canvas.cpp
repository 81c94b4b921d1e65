/*
 * Paints shapes into a float RGBA buffer by measuring, for each pixel, how far its centre lies
 * from the shape's edge and turning that distance into coverage. Draw limits the work to the
 * shape's padded bounds, asks Distance for a signed distance in box units, scales it to pixels and
 * lets Coverage make an alpha from it. Colour stays premultiplied through all drawing, which makes
 * compositing and erasing plain multiplications. Rgba8 comes last: it divides the alpha back out
 * and gives transparent texels a colour fit for filtering.
 */
#include "tools/databuild/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace databuild {

namespace {

// Answers -1 for a character that is no hex digit; ParseColor relies on this to tell bad text from
// the digit 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

float Clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

float Length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// Signed distances in box units, negative inside.
float DistRect(const Shape& s, float x, float y) {
    // The half sizes keep their sign to find the centre and lose it for the extents, so a negative
    // width or height describes the same box drawn from its other corner.
    const float hw = s.p[2] * 0.5f, hh = s.p[3] * 0.5f;
    // A radius above half the shorter side would turn the inner box inside out, so it is cut down
    // to that half.
    const float r = std::min(s.p[4], std::min(std::fabs(hw), std::fabs(hh)));
    // The point is folded into one quadrant and measured against the box shrunk by r; taking r off
    // at the end rounds the corners. For a 10 x 10 box at the origin with r = 0, the point (12, 5)
    // gives qx = 2, qy = -5 and distance 2, while the centre gives -5 for both and distance -5.
    const float qx = std::fabs(x - (s.p[0] + hw)) - std::fabs(hw) + r;
    const float qy = std::fabs(y - (s.p[1] + hh)) - std::fabs(hh) + r;
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// An estimate, not the exact distance: the scaled radius k0 is corrected by the length k1 of its
// gradient term. When both radii are equal it reduces to the exact circle distance. The radii are
// kept above zero because they are divisors.
float DistEllipse(float px, float py, float rx, float ry) {
    rx = std::max(rx, 1e-4f);
    ry = std::max(ry, 1e-4f);
    const float k0 = Length(px / rx, py / ry);
    const float k1 = Length(px / (rx * rx), py / (ry * ry));
    // At the centre both lengths vanish and the quotient below would be 0 / 0; the nearest edge is
    // then the smaller radius away.
    if (k1 < 1e-6f) {
        return -std::min(rx, ry);
    }
    return k0 * (k0 - 1.0f) / k1;
}

float DistSegment(float px, float py, float ax, float ay, float bx, float by) {
    const float ex = bx - ax, ey = by - ay;
    const float wx = px - ax, wy = py - ay;
    const float ee = ex * ex + ey * ey;
    // Clamping t keeps the nearest point between the two ends, which also gives lines round caps.
    // A segment of no length is treated as the point a.
    const float t = ee > 0 ? Clamp01((wx * ex + wy * ey) / ee) : 0.0f;
    return Length(wx - ex * t, wy - ey * t);
}

// The size is the distance to the nearest edge, the last point being joined to the first; the sign
// comes from counting the edges crossed by a ray towards larger x. An odd count means inside, so
// areas that a self-crossing outline covers twice are holes.
float DistPolygon(const std::vector<float>& pts, float px, float py) {
    const size_t n = pts.size() / 2;
    float best = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = pts[2 * i], yi = pts[2 * i + 1];
        const float xj = pts[2 * j], yj = pts[2 * j + 1];
        best = std::min(best, DistSegment(px, py, xi, yi, xj, yj));
        // The first test holds only when the edge's ends lie on different sides of py, so yj - yi
        // cannot be zero in the division. Counting an end at exactly py as not above keeps a
        // shared corner from being counted twice.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) {
            inside = !inside;
        }
    }
    return inside ? -best : best;
}

float Distance(const Shape& s, float x, float y) {
    switch (s.kind) {
        case ShapeKind::Rect:
            return DistRect(s, x, y);
        case ShapeKind::Circle:
            return Length(x - s.p[0], y - s.p[1]) - s.p[2];
        case ShapeKind::Ellipse:
            return DistEllipse(x - s.p[0], y - s.p[1], s.p[2], s.p[3]);
        case ShapeKind::Line:
            return DistSegment(x, y, s.p[0], s.p[1], s.p[2], s.p[3]) - s.p[4] * 0.5f;
        case ShapeKind::Polygon:
            return DistPolygon(s.points, x, y);
    }
    return 1e30f;
}

struct Bounds {
    float x0, y0, x1, y1;
};

// Gives the box that Draw scans and across which it stretches gradients, in box units and without
// blur. It must enclose the whole shape, or Draw would cut off what lies outside.
Bounds ShapeBounds(const Shape& s) {
    switch (s.kind) {
        case ShapeKind::Rect:
            return {std::min(s.p[0], s.p[0] + s.p[2]), std::min(s.p[1], s.p[1] + s.p[3]),
                    std::max(s.p[0], s.p[0] + s.p[2]), std::max(s.p[1], s.p[1] + s.p[3])};
        case ShapeKind::Circle:
            return {s.p[0] - s.p[2], s.p[1] - s.p[2], s.p[0] + s.p[2], s.p[1] + s.p[2]};
        case ShapeKind::Ellipse:
            return {s.p[0] - s.p[2], s.p[1] - s.p[3], s.p[0] + s.p[2], s.p[1] + s.p[3]};
        case ShapeKind::Line: {
            const float h = s.p[4] * 0.5f;
            return {std::min(s.p[0], s.p[2]) - h, std::min(s.p[1], s.p[3]) - h, std::max(s.p[0], s.p[2]) + h,
                    std::max(s.p[1], s.p[3]) + h};
        }
        case ShapeKind::Polygon: {
            // The extremes start reversed so that the first point replaces all four.
            Bounds b{1e30f, 1e30f, -1e30f, -1e30f};
            for (size_t i = 0; i + 1 < s.points.size(); i += 2) {
                b.x0 = std::min(b.x0, s.points[i]);
                b.x1 = std::max(b.x1, s.points[i]);
                b.y0 = std::min(b.y0, s.points[i + 1]);
                b.y1 = std::max(b.y1, s.points[i + 1]);
            }
            return b;
        }
    }
    return {0, 0, 0, 0};
}

// Area covered by the inside of an edge at signed distance d (pixels), with optional softness.
float Coverage(float d, float softPx) {
    // The soft ramp runs from full cover at -softPx to none at +softPx, eased at both ends and one
    // half on the edge itself. With softPx = 4 and d = 2, t is 0.25 and the coverage about 0.16.
    // At half a pixel or less, the plain ramp one pixel wide below serves as anti-aliasing.
    if (softPx > 0.5f) {
        const float t = Clamp01((softPx - d) / (2.0f * softPx));
        return t * t * (3.0f - 2.0f * t);
    }
    return Clamp01(0.5f - d);
}

Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace

// Leaves out untouched on failure. Without the last two digits the alpha stays at its preset 255,
// so "#ff8000" is opaque.
bool ParseColor(const std::string& text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        return false;
    }
    int v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        v[i / 2] = hi * 16 + lo;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

// Negative sizes become 0, giving an empty canvas. The buffer size is computed from the members,
// so m_width and m_height must stay declared before m_px.
cCanvas::cCanvas(int width, int height)
    : m_width(std::max(0, width)), m_height(std::max(0, height)),
      m_px(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4, 0.0f) {}

void cCanvas::Draw(const Shape& shape, const Paint& paint, const Transform& xf) {
    // Fewer than three points enclose no area.
    if (shape.kind == ShapeKind::Polygon && shape.points.size() < 6) {
        return;
    }
    const float scale = xf.scale > 0 ? xf.scale : 1.0f;
    const Bounds b = ShapeBounds(shape);
    // A soft edge reaches blur * scale pixels beyond the outline; the two extra pixels leave room
    // for anti-aliasing and rounding.
    const float pad = paint.blur * scale + 2.0f;
    // Clipping to the canvas keeps the buffer index below in range; for a shape wholly outside,
    // the loops do not run.
    const int px0 = std::max(0, static_cast<int>(std::floor(xf.ox + b.x0 * scale - pad)));
    const int py0 = std::max(0, static_cast<int>(std::floor(xf.oy + b.y0 * scale - pad)));
    const int px1 = std::min(m_width, static_cast<int>(std::ceil(xf.ox + b.x1 * scale + pad)));
    const int py1 = std::min(m_height, static_cast<int>(std::ceil(xf.oy + b.y1 * scale + pad)));
    const float soft = paint.blur * scale;
    // A flat shape, such as a polygon with all its points on one line, would otherwise divide by
    // zero in the gradients.
    const float bw = std::max(b.x1 - b.x0, 1e-4f), bh = std::max(b.y1 - b.y0, 1e-4f);
    for (int py = py0; py < py1; ++py) {
        for (int px = px0; px < px1; ++px) {
            // The pixel's centre is taken back through the transform, since shape and gradient are
            // both defined in box units.
            const float x = (px + 0.5f - xf.ox) / scale;
            const float y = (py + 0.5f - xf.oy) / scale;
            // Back to pixels, because edge softness must be one pixel wide at any scale: 0.5 box
            // units at scale 2 is 1 pixel.
            const float d = Distance(shape, x, y) * scale;
            float* dst = &m_px[(static_cast<size_t>(py) * m_width + px) * 4];
            // Fill, then the stroke over it, each composited "over" (or cut out when erasing).
            for (int layer = 0; layer < 2; ++layer) {
                float cov = 0;
                Color c;
                if (layer == 0) {
                    if (!paint.hasFill) {
                        continue;
                    }
                    cov = Coverage(d, soft);
                    float t = 0;
                    switch (paint.gradient) {
                        case GradientKind::Vertical:
                            t = (y - b.y0) / bh;
                            break;
                        case GradientKind::Horizontal:
                            t = (x - b.x0) / bw;
                            break;
                        case GradientKind::Radial:
                            // Each axis is divided by its own half extent, so t reaches 1 at the
                            // middle of each side of the bounds and the rings are ellipses in a
                            // box that is not square. Corners go beyond 1 and are clamped to
                            // fill1.
                            t = Length((x - (b.x0 + bw * 0.5f)) / (bw * 0.5f),
                                       (y - (b.y0 + bh * 0.5f)) / (bh * 0.5f));
                            break;
                    }
                    c = Mix(paint.fill0, paint.fill1, Clamp01(t));
                } else {
                    if (!paint.hasStroke) {
                        continue;
                    }
                    // The shape's coverage minus that of the same shape shrunk by the stroke width
                    // leaves a band inside the edge. With a hard edge and width 3, d = -1 gives 1
                    // * (1 - 0) = 1 and d = -5 gives 1 * (1 - 1) = 0.
                    cov = Coverage(d, soft) * (1.0f - Coverage(d + paint.strokeWidth * scale, soft));
                    c = paint.stroke;
                }
                const float a = Clamp01(cov * c.a * paint.alpha);
                if (a <= 0) {
                    continue;
                }
                if (paint.erase) {
                    for (int k = 0; k < 4; ++k) {
                        // Colour shrinks along with alpha, so the pixel stays validly
                        // premultiplied. Of the paint's colour only its alpha matters here.
                        dst[k] *= 1.0f - a;
                    }
                } else {
                    dst[0] = c.r * a + dst[0] * (1.0f - a);
                    dst[1] = c.g * a + dst[1] * (1.0f - a);
                    dst[2] = c.b * a + dst[2] * (1.0f - a);
                    dst[3] = a + dst[3] * (1.0f - a);
                }
            }
        }
    }
}

// Replaces pixels instead of blending, so zero coverage also clears what was there. Parts outside
// the canvas are skipped. Pitch is the byte step from one row to the next and may exceed w.
void cCanvas::BlitCoverage(int x, int y, int w, int h, const unsigned char* rows, int pitch) {
    for (int j = 0; j < h; ++j) {
        const int py = y + j;
        if (py < 0 || py >= m_height) {
            continue;
        }
        for (int i = 0; i < w; ++i) {
            const int px = x + i;
            if (px < 0 || px >= m_width) {
                continue;
            }
            const float a = rows[static_cast<ptrdiff_t>(j) * pitch + i] / 255.0f;
            float* dst = &m_px[(static_cast<size_t>(py) * m_width + px) * 4];
            // White premultiplied by a is a in all four channels.
            dst[0] = dst[1] = dst[2] = dst[3] = a;
        }
    }
}

std::vector<uint8_t> cCanvas::Rgba8() const {
    std::vector<uint8_t> out(m_px.size());
    std::vector<uint8_t> known(m_px.size() / 4, 0);
    for (size_t i = 0; i < m_px.size(); i += 4) {
        const float a = Clamp01(m_px[i + 3]);
        // The test uses the rounded alpha: a pixel too faint to show as 1 / 255 counts as
        // transparent and gets its colour from the passes below. It also keeps the division by a
        // away from zero.
        const uint8_t a8 = static_cast<uint8_t>(std::lround(a * 255.0f));
        out[i + 3] = a8;
        if (a8 == 0) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            out[i + k] = static_cast<uint8_t>(std::lround(Clamp01(m_px[i + k] / a) * 255.0f));
        }
        known[i / 4] = 1;
    }
    // Transparent texels take the colour of their covered neighbours, so that linear filtering
    // at an edge fades the edge colour out instead of darkening it towards black; what stays
    // unknown becomes white (the colour of glyphs).
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass reads known and marks next, so a texel filled in this pass cannot feed another
        // in the same pass. The colour thus spreads one texel per pass in all directions, three in
        // total, whatever the scan order.
        std::vector<uint8_t> next = known;
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                const size_t idx = static_cast<size_t>(y) * m_width + x;
                if (known[idx]) {
                    continue;
                }
                int sum[3] = {0, 0, 0}, n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= m_width || ny >= m_height) {
                            continue;
                        }
                        const size_t j = static_cast<size_t>(ny) * m_width + nx;
                        if (known[j]) {
                            for (int k = 0; k < 3; ++k) {
                                sum[k] += out[j * 4 + k];
                            }
                            ++n;
                        }
                    }
                }
                if (n > 0) {
                    for (int k = 0; k < 3; ++k) {
                        // Adding n / 2 rounds the mean to the nearest value: 301 over 2 neighbours
                        // gives 151. Alpha stays 0.
                        out[idx * 4 + k] = static_cast<uint8_t>((sum[k] + n / 2) / n);
                    }
                    next[idx] = 1;
                }
            }
        }
        known.swap(next);
    }
    for (size_t idx = 0; idx < known.size(); ++idx) {
        if (!known[idx]) {
            out[idx * 4] = out[idx * 4 + 1] = out[idx * 4 + 2] = 255;
        }
    }
    return out;
}

// Answers transparent black outside the canvas, so callers need no range check.
std::array<float, 4> cCanvas::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return {0, 0, 0, 0};
    }
    const float* p = &m_px[(static_cast<size_t>(y) * m_width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

} // namespace databuild
