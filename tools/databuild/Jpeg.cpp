/*
 * Turns an opaque raster into JPEG bytes held in a string. EncodeJpeg checks its arguments, packs
 * the pixels into tight RGB rows and hands them to Compress, which drives libjpeg with a memory
 * destination. A libjpeg error runs OnError, which stores the text in ErrorTrap and jumps back
 * into Compress, so EncodeJpeg sees a plain false and cleans up in one place.
 */
#include "tools/databuild/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace databuild {

namespace {

// base must stay the first member: libjpeg holds only its address, and OnError casts that back to
// the whole struct.
struct ErrorTrap {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    info->err->format_message(info, trap->message);
    // error_exit must not return, or libjpeg would carry on after a fatal error; setjmp in
    // Compress now yields 1.
    std::longjmp(trap->jump, 1);
}

void OnMessage(j_common_ptr) {}

// Kept free of C++ objects with destructors: libjpeg reports errors by longjmp.
bool Compress(jpeg_compress_struct* cinfo, ErrorTrap* trap, const unsigned char* rgb, int width, int height,
              int quality, unsigned char** buffer, unsigned long* size) {
    if (setjmp(trap->jump)) {
        return false;
    }
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, buffer, size);
    cinfo->image_width = static_cast<JDIMENSION>(width);
    cinfo->image_height = static_cast<JDIMENSION>(height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    cinfo->optimize_coding = TRUE;
    // Smooth gradients and thin lines of UI art band and bleed with halved chroma.
    if (quality >= 90) {
        // Component 0 is luma: the default factors of 2 halve the chroma, while 1 keeps it at full
        // size.
        cinfo->comp_info[0].h_samp_factor = 1;
        cinfo->comp_info[0].v_samp_factor = 1;
    }
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(cinfo->next_scanline) * width * 3);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

bool EncodeJpeg(const cRaster& picture, int quality, std::string& out, std::string& error) {
    out.clear();
    if (picture.width <= 0 || picture.height <= 0 || quality < 1 || quality > 100) {
        error = "JPEG needs a picture and a quality from 1 to 100";
        return false;
    }
    std::vector<unsigned char> rgb(static_cast<size_t>(picture.width) * picture.height * 3);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* px = picture.Pixel(x, y);
            if (px[3] != 255) {
                error = "not opaque at pixel " + std::to_string(x) + ", " + std::to_string(y) +
                        " (JPEG keeps no alpha)";
                return false;
            }
            // Three bytes a pixel and no row padding: at width 10, pixel (2, 1) starts at (10 + 2)
            // * 3 = 36.
            unsigned char* dst = &rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
            dst[0] = px[0];
            dst[1] = px[1];
            dst[2] = px[2];
        }
    }
    jpeg_compress_struct cinfo{};
    ErrorTrap trap{};
    cinfo.err = jpeg_std_error(&trap.base);
    trap.base.error_exit = OnError;
    trap.base.output_message = OnMessage;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok =
        Compress(&cinfo, &trap, rgb.data(), picture.width, picture.height, quality, &buffer, &size);
    // Needed after a failure too, since the jump skips jpeg_finish_compress and leaves the
    // library's memory allocated.
    jpeg_destroy_compress(&cinfo);
    if (ok && buffer) {
        out.assign(reinterpret_cast<const char*>(buffer), size);
    } else {
        error = std::string("JPEG encoding failed: ") + trap.message;
    }
    std::free(buffer);
    return ok;
}

} // namespace databuild
