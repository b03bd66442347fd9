#pragma once
// One cover of the cover-flow row: a picture standing on a baseline with its mirror image below it,
// shaded from nearly clear at its top to black half-way down.
//
// The shading is a view of its own drawn above the mirror: the platform's layers belong to views.
#include <memory>

#include "gfx/Image.h"
#include "ui/ImageView.h"
#include "ui/View.h"

class TKCoverflowCoverView : public ui::View {
public:
    explicit TKCoverflowCoverView(const gfx::Rect& frame = {});
    void didMake() override;

    // Fits the picture to the cover's width on the baseline and puts its mirror image below it.
    void setImage(std::shared_ptr<gfx::Image> image);
    std::shared_ptr<gfx::Image> image() const { return imageView_->image(); }
    float baseline() const { return baseline_; }
    // The picture keeps its place until the next setImage.
    void setBaseline(float baseline);

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::ImageView>& reflected() const { return reflected_; }
    std::shared_ptr<ui::View> gradientLayer() const { return gradientLayer_.lock(); }
    // Only replaces the reference; the shading on screen stays.
    void setGradientLayer(const std::shared_ptr<ui::View>& layer) { gradientLayer_ = layer; }

private:
    float baseline_ = 0;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::ImageView> reflected_;
    std::weak_ptr<ui::View> gradientLayer_;
    std::weak_ptr<ui::View> shade_;  // the shading on screen, whatever gradientLayer now names
};
