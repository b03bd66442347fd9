/*
 * Redraws a picture at a given size by painting it over the whole of a fresh Cairo bitmap and
 * wrapping that bitmap as a new image; the source image is only read.
 */
#include <cairo.h>

#include <cmath>

#include "gfx/Canvas.h"
#include "util/UIImage+scaleToSize.h"

std::shared_ptr<gfx::Image> scaleToSize(const std::shared_ptr<gfx::Image>& image, gfx::Size size) {
    if (!image) return nullptr;
    // Rounds to the nearest pixel: 10.5 gives 11, while 0.4 gives 0 and is refused below.
    int w = static_cast<int>(std::lround(size.width));
    int h = static_cast<int>(std::lround(size.height));
    if (w <= 0 || h <= 0) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // Cairo returns an error surface rather than null, so it is released here too.
        cairo_surface_destroy(surface);
        return nullptr;
    }
    {
        cairo_t* cr = cairo_create(surface);
        gfx::Canvas canvas(cr, 1);
        // Drops only this function's reference; drawing afterwards relies on the canvas holding
        // its own.
        cairo_destroy(cr);
        canvas.drawImage(image, {0, 0, double(w), double(h)});
    }
    cairo_surface_flush(surface);
    auto scaled = gfx::Image::imageWithSurface(surface, 1);
    cairo_surface_destroy(surface);
    return scaled;
}
