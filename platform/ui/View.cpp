/*
 * Keeps a tree of views with their geometry, and lays out, draws, hit-tests and animates it.
 * Setters write the model value at once and pass through setAnimated, which records an animation
 * when an animation block is open; render and the covering checks read the presentation values,
 * while layout, hit testing and coordinate conversion read the model. Changes only mark work:
 * setNeedsLayout posts one pass to the run loop for all windows, and setNeedsDisplay raises one
 * dirty flag for the whole screen. Parents own their subviews, listed from back to front, and
 * subviews point back weakly.
 */
#include "ui/View.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "ui/AnimationGroup.h"
#include "ui/EditableText.h"
#include "ui/GestureRecognizer.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace ui {

namespace {

// Starts true, so the first takeDisplayDirty reports a change even if no view was marked.
bool displayDirty = true;
// Frames of the screen being drawn now (a window's frame may draw another window's views).
int framesDrawing = 0;
bool layoutPassScheduled = false;

// Many setNeedsLayout calls before the run loop's turn share one pass. The flag is cleared before
// the layout runs, so a view marked during the pass gets another pass instead of being lost.
void scheduleLayoutPass() {
    if (layoutPassScheduled) return;
    layoutPassScheduled = true;
    fnd::RunLoop::main().post([] {
        layoutPassScheduled = false;
        Window::layoutAllWindows();
    });
}

double now() {
    return fnd::Clock::current().now();
}

// The translation goes in the fourth row, as the matrix multiplies row vectors; the entries left
// alone keep what Transform3D starts with.
gfx::Transform3D transformFromAffine(const gfx::AffineTransform& t) {
    gfx::Transform3D m;
    m.m[0][0] = t.a;
    m.m[0][1] = t.b;
    m.m[1][0] = t.c;
    m.m[1][1] = t.d;
    m.m[3][0] = t.tx;
    m.m[3][1] = t.ty;
    return m;
}

// The transform is applied about the center, and the bounds origin plays no part. With center (50,
// 40) and bounds 20 by 10 the frame is (40, 35, 20, 10); a quarter turn makes it (45, 30, 10, 20).
gfx::Rect frameOf(gfx::Point center, const gfx::Rect& bounds, const gfx::Transform3D& transform) {
    gfx::Rect local(-bounds.width() / 2, -bounds.height() / 2, bounds.width(), bounds.height());
    gfx::AffineTransform t = transform.affine();
    gfx::Rect r = t.isIdentity() ? local : t.applyToRect(local);
    return r.offsetBy(center.x, center.y);
}

}  // namespace

// The members are set directly, not through setFrame, so building a view inside an animation block
// records no animation and marks nothing.
View::View(const gfx::Rect& frame) : layer_(*this) {
    bounds_ = gfx::Rect(0, 0, frame.width(), frame.height());
    center_ = frame.center();
}

View::~View() {
    // Someone else may still own a subview, which must then count as having no superview.
    for (auto& s : subviews_) s->superview_.reset();
}

void View::markDisplayDirty() {
    displayDirty = true;
}

bool View::isDisplayDirty() {
    return displayDirty;
}

// Reads and clears in one step, so a mark made after this call counts towards the next frame.
bool View::takeDisplayDirty() {
    bool was = displayDirty;
    displayDirty = false;
    return was;
}

// Geometry

gfx::Rect View::frame() const {
    return frameOf(center_, bounds_, transform_);
}

// The bounds origin is kept, so a scrolled view stays scrolled. The size goes into the bounds as
// given, before any transform, so under a transform frame() may return something else.
void View::setFrame(const gfx::Rect& frame) {
    gfx::Rect b = bounds_;
    b.size = {frame.width(), frame.height()};
    setBounds(b);
    setCenter(frame.center());
}

void View::setBounds(const gfx::Rect& bounds) {
    gfx::Rect old = assignAnimatedShown(AnimatedProperty::Bounds, bounds_, bounds);
    // Only a new size moves subviews and asks for layout; a new origin, as when scrolling, just
    // redraws. The subviews are resized after bounds_ holds the new size, because resizeSubviews
    // reads it from there.
    if (old.size != bounds.size) {
        resizeSubviews(old.size);
        setNeedsLayout();
        if (superview()) superview()->setNeedsLayout();
    }
}

void View::setCenter(gfx::Point center) {
    assignAnimatedShown(AnimatedProperty::Center, center_, center);
}

void View::setTransform(const gfx::AffineTransform& t) {
    setTransform3D(transformFromAffine(t));
}

void View::setTransform3D(const gfx::Transform3D& t) {
    assignAnimatedShown(AnimatedProperty::Transform, transform_, t);
}

void View::setAlpha(double alpha) {
    assignAnimatedShown(AnimatedProperty::Alpha, alpha_, alpha);
}

void View::setHidden(bool hidden) {
    if (hidden_ == hidden) return;
    // Marked as a shown view, since hiding it changes the screen as much as showing it.
    hidden_ = false;
    setNeedsDisplay();
    hidden_ = hidden;
}

void View::setBackgroundColor(gfx::Color color) {
    assignAnimatedShown(AnimatedProperty::BackgroundColor, backgroundColor_, color);
}

