#include "ui/Layer.h"

#include <algorithm>

#include "ui/View.h"

namespace ui {

void Layer::setCornerRadius(double r) {
    cornerRadius_ = r;
    owner_.setNeedsDisplay();
}

void Layer::setBorderWidth(double w) {
    borderWidth_ = w;
    owner_.setNeedsDisplay();
}

void Layer::setBorderColor(gfx::Color c) {
    borderColor_ = c;
    owner_.setNeedsDisplay();
}

void Layer::setContents(std::shared_ptr<gfx::Image> image) {
    contents_ = std::move(image);
    owner_.setNeedsDisplay();
}

void Layer::setContentsGravity(LayerGravity g) {
    gravity_ = g;
    owner_.setNeedsDisplay();
}

bool Layer::masksToBounds() const {
    return owner_.clipsToBounds();
}
void Layer::setMasksToBounds(bool m) {
    owner_.setClipsToBounds(m);
}
const gfx::Transform3D& Layer::transform() const {
    return owner_.transform3D();
}
void Layer::setTransform(const gfx::Transform3D& t) {
    owner_.setTransform3D(t);
}
void Layer::removeAllAnimations() {
    owner_.removeAllAnimations();
}

gfx::Rect rectForGravity(LayerGravity gravity, gfx::Size size, const gfx::Rect& b) {
    double w = size.width, h = size.height;
    switch (gravity) {
        case LayerGravity::Resize:
            return b;
        case LayerGravity::ResizeAspect:
        case LayerGravity::ResizeAspectFill: {
            if (w <= 0 || h <= 0) return b;
            double sx = b.width() / w, sy = b.height() / h;
            double s = gravity == LayerGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
            return {b.midX() - w * s / 2, b.midY() - h * s / 2, w * s, h * s};
        }
        case LayerGravity::Center:
            return {b.midX() - w / 2, b.midY() - h / 2, w, h};
        case LayerGravity::Top:
            return {b.midX() - w / 2, b.y(), w, h};
        case LayerGravity::Bottom:
            return {b.midX() - w / 2, b.maxY() - h, w, h};
        case LayerGravity::Left:
            return {b.x(), b.midY() - h / 2, w, h};
        case LayerGravity::Right:
            return {b.maxX() - w, b.midY() - h / 2, w, h};
        case LayerGravity::TopLeft:
            return {b.x(), b.y(), w, h};
        case LayerGravity::TopRight:
            return {b.maxX() - w, b.y(), w, h};
        case LayerGravity::BottomLeft:
            return {b.x(), b.maxY() - h, w, h};
        case LayerGravity::BottomRight:
            break;
    }
    return {b.maxX() - w, b.maxY() - h, w, h};
}

}  // namespace ui
