#pragma once
// The values behind view animations: which properties animate, their interpolation and timing curves.
// Views keep one running animation per property; the presentation value is computed from the clock.
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "gfx/Color.h"
#include "gfx/Geometry.h"

namespace ui {

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

struct AnimationOptions {
    AnimationCurve curve = AnimationCurve::EaseInOut;
    // Start from what is on screen instead of the model value when a running animation is replaced.
    bool beginFromCurrentState = false;
    // Let the animated views take touches while they move (off by default, as on the phone).
    bool allowUserInteraction = false;
};

// The transitions of View::transitionWithViewDurationOptionsAnimationsCompletion.
enum class ViewTransition { None, FlipFromLeft, FlipFromRight };

enum class AnimatedProperty { Center, Bounds, Alpha, Transform, BackgroundColor };

using AnimatedValue = std::variant<gfx::Point, gfx::Rect, double, gfx::Transform3D, gfx::Color>;

// The fraction of the way travelled at fraction t of the time under a curve.
double applyAnimationCurve(AnimationCurve curve, double t);
AnimatedValue interpolateAnimatedValue(const AnimatedValue& from, const AnimatedValue& to, double fraction);

class AnimationGroup;

// One property in flight: from and to; its timing is the group's (fixed when the block is committed).
struct PropertyAnimation {
    AnimatedValue from;
    AnimatedValue to;
    std::shared_ptr<AnimationGroup> group;

    AnimatedValue valueAt(double now) const;
};

}  // namespace ui
