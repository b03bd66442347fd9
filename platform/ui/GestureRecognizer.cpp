/*
 * Turns the touches the window feeds in into gesture states and action calls. The base class keeps
 * the tracked touches and the state, and setState is where actions run, while fail and reset
 * change the state silently. The tap and pan recognisers let the base handler update the tracked
 * touches first and then judge what is left, measuring in window coordinates. Once a recogniser
 * has failed, been cancelled or ended, reset has to run before it can recognise again.
 */
#include "ui/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "foundation/Clock.h"
#include "ui/View.h"

namespace ui {

namespace {

// The mean of the touch positions in window coordinates; no touches give the zero point instead of
// a division by zero.
gfx::Point centroid(const TouchSet& touches) {
    gfx::Point c;
    if (touches.empty()) return c;
    for (auto& t : touches) {
        auto p = t->locationInView(nullptr);
        c.x += p.x;
        c.y += p.y;
    }
    return {c.x / touches.size(), c.y / touches.size()};
}

double distance(gfx::Point a, gfx::Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Shared by tap and pan, and compared strictly: at exactly 10 points a tap has not failed and a
// pan has not begun.
constexpr double kAllowableMovement = 10;

}  // namespace

void GestureRecognizer::addTarget(const std::shared_ptr<const void>& target, Action action) {
    targets_.push_back({true, target, std::move(action)});
}

void GestureRecognizer::addTarget(Action action) {
    targets_.push_back({false, {}, std::move(action)});
}

void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    // A gesture under way is cancelled, so its targets hear of it; one still in Possible sends
    // nothing.
    if (!enabled && hasRecognized()) setState(GestureRecognizerState::Cancelled);
}

gfx::Point GestureRecognizer::locationInView(const View* view) const {
    gfx::Point c = touches_.empty() ? liftLocation_ : centroid(touches_);
    return view ? view->convertPointFromView(c, nullptr) : c;
}

void GestureRecognizer::touchesBeganWithEvent(const TouchSet& touches, const Event&) {
    trackTouches(touches);
}
void GestureRecognizer::touchesMovedWithEvent(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesEndedWithEvent(const TouchSet& touches, const Event&) {
    forgetTouches(touches);
}
void GestureRecognizer::touchesCancelledWithEvent(const TouchSet& touches, const Event&) {
    forgetTouches(touches);
    // Targets that were told of the gesture must hear it was cancelled; otherwise the recogniser
    // fails without an action.
    if (hasRecognized()) {
        setState(GestureRecognizerState::Cancelled);
    } else {
        fail();
    }
}

void GestureRecognizer::reset() {
    state_ = GestureRecognizerState::Possible;
    touches_.clear();
}

void GestureRecognizer::fail() {
    // Failing applies to Possible alone, so a gesture that has already recognised is not undone
    // here.
    if (state_ == GestureRecognizerState::Possible) state_ = GestureRecognizerState::Failed;
}

void GestureRecognizer::setState(GestureRecognizerState state) {
    state_ = state;
    if (state == GestureRecognizerState::Possible || state == GestureRecognizerState::Failed) return;
    // Holds the recogniser alive in case an action drops its last owner while the loop runs.
    auto keep = weak_from_this().lock();
    // A copy, because an action may call addTarget, which can reallocate the vector being walked.
    auto targets = targets_;
    for (auto& t : targets) {
        // An action added without a target has an empty weak pointer, which also reads as expired,
        // hence the flag.
        if (t.hasTarget && t.target.expired()) continue;
        if (t.action) t.action(*this);
    }
}

void GestureRecognizer::trackTouches(const TouchSet& touches) {
    for (auto& t : touches) {
        if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) touches_.push_back(t);
    }
}

void GestureRecognizer::forgetTouches(const TouchSet& touches) {
    // Taken before the touches go. With fingers at x 100 and 200, lifting the first records 150,
    // lifting the second 200.
    if (!touches_.empty()) liftLocation_ = centroid(touches_);
    for (auto& t : touches) touches_.erase(std::remove(touches_.begin(), touches_.end(), t), touches_.end());
}

// Tap

void TapGestureRecognizer::touchesBeganWithEvent(const TouchSet& touches, const Event& event) {
    // Read before the base handler adds the new touches, or it would be false for the first ones
    // too.
    bool first = trackedTouches().empty();
    GestureRecognizer::touchesBeganWithEvent(touches, event);
    if (first) start_ = centroid(trackedTouches());
    // The peak finger count has to be remembered, since no touches are left when the tap is
    // judged.
    maxTouches_ = std::max(maxTouches_, trackedTouches().size());
    if (int(maxTouches_) > touchesRequired_) fail();
}

void TapGestureRecognizer::touchesMovedWithEvent(const TouchSet& touches, const Event&) {
    for (auto& t : touches) {
        if (distance(t->locationInView(nullptr), start_) > kAllowableMovement) {
            fail();
            return;
        }
    }
}

void TapGestureRecognizer::touchesEndedWithEvent(const TouchSet& touches, const Event& event) {
    int taps = 0;
    for (auto& t : touches) taps = std::max(taps, t->tapCount());
    GestureRecognizer::touchesEndedWithEvent(touches, event);
    if (state() != GestureRecognizerState::Possible || !trackedTouches().empty()) return;
    // Too few taps leave the state at Possible: with two required, a lift with tapCount 1 waits
    // and one with tapCount 2 ends. Enough taps with the wrong finger count fail.
    if (int(maxTouches_) == touchesRequired_ && taps >= tapsRequired_) {
        setState(GestureRecognizerState::Ended);
    } else if (taps >= tapsRequired_) {
        fail();
    }
}

void TapGestureRecognizer::touchesCancelledWithEvent(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesCancelledWithEvent(touches, event);
}

void TapGestureRecognizer::reset() {
    GestureRecognizer::reset();
    maxTouches_ = 0;
}

// Pan

gfx::Point PanGestureRecognizer::translationInView(const View* view) const {
    gfx::Point a = start_, b = last_;
    if (view) {
        a = view->convertPointFromView(a, nullptr);
        b = view->convertPointFromView(b, nullptr);
    }
    return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::setTranslation(gfx::Point translation, const View* view) {
    gfx::Point b = view ? view->convertPointFromView(last_, nullptr) : last_;
    // Moves the start so that translationInView returns the given value: with the last x at 120
    // and a translation of 20, the start becomes 100.
    gfx::Point a{b.x - translation.x, b.y - translation.y};
    start_ = view ? view->convertPointToView(a, nullptr) : a;
}

gfx::Point PanGestureRecognizer::velocityInView(const View* view) const {
    if (!view) return velocity_;
    // Velocity is a vector, so the converted origin is subtracted to cancel the view's offset.
    gfx::Point o = view->convertPointFromView({0, 0}, nullptr);
    gfx::Point v = view->convertPointFromView(velocity_, nullptr);
    return {v.x - o.x, v.y - o.y};
}

void PanGestureRecognizer::touchesBeganWithEvent(const TouchSet& touches, const Event& event) {
    bool first = trackedTouches().empty();
    GestureRecognizer::touchesBeganWithEvent(touches, event);
    if (first) {
        start_ = last_ = centroid(trackedTouches());
        lastTime_ = fnd::Clock::current().now();
        velocity_ = {};
    }
}

void PanGestureRecognizer::touchesMovedWithEvent(const TouchSet&, const Event&) {
    gfx::Point p = centroid(trackedTouches());
    double t = fnd::Clock::current().now();
    double dt = t - lastTime_;
    // Two moves at the same clock reading keep the old velocity; 5 points in 0.01 s give 500.
    if (dt > 0) velocity_ = {(p.x - last_.x) / dt, (p.y - last_.y) / dt};
    last_ = p;
    lastTime_ = t;
    if (state() == GestureRecognizerState::Possible) {
        // The start stays put, so the translation at Began already exceeds 10 points.
        if (distance(p, start_) > kAllowableMovement) setState(GestureRecognizerState::Began);
    } else if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
        setState(GestureRecognizerState::Changed);
    }
}

void PanGestureRecognizer::touchesEndedWithEvent(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesEndedWithEvent(touches, event);
    if (!trackedTouches().empty()) return;
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
        setState(GestureRecognizerState::Ended);
    } else {
        fail();
    }
}

void PanGestureRecognizer::touchesCancelledWithEvent(const TouchSet& touches, const Event& event) {
    GestureRecognizer::touchesCancelledWithEvent(touches, event);
}

void PanGestureRecognizer::reset() {
    GestureRecognizer::reset();
    velocity_ = {};
}

}  // namespace ui
