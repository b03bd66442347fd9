#pragma once
// The text of one reading page: draws the lines firstIndex to lastIndex of a chapter's line list, one
// line every lineHeight points from the top, 25 points in. The label's own text is not used. A line
// that is missing, empty or runs past the content keeps its place and draws nothing.
#include <memory>
#include <string>

#include "reader/TurnLabelLineInfo.h"
#include "ui/Label.h"

class TurnLabel : public ui::Label {
public:
    explicit TurnLabel(const gfx::Rect& frame = {});

    // The chapter's lines, shared with the reading screen.
    const std::shared_ptr<TurnLabelLineArray>& lineRanges() const { return lineRanges_; }
    void setLineRanges(std::shared_ptr<TurnLabelLineArray> ranges);
    // Distance from one line's top to the next.
    double lineHeight() const { return lineHeight_; }
    void setLineHeight(double value);
    // Index in lineRanges of the page's first and last line (inclusive); -1 for nothing.
    int firstIndex() const { return firstIndex_; }
    void setFirstIndex(int value);
    int lastIndex() const { return lastIndex_; }
    void setLastIndex(int value);
    // The chapter text the ranges point into, after the line-break tags became newlines.
    const std::shared_ptr<const std::u16string>& content() const { return content_; }
    void setContent(std::shared_ptr<const std::u16string> text);

    void drawTextInRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

    static constexpr double kLineLeft = 25;

private:
    std::shared_ptr<TurnLabelLineArray> lineRanges_;
    double lineHeight_ = 0;
    int firstIndex_ = -1;
    int lastIndex_ = -1;
    std::shared_ptr<const std::u16string> content_;
};
