#pragma once
// cImage: the engine's picture in system memory. A pixel format from a fixed table, a size in
// pixels and a chain of mipmap levels; each level is one contiguous block of bytes, rows stored
// top row first, no row padding. Level i is max(width >> i, 1) x max(height >> i, 1) pixels.
//
// Byte order inside a pixel follows the decoder (R, G, B, A for PNG and JPEG) until
// SwapRedBlue turns it into the device's B, G, R, A order; cDataManager::LoadImage does that
// right after decoding. SwapRedBlue, ExpandToRGBA and MergeAlpha touch level 0 only.
//
// Filled by the decoders (cDataManager::LoadPNG, LoadJPEG, LoadPVR), uploaded and kept by
// textures. Not thread-safe; not copyable (Clone makes a deep copy).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One row of the format table. Ids: 0 none, 1 grey, 2 grey + alpha, 3 RGB 5-6-5, 4 RGB 24-bit,
// 5 RGBA 16-bit, 6 RGB in 32 bits, 7 RGBA 32-bit, 8-10 DXT1/3/5, 11-14 PVRTC 2 bpp RGB/RGBA and
// 4 bpp RGB/RGBA. For the uncompressed 24- and 32-bit formats the channel count is also the byte
// step per pixel.
struct ImageFormat {
    int32_t id = 0;
    bool compressed = false;
    int32_t channels = 0;
    bool hasAlpha = false;
};

enum eImageFormat : int32_t {
    kImageNone = 0,
    kImageGrey = 1,
    kImageGreyAlpha = 2,
    kImageRgb565 = 3,
    kImageRgb24 = 4,
    kImageRgba16 = 5,
    kImageRgb32 = 6,
    kImageRgba32 = 7,
    kImageDxt1 = 8,
    kImageDxt3 = 9,
    kImageDxt5 = 10,
    kImagePvrtc2Rgb = 11,
    kImagePvrtc2Rgba = 12,
    kImagePvrtc4Rgb = 13,
    kImagePvrtc4Rgba = 14,
};

// The table row of a format id; any id outside 0..14 gives row 0 (none).
const ImageFormat& GetImageFormat(int32_t id);

class cImage {
public:
    // Largest width or height the decoders accept; bigger headers are refused as hostile.
    static constexpr int32_t kMaxDecodedSide = 16384;

    // Empty image: format none, 1 x 1, one level of 0 bytes.
    cImage();
    cImage(int32_t levels, int32_t format, int32_t width, int32_t height);
    ~cImage() = default;
    cImage(const cImage&) = delete;
    cImage& operator=(const cImage&) = delete;

    // Frees the old levels and allocates new zero-filled ones. A width or height of 0 (or less)
    // leaves no levels; 0 levels counts as 1, more than MaxLevels is cut to MaxLevels. Answers
    // false when no levels were made (zero size, or memory ran out; then the image is empty).
    bool Create(int32_t levels, int32_t format, int32_t width, int32_t height);
    // Frees every level; the format and size are kept, the level count becomes 0.
    void Free();
    // Hands a decoded block over as the only level (the decoders' path: no second copy).
    // bytes is the block's length; it must be at least CalcSize of the format and size.
    void AssignLevel0(int32_t format, int32_t width, int32_t height, std::unique_ptr<uint8_t[]> block,
                      size_t bytes);

    // 1 + floor(log2(max(width, height))); 0 when both are 0 or less.
    static int32_t MaxLevels(int32_t width, int32_t height);
    // Bytes of one level of width x height pixels in that format (the table rule). DXT levels
    // count whole 4 x 4 blocks.
    static size_t CalcSize(int32_t width, const ImageFormat& format, int32_t height);
    // CalcSize of level i of this image's size (the table rule, whether or not the level is
    // allocated); 0 for a level below 0 or above 30.
    size_t GetLevelSize(int32_t level) const;

    std::unique_ptr<cImage> Clone() const;

    // Formats 4, 6 and 7: swaps the first and third byte of every pixel of level 0.
    void SwapRedBlue();
    // The same swap on count 4-byte pixels of a block (a decoder swaps rows while they are
    // still in the caches).
    static void SwapRedBlue32(uint8_t* pixels, size_t count);
    // Format 4 only: level 0 becomes 32-bit with alpha 255 and the format becomes 7.
    void ExpandToRGBA();
    // Gives colour the first byte of each pixel of alpha as its alpha channel; only when
    // colour's format is 4, 6 or 7 and both have the same size, otherwise nothing changes.
    // colour's format becomes 7.
    static void MergeAlpha(const cImage& alpha, cImage& colour);

    const ImageFormat& GetFormat() const { return m_format; }
    int32_t GetFormatId() const { return m_format.id; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetLevelCount() const { return static_cast<int32_t>(m_levels.size()); }
    // The level's bytes, or null for a level that does not exist.
    uint8_t* GetLevel(int32_t level);
    const uint8_t* GetLevel(int32_t level) const;
    // Bytes actually held by the level (at least GetLevelSize for a level that exists).
    size_t GetLevelBytes(int32_t level) const;

private:
    struct Level {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
    };

    bool HasPixels(size_t bytesPerPixel) const;

    ImageFormat m_format;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<Level> m_levels;
};
