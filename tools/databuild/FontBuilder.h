#pragma once
// Bitmap fonts: a recipe (.font) names a typeface, a pixel size, the characters and the icon
// pictures; the builder rasterises them into one atlas (white glyphs with alpha coverage, icons
// in colour) and writes the font script beside it, which defines the font through the GUI's font
// functions when the program loads the atlas as a texture.
//
// Recipe keys:
//   face FILE            a typeface file in the fonts folder (given to the builder)
//   size PIXELS          the pixel size of the em
//   family TEXT / style TEXT   the two texts handed to initFont
//   chars A-B ...        code point ranges (decimal or 0x hex); a single value is one character
//   icon CODE FILE       that character is the picture of an SVG file (relative to the recipe),
//                        rendered square at about the em size
//   padding PIXELS       empty pixels between cells (default 2)
//   spacing VALUE        the font's spacing (default 0)
//
// Glyph cells are one line high (the font's line height), so a glyph's rectangle in the script is
// its cell in pixels from the top-left corner of the atlas and the glyph draws at 1:1.

#include "tools/databuild/Output.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace databuild {

struct GlyphRecord {
    uint32_t code = 0;
    int u = 0, v = 0, cu = 0, cv = 0; // atlas pixels from the top left
    int width = 0, bearing = 0, advance = 0;
    bool icon = false;
};

struct FontBuildResult {
    int atlasW = 0, atlasH = 0, lineHeight = 0, baseline = 0;
    std::vector<GlyphRecord> glyphs;
};

// Builds "<outStem>.png" and "<outStem>.lua" (outStem relative to the tree, "/" separated); the
// font and its texture are named after the last part of outStem.
bool BuildFont(const std::filesystem::path& recipe, const std::filesystem::path& fontDir,
               const std::string& outStem, cOutputTree& out, std::string& error,
               FontBuildResult* result = nullptr);

} // namespace databuild
