/*
 * A two-state control of fixed size that flips when a touch ends on it or near it. Setting the
 * state from code only redraws; the touch path sets the state first and then sends the event, so a
 * handler reads the new value.
 */
#include "ui/Switch.h"

namespace ui {

namespace {
constexpr double kWidth = 79, kHeight = 27;
}

// The fixed size is applied here as well, because a virtual call made during base construction
// would not reach the override below.
Switch::Switch(const gfx::Rect& frame) : Control(gfx::Rect(frame.x(), frame.y(), kWidth, kHeight)) {}

void Switch::setFrame(const gfx::Rect& frame) {
    Control::setFrame({frame.x(), frame.y(), kWidth, kHeight});
}

void Switch::setOnAnimated(bool on, bool) {
    on_ = on;
    setNeedsDisplay();
}

void Switch::setOnTintColor(gfx::Color c) {
    onTint_ = c;
    setNeedsDisplay();
}

void Switch::endTrackingWithTouchWithEvent(const Touch& touch, const Event&) {
    // The negative inset widens the target by 70 points on each side, so a finger that slid off a
    // little still toggles.
    if (!bounds().insetBy(-70, -70).contains(touch.locationInView(this))) return;
    setOn(!on_);
    sendActionsForControlEvents(ControlEvents::ValueChanged);
}

void Switch::drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
    double r = rect.height() / 2;
    canvas.fillRoundedRect(rect, r, on_ ? onTint_ : gfx::Color::white(0.93));
    canvas.strokeRoundedRect(rect.insetBy(0.5, 0.5), r, gfx::Color::white(0.6), 1);
    // In a rectangle 79 by 27 at x = 0, the knob starts at 52 when on and at 0 when off.
    gfx::Rect knob{on_ ? rect.maxX() - rect.height() : rect.x(), rect.y(), rect.height(), rect.height()};
    canvas.fillEllipse(knob.insetBy(1, 1), gfx::Color::whiteColor());
    canvas.strokeRoundedRect(knob.insetBy(1, 1), r - 1, gfx::Color::white(0.6), 1);
    gfx::Font font = gfx::Font::boldSystemFont(15);
    if (on_) {
        canvas.drawString(std::string_view("ON"), {rect.x() + 14, rect.y() + 5}, font,
                          gfx::Color::whiteColor());
    } else {
        canvas.drawString(std::string_view("OFF"), {rect.maxX() - 44, rect.y() + 5}, font,
                          gfx::Color::grayColor());
    }
}

}  // namespace ui
