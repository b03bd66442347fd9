/*
 * Holds a 32-bit premultiplied pixel buffer, either allocated here or supplied by the caller, and
 * a canvas that draws on it at a scale of pixels per point. Drawing goes through the canvas, while
 * clearing, reading back, PNG output and copying work on the pixels directly. Each read of the
 * pixels flushes first, so that drawing still pending in cairo is included.
 */
#include "gfx/Surface.h"

#include <cmath>

namespace gfx {

namespace {

cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Surface::Surface(double widthPoints, double heightPoints, double scale) : scale_(scale > 0 ? scale : 1) {
    // Rounded to the nearest pixel and at least one: 100.3 points at scale 1.5 is 150.45, so 150
    // pixels, and a width of 0 gives 1.
    int w = std::max(1, int(std::lround(widthPoints * scale_)));
    int h = std::max(1, int(std::lround(heightPoints * scale_)));
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface_);
    canvas_ = std::make_unique<Canvas>(cr, scale_);
    cairo_destroy(cr);
}

// Draws straight into the caller's memory without copying it, so pixels must outlive this object.
Surface::Surface(unsigned char* pixels, int pixelWidth, int pixelHeight, int stride, double scale)
    : scale_(scale > 0 ? scale : 1) {
    surface_ =
        cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight, stride);
    cairo_t* cr = cairo_create(surface_);
    canvas_ = std::make_unique<Canvas>(cr, scale_);
    cairo_destroy(cr);
}

Surface::~Surface() {
    // The canvas goes first, while the surface it draws on is still held.
    canvas_.reset();
    cairo_surface_destroy(surface_);
}

int Surface::pixelWidth() const {
    return cairo_image_surface_get_width(surface_);
}

int Surface::pixelHeight() const {
    return cairo_image_surface_get_height(surface_);
}

void Surface::clear(Color color) {
    cairo_t* cr = cairo_create(surface_);
    // Replaces instead of blending, so a translucent or clear colour also erases what was there.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_paint(cr);
    cairo_destroy(cr);
}

Color Surface::pixelAt(int px, int py) const {
    if (px < 0 || py < 0 || px >= pixelWidth() || py >= pixelHeight()) return Color::clear();
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    uint32_t v = *reinterpret_cast<const uint32_t*>(data + size_t(py) * size_t(stride) + size_t(px) * 4);
    double a = ((v >> 24) & 0xFF) / 255.0;
    if (a <= 0) return Color::clear();
    // Undoes the premultiplication: 0x80400000 has alpha 128/255 and red 64/255, which gives red
    // 0.5.
    auto chan = [&](int shift) { return ((v >> shift) & 0xFF) / 255.0 / a; };
    return {std::min(1.0, chan(16)), std::min(1.0, chan(8)), std::min(1.0, chan(0)), a};
}

bool Surface::writePNG(const std::string& path) const {
    cairo_surface_flush(surface_);
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::string Surface::pngData() const {
    std::string out;
    cairo_surface_flush(surface_);
    // A failed write yields an empty string, not the bytes gathered so far.
    if (cairo_surface_write_to_png_stream(surface_, appendPng, &out) != CAIRO_STATUS_SUCCESS) return {};
    return out;
}

std::shared_ptr<Image> Surface::snapshot() const {
    cairo_surface_flush(surface_);
    // The pixels are copied, so later drawing here leaves the image unchanged.
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth(), pixelHeight());
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto image = Image::imageWithSurface(copy, scale_);
    cairo_surface_destroy(copy);
    return image;
}

}  // namespace gfx
