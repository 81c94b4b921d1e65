/*
 * Parses a line-based drawing script into a list of shape operations and replays that list on a
 * canvas. ParseShapeText expands variables, splits the arguments into leading numbers and options,
 * and appends an operation per shape. An include goes through LoadShapeFile back into
 * ParseShapeText, and the included operations are copied in with their placement adjusted. Lines
 * act in order: set and offset affect only what follows them. DrawShapeDoc needs no knowledge of
 * includes, as each operation already carries its full transform within the document.
 */
#include "tools/databuild/ShapeScript.h"

#include "tools/databuild/Output.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace databuild {

namespace {

constexpr int kMaxIncludeDepth = 8;

// Accepts a token only if all of it is a finite number, which is how the parser tells geometry
// from options: "12" is a number, "fill=12" is not.
bool ParseNumber(const std::string& token, float& out) {
    if (token.empty()) {
        return false;
    }
    char* end = nullptr;
    const float v = std::strtof(token.c_str(), &end);
    if (end != token.c_str() + token.size() || !std::isfinite(v)) {
        return false;
    }
    out = v;
    return true;
}

// Replaces each $name in a token, where the name is the longest run of letters, digits and
// underscores. With size set to 12, "-$size.5" becomes "-12.5". Inserted values are not scanned
// again, and a lone "$" fails like an unknown name.
bool ExpandVars(const std::string& token, const ShapeVars& vars, std::string& out, std::string& error) {
    out.clear();
    for (size_t i = 0; i < token.size(); ++i) {
        if (token[i] != '$') {
            out.push_back(token[i]);
            continue;
        }
        size_t j = i + 1;
        while (j < token.size() && (std::isalnum(static_cast<unsigned char>(token[j])) || token[j] == '_')) {
            ++j;
        }
        const std::string name = token.substr(i + 1, j - i - 1);
        const auto it = vars.find(name);
        if (name.empty() || it == vars.end()) {
            error = "unknown variable '$" + name + "'";
            return false;
        }
        out += it->second;
        // The loop's own increment then lands on the first character after the name.
        i = j - 1;
    }
    return true;
}

bool ParsePaintOption(const std::string& token, Paint& paint, std::string& error) {
    const size_t eq = token.find('=');
    if (eq == std::string::npos) {
        error = "expected an option key=value, found '" + token + "'";
        return false;
    }
    const std::string key = token.substr(0, eq), value = token.substr(eq + 1);
    if (key == "fill") {
        const size_t colon = value.find(':');
        const std::string a = value.substr(0, colon);
        // A single colour fills both ends, so fill=A means the same as fill=A:A.
        const std::string b = colon == std::string::npos ? a : value.substr(colon + 1);
        if (!ParseColor(a, paint.fill0) || !ParseColor(b, paint.fill1)) {
            error = "bad colour in '" + token + "'";
            return false;
        }
        paint.hasFill = true;
        return true;
    }
    if (key == "stroke") {
        if (!ParseColor(value, paint.stroke)) {
            error = "bad colour in '" + token + "'";
            return false;
        }
        paint.hasStroke = true;
        return true;
    }
    if (key == "grad") {
        if (value == "v") {
            paint.gradient = GradientKind::Vertical;
        } else if (value == "h") {
            paint.gradient = GradientKind::Horizontal;
        } else if (value == "radial") {
            paint.gradient = GradientKind::Radial;
        } else {
            error = "grad must be v, h or radial: '" + token + "'";
            return false;
        }
        return true;
    }
    if (key == "mode") {
        if (value != "erase" && value != "over") {
            error = "mode must be over or erase: '" + token + "'";
            return false;
        }
        paint.erase = value == "erase";
        return true;
    }
    // The remaining keys take numbers, so the value is parsed before the key is looked at. The
    // ranges are part of the key tests below, so sw=0 reaches the last branch just as an unknown
    // key does.
    float v = 0;
    if (!ParseNumber(value, v)) {
        error = "bad number in '" + token + "'";
        return false;
    }
    if (key == "sw" && v > 0) {
        paint.strokeWidth = v;
    } else if (key == "blur" && v >= 0) {
        paint.blur = v;
    } else if (key == "alpha" && v >= 0 && v <= 1) {
        paint.alpha = v;
    } else {
        error = "unknown or out-of-range option '" + token + "'";
        return false;
    }
    return true;
}

// Gives the transform that applies inner first and outer second. Outer {10, 20, 2} with inner {3,
// 4, 0.5} gives {16, 28, 1}: the inner offset is scaled by the outer before the two are added.
Transform Compose(const Transform& outer, const Transform& inner) {
    return {outer.ox + inner.ox * outer.scale, outer.oy + inner.oy * outer.scale, outer.scale * inner.scale};
}

} // namespace

