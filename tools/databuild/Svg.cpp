/*
 * Reads the pixel size of an SVG document and paints it into an RGBA raster through librsvg and
 * cairo. Each public function parses the text anew into a cSvgDocument, which frees the handle on
 * every return path, so no state passes between calls. Cairo paints premultiplied pixels, and the
 * last step of rendering converts them to straight alpha. Failures return false with a message
 * that starts with the given name.
 */
#include "tools/databuild/Svg.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace databuild {

namespace {

// Owns the handle and the GError of one document.
class cSvgDocument {
public:
    // A failed parse sets error and leaves the handle null, so callers must test Handle() before
    // using it.
    cSvgDocument(const std::string& svg, const std::string& name, std::string& error) {
        GError* gerror = nullptr;
        m_handle =
            rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror);
        if (!m_handle) {
            error = name + ": not an SVG document: " + (gerror ? gerror->message : "no reason given");
        } else {
            // Fixes how physical units convert: 1in is 96 pixels.
            rsvg_handle_set_dpi(m_handle, 96.0);
        }
        if (gerror) {
            g_error_free(gerror);
        }
    }
    ~cSvgDocument() {
        if (m_handle) {
            g_object_unref(m_handle);
        }
    }
    // A copy would release the same handle twice.
    cSvgDocument(const cSvgDocument&) = delete;
    cSvgDocument& operator=(const cSvgDocument&) = delete;

    RsvgHandle* Handle() const { return m_handle; }

private:
    RsvgHandle* m_handle = nullptr;
};

// True when the document holds a text element outside its comments.
bool HasTextElement(const std::string& svg) {
    size_t at = 0;
    while (at < svg.size()) {
        const size_t open = svg.find('<', at);
        if (open == std::string::npos) {
            return false;
        }
        // Comments are skipped whole, so a commented-out text element does not count.
        if (svg.compare(open, 4, "<!--") == 0) {
            const size_t close = svg.find("-->", open + 4);
            if (close == std::string::npos) {
                return false;
            }
            at = close + 3;
            continue;
        }
        // The next character must end the tag name, so "<textPath" does not match.
        if (svg.compare(open, 5, "<text") == 0 &&
            (open + 5 == svg.size() || std::strchr(" \t\r\n>/", svg[open + 5]) != nullptr)) {
            return true;
        }
        at = open + 1;
    }
    return false;
}

} // namespace

bool SvgPixelSize(const std::string& svg, const std::string& name, int& width, int& height,
                  std::string& error) {
    cSvgDocument doc(svg, name, error);
    if (!doc.Handle()) {
        return false;
    }
    double w = 0, h = 0;
    // A size given in percent has no pixel value of its own and fails here.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(doc.Handle(), &w, &h)) {
        error = name + ": the document needs a width and height in pixels";
        return false;
    }
    // Checked before the casts; a size such as 64.5 is refused, not rounded.
    if (w < 1 || h < 1 || w > kMaxTextureSide || h > kMaxTextureSide || w != std::floor(w) ||
        h != std::floor(h)) {
        error =
            name + ": the document's size must be whole pixels from 1 to " + std::to_string(kMaxTextureSide);
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool RenderSvg(const std::string& svg, const std::string& name, int width, int height, cRaster& out,
               std::string& error) {
    if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide) {
        error = name + ": cannot render at " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    // Text would take its shapes from the fonts installed, so the picture could differ between
    // machines.
    if (HasTextElement(svg)) {
        error = name + ": letters must be drawn as outlines (paths), not as <text>";
        return false;
    }
    cSvgDocument doc(svg, name, error);
    if (!doc.Handle()) {
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo returns an error surface instead of null, so it is destroyed here too.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        error =
            name + ": no memory for a " + std::to_string(width) + " x " + std::to_string(height) + " picture";
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    // The document is fitted to this rectangle, so width and height need not equal its own size.
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    GError* gerror = nullptr;
    const bool drawn = rsvg_handle_render_document(doc.Handle(), cr, &viewport, &gerror);
    cairo_destroy(cr);
    if (!drawn) {
        error = name + ": cannot render: " + (gerror ? gerror->message : "no reason given");
        if (gerror) {
            g_error_free(gerror);
        }
        cairo_surface_destroy(surface);
        return false;
    }
    // Pending drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(surface);
    // Cairo keeps premultiplied 0xAARRGGBB words in native byte order.
    out = cRaster(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be padded, so the step between them comes from cairo and not from the width.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t word = 0;
            // Reading a whole native word lets the shifts below work in either byte order.
            std::memcpy(&word, data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
            const uint32_t a = word >> 24;
            uint8_t* px = out.Pixel(x, y);
            px[3] = static_cast<uint8_t>(a);
            // Skips the division by zero below; the colour of a transparent pixel stays as the
            // raster was created.
            if (a == 0) {
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                // The shifts 16, 8 and 0 pick red, green and blue.
                const uint32_t c = (word >> (16 - 8 * k)) & 0xFF;
                // Divides the alpha out, rounded to nearest: c = 64 with a = 128 gives 16384 / 128
                // = 128. The limit holds the result within a byte should c exceed a.
                px[k] = static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
            }
        }
    }
    // The data pointer belongs to the surface, so this must follow the loop.
    cairo_surface_destroy(surface);
    return true;
}

} // namespace databuild
