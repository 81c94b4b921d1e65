#pragma once
// Comic files (comics/NAME.comic -> comics/NAME.CMX): a text source of our own compiled into the
// comic file the comics scene plays. The output, little-endian: u32 step count, then per layer
// the texture path (u16 count + UTF-16LE), u32 part count, and per part u32 start step, 16
// floats (row-vector world matrix), u32 vertex count and 24-byte vertices (x, y, z, ARGB colour,
// u, v), u32 triangle count and three u16 indices each.
//
// Source lines ("#" starts a comment; fields separated by blanks; design units, y up, the
// picture area 0..1024 x 0..768):
//   steps N                       the comic's length in 1/30 s steps (1 .. 2^31 - 1)
//   layer PATH DEPTH              a layer drawing the texture PATH ("texture\comics\sky.png");
//                                 DEPTH (-128 .. 128) is every vertex's z, so layers draw in
//                                 ascending depth
//   part START X Y SCALE ANGLE    the layer's next picture from step START on (the first at 0,
//                                 then rising): scaled and turned (degrees, anticlockwise) about
//                                 the area's centre (512, 384), then moved by (X, Y)
//   tint AARRGGBB                 the colour of the meshes that follow in the part (default
//                                 FFFFFFFF)
//   quad X0 Y0 X1 Y1              a rectangle showing the whole texture
//   grid X0 Y0 X1 Y1 COLS ROWS BEND   the same rectangle as a grid of COLS x ROWS cells whose
//                                 top row is pushed BEND units right, less on every row down
//                                 to none at the bottom (a sail in the wind, a bending tree)

#include "tools/databuild/Output.h"

#include <filesystem>
#include <string>

namespace databuild {

// The comic bytes of a source text. False with "name:line: message".
bool CompileComic(const std::string& text, const std::string& name, std::string& bytes, std::string& error);

// Reads the source and writes the compiled comic as outPath.
bool BuildComic(const std::filesystem::path& source, const std::string& outPath, cOutputTree& out,
                std::string& error);

} // namespace databuild
