#pragma once
// The drawing layer behind every view: corner radius, border, a contents image with its gravity,
// masking, and the 3-D transform. The layer belongs to its view; its transform is the view's (a view's
// 2-D transform is the affine part of the layer's), and changing it inside an animation block animates.
#include <memory>

#include "gfx/Color.h"
#include "gfx/Geometry.h"
#include "gfx/Image.h"

namespace ui {

class View;

enum class LayerGravity {
    Resize,
    ResizeAspect,
    ResizeAspectFill,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};

class Layer {
public:
    explicit Layer(View& owner) : owner_(owner) {}
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w);
    gfx::Color borderColor() const { return borderColor_; }
    void setBorderColor(gfx::Color c);
    // Drawn over the background and under drawRect, placed in the bounds by the gravity.
    const std::shared_ptr<gfx::Image>& contents() const { return contents_; }
    void setContents(std::shared_ptr<gfx::Image> image);
    LayerGravity contentsGravity() const { return gravity_; }
    void setContentsGravity(LayerGravity g);
    // The same flag as the view's clipsToBounds; with a corner radius it clips to the rounded shape.
    bool masksToBounds() const;
    void setMasksToBounds(bool m);

    const gfx::Transform3D& transform() const;
    void setTransform(const gfx::Transform3D& t);
    // Stops every animation of the view; their completions report not finished.
    void removeAllAnimations();

    View& view() const { return owner_; }

private:
    View& owner_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    gfx::Color borderColor_ = gfx::Color::blackColor();
    std::shared_ptr<gfx::Image> contents_;
    LayerGravity gravity_ = LayerGravity::Resize;
};

// The rectangle an image of `size` takes in `bounds` under a gravity.
gfx::Rect rectForGravity(LayerGravity gravity, gfx::Size size, const gfx::Rect& bounds);

}  // namespace ui
