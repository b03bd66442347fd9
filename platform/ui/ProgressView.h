/*
 * Keeps a fraction and a style and asks for a redraw when either is set; drawRect turns the
 * fraction into the filled width.
 */
#pragma once
// A bar filled from the left by progress, kept between 0 and 1.
#include "ui/View.h"

namespace ui {

enum class ProgressViewStyle { Default, Bar };

class ProgressView : public View {
public:
    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);

    double progress() const { return progress_; }
    void setProgress(double progress) { setProgressAnimated(progress, false); }
    void setProgressAnimated(double progress, bool animated);
    ProgressViewStyle progressViewStyle() const { return style_; }
    void setProgressViewStyle(ProgressViewStyle style) {
        style_ = style;
        setNeedsDisplay();
    }

    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

private:
    ProgressViewStyle style_;
    // Written only by setProgressAnimated, which clamps it, so drawRect can multiply by it without
    // a check.
    double progress_ = 0;
};

}  // namespace ui
