/*
 * Holds the pixel operations of the RGBA picture: clipped copies into it and the colouring of its
 * transparent texels. The two blits overwrite colour and alpha without blending, so the later of
 * two overlapping copies wins. BleedEdges looks at the alpha they left behind, so it belongs after
 * the last blit.
 */
#include "tools/databuild/Raster.h"

#include <algorithm>
#include <cstddef>

namespace databuild {

// Negative sizes become 0. width and height are declared before rgba, so they are already clamped
// when its size is computed.
cRaster::cRaster(int w, int h)
    : width(std::max(0, w)), height(std::max(0, h)),
      rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0) {}

void cRaster::Blit(const cRaster& src, int x, int y) {
    for (int j = 0; j < src.height; ++j) {
        const int py = y + j;
        if (py < 0 || py >= height) {
            continue;
        }
        for (int i = 0; i < src.width; ++i) {
            const int px = x + i;
            if (px >= 0 && px < width) {
                std::copy_n(src.Pixel(i, j), 4, Pixel(px, py));
            }
        }
    }
}

void cRaster::BlitCoverage(int x, int y, int w, int h, const unsigned char* rows, int pitch) {
    for (int j = 0; j < h; ++j) {
        const int py = y + j;
        if (py < 0 || py >= height) {
            continue;
        }
        for (int i = 0; i < w; ++i) {
            const int px = x + i;
            if (px < 0 || px >= width) {
                continue;
            }
            uint8_t* dst = Pixel(px, py);
            // White is stored even where the coverage is 0, so those texels carry the glyph colour
            // too.
            dst[0] = dst[1] = dst[2] = 255;
            // The signed offset lets pitch exceed w or be negative.
            dst[3] = rows[static_cast<ptrdiff_t>(j) * pitch + i];
        }
    }
}

void cRaster::BleedEdges() {
    const size_t count = static_cast<size_t>(width) * height;
    std::vector<uint8_t> known(count, 0);
    for (size_t i = 0; i < count; ++i) {
        known[i] = rgba[i * 4 + 3] != 0;
    }
    for (int pass = 0; pass < 3; ++pass) {
        // Texels filled in this pass are marked in the copy only, so colour moves one texel per
        // pass. Marking them in known would let a single scan carry it across the whole row.
        std::vector<uint8_t> next = known;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t idx = static_cast<size_t>(y) * width + x;
                if (known[idx]) {
                    continue;
                }
                int sum[3] = {0, 0, 0}, n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height) {
                            continue;
                        }
                        const size_t j = static_cast<size_t>(ny) * width + nx;
                        if (known[j]) {
                            for (int k = 0; k < 3; ++k) {
                                sum[k] += rgba[j * 4 + k];
                            }
                            ++n;
                        }
                    }
                }
                if (n > 0) {
                    for (int k = 0; k < 3; ++k) {
                        // Adding n / 2 rounds to nearest: neighbours 10, 11 and 11 give (32 + 1) /
                        // 3 = 11.
                        rgba[idx * 4 + k] = static_cast<uint8_t>((sum[k] + n / 2) / n);
                    }
                    next[idx] = 1;
                }
            }
        }
        known.swap(next);
    }
    for (size_t idx = 0; idx < count; ++idx) {
        if (!known[idx]) {
            rgba[idx * 4] = rgba[idx * 4 + 1] = rgba[idx * 4 + 2] = 255;
        }
    }
}

} // namespace databuild
