/*
 * Encodes an RGBA buffer into PNG bytes held in a string. EncodePngRgba checks the size and owns
 * the libpng structs and row pointers, EncodeRows makes the calls that can jump out on an error,
 * and WriteToString appends the output as libpng hands it over.
 */
#include "tools/databuild/Png.h"

#include <csetjmp>
#include <png.h>

namespace databuild {

namespace {

void WriteToString(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// With a null flush callback libpng would use its own, which expects a FILE pointer.
void FlushNothing(png_structp) {}

// Kept free of C++ objects with destructors: libpng reports errors by longjmp.
bool EncodeRows(png_structp png, png_infop info, int width, int height, png_bytep* rows, std::string* out) {
    // An error in a later libpng call returns here a second time, with a nonzero value.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, out, WriteToString, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool EncodePngRgba(int width, int height, const std::vector<uint8_t>& rgba, std::string& out) {
    out.clear();
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // libpng takes non-const rows but does not change them when writing. With width 2, row 1
        // starts at byte 8.
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * width * 4);
    }
    const bool ok = EncodeRows(png, info, width, height, rows.data(), &out);
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        // An error midway can leave the start of a stream in the string.
        out.clear();
    }
    return ok;
}

} // namespace databuild