// Appends to doc without clearing it, so on failure the operations of earlier lines remain there.
// depth is the include level of this text and must be passed on by whoever recurses.
bool ParseShapeText(const std::string& text, const std::string& name, const std::filesystem::path& folder,
                    const ShapeVars& inherited, ShapeDoc& doc, std::string& error, int depth) {
    // A copy, so variables set in an included file do not leak back into the one that includes it.
    ShapeVars vars = inherited;
    float offX = 0, offY = 0;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& msg) {
        error = name + ":" + std::to_string(lineNo) + ": " + msg;
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNo;
        std::istringstream words(line);
        std::vector<std::string> tokens;
        std::string raw;
        while (words >> raw) {
            tokens.push_back(raw);
        }
        // Only a line whose first word starts with "#" is a comment; further on, the character
        // stays part of its token.
        if (tokens.empty() || tokens[0][0] == '#') {
            continue;
        }
        const std::string cmd = tokens[0];
        if (cmd == "set") {
            if (tokens.size() != 3) {
                return fail("set takes a name and a value");
            }
            std::string value, err;
            if (!ExpandVars(tokens[2], vars, value, err)) {
                return fail(err);
            }
            // The value is expanded now, so changing a variable it used has no effect on it later.
            // The name is taken as written.
            vars[tokens[1]] = value;
            continue;
        }
        std::vector<std::string> args;
        for (size_t i = 1; i < tokens.size(); ++i) {
            std::string value, err;
            if (!ExpandVars(tokens[i], vars, value, err)) {
                return fail(err);
            }
            args.push_back(value);
        }
        // Leading numbers are the shape's geometry; the rest are options.
        std::vector<float> nums;
        size_t firstOption = 0;
        // Stops at the first argument that is not a number. A number after an option is therefore
        // treated as an option and refused for lacking "=".
        while (firstOption < args.size()) {
            float v = 0;
            if (!ParseNumber(args[firstOption], v)) {
                break;
            }
            nums.push_back(v);
            ++firstOption;
        }
        if (cmd == "canvas" || cmd == "box") {
            if (nums.size() != 2 || firstOption != args.size() || nums[0] <= 0 || nums[1] <= 0) {
                return fail(cmd + " takes two positive numbers");
            }
            if (cmd == "canvas") {
                if (nums[0] > 4096 || nums[1] > 4096 || nums[0] != std::floor(nums[0]) ||
                    nums[1] != std::floor(nums[1])) {
                    return fail("canvas must be whole pixels, at most 4096");
                }
                doc.canvasW = static_cast<int>(nums[0]);
                doc.canvasH = static_cast<int>(nums[1]);
            }
            // canvas sets the box as well, so a box line meant to differ from it has to come after
            // it.
            doc.boxW = nums[0];
            doc.boxH = nums[1];
            continue;
        }
        if (cmd == "offset") {
            if (nums.size() != 2 || firstOption != args.size()) {
                return fail("offset takes two numbers");
            }
            // Replaces the previous offset; offsets do not add up.
            offX = nums[0];
            offY = nums[1];
            continue;
        }
        if (cmd == "include") {
            if (args.size() != 5) {
                return fail("include takes a file and a rectangle X Y W H");
            }
            float r[4];
            for (int k = 0; k < 4; ++k) {
                // Read from args because the file name comes first, which normally leaves nums
                // empty.
                if (!ParseNumber(args[1 + k], r[k])) {
                    return fail("include takes a file and a rectangle X Y W H");
                }
            }
            // Also ends a file that includes itself, directly or through others.
            if (depth + 1 > kMaxIncludeDepth) {
                return fail("includes nested too deeply");
            }
            ShapeDoc sub;
            std::string err;
            const std::filesystem::path subPath = folder / args[0];
            // The included file sees the variables as they stand at this line. It fills its own
            // document, so a failed include adds nothing to doc.
            if (!LoadShapeFile(subPath, vars, sub, err, depth + 1)) {
                // The inner message already has its own file and line, so nested failures read as
                // a chain from the outermost file inwards.
                error = name + ":" + std::to_string(lineNo) + ": in include: " + err;
                return false;
            }
            if (sub.boxW <= 0 || sub.boxH <= 0) {
                return fail("included file has no box: " + args[0]);
            }
            // The smaller ratio keeps the proportions and fits the whole box, and the spare room
            // is split evenly. A 100 x 50 box in a 200 x 200 rectangle gets scale 2 and moves down
            // by (200 - 100) / 2 = 50.
            const float s = std::min(r[2] / sub.boxW, r[3] / sub.boxH);
            const Transform place{offX + r[0] + (r[2] - sub.boxW * s) * 0.5f,
                                  offY + r[1] + (r[3] - sub.boxH * s) * 0.5f, s};
            for (const ShapeOp& op : sub.ops) {
                ShapeOp o = op;
                // Operations from deeper includes were already composed on the way up, so one step
                // per level is enough.
                o.local = Compose(place, op.local);
                doc.ops.push_back(std::move(o));
            }
            doc.inputs.push_back(subPath);
            // Paths gathered deeper down are passed up, so the outermost document lists all
            // included files, though not its own. A file included twice appears twice.
            doc.inputs.insert(doc.inputs.end(), sub.inputs.begin(), sub.inputs.end());
            continue;
        }
        ShapeOp op;
        op.local = {offX, offY, 1};
        size_t want = 0;
        if (cmd == "rect") {
            op.shape.kind = ShapeKind::Rect;
            if (nums.size() != 4 && nums.size() != 5) {
                return fail("rect takes X Y W H [R]");
            }
            // The fifth number is optional; without it p[4] keeps its default.
            want = nums.size();
        } else if (cmd == "circle") {
            op.shape.kind = ShapeKind::Circle;
            want = 3;
        } else if (cmd == "ellipse") {
            op.shape.kind = ShapeKind::Ellipse;
            want = 4;
        } else if (cmd == "line") {
            op.shape.kind = ShapeKind::Line;
            want = 5;
        } else if (cmd == "poly") {
            op.shape.kind = ShapeKind::Polygon;
            if (nums.size() < 6 || nums.size() % 2 != 0) {
                return fail("poly takes at least three points");
            }
            // Polygons have no fixed count, so their coordinates go into points and skip the copy
            // into p below.
            op.shape.points = nums;
            want = nums.size();
        } else {
            return fail("unknown command '" + cmd + "'");
        }
        if (nums.size() != want) {
            return fail(cmd + " takes " + std::to_string(want) + " numbers, found " +
                        std::to_string(nums.size()));
        }
        if (op.shape.kind != ShapeKind::Polygon) {
            for (size_t k = 0; k < nums.size(); ++k) {
                op.shape.p[k] = nums[k];
            }
        }
        for (size_t i = firstOption; i < args.size(); ++i) {
            std::string err;
            if (!ParsePaintOption(args[i], op.paint, err)) {
                return fail(err);
            }
        }
        // Checked after all options because fill= and stroke= may come in any position.
        if (!op.paint.hasFill && !op.paint.hasStroke) {
            return fail(cmd + " has neither fill= nor stroke=");
        }
        doc.ops.push_back(std::move(op));
    }
    return true;
}

bool LoadShapeFile(const std::filesystem::path& file, const ShapeVars& inherited, ShapeDoc& doc,
                   std::string& error, int depth) {
    std::string text;
    if (!ReadWholeFile(file, text)) {
        error = "cannot read " + file.string();
        return false;
    }
    // The file's own folder is passed on, so its includes are resolved relative to it and not to
    // the working directory.
    return ParseShapeText(text, file.string(), file.parent_path(), inherited, doc, error, depth);
}

// Draws in list order, so later operations act on what earlier ones left. place is the outer
// transform and applies to the document as a whole.
void DrawShapeDoc(const ShapeDoc& doc, cCanvas& canvas, const Transform& place) {
    for (const ShapeOp& op : doc.ops) {
        canvas.Draw(op.shape, op.paint, Compose(place, op.local));
    }
}

} // namespace databuild
