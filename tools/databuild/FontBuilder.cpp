#include "tools/databuild/FontBuilder.h"

#include "tools/databuild/Atlas.h"
#include "tools/databuild/Raster.h"
#include "tools/databuild/Recipe.h"
#include "tools/databuild/Svg.h"
#include "tools/databuild/Utf.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace databuild {

namespace {

struct FontRecipe {
    std::string face, family, style;
    int size = 0;
    int padding = 2;
    float spacing = 0;
    std::set<uint32_t> chars;
    std::map<uint32_t, std::filesystem::path> icons;
};

struct FtLibrary {
    FT_Library lib = nullptr;
    ~FtLibrary() {
        if (lib) {
            FT_Done_FreeType(lib);
        }
    }
};

struct FtFace {
    FT_Face face = nullptr;
    ~FtFace() {
        if (face) {
            FT_Done_Face(face);
        }
    }
};

bool ParseFontRecipe(const std::filesystem::path& path, FontRecipe& r, std::string& error) {
    const bool parsed = ParseRecipeFile(path, error, [&](const RecipeLine& line) -> std::string {
        const std::string& key = line.words[0];
        const size_t n = line.words.size();
        auto rest = [&]() {
            std::string s;
            for (size_t i = 1; i < n; ++i) {
                s += (i > 1 ? " " : "") + line.words[i];
            }
            return s;
        };
        unsigned long v = 0;
        if (key == "face" && n == 2) {
            r.face = line.words[1];
        } else if (key == "family" && n >= 2) {
            r.family = rest();
        } else if (key == "style" && n >= 2) {
            r.style = rest();
        } else if (key == "size" && n == 2) {
            if (!ParseUnsigned(line.words[1], v) || v < 6 || v > 128) {
                return "size must be 6 to 128 pixels";
            }
            r.size = static_cast<int>(v);
        } else if (key == "padding" && n == 2) {
            if (!ParseUnsigned(line.words[1], v) || v > 16) {
                return "padding must be 0 to 16 pixels";
            }
            r.padding = static_cast<int>(v);
        } else if (key == "spacing" && n == 2) {
            if (!ParseFloat(line.words[1], r.spacing)) {
                return "bad spacing";
            }
        } else if (key == "chars" && n >= 2) {
            for (size_t i = 1; i < n; ++i) {
                const std::string& w = line.words[i];
                const size_t dash = w.find('-');
                unsigned long a = 0, b = 0;
                if (!ParseUnsigned(w.substr(0, dash), a) ||
                    !ParseUnsigned(dash == std::string::npos ? w : w.substr(dash + 1), b) || a > b ||
                    b > 0xFFFF || (a <= 0xDFFF && b >= 0xD800)) {
                    return "bad character range '" + w + "' (UTF-16 units outside surrogates)";
                }
                for (unsigned long c = a; c <= b; ++c) {
                    r.chars.insert(static_cast<uint32_t>(c));
                }
            }
        } else if (key == "icon" && n == 3) {
            if (!ParseUnsigned(line.words[1], v) || v > 0xFFFF || (v >= 0xD800 && v <= 0xDFFF)) {
                return "bad icon character '" + line.words[1] + "'";
            }
            r.icons[static_cast<uint32_t>(v)] = path.parent_path() / line.words[2];
        } else {
            return "unknown or malformed line '" + key + "'";
        }
        return {};
    });
    if (!parsed) {
        return false;
    }

    if (r.face.empty() || r.size == 0) {
        error = path.string() + ": a font needs 'face' and 'size'";
        return false;
    }
    if (r.chars.empty() && r.icons.empty()) {
        error = path.string() + ": a font needs 'chars'";
        return false;
    }
    return true;
}

struct PendingGlyph {
    GlyphRecord rec;
    std::vector<unsigned char> bitmap;    // cu x rows coverage (rows top-aligned at `top`)
    int rows = 0, top = 0;                // bitmap rows and its top row inside the cell
    const cRaster* iconPicture = nullptr; // the picture of an icon, already at its size
    int iconTop = 0;
};

std::string LuaQuote(uint32_t code) {
    std::string s = "\"";
    if (code == '"' || code == '\\') {
        s += '\\';
        s += static_cast<char>(code);
    } else if (code < 0x20 || code == 0x7F) {
        s += "\\" + std::to_string(code);
    } else {
        AppendUtf8(s, code);
    }
    return s + "\"";
}

} // namespace

