/*
 * Keeps the one size limit that the picture decoders share and words their warnings; a decoder
 * checks its header's size here before it allocates pixels.
 */
#include "engine/io/ImageDecode.h"

#include "engine/base/Log.h"

namespace {

int32_t g_widthLimit = cImage::kMaxDecodedSide;
int32_t g_heightLimit = cImage::kMaxDecodedSide;

// Keeps both limits between 1 and kMaxDecodedSide, so the casts to unsigned in
// ImageWithinSizeLimit cannot wrap; a side of 0 or -5 becomes kMaxDecodedSide.
int32_t Bounded(int32_t side) {
    return side > 0 && side < cImage::kMaxDecodedSide ? side : cImage::kMaxDecodedSide;
}

} // namespace

void SetImageSizeLimit(int32_t width, int32_t height) {
    g_widthLimit = Bounded(width);
    g_heightLimit = Bounded(height);
}

int32_t GetImageWidthLimit() {
    return g_widthLimit;
}

int32_t GetImageHeightLimit() {
    return g_heightLimit;
}

bool ImageWithinSizeLimit(uint32_t width, uint32_t height) {
    return width <= static_cast<uint32_t>(g_widthLimit) && height <= static_cast<uint32_t>(g_heightLimit);
}

void WarnImageTooLarge(const cString& name, uint32_t width, uint32_t height) {
    // Sides past 2^31 show as the largest int: only the refusal matters then.
    const auto shown = [](uint32_t side) {
        return static_cast<int32_t>(side < 0x7FFFFFFFu ? side : 0x7FFFFFFFu);
    };
    // ImageWarning carries two arguments, so the text is built first and sent through "%s", which
    // keeps a percent sign in the name literal.
    const cString text =
        FormatString(u"Image too large in file %s: %i x %i pixels, the device takes at most %i x %i", name,
                     shown(width), shown(height), g_widthLimit, g_heightLimit);
    ImageWarning(u"Data Manager", u"%s", text);
}

void ImageWarning(const char16_t* sender, const char16_t* format, const FormatArg& a1, const FormatArg& a2) {
    Log(eLogColor::Warning, sender, format, a1, a2);
}
