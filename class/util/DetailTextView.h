#pragma once
// A label that draws its text itself from an attributed text in one font and colour, with chosen
// keywords restyled in a second font and colour. Only the attributed text is drawn, from the top-left
// of the bounds, wrapped to their width; the label's own text drawing is not used.
#include <optional>
#include <string>
#include <vector>

#include "gfx/Text.h"
#include "ui/Label.h"

class DetailTextView : public ui::Label {
public:
    explicit DetailTextView(const gfx::Rect& frame = {});

    // The label's text becomes text; the attributed text is the whole text in font and colour.
    // No text (nil) makes the label draw nothing.
    void setTextWithFontAndColor(const std::optional<std::string>& text, const gfx::Font& font,
                                 gfx::Color color);
    // Restyles the first occurrence of each keyword (exact comparison) in the current text; a keyword
    // that does not occur is skipped.
    void setKeyWordTextArrayWithFontAndColor(const std::vector<std::string>& keywords, const gfx::Font& font,
                                             gfx::Color color);

    const gfx::AttributedText& resultAttributedString() const { return resultAttributedString_; }
    bool hasText() const { return hasText_; }

    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

private:
    gfx::AttributedText resultAttributedString_;
    bool hasText_ = false;
};
