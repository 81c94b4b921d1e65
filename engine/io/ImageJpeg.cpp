// JPEG decoding through libjpeg (the 62 API) with a data source of our own, so that JPEGs inside
// zip archives read like loose files. libjpeg reports errors by longjmp out of JpegErrorExit:
// everything that lives across the setjmp is plain data in one JpegJob, and the caller frees
// what the job holds on either road.

#include "engine/io/ImageDecode.h"
#include "engine/io/LoadResult.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h: the error codes and ERREXIT.
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

namespace {

const char16_t kSender[] = u"Data Manager";
constexpr size_t kJpegBufferSize = 4096;

struct JpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

struct JpegSource {
    jpeg_source_mgr pub;
    cImageSource* file;
    JOCTET* buffer;
    boolean startOfFile;
};

struct JpegJob {
    cImageSource* source;
    bool deviceOrder;
    bool bgra;
    jpeg_decompress_struct cinfo;
    JpegErrorManager error;
    bool tooLarge;
    uint8_t* pixels;
    size_t bytes;
    JDIMENSION width;
    JDIMENSION height;
    int components;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

} // namespace

extern "C" {

void JpegErrorExit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    auto* error = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    longjmp(error->jump, 1);
}

void JpegInitSource(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    src->startOfFile = TRUE;
}

boolean JpegFillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    size_t count = src->file->Read(src->buffer, kJpegBufferSize);
    if (count == 0) {
        if (src->startOfFile) {
            // An empty file: no data at all.
            return FALSE;
        }
        // A truncated file ends cleanly at an end-of-image code.
        src->buffer[0] = kEndOfImage[0];
        src->buffer[1] = kEndOfImage[1];
        count = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = count;
    src->startOfFile = FALSE;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) {
        return;
    }
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    size_t n = static_cast<size_t>(count);
    while (n > src->pub.bytes_in_buffer) {
        n -= src->pub.bytes_in_buffer;
        size_t got = src->file->Read(src->buffer, kJpegBufferSize);
        if (got == 0) {
            src->buffer[0] = kEndOfImage[0];
            src->buffer[1] = kEndOfImage[1];
            src->pub.next_input_byte = src->buffer;
            src->pub.bytes_in_buffer = 2;
            return;
        }
        src->pub.next_input_byte = src->buffer;
        src->pub.bytes_in_buffer = got;
    }
    src->pub.next_input_byte += n;
    src->pub.bytes_in_buffer -= n;
}

void JpegTermSource(j_decompress_ptr) {}

void JpegSetSource(j_decompress_ptr cinfo, cImageSource* file) {
    if (!cinfo->src) {
        auto* src = static_cast<JpegSource*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                        JPOOL_PERMANENT, sizeof(JpegSource)));
        src->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                      JPOOL_PERMANENT, kJpegBufferSize));
        std::memset(src->buffer, 0, kJpegBufferSize);
        cinfo->src = &src->pub;
    }
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    src->pub.init_source = JpegInitSource;
    src->pub.fill_input_buffer = JpegFillInputBuffer;
    src->pub.skip_input_data = JpegSkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = JpegTermSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    src->file = file;
    src->startOfFile = TRUE;
}

} // extern "C"

namespace {

// Runs libjpeg from creation to the last scanline; false after a library error or a refused
// size. Only plain data lives in this frame.
bool JpegRun(JpegJob* job) {
    j_decompress_ptr cinfo = &job->cinfo;
    cinfo->err = jpeg_std_error(&job->error.pub);
    job->error.pub.error_exit = JpegErrorExit;
    if (setjmp(job->error.jump)) {
        return false;
    }
    jpeg_create_decompress(cinfo);
    JpegSetSource(cinfo, job->source);
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    // Refused on the header's word, before the decompressor allocates its buffers.
    job->width = cinfo->image_width;
    job->height = cinfo->image_height;
    if (!ImageWithinSizeLimit(cinfo->image_width, cinfo->image_height)) {
        job->tooLarge = true;
        return false;
    }
#ifdef JCS_ALPHA_EXTENSIONS
    // The library packs B, G, R, 255 itself, in the same conversion it would do for RGB.
    if (job->deviceOrder && cinfo->out_color_space == JCS_RGB) {
        cinfo->out_color_space = JCS_EXT_BGRA;
        job->bgra = true;
    }
#endif
    jpeg_start_decompress(cinfo);

    job->width = cinfo->output_width;
    job->height = cinfo->output_height;
    job->components = cinfo->output_components;
    const size_t rowBytes = static_cast<size_t>(cinfo->output_components) * cinfo->output_width;
    job->bytes = rowBytes * cinfo->output_height;
    job->pixels = new (std::nothrow) uint8_t[job->bytes ? job->bytes : 1];
    if (!job->pixels) {
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    }
    // Scanlines go straight into the block, top row first.
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row[4];
        JDIMENSION want = cinfo->output_height - cinfo->output_scanline;
        if (want > 4) {
            want = 4;
        }
        for (JDIMENSION i = 0; i < want; ++i) {
            row[i] = job->pixels + rowBytes * (cinfo->output_scanline + i);
        }
        if (jpeg_read_scanlines(cinfo, row, want) == 0) {
            // Only a suspending source stops here, and ours never suspends after the header.
            return false;
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

int FormatOfComponents(int components) {
    switch (components) {
        case 1:
            return kImageGrey;
        case 3:
            return kImageRgb24;
        default:
            return kImageNone;
    }
}

} // namespace

int DecodeJpeg(cImageSource& source, const cString& name, cImage& image, bool deviceOrder) {
    image.Free();
    JpegJob job;
    std::memset(&job, 0, sizeof(job));
    job.source = &source;
    job.deviceOrder = deviceOrder;
    const bool ok = JpegRun(&job);
    // The memory manager exists from the first step of creation on; destroying frees every pool.
    if (job.cinfo.mem) {
        jpeg_destroy_decompress(&job.cinfo);
    }
    std::unique_ptr<uint8_t[]> pixels(job.pixels);
    if (!ok) {
        if (job.tooLarge) {
            WarnImageTooLarge(name, job.width, job.height);
        } else {
            ImageWarning(kSender, u"Internal error in JPEG file: %s", name);
        }
        return LOAD_FAILED;
    }
    const int32_t format = job.bgra ? kImageRgba32 : FormatOfComponents(job.components);
    image.AssignLevel0(format, static_cast<int32_t>(job.width), static_cast<int32_t>(job.height),
                       std::move(pixels), job.bytes);
    if (image.GetLevelCount() != 1) {
        return LOAD_FAILED;
    }
    if (deviceOrder && !job.bgra) {
        // A library without the packing extensions: the same result in two passes.
        image.SwapRedBlue();
        image.ExpandToRGBA();
    }
    return 0;
}
