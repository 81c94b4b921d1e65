#pragma once
// The image decoders behind cDataManager::LoadPNG, LoadJPEG and LoadPVR, written against a
// plain byte source so that they do not depend on how the bytes are opened. The data manager
// binds the source to an open cFile (loose file or zip entry); tests and fuzz targets may bind
// it to memory.
//
// Results are the loader codes: 0 success, 3 bad signature or unrecognised format, 4 decoder
// failure (corrupt data, a size beyond the image size limit below, no memory). On failure the
// image is left empty (no levels). The decoders log their own warnings; name is the full path
// shown in them.
//
// Each decoder reads the header first and refuses a picture wider or taller than the limit
// before it allocates anything for the pixels: a small file can claim a picture of gigabytes.

#include "engine/base/Format.h"
#include "engine/base/String.h"
#include "engine/io/Image.h"

#include <cstddef>

class cImageSource {
public:
    // Copies up to bytes bytes into buffer; answers how many came (fewer only at the end of the
    // data or on a read error, which the source has already reported).
    virtual size_t Read(void* buffer, size_t bytes) = 0;

protected:
    ~cImageSource() = default;
};

// deviceOrder asks for the device's B, G, R, A order (cDataManager::LoadImage's road): the result
// is byte for byte what decoding, cImage::SwapRedBlue and cImage::ExpandToRGBA give, but the
// libraries add the alpha byte (and libjpeg also swaps) inside their own output pass, which
// saves a pass and a second block. Grey images are unchanged.
//
// PNG through libpng: the 8-byte signature first, then the whole image as one level.
int DecodePng(cImageSource& source, const cString& name, cImage& image, bool deviceOrder = false);
// JPEG through libjpeg with a 4,096-byte data source over the byte source; a truncated file ends
// at a substituted end-of-image code.
int DecodeJpeg(cImageSource& source, const cString& name, cImage& image, bool deviceOrder = false);
// PVR version 2, PVRTC 2 or 4 bits per pixel, top level only; missing bytes read as zeros.
int DecodePvr(cImageSource& source, const cString& name, cImage& image);

// The largest picture the decoders take, in pixels: the graphics device's largest texture, which
// the renderer installs when it has a device (a larger picture could never be placed there).
// A side of 0 or less, and a side above cImage::kMaxDecodedSide, count as kMaxDecodedSide,
// which is also the limit until something is installed (tools, tests, no device yet).
void SetImageSizeLimit(int32_t width, int32_t height);
int32_t GetImageWidthLimit();
int32_t GetImageHeightLimit();
// Whether a picture of that size is within the limit (zero sides are the decoders' business).
bool ImageWithinSizeLimit(uint32_t width, uint32_t height);
// The refusal's warning: the file's name, the size its header claims and the limit.
void WarnImageTooLarge(const cString& name, uint32_t width, uint32_t height);

// Quiet unless the log exists (decoders also run before cGame and in tests).
void ImageWarning(const char16_t* sender, const char16_t* format, const FormatArg& a1 = FormatArg::Empty(),
                  const FormatArg& a2 = FormatArg::Empty());
