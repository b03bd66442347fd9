/*
 * Draws a row of equal-width titled segments and turns touches into a selection. Drawing and hit
 * testing both divide the width by the number of titles, so they must keep the same formula. A
 * touch stores its segment as pressed when it begins; when it ends, the control acts only if the
 * finger is still over that segment. Changes made through the setters only redraw, while a
 * completed tap also sends the event.
 */
#include "ui/SegmentedControl.h"

#include <cmath>

namespace ui {

// The frame is sized from the titles before they are moved into the member, because the base class
// is initialised first. An empty list still gets the width of one segment.
SegmentedControl::SegmentedControl(std::vector<std::string> items)
    : Control(gfx::Rect(0, 0, 60.0 * std::max<size_t>(1, items.size()), 44)), items_(std::move(items)) {}

std::string SegmentedControl::titleForSegmentAtIndex(int index) const {
    if (index < 0 || index >= int(items_.size())) return {};
    return items_[size_t(index)];
}

void SegmentedControl::setTitleForSegmentAtIndex(const std::string& title, int index) {
    if (index < 0 || index >= int(items_.size())) return;
    items_[size_t(index)] = title;
    setNeedsDisplay();
}

// Out-of-range positions are clamped to the ends. The selection follows its title: with segment 1
// selected, an insertion at 0 makes it 2, while -1 stays below every valid index and so stays -1.
void SegmentedControl::insertSegmentWithTitleAtIndexAnimated(const std::string& title, int index, bool) {
    index = std::clamp(index, 0, int(items_.size()));
    items_.insert(items_.begin() + index, title);
    if (selected_ >= index) ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    items_.clear();
    selected_ = noSegment;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    selected_ = index >= 0 && index < int(items_.size()) ? index : noSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTintColor(gfx::Color c) {
    tint_ = c;
    setNeedsDisplay();
}

int SegmentedControl::segmentAtPoint(gfx::Point p) const {
    gfx::Rect b = bounds();
    if (items_.empty() || !b.contains(p)) return noSegment;
    // With three segments over 180 points, x = 130 gives floor(130 / 60) = 2. The clamp below
    // catches a quotient that rounds up to the count at the right edge.
    int i = int(std::floor((p.x - b.x()) / (b.width() / items_.size())));
    return std::clamp(i, 0, int(items_.size()) - 1);
}

bool SegmentedControl::beginTrackingWithTouchWithEvent(const Touch& touch, const Event&) {
    pressed_ = segmentAtPoint(touch.locationInView(this));
    setNeedsDisplay();
    return pressed_ != noSegment;
}

void SegmentedControl::endTrackingWithTouchWithEvent(const Touch& touch, const Event&) {
    int at = segmentAtPoint(touch.locationInView(this));
    // The pressed segment is copied and cleared before the checks, so the highlight goes away even
    // when the touch ends elsewhere and nothing is sent.
    int pressed = pressed_;
    pressed_ = noSegment;
    setNeedsDisplay();
    if (at == noSegment || at != pressed) return;
    if (!momentary_) {
        if (at == selected_) return;
        selected_ = at;
    }
    sendActionsForControlEvents(ControlEvents::ValueChanged);
}

void SegmentedControl::drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
    if (items_.empty()) return;
    double w = rect.width() / items_.size();
    canvas.fillRoundedRect(rect, 5, gfx::Color::white(0.97));
    gfx::Font font = gfx::Font::boldSystemFont(13);
    for (size_t i = 0; i < items_.size(); ++i) {
        gfx::Rect seg{rect.x() + i * w, rect.y(), w, rect.height()};
        bool on = int(i) == selected_ || int(i) == pressed_;
        if (on) canvas.fillRect(seg, tint_);
        if (i > 0) canvas.drawLine({seg.x(), seg.y()}, {seg.x(), seg.maxY()}, gfx::Color::white(0.6), 1);
        canvas.drawTextInRect(std::string_view(items_[i]), {seg.x() + 2, seg.midY() - 9, seg.width() - 4, 18},
                              font, on ? gfx::Color::whiteColor() : gfx::Color::white(0.3),
                              gfx::TextAlignment::Center, gfx::LineBreakMode::TailTruncation, 1);
    }
    canvas.strokeRoundedRect(rect.insetBy(0.5, 0.5), 5, gfx::Color::white(0.55), 1);
}

}  // namespace ui
