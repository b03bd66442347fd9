#pragma once
// The image category operation: a copy of an image drawn into a new bitmap of a size (scale 1).
#include <memory>

#include "gfx/Geometry.h"
#include "gfx/Image.h"

// nullptr for a missing image or an empty size.
std::shared_ptr<gfx::Image> scaleToSize(const std::shared_ptr<gfx::Image>& image, gfx::Size size);
