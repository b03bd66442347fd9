/*
 * Maps a value range onto the travel of a thumb along a track, and back again. Position and value
 * are converted by two inverse formulas that both use the track width less the thumb width, so a
 * change to one needs the same change in the other. A drag runs from the grab test through
 * repeated value updates to the final event, with the grab offset and the changed flag carrying
 * its state.
 */
#include "ui/Slider.h"

#include <algorithm>

namespace ui {

Slider::Slider(const gfx::Rect& frame) : Control(frame) {}

void Slider::setValueAnimated(double value, bool) {
    // The bounds are sorted because std::clamp needs low <= high, and minimum and maximum are set
    // one at a time. Setting minimum 5 while the maximum is still 1 moves a value of 0 to 1;
    // setting the maximum to 10 then moves it to 5. Set the range before the value.
    value_ = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
    setNeedsDisplay();
}

void Slider::setMinimumValue(double v) {
    min_ = v;
    setValue(value_);
}

void Slider::setMaximumValue(double v) {
    max_ = v;
    setValue(value_);
}

void Slider::setMinimumTrackImageForState(std::shared_ptr<gfx::Image> image, ControlState) {
    minTrack_ = std::move(image);
    setNeedsDisplay();
}
void Slider::setMaximumTrackImageForState(std::shared_ptr<gfx::Image> image, ControlState) {
    maxTrack_ = std::move(image);
    setNeedsDisplay();
}
void Slider::setThumbImageForState(std::shared_ptr<gfx::Image> image, ControlState) {
    thumb_ = std::move(image);
    setNeedsDisplay();
}

gfx::Size Slider::thumbSize() const {
    return thumb_ ? thumb_->size() : gfx::Size{23, 23};
}

gfx::Rect Slider::trackRectForBounds(const gfx::Rect& b) const {
    double h = minTrack_ ? minTrack_->size().height : 9;
    return {b.x(), b.midY() - h / 2, b.width(), h};
}

gfx::Rect Slider::thumbRectForBounds(const gfx::Rect& b, const gfx::Rect& track, double value) const {
    gfx::Size s = thumbSize();
    double span = max_ - min_;
    // An empty range puts the thumb at the left end instead of dividing by zero.
    double f = span == 0 ? 0 : (value - min_) / span;
    double x = track.x() + f * (track.width() - s.width);
    return {x, b.midY() - s.height / 2, s.width, s.height};
}

// Takes the thumb's left edge, not the finger. With a track 223 wide and a thumb 23 wide there are
// 200 points of travel, so an edge 50 points in gives a quarter of the range. Without any travel
// the result is the minimum.
double Slider::valueAt(double thumbX) const {
    gfx::Rect track = trackRectForBounds(bounds());
    double room = track.width() - thumbSize().width;
    double f = room <= 0 ? 0 : std::clamp((thumbX - track.x()) / room, 0.0, 1.0);
    return min_ + f * (max_ - min_);
}

bool Slider::beginTrackingWithTouchWithEvent(const Touch& touch, const Event&) {
    gfx::Point p = touch.locationInView(this);
    gfx::Rect thumb = thumbRectForBounds(bounds(), trackRectForBounds(bounds()), value_);
    changedWhileTracking_ = false;
    if (!thumb.insetBy(-10, -10).contains(p)) return false;
    // Remembers where on the thumb the finger landed, so that the thumb does not jump to the
    // finger on the first move.
    grabOffset_ = p.x - thumb.x();
    return true;
}

bool Slider::continueTrackingWithTouchWithEvent(const Touch& touch, const Event&) {
    double v = valueAt(touch.locationInView(this).x - grabOffset_);
    // Dragging past either end yields the same clamped value again, so no repeated events are sent
    // there.
    if (v != value_) {
        setValue(v);
        changedWhileTracking_ = true;
        if (continuous_) sendActionsForControlEvents(ControlEvents::ValueChanged);
    }
    return true;
}

void Slider::endTrackingWithTouchWithEvent(const Touch&, const Event&) {
    if (!continuous_ && changedWhileTracking_) sendActionsForControlEvents(ControlEvents::ValueChanged);
    changedWhileTracking_ = false;
}

void Slider::drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
    gfx::Rect track = trackRectForBounds(rect);
    gfx::Rect thumb = thumbRectForBounds(rect, track, value_);
    double split = thumb.midX();
    gfx::Rect left{track.x(), track.y(), split - track.x(), track.height()};
    gfx::Rect right{split, track.y(), track.maxX() - split, track.height()};
    if (minTrack_) {
        canvas.drawImage(minTrack_, left);
    } else {
        canvas.fillRoundedRect(left, track.height() / 2, gfx::Color::rgba(0.2, 0.45, 0.9));
    }
    if (maxTrack_) {
        canvas.drawImage(maxTrack_, right);
    } else {
        canvas.fillRoundedRect(right, track.height() / 2, gfx::Color::white(0.9));
    }
    if (thumb_) {
        canvas.drawImage(thumb_, thumb);
    } else {
        canvas.fillEllipse(thumb, gfx::Color::whiteColor());
        canvas.strokeRoundedRect(thumb, thumb.width() / 2, gfx::Color::white(0.6), 1);
    }
}

}  // namespace ui
