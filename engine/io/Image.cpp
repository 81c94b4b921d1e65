/*
 * A picture is held as a format row, a size and a list of separately allocated levels, and
 * CalcSize turns the first two into byte counts. Create allocates from those counts, and
 * AssignLevel0 checks a ready block against them. The pixel passes first ask HasPixels whether
 * level 0 really holds enough bytes, then work in place or swap in a larger block. Block, size and
 * format must change together, because later passes choose their byte step by format. Pixel blocks
 * are allocated without exceptions, so a shortage shows as an image without levels or an unchanged
 * one.
 */
#include "engine/io/Image.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// GetImageFormat uses the id as index, so row order must match the ids. Channels are not always
// bytes: row 3 has 3 channels but CalcSize counts 2 bytes per pixel.
const ImageFormat kFormats[15] = {
    {0, false, 0, false}, {1, false, 1, false}, {2, false, 2, true},  {3, false, 3, false},
    {4, false, 3, false}, {5, false, 4, true},  {6, false, 4, false}, {7, false, 4, true},
    {8, true, 3, false},  {9, true, 4, true},   {10, true, 4, true},  {11, true, 3, false},
    {12, true, 4, true},  {13, true, 3, false}, {14, true, 4, true},
};

// Zero-filled; never null, so even a 0-byte level has an address.
std::unique_ptr<uint8_t[]> AllocateZeroed(size_t bytes) {
    // The trailing parentheses zero the array; nothrow turns a shortage of memory into a null
    // pointer, which Create tests.
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[std::max<size_t>(bytes, 1)]());
}

} // namespace

const ImageFormat& GetImageFormat(int32_t id) {
    if (id < 0 || id > 14) {
        return kFormats[0];
    }
    return kFormats[id];
}

cImage::cImage() {
    Create(1, kImageNone, 1, 1);
}

// A constructor cannot report failure as Create does; check GetLevelCount, which is 0 when no
// levels were made.
cImage::cImage(int32_t levels, int32_t format, int32_t width, int32_t height) {
    Create(levels, format, width, height);
}

bool cImage::Create(int32_t levels, int32_t format, int32_t width, int32_t height) {
    Free();
    // Format and size are set before the loop because GetLevelSize reads them. They stay set even
    // when Create fails.
    m_format = GetImageFormat(format);
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    if (m_width == 0 || m_height == 0) {
        return false;
    }
    // Both sides are at least 1 here, so MaxLevels is too and the clamp range is valid. For 256 x
    // 64, a request for 20 levels gives 9.
    int32_t count = std::clamp(levels, 1, MaxLevels(m_width, m_height));
    m_levels.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        Level& level = m_levels[static_cast<size_t>(i)];
        level.size = GetLevelSize(i);
        level.bytes = AllocateZeroed(level.size);
        if (!level.bytes) {
            // Drops the levels already made, so a partial chain is never left behind.
            Free();
            return false;
        }
    }
    return true;
}

void cImage::Free() {
    m_levels.clear();
}

void cImage::AssignLevel0(int32_t format, int32_t width, int32_t height, std::unique_ptr<uint8_t[]> block,
                          size_t bytes) {
    Free();
    m_format = GetImageFormat(format);
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    // A rejected block is freed when the parameter goes away, and the image keeps the new format
    // and size with no levels. An accepted one may be longer than CalcSize; its full length is
    // recorded.
    if (m_width == 0 || m_height == 0 || !block || bytes < CalcSize(m_width, m_format, m_height)) {
        return;
    }
    m_levels.resize(1);
    m_levels[0].bytes = std::move(block);
    m_levels[0].size = bytes;
}

int32_t cImage::MaxLevels(int32_t width, int32_t height) {
    int32_t side = std::max(width, height);
    if (side <= 0) {
        return 0;
    }
    int32_t count = 1;
    // For 300 x 200 the side runs 300, 150, 75, 37, 18, 9, 4, 2, 1, which makes 9 levels.
    while (side > 1) {
        side >>= 1;
        ++count;
    }
    return count;
}

