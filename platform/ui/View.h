#pragma once
// A rectangle on the screen and the root of everything drawn. Geometry follows the phone: the model
// is bounds, center (the position of the bounds' middle in the superview) and transform about the
// middle; frame is derived from them. A superview owns its subviews; the superview link is weak.
//
// Rules kept here where the framework leaves room:
// - Autoresizing: when a view's bounds size changes, each subview's frame is adjusted by its mask; the
//   change in width (height) is shared among the flexible parts (left margin, width, right margin) in
//   proportion to their sizes, or equally when they are all zero. Then the view needs layout.
// - Layout runs on the next pass of the main run loop (or at once with layoutIfNeeded), before
//   touches are delivered and before the window is drawn.
// - Views outside the visible area (the window, cut by every superview that clips to its bounds) are
//   neither laid out by the run loop's pass nor drawn, and neither are their subviews: a subview that
//   hangs outside such a view's frame goes with it. An empty view that does not clip counts as
//   visible, for what hangs out of it. layoutIfNeeded lays out the whole tree.
// - Animations: inside an animation block the model value changes at once and the presentation
//   value moves on the clock. Setting an animated property outside a block stops its running animation
//   (its completion reports not finished) and shows the new value at once.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PassKey.h"
#include "gfx/Canvas.h"
#include "gfx/Color.h"
#include "gfx/Geometry.h"
#include "ui/Layer.h"
#include "ui/Responder.h"
#include "ui/ViewAnimation.h"

namespace ui {

class GestureRecognizer;
class ViewController;
class Window;

enum class AutoresizingMask : unsigned {
    None = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};
constexpr AutoresizingMask operator|(AutoresizingMask a, AutoresizingMask b) {
    return AutoresizingMask(unsigned(a) | unsigned(b));
}
constexpr bool operator&(AutoresizingMask a, AutoresizingMask b) {
    return (unsigned(a) & unsigned(b)) != 0;
}

// How View::endEditing treats a text input's delegate: Ask lets the delegate keep editing, Force
// resigns the input whatever the delegate would answer.
enum class EndEditing { Ask, Force };

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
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

class View : public Responder {
public:
    explicit View(const gfx::Rect& frame = {});
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Called by ui::make once the view is owned by a shared_ptr: where subviews are built.
    virtual void didMake() {}

    // Geometry (model values).
    gfx::Rect frame() const;
    virtual void setFrame(const gfx::Rect& frame);
    gfx::Rect bounds() const { return bounds_; }
    virtual void setBounds(const gfx::Rect& bounds);
    gfx::Point center() const { return center_; }
    virtual void setCenter(gfx::Point center);
    gfx::AffineTransform transform() const { return transform_.affine(); }
    void setTransform(const gfx::AffineTransform& t);
    const gfx::Transform3D& transform3D() const { return transform_; }
    void setTransform3D(const gfx::Transform3D& t);

    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    // Whether a frame of the screen has drawn the view since it was made (a snapshot does not count):
    // what it shows has been seen.
    bool hasBeenOnScreen() const { return drawnOnScreen_; }
    // Held while a frame of the screen is drawn, so that the views it draws count as seen.
    struct ScreenFrame {
        ScreenFrame();
        ~ScreenFrame();
        ScreenFrame(const ScreenFrame&) = delete;
        ScreenFrame& operator=(const ScreenFrame&) = delete;
    };
    virtual void setHidden(bool hidden);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque);
    gfx::Color backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(gfx::Color color);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    AutoresizingMask autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(AutoresizingMask mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }

    // The tree.
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // The window at the top of the tree, or nullptr when the view is not in one.
    std::shared_ptr<Window> window() const;
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewAboveSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewBelowSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void exchangeSubviewAtIndexWithSubviewAtIndex(size_t a, size_t b);
    void removeFromSuperview();
    bool isDescendantOfView(const View* view) const;
    // This view when its tag matches, else the first match depth-first among the subviews in order.
    std::shared_ptr<View> viewWithTag(int tag);

