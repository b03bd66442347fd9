#pragma once
// A label that places its text at the top (0, the default), the bottom (2) or the middle (1, and any
// other value) of its frame.
#include "ui/Label.h"

class TopLabel : public ui::Label {
public:
    explicit TopLabel(const gfx::Rect& frame = {}) : ui::Label(frame) {}

    int verticalAlignment() const { return verticalAlignment_; }
    void setVerticalAlignment(int value);

    gfx::Rect textRectForBoundsLimitedToNumberOfLines(const gfx::Rect& bounds,
                                                      int numberOfLines) const override;
    void drawTextInRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

    std::string className() const override { return "TopLabel"; }

private:
    int verticalAlignment_ = 0;
};
