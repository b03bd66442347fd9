#include "WidgetTestSupport.h"

#include <cairo.h>

#include "ui/Screen.h"
#include "ui/Window.h"

namespace widgettest {

std::string pngBytes(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string out;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    cairo_surface_destroy(surface);
    return out;
}

std::shared_ptr<ui::Window> makeWindow() {
    auto window = ui::make<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    return window;
}

}  // namespace widgettest