size_t cImage::CalcSize(int32_t width, const ImageFormat& format, int32_t height) {
    // Negative sides count as 0, and widening first keeps the products out of 32-bit signed
    // arithmetic.
    size_t w = static_cast<size_t>(std::max(width, 0));
    size_t h = static_cast<size_t>(std::max(height, 0));
    switch (format.id) {
        case kImageGrey:
            return w * h;
        case kImageGreyAlpha:
        case kImageRgb565:
        case kImageRgba16:
            return 2 * w * h;
        case kImageRgb24:
            return 3 * w * h;
        case kImageRgb32:
        case kImageRgba32:
            return 4 * w * h;
        case kImageDxt1:
        case kImageDxt3:
        case kImageDxt5: {
            // Whole 4 x 4 blocks: a side that is not a multiple of 4 still needs its last block.
            size_t blocks = ((std::max<size_t>(w, 4) + 3) / 4) * ((std::max<size_t>(h, 4) + 3) / 4);
            // A 10 x 3 level takes 3 x 1 blocks: 24 bytes as DXT1, 48 as DXT3 or DXT5.
            return blocks * (format.id == kImageDxt1 ? 8 : 16);
        }
        case kImagePvrtc2Rgb:
        case kImagePvrtc2Rgba:
            // Sides below 8 are counted as 8, so a 4 x 4 level takes 8 * 8 * 2 / 8 = 16 bytes here
            // and 32 in the 4-bit case below.
            return std::max<size_t>(w, 8) * std::max<size_t>(h, 8) * 2 / 8;
        case kImagePvrtc4Rgb:
        case kImagePvrtc4Rgba:
            return std::max<size_t>(w, 8) * std::max<size_t>(h, 8) * 4 / 8;
        default:
            return 0;
    }
}

size_t cImage::GetLevelSize(int32_t level) const {
    // Shifting by a negative count, or by 32 or more, is undefined for a 32-bit value; this stops
    // well short of it.
    if (level < 0 || level >= 31) {
        return 0;
    }
    // The shorter side reaches 0 first and is held at 1: level 6 of 256 x 16 is 4 x 1.
    int32_t w = std::max(m_width >> level, 1);
    int32_t h = std::max(m_height >> level, 1);
    return CalcSize(w, m_format, h);
}

std::unique_ptr<cImage> cImage::Clone() const {
    auto copy = std::make_unique<cImage>();
    // A default image starts with one level of its own, which must go before the source's are
    // copied.
    copy->Free();
    copy->m_format = m_format;
    copy->m_width = m_width;
    copy->m_height = m_height;
    copy->m_levels.resize(m_levels.size());
    for (size_t i = 0; i < m_levels.size(); ++i) {
        Level& to = copy->m_levels[i];
        // Not zeroed, as the copy below fills it. The held size is used rather than CalcSize, so
        // an oversized block is copied whole.
        to.bytes.reset(new (std::nothrow) uint8_t[std::max<size_t>(m_levels[i].size, 1)]);
        if (!to.bytes) {
            // The caller still gets an image, not null, but with no levels; compare GetLevelCount
            // with the source.
            copy->Free();
            return copy;
        }
        to.size = m_levels[i].size;
        std::memcpy(to.bytes.get(), m_levels[i].bytes.get(), to.size);
    }
    return copy;
}

bool cImage::HasPixels(size_t bytesPerPixel) const {
    // The empty test comes first so that level 0 exists when its size is read.
    return !m_levels.empty() &&
           m_levels[0].size >= bytesPerPixel * static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
}

namespace {

// Four pixels at a time in a 16-byte vector (GCC and Clang vector extension; plain SSE2 on
// x86-64), so the swap costs about one instruction per pixel instead of a dozen.
typedef uint32_t Words4 __attribute__((vector_size(16)));

uint32_t SwapWord(uint32_t v) {
    // Bytes 1 and 3 stay while 0 and 2 trade places: 0xAABBCCDD becomes 0xAADDCCBB.
    return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
}

} // namespace

void cImage::SwapRedBlue32(uint8_t* p, size_t count) {
    size_t i = 0;
    // count is in pixels, not bytes. With 10 pixels this loop handles 8 and the one below the last
    // 2.
    for (; i + 4 <= count; i += 4, p += 16) {
        Words4 v;
        // Copying in and out lets p have any alignment; a direct vector access would need 16-byte
        // alignment.
        std::memcpy(&v, p, 16);
        v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        std::memcpy(p, &v, 16);
    }
    for (; i < count; ++i, p += 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        v = SwapWord(v);
        std::memcpy(p, &v, 4);
    }
}

void cImage::SwapRedBlue() {
    const int32_t id = m_format.id;
    // The format does not record the byte order, so a second call undoes the first and the caller
    // must know which order it has.
    if (id == kImageRgb24) {
        if (!HasPixels(3)) {
            return;
        }
        uint8_t* p = m_levels[0].bytes.get();
        const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
        for (size_t i = 0; i < count; ++i, p += 3) {
            std::swap(p[0], p[2]);
        }
    } else if (id == kImageRgb32 || id == kImageRgba32) {
        if (!HasPixels(4)) {
            return;
        }
        SwapRedBlue32(m_levels[0].bytes.get(), static_cast<size_t>(m_width) * static_cast<size_t>(m_height));
    }
}