void View::setOpaque(bool opaque) {
    if (opaque_ == opaque) return;
    opaque_ = opaque;
    setNeedsDisplay();
}

void View::setClipsToBounds(bool clips) {
    if (clipsToBounds_ == clips) return;
    clipsToBounds_ = clips;
    setNeedsDisplay();
}

void View::setContentMode(ContentMode mode) {
    if (contentMode_ == mode) return;
    contentMode_ = mode;
    setNeedsDisplay();
}

// Tree

std::shared_ptr<Window> View::window() const {
    const View* v = this;
    while (true) {
        auto s = v->superview_.lock();
        if (!s) break;
        v = s.get();
    }
    auto* w = dynamic_cast<const Window*>(v);
    if (!w) return nullptr;
    return std::const_pointer_cast<Window>(std::static_pointer_cast<const Window>(w->shared_from_this()));
}

// Called twice for a move: with after false while the tree is still as it was, then with after
// true once it has changed. A view hears it before its subviews.
void View::notifyWindowChange(Window* oldWindow, Window* newWindow, bool after) {
    if (after) {
        didMoveToWindow();
    } else {
        willMoveToWindow(newWindow);
    }
    // A copy, since the callbacks may add or remove subviews while the loop runs.
    auto subs = subviews_;
    for (auto& s : subs) s->notifyWindowChange(oldWindow, newWindow, after);
}

// All adding and inserting ends here. Null, the view itself and any of its ancestors are refused,
// since an ancestor would close a loop that window() could never climb out of. An index past the
// end means in front.
void View::insertSubviewAt(const std::shared_ptr<View>& view, size_t index) {
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    auto self = sharedAs<View>();
    if (!self) return;
    // Holds the view while it is out of one subview list and not yet in the other.
    auto keep = view;
    auto oldSuper = view->superview();
    // Moving within the same superview only changes the order, so no callback is sent and no
    // layout is asked for.
    if (oldSuper.get() == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        size_t from = size_t(it - subviews_.begin());
        subviews_.erase(it);
        // The index was counted with the view still in the list. Moving A to index 2 in A, B, C
        // erases A, lowers the index to 1 and gives B, A, C, so A still lands just below C.
        if (index > from) --index;
        subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
        setNeedsDisplay();
        return;
    }
    auto oldWindow = view->window();
    auto newWindow = window();
    bool windowChanges = oldWindow != newWindow;
    // The "will" callbacks come while the view still has its old superview and window, the "did"
    // callbacks once superview_ and both lists agree. Both windows are read beforehand, as
    // window() changes its answer when superview_ does.
    view->willMoveToSuperview(this);
    if (windowChanges) view->notifyWindowChange(oldWindow.get(), newWindow.get(), false);
    if (oldSuper) {
        oldSuper->willRemoveSubview(view.get());
        auto& sibs = oldSuper->subviews_;
        sibs.erase(std::remove(sibs.begin(), sibs.end(), view), sibs.end());
    }
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    view->superview_ = self;
    if (windowChanges) view->notifyWindowChange(oldWindow.get(), newWindow.get(), true);
    view->didMoveToSuperview();
    didAddSubview(view.get());
    view->setNeedsLayout();
    setNeedsLayout();
    setNeedsDisplay();
}

void View::addSubview(const std::shared_ptr<View>& view) {
    insertSubviewAt(view, subviews_.size());
}

void View::insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index) {
    insertSubviewAt(view, index);
}

void View::insertSubviewAboveSubview(const std::shared_ptr<View>& view,
                                     const std::shared_ptr<View>& sibling) {
    // A sibling that is not a subview here puts the view in front of all others, and
    // insertSubviewBelowSubview does the same. The index may count the view itself;
    // insertSubviewAt corrects for that.
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    insertSubviewAt(view, it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()) + 1);
}

void View::insertSubviewBelowSubview(const std::shared_ptr<View>& view,
                                     const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    insertSubviewAt(view, it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()));
}

// Changes only the drawing and hit-test order: the view stays in the tree throughout, so it gets
// no callbacks.
void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.push_back(view);
    setNeedsDisplay();
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), view);
    setNeedsDisplay();
}

void View::exchangeSubviewAtIndexWithSubviewAtIndex(size_t a, size_t b) {
    if (a >= subviews_.size() || b >= subviews_.size()) return;
    std::swap(subviews_[a], subviews_[b]);
    setNeedsDisplay();
}

void View::detachFromSuperview() {
    auto sup = superview();
    if (!sup) return;
    // Erasing the view from its superview's list may drop the last owner, and its methods are
    // still called after that.
    auto self = sharedAs<View>();
    auto oldWindow = window();
    // An input being edited at or below this view resigns first, while it is still in the window.
    // The answer is ignored, so a refusal to end editing does not stop the removal.
    if (oldWindow) {
        auto first = Responder::currentFirstResponder();
        auto firstView = std::dynamic_pointer_cast<View>(first);
        if (firstView && (firstView.get() == this || firstView->isDescendantOfView(this))) {
            firstView->resignFirstResponder();
        }
    }
    willMoveToSuperview(nullptr);
    if (oldWindow) notifyWindowChange(oldWindow.get(), nullptr, false);
    sup->willRemoveSubview(this);
    auto& sibs = sup->subviews_;
    sibs.erase(std::remove_if(sibs.begin(), sibs.end(), [this](auto& v) { return v.get() == this; }),
               sibs.end());
    // A window also keeps a note of its overlay views, which must not outlast their removal.
    if (auto* w = dynamic_cast<Window*>(sup.get())) w->forgetOverlay({}, this);
    superview_.reset();
    if (oldWindow) notifyWindowChange(oldWindow.get(), nullptr, true);
    didMoveToSuperview();
    sup->setNeedsLayout();
    sup->setNeedsDisplay();
}

