/*
 * Draws twelve spokes whose brightest one moves round by one at each tick. A repeating timer
 * advances step_ and asks for a redraw, and drawRect() works out the fade of the spokes from step_
 * alone. Starting and stopping control both the timer and whether the view is hidden.
 */
#include "ui/ActivityIndicatorView.h"

#include <cmath>

namespace ui {

namespace {
double sideFor(ActivityIndicatorViewStyle s) {
    return s == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
}
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(gfx::Rect(0, 0, sideFor(style), sideFor(style))), style_(style) {
    setHidden(true);
    setUserInteractionEnabled(false);
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) {
    // The frame keeps its size; sizeThatFits() gives the one for the new style.
    style_ = style;
    setNeedsDisplay();
}

void ActivityIndicatorView::startAnimating() {
    setHidden(false);
    // A second start keeps the running timer.
    if (timer_) return;
    auto self = sharedAs<ActivityIndicatorView>();
    std::weak_ptr<ActivityIndicatorView> weak = self;
    timer_ = fnd::Timer::scheduled(
        1.0 / 12, true,
        [weak](fnd::Timer&) {
            if (auto v = weak.lock()) {
                v->step_ = (v->step_ + 1) % 12;
                v->setNeedsDisplay();
            }
        },
        self);
}

void ActivityIndicatorView::stopAnimating() {
    timer_.reset();
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While animating, the new setting waits for stopAnimating().
    if (!isAnimating()) setHidden(hides);
}

gfx::Size ActivityIndicatorView::sizeThatFits(gfx::Size) const {
    return {sideFor(style_), sideFor(style_)};
}

void ActivityIndicatorView::drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
    gfx::Point c = rect.center();
    double r = std::min(rect.width(), rect.height()) / 2;
    gfx::Color base =
        style_ == ActivityIndicatorViewStyle::Gray ? gfx::Color::grayColor() : gfx::Color::whiteColor();
    double width = style_ == ActivityIndicatorViewStyle::WhiteLarge ? 3.5 : 2;
    for (int i = 0; i < 12; ++i) {
        // Spokes are 30 degrees apart, and the -90 makes spoke 0 point up.
        double angle = (i * 30 - 90) * M_PI / 180;
        // Adding 12 keeps the remainder from going negative. At step 3, spoke 3 has age 0 and full
        // alpha, spoke 2 has age 1 and 12/13, and spoke 4 has age 11 and 2/13, so even the oldest
        // stays faintly visible.
        int age = (step_ - i + 12) % 12;
        gfx::Color color = base.withAlpha(1.0 - age / 13.0);
        gfx::Point a{c.x + std::cos(angle) * r * 0.45, c.y + std::sin(angle) * r * 0.45};
        gfx::Point b{c.x + std::cos(angle) * r * 0.95, c.y + std::sin(angle) * r * 0.95};
        canvas.drawLine(a, b, color, width);
    }
}

}  // namespace ui
