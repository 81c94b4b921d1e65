#pragma once
// Reads only a JPEG's frame header, to skip inputs whose size would stall a fuzz run.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>

namespace fuzz {

struct JpegPeek {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

extern "C" inline void JpegPeekError(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<JpegPeek*>(cinfo->err)->jump, 1);
}

extern "C" inline void JpegPeekQuiet(j_common_ptr, int) {}

// Pixels the header declares, or 0 when it cannot be read. Only plain data lives across setjmp.
inline uint64_t JpegPixels(const uint8_t* data, size_t size) {
    static jpeg_decompress_struct cinfo;
    static JpegPeek error;
    static uint64_t pixels;
    pixels = 0;
    if (size == 0) {
        return 0;
    }
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = JpegPeekError;
    error.pub.emit_message = JpegPeekQuiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return pixels;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
        pixels = uint64_t(cinfo.image_width) * cinfo.image_height;
    }
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

} // namespace fuzz
