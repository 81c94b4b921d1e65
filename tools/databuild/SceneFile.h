#pragma once
// Scene files (level/*.scene -> level/*.lvx): a text source of our own compiled into the binary
// scene file that the map of levels and the achievements garden read. The output is the scene
// framing (version u32, next object id u32) followed by one record per object: type mask u32,
// id u32, x, y, angle f32, mirror u8, layer u32, kind (u16 count + UTF-16LE), editor flags u32,
// and for a map point its level index u32. Little-endian throughout; ids count from 1 in source
// order.
//
// Source lines ("#" starts a comment; fields separated by blanks):
//   version N                  the version written (default 2)
//   back KIND                  the background (layer 0)
//   decor LAYER X Y KIND       scenery (";atlas;area" kinds)
//   point X Y LEVEL            a map point of the 0-based level on layer 5
//   item LAYER X Y KIND        a garden item (its kind names its price and look, "019")
//   path LEVEL0 X0 Y0 LEVEL1 X1 Y1   points of the levels LEVEL0..LEVEL1 evenly along the line

#include "tools/databuild/Output.h"

#include <filesystem>
#include <string>

namespace databuild {

// The scene bytes of a source text. False with "name:line: message".
bool CompileScene(const std::string& text, const std::string& name, std::string& bytes, std::string& error);

// Reads the source and writes the compiled scene as outPath.
bool BuildScene(const std::filesystem::path& source, const std::string& outPath, cOutputTree& out,
                std::string& error);

} // namespace databuild