void View::removeFromSuperview() {
    detachFromSuperview();
}

// A view counts as its own descendant; endEditing relies on that when the first responder is the
// view it was called on.
bool View::isDescendantOfView(const View* view) const {
    if (!view) return false;
    for (const View* v = this; v;) {
        if (v == view) return true;
        auto s = v->superview_.lock();
        v = s.get();
    }
    return false;
}

// Searches depth first, starting with the view itself and going from the back subview to the
// front, so the first match wins when tags repeat.
std::shared_ptr<View> View::viewWithTag(int tag) {
    if (tag_ == tag) return sharedAs<View>();
    for (auto& s : subviews_) {
        if (auto found = s->viewWithTag(tag)) return found;
    }
    return nullptr;
}

// Layout

void View::setNeedsLayout() {
    needsLayout_ = true;
    scheduleLayoutPass();
}

namespace {

// Shared edges count as contained, so a rectangle contains its equal.
bool containsRect(const gfx::Rect& outer, const gfx::Rect& inner) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

bool onWholePixels(const gfx::Rect& device) {
    // The small tolerance absorbs rounding in the scale and offset arithmetic.
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    return whole(device.minX()) && whole(device.minY()) && whole(device.maxX()) && whole(device.maxY());
}

// The upright box around a rectangle's four corners after a conversion.
template <class Convert>
gfx::Rect boundingBox(const gfx::Rect& r, Convert convert) {
    gfx::Point a = convert({r.minX(), r.minY()});
    gfx::Point b = convert({r.maxX(), r.minY()});
    gfx::Point c = convert({r.minX(), r.maxY()});
    gfx::Point d = convert({r.maxX(), r.maxY()});
    double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// A parent is laid out before its subviews, because its layoutSubviews may set their frames and so
// mark them in turn. Unlike layoutVisibleTreeIfNeeded, it reaches views that are off screen too.
void View::layoutTreeIfNeeded() {
    if (needsLayout_) {
        // Cleared before the call, so that a setNeedsLayout made inside layoutSubviews survives
        // it.
        needsLayout_ = false;
        // Keeps the view alive in case layoutSubviews takes it out of its superview.
        auto keep = weak_from_this().lock();
        layoutSubviews();
    }
    auto subs = subviews_;
    for (auto& s : subs) s->layoutTreeIfNeeded();
}

// Says whether a view and all below it may be skipped, for layout and drawing alike. A view with a
// size that lies wholly outside is skipped even if it does not clip.
bool View::outsideArea(const gfx::Rect& rect, const gfx::Rect& area) const {
    // An empty view that does not clip may still show subviews hanging out of it.
    if (rect.isEmpty()) return clipsToBounds_;
    return !rect.intersects(area);
}

// The visible rectangle is in this view's own coordinates. A view skipped here keeps needsLayout_
// set, and that is what lets a later pass lay it out when it scrolls into view.
void View::layoutVisibleTreeIfNeeded(const gfx::Rect& visible) {
    if (needsLayout_) {
        needsLayout_ = false;
        auto keep = weak_from_this().lock();
        layoutSubviews();
    }
    // What the subviews may show is cut by this view's bounds when it clips.
    const gfx::Rect area = clipsToBounds_ ? visible.intersection(bounds_) : visible;
    auto subs = subviews_;
    for (auto& s : subs) {
        if (s->outsideArea(s->frame(), area)) continue;  // laid out when it comes into view
        // The area moves into the subview's coordinates. For a subview with frame (0, 100, 320,
        // 50) and bounds origin zero, the area (0, 0, 320, 480) becomes (0, -100, 320, 480).
        const gfx::Rect inSub = boundingBox(area, [&](gfx::Point p) { return s->fromSuperview(p); });
        s->layoutVisibleTreeIfNeeded(inSub);
    }
}

void View::layoutIfNeeded() {
    layoutTreeIfNeeded();
}

// By default the present size fits, so sizeToFit leaves such a view as it is unless a subclass
// answers otherwise.
gfx::Size View::sizeThatFits(gfx::Size) const {
    return bounds_.size;
}

void View::sizeToFit() {
    gfx::Size s = sizeThatFits(bounds_.size);
    gfx::Rect f = frame();
    setFrame({f.x(), f.y(), s.width, s.height});
}

void View::resizeSubviews(gfx::Size oldSize) {
    if (!autoresizesSubviews_) return;
    auto subs = subviews_;
    for (auto& s : subs) s->applyAutoresizing(oldSize, bounds_.size);
}

// Shares the superview's growth or shrinkage among the flexible parts on each axis in proportion
// to their present lengths. A superview going from 320 to 480 wide, with a view at x 40 and width
// 120 whose left margin and width are flexible, gives 40 to the margin and 120 to the width: x 80,
// width 240, right margin still 160.
void View::applyAutoresizing(gfx::Size oldSize, gfx::Size newSize) {
    if (autoresizingMask_ == AutoresizingMask::None) return;
    gfx::Rect f = frame();
    auto share = [](double delta, bool flexA, double a, bool flexB, double b, bool flexC, double c,
                    double& da, double& db) {
        int count = int(flexA) + int(flexB) + int(flexC);
        da = db = 0;
        if (count == 0 || delta == 0) return;
        // A negative margin, from a view hanging out of its superview, counts as zero, so it
        // cannot turn a share the wrong way.
        double sa = flexA ? std::max(0.0, a) : 0, sb = flexB ? std::max(0.0, b) : 0,
               sc = flexC ? std::max(0.0, c) : 0;
        double sum = sa + sb + sc;
        // When the flexible parts have no length there is no proportion to keep, so they share
        // equally: two empty flexible margins and a growth of 30 move the view by 15.
        if (sum <= 0) {
            da = flexA ? delta / count : 0;
            db = flexB ? delta / count : 0;
        } else {
            da = delta * sa / sum;
            db = delta * sb / sum;
        }
    };
    double dx, dw, dy, dh;
    // The right margin is measured against the old width. Its own share is not returned, since it
    // follows from the new x and width; the bottom margin below works alike.
    share(newSize.width - oldSize.width, autoresizingMask_ & AutoresizingMask::FlexibleLeftMargin, f.x(),
          autoresizingMask_ & AutoresizingMask::FlexibleWidth, f.width(),
          autoresizingMask_ & AutoresizingMask::FlexibleRightMargin, oldSize.width - f.x() - f.width(), dx,
          dw);
    share(newSize.height - oldSize.height, autoresizingMask_ & AutoresizingMask::FlexibleTopMargin, f.y(),
          autoresizingMask_ & AutoresizingMask::FlexibleHeight, f.height(),
          autoresizingMask_ & AutoresizingMask::FlexibleBottomMargin, oldSize.height - f.y() - f.height(), dy,
          dh);
    if (dx == 0 && dw == 0 && dy == 0 && dh == 0) return;
    setFrame({f.x() + dx, f.y() + dy, f.width() + dw, f.height() + dh});
}

// Drawing

View::ScreenFrame::ScreenFrame() {
    // While a ScreenFrame is alive, render notes in drawnOnScreen_ which views it reached. A count
    // rather than a flag lets frames nest, and rendering outside such a frame leaves the note
    // alone.
    ++framesDrawing;
}

View::ScreenFrame::~ScreenFrame() {
    --framesDrawing;
}

void View::setNeedsDisplay() {
    // The flag covers the whole screen, so once it is up the climb through the superviews can add
    // nothing.
    if (displayDirty) return;
    // A view that cannot show (hidden, or below a hidden view, or in no window) changes nothing on the
    // screen: a spinner turning in a hidden bar would otherwise have the screen redrawn for ever. It
    // marks the screen when it comes to show (shown, added to a window).
    const View* v = this;
    // Holds the ancestor that v points to until the next step of the climb.
    std::shared_ptr<View> up;
    while (true) {
        if (v->hidden_) return;
        up = v->superview_.lock();
        if (!up) break;
        v = up.get();
    }
    if (dynamic_cast<const Window*>(v)) displayDirty = true;
}

void View::drawRect(gfx::Canvas&, const gfx::Rect&) {}

void View::drawBackground(gfx::Canvas& canvas, const gfx::Rect& b, gfx::Color bg, double radius) {
    if (bg.isClear()) return;
    if (radius > 0) {
        canvas.fillRoundedRect(b, radius, bg);
    } else {
        canvas.fillRect(b, bg);
    }
}

// Draws back to front: background, layer contents, the view's own drawing, sublayers, subviews,
// then the border. The canvas arrives in the superview's coordinates and leaves unchanged, because
// each early return comes before save or after a matching restore.
void View::render(gfx::Canvas& canvas) {
    if (hidden_) return;
    double a = presentationAlpha();
    if (a <= 0) return;
    gfx::Point c = presentationCenter();
    gfx::Rect b = presentationBounds();
    gfx::AffineTransform t = presentationTransform().affine();
    canvas.save();
    // Moves the origin to the center, applies the transform there, then shifts so that the bounds
    // origin falls on the top left corner. With center (60, 50) and bounds (0, 30, 100, 80) the
    // shifts are (60, 50) and (-50, -70), so the content point (0, 30) lands at (10, 10).
    canvas.translate(c.x, c.y);
    if (!t.isIdentity()) canvas.concat(t);
    canvas.translate(-b.width() / 2 - b.x(), -b.height() / 2 - b.y());
    // A view wholly outside what the canvas still shows is not drawn, nor are its subviews.
    if (outsideArea(b, canvas.clipBounds())) {
        canvas.restore();
        return;
    }
    if (framesDrawing > 0) drawnOnScreen_ = true;
    double radius = layer_.cornerRadius();
    // Alpha applies to the view's drawing as a whole: through a transparency group when its parts
    // could show through one another, else straight to what it draws (the same pixels, far cheaper).
    bool group = a < 1 && needsTransparencyGroup();
    if (group) {
        canvas.beginTransparencyLayer(a);
    } else if (a < 1) {
        // Multiplied into the alpha already set, so that nested faded views combine; the restore
        // at the end undoes it.
        canvas.setAlpha(canvas.alpha() * a);
    }
    drawBackground(canvas, b, presentationBackgroundColor(), radius);
    if (clipsToBounds_) {
        if (radius > 0) {
            canvas.clipToRoundedRect(b, radius);
        } else {
            canvas.clipToRect(b);
        }
    }
    if (auto& img = layer_.contents())
        canvas.drawImage(img, rectForGravity(layer_.contentsGravity(), img->size(), b));
    drawRect(canvas, b);
    layer_.renderSublayers(canvas);
    auto subs = subviews_;
    std::vector<const View*> covered;
    // Subviews below the returned index are hidden entirely; those listed in covered lie at or
    // above it and are skipped one by one.
    for (size_t i = coveredSubviews(subs, canvas, covered); i < subs.size(); ++i) {
        if (std::find(covered.begin(), covered.end(), subs[i].get()) != covered.end()) continue;
        subs[i]->render(canvas);
    }
    if (layer_.borderWidth() > 0) {
        double w = layer_.borderWidth();
        // A stroke is centred on its path, so insetting by half the width keeps the border inside
        // the bounds. With width 4 and radius 10 the path is inset by 2 and its radius is 8, which
        // leaves the outer edge at radius 10.
        gfx::Rect r = b.insetBy(w / 2, w / 2);
        if (radius > 0) {
            canvas.strokeRoundedRect(r, std::max(0.0, radius - w / 2), layer_.borderColor(), w);
        } else {
            canvas.strokeRect(r, layer_.borderColor(), w);
        }
    }
    // The group must close before restore, as it was opened after save.
    if (group) canvas.endTransparencyLayer();
    canvas.restore();
}

View::OwnDrawing View::ownDrawing() const {
    // A plain view draws nothing of its own; a subclass may draw anything unless it says otherwise.
    return typeid(*this) == typeid(View) ? OwnDrawing::None : OwnDrawing::Overlapping;
}

// Counts the parts that could overlap; one part alone can take the alpha directly. A background
// with a border counts two and needs a group. Overlapping own drawing counts two by itself, and
// anything below the view is taken to overlap without a closer look.
bool View::needsTransparencyGroup() const {
    if (!subviews_.empty() || !layer_.sublayers().empty()) return true;
    int parts = 0;
    if (!presentationBackgroundColor().isClear()) ++parts;
    if (layer_.contents()) ++parts;
    if (layer_.borderWidth() > 0) ++parts;
    switch (ownDrawing()) {
        case OwnDrawing::None:
            break;
        case OwnDrawing::Single:
            ++parts;
            break;
        case OwnDrawing::Overlapping:
            parts += 2;
            break;
    }
    return parts > 1;
}

// The opaque flag alone is not enough: a background at full alpha or an opaque image must really
// cover the bounds. A transform that only moves the view is accepted, since the frame it is
// compared by includes the move. Rounded corners are refused because they leave gaps.
bool View::fillsFrameOpaquely(bool onWholePixels) const {
    if (hidden_ || !opaque_ || layer_.cornerRadius() > 0 || presentationAlpha() < 1) return false;
    const gfx::AffineTransform t = presentationTransform().affine();
    if (t.a != 1 || t.b != 0 || t.c != 0 || t.d != 1) return false;
    if (presentationBounds().isEmpty()) return false;
    if (backgroundFillsBounds() && presentationBackgroundColor().a >= 1) return true;
    // An image's edge pixels are only whole where it lands on whole pixels.
    return onWholePixels && paintsBoundsWithOpaqueImage();
}

// Returns the index of the lowest subview that must be drawn, and lists in covered those above it
// that are hidden one by one. With A and B both opaque over the whole area and a small C in front,
// the result is 1 and only A is left out. Zero means that no subview hides the whole area.
size_t View::coveredSubviews(const std::vector<std::shared_ptr<View>>& subs, gfx::Canvas& canvas,
                             std::vector<const View*>& covered) {
    // Compared in device pixels, so that a covering view's edge that only partly covers a pixel does
    // not count as covering it: what is covered is rounded out to whole pixels first. A canvas that is
    // turned or mirrored compares nothing.
    cairo_matrix_t m;
    cairo_get_matrix(canvas.cairo(), &m);
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return 0;
    auto toDevice = [&](const gfx::Rect& r) {
        return gfx::Rect(r.minX() * m.xx + m.x0, r.minY() * m.yy + m.y0, r.width() * m.xx, r.height() * m.yy);
    };
    auto roundedOut = [](const gfx::Rect& r) {
        const double x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
        return gfx::Rect(x0, y0, std::ceil(r.maxX()) - x0, std::ceil(r.maxY()) - y0);
    };
    const gfx::Rect area = canvas.clipBounds();
    const gfx::Rect areaPixels = roundedOut(toDevice(area));
    // From the top down: below a subview that paints the whole area opaquely nothing shows, and
    // below one that paints a subview's whole frame, that subview does not show when it clips to its
    // frame (else it may draw outside it). The topmost few such subviews are compared with.
    constexpr size_t kCovers = 4;
    // Limits how deep hidesArea looks for a hiding view, and so what the search may cost in each
    // frame; a deeper one is just not found, and more is drawn.
    constexpr int kCoverDepth = 6;
    gfx::Rect covers[kCovers];
    size_t coverCount = 0;
    // Testing before decrementing lets the unsigned index stop after 0 without wrapping round.
    for (size_t i = subs.size(); i-- > 0;) {
        const View& s = *subs[i];
        // The covers gathered so far all lie in front of this subview, because it adds its own
        // frame only at the end of the turn.
        if (s.clipsToBounds_ && coverCount > 0) {
            // Only the part inside the clip needs to be covered. An empty part is not listed, as
            // render drops most such views itself.
            const gfx::Rect shown = s.presentationFrame().intersection(area);
            if (!shown.isEmpty()) {
                const gfx::Rect pixels = roundedOut(toDevice(shown));
                if (std::any_of(covers, covers + coverCount,
                                [&](const gfx::Rect& c) { return containsRect(c, pixels); }))
                    covered.push_back(&s);
            }
        }
        // A cover is not rounded out, while what it must hide is. A cover spanning 0.5 to 10.5
        // therefore does not hide pixels 0 to 11, whose edges it paints only in part.
        const gfx::Rect f = toDevice(s.presentationFrame());
        if (!s.fillsFrameOpaquely(onWholePixels(f))) {
            // A see-through container (a tab shell, a screen's frame) may hold an opaque view that hides
            // the whole area.
            if (s.hidesArea(m.x0, m.y0, m.xx, m.yy, areaPixels, kCoverDepth)) return i;
            continue;
        }
        if (containsRect(f, areaPixels)) return i;
        // Once the list is full, further covers are left out; that may cause extra drawing but
        // never a missing view.
        if (coverCount < kCovers) covers[coverCount++] = f;
    }
    return 0;
}

// Looks for one view, here or further down, that paints every pixel of the area. Two views that
// hide it only together are not recognised, so the answer errs towards drawing more.
bool View::hidesArea(double x0, double y0, double xx, double yy, const gfx::Rect& areaPixels,
                     int depth) const {
    // (x0, y0, xx, yy) map the superview's coordinates to device pixels. Only views moved without
    // turning or scaling, shown at alpha 1, and themselves over the whole area are looked into.
    if (hidden_ || presentationAlpha() < 1) return false;
    const gfx::AffineTransform t = presentationTransform().affine();
    if (t.a != 1 || t.b != 0 || t.c != 0 || t.d != 1) return false;
    const gfx::Rect f = presentationFrame();
    const gfx::Rect device(f.minX() * xx + x0, f.minY() * yy + y0, f.width() * xx, f.height() * yy);
    if (!containsRect(device, areaPixels)) return false;
    if (fillsFrameOpaquely(onWholePixels(device))) return true;
    // Clipping to round corners cuts into whatever lies inside, so no subview can then fill the
    // area.
    if (depth == 0 || (clipsToBounds_ && layer_.cornerRadius() > 0)) return false;
    const gfx::Rect b = presentationBounds();
    // Gives the device position of this view's own zero point for its subviews. With x0 0, scale
    // 2, frame x 10 and bounds x 30 it is -40, so a subview at x 30 lands at 20, just where the
    // frame begins.
    const double cx = x0 + (f.minX() - b.minX()) * xx, cy = y0 + (f.minY() - b.minY()) * yy;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
        if ((*it)->hidesArea(cx, cy, xx, yy, areaPixels, depth - 1)) return true;
    return false;
}

// Coordinates

gfx::Point View::toSuperview(gfx::Point p) const {
    gfx::Point q{p.x - bounds_.x() - bounds_.width() / 2, p.y - bounds_.y() - bounds_.height() / 2};
    gfx::AffineTransform t = transform_.affine();
    if (!t.isIdentity()) q = t.apply(q);
    return {center_.x + q.x, center_.y + q.y};
}

gfx::Point View::fromSuperview(gfx::Point p) const {
    gfx::Point q{p.x - center_.x, p.y - center_.y};
    gfx::AffineTransform t = transform_.affine();
    if (!t.isIdentity()) q = t.inverted().apply(q);
    return {q.x + bounds_.x() + bounds_.width() / 2, q.y + bounds_.y() + bounds_.height() / 2};
}

// Walks down from the root. The chain is gathered upwards from this view, so it is applied
// backwards, from the outermost view to this one.
gfx::Point View::fromWindow(gfx::Point p) const {
    std::vector<const View*> chain;
    for (const View* u = this; u;) {
        chain.push_back(u);
        auto s = u->superview_.lock();
        u = s.get();
    }
    // The root is dropped because the point is already in its coordinates; its own center and
    // transform are not applied.
    chain.pop_back();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->fromSuperview(p);
    return p;
}

// Goes up to the root and down again, so the two views need no common ancestor nearer than that. A
// null view leaves the point in the root's coordinates.
gfx::Point View::convertPointToView(gfx::Point p, const View* view) const {
    const View* v = this;
    while (auto s = v->superview_.lock()) {
        p = v->toSuperview(p);
        v = s.get();
    }
    return view ? view->fromWindow(p) : p;
}

gfx::Point View::convertPointFromView(gfx::Point p, const View* view) const {
    return view ? view->convertPointToView(p, this) : fromWindow(p);
}

gfx::Rect View::convertRectToView(const gfx::Rect& r, const View* view) const {
    return boundingBox(r, [&](gfx::Point p) { return convertPointToView(p, view); });
}

gfx::Rect View::convertRectFromView(const gfx::Rect& r, const View* view) const {
    return boundingBox(r, [&](gfx::Point p) { return convertPointFromView(p, view); });
}

// Touches

bool View::takesTouches() const {
    if (hidden_ || alpha_ < 0.01 || !userInteractionEnabled_) return false;
    for (auto& [property, animation] : animations_) {
        if (animation.group && !animation.group->options.allowUserInteraction) return false;
    }
    return true;
}

// The point is in this view's coordinates. The front subview is asked first, and the view itself
// answers when none does. Subviews are not asked about a point outside this view, even where they
// stick out of it.
std::shared_ptr<View> View::hitTestWithEvent(gfx::Point p, const Event* event) {
    if (!takesTouches() || !pointInsideWithEvent(p, event)) return nullptr;
    auto subs = subviews_;
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (auto hit = (*it)->hitTestWithEvent((*it)->fromSuperview(p), event)) return hit;
    }
    return sharedAs<View>();
}

bool View::pointInsideWithEvent(gfx::Point p, const Event*) const {
    return bounds_.contains(p);
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // A recognizer belongs to one view at a time, so it leaves the old one first. Adding it again
    // to the same view moves it to the end of the list rather than listing it twice.
    if (auto old = recognizer->view()) old->removeGestureRecognizer(recognizer.get());
    recognizers_.push_back(recognizer);
    recognizer->setView({}, sharedAs<View>());
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                           [&](auto& r) { return r.get() == recognizer; });
    if (it == recognizers_.end()) return;
    (*it)->setView({}, nullptr);
    recognizers_.erase(it);
}

