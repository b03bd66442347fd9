/*
 * Builds one cover from a picture view, a flipped picture view below it and a shade over the
 * flipped one. didMake creates the three and must run before setImage, which lays them out.
 * setImage scales the picture and moves all three frames together, so the mirror and its shade
 * start exactly where the picture ends.
 */
#include "util/TKCoverflowCoverView.h"

#include <algorithm>

#include "ui/ImageView.h"

namespace {

// Black from alpha 0.2 at the top to alpha 1.0 at the middle, solid below.
class ReflectionShade : public ui::View {
public:
    using ui::View::View;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect&) override {
        gfx::Rect b = bounds();
        double half = b.height() / 2;
        canvas.fillLinearGradient({0, 0, b.width(), half}, gfx::Color::rgba(0, 0, 0, 0.2),
                                  gfx::Color::blackColor());
        canvas.fillRect({0, half, b.width(), b.height() - half}, gfx::Color::blackColor());
    }
};

}  // namespace

TKCoverflowCoverView::TKCoverflowCoverView(const gfx::Rect& frame) : ui::View(frame) {
    setOpaque(false);
    setBackgroundColor(gfx::Color::clear());
}

void TKCoverflowCoverView::didMake() {
    double w = frame().width();
    imageView_ = ui::make<ui::ImageView>(gfx::Rect{0, 0, w, w});
    addSubview(imageView_);
    reflected_ = ui::make<ui::ImageView>(gfx::Rect{0, w, w, w});
    reflected_->setTransform(gfx::AffineTransform::scale(1, -1));
    addSubview(reflected_);
    // Added last so that it lies above the mirror.
    auto shade = ui::make<ReflectionShade>(gfx::Rect{0, w, w, w});
    shade->setOpaque(false);
    shade->setUserInteractionEnabled(false);
    addSubview(shade);
    gradientLayer_ = shade;
    shade_ = shade;
}

void TKCoverflowCoverView::setImage(std::shared_ptr<gfx::Image> image) {
    if (!image || image->size().height <= 0) {
        imageView_->setImage(nullptr);
        reflected_->setImage(nullptr);
        return;
    }
    gfx::Size size = image->size();
    // The scale makes the picture's height equal to the cover's width: 100 by 200 in a cover 250
    // wide gives 1.25, so h is 250, w is 125, and x is 62.5 cut to 62.
    double factor = bounds().width() / size.height;
    double h = size.height * factor;
    double w = size.width * factor;
    double x = h > w ? static_cast<int>((frame().width() - w) * 0.5) : 0;
    // A baseline smaller than the height puts the picture at the top edge.
    double y = std::max(baseline_ - h, 0.0);
    imageView_->setFrame({x, y, w, h});
    imageView_->setImage(image);
    if (auto shade = shade_.lock()) shade->setFrame({x, y + h, w, h});
    reflected_->setFrame({x, y + h, w, h});
    reflected_->setImage(std::move(image));
}

void TKCoverflowCoverView::setBaseline(float baseline) {
    baseline_ = baseline;
    setNeedsDisplay();
}
