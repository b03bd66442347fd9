/*
 * Keeps the state of drawing layers and paints standalone ones. An animatable setter on a
 * standalone layer records a run from the value on screen to the new one, then stores the new one
 * as the model value; the presentation getters work out the value in between from the clock, and
 * rendering reads those. A view's own layer passes its transform, masking and animation removal on
 * to the view. Transactions form one shared stack whose top entry decides whether a change
 * animates and for how long.
 */
#include "ui/Layer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/Clock.h"
#include "gfx/Canvas.h"
#include "ui/View.h"

namespace ui {

namespace {

struct TransactionState {
    bool disableActions = false;
    double duration = Transaction::kDefaultDuration;
};

std::vector<TransactionState>& transactions() {
    // Allocated once and not freed, so the stack stays usable while other static objects are
    // destroyed at exit.
    static auto* stack = new std::vector<TransactionState>();
    return *stack;
}

double clockNow() {
    return fnd::Clock::current().now();
}

// The angle of a transform that only turns in the screen's plane, or nothing for any other transform.
std::optional<double> planeRotation(const gfx::Transform3D& t) {
    // For a turn about the z axis the first row starts with the cosine and the sine, which give
    // the angle.
    double c = t.m[0][0], s = t.m[0][1];
    gfx::Transform3D r = rotationTransform(std::atan2(s, c), 0, 0, 1);
    // Rebuilds the pure turn and compares all 16 elements; a scale, a shift or a turn about
    // another axis differs somewhere and gives nothing.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::abs(r.m[i][j] - t.m[i][j]) > 1e-9) return std::nullopt;
    return std::atan2(s, c);
}

// Turns in the plane interpolate by angle (an arrow turning half round stays an arrow on the way);
// everything else element by element.
AnimatedValue interpolateLayerValue(const AnimatedValue& from, const AnimatedValue& to, double f) {
    if (auto* a = std::get_if<gfx::Transform3D>(&from)) {
        // Both ends must hold the same type, or std::get throws.
        auto ra = planeRotation(*a), rb = planeRotation(std::get<gfx::Transform3D>(to));
        // Going from 0 to π, the halfway point is a quarter turn; averaging the elements would
        // give 0 for both cosine and sine and flatten the picture to nothing.
        if (ra && rb) return rotationTransform(*ra + (*rb - *ra) * f, 0, 0, 1);
    }
    return interpolateAnimatedValue(from, to, f);
}

}  // namespace

void Transaction::begin() {
    auto& stack = transactions();
    // A nested transaction starts with a copy of the enclosing settings, so disabled actions stay
    // disabled inside it until changed there.
    stack.push_back(stack.empty() ? TransactionState{} : stack.back());
}

void Transaction::commit() {
    auto& stack = transactions();
    // Closing drops the settings and nothing more: the changes made inside have already taken
    // effect. An unmatched commit does nothing.
    if (!stack.empty()) stack.pop_back();
}

void Transaction::setDisableActions(bool disable) {
    if (!transactions().empty()) transactions().back().disableActions = disable;
}

bool Transaction::disableActions() {
    return !transactions().empty() && transactions().back().disableActions;
}

void Transaction::setAnimationDuration(double seconds) {
    // A negative length becomes 0, and a length of 0 makes changes immediate.
    if (!transactions().empty()) transactions().back().duration = std::max(0.0, seconds);
}

double Transaction::animationDuration() {
    return transactions().empty() ? kDefaultDuration : transactions().back().duration;
}

Layer::~Layer() {
    // Sublayers may be held elsewhere and outlive this layer, so their plain back pointers are
    // cleared.
    for (auto& s : sublayers_) s->superlayer_ = nullptr;
}

View* Layer::owningView() const {
    const Layer* l = this;
    while (l->superlayer_) l = l->superlayer_;
    return l->owner_;
}

void Layer::changed() const {
    if (View* v = owningView()) {
        v->setNeedsDisplay();
    } else {
        // With no view to redraw, the display as a whole is marked instead.
        View::markDisplayDirty();
    }
}

void Layer::setCornerRadius(double r) {
    cornerRadius_ = r;
    changed();
}

void Layer::setBorderWidth(double w) {
    borderWidth_ = w;
    changed();
}

void Layer::setBorderColor(gfx::Color c) {
    borderColor_ = c;
    changed();
}

void Layer::setContents(std::shared_ptr<gfx::Image> image) {
    contents_ = std::move(image);
    changed();
}

void Layer::setContentsGravity(LayerGravity g) {
    gravity_ = g;
    changed();
}

bool Layer::masksToBounds() const {
    return owner_ ? owner_->clipsToBounds() : masks_;
}
void Layer::setMasksToBounds(bool m) {
    if (owner_) return owner_->setClipsToBounds(m);
    masks_ = m;
    changed();
}
const gfx::Transform3D& Layer::transform() const {
    return owner_ ? owner_->transform3D() : transform_;
}
void Layer::setTransform(const gfx::Transform3D& t) {
    if (owner_) return owner_->setTransform3D(t);
    // The starting value must be read before the model changes: with no animation running, the
    // presentation is the model, and both ends would be equal. The other animated setters keep the
    // same order.
    animate(AnimatedProperty::Transform, presentationTransform(), t);
    transform_ = t;
}
void Layer::removeAllAnimations() {
    if (owner_) return owner_->removeAllAnimations();
    // The presentation falls back to the model, so the layer jumps to its final values.
    animations_.clear();
    changed();
}

void Layer::animate(AnimatedProperty property, const AnimatedValue& from, const AnimatedValue& to) {
    // With actions disabled the value changes at once; an animation already on its way plays on, as
    // the phone's layers do.
    double duration = Transaction::animationDuration();
    if (!Transaction::disableActions() && duration > 0 && !(from == to))
        animations_[property] = Running{from, to, clockNow(), duration};
    changed();
}

AnimatedValue Layer::presentation(AnimatedProperty property, const AnimatedValue& model) const {
    auto it = animations_.find(property);
    if (it == animations_.end()) return model;
    // Started at 10.0 with a length of 0.25, at 10.125 this is 0.5. The length can't be 0, since
    // no such run is recorded.
    double t = (clockNow() - it->second.start) / it->second.duration;
    if (t >= 1) {
        // Finished runs are dropped on reading, which is why the map is mutable.
        animations_.erase(it);
        return model;
    }
    return interpolateLayerValue(it->second.from, it->second.to,
                                 applyAnimationCurve(AnimationCurve::EaseInOut, std::max(0.0, t)));
}

bool Layer::hasRunningAnimations() const {
    double now = clockNow();
    for (auto it = animations_.begin(); it != animations_.end();) {
        if (now - it->second.start >= it->second.duration) {
            // Erasing invalidates the iterator, so the loop goes on from the one returned.
            it = animations_.erase(it);
        } else {
            ++it;
        }
    }
    return !animations_.empty();
}

gfx::Transform3D Layer::presentationTransform() const {
    if (owner_) return owner_->presentationTransform();
    return std::get<gfx::Transform3D>(presentation(AnimatedProperty::Transform, transform_));
}
gfx::Point Layer::presentationPosition() const {
    return std::get<gfx::Point>(presentation(AnimatedProperty::Center, position_));
}
gfx::Rect Layer::presentationBounds() const {
    return std::get<gfx::Rect>(presentation(AnimatedProperty::Bounds, bounds_));
}
double Layer::presentationOpacity() const {
    return std::get<double>(presentation(AnimatedProperty::Alpha, opacity_));
}
gfx::Color Layer::presentationBackgroundColor() const {
    return std::get<gfx::Color>(presentation(AnimatedProperty::BackgroundColor, background_));
}

gfx::Rect Layer::frame() const {
    // The transform and the origin of the bounds play no part: position (100, 50) with bounds 40
    // by 20 gives (80, 40, 40, 20).
    return {position_.x - bounds_.width() / 2, position_.y - bounds_.height() / 2, bounds_.width(),
            bounds_.height()};
}

void Layer::setFrame(const gfx::Rect& f) {
    // Keeps the bounds origin, so sublayers stay at the same scroll offset. Size and position
    // animate as two separate runs.
    setBounds({bounds_.x(), bounds_.y(), f.width(), f.height()});
    setPosition(f.center());
}

void Layer::setPosition(gfx::Point p) {
    animate(AnimatedProperty::Center, presentationPosition(), p);
    position_ = p;
}

void Layer::setBounds(const gfx::Rect& b) {
    animate(AnimatedProperty::Bounds, presentationBounds(), b);
    bounds_ = b;
}

void Layer::setOpacity(double o) {
    // Clamped before animating, so the run ends on the value that is stored.
    o = std::clamp(o, 0.0, 1.0);
    animate(AnimatedProperty::Alpha, presentationOpacity(), o);
    opacity_ = o;
}

void Layer::setHidden(bool hidden) {
    hidden_ = hidden;
    changed();
}

void Layer::setBackgroundColor(gfx::Color c) {
    animate(AnimatedProperty::BackgroundColor, presentationBackgroundColor(), c);
    background_ = c;
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
    // A view's own layer is refused: it is drawn through its view, not as a sublayer.
    if (!layer || layer.get() == this || layer->owner_) return;
    // Leaving the old superlayer first keeps a layer in one list at most; adding it again to the
    // same one moves it to the top.
    layer->removeFromSuperlayer();
    layer->superlayer_ = this;
    sublayers_.push_back(layer);
    changed();
}

void Layer::removeFromSuperlayer() {
    Layer* parent = superlayer_;
    if (!parent) return;
    auto& list = parent->sublayers_;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& l) { return l.get() == this; });
    if (it == list.end()) return;
    // The list may hold the last reference; this copy keeps the layer alive until the method
    // returns.
    auto keep = *it;
    list.erase(it);
    superlayer_ = nullptr;
    parent->changed();
}

