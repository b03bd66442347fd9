// The flip transitions of View::transitionWithViewDurationOptionsAnimationsCompletion.
#include <numbers>

#include "gfx/Surface.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"
#include "ui/View.h"

namespace ui {

namespace {

// What the view shows now, as a picture of its bounds.
std::shared_ptr<gfx::Image> snapshotOf(View& view) {
    // An empty view gives no picture; the flip then runs without one.
    gfx::Rect b = view.bounds();
    if (b.width() <= 0 || b.height() <= 0) return nullptr;
    gfx::Surface surface(b.width(), b.height(), 2);
    surface.clear(gfx::Color::clear());
    gfx::Point c = view.presentationCenter();
    // The shift brings the view's presentation center to the middle of the picture: with bounds
    // 100 by 50 and a center at (200, 300) the canvas moves by (-150, -275), so the center lands
    // at (50, 25).
    surface.canvas().translate(b.width() / 2 - c.x, b.height() / 2 - c.y);
    view.render(surface.canvas());
    return surface.snapshot();
}

}  // namespace

void View::transitionWithViewDurationOptionsAnimationsCompletion(const std::shared_ptr<View>& view,
                                                                 double duration, ViewTransition transition,
                                                                 const std::function<void()>& animations,
                                                                 std::function<void(bool)> completion) {
    if (!view || transition == ViewTransition::None || duration <= 0 || !areAnimationsEnabled()) {
        if (animations) animations();
        if (completion) completion(true);
        return;
    }
    // Flipping from the right turns the right edge away from the user first.
    double sign = transition == ViewTransition::FlipFromRight ? 1 : -1;
    const double quarter = std::numbers::pi / 2;
    std::shared_ptr<ImageView> before;
    // Taken before the changes run, since afterwards the old look is gone.
    if (auto image = snapshotOf(*view)) {
        before = make<ImageView>(view->bounds());
        before->setImage(image);
        before->setContentMode(ContentMode::ScaleToFill);
    }
    if (animations) animations();
    // Added after the changes so that it lies over any subviews they add and hides the new content
    // during the first half.
    if (before) view->addSubview(before);
    // Read after the changes, so a transform they set is the one the flip ends on.
    gfx::Transform3D rest = view->transform3D();
    std::weak_ptr<View> weak = view;
    animateWithDuration(
        duration / 2, [&] { view->setTransform3D(rotationTransform(sign * quarter, 0, 1, 0)); },
        [weak, before, rest, sign, quarter, duration, completion](bool finished) {
            if (before) before->removeFromSuperview();
            auto v = weak.lock();
            if (!v) return;
            if (!finished) {
                if (completion) completion(false);
                return;
            }
            // The view is edge-on at both +90 and -90 degrees, so the jump between them is not
            // seen and the turn seems to go on in one direction: from the right, 0 to 90, then -90
            // to rest.
            v->setTransform3D(rotationTransform(-sign * quarter, 0, 1, 0));
            animateWithDuration(duration / 2, [&] { v->setTransform3D(rest); }, completion, 0,
                                {.curve = AnimationCurve::EaseOut});
        },
        0, {.curve = AnimationCurve::EaseIn});
}

}  // namespace ui
