/*
 * Gives out one screen, made on first use and never destroyed, and takes the status bar's height
 * off the usable frame while the bar shows.
 */
#include "ui/Screen.h"

#include <algorithm>

#include "ui/StatusBar.h"

namespace ui {

Screen& Screen::main() {
    static auto* screen = new Screen();
    return *screen;
}

gfx::Rect Screen::applicationFrame() const {
    gfx::Rect b = bounds();
    if (StatusBar::shared().isHidden()) return b;
    return {0, StatusBar::height, b.width(), b.height() - StatusBar::height};
}

void Screen::setBrightness(double b) {
    brightness_ = std::clamp(b, 0.0, 1.0);
}

}  // namespace ui