// Returns true when nothing at or below this view is being edited, as there is nothing to end.
// Without Force the first responder may refuse, and its answer is returned.
bool View::endEditing(EndEditing mode) {
    auto first = std::dynamic_pointer_cast<View>(Responder::currentFirstResponder());
    if (!first || !first->isDescendantOfView(this)) return true;
    if (mode == EndEditing::Force) {
        // The delegate is not asked: the input resigns whatever it would answer.
        if (auto* input = dynamic_cast<EditableText*>(first.get())) {
            input->forceEndEditing();
        } else {
            first->resignFirstResponder();
        }
        return true;
    }
    return first->resignFirstResponder();
}

// A controller comes between its own root view and that view's superview; any other view passes
// straight to its superview.
std::shared_ptr<Responder> View::nextResponder() const {
    if (auto vc = viewController_.lock()) {
        if (vc->isViewLoaded() && vc->view().get() == this) return vc;
    }
    return superview();
}

// Animations

AnimatedValue View::modelValue(AnimatedProperty property) const {
    switch (property) {
        case AnimatedProperty::Center:
            return center_;
        case AnimatedProperty::Bounds:
            return bounds_;
        case AnimatedProperty::Alpha:
            return alpha_;
        case AnimatedProperty::Transform:
            return transform_;
        case AnimatedProperty::BackgroundColor:
            break;
    }
    return backgroundColor_;
}

