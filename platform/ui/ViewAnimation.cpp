/*
 * Turns a moment on the clock into the in-between value of an animated property.
 * PropertyAnimation::valueAt asks the group for its fraction and blends from and to by it;
 * applyAnimationCurve bends a time fraction into a distance fraction. Nothing here keeps state.
 */
#include "ui/ViewAnimation.h"

#include <algorithm>
#include <cmath>

#include "ui/AnimationGroup.h"

namespace ui {

namespace {

// The y of a cubic Bezier timing curve from (0,0) to (1,1) with control points p1 and p2 at x.
double cubicBezier(double x1, double y1, double x2, double y2, double x) {
    auto bx = [&](double t) { return 3 * (1 - t) * (1 - t) * t * x1 + 3 * (1 - t) * t * t * x2 + t * t * t; };
    auto by = [&](double t) { return 3 * (1 - t) * (1 - t) * t * y1 + 3 * (1 - t) * t * t * y2 + t * t * t; };
    double lo = 0, hi = 1, t = x;
    // The curve is given by its own parameter, not by x, so bisection looks for the t where bx(t)
    // meets x. This relies on bx rising with t, as it does for control points with x between 0 and
    // 1. Forty halvings leave an interval of 2^-40.
    for (int i = 0; i < 40; ++i) {
        t = (lo + hi) / 2;
        if (bx(t) < x) {
            lo = t;
        } else {
            hi = t;
        }
    }
    return by(t);
}

double mix(double a, double b, double f) {
    return a + (b - a) * f;
}

}  // namespace

double applyAnimationCurve(AnimationCurve curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    if (t == 0 || t == 1) return t;
    switch (curve) {
        case AnimationCurve::Linear:
            return t;
        case AnimationCurve::EaseIn:
            return cubicBezier(0.42, 0, 1, 1, t);
        case AnimationCurve::EaseOut:
            return cubicBezier(0, 0, 0.58, 1, t);
        case AnimationCurve::EaseInOut:
            break;
    }
    return cubicBezier(0.42, 0, 0.58, 1, t);
}

AnimatedValue interpolateAnimatedValue(const AnimatedValue& from, const AnimatedValue& to, double f) {
    // Different kinds of value cannot be blended: from holds until f reaches 1, then to takes
    // over.
    if (from.index() != to.index()) return f < 1 ? from : to;
    if (auto* a = std::get_if<gfx::Point>(&from)) {
        auto& b = std::get<gfx::Point>(to);
        return gfx::Point{mix(a->x, b.x, f), mix(a->y, b.y, f)};
    }
    if (auto* a = std::get_if<gfx::Rect>(&from)) {
        auto& b = std::get<gfx::Rect>(to);
        return gfx::Rect(mix(a->x(), b.x(), f), mix(a->y(), b.y(), f), mix(a->width(), b.width(), f),
                         mix(a->height(), b.height(), f));
    }
    if (auto* a = std::get_if<double>(&from)) return mix(*a, std::get<double>(to), f);
    if (auto* a = std::get_if<gfx::Transform3D>(&from)) {
        auto& b = std::get<gfx::Transform3D>(to);
        gfx::Transform3D r;
        // Elements are blended one by one, so a half turn does not rotate: an element going from 1
        // to -1 is 0 at f = 0.5, flat midway.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) r.m[i][j] = mix(a->m[i][j], b.m[i][j], f);
        return r;
    }
    auto& a = std::get<gfx::Color>(from);
    auto& b = std::get<gfx::Color>(to);
    return gfx::Color{mix(a.r, b.r, f), mix(a.g, b.g, f), mix(a.b, b.b, f), mix(a.a, b.a, f)};
}

AnimatedValue PropertyAnimation::valueAt(double now) const {
    if (!group) return to;
    return interpolateAnimatedValue(from, to, group->fractionAt(now));
}

}  // namespace ui
