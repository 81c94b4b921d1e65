#pragma once
// An 8-bit RGBA picture with straight alpha, top row first: what the builder's image writers take
// and what its renderers (SVG, glyphs) produce.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace databuild {

struct cRaster {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // width x height x 4

    cRaster() = default;
    cRaster(int w, int h);

    uint8_t* Pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* Pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }

    // Copies `src` with its top-left corner at (x, y); what falls outside is dropped.
    void Blit(const cRaster& src, int x, int y);

    // Copies an 8-bit coverage bitmap as white with that alpha, its top-left at (x, y).
    void BlitCoverage(int x, int y, int w, int h, const unsigned char* rows, int pitch);

    // Gives transparent texels the colour of their covered neighbours (up to three texels away),
    // so that linear filtering at an edge fades the edge colour out instead of darkening it
    // towards black; what stays unknown becomes white (the colour of glyphs). Alpha is kept.
    void BleedEdges();
};

} // namespace databuild