// Expects the member to hold the new value already, and decides only what is shown on the way
// there. At most one animation is kept per property.
void View::setAnimated(AnimatedProperty property, const AnimatedValue& oldValue,
                       const AnimatedValue& newValue) {
    auto group = AnimationGroup::current();
    auto self = group ? sharedAs<View>() : nullptr;
    // With no block open the change shows at once, so a running animation must go, or
    // presentationValue would go on returning its values.
    if (!group || !self) {
        stopAnimation(property);
        return;
    }
    auto it = animations_.find(property);
    // A second change in the same block moves only the target: alpha set from 1 to 0.5 and then to
    // 0 animates from 1 to 0.
    if (it != animations_.end() && it->second.group == group) {
        it->second.to = newValue;
        return;
    }
    AnimatedValue from = oldValue;
    if (it != animations_.end()) {
        // Starts from what is on screen now, avoiding a jump. Without this option the new
        // animation starts from the old model value, where the interrupted one was heading.
        if (group->options.beginFromCurrentState) from = it->second.valueAt(now());
        // The group is copied out because erasing the entry destroys the pointer it holds.
        auto old = it->second.group;
        animations_.erase(it);
        if (old) old->entryInterrupted();
    }
    animations_[property] = PropertyAnimation{from, newValue, group};
    group->addEntry(self, property);
}