bool BuildFont(const std::filesystem::path& recipePath, const std::filesystem::path& fontDir,
               const std::string& outStem, cOutputTree& out, std::string& error, FontBuildResult* result) {
    FontRecipe recipe;
    if (!ParseFontRecipe(recipePath, recipe, error)) {
        return false;
    }
    const std::string name = std::filesystem::path(outStem).filename().string();

    std::map<uint32_t, std::string> iconSvgs;
    for (const auto& [code, file] : recipe.icons) {
        if (!ReadWholeFile(file, iconSvgs[code])) {
            error = recipePath.string() + ": cannot read icon " + file.string();
            return false;
        }
    }

    FtLibrary ft;
    if (FT_Init_FreeType(&ft.lib) != 0) {
        error = "FreeType cannot start";
        return false;
    }
    FtFace face;
    const std::filesystem::path facePath = fontDir / recipe.face;
    if (FT_New_Face(ft.lib, facePath.c_str(), 0, &face.face) != 0) {
        error = recipePath.string() + ": cannot open typeface " + facePath.string();
        return false;
    }
    if (FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(recipe.size)) != 0) {
        error = recipePath.string() + ": typeface has no size " + std::to_string(recipe.size);
        return false;
    }
    int top = static_cast<int>((face.face->size->metrics.ascender + 63) >> 6);
    int bottom = static_cast<int>((-face.face->size->metrics.descender + 63) >> 6);
    const int capHeight = static_cast<int>(std::lround(recipe.size * 0.73));

    // Rasterise every character first: the cell height is the tallest extent of all of them, so
    // no accent or descender is cut.
    std::vector<PendingGlyph> glyphs;
    for (uint32_t code : recipe.chars) {
        if (recipe.icons.count(code)) {
            continue;
        }
        const FT_UInt index = FT_Get_Char_Index(face.face, code);
        if (index == 0) {
            continue; // the typeface lacks it: no glyph rather than a box
        }
        if (FT_Load_Glyph(face.face, index, FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(face.face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            error = recipePath.string() + ": cannot render U+" + std::to_string(code);
            return false;
        }
        const FT_GlyphSlot slot = face.face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        PendingGlyph g;
        g.rec.code = code;
        g.rec.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.rec.bearing = bm.width ? slot->bitmap_left : 0;
        g.rec.cu = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.top = slot->bitmap_top;
        if (bm.width && bm.rows) {
            if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) {
                error = recipePath.string() + ": unexpected bitmap format";
                return false;
            }
            g.bitmap.resize(static_cast<size_t>(bm.width) * bm.rows);
            for (unsigned y = 0; y < bm.rows; ++y) {
                for (unsigned x = 0; x < bm.width; ++x) {
                    g.bitmap[y * bm.width + x] = bm.buffer[static_cast<ptrdiff_t>(y) * bm.pitch + x];
                }
            }
            top = std::max(top, slot->bitmap_top);
            bottom = std::max(bottom, static_cast<int>(bm.rows) - slot->bitmap_top);
        }
        glyphs.push_back(std::move(g));
    }
    const int lineHeight = top + bottom;
    // Icons sit on the text like a capital letter a little larger than the caps.
    const int iconSize = std::min(lineHeight, static_cast<int>(std::lround(recipe.size * 1.0)));
    std::map<uint32_t, cRaster> iconPictures;
    for (const auto& [code, svg] : iconSvgs) {
        cRaster& picture = iconPictures[code];
        if (!RenderSvg(svg, recipe.icons[code].string(), iconSize, iconSize, picture, error)) {
            return false;
        }
        PendingGlyph g;
        g.rec.code = code;
        g.rec.icon = true;
        g.rec.cu = iconSize;
        g.rec.bearing = 1;
        g.rec.advance = iconSize + 2;
        g.iconPicture = &picture;
        const float middle = static_cast<float>(top) - capHeight * 0.5f;
        g.iconTop =
            std::clamp(static_cast<int>(std::lround(middle - iconSize * 0.5f)), 0, lineHeight - iconSize);
        glyphs.push_back(std::move(g));
    }
    std::sort(glyphs.begin(), glyphs.end(),
              [](const PendingGlyph& a, const PendingGlyph& b) { return a.rec.code < b.rec.code; });

    // Every cell has the same height, so rows fill left to right in code order.
    std::vector<PackSize> cells;
    for (const PendingGlyph& g : glyphs) {
        cells.push_back({g.rec.cu, lineHeight});
    }
    int bestW = 0, bestH = 0;
    std::vector<PackPlace> places;
    if (!PackShelves(cells, recipe.padding, bestW, bestH, places)) {
        error = recipePath.string() + ": the glyphs do not fit a 4096 x 4096 atlas";
        return false;
    }
    cRaster atlas(bestW, bestH);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        PendingGlyph& g = glyphs[i];
        const int x = places[i].x, y = places[i].y;
        g.rec.u = x;
        g.rec.v = y;
        g.rec.cv = lineHeight;
        g.rec.width = g.rec.cu;
        if (g.iconPicture) {
            atlas.Blit(*g.iconPicture, x, y + g.iconTop);
        } else if (!g.bitmap.empty()) {
            atlas.BlitCoverage(x, y + top - g.top, g.rec.cu, g.rows, g.bitmap.data(), g.rec.cu);
        }
    }

    std::string lua;
    lua += "-- Font \"" + name + "\": generated by the data builder from its recipe; do not edit.\n";
    lua += "local font = createFont(" + LuaStringLiteral(name) + ")\n";
    lua += "initFont(font, " + LuaStringLiteral(recipe.family) + ", " + LuaStringLiteral(recipe.style) +
           ", " + std::to_string(recipe.size) + ", " + std::to_string(lineHeight) + ")\n";
    lua += "setFontTexture(font, " + LuaStringLiteral(name) + ", " + std::to_string(bestW) + ", " +
           std::to_string(bestH) + ")\n";
    char spacing[32];
    std::snprintf(spacing, sizeof spacing, "%g", static_cast<double>(recipe.spacing));
    lua += std::string("setFontTransform(font, ") + spacing + ", 1, 1)\n";
    lua += "fillFont(font, {\n";
    for (const PendingGlyph& g : glyphs) {
        const GlyphRecord& r = g.rec;
        lua += "  { ch = " + LuaQuote(r.code) + ", fWidth = " + std::to_string(r.width) +
               ", u = " + std::to_string(r.u) + ", v = " + std::to_string(r.v) +
               ", cu = " + std::to_string(r.cu) + ", cv = " + std::to_string(r.cv) +
               ", fBearingX = " + std::to_string(r.bearing) + ", dx = " + std::to_string(r.advance) + " },\n";
    }
    lua += "})\n";
    if (!WritePictureWithScript(atlas, lua, outStem, recipePath.string(), out, error)) {
        return false;
    }
    if (result) {
        result->atlasW = bestW;
        result->atlasH = bestH;
        result->lineHeight = lineHeight;
        result->baseline = top;
        result->glyphs.clear();
        for (const PendingGlyph& g : glyphs) {
            result->glyphs.push_back(g.rec);
        }
    }
    return true;
}

} // namespace databuild
