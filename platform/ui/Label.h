#pragma once
// A read-only text. The text is drawn vertically centred in the text rectangle, in as many lines as
// numberOfLines allows (0: as many as fit). User interaction is off and the background white by
// default, as on the phone. With adjustsFontSizeToFitWidth a one-line text shrinks down to
// minimumFontSize to fit the width.
#include <optional>
#include <string>

#include "gfx/Font.h"
#include "gfx/Text.h"
#include "ui/View.h"

namespace ui {

class Label : public View {
public:
    explicit Label(const gfx::Rect& frame = {});

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    gfx::Color textColor() const { return textColor_; }
    void setTextColor(gfx::Color c);
    std::optional<gfx::Color> highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(gfx::Color c);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment a);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int n);
    gfx::LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(gfx::LineBreakMode m);
    std::optional<gfx::Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<gfx::Color> c);
    gfx::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(gfx::Size s);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool on);
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double size);

    // The rectangle the text takes within bounds when limited to a number of lines (0: no limit).
    virtual gfx::Rect textRectForBoundsLimitedToNumberOfLines(const gfx::Rect& bounds,
                                                              int numberOfLines) const;
    // Draws the text in rect; the default centres it vertically.
    virtual void drawTextInRect(gfx::Canvas& canvas, const gfx::Rect& rect);
    // The font actually used for the current width (smaller when adjusted to fit).
    gfx::Font fontForDrawing() const;

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

private:
    // Sets a member and marks the label for redrawing when its value changes.
    template <class T, class V>
    void show(T& member, V&& value);
    std::string text_;
    gfx::Font font_ = gfx::Font::systemFont(17);
    gfx::Color textColor_ = gfx::Color::blackColor();
    std::optional<gfx::Color> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    int numberOfLines_ = 1;
    gfx::LineBreakMode lineBreakMode_ = gfx::LineBreakMode::TailTruncation;
    std::optional<gfx::Color> shadowColor_;
    gfx::Size shadowOffset_{0, -1};
    bool adjustsFontSize_ = false;
    double minimumFontSize_ = 0;
};

}  // namespace ui
