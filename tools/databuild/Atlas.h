#pragma once
// Atlases: several pictures in one texture, and the texture script that names their areas.
//
// A recipe (.atlas, under texture/) lists SVG pictures; the builder renders each at the size the
// recipe gives, packs them into one PNG and writes the texture script beside it. The program runs
// that script right after it loads the texture: it makes the texture's atlas (createTextureInfo
// with the texture's own name) and adds one area per recipe line (addTextureInfoNode5i, texel
// rectangles measured from the bottom-left corner, frames read like lines of text).
//
// Recipe keys:
//   area NAME FILE W H [COLUMNS ROWS [FPS]]
//                     FILE (relative to the recipe) rendered at W x H pixels and cut into
//                     COLUMNS x ROWS frames of equal size (default one frame, 30 per second)
//   padding PIXELS    empty pixels between pictures (default 2)
// Areas keep the recipe's order in the script; names may repeat (lookups find the first).

#include "tools/databuild/Output.h"
#include "tools/databuild/Raster.h"

#include <filesystem>
#include <string>
#include <vector>

namespace databuild {

struct PackSize {
    int w = 0, h = 0;
};
struct PackPlace {
    int x = 0, y = 0; // pixels from the top-left corner
};

// Shelf packing in the given order: pictures fill rows left to right, a row as high as its
// tallest picture, `pad` empty pixels around each. Picks the power-of-two texture, no taller
// than wide, of the least area. False when nothing up to 4096 x 4096 holds them.
bool PackShelves(const std::vector<PackSize>& sizes, int pad, int& width, int& height,
                 std::vector<PackPlace>& places);

// Writes "<outStem>.png" from the picture (its edges bled) and "<outStem>.lua" from the UTF-8
// script text: the pair that every atlas-like texture is (fonts, atlases). `what` names the
// source in messages.
bool WritePictureWithScript(cRaster& picture, const std::string& luaUtf8, const std::string& outStem,
                            const std::string& what, cOutputTree& out, std::string& error);

struct AtlasArea {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0; // pixels from the top-left corner of the texture
    int columns = 1, rows = 1;
    float fps = 30;
};

struct AtlasBuildResult {
    int width = 0, height = 0;
    std::vector<AtlasArea> areas; // in the recipe's order
};

// Builds "<outStem>.png" and "<outStem>.lua"; the atlas and its texture are named after the last
// part of outStem.
bool BuildAtlas(const std::filesystem::path& recipe, const std::string& outStem, cOutputTree& out,
                std::string& error, AtlasBuildResult* result = nullptr);

} // namespace databuild
