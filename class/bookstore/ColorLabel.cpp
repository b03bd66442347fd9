/*
 * Draws a text in allColor with at most one run in keyWordColor. The text has to be set before
 * highlightFirst, which searches the stored text; drawRect then applies the range only if
 * highlights() accepts it.
 */
#include "bookstore/ColorLabel.h"

#include "codec/Utf8.h"
#include "gfx/Canvas.h"

ColorLabel::ColorLabel(const gfx::Rect& frame) : ui::View(frame) {
    setBackgroundColor(gfx::Color::grayColor());
}

void ColorLabel::setText(std::optional<std::string> text) {
    // The range is left as it was and may now cover other characters, so highlightFirst has to be
    // called again after a new text.
    text_ = std::move(text);
    setAccessibilityLabel(text_.value_or(""));
    setNeedsDisplay();
}

bool ColorLabel::highlights() const {
    if (!text_ || location < 0 || length <= 0) return false;
    const size_t size = codec::utf16(*text_).size();
    // Widened before adding, so two large int values cannot overflow. A range may end exactly at
    // the end: location 3 with length 2 fits 5 units.
    return static_cast<size_t>(location) + static_cast<size_t>(length) <= size;
}

void ColorLabel::highlightFirst(const std::string& keyword) {
    // Reset first, so a keyword that is not found leaves no earlier highlight behind.
    location = 0;
    length = 0;
    if (!text_ || keyword.empty()) return;
    const std::u16string text = codec::utf16(*text_);
    const std::u16string key = codec::utf16(keyword);
    const size_t at = text.find(key);
    if (at == std::u16string::npos) return;
    // Searching "abcde" for "cd" gives location 2 and length 2.
    location = static_cast<int>(at);
    length = static_cast<int>(key.size());
}

void ColorLabel::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    if (!text_) return;
    gfx::AttributedText attributed;
    attributed.text = codec::utf16(*text_);
    attributed.font = gfx::Font::systemFont(theFount);
    attributed.color = allColor;
    if (highlights())
        attributed.runs.push_back(
            {static_cast<size_t>(location), static_cast<size_t>(length), attributed.font, keyWordColor});
    canvas.drawAttributedRuns(attributed, {0, 0, bounds().width(), bounds().height()});
}
