/*
 * Draws one page of a chapter as a run of lines taken from a shared text through a shared list of
 * ranges. The setters store a value and ask for a redraw without checking it, so they can be
 * called in any order. The combination is checked when drawing.
 */
#include "reader/TurnLabel.h"

#include <string_view>

TurnLabel::TurnLabel(const gfx::Rect& frame) : ui::Label(frame) {}

void TurnLabel::setLineRanges(std::shared_ptr<TurnLabelLineArray> ranges) {
    lineRanges_ = std::move(ranges);
    setNeedsDisplay();
}

void TurnLabel::setLineHeight(double value) {
    lineHeight_ = value;
    setNeedsDisplay();
}

void TurnLabel::setFirstIndex(int value) {
    firstIndex_ = value;
    setNeedsDisplay();
}

void TurnLabel::setLastIndex(int value) {
    lastIndex_ = value;
    setNeedsDisplay();
}

void TurnLabel::setContent(std::shared_ptr<const std::u16string> text) {
    content_ = std::move(text);
    setNeedsDisplay();
}

void TurnLabel::drawTextInRect(gfx::Canvas& canvas, const gfx::Rect&) {
    // The initial -1 indices stop here, so a label that has not been set up draws nothing.
    if (firstIndex_ < 0 || lastIndex_ < 0 || lastIndex_ < firstIndex_) return;
    if (!lineRanges_ || !content_) return;
    const gfx::Font& f = font();
    const gfx::Color color = textColor();
    const double width = bounds().width();
    const size_t count = lineRanges_->size();
    for (int k = firstIndex_; k <= lastIndex_ && size_t(k) < count; ++k) {
        const TurnLabelLineInfo& line = (*lineRanges_)[size_t(k)];
        // Negative values must be ruled out before the casts to size_t below, where they would
        // turn into huge numbers.
        if (line.startIndex() < 0 || line.lineLength() < 1) continue;
        if (size_t(line.startIndex()) + size_t(line.lineLength()) > content_->size()) continue;
        std::u16string_view text =
            std::u16string_view(*content_).substr(size_t(line.startIndex()), size_t(line.lineLength()));
        canvas.drawStringInWidth(text, {kLineLeft, double(k - firstIndex_) * lineHeight_}, width, f, color);
    }
}
