#pragma once
// The keyboard's frame as the keyboard notifications carry it: the framework's rectangle text
// "{{x, y}, {w, h}}" (numbers may be negative or fractional; spaces around them are optional).
#include <optional>
#include <string_view>

#include "gfx/Geometry.h"

namespace ui {

// The rectangle written in the text, or nothing when the text is not such a rectangle (the framework
// would give a zero rectangle; screens that read a height treat nothing as no keyboard).
std::optional<gfx::Rect> rectFromString(std::string_view text);

}  // namespace ui