    // Hooks of the tree; the defaults do nothing.
    virtual void willMoveToSuperview(View*) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window*) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View*) {}
    virtual void willRemoveSubview(View*) {}

    // Layout.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();
    bool needsLayout() const { return needsLayout_; }
    // The size that suits the view's content within size; the default is the current size.
    virtual gfx::Size sizeThatFits(gfx::Size size) const;
    void sizeToFit();

    // Drawing.
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const gfx::Rect&) { setNeedsDisplay(); }
    // Draws the view's own content in its bounds' coordinates, above the background and the layer's
    // contents and below the subviews. The default draws nothing.
    virtual void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect);
    // Fills the background colour (rounded by the layer's corner radius) under everything else; a
    // view whose background takes another shape draws it here.
    virtual void drawBackground(gfx::Canvas& canvas, const gfx::Rect& bounds, gfx::Color color,
                                double cornerRadius);
    // Draws the view and its subtree, with the canvas in the superview's coordinates, using the
    // presentation values of running animations. A subview that an opaque sibling above it wholly
    // covers is not drawn (nor its subtree); it stays in the tree. Alpha below 1 draws the view
    // through a transparency group only when its parts could show through one another.
    virtual void render(gfx::Canvas& canvas);

    // What drawRect lays on the canvas: nothing, one mark (an image), or marks that may overlap.
    enum class OwnDrawing { None, Single, Overlapping };
    // The plain view draws nothing; any other view Overlapping unless it says otherwise.
    virtual OwnDrawing ownDrawing() const;
    // Whether the view paints its whole frame opaquely (so that what lies below does not show): opaque,
    // alpha 1, no corner radius, shown, moved by its transform (if at all) without turning or scaling,
    // and an opaque background filling its bounds, or, when the frame lies on whole device pixels, an
    // opaque image filling them.
    bool fillsFrameOpaquely(bool onWholePixels) const;

    // Coordinates.
    gfx::Point convertPointToView(gfx::Point p, const View* view) const;
    gfx::Point convertPointFromView(gfx::Point p, const View* view) const;
    gfx::Rect convertRectToView(const gfx::Rect& r, const View* view) const;
    gfx::Rect convertRectFromView(const gfx::Rect& r, const View* view) const;

    // Touches.
    virtual std::shared_ptr<View> hitTestWithEvent(gfx::Point p, const Event* event);
    virtual bool pointInsideWithEvent(gfx::Point p, const Event* event) const;
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    // Resigns the first responder when it is this view or below it; with Force a text input resigns
    // without asking its delegate. Whether the first responder resigned (always true with Force).
    bool endEditing(EndEditing mode);

    // The responder chain: the view's controller when it is a controller's root view, else the superview.
    std::shared_ptr<Responder> nextResponder() const override;
    std::shared_ptr<ViewController> owningViewController() const { return viewController_.lock(); }
    void setOwningViewController(const std::shared_ptr<ViewController>& vc) { viewController_ = vc; }

    // What is on screen while animations run.
    gfx::Rect presentationFrame() const;
    gfx::Rect presentationBounds() const;
    gfx::Point presentationCenter() const;
    double presentationAlpha() const;
    gfx::Transform3D presentationTransform() const;
    gfx::Color presentationBackgroundColor() const;
    bool hasRunningAnimations() const { return !animations_.empty(); }
    void removeAllAnimations();

    // Animations. Blocks nest; the innermost open one takes the changes.
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = {}, double delay = 0,
                                    AnimationOptions options = {});
    // Changes a view's content with a transition: the view turns about its vertical axis, showing what
    // it showed before until it is edge-on half-way, then the changed content turning to face the user.
    // The animations run at once (the model changes immediately); the completion hears whether the
    // turn ran to its end.
    static void transitionWithViewDurationOptionsAnimationsCompletion(
        const std::shared_ptr<View>& view, double duration, ViewTransition transition,
        const std::function<void()>& animations, std::function<void(bool finished)> completion = {});
    static void beginAnimationsContext(const std::string& name, void* context = nullptr);
    static void setAnimationDuration(double duration);
    static void setAnimationDelay(double delay);
    static void setAnimationCurve(AnimationCurve curve);
    static void setAnimationBeginsFromCurrentState(bool fromCurrent);
    // The did-stop function is called only while the delegate (held weakly) is alive; without a
    // delegate it is always called.
    static void setAnimationDelegate(const std::shared_ptr<const void>& delegate);
    static void setAnimationDidStopSelector(std::function<void(const std::string& name, bool finished)> fn);
    static void commitAnimations();
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    // An animation group ends its animations of this view.
    void finishAnimation(fnd::PassKey<AnimationGroup>, AnimatedProperty property,
                         const AnimationGroup* group);

    // Whether a change that needs the screen redrawn happened since the last takeDisplayDirty, and
    // taking that (the host draws a frame only then). Every change of what a view shows marks it:
    // setNeedsDisplay, the setters of geometry, alpha, hiddenness, colours and the layer, changes of
    // the tree, running animations (every 1/60 s). Setting a value the view already has does not.
    static bool isDisplayDirty();
    static bool takeDisplayDirty();
    static void markDisplayDirty();