namespace {

// 24-bit to 32-bit with alpha 255.
std::unique_ptr<uint8_t[]> Expand24(const uint8_t* from, size_t count) {
    std::unique_ptr<uint8_t[]> to(new (std::nothrow) uint8_t[std::max<size_t>(count * 4, 1)]);
    if (!to) {
        return to;
    }
    uint8_t* out = to.get();
    for (size_t i = 0; i < count; ++i, from += 3, out += 4) {
        out[0] = from[0];
        out[1] = from[1];
        out[2] = from[2];
        out[3] = 255;
    }
    return to;
}

} // namespace

void cImage::ExpandToRGBA() {
    // After a successful call the format is 32-bit, so calling again does nothing.
    if (m_format.id != kImageRgb24 || !HasPixels(3)) {
        return;
    }
    const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    std::unique_ptr<uint8_t[]> block = Expand24(m_levels[0].bytes.get(), count);
    // The image stays valid 24-bit when memory runs out; callers needing 32-bit must check the
    // format.
    if (!block) {
        return;
    }
    m_levels[0].bytes = std::move(block);
    m_levels[0].size = count * 4;
    m_format = GetImageFormat(kImageRgba32);
}

void cImage::MergeAlpha(const cImage& alpha, cImage& colour) {
    const int32_t id = colour.m_format.id;
    if (id != kImageRgb24 && id != kImageRgb32 && id != kImageRgba32) {
        return;
    }
    if (alpha.m_width != colour.m_width || alpha.m_height != colour.m_height) {
        return;
    }
    // The mask must be an uncompressed image with whole pixels to step through.
    const size_t step = static_cast<size_t>(alpha.m_format.channels);
    // The channel count serves as byte step. The 16-bit colour formats have more channels than
    // bytes per pixel, so at their normal size they fail HasPixels and are refused.
    if (alpha.m_format.compressed || step == 0 || !alpha.HasPixels(step)) {
        return;
    }
    const size_t colourStep = id == kImageRgb24 ? 3 : 4;
    if (!colour.HasPixels(colourStep)) {
        return;
    }
    const size_t count = static_cast<size_t>(colour.m_width) * static_cast<size_t>(colour.m_height);
    const uint8_t* a = alpha.m_levels[0].bytes.get();
    if (id == kImageRgb24) {
        // Three-byte pixels have no room for alpha, so a new block is built while the old one is
        // still read. A failed allocation leaves colour unchanged.
        std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[std::max<size_t>(count * 4, 1)]);
        if (!block) {
            return;
        }
        const uint8_t* from = colour.m_levels[0].bytes.get();
        uint8_t* out = block.get();
        for (size_t i = 0; i < count; ++i, from += 3, out += 4, a += step) {
            out[0] = from[0];
            out[1] = from[1];
            out[2] = from[2];
            out[3] = *a;
        }
        colour.m_levels[0].bytes = std::move(block);
        colour.m_levels[0].size = count * 4;
    } else {
        // Four-byte pixels are changed in place, and any alpha they already had is overwritten.
        uint8_t* out = colour.m_levels[0].bytes.get();
        for (size_t i = 0; i < count; ++i, out += 4, a += step) {
            out[3] = *a;
        }
    }
    colour.m_format = GetImageFormat(kImageRgba32);
}

uint8_t* cImage::GetLevel(int32_t level) {
    if (level < 0 || level >= GetLevelCount()) {
        return nullptr;
    }
    // The pointer lasts only until the block is replaced or freed, as by Create, Free,
    // AssignLevel0, or a 24-bit image gaining alpha. It is non-null even for a 0-byte level, so
    // check GetLevelBytes before reading.
    return m_levels[static_cast<size_t>(level)].bytes.get();
}

const uint8_t* cImage::GetLevel(int32_t level) const {
    if (level < 0 || level >= GetLevelCount()) {
        return nullptr;
    }
    return m_levels[static_cast<size_t>(level)].bytes.get();
}

size_t cImage::GetLevelBytes(int32_t level) const {
    if (level < 0 || level >= GetLevelCount()) {
        return 0;
    }
    return m_levels[static_cast<size_t>(level)].size;
}
