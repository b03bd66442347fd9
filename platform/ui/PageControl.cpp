/*
 * Keeps the page within the page count, draws the dots and turns taps into page steps. Setting the
 * page from code only redraws; a tap that really changes it also sends ValueChanged.
 */
#include "ui/PageControl.h"

#include <algorithm>

namespace ui {

PageControl::PageControl(const gfx::Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(int n) {
    pages_ = std::max(0, n);
    // With no pages the upper bound is held at 0, so the current page is 0 and never -1.
    current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
    updateHidden();
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
    current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
    updateHidden();
}

void PageControl::updateHidden() {
    if (hidesForSinglePage_) setHidden(pages_ <= 1);
}

void PageControl::endTrackingWithTouchWithEvent(const Touch& touch, const Event&) {
    gfx::Point p = touch.locationInView(this);
    if (!bounds().contains(p) || pages_ == 0) return;
    int page = p.x < bounds().midX() ? current_ - 1 : current_ + 1;
    page = std::clamp(page, 0, pages_ - 1);
    // A tap past the first or last page changes nothing and sends no event.
    if (page == current_) return;
    current_ = page;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEvents::ValueChanged);
}

void PageControl::drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
    if (pages_ == 0) return;
    // Dots are 7 wide with gaps of 9, and the last has no gap after it: 3 pages take 39 points.
    double total = pages_ * 16.0 - 9;
    double x = rect.midX() - total / 2;
    for (int i = 0; i < pages_; ++i) {
        canvas.fillEllipse({x + i * 16.0, rect.midY() - 3.5, 7, 7},
                           i == current_ ? gfx::Color::whiteColor() : gfx::Color::white(1, 0.35));
    }
}

}  // namespace ui
