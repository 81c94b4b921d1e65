#pragma once
// Our art is SVG: librsvg draws a document onto a cairo surface at the size a recipe asks for.
// Documents are rendered from memory with no base location, so they cannot pull in other files
// (images, styles, fonts by path): every picture is self-contained and renders the same anywhere.
// Letters are drawn as outlines (paths), not as text: text would depend on the fonts a machine
// has, and the font libraries keep caches that the leak checker reports at exit.

#include "tools/databuild/Raster.h"

#include <string>

namespace databuild {

constexpr int kMaxTextureSide = 4096;

// The document's own size in whole pixels (its width and height attributes, or its view box).
// False with "name: message" when it does not parse or has no whole-pixel size up to 4096.
bool SvgPixelSize(const std::string& svg, const std::string& name, int& width, int& height,
                  std::string& error);

// Renders the document scaled to fill width x height (its aspect ratio kept and centred, as the
// document's preserveAspectRatio says). False with "name: message".
bool RenderSvg(const std::string& svg, const std::string& name, int width, int height, cRaster& out,
               std::string& error);

} // namespace databuild
