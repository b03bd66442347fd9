/*
 * Builds rotation matrices and uses the one about the vertical axis to swing a view from edge-on
 * to facing the user.
 */
#include "util/FlipTransition.h"

#include <cmath>
#include <numbers>

namespace FlipTransition {

gfx::Transform3D rotationAboutY(double radians) {
    gfx::Transform3D t;
    double c = std::cos(radians), s = std::sin(radians);
    t.m[0][0] = c;
    t.m[0][2] = -s;
    t.m[2][0] = s;
    t.m[2][2] = c;
    return t;
}

gfx::Transform3D rotationAboutZ(double radians) {
    gfx::Transform3D t;
    double c = std::cos(radians), s = std::sin(radians);
    t.m[0][0] = c;
    t.m[0][1] = s;
    t.m[1][0] = -s;
    t.m[1][1] = c;
    return t;
}

void flipFromRight(ui::View& view, double duration) {
    // At minus a quarter turn the cosine is 0, so the view has no visible width. This start is set
    // outside the animation, which leaves just the turn back to be animated.
    view.setTransform3D(rotationAboutY(-std::numbers::pi / 2));
    ui::View::animateWithDuration(duration, [&view] { view.setTransform3D(gfx::Transform3D{}); }, {}, 0,
                                  {.curve = ui::AnimationCurve::EaseInOut});
}

}  // namespace FlipTransition
