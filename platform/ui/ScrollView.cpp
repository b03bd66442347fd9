/*
 * Moves a view's bounds origin in answer to a finger, a timer or a direct call, and draws the
 * scroll bars over the content. ScrollViewPan passes on touch-down, moves and lift-off; panChanged
 * turns the moves into offsets and, on release, into a velocity or a page to go to. A repeating
 * timer then calls tick until endMotion stops it. motion_ says how a frame moves the content,
 * while decelerating_ picks which delegate call reports the end, so both are set before the timer
 * starts. Offset changes go through applyOffset.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "foundation/Clock.h"
#include "ui/GestureRecognizer.h"

namespace ui {

namespace {

constexpr double kTouchSlop = 10;
constexpr double kMinimumVelocity = 10;
constexpr double kVelocityWindow = 0.1;
constexpr double kPagingFlickVelocity = 200;

double now() {
    return fnd::Clock::current().now();
}

// The offset after a finger move of `delta`, where the part of the travel beyond an edge counts half.
double dragAxis(double offset, double delta, double mn, double mx, bool bounces) {
    // Undoes the halving, so the delta can be added in finger travel and halved again afterwards.
    // With mx 100, an offset of 90 and a delta of 30 give 120 for the finger and 110 for the
    // content; a further 10 takes 110 back to 120, then 130, then 115.
    auto toFinger = [&](double v) { return v > mx ? mx + 2 * (v - mx) : v < mn ? mn - 2 * (mn - v) : v; };
    auto fromFinger = [&](double u) { return u > mx ? mx + (u - mx) / 2 : u < mn ? mn - (mn - u) / 2 : u; };
    double r = fromFinger(toFinger(offset) + delta);
    return bounces ? r : std::clamp(r, mn, mx);
}

// One frame of free motion on one axis; returns true while the axis still moves.
bool decelerateAxis(double& o, double& v, double mn, double mx, bool bounces, double dt) {
    if (o < mn || o > mx) {
        double edge = std::clamp(o, mn, mx);
        if (!bounces) {
            o = edge;
            v = 0;
            return false;
        }
        // Still flying outward: brake first. The speed falls to a ten-thousandth in 0.2 s, about
        // 46% left after each 1/60 s frame, so 1000 points a second drops below 50 in four frames
        // and the spring below takes over. Using dt in the exponent keeps the result independent
        // of the frame length.
        bool outward = (o > mx && v > 0) || (o < mn && v < 0);
        if (outward && std::abs(v) > 50) {
            v *= std::pow(1e-4, dt / 0.2);
            o += v * dt;
            return true;
        }
        // The spring works on distance alone, so leftover speed is dropped. The overrun shrinks to
        // 0.002 of itself in 0.3 s: 50 points become about 35 after one 1/60 s frame. It would
        // never reach zero by itself, hence the snap below half a point.
        v = 0;
        o = edge + (o - edge) * std::pow(0.002, dt / 0.3);
        if (std::abs(o - edge) < 0.5) {
            o = edge;
            return false;
        }
        return true;
    }
    if (v == 0) return false;
    // The rate is per millisecond and dt is in seconds. At 1000 points a second, a 1/60 s frame
    // leaves about 967 and moves the content about 16 points.
    v *= std::pow(ScrollView::kDecelerationRate, dt * 1000);
    o += v * dt;
    if (!bounces && (o < mn || o > mx)) {
        o = std::clamp(o, mn, mx);
        v = 0;
    }
    if (std::abs(v) < kMinimumVelocity) v = 0;
    // An axis that has just crossed an edge still counts as moving even at zero speed, so that the
    // next frame can spring it back.
    return v != 0 || o < mn || o > mx;
}

}  // namespace

// The scroll view's pan: it tells the scroll view about touch-down and lift-off, and lets it refuse a move
// (so that a table can take a sideways swipe for itself).
class ScrollViewPan : public PanGestureRecognizer {
public:
    // Held weakly because the scroll view owns this recogniser; a strong pointer back would keep
    // both alive for ever.
    explicit ScrollViewPan(std::weak_ptr<ScrollView> owner) : owner_(std::move(owner)) {}

    void touchesBeganWithEvent(const TouchSet& touches, const Event& event) override {
        // The start belongs to the first finger: the check comes before the base class is given
        // the new touches, and a later finger does not move the start.
        if (!touches.empty() && trackedTouches().empty()) start_ = touches.front()->locationInView(nullptr);
        if (auto s = owner_.lock()) s->panTouchDown({});
        PanGestureRecognizer::touchesBeganWithEvent(touches, event);
    }
    void touchesMovedWithEvent(const TouchSet& touches, const Event& event) override {
        if (state() == GestureRecognizerState::Possible && !touches.empty()) {
            gfx::Point p = touches.front()->locationInView(nullptr);
            gfx::Point d{p.x - start_.x, p.y - start_.y};
            // The owner is asked once the straight-line distance exceeds the slop: a move of 6 by
            // 8 points is exactly 10 and does not ask yet. A refusal, or an owner that is gone,
            // fails the pan before the base class sees this move.
            if (std::hypot(d.x, d.y) > kTouchSlop) {
                auto s = owner_.lock();
                if (!s || !s->gestureShouldBegin(d)) {
                    fail();
                    return;
                }
            }
        }
        PanGestureRecognizer::touchesMovedWithEvent(touches, event);
    }
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override {
        // The base class goes first, so that a release it reports through panChanged has already
        // set motion_ when panTouchUp checks it. Otherwise panTouchUp could start a return to the
        // edge of its own.
        PanGestureRecognizer::touchesEndedWithEvent(touches, event);
        if (auto s = owner_.lock()) s->panTouchUp({});
    }
    void touchesCancelledWithEvent(const TouchSet& touches, const Event& event) override {
        PanGestureRecognizer::touchesCancelledWithEvent(touches, event);
        if (auto s = owner_.lock()) s->panTouchUp({});
    }
    // A pan that lost to another recogniser hears no lift-off; its reset ends the tracking.
    void reset() override {
        PanGestureRecognizer::reset();
        if (auto s = owner_.lock()) s->panTouchUp({});
    }

private:
    std::weak_ptr<ScrollView> owner_;
    gfx::Point start_;
};

ScrollView::ScrollView(const gfx::Rect& frame) : View(frame) {
    setClipsToBounds(true);
}

ScrollView::~ScrollView() = default;

// The pan is made here because it needs a weak pointer to this view. Until this has run pan_ is
// null, which setScrollEnabled allows for, and an override must call it or the view cannot be
// dragged.
void ScrollView::didMake() {
    View::didMake();
    std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
    pan_ = std::make_shared<ScrollViewPan>(weak);
    // Locations are taken in window coordinates. The view's own coordinates shift with its offset,
    // so measuring in them would mix the content's movement into the finger's.
    pan_->addTarget([weak](GestureRecognizer& g) {
        if (auto s = weak.lock()) s->panChanged(g.state(), g.locationInView(nullptr));
    });
    addGestureRecognizer(pan_);
}

// Does not move the offset, even when the new size puts it out of range; keepOffsetInRange does
// that as a separate step.
void ScrollView::setContentSize(gfx::Size size) {
    if (contentSize_ == size) return;
    contentSize_ = size;
    setNeedsLayout();
    setNeedsDisplay();
}

void ScrollView::setContentInset(const gfx::EdgeInsets& inset) {
    contentInset_ = inset;
    setNeedsLayout();
    // Outside a drag and free motion (which come back to the edges by themselves), an offset the new
    // inset no longer allows moves back into range; inside an animation block the move animates.
    keepOffsetInRange();
}

void ScrollView::keepOffsetInRange() {
    if (dragging_ || motion_ != Motion::None) return;
    gfx::Point o = contentOffset(), mn = minimumContentOffset(), mx = maximumContentOffset();
    applyOffset({std::clamp(o.x, mn.x, mx.x), std::clamp(o.y, mn.y, mx.y)});
}

void ScrollView::setScrollEnabled(bool on) {
    scrollEnabled_ = on;
    if (pan_) pan_->setEnabled(on);
}

// Insets widen the range: with a top inset of 64 the content rests at -64, its first row just
// below the inset.
gfx::Point ScrollView::minimumContentOffset() const {
    return {-contentInset_.left, -contentInset_.top};
}

gfx::Point ScrollView::maximumContentOffset() const {
    gfx::Point mn = minimumContentOffset();
    gfx::Size s = bounds().size;
    // Content 1000 high with a bottom inset of 50 in a view of 480 ends at 570. Content of 300
    // would give -130, which is raised to the minimum; the two limits are then equal, and
    // std::clamp never gets a low bound above its high one.
    return {std::max(mn.x, contentSize_.width + contentInset_.right - s.width),
            std::max(mn.y, contentSize_.height + contentInset_.bottom - s.height)};
}

bool ScrollView::canScrollX() const {
    return scrollEnabled_ &&
           (alwaysBounceHorizontal_ ||
            contentSize_.width + contentInset_.left + contentInset_.right > bounds().width());
}

bool ScrollView::canScrollY() const {
    return scrollEnabled_ &&
           (alwaysBounceVertical_ ||
            contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height());
}

// The base class ignores the translation and accepts a move in any direction as long as one axis
// can scroll.
bool ScrollView::gestureShouldBegin(gfx::Point) {
    return scrollEnabled_ && (canScrollX() || canScrollY());
}

// Neither clamps nor ends a running motion: deceleration carries on from the new offset, and an
// animation puts its own offset back on the next frame. The animated variant called with false
// ends the motion first.
void ScrollView::setContentOffset(gfx::Point offset) {
    applyOffset(offset);
}

void ScrollView::applyOffset(gfx::Point offset) {
    gfx::Rect b = bounds();
    // An unchanged offset reports nothing, which also ends the recursion when a delegate sets the
    // same offset from its callback. The bounds are set before the calls below, so both the
    // subclass and the delegate read the new offset.
    if (b.origin == offset) return;
    b.origin = offset;
    setBounds(b);
    contentOffsetDidChange();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffsetAnimated(gfx::Point offset, bool animated) {
    if (!animated) {
        // Drops a running motion silently: no did-end call is sent for it.
        timer_.reset();
        motion_ = Motion::None;
        decelerating_ = false;
        applyOffset(offset);
        return;
    }
    // No animation starts here, so no end call follows; scrollToTop handles this case itself for
    // that reason.
    if (offset == contentOffset()) return;
    motion_ = Motion::Animating;
    // Cleared so that endMotion reports the end of an animation, even when this one replaces a
    // deceleration.
    decelerating_ = false;
    animFrom_ = contentOffset();
    animTo_ = offset;
    animStart_ = now();
    showIndicators();
    startTimer();
}

void ScrollView::scrollRectToVisibleAnimated(const gfx::Rect& rect, bool animated) {
    gfx::Point o = contentOffset();
    gfx::Size s = bounds().size;
    // Works on one axis. With the view showing 100 to 580, a rect from 600 to 700 gives 700 - 480
    // = 220, one from 50 to 90 gives 50, and one already inside leaves 100. A rect longer than the
    // view is aligned by its start.
    auto axis = [](double off, double len, double lo, double hi) {
        if (hi - lo > len || lo < off) return lo;
        if (hi > off + len) return hi - len;
        return off;
    };
    gfx::Point mn = minimumContentOffset(), mx = maximumContentOffset();
    gfx::Point target{std::clamp(axis(o.x, s.width, rect.minX(), rect.maxX()), mn.x, mx.x),
                      std::clamp(axis(o.y, s.height, rect.minY(), rect.maxY()), mn.y, mx.y)};
    setContentOffsetAnimated(target, animated);
}

// The result says whether the request was accepted, not whether anything moved: content already at
// the top returns true and tells the delegate at once. Otherwise the flag makes endMotion tell it
// on arrival.
bool ScrollView::scrollToTop() {
    if (!scrollsToTop_) return false;
    auto d = delegate();
    if (d && !d->scrollViewShouldScrollToTop(*this)) return false;
    gfx::Point target{contentOffset().x, minimumContentOffset().y};
    if (target == contentOffset()) {
        if (d) d->scrollViewDidScrollToTop(*this);
        return true;
    }
    scrollingToTop_ = true;
    setContentOffsetAnimated(target, true);
    return true;
}

// Content stopped midway still sends the did-end calls through endMotion, as if the motion had run
// out.
void ScrollView::stopScrolling() {
    if (motion_ == Motion::None) return;
    endMotion();
}

void ScrollView::panTouchDown(fnd::PassKey<ScrollViewPan>) {
    tracking_ = true;
    // Noted before stopScrolling, which clears motion_.
    touchStoppedScrolling_ = motion_ != Motion::None;
    if (touchStoppedScrolling_) stopScrolling();
}

// Can run more than once for one touch, on lift-off and on reset; a motion begun by the first call
// makes the next return early.
void ScrollView::panTouchUp(fnd::PassKey<ScrollViewPan>) {
    tracking_ = false;
    if (dragging_ || motion_ != Motion::None) return;
    // A finger that stopped the content and lifted without dragging leaves it where no scroll view
    // rests: between pages, or past an edge. It moves on to the nearest page or back to the edge.
    gfx::Point o = contentOffset(), mn = minimumContentOffset(), mx = maximumContentOffset();
    gfx::Point target = pagingEnabled_ ? pagingTarget({})
                                       : gfx::Point{std::clamp(o.x, mn.x, mx.x), std::clamp(o.y, mn.y, mx.y)};
    if (target == o) return;
    // Moves as a timed animation but is reported as a deceleration, so the delegate hears the same
    // calls as after a drag.
    decelerating_ = true;
    motion_ = Motion::Animating;
    animFrom_ = o;
    animTo_ = target;
    animStart_ = now();
    showIndicators();
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    // The delegate may have stopped this motion or begun another in the call above. Both clear
    // decelerating_, and the timer is then not started for it.
    if (decelerating_) startTimer();
}

void ScrollView::panChanged(GestureRecognizerState state, gfx::Point location) {
    double t = now();
    switch (state) {
        case GestureRecognizerState::Began: {
            // The finger takes over from any motion without a did-end call for it.
            timer_.reset();
            motion_ = Motion::None;
            decelerating_ = false;
            dragging_ = true;
            // Travel is counted from where the pan was recognised, so the distance spent on
            // recognition does not make the content jump.
            dragLast_ = location;
            samples_.assign(1, Sample{t, location});
            showIndicators();
            if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
            break;
        }
        case GestureRecognizerState::Changed: {
            if (!dragging_) break;
            // Last minus new, because content follows the finger: a finger going up from 300 to
            // 290 raises the offset by 10.
            gfx::Point delta{dragLast_.x - location.x, dragLast_.y - location.y};
            dragLast_ = location;
            gfx::Point o = contentOffset(), mn = minimumContentOffset(), mx = maximumContentOffset();
            if (canScrollX()) o.x = dragAxis(o.x, delta.x, mn.x, mx.x, bounces_);
            if (canScrollY()) o.y = dragAxis(o.y, delta.y, mn.y, mx.y, bounces_);
            samples_.push_back({t, location});
            // Keeps about 0.2 s of samples, twice what the release needs, and at least two, so the
            // list stays short in a long drag.
            while (samples_.size() > 2 && samples_.front().time < t - 2 * kVelocityWindow) {
                samples_.erase(samples_.begin());
            }
            applyOffset(o);
            break;
        }
        case GestureRecognizerState::Ended:
        case GestureRecognizerState::Cancelled: {
            if (!dragging_) break;
            dragging_ = false;
            velocity_ = {};
            // A finger held still for more than 0.1 s before lifting, or a cancelled touch, leaves
            // the velocity at zero.
            if (state == GestureRecognizerState::Ended && !samples_.empty() &&
                samples_.back().time >= t - kVelocityWindow) {
                const Sample* first = nullptr;
                for (auto& s : samples_) {
                    if (s.time >= t - kVelocityWindow) {
                        first = &s;
                        break;
                    }
                }
                const Sample& last = samples_.back();
                // Needs two different times, or the division below would be by zero. A finger
                // going from 300 to 260 in 0.08 s gives 500 points a second.
                if (first && last.time > first->time) {
                    double dt = last.time - first->time;
                    velocity_ = {(first->location.x - last.location.x) / dt,
                                 (first->location.y - last.location.y) / dt};
                }
            }
            // An axis that cannot scroll must carry no speed, since decelerateAxis would otherwise
            // move it.
            if (!canScrollX()) velocity_.x = 0;
            if (!canScrollY()) velocity_.y = 0;
            gfx::Point o = contentOffset(), mn = minimumContentOffset(), mx = maximumContentOffset();
            bool outside = o.x < mn.x || o.x > mx.x || o.y < mn.y || o.y > mx.y;
            bool willDecelerate;
            if (pagingEnabled_) {
                // With paging, the velocity only chooses the page; an animation does the moving.
                animTo_ = pagingTarget(velocity_);
                willDecelerate = animTo_ != o;
            } else {
                // Released past an edge, the content springs back at once instead of flying on
                // with the finger's speed.
                if (outside) velocity_ = {};
                willDecelerate = outside || std::abs(velocity_.x) >= kMinimumVelocity ||
                                 std::abs(velocity_.y) >= kMinimumVelocity;
            }
            if (auto d = delegate()) d->scrollViewDidEndDraggingWillDecelerate(*this, willDecelerate);
            // The delegate may have started a scroll of its own in the call above, which is then
            // left to run.
            if (willDecelerate && !dragging_ && motion_ == Motion::None) {
                decelerating_ = true;
                if (pagingEnabled_) {
                    motion_ = Motion::Animating;
                    // Read again because the delegate may have moved the content since o was
                    // taken.
                    animFrom_ = contentOffset();
                    animStart_ = t;
                } else {
                    motion_ = Motion::Decelerating;
                }
                if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
                if (decelerating_) startTimer();
            } else if (motion_ == Motion::None) {
                scheduleIndicatorHide();
            }
            break;
        }
        default:
            break;
    }
}

gfx::Point ScrollView::pagingTarget(gfx::Point velocity) const {
    gfx::Point o = contentOffset(), mn = minimumContentOffset(), mx = maximumContentOffset();
    gfx::Size s = bounds().size;
    auto axis = [](double off, double v, double page, double lo, double hi) {
        // A view without size has no pages, and dividing by its length must be avoided.
        if (page <= 0) return std::clamp(off, lo, hi);
        double p = off / page;
        // With pages of 320 and an offset of 350, p is about 1.09: a slow release rounds to 320, a
        // flick forward goes to 640, and a flick back goes to 320, the start of the page being
        // left.
        double target = v > kPagingFlickVelocity    ? std::floor(p) + 1
                        : v < -kPagingFlickVelocity ? std::ceil(p) - 1
                                                    : std::round(p);
        return std::clamp(target * page, lo, hi);
    };
    return {canScrollX() ? axis(o.x, velocity.x, s.width, mn.x, mx.x) : o.x,
            canScrollY() ? axis(o.y, velocity.y, s.height, mn.y, mx.y) : o.y};
}

void ScrollView::startTimer() {
    // Reset even when the timer already runs, so that the first frame's dt does not include time
    // from before this motion.
    lastTick_ = now();
    if (timer_) return;
    std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
    timer_ = fnd::Timer::scheduled(
        kFrameInterval, true,
        [weak](fnd::Timer&) {
            if (auto s = weak.lock()) s->tick();
        },
        sharedAs<ScrollView>());
}

void ScrollView::tick() {
    double t = now();
    double dt = t - lastTick_;
    lastTick_ = t;
    if (motion_ == Motion::Animating) {
        double f = std::clamp((t - animStart_) / kAnimationDuration, 0.0, 1.0);
        // Fast at first, then slowing: halfway through the time the content has gone 0.875 of the
        // way. Clamping f keeps a late frame from overshooting.
        double eased = 1 - std::pow(1 - f, 3);
        applyOffset({animFrom_.x + (animTo_.x - animFrom_.x) * eased,
                     animFrom_.y + (animTo_.y - animFrom_.y) * eased});
        if (f >= 1) endMotion();
        return;
    }
    // Nothing is left to drive, so the timer stops itself.
    if (motion_ != Motion::Decelerating) {
        timer_.reset();
        return;
    }
    if (dt <= 0) return;
    gfx::Point o = contentOffset(), mn = minimumContentOffset(), mx = maximumContentOffset();
    // Both axes take their step before either result is tested, so one that has come to rest does
    // not hold up the other.
    bool movingX = decelerateAxis(o.x, velocity_.x, mn.x, mx.x, bounces_, dt);
    bool movingY = decelerateAxis(o.y, velocity_.y, mn.y, mx.y, bounces_, dt);
    applyOffset(o);
    // Checked again because the delegate may have stopped or replaced the motion during
    // applyOffset.
    if (!movingX && !movingY && motion_ == Motion::Decelerating) endMotion();
}

// All state is cleared before the delegate is told, so that it can start a new scroll from inside
// its callback without having that undone here. A deceleration and an animation report different
// ends, and only an animation can report reaching the top.
void ScrollView::endMotion() {
    timer_.reset();
    Motion was = motion_;
    motion_ = Motion::None;
    bool toTop = scrollingToTop_;
    scrollingToTop_ = false;
    if (!dragging_) scheduleIndicatorHide();
    if (decelerating_) {
        decelerating_ = false;
        if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
    } else if (was == Motion::Animating) {
        if (auto d = delegate()) {
            d->scrollViewDidEndScrollingAnimation(*this);
            if (toTop) d->scrollViewDidScrollToTop(*this);
        }
    }
}

void ScrollView::showIndicators() {
    // Cancels a pending hide, which would otherwise remove the bars in the middle of the new
    // scroll.
    indicatorTimer_.reset();
    if (!indicatorsShown_) {
        indicatorsShown_ = true;
        setNeedsDisplay();
    }
}

void ScrollView::scheduleIndicatorHide() {
    if (!indicatorsShown_) return;
    std::weak_ptr<ScrollView> weak = sharedAs<ScrollView>();
    indicatorTimer_ = fnd::Timer::scheduled(
        0.25, false,
        [weak](fnd::Timer&) {
            if (auto s = weak.lock()) {
                s->indicatorsShown_ = false;
                s->setNeedsDisplay();
            }
        },
        sharedAs<ScrollView>());
}

void ScrollView::render(gfx::Canvas& canvas) {
    // The content is drawn first so that the bars lie on top of it.
    View::render(canvas);
    // The bars are placed by the frame alone, so they are left out while the view has a transform.
    if (!indicatorsShown_ || isHidden() || !transform().isIdentity()) return;
    gfx::Rect f = frame();
    gfx::Point o = contentOffset(), mn = minimumContentOffset(), mx = maximumContentOffset();
    gfx::Color color = indicatorStyle_ == ScrollIndicatorStyle::White ? gfx::Color::white(1, 0.5)
                                                                      : gfx::Color::white(0, 0.35);
    canvas.save();
    // Moves to the frame's corner, not the content's, so the bars stay put while the content
    // scrolls.
    canvas.translate(f.x(), f.y());
    // Returns the start and length of a bar. A length of 204 gives a track of 200; with content of
    // 408 the bar is 100 long, and halfway through the range it starts at 2 + 50. An overrun of 30
    // shortens it to 70 against that end, but never below 7.
    auto bar = [](double length, double content, double off, double lo, double hi) {
        double track = length - 4;
        double size = std::max(7.0, content > 0 ? track * length / content : track);
        double over = off < lo ? lo - off : off > hi ? off - hi : 0;
        size = std::max(7.0, std::min(size, track) - over);
        double pos = hi > lo ? (std::clamp(off, lo, hi) - lo) / (hi - lo) * (track - size) : 0;
        return std::pair{2 + pos, size};
    };
    gfx::EdgeInsets in = indicatorInsets_;
    if (showsVertical_ && canScrollY()) {
        double h = f.height() - in.top - in.bottom;
        auto [pos, size] =
            bar(h, contentSize_.height + contentInset_.top + contentInset_.bottom, o.y, mn.y, mx.y);
        // The bar is 3 points wide, which leaves 2 points between it and the edge.
        canvas.fillRoundedRect(gfx::Rect(f.width() - 5 - in.right, in.top + pos, 3, size), 1.5, color);
    }
    if (showsHorizontal_ && canScrollX()) {
        double w = f.width() - in.left - in.right;
        auto [pos, size] =
            bar(w, contentSize_.width + contentInset_.left + contentInset_.right, o.x, mn.x, mx.x);
        canvas.fillRoundedRect(gfx::Rect(in.left + pos, f.height() - 5 - in.bottom, size, 3), 1.5, color);
    }
    canvas.restore();
}

}  // namespace ui
