/*
 * Shows progress by resizing a fill view over a fixed track; the value is not stored, so a bar
 * resized later needs another setValue.
 */
#include "util/UICustomProgressView.h"

#include "ui/ImageView.h"

namespace {

// Caps of 2 keep the picture's left and top edges unstretched; a picture that cannot be loaded
// gives null.
std::shared_ptr<gfx::Image> stretchable(const char* name) {
    auto image = gfx::Image::named(name);
    return image ? image->stretchableImageWithLeftCapWidthTopCapHeight(2, 2) : nullptr;
}

}  // namespace

UICustomProgressView::UICustomProgressView(const gfx::Rect& frame) : ui::View(frame) {}

void UICustomProgressView::didMake() {
    gfx::Size size = frame().size;
    auto track = ui::make<ui::ImageView>(gfx::Rect{0, 0, size.width, size.height});
    track->setImage(stretchable("sliderGray.png"));
    addSubview(track);
    trackView_ = track;
    moveView_ = ui::make<ui::ImageView>(gfx::Rect{0, 0, 0, size.height});
    moveView_->setImage(stretchable("sliderGreen.png"));
    addSubview(moveView_);
}

void UICustomProgressView::setValue(double v) {
    gfx::Size size = frame().size;
    // On a bar 200 wide, 0.25 gives a fill of 50.
    moveView_->setFrame({0, 0, v * size.width, size.height});
}
