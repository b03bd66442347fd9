#pragma once
// An offscreen ARGB image of width x height points at a scale (2 by default), with a canvas over it,
// PNG output and pixel reading for the headless host and for tests; or the same over pixels held by
// someone else (a window's framebuffer), drawn into in place.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/Canvas.h"
#include "gfx/Color.h"
#include "gfx/Image.h"

namespace gfx {

class Surface {
public:
    Surface(double widthPoints, double heightPoints, double scale = 2);
    // Over pixelWidth x pixelHeight pixels of 32 bits (0xAARRGGBB in the machine's byte order), rows
    // stride bytes apart (a multiple of 4, at least 4 x pixelWidth), owned by the caller and kept alive
    // and in place for as long as this surface is.
    Surface(unsigned char* pixels, int pixelWidth, int pixelHeight, int stride, double scale);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    Canvas& canvas() { return *canvas_; }
    cairo_surface_t* cairoSurface() const { return surface_; }
    double scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;

    // Fills every pixel, ignoring transform and clip.
    void clear(Color color);
    // The pixel at device coordinates, un-premultiplied; transparent outside the image.
    Color pixelAt(int px, int py) const;
    // The pixel under a point (its top-left device pixel).
    Color colorAtPoint(double x, double y) const { return pixelAt(int(x * scale_), int(y * scale_)); }

    bool writePNG(const std::string& path) const;
    std::string pngData() const;
    // A copy of the current pixels as an image of the same scale.
    std::shared_ptr<Image> snapshot() const;

private:
    cairo_surface_t* surface_ = nullptr;
    double scale_ = 2;
    std::unique_ptr<Canvas> canvas_;
};

}  // namespace gfx
