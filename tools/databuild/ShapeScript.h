#pragma once
// Shape recipes: the reviewable text from which textures and font icons are painted.
//
// One command a line; a line whose first non-blank character is '#' is a comment.
//   canvas W H                 image size in pixels (texture recipes; also sets the box)
//   box W H                    the design box of a shape file (icons are scaled from it)
//   set NAME VALUE             later "$NAME" in any token is replaced by VALUE
//   offset X Y                 moves the shapes that follow (box units)
//   include FILE X Y W H       paints another shape file fitted (uniformly, centred) into the rect
//   rect X Y W H [R]           rounded rectangle
//   circle CX CY R
//   ellipse CX CY RX RY
//   line X0 Y0 X1 Y1 WIDTH     capsule
//   poly X0 Y0 X1 Y1 X2 Y2 ... polygon (even-odd)
// A shape is followed by paint options: fill=#rrggbb[aa] or fill=#top:#bottom (a gradient),
// grad=v|h|radial, stroke=COLOR, sw=WIDTH (inside the edge), blur=SOFTNESS, alpha=0..1,
// mode=erase (cut out). Coordinates are from the top left, y down.

#include "tools/databuild/Canvas.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace databuild {

struct ShapeOp {
    Shape shape;
    Paint paint;
    Transform local; // from the op's box units to the document's box units
};

struct ShapeDoc {
    int canvasW = 0, canvasH = 0; // 0 when the file has no "canvas" line
    float boxW = 0, boxH = 0;
    std::vector<ShapeOp> ops;
    std::vector<std::filesystem::path> inputs; // included files, for dependency reporting
};

using ShapeVars = std::map<std::string, std::string>;

// Parses text (named `name` in messages; includes resolve against `folder`). False with
// "name:line: message" in error.
bool ParseShapeText(const std::string& text, const std::string& name, const std::filesystem::path& folder,
                    const ShapeVars& inherited, ShapeDoc& doc, std::string& error, int depth = 0);
bool LoadShapeFile(const std::filesystem::path& file, const ShapeVars& inherited, ShapeDoc& doc,
                   std::string& error, int depth = 0);

// Paints the document; `place` maps its box units to canvas pixels.
void DrawShapeDoc(const ShapeDoc& doc, cCanvas& canvas, const Transform& place);

} // namespace databuild