template <class T>
T View::assignAnimated(AnimatedProperty property, T& member, const T& value) {
    T old = member;
    member = value;
    setAnimated(property, old, value);
    return old;
}

template <class T>
T View::assignAnimatedShown(AnimatedProperty property, T& member, const T& value) {
    // Setting the value a view already shows changes nothing on screen, unless it starts or stops an
    // animation of it; layout passes set many frames to what they were.
    bool animated = animations_.count(property) != 0;
    T old = assignAnimated(property, member, value);
    if (old != value || animated || animations_.count(property) != 0) setNeedsDisplay();
    return old;
}

void View::stopAnimation(AnimatedProperty property) {
    auto it = animations_.find(property);
    if (it == animations_.end()) return;
    auto group = it->second.group;
    animations_.erase(it);
    if (group) group->entryInterrupted();
}

void View::removeAllAnimations() {
    // The entries are moved to a local map first, so the loop is not disturbed if a group's
    // reaction changes animations_.
    auto animations = std::move(animations_);
    animations_.clear();
    for (auto& [property, animation] : animations) {
        if (animation.group) animation.group->entryInterrupted();
    }
    setNeedsDisplay();
}

// The group must match: if a later block has animated the property since, the entry is that
// block's and has to stay when the earlier one finishes.
void View::finishAnimation(fnd::PassKey<AnimationGroup>, AnimatedProperty property,
                           const AnimationGroup* group) {
    auto it = animations_.find(property);
    if (it == animations_.end() || it->second.group.get() != group) return;
    animations_.erase(it);
    setNeedsDisplay();
}

