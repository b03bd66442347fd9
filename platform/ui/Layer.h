#pragma once
// The drawing layer behind every view: corner radius, border, a contents image with its gravity,
// masking, and the 3-D transform. A view's own layer belongs to the view; its transform is the view's
// (a view's 2-D transform is the affine part of the layer's), and changing it inside an animation block
// animates.
//
// A layer may also stand alone (Layer::layer()) as a sublayer of another layer: it has its own frame
// (position at the centre of its bounds), background colour, opacity, hidden flag, contents, transform
// (about its centre) and sublayers, and is drawn over its superlayer's content in the order added (a
// view's sublayers over what the view draws, under its subviews). Changing a standalone layer's
// position, bounds, opacity, transform or background colour animates by itself (an implicit animation,
// 0.25 s, ease in and out, from what is on screen) unless the change happens inside a Transaction whose
// actions are disabled (then it takes the new value at once, and an animation already running plays
// on); a transaction can also set the duration. The view's own layer has no implicit animations.
#include <map>
#include <memory>
#include <vector>

#include "gfx/Color.h"
#include "gfx/Geometry.h"
#include "gfx/Image.h"
#include "ui/ViewAnimation.h"

namespace gfx {
class Canvas;
}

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
    // A view's own layer.
    explicit Layer(View& owner) : owner_(&owner) {}
    // A standalone layer; use Layer::layer().
    Layer() = default;
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    static std::shared_ptr<Layer> layer() { return std::make_shared<Layer>(); }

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
    // A standalone layer clips its sublayers.
    bool masksToBounds() const;
    void setMasksToBounds(bool m);

    const gfx::Transform3D& transform() const;
    void setTransform(const gfx::Transform3D& t);
    // Stops every animation of the view (or of the standalone layer); a view's completions report not
    // finished.
    void removeAllAnimations();

    // Standalone layers: geometry in the superlayer's coordinates, and what is drawn.
    gfx::Rect frame() const;
    void setFrame(const gfx::Rect& frame);
    gfx::Point position() const { return position_; }
    void setPosition(gfx::Point p);
    gfx::Rect bounds() const { return bounds_; }
    void setBounds(const gfx::Rect& b);
    double opacity() const { return opacity_; }
    void setOpacity(double o);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    gfx::Color backgroundColor() const { return background_; }
    void setBackgroundColor(gfx::Color c);
    // What is on screen now, animations included.
    gfx::Transform3D presentationTransform() const;
    gfx::Point presentationPosition() const;
    gfx::Rect presentationBounds() const;
    double presentationOpacity() const;
    gfx::Color presentationBackgroundColor() const;
    bool hasRunningAnimations() const;

    // Sublayers, drawn in order (later ones on top).
    void addSublayer(const std::shared_ptr<Layer>& layer);
    void removeFromSuperlayer();
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    Layer* superlayer() const { return superlayer_; }

    // The view of a view's own layer; for a standalone layer, the view whose layer it is drawn in.
    View* owningView() const;
    View& view() const { return *owner_; }

    // Draws the sublayers in this layer's coordinates (a view's bounds space for its own layer).
    void renderSublayers(gfx::Canvas& canvas) const;

private:
    void changed() const;
    void animate(AnimatedProperty property, const AnimatedValue& from, const AnimatedValue& to);
    AnimatedValue presentation(AnimatedProperty property, const AnimatedValue& model) const;
    void render(gfx::Canvas& canvas) const;

    View* owner_ = nullptr;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    gfx::Color borderColor_ = gfx::Color::blackColor();
    std::shared_ptr<gfx::Image> contents_;
    LayerGravity gravity_ = LayerGravity::Resize;
    // Standalone state.
    gfx::Point position_;
    gfx::Rect bounds_;
    double opacity_ = 1;
    bool hidden_ = false;
    bool masks_ = false;
    gfx::Color background_ = gfx::Color::clear();
    gfx::Transform3D transform_;
    struct Running {
        AnimatedValue from, to;
        double start = 0, duration = 0;
    };
    mutable std::map<AnimatedProperty, Running> animations_;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    Layer* superlayer_ = nullptr;
};

// Groups layer changes, as the phone's transactions do: inside begin and commit, setDisableActions
// turns the implicit animations off and setAnimationDuration sets their length. Transactions nest;
// the innermost open one holds. Without one open, layer changes animate for 0.25 s and the setters
// do nothing.
class Transaction {
public:
    static void begin();
    static void commit();
    static void setDisableActions(bool disable);
    static bool disableActions();
    static void setAnimationDuration(double seconds);
    static double animationDuration();
    static constexpr double kDefaultDuration = 0.25;
};

// The rectangle an image of `size` takes in `bounds` under a gravity.
gfx::Rect rectForGravity(LayerGravity gravity, gfx::Size size, const gfx::Rect& bounds);

// A turn by an angle (radians) about the axis (x, y, z) through the origin, as the phone's layers take
// it: about (0, 0, 1) it turns in the screen's plane, about (0, 1, 0) around the vertical axis.
gfx::Transform3D rotationTransform(double angle, double x, double y, double z);

}  // namespace ui