protected:
    // Whether drawBackground fills the bounds with the colour; a view whose background takes another
    // shape answers false.
    virtual bool backgroundFillsBounds() const { return true; }
    // Whether the view's own drawing lays an opaque image over the whole of its bounds.
    virtual bool paintsBoundsWithOpaqueImage() const { return false; }
    // Used by subclasses and containers that place subviews directly.
    std::vector<std::shared_ptr<View>>& mutableSubviews() { return subviews_; }

private:
    friend class Layer;
    friend class Window;
    void insertSubviewAt(const std::shared_ptr<View>& view, size_t index);
    void detachFromSuperview();
    void resizeSubviews(gfx::Size oldSize);
    void applyAutoresizing(gfx::Size oldSize, gfx::Size newSize);
    void layoutTreeIfNeeded();
    // The layout pass before drawing: lays out the views that show in visible (this view's bounds
    // coordinates) and leaves those outside it marked, to be laid out when they come into view.
    void layoutVisibleTreeIfNeeded(const gfx::Rect& visible);
    // Whether the view, at rect, shows nothing of itself or its subviews inside area.
    bool outsideArea(const gfx::Rect& rect, const gfx::Rect& area) const;
    bool takesTouches() const;
    bool needsTransparencyGroup() const;
    // Whether the view or an opaque view in its subtree (looked for down to depth levels) paints all of
    // areaPixels, with (x0, y0, xx, yy) mapping the superview's coordinates to device pixels.
    bool hidesArea(double x0, double y0, double xx, double yy, const gfx::Rect& areaPixels, int depth) const;
    // The index from which subviews are drawn where the canvas shows now (those below it are covered),
    // and in covered the ones above it that an opaque sibling hides.
    static size_t coveredSubviews(const std::vector<std::shared_ptr<View>>& subs, gfx::Canvas& canvas,
                                  std::vector<const View*>& covered);
    void setAnimated(AnimatedProperty property, const AnimatedValue& oldValue, const AnimatedValue& newValue);
    // Sets a model value and hands the change to setAnimated; gives the old value.
    template <class T>
    T assignAnimated(AnimatedProperty property, T& member, const T& value);
    // assignAnimated, marking the screen for redrawing when what shows changes.
    template <class T>
    T assignAnimatedShown(AnimatedProperty property, T& member, const T& value);
    // The running animation's value of a property, or the model value.
    template <class T>
    T presentationValue(AnimatedProperty property, const T& model) const;
    void stopAnimation(AnimatedProperty property);
    AnimatedValue modelValue(AnimatedProperty property) const;
    // Maps a point from this view's bounds to its superview's coordinates and back (model values).
    gfx::Point toSuperview(gfx::Point p) const;
    gfx::Point fromSuperview(gfx::Point p) const;
    // From the coordinates of the top of this view's tree to this view's.
    gfx::Point fromWindow(gfx::Point p) const;
    void notifyWindowChange(Window* oldWindow, Window* newWindow, bool after);

    gfx::Rect bounds_;
    gfx::Point center_;
    gfx::Transform3D transform_;
    double alpha_ = 1;
    bool hidden_ = false;
    bool drawnOnScreen_ = false;
    bool opaque_ = true;
    gfx::Color backgroundColor_ = gfx::Color::clear();
    bool clipsToBounds_ = false;
    int tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    AutoresizingMask autoresizingMask_ = AutoresizingMask::None;
    bool autoresizesSubviews_ = true;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::string accessibilityLabel_;
    bool needsLayout_ = true;

    Layer layer_;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<ViewController> viewController_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::map<AnimatedProperty, PropertyAnimation> animations_;
};

// Makes a view, screen or control in a shared_ptr and calls its didMake hook when it has one.
template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    if constexpr (requires { object->didMake(); }) object->didMake();
    return object;
}

}  // namespace ui
