#pragma once
// PNG writing for the data builder (8-bit RGBA, no time or text chunks, so equal pixels give
// equal bytes and rebuilds stay byte-identical).

#include <cstdint>
#include <string>
#include <vector>

namespace databuild {

// rgba: width x height x 4 bytes, top row first. False when libpng fails.
bool EncodePngRgba(int width, int height, const std::vector<uint8_t>& rgba, std::string& out);

} // namespace databuild