// Without an animation the model value is what shows. T must be the type that setAnimated stored
// for the property, or std::get throws.
template <class T>
T View::presentationValue(AnimatedProperty property, const T& model) const {
    auto it = animations_.find(property);
    return it == animations_.end() ? model : std::get<T>(it->second.valueAt(now()));
}

gfx::Point View::presentationCenter() const {
    return presentationValue(AnimatedProperty::Center, center_);
}

gfx::Rect View::presentationBounds() const {
    return presentationValue(AnimatedProperty::Bounds, bounds_);
}

double View::presentationAlpha() const {
    return presentationValue(AnimatedProperty::Alpha, alpha_);
}

gfx::Transform3D View::presentationTransform() const {
    return presentationValue(AnimatedProperty::Transform, transform_);
}

gfx::Color View::presentationBackgroundColor() const {
    return presentationValue(AnimatedProperty::BackgroundColor, backgroundColor_);
}

gfx::Rect View::presentationFrame() const {
    return frameOf(presentationCenter(), presentationBounds(), presentationTransform());
}

// The group is open while the block runs, and that is how setters called inside it find it and add
// their entries. It is filled in before opening, so the first entry already sees its options.
void View::animateWithDuration(double duration, const std::function<void()>& animations,
                               std::function<void(bool)> completion, double delay, AnimationOptions options) {
    auto group = std::make_shared<AnimationGroup>();
    group->duration = duration;
    group->delay = delay;
    group->options = options;
    group->completion = std::move(completion);
    AnimationGroup::open(group);
    if (animations) animations();
    AnimationGroup::commit();
}

