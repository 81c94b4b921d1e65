// PVR version 2: a 52-byte little-endian header, then the levels; only the top level is read.

#include "engine/io/ImageDecode.h"
#include "engine/io/LoadResult.h"

#include <cstring>

namespace {

constexpr size_t kHeaderSize = 52;
constexpr uint32_t kPvrtc2 = 24;
constexpr uint32_t kPvrtc4 = 25;

uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

int DecodePvr(cImageSource& source, const cString& name, cImage& image) {
    image.Free();
    // A short file reads as zeros where bytes are missing.
    uint8_t header[kHeaderSize] = {};
    source.Read(header, kHeaderSize);

    const uint32_t height = ReadLe32(header + 4);
    const uint32_t width = ReadLe32(header + 8);
    const uint32_t flags = ReadLe32(header + 16);
    const uint32_t alphaMask = ReadLe32(header + 40);
    if (std::memcmp(header + 44, "PVR!", 4) != 0) {
        return LOAD_BAD_DATA;
    }
    // Exactly the pixel format: any mipmap, twiddle or other flag bit is refused.
    if (flags != kPvrtc2 && flags != kPvrtc4) {
        return LOAD_BAD_DATA;
    }
    if (width == 0 || height == 0) {
        ImageWarning(u"Data Manager", u"Invalid PVR format: bad size in file %s", name);
        return LOAD_BAD_DATA;
    }
    if (!ImageWithinSizeLimit(width, height)) {
        WarnImageTooLarge(name, width, height);
        return LOAD_FAILED;
    }
    int32_t format = 0;
    if (flags == kPvrtc2) {
        format = alphaMask != 0 ? kImagePvrtc2Rgba : kImagePvrtc2Rgb;
    } else {
        format = alphaMask != 0 ? kImagePvrtc4Rgba : kImagePvrtc4Rgb;
    }
    if (!image.Create(1, format, static_cast<int32_t>(width), static_cast<int32_t>(height))) {
        return LOAD_FAILED;
    }
    source.Read(image.GetLevel(0), image.GetLevelSize(0));
    return 0;
}