void Layer::renderSublayers(gfx::Canvas& canvas) const {
    for (const auto& s : sublayers_) s->render(canvas);
}

void Layer::render(gfx::Canvas& canvas) const {
    double a = presentationOpacity();
    if (hidden_ || a <= 0) return;
    gfx::Point p = presentationPosition();
    gfx::Rect b = presentationBounds();
    gfx::AffineTransform t = presentationTransform().affine();
    canvas.save();
    // Moves to the position, applies the transform there so that it works about the centre, then
    // shifts back by half the size and the bounds origin. What follows draws in bounds
    // coordinates.
    canvas.translate(p.x, p.y);
    if (!t.isIdentity()) canvas.concat(t);
    canvas.translate(-b.width() / 2 - b.x(), -b.height() / 2 - b.y());
    bool group = a < 1;
    // Fades the layer and its sublayers as one picture, so overlapping parts don't show through
    // each other.
    if (group) canvas.beginTransparencyLayer(a);
    gfx::Color bg = presentationBackgroundColor();
    if (!bg.isClear()) {
        if (cornerRadius_ > 0) {
            canvas.fillRoundedRect(b, cornerRadius_, bg);
        } else {
            canvas.fillRect(b, bg);
        }
    }
    // Clipping starts after the background and covers the image, the sublayers and the border.
    if (masks_) {
        if (cornerRadius_ > 0) {
            canvas.clipToRoundedRect(b, cornerRadius_);
        } else {
            canvas.clipToRect(b);
        }
    }
    if (contents_) canvas.drawImage(contents_, rectForGravity(gravity_, contents_->size(), b));
    renderSublayers(canvas);
    if (borderWidth_ > 0) {
        // A stroke centred on this path has its outer edge on the bounds: a border of 2 is inset
        // by 1, and a corner radius of 8 becomes 7.
        gfx::Rect r = b.insetBy(borderWidth_ / 2, borderWidth_ / 2);
        if (cornerRadius_ > 0) {
            canvas.strokeRoundedRect(r, std::max(0.0, cornerRadius_ - borderWidth_ / 2), borderColor_,
                                     borderWidth_);
        } else {
            canvas.strokeRect(r, borderColor_, borderWidth_);
        }
    }
    if (group) canvas.endTransparencyLayer();
    canvas.restore();
    // Keep frames coming while something still moves.
    if (!animations_.empty()) View::markDisplayDirty();
}

