/*
 * Encodes small images in memory with libpng and libjpeg, so that tests need no image files on
 * disk. The shorthand overloads only fill a spec and pass it to the spec overload, which does the
 * encoding and returns the bytes. PNG output grows through a write callback, while JPEG output
 * lands in a buffer that libjpeg allocates.
 */
#include "tests/support/ImageFixtures.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// libpng calls this for each piece of output, in file order; the io pointer is the Bytes that
// MakePng gave to png_set_write_fn.
void PngWriteToVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

} // namespace

Bytes MakePng(const PngSpec& s) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng error jumps back here: the test is marked as failed and the caller gets empty
    // bytes.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the fixture";
        return {};
    }
    png_set_write_fn(png, &out, PngWriteToVector, nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.depth, s.colourType,
                 s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty()) {
        png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    }
    if (!s.trns.empty()) {
        png_set_tRNS(png, info, s.trns.data(), static_cast<int>(s.trns.size()), nullptr);
    }
    // 0 is a valid key (black), so only a negative value means no key.
    if (s.trnsGrey >= 0) {
        png_color_16 key{};
        key.gray = static_cast<png_uint_16>(s.trnsGrey);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (s.gamma > 0) {
        png_set_gAMA(png, info, s.gamma);
    }
    png_write_info(png, info);
    // Asked of libpng because samples below 8 bits are packed: 10 grey pixels at depth 1 take 2
    // bytes.
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(static_cast<size_t>(s.height));
    Bytes pixels = s.pixels;
    // Short pixel data is padded with zeros and longer data cut, so the row pointers stay inside
    // the buffer.
    pixels.resize(rowBytes * static_cast<size_t>(s.height));
    for (int y = 0; y < s.height; ++y) {
        rows[static_cast<size_t>(y)] = pixels.data() + rowBytes * static_cast<size_t>(y);
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes MakePng(int width, int height, int colourType, const Bytes& pixels,
              const std::vector<png_color>& palette, const Bytes& trns, int depth, bool interlace) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colourType = colourType;
    spec.depth = depth;
    spec.pixels = pixels;
    spec.palette = palette;
    spec.trns = trns;
    spec.interlace = interlace;
    return MakePng(spec);
}

Bytes MakeJpeg(const JpegSpec& s) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and may replace it as the output grows, so buffer and size are
    // final only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(s.width);
    cinfo.image_height = static_cast<JDIMENSION>(s.height);
    cinfo.input_components = s.components;
    cinfo.in_color_space = s.space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Extra markers must go between jpeg_start_compress and the first scanline.
    if (s.appBytes > 0) {
        Bytes marker(s.appBytes, 0x5A);
        jpeg_write_marker(&cinfo, JPEG_APP0 + 9, marker.data(), static_cast<unsigned>(marker.size()));
    }
    Bytes pixels = s.pixels;
    const size_t rowBytes = static_cast<size_t>(s.width) * static_cast<size_t>(s.components);
    if (pixels.empty()) {
        pixels.resize(rowBytes * static_cast<size_t>(s.height));
        for (size_t i = 0; i < pixels.size(); ++i) {
            // Each component of a pixel gets the pixel's index modulo 251: with 3 components,
            // bytes 0 to 2 are 0, bytes 3 to 5 are 1, and pixel 251 is 0 again.
            pixels[i] = static_cast<uint8_t>((i / static_cast<size_t>(s.components)) % 251);
        }
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = pixels.data() + rowBytes * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes MakeJpeg(int width, int height, int components, const Bytes& pixels) {
    JpegSpec spec;
    spec.width = width;
    spec.height = height;
    spec.components = components;
    spec.space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    spec.pixels = pixels;
    // Filled with zeros, so empty pixels give a black image here and not the spec overload's
    // gradient.
    if (spec.pixels.empty())
        spec.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) *
                           static_cast<size_t>(components));
    return MakeJpeg(spec);
}

bool WriteBytes(const char* path, const Bytes& bytes) {
    return WriteFileBytes(path, bytes);
}
