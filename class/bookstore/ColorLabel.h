#pragma once
// One line of text with a range drawn in a second colour: the search results mark where the search
// text occurs in a name. Ranges count UTF-16 code units; a range outside the text is not applied.
#include <optional>
#include <string>

#include "gfx/Color.h"
#include "ui/View.h"

class ColorLabel : public ui::View {
public:
    explicit ColorLabel(const gfx::Rect& frame = {});

    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text);
    int location = 0;
    int length = 0;
    gfx::Color allColor = gfx::Color::blackColor();
    gfx::Color keyWordColor = gfx::Color::blackColor();
    int theFount = 14;

    // The range is applied: it lies inside the text and is not empty.
    bool highlights() const;
    // Sets the range to where `keyword` first occurs in the text (exact comparison); none when absent.
    void highlightFirst(const std::string& keyword);

    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

    std::string className() const override { return "ColorLabel"; }

private:
    std::optional<std::string> text_;
};
