#pragma once
// The flip-from-right a loaded picture comes in with: the view shows its new content at once, turned
// edge-on about its vertical axis, and turns to face the user over the duration.
#include "gfx/Geometry.h"
#include "ui/View.h"

namespace FlipTransition {

// A turn about the vertical axis.
gfx::Transform3D rotationAboutY(double radians);
// A turn about the axis facing the user.
gfx::Transform3D rotationAboutZ(double radians);
void flipFromRight(ui::View& view, double duration);

}  // namespace FlipTransition
