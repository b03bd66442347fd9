#pragma once
// Small helpers shared by the widget tests: PNG bytes of a given size, a window on the headless host.
#include <memory>
#include <string>

#include "gfx/Geometry.h"

namespace ui {
class Window;
}

namespace widgettest {

// A PNG picture of width x height pixels in one colour.
std::string pngBytes(int width, int height);
// A key window the size of the screen.
std::shared_ptr<ui::Window> makeWindow();

}  // namespace widgettest
