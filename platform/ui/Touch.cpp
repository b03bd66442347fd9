/*
 * Keeps a finger's current and previous points in window coordinates and converts them to a view's
 * on request; the first setLocation makes both points equal.
 */
#include "ui/Touch.h"

#include "ui/View.h"

namespace ui {

gfx::Point Touch::locationInView(const View* view) const {
    if (!view) return location_;
    return view->convertPointFromView(location_, nullptr);
}

gfx::Point Touch::previousLocationInView(const View* view) const {
    if (!view) return previous_;
    return view->convertPointFromView(previous_, nullptr);
}

void Touch::setLocation(Key, gfx::Point windowPoint) {
    previous_ = hasLocation_ ? location_ : windowPoint;
    hasLocation_ = true;
    location_ = windowPoint;
}

}  // namespace ui
