/*
 * Paints a cover in memory with cairo and returns the encoded PNG bytes, writing no file. The
 * variant fixes a hue, from which the two ends of a vertical gradient are mixed. Frame, band and
 * texts follow in that order, because later painting covers earlier. Pango wraps and measures each
 * text before it is placed, and no state is kept between calls.
 */
#include "CoverArt.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>

namespace sample {
namespace {

struct Rgb {
    double r, g, b;
};

// A hue from the variant, as a darker and a lighter shade.
Rgb shade(uint64_t variant, double lightness) {
    // HSL to RGB with saturation 0.55. The remainder keeps the hue below 360, so the sector stays
    // within the table's six rows. Variant 210 at lightness 0.28 gives c 0.308, x 0.154, m 0.126
    // and sector 3, hence (0.126, 0.28, 0.434).
    const double hue = static_cast<double>(variant % 360);
    const double c = 0.55 * (1 - std::fabs(2 * lightness - 1));
    const double x = c * (1 - std::fabs(std::fmod(hue / 60, 2) - 1));
    const double m = lightness - c / 2;
    const int sector = static_cast<int>(hue / 60);
    const double rgb[6][3] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
    return {rgb[sector][0] + m, rgb[sector][1] + m, rgb[sector][2] + m};
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    // Cairo delivers the PNG in successive pieces, so each is appended; the length is passed
    // because the data holds zero bytes.
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The caller owns the returned layout and must release it with g_object_unref.
PangoLayout* centredLayout(cairo_t* cr, const std::string& text, const char* font, double width) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* description = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

// Draws the text centred across the cover, wrapped within `width`, its block centred on `middle`.
void centredText(cairo_t* cr, const std::string& text, const char* font, double middle, double width) {
    PangoLayout* layout = centredLayout(cr, text, font, width);
    int w = 0;
    int h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    // Pango centres the lines inside the layout's width, so x is the left edge of that box. The
    // height is known only after wrapping: a block 60 high around middle 90 starts at 60.
    cairo_move_to(cr, (kCoverWidth - width) / 2, middle - h / 2.0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

}  // namespace

std::string drawCover(const std::string& title, const std::string& author, const std::string& state,
                      uint64_t variant) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kCoverWidth, kCoverHeight);
    cairo_t* cr = cairo_create(surface);

    const Rgb dark = shade(variant, 0.28);
    const Rgb light = shade(variant, 0.45);
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, 0, 0, kCoverHeight);
    cairo_pattern_add_color_stop_rgb(ground, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(ground, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, ground);
    cairo_paint(cr);
    cairo_pattern_destroy(ground);

    // A thin frame and a band behind the title.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_set_line_width(cr, 2);
    cairo_rectangle(cr, 8, 8, kCoverWidth - 16, kCoverHeight - 16);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    // The band spans y 40 to 140, so its centre is the 90 given as the title's middle.
    cairo_rectangle(cr, 10, 40, kCoverWidth - 20, 100);
    cairo_fill(cr);

    cairo_set_source_rgb(cr, 1, 1, 1);
    centredText(cr, title, "WenQuanYi Micro Hei Bold 26px", 90, kCoverWidth - 28);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_move_to(cr, 40, 158);
    cairo_line_to(cr, kCoverWidth - 40, 158);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    centredText(cr, author + " 著", "WenQuanYi Micro Hei 15px", 176, kCoverWidth - 24);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    centredText(cr, state, "WenQuanYi Micro Hei 12px", 198, kCoverWidth - 24);

    cairo_destroy(cr);
    // Pending drawing must reach the surface before its pixels are encoded.
    cairo_surface_flush(surface);
    std::string png;
    cairo_surface_write_to_png_stream(surface, appendBytes, &png);
    cairo_surface_destroy(surface);
    return png;
}

}  // namespace sample
