#pragma once
// Shows an image placed by the view's content mode, or the highlighted image while highlighted, or
// cycles through animation images on the clock. User interaction is off by default, as on the phone.
#include <memory>
#include <vector>

#include "foundation/Timer.h"
#include "gfx/Image.h"
#include "ui/View.h"

namespace ui {

class ImageView : public View {
public:
    explicit ImageView(const gfx::Rect& frame = {});
    // A view the size of the image, at the origin.
    explicit ImageView(std::shared_ptr<gfx::Image> image, std::shared_ptr<gfx::Image> highlighted = nullptr);

    const std::shared_ptr<gfx::Image>& image() const { return image_; }
    void setImage(std::shared_ptr<gfx::Image> image);
    const std::shared_ptr<gfx::Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<gfx::Image> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h);
    // Drawn darker (the highlighted look of a button's image when it has no highlighted image).
    void setDimmed(bool dimmed);

    const std::vector<std::shared_ptr<gfx::Image>>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<std::shared_ptr<gfx::Image>> images);
    // Seconds for one cycle; 0 means 1/30 s per image.
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double d) { animationDuration_ = d; }
    // 0 repeats for ever.
    int animationRepeatCount() const { return repeatCount_; }
    void setAnimationRepeatCount(int n) { repeatCount_ = n; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return static_cast<bool>(timer_); }
    // The image drawn now.
    std::shared_ptr<gfx::Image> displayedImage() const;

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    OwnDrawing ownDrawing() const override;

    // The rectangle an image of size takes in bounds under a content mode.
    static gfx::Rect rectForContentMode(ContentMode mode, gfx::Size size, const gfx::Rect& bounds);
    // Draws an image with a dark tint over its opaque parts.
    static void drawDimmedImage(gfx::Canvas& canvas, const gfx::Image& image, const gfx::Rect& rect);

protected:
    bool paintsBoundsWithOpaqueImage() const override;

private:
    std::shared_ptr<gfx::Image> image_, highlightedImage_;
    bool highlighted_ = false;
    bool dimmed_ = false;
    std::vector<std::shared_ptr<gfx::Image>> animationImages_;
    double animationDuration_ = 0;
    int repeatCount_ = 0;
    size_t frameIndex_ = 0;
    int cycles_ = 0;
    fnd::ScopedTimer timer_;
};

}  // namespace ui