// Opens a block that stays open until commitAnimations, so the two calls must pair. The setters
// below configure whichever block is open.
void View::beginAnimationsContext(const std::string& name, void* context) {
    auto group = std::make_shared<AnimationGroup>();
    group->name = name;
    group->context = context;
    AnimationGroup::open(group);
}

namespace {
// Animations are switched on just for the lookup and then put back, so an open block can be
// configured while they are disabled. With no block open nothing happens.
template <class F>
void withOpenBlock(F f) {
    bool was = AnimationGroup::enabled();
    AnimationGroup::setEnabled(true);
    auto group = AnimationGroup::current();
    AnimationGroup::setEnabled(was);
    if (group) f(*group);
}
}  // namespace

void View::setAnimationDuration(double duration) {
    withOpenBlock([&](AnimationGroup& g) { g.duration = duration; });
}
void View::setAnimationDelay(double delay) {
    withOpenBlock([&](AnimationGroup& g) { g.delay = delay; });
}
void View::setAnimationCurve(AnimationCurve curve) {
    withOpenBlock([&](AnimationGroup& g) { g.options.curve = curve; });
}
void View::setAnimationBeginsFromCurrentState(bool fromCurrent) {
    withOpenBlock([&](AnimationGroup& g) { g.options.beginFromCurrentState = fromCurrent; });
}
void View::setAnimationDelegate(const std::shared_ptr<const void>& delegate) {
    withOpenBlock([&](AnimationGroup& g) {
        g.hasDelegate = delegate != nullptr;
        g.delegate = delegate;
    });
}
void View::setAnimationDidStopSelector(std::function<void(const std::string&, bool)> fn) {
    // Moving fn is fine because withOpenBlock calls its function at most once.
    withOpenBlock([&](AnimationGroup& g) { g.didStop = std::move(fn); });
}
void View::commitAnimations() {
    AnimationGroup::commit();
}
void View::setAnimationsEnabled(bool enabled) {
    AnimationGroup::setEnabled(enabled);
}
bool View::areAnimationsEnabled() {
    return AnimationGroup::enabled();
}

}  // namespace ui
