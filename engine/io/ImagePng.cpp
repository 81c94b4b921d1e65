// PNG decoding through libpng 1.6. libpng reports errors by longjmp, so everything that lives
// across the setjmp is plain data in one PngJob; no object with a destructor is alive in the
// frames that a longjmp can skip, and the caller frees what the job holds on either road.

#include "engine/io/ImageDecode.h"
#include "engine/io/LoadResult.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

const char16_t kSender[] = u"Data Manager";

struct PngJob {
    cImageSource* source;
    bool deviceOrder;
    png_structp png;
    png_infop info;
    uint8_t* pixels;
    png_bytep* rows;
    size_t bytes;
    png_uint_32 width;
    png_uint_32 height;
    int colourType;
    bool tooLarge;
    bool swapped; // the rows came out in B, G, R, A already
    char message[128];
};

extern "C" void PngError(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof(job->message), "%s", message ? message : "");
    png_longjmp(png, 1);
}

extern "C" void PngWarning(png_structp, png_const_charp) {
    // Ancillary-chunk trouble is not worth a log line per image.
}

} // namespace

// The read function libpng calls: exactly the requested bytes, else the image is corrupt.
extern "C" void PngReadCallback(png_structp png, png_bytep data, size_t length) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (job->source->Read(data, length) != length) {
        png_error(png, "unexpected end of data");
    }
}

namespace {

// A chunk's length is read before its data and the chunk is allocated whole: a file of a few
// hundred bytes that claims a 2 GB text chunk made libpng ask for 2 GB (the library's own chunk
// limit does not reach its text chunks). Nothing libpng needs for an image we accept comes near
// this (its rows are at most 16,384 pixels of 8 bytes; the image itself is ours); a refused
// allocation is a failed chunk or a failed image, as libpng handles any failed allocation.
constexpr png_alloc_size_t kLibpngAllocationMax = png_alloc_size_t{16} << 20;
constexpr png_uint_32 kChunkCacheMax = 1000; // ancillary chunks kept at most, libpng's own advice

extern "C" png_voidp PngAllocate(png_structp, png_alloc_size_t size) {
    return size <= kLibpngAllocationMax ? std::malloc(size) : nullptr;
}

extern "C" void PngFree(png_structp, png_voidp pointer) {
    std::free(pointer);
}

// Runs libpng from the header to the end of the image; false after a libpng error or a refused
// size. Only plain data lives in this frame.
bool PngRun(PngJob* job) {
    if (setjmp(png_jmpbuf(job->png))) {
        return false;
    }
    png_structp png = job->png;
    png_infop info = job->info;
    png_set_read_fn(png, job, PngReadCallback);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
    // Refused on the header's word, before libpng or we allocate anything for the rows.
    job->width = width;
    job->height = height;
    if (!ImageWithinSizeLimit(width, height)) {
        job->tooLarge = true;
        return false;
    }

    png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE && depth <= 8) {
        png_set_palette_to_rgb(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    png_fixed_point stored = 0;
    double fileGamma = 0.45455;
    if (png_get_gAMA_fixed(png, info, &stored) && stored > 0) {
        fileGamma = stored * 0.00001;
    }
    png_set_gamma(png, 2.2, fileGamma);
    // The alpha byte is added inside libpng's row pass; the red/blue swap is left to
    // cImage::SwapRedBlue, whose word-wide loop costs far less than libpng's byte-wise one.
    if (job->deviceOrder && (colourType & PNG_COLOR_MASK_COLOR) != 0) {
        const bool alpha =
            (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
        if (!alpha) {
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        }
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    job->width = png_get_image_width(png, info);
    job->height = png_get_image_height(png, info);
    job->colourType = png_get_color_type(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    job->bytes = rowBytes * job->height;
    job->pixels = new (std::nothrow) uint8_t[job->bytes ? job->bytes : 1];
    job->rows = new (std::nothrow) png_bytep[job->height];
    if (!job->pixels || !job->rows) {
        png_error(png, "out of memory");
    }
    for (png_uint_32 y = 0; y < job->height; ++y) {
        job->rows[y] = job->pixels + rowBytes * y;
    }
    const bool fourBytes = rowBytes == static_cast<size_t>(job->width) * 4;
    if (job->deviceOrder && passes == 1 && (job->colourType & PNG_COLOR_MASK_COLOR) != 0 && fourBytes) {
        // A band of rows is swapped while it is still in the caches, not in a pass over the
        // whole block afterwards; an interlaced image has its rows whole only after the last pass.
        constexpr png_uint_32 kBand = 16;
        for (png_uint_32 y = 0; y < job->height; y += kBand) {
            const png_uint_32 n = job->height - y < kBand ? job->height - y : kBand;
            png_read_rows(png, job->rows + y, nullptr, n);
            cImage::SwapRedBlue32(job->rows[y], static_cast<size_t>(job->width) * n);
        }
        job->swapped = true;
    } else {
        png_read_image(png, job->rows);
    }
    png_read_end(png, nullptr);
    return true;
}

int FormatOfColourType(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY:
            return kImageGrey;
        case PNG_COLOR_TYPE_RGB:
            return kImageRgb24;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return kImageGreyAlpha;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return kImageRgba32;
        default:
            return kImageNone;
    }
}

} // namespace

int DecodePng(cImageSource& source, const cString& name, cImage& image, bool deviceOrder) {
    image.Free();
    png_byte signature[8] = {};
    if (source.Read(signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        ImageWarning(kSender, u"Invalid PNG format: Unknown signature in file %s", name);
        return LOAD_BAD_DATA;
    }

    PngJob job;
    std::memset(&job, 0, sizeof(job));
    job.source = &source;
    job.deviceOrder = deviceOrder;
    job.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &job, PngError, PngWarning, nullptr,
                                       PngAllocate, PngFree);
    if (!job.png) {
        ImageWarning(kSender, u"Create 'png_struct' - failed");
        return LOAD_FAILED;
    }
    png_set_chunk_cache_max(job.png, kChunkCacheMax);
    job.info = png_create_info_struct(job.png);
    if (!job.info) {
        png_destroy_read_struct(&job.png, nullptr, nullptr);
        ImageWarning(kSender, u"Create 'png_info' - failed");
        return LOAD_FAILED;
    }

    const bool ok = PngRun(&job);
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    delete[] job.rows;
    std::unique_ptr<uint8_t[]> pixels(job.pixels);
    if (!ok) {
        if (job.tooLarge) {
            WarnImageTooLarge(name, job.width, job.height);
        } else {
            cString reason = cString::FromUtf8(job.message);
            ImageWarning(kSender, u"Internal error in PNG file: %s (%s)", name, reason);
        }
        return LOAD_FAILED;
    }
    image.AssignLevel0(FormatOfColourType(job.colourType), static_cast<int32_t>(job.width),
                       static_cast<int32_t>(job.height), std::move(pixels), job.bytes);
    // The block always covers the format's size; anything else would be a library surprise.
    if (image.GetLevelCount() != 1) {
        return LOAD_FAILED;
    }
    if (deviceOrder && !job.swapped) {
        image.SwapRedBlue();
    }
    return 0;
}
