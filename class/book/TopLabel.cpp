/*
 * Shifts the rectangle measured by the base label vertically and draws the text inside it, so
 * measuring and drawing agree.
 */
#include "book/TopLabel.h"

void TopLabel::setVerticalAlignment(int value) {
    verticalAlignment_ = value;
    setNeedsDisplay();
}

gfx::Rect TopLabel::textRectForBoundsLimitedToNumberOfLines(const gfx::Rect& bounds,
                                                            int numberOfLines) const {
    gfx::Rect r = ui::Label::textRectForBoundsLimitedToNumberOfLines(bounds, numberOfLines);
    // Starts from the middle, then lets 0 and 2 override it. Bounds at y 10, height 40, with text
    // 16 high give 22, or 10 for top and 34 for bottom.
    double y = bounds.y() + (bounds.height() - r.height()) / 2;
    if (verticalAlignment_ == 0) y = bounds.y();
    if (verticalAlignment_ == 2) y = bounds.y() + bounds.height() - r.height();
    return {r.x(), y, r.width(), r.height()};
}

void TopLabel::drawTextInRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
    const gfx::Rect placed = textRectForBoundsLimitedToNumberOfLines(rect, numberOfLines());
    ui::Label::drawTextInRect(canvas, {rect.x(), placed.y(), rect.width(), placed.height()});
}
