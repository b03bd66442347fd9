/*
 * Builds the fixtures of the widget tests: PNG bytes drawn at scale 1, so that points equal
 * pixels, and a visible key window on the main screen.
 */
#include "tests/util/WidgetTestSupport.h"

#include "gfx/Surface.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace widgettest {

std::string pngBytes(int width, int height) {
    gfx::Surface picture(width, height, 1);
    picture.clear(gfx::Color::rgba(0.2, 0.4, 0.8));
    return picture.pngData();
}

std::shared_ptr<ui::Window> makeWindow() {
    auto window = ui::make<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    return window;
}

}  // namespace widgettest
