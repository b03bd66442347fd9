/*
 * Measures and draws the label's text. Each setter goes through one helper that stores the value
 * and asks for a redraw when it differs. Drawing first picks a font, shrunk if allowed, then
 * measures the text to find its height, then centres that height in the rectangle. The sizing
 * method measures with the full font instead, so the size it reports does not depend on the
 * label's current width.
 */
#include "ui/Label.h"

#include <algorithm>
#include <cmath>

#include "gfx/TextMeasurer.h"

namespace ui {

Label::Label(const gfx::Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setBackgroundColor(gfx::Color::whiteColor());
}

// Redrawn only when what it shows changes: a button sets its title's label on every frame.
template <class T, class V>
void Label::show(T& member, V&& value) {
    if (member == value) return;
    member = std::forward<V>(value);
    setNeedsDisplay();
}

void Label::setText(std::string text) {
    show(text_, std::move(text));
}
void Label::setFont(const gfx::Font& font) {
    show(font_, font);
}
void Label::setTextColor(gfx::Color c) {
    show(textColor_, c);
}
void Label::setHighlightedTextColor(gfx::Color c) {
    show(highlightedTextColor_, c);
}
void Label::setHighlighted(bool h) {
    show(highlighted_, h);
}
void Label::setEnabled(bool e) {
    show(enabled_, e);
}
void Label::setTextAlignment(gfx::TextAlignment a) {
    show(alignment_, a);
}
void Label::setNumberOfLines(int n) {
    // A negative count is stored as 0, which means no limit.
    show(numberOfLines_, std::max(0, n));
}
void Label::setLineBreakMode(gfx::LineBreakMode m) {
    show(lineBreakMode_, m);
}
void Label::setShadowColor(std::optional<gfx::Color> c) {
    show(shadowColor_, c);
}
void Label::setShadowOffset(gfx::Size s) {
    show(shadowOffset_, s);
}
void Label::setAdjustsFontSizeToFitWidth(bool on) {
    show(adjustsFontSize_, on);
}
void Label::setMinimumFontSize(double size) {
    show(minimumFontSize_, size);
}

gfx::Font Label::fontForDrawing() const {
    // Shrinking applies to one-line text alone; with more lines the set font is used as it is.
    if (!adjustsFontSize_ || numberOfLines_ != 1 || text_.empty()) return font_;
    auto& m = gfx::TextMeasurer::shared();
    double width = bounds().width();
    gfx::Font f = font_;
    // Without a minimum the floor is 4 points, or the font's own size if that is smaller, so the
    // loop can't enlarge the text.
    double minimum = minimumFontSize_ > 0 ? minimumFontSize_ : std::min(font_.pointSize(), 4.0);
    while (f.pointSize() > minimum && m.sizeOfText(std::string_view(text_), f).width > width) {
        // Steps down one point at a time and stops on the minimum: from 10.5 with a minimum of 10
        // the next size is 10, not 9.5.
        f = f.fontWithSize(std::max(minimum, f.pointSize() - 1));
    }
    return f;
}

gfx::Rect Label::textRectForBoundsLimitedToNumberOfLines(const gfx::Rect& b, int lines) const {
    if (text_.empty()) return {b.x(), b.y(), 0, 0};
    auto& m = gfx::TextMeasurer::shared();
    gfx::Font f = fontForDrawing();
    double lineHeight = f.lineHeight();
    double maxHeight = b.height();
    if (lines > 0) maxHeight = std::min(maxHeight, lines * lineHeight);
    // Leaves room for one line even when the bounds are lower than that.
    maxHeight = std::max(maxHeight, lineHeight);
    // One line has nothing to wrap onto, so the wrapping modes are measured as clipping.
    gfx::LineBreakMode mode = lines == 1 && (lineBreakMode_ == gfx::LineBreakMode::WordWrap ||
                                             lineBreakMode_ == gfx::LineBreakMode::CharacterWrap)
                                  ? gfx::LineBreakMode::Clip
                                  : lineBreakMode_;
    gfx::Size s = m.sizeOfText(std::string_view(text_), f, {b.width(), maxHeight}, mode);
    return {b.x(), b.y(), std::min(s.width, b.width()), s.height};
}

void Label::drawTextInRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
    if (text_.empty()) return;
    gfx::Font f = fontForDrawing();
    gfx::Rect used = textRectForBoundsLimitedToNumberOfLines(rect, numberOfLines_);
    // Text 20 high in a rectangle 44 high starts 12 below its top.
    double y = rect.y() + (rect.height() - used.height()) / 2;
    gfx::Color color = textColor_;
    if (highlighted_ && highlightedTextColor_) color = *highlightedTextColor_;
    // Dims whichever colour was chosen above, keeping its own transparency: an alpha of 0.5
    // becomes 0.22.
    if (!enabled_) color = color.withAlpha(color.a * 0.44);
    canvas.save();
    if (shadowColor_) canvas.setShadow(shadowOffset_, *shadowColor_);
    // The 0.01 absorbs rounding in the division, so 2.999 lines count as 3.
    int lines = std::max(1, int(std::floor(used.height() / f.lineHeight() + 0.01)));
    canvas.drawTextInRect(std::string_view(text_), {rect.x(), y, rect.width(), used.height() + 0.5}, f, color,
                          alignment_, lineBreakMode_,
                          numberOfLines_ == 0 ? lines : std::min(lines, numberOfLines_));
    canvas.restore();
}

void Label::drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
    drawTextInRect(canvas, rect);
}

gfx::Size Label::sizeThatFits(gfx::Size size) const {
    if (text_.empty()) return {0, 0};
    auto& m = gfx::TextMeasurer::shared();
    if (numberOfLines_ == 1) {
        // One line reports its natural width, whatever width is offered.
        gfx::Size s = m.sizeOfText(std::string_view(text_), font_);
        return {std::ceil(s.width), std::ceil(s.height)};
    }
    // A width of 0 or less means unlimited; 1e9 stands for that here and for the height.
    double width = size.width > 0 ? size.width : 1e9;
    double height = numberOfLines_ > 0 ? numberOfLines_ * font_.lineHeight() : 1e9;
    gfx::Size s = m.sizeOfText(std::string_view(text_), font_, {width, height}, lineBreakMode_);
    return {std::ceil(s.width), std::ceil(s.height)};
}

}  // namespace ui
