/*
 * Keeps a UTF-16 attributed text beside the label's own text and draws from that copy. Setting the
 * text rebuilds the copy with a single run; keywords add runs to it, so they must be applied after
 * the text and again whenever it changes.
 */
#include "util/DetailTextView.h"

#include "codec/Utf8.h"
#include "gfx/Canvas.h"

DetailTextView::DetailTextView(const gfx::Rect& frame) : ui::Label(frame) {}

void DetailTextView::setTextWithFontAndColor(const std::optional<std::string>& text, const gfx::Font& font,
                                             gfx::Color color) {
    hasText_ = text.has_value();
    setText(text.value_or(""));
    gfx::AttributedText attributed;
    attributed.text = codec::utf16(this->text());
    attributed.font = font;
    attributed.color = color;
    // An empty text gets no run, so there is never a run of length 0.
    if (!attributed.text.empty()) attributed.runs.push_back({0, attributed.text.size(), font, color});
    resultAttributedString_ = std::move(attributed);
    setNeedsDisplay();
}

void DetailTextView::setKeyWordTextArrayWithFontAndColor(const std::vector<std::string>& keywords,
                                                         const gfx::Font& font, gfx::Color color) {
    // Positions are searched in UTF-16 because the runs count in those units: in "我爱书" the word
    // "书" is at 2, while its UTF-8 byte offset is 6.
    std::u16string current = codec::utf16(text());
    for (const auto& keyword : keywords) {
        std::u16string word = codec::utf16(keyword);
        if (word.empty()) continue;
        size_t at = current.find(word);
        if (at == std::u16string::npos) continue;
        // Ranges past the attributed text (a label text changed behind its back) are left alone.
        if (at + word.size() > resultAttributedString_.text.size()) continue;
        // The new run overlaps the whole-text run, which is not split, and a repeated keyword adds
        // the same range again.
        resultAttributedString_.runs.push_back({at, word.size(), font, color});
    }
    setNeedsDisplay();
}

void DetailTextView::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    if (!hasText_) return;
    canvas.save();
    canvas.drawAttributedRuns(resultAttributedString_, {0, 0, bounds().width(), bounds().height()});
    canvas.restore();
}
