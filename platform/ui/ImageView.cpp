/*
 * Chooses one image from the view's state and draws it where the content mode puts it.
 * displayedImage makes that choice for drawing and for the two drawing hints, so they agree on
 * what is on screen. The setters change state and ask for a redraw only when the value differs.
 * Animation is a repeating timer that advances frameIndex_, and the timer's presence is what marks
 * the view as animating.
 */
#include "ui/ImageView.h"

#include "ui/Layer.h"

namespace ui {

ImageView::ImageView(const gfx::Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
}

// The base class is initialised before image_, so the size is read while the parameter still holds
// the image. A null image gives a default rectangle.
ImageView::ImageView(std::shared_ptr<gfx::Image> image, std::shared_ptr<gfx::Image> highlighted)
    : View(image ? gfx::Rect({0, 0}, image->size()) : gfx::Rect()),
      image_(std::move(image)),
      highlightedImage_(std::move(highlighted)) {
    setUserInteractionEnabled(false);
}

void ImageView::setImage(std::shared_ptr<gfx::Image> image) {
    if (image == image_) return;
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<gfx::Image> image) {
    if (image == highlightedImage_) return;
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool h) {
    if (h == highlighted_) return;
    highlighted_ = h;
    setNeedsDisplay();
}

void ImageView::setDimmed(bool dimmed) {
    if (dimmed == dimmed_) return;
    dimmed_ = dimmed;
    setNeedsDisplay();
}

// A new list may replace a running one. If frameIndex_ is now past its end, displayedImage falls
// back to the still image until the next tick wraps the index to 0.
void ImageView::setAnimationImages(std::vector<std::shared_ptr<gfx::Image>> images) {
    animationImages_ = std::move(images);
    if (animationImages_.empty()) stopAnimating();
}

// Starts again from the first frame, even if already running. The time per frame is fixed here, so
// a changed duration or image count alters the pace only at the next start: 4 images in 2 seconds
// give 0.5 seconds each.
void ImageView::startAnimating() {
    if (animationImages_.empty()) return;
    auto self = sharedAs<ImageView>();
    if (!self) return;
    frameIndex_ = 0;
    cycles_ = 0;
    double perFrame = animationDuration_ > 0 ? animationDuration_ / animationImages_.size() : 1.0 / 30;
    // The callback holds only a weak reference, so it does not itself keep the view alive, and a
    // tick after the view is gone does nothing.
    std::weak_ptr<ImageView> weak = self;
    timer_ = fnd::Timer::scheduled(
        perFrame, true,
        [weak](fnd::Timer&) {
            auto v = weak.lock();
            if (!v || v->animationImages_.empty()) return;
            if (++v->frameIndex_ >= v->animationImages_.size()) {
                v->frameIndex_ = 0;
                // A cycle counts when the index wraps. With 3 images and a repeat count of 2, the
                // sixth tick brings cycles_ to 2 and stops, and the view returns to its still
                // image.
                if (v->repeatCount_ > 0 && ++v->cycles_ >= v->repeatCount_) {
                    v->stopAnimating();
                    return;
                }
            }
            v->setNeedsDisplay();
        },
        self);
    setNeedsDisplay();
}

void ImageView::stopAnimating() {
    timer_.reset();
    frameIndex_ = 0;
    setNeedsDisplay();
}

// A running animation wins over the highlighted image, which wins over the plain one. A
// highlighted view without a highlighted image still shows the plain one.
std::shared_ptr<gfx::Image> ImageView::displayedImage() const {
    if (timer_ && frameIndex_ < animationImages_.size()) return animationImages_[frameIndex_];
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

// Dimming counts as overlapping because the tint is painted over pixels the image has already
// covered.
View::OwnDrawing ImageView::ownDrawing() const {
    auto image = displayedImage();
    if (!image) return OwnDrawing::None;
    // A resizable image draws in pieces whose edges may meet on the same pixels.
    return dimmed_ || image->isResizable() ? OwnDrawing::Overlapping : OwnDrawing::Single;
}

// Says yes only when every pixel of the bounds is surely covered. The two modes accepted are those
// for which rectForContentMode returns the bounds themselves; the others may leave part of them
// bare.
bool ImageView::paintsBoundsWithOpaqueImage() const {
    auto image = displayedImage();
    if (!image || dimmed_ || image->isResizable()) return false;
    if (contentMode() != ContentMode::ScaleToFill && contentMode() != ContentMode::Redraw) return false;
    return image->isOpaque();
}

// Measures the plain image and ignores the offered size, so highlighting or animating does not
// change the size the view asks for.
gfx::Size ImageView::sizeThatFits(gfx::Size) const {
    return image_ ? image_->size() : gfx::Size{};
}

gfx::Rect ImageView::rectForContentMode(ContentMode mode, gfx::Size size, const gfx::Rect& b) {
    switch (mode) {
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw:
            return b;
        case ContentMode::ScaleAspectFit:
            return rectForGravity(LayerGravity::ResizeAspect, size, b);
        case ContentMode::ScaleAspectFill:
            return rectForGravity(LayerGravity::ResizeAspectFill, size, b);
        case ContentMode::Center:
            return rectForGravity(LayerGravity::Center, size, b);
        case ContentMode::Top:
            return rectForGravity(LayerGravity::Top, size, b);
        case ContentMode::Bottom:
            return rectForGravity(LayerGravity::Bottom, size, b);
        case ContentMode::Left:
            return rectForGravity(LayerGravity::Left, size, b);
        case ContentMode::Right:
            return rectForGravity(LayerGravity::Right, size, b);
        case ContentMode::TopLeft:
            return rectForGravity(LayerGravity::TopLeft, size, b);
        case ContentMode::TopRight:
            return rectForGravity(LayerGravity::TopRight, size, b);
        case ContentMode::BottomLeft:
            return rectForGravity(LayerGravity::BottomLeft, size, b);
        case ContentMode::BottomRight:
            break;
    }
    // BottomRight leaves the switch to end here, which also gives a value outside the enum a
    // defined result.
    return rectForGravity(LayerGravity::BottomRight, size, b);
}

// Draws the image, then black through the image's own alpha, so transparent parts stay clear. A
// resizable image, or one without a cairo surface, is drawn without the tint.
void ImageView::drawDimmedImage(gfx::Canvas& canvas, const gfx::Image& image, const gfx::Rect& rect) {
    canvas.drawImage(&image, rect);
    if (image.isResizable() || !image.cairoSurface()) return;
    cairo_t* cr = canvas.cairo();
    cairo_save(cr);
    cairo_translate(cr, rect.x(), rect.y());
    gfx::Size s = image.size();
    // Two scales combine: image size to rect, then surface pixels to image units. A 10 unit image
    // at scale 2, drawn 30 wide, gets 3 times 1/2, so its 20 pixels cover 30. The test avoids
    // dividing by zero.
    if (s.width > 0 && s.height > 0) cairo_scale(cr, rect.width() / s.width, rect.height() / s.height);
    cairo_scale(cr, 1 / image.scale(), 1 / image.scale());
    // The canvas alpha is multiplied in by hand because this paints straight through cairo: at
    // alpha 0.5 the tint is 0.175.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35 * canvas.alpha());
    cairo_mask_surface(cr, image.cairoSurface(), 0, 0);
    cairo_restore(cr);
}

// The image is fitted to rect itself, not to bounds(), so passing only a part of the view would
// shrink or move the image.
void ImageView::drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
    auto img = displayedImage();
    if (!img) return;
    gfx::Rect r = rectForContentMode(contentMode(), img->size(), rect);
    if (dimmed_) {
        drawDimmedImage(canvas, *img, r);
    } else {
        canvas.drawImage(img, r);
    }
}

}  // namespace ui
