#include "tools/databuild/Animation.h"

#include "tools/databuild/Atlas.h"
#include "tools/databuild/Recipe.h"
#include "tools/databuild/Svg.h"
#include "tools/databuild/Utf.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>

namespace databuild {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rule {
    enum Kind { Constant, Wave, Keys } kind = Constant;
    std::vector<double> numbers; // Constant: value; Wave: mean, amplitude, period, phase; Keys: f, v...

    double At(int frame) const {
        switch (kind) {
            case Constant:
                return numbers[0];
            case Wave:
                return numbers[0] + numbers[1] * std::sin(2.0 * kPi * (frame - numbers[3]) / numbers[2]);
            case Keys:
                break;
        }
        if (frame <= numbers[0]) {
            return numbers[1];
        }
        for (size_t i = 2; i + 1 < numbers.size(); i += 2) {
            if (frame <= numbers[i]) {
                const double t = (frame - numbers[i - 2]) / (numbers[i] - numbers[i - 2]);
                return numbers[i - 1] + t * (numbers[i + 1] - numbers[i - 1]);
            }
        }
        return numbers.back();
    }
};

struct Animation {
    std::string name;
    int frames = 1;
    float fps = 30;
    bool directions = false;
    int heading = 0;
    std::map<std::string, Rule> rules;
    // The settings in force at its line.
    std::filesystem::path templateFile;
    int frameW = 0, frameH = 0;
    float anchorX = 0, anchorY = 0;
};

struct Recipe {
    std::filesystem::path templateFile;
    int frameW = 0, frameH = 0;
    float anchorX = 0, anchorY = 0;
    int padding = 2;
    std::map<std::string, Rule> defaults;
    std::vector<Animation> animations;
};

bool ParseRule(const RecipeLine& line, Rule& rule, std::string& msg) {
    const std::string& key = line.words[0];
    std::vector<double> nums;
    for (size_t i = 2; i < line.words.size(); ++i) {
        float v = 0;
        if (!ParseFloat(line.words[i], v)) {
            msg = "not a number: '" + line.words[i] + "'";
            return false;
        }
        nums.push_back(v);
    }
    if (key == "set" && nums.size() == 1) {
        rule = {Rule::Constant, nums};
    } else if (key == "wave" && (nums.size() == 3 || nums.size() == 4)) {
        if (nums[2] <= 0) {
            msg = "a wave's period must be above 0 frames";
            return false;
        }
        nums.resize(4, 0.0);
        rule = {Rule::Wave, nums};
    } else if (key == "keys" && nums.size() >= 2 && nums.size() % 2 == 0) {
        for (size_t i = 2; i < nums.size(); i += 2) {
            if (nums[i] <= nums[i - 2]) {
                msg = "key frames must ascend";
                return false;
            }
        }
        rule = {Rule::Keys, nums};
    } else {
        msg = "malformed '" + key + "' line";
        return false;
    }
    return true;
}

bool ParseRecipe(const std::filesystem::path& path, Recipe& recipe, std::string& error) {
    const bool parsed = ParseRecipeFile(path, error, [&](const RecipeLine& line) -> std::string {
        const std::string& key = line.words[0];
        const size_t n = line.words.size();
        unsigned long a = 0, b = 0;
        float fa = 0, fb = 0;
        if (key == "template" && n == 2) {
            recipe.templateFile = path.parent_path() / line.words[1];
        } else if (key == "frame" && n == 3) {
            if (!ParseUnsigned(line.words[1], a) || !ParseUnsigned(line.words[2], b) || a < 1 || b < 1 ||
                a > kMaxTextureSide || b > kMaxTextureSide) {
                return "frame sizes are whole numbers from 1 to 4096";
            }
            recipe.frameW = static_cast<int>(a);
            recipe.frameH = static_cast<int>(b);
        } else if (key == "anchor" && n == 3) {
            if (!ParseFloat(line.words[1], fa) || !ParseFloat(line.words[2], fb)) {
                return "the anchor is two numbers";
            }
            recipe.anchorX = fa;
            recipe.anchorY = fb;
        } else if (key == "padding" && n == 2) {
            if (!ParseUnsigned(line.words[1], a) || a > 16) {
                return "padding must be 0 to 16 pixels";
            }
            recipe.padding = static_cast<int>(a);
        } else if (key == "animation" && (n == 4 || (n == 5 && line.words[4] == "directions") ||
                                          (n == 6 && line.words[4] == "heading"))) {
            Animation anim;
            anim.name = line.words[1];
            if (!ParseUnsigned(line.words[2], a) || a < 1 || a > 1024) {
                return "an animation has 1 to 1024 frames: '" + line.words[2] + "'";
            }
            if (!ParseFloat(line.words[3], anim.fps) || anim.fps <= 0) {
                return "frames per second must be above 0: '" + line.words[3] + "'";
            }
            if (recipe.templateFile.empty() || recipe.frameW == 0) {
                return "'template' and 'frame' come before the first animation";
            }
            if (n == 6 && (!ParseUnsigned(line.words[5], b) || b >= 360)) {
                return "a heading is 0 to 359 degrees: '" + line.words[5] + "'";
            }
            anim.templateFile = recipe.templateFile;
            anim.frameW = recipe.frameW;
            anim.frameH = recipe.frameH;
            anim.anchorX = recipe.anchorX;
            anim.anchorY = recipe.anchorY;
            anim.frames = static_cast<int>(a);
            anim.directions = n == 5;
            anim.heading = n == 6 ? static_cast<int>(b) : 0;
            recipe.animations.push_back(std::move(anim));
        } else if ((key == "set" || key == "wave" || key == "keys") && n >= 3) {
            Rule rule;
            std::string msg;
            if (!ParseRule(line, rule, msg)) {
                return msg;
            }
            auto& rules = recipe.animations.empty() ? recipe.defaults : recipe.animations.back().rules;
            rules[line.words[1]] = rule;
        } else {
            return "unknown or malformed line '" + key + "'";
        }
        return {};
    });
    if (!parsed) {
        return false;
    }

    if (recipe.animations.empty()) {
        error = path.string() + ": an animation recipe needs at least one 'animation'";
        return false;
    }
    return true;
}

std::string Number(double v) {
    if (std::fabs(v) < 1e-9) {
        v = 0; // no "-0" in the documents
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// The visible part of a picture; a picture with nothing visible keeps one pixel at (0, 0).
void VisibleBox(const cRaster& r, int& x0, int& y0, int& x1, int& y1) {
    x0 = r.width;
    y0 = r.height;
    x1 = y1 = -1;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            if (r.Pixel(x, y)[3] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) {
        x0 = y0 = x1 = y1 = 0;
    }
}

cRaster Crop(const cRaster& r, int x0, int y0, int w, int h) {
    cRaster out(w, h);
    for (int y = 0; y < h; ++y) {
        std::copy_n(r.Pixel(x0, y0 + y), static_cast<size_t>(w) * 4, out.Pixel(0, y));
    }
    return out;
}

std::string Float(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

} // namespace

bool FillTemplate(const std::string& svg, const std::vector<std::pair<std::string, double>>& values,
                  std::string& filled, std::string& error) {
    auto isName = [](char ch, bool first) {
        const auto u = static_cast<unsigned char>(ch);
        return first ? std::isalpha(u) != 0 : (std::isalnum(u) != 0 || ch == '_');
    };
    filled.clear();
    filled.reserve(svg.size());
    size_t i = 0;
    while (i < svg.size()) {
        const size_t open = svg.find('{', i);
        if (open == std::string::npos) {
            filled.append(svg, i, std::string::npos);
            break;
        }
        filled.append(svg, i, open - i);
        size_t p = open + 1;
        const bool negate = p < svg.size() && svg[p] == '-';
        if (negate) {
            ++p;
        }
        // A brace not followed by a name (a style sheet's) is the document's own.
        if (p >= svg.size() || !isName(svg[p], true)) {
            filled += '{';
            i = open + 1;
            continue;
        }
        // [-]name*name*...: the product of the fields.
        double value = negate ? -1.0 : 1.0;
        while (true) {
            const size_t from = p;
            while (p < svg.size() && isName(svg[p], p == from)) {
                ++p;
            }
            const std::string name = svg.substr(from, p - from);
            if (name.empty() || p >= svg.size() || (svg[p] != '*' && svg[p] != '}')) {
                error =
                    "malformed field at '" + svg.substr(open, std::min<size_t>(24, svg.size() - open)) + "'";
                return false;
            }
            const auto it =
                std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
            if (it == values.end()) {
                error = "the template's field {" + name + "} has no value";
                return false;
            }
            value *= it->second;
            if (svg[p++] == '}') {
                break;
            }
        }
        filled += Number(value);
        i = p;
    }
    return true;
}

bool BuildAnimations(const std::filesystem::path& recipePath, const std::string& outStem, cOutputTree& out,
                     std::string& error, AnimationBuildResult* result) {
    Recipe recipe;
    if (!ParseRecipe(recipePath, recipe, error)) {
        return false;
    }
    std::map<std::filesystem::path, std::string> templates;
    std::vector<AnimationEntry> entries;
    std::vector<cRaster> pictures;
    for (const Animation& anim : recipe.animations) {
        auto [slot, fresh] = templates.try_emplace(anim.templateFile);
        if (fresh && !ReadWholeFile(anim.templateFile, slot->second)) {
            error = recipePath.string() + ": cannot read " + anim.templateFile.string();
            return false;
        }
        const std::string& svg = slot->second;
        const int headings = anim.directions ? 8 : 1;
        for (int k = 0; k < headings; ++k) {
            const int heading = anim.directions ? 45 * k : anim.heading;
            AnimationEntry entry;
            entry.name = anim.directions ? anim.name + std::to_string(heading) : anim.name;
            entry.fps = anim.fps;
            const double c = std::cos(heading * kPi / 180.0), s = std::sin(heading * kPi / 180.0);
            for (int f = 0; f < anim.frames; ++f) {
                std::vector<std::pair<std::string, double>> values = {{"frame", f},
                                                                      {"heading", heading},
                                                                      {"flip", c < -0.01 ? -1.0 : 1.0},
                                                                      {"away", s > 0.01 ? 1.0 : 0.0},
                                                                      {"toward", s < -0.01 ? 1.0 : 0.0},
                                                                      {"seen", s > 0.01 ? 0.0 : 1.0},
                                                                      {"side", std::fabs(c)},
                                                                      {"facing", 1.0 - std::fabs(c)}};
                std::map<std::string, Rule> rules = recipe.defaults;
                for (const auto& [name, rule] : anim.rules) {
                    rules[name] = rule;
                }
                for (const auto& [name, rule] : rules) {
                    values.emplace_back(name, rule.At(f));
                }
                std::string doc, why;
                const std::string what =
                    recipePath.string() + ": " + entry.name + " frame " + std::to_string(f);
                if (!FillTemplate(svg, values, doc, why)) {
                    error = what + ": " + why;
                    return false;
                }
                cRaster full;
                if (!RenderSvg(doc, what, anim.frameW, anim.frameH, full, error)) {
                    return false;
                }
                int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                VisibleBox(full, x0, y0, x1, y1);
                AnimationFrame frame;
                frame.w = x1 - x0 + 1;
                frame.h = y1 - y0 + 1;
                frame.dx = anim.anchorX - static_cast<float>(x0);
                // The game's space counts upwards: dy is the anchor's height above the
                // picture's bottom edge, as the objects place their sprites by it.
                frame.dy = static_cast<float>(y0 + frame.h) - anim.anchorY;
                entry.frames.push_back(frame);
                pictures.push_back(Crop(full, x0, y0, frame.w, frame.h));
            }
            entries.push_back(std::move(entry));
        }
    }

    // Tallest first keeps the rows full; the script keeps the recipe's order.
    std::vector<size_t> order(pictures.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return pictures[a].height != pictures[b].height ? pictures[a].height > pictures[b].height
                                                        : pictures[a].width > pictures[b].width;
    });
    std::vector<PackSize> sizes;
    for (size_t i : order) {
        sizes.push_back({pictures[i].width, pictures[i].height});
    }
    int width = 0, height = 0;
    std::vector<PackPlace> places;
    if (!PackShelves(sizes, recipe.padding, width, height, places)) {
        error = recipePath.string() + ": the frames do not fit a 4096 x 4096 texture";
        return false;
    }
    // Pictures were made entry by entry, frame by frame.
    std::vector<AnimationFrame*> frameOf(pictures.size());
    {
        size_t i = 0;
        for (AnimationEntry& e : entries) {
            for (AnimationFrame& f : e.frames) {
                frameOf[i++] = &f;
            }
        }
    }
    cRaster atlas(width, height);
    for (size_t k = 0; k < order.size(); ++k) {
        AnimationFrame& f = *frameOf[order[k]];
        f.x = places[k].x;
        f.y = places[k].y;
        atlas.Blit(pictures[order[k]], f.x, f.y);
    }

    const std::string name = std::filesystem::path(outStem).filename().string();
    std::string lua = "-- Animations of texture \"" + name +
                      "\": generated by the data builder from its recipe; do not edit.\n";
    lua += "if not createTextureInfoEx then return end\n";
    const double W = width, H = height;
    for (const AnimationEntry& e : entries) {
        lua += "addTextureInfoExNodes(createTextureInfoEx(" + LuaStringLiteral(e.name) + "), " +
               LuaStringLiteral(name) + ", {\n";
        for (const AnimationFrame& f : e.frames) {
            // Texel rectangles count rows from the bottom of the texture.
            lua += "  { dx = " + Float(f.dx) + ", dy = " + Float(f.dy) + ", u = " + Float(f.x / W) +
                   ", v = " + Float((H - f.y - f.h) / H) + ", cu = " + Float(f.w / W) +
                   ", cv = " + Float(f.h / H) + ", w = " + std::to_string(f.w) +
                   ", h = " + std::to_string(f.h) + " },\n";
        }
        lua += "}, " + Float(e.fps) + ")\n";
    }
    if (!WritePictureWithScript(atlas, lua, outStem, recipePath.string(), out, error)) {
        return false;
    }
    if (result) {
        result->width = width;
        result->height = height;
        result->entries = std::move(entries);
    }
    return true;
}

} // namespace databuild