gfx::Transform3D rotationTransform(double angle, double x, double y, double z) {
    gfx::Transform3D r;
    double len = std::sqrt(x * x + y * y + z * z);
    // An axis of no length gives no direction to turn about and can't be normalised, so the
    // default transform is returned.
    if (len == 0) return r;
    x /= len, y /= len, z /= len;
    // The standard axis-angle matrix, laid out for row vectors: a quarter turn about z gives 0, 1
    // in the first row and -1, 0 in the second. The fourth row and column keep their defaults.
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    r.m[0][0] = t * x * x + c;
    r.m[0][1] = t * x * y + z * s;
    r.m[0][2] = t * x * z - y * s;
    r.m[1][0] = t * x * y - z * s;
    r.m[1][1] = t * y * y + c;
    r.m[1][2] = t * y * z + x * s;
    r.m[2][0] = t * x * z + y * s;
    r.m[2][1] = t * y * z - x * s;
    r.m[2][2] = t * z * z + c;
    return r;
}

gfx::Rect rectForGravity(LayerGravity gravity, gfx::Size size, const gfx::Rect& b) {
    double w = size.width, h = size.height;
    switch (gravity) {
        case LayerGravity::Resize:
            return b;
        case LayerGravity::ResizeAspect:
        case LayerGravity::ResizeAspectFill: {
            // An image without area has no aspect ratio to divide by, so it gets the whole bounds.
            if (w <= 0 || h <= 0) return b;
            double sx = b.width() / w, sy = b.height() / h;
            // An image of 100 by 50 in bounds of 200 by 200 has scales 2 and 4: the smaller fits
            // it as 200 by 100, the larger fills with 400 by 200, overhanging by 100 on either
            // side.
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
            // Leaves the switch for the final return, which places the image in this corner.
            break;
    }
    return {b.maxX() - w, b.maxY() - h, w, h};
}

}  // namespace ui
