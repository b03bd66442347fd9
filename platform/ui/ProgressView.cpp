/*
 * Draws a pale rounded track and lays a blue gradient over its left part, as wide as the stored
 * fraction of the track.
 */
#include "ui/ProgressView.h"

#include <algorithm>

namespace ui {

ProgressView::ProgressView(ProgressViewStyle style) : View(gfx::Rect(0, 0, 150, 9)), style_(style) {}

void ProgressView::setProgressAnimated(double progress, bool) {
    // Pinned here, so 1.4 is kept as 1 and the fill cannot run past the track's right edge.
    progress_ = std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void ProgressView::drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
    double radius = rect.height() / 2;
    canvas.fillRoundedRect(rect, radius, gfx::Color::white(0.85));
    canvas.strokeRoundedRect(rect.insetBy(0.5, 0.5), radius, gfx::Color::white(0.55), 1);
    if (progress_ > 0) {
        gfx::Rect fill{rect.x(), rect.y(), rect.width() * progress_, rect.height()};
        canvas.fillLinearGradient(fill, gfx::Color::rgba(0.35, 0.6, 0.95), gfx::Color::rgba(0.1, 0.35, 0.8),
                                  radius);
    }
}

}  // namespace ui
