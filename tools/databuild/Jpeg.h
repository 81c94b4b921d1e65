#pragma once
// JPEG writing for the data builder (libjpeg, baseline, 4:2:0 below quality 90 and 4:4:4 from
// it on, no JFIF time or comment), so equal pixels give equal bytes.

#include "tools/databuild/Raster.h"

#include <string>

namespace databuild {

// The picture must be opaque: JPEG keeps no alpha, and a transparent corner would turn black
// on screen. Quality 1..100. False with a message.
bool EncodeJpeg(const cRaster& picture, int quality, std::string& out, std::string& error);

} // namespace databuild
