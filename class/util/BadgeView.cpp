/*
 * Draws a count as one to four digit images over a stretched background. setBadge stores the
 * number and requests a redraw; drawRect then gets the rectangles from layoutForValue and paints
 * the background first, so the digits lie on top. Zero or less yields no layout and draws nothing.
 */
#include "util/BadgeView.h"

#include <string>

BadgeView::BadgeView(const gfx::Rect& frame) : ui::View(frame) {
    for (int i = 0; i < 10; ++i) nums_[i] = gfx::Image::named("num" + std::to_string(i) + ".png");
    if (auto bg = gfx::Image::named("bander_bg.png"))
        bg_img_ = bg->stretchableImageWithLeftCapWidthTopCapHeight(10, 10)->resizableImageWithCapInsets(
            {10.5, 10.5, 10.5, 10.5}, gfx::ImageResizingMode::Stretch);
    setUserInteractionEnabled(false);
    setBackgroundColor(gfx::Color::clear());
    setOpaque(false);
}

void BadgeView::setBadge(long long value) {
    badgeValue_ = value;
    setNeedsDisplay();
}

std::optional<BadgeView::Layout> BadgeView::layoutForValue(long long value) {
    if (value <= 0) return std::nullopt;
    // Four digits is the widest layout below, so 12345 shows as 9999; badgeValue_ itself stays
    // unclamped.
    if (value > 9999) value = 9999;
    Layout layout;
    std::vector<double> xs;
    if (value < 10) {
        layout.background = {15, 0, 22, 22};
        xs = {20.6};
    } else if (value < 100) {
        layout.background = {10, 0, 28, 22};
        xs = {15, 22};
    } else if (value < 1000) {
        layout.background = {0, 0, 35, 22};
        xs = {5, 12, 19};
    } else {
        layout.background = {0, 0, 42, 22};
        xs = {5, 12, 19, 26};
    }
    std::string digits = std::to_string(value);
    // Each branch gives xs one entry per decimal digit, keeping digits[k] in range: 57 puts 5 at x
    // 15 and 7 at x 22.
    for (size_t k = 0; k < xs.size(); ++k) layout.digits.push_back({digits[k] - '0', {xs[k], 3, 10, 14}});
    return layout;
}

void BadgeView::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    auto layout = layoutForValue(badgeValue_);
    if (!layout) return;
    canvas.drawImage(bg_img_, layout->background);
    for (const auto& [digit, r] : layout->digits) canvas.drawImage(nums_[digit], r);
}
