#include "tools/databuild/Atlas.h"

#include "tools/databuild/Png.h"
#include "tools/databuild/Recipe.h"
#include "tools/databuild/Svg.h"
#include "tools/databuild/Utf.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace databuild {

namespace {

int NextPow2(int v) {
    int p = 1;
    while (p < v) {
        p *= 2;
    }
    return p;
}

// Places the pictures in rows of the given width; answers the height used (0 when one is wider).
int Shelve(const std::vector<PackSize>& sizes, int pad, int width, std::vector<PackPlace>* places) {
    int x = pad, y = pad, rowHeight = 0;
    for (const PackSize& s : sizes) {
        if (s.w + 2 * pad > width) {
            return 0;
        }
        if (x + s.w + pad > width) {
            x = pad;
            y += rowHeight + pad;
            rowHeight = 0;
        }
        if (places) {
            places->push_back({x, y});
        }
        x += s.w + pad;
        rowHeight = std::max(rowHeight, s.h);
    }
    return y + rowHeight + pad;
}

struct RecipeArea {
    AtlasArea area;
    std::filesystem::path file;
};

bool ParseAtlasRecipe(const std::filesystem::path& path, std::vector<RecipeArea>& areas, int& padding,
                      std::string& error) {
    padding = 2;
    const bool parsed = ParseRecipeFile(path, error, [&](const RecipeLine& line) -> std::string {
        const std::string& key = line.words[0];
        const size_t n = line.words.size();
        unsigned long v = 0;
        if (key == "padding" && n == 2) {
            if (!ParseUnsigned(line.words[1], v) || v > 16) {
                return "padding must be 0 to 16 pixels";
            }
            padding = static_cast<int>(v);
        } else if (key == "area" && (n == 5 || n == 7 || n == 8)) {
            RecipeArea r;
            r.area.name = line.words[1];
            r.file = path.parent_path() / line.words[2];
            int nums[4] = {0, 0, 1, 1};
            for (size_t i = 3; i < std::min<size_t>(n, 7); ++i) {
                if (!ParseUnsigned(line.words[i], v) || v < 1 || v > kMaxTextureSide) {
                    return "sizes and frame counts are whole numbers from 1 to 4096: '" + line.words[i] + "'";
                }
                nums[i - 3] = static_cast<int>(v);
            }
            r.area.w = nums[0];
            r.area.h = nums[1];
            r.area.columns = nums[2];
            r.area.rows = nums[3];
            if (r.area.w % r.area.columns != 0 || r.area.h % r.area.rows != 0) {
                return "area " + r.area.name + ": " + std::to_string(r.area.w) + " x " +
                       std::to_string(r.area.h) + " does not cut into " + std::to_string(r.area.columns) +
                       " x " + std::to_string(r.area.rows) + " whole frames";
            }
            if (n == 8 && (!ParseFloat(line.words[7], r.area.fps) || r.area.fps <= 0)) {
                return "frames per second must be above 0: '" + line.words[7] + "'";
            }
            areas.push_back(std::move(r));
        } else {
            return "unknown or malformed line '" + key + "'";
        }
        return {};
    });
    if (!parsed) {
        return false;
    }

    if (areas.empty()) {
        error = path.string() + ": an atlas needs at least one 'area'";
        return false;
    }
    return true;
}

} // namespace

bool PackShelves(const std::vector<PackSize>& sizes, int pad, int& width, int& height,
                 std::vector<PackPlace>& places) {
    width = height = 0;
    for (int w = 64; w <= kMaxTextureSide; w *= 2) {
        const int used = Shelve(sizes, pad, w, nullptr);
        if (used == 0) {
            continue;
        }
        const int h = NextPow2(used);
        if (h <= w && (width == 0 || static_cast<long>(w) * h < static_cast<long>(width) * height)) {
            width = w;
            height = h;
        }
    }
    if (width == 0) {
        return false;
    }
    places.clear();
    Shelve(sizes, pad, width, &places);
    return true;
}

bool WritePictureWithScript(cRaster& picture, const std::string& luaUtf8, const std::string& outStem,
                            const std::string& what, cOutputTree& out, std::string& error) {
    picture.BleedEdges();
    std::string png, script;
    if (!EncodePngRgba(picture.width, picture.height, picture.rgba, png)) {
        error = what + ": PNG encoding failed";
        return false;
    }
    return ConvertTextFile(luaUtf8, what, script, error) && out.Write(outStem + ".png", png, error) &&
           out.Write(outStem + ".lua", script, error);
}

bool BuildAtlas(const std::filesystem::path& recipe, const std::string& outStem, cOutputTree& out,
                std::string& error, AtlasBuildResult* result) {
    std::vector<RecipeArea> areas;
    int padding = 0;
    if (!ParseAtlasRecipe(recipe, areas, padding, error)) {
        return false;
    }
    std::vector<cRaster> pictures(areas.size());
    for (size_t i = 0; i < areas.size(); ++i) {
        std::string svg;
        if (!ReadWholeFile(areas[i].file, svg)) {
            error = recipe.string() + ": cannot read " + areas[i].file.string();
            return false;
        }
        if (!RenderSvg(svg, areas[i].file.string(), areas[i].area.w, areas[i].area.h, pictures[i], error)) {
            return false;
        }
    }
    // Tallest first keeps the rows full; the script keeps the recipe's order.
    std::vector<size_t> order(areas.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return areas[a].area.h != areas[b].area.h ? areas[a].area.h > areas[b].area.h
                                                  : areas[a].area.w > areas[b].area.w;
    });
    std::vector<PackSize> sizes;
    for (size_t i : order) {
        sizes.push_back({areas[i].area.w, areas[i].area.h});
    }
    int width = 0, height = 0;
    std::vector<PackPlace> places;
    if (!PackShelves(sizes, padding, width, height, places)) {
        error = recipe.string() + ": the pictures do not fit a 4096 x 4096 texture";
        return false;
    }
    cRaster atlas(width, height);
    for (size_t k = 0; k < order.size(); ++k) {
        AtlasArea& a = areas[order[k]].area;
        a.x = places[k].x;
        a.y = places[k].y;
        atlas.Blit(pictures[order[k]], a.x, a.y);
    }

    const std::string name = std::filesystem::path(outStem).filename().string();
    std::string lua =
        "-- Atlas \"" + name + "\": generated by the data builder from its recipe; do not edit.\n";
    // The atlas functions belong to the game; where a texture is loaded without them (the
    // engine's own tools and tests) it keeps its picture and gets no atlas.
    lua += "if not createTextureInfo then return end\n";
    lua += "local atlas = createTextureInfo(" + LuaStringLiteral(name) + ")\n";
    for (const RecipeArea& r : areas) {
        const AtlasArea& a = r.area;
        char fps[32];
        std::snprintf(fps, sizeof fps, "%g", static_cast<double>(a.fps));
        // Texel rectangles count rows from the bottom of the texture.
        lua += "addTextureInfoNode5i(atlas, " + LuaStringLiteral(a.name) + ", { x = " + std::to_string(a.x) +
               ", y = " + std::to_string(height - a.y - a.h) + ", w = " + std::to_string(a.w) +
               ", h = " + std::to_string(a.h) + " }, " + std::to_string(a.columns) + ", " +
               std::to_string(a.rows) + ", " + fps + ")\n";
    }
    if (!WritePictureWithScript(atlas, lua, outStem, recipe.string(), out, error)) {
        return false;
    }
    if (result) {
        result->width = width;
        result->height = height;
        result->areas.clear();
        for (const RecipeArea& r : areas) {
            result->areas.push_back(r.area);
        }
    }
    return true;
}

} // namespace databuild
