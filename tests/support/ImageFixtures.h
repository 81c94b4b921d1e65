#pragma once
// Image files made in the test: PNG through libpng and JPEG through libjpeg, as bytes.

#include <png.h>

#include <cstdio>
// jpeglib.h needs FILE and size_t first.
#include <jpeglib.h>

#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct PngSpec {
    int width = 2;
    int height = 2;
    int colourType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    Bytes pixels; // packed rows as libpng wants them (16-bit samples big-endian)
    std::vector<png_color> palette;
    Bytes trns;
    int trnsGrey = -1; // 0 or more: that grey value is the transparent key colour
    bool interlace = false;
    double gamma = 0; // 0: no gAMA chunk
};

struct JpegSpec {
    int width = 16;
    int height = 16;
    int components = 3;
    J_COLOR_SPACE space = JCS_RGB;
    Bytes pixels;        // width x height x components; empty: a gradient
    size_t appBytes = 0; // an APP9 marker of that many bytes before the image
};

Bytes MakePng(const PngSpec& spec);
// Shorthand: any colour type, 8-bit unless told; palette images use palette and transparency.
Bytes MakePng(int width, int height, int colourType, const Bytes& pixels,
              const std::vector<png_color>& palette = {}, const Bytes& trns = {}, int depth = 8,
              bool interlace = false);
Bytes MakeJpeg(const JpegSpec& spec);
// Shorthand: 1 component is grey, 3 are RGB.
Bytes MakeJpeg(int width, int height, int components, const Bytes& pixels);
// Writes the bytes to a file, creating nothing else; false on failure.
bool WriteBytes(const char* path, const Bytes& bytes);
