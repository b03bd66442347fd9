#pragma once
// A view whose bounds origin (the content offset) moves over a larger content area under the finger.
//
// Rules kept here:
// - A touch that moves more than 10 points is taken over by the scroll view's pan recogniser, which
//   cancels it in the subview that had it; the content follows the finger from that point on.
// - While dragging past an edge (bounces on), the offset moves at half the finger's speed beyond the
//   edge, so a footer that waits for a pull of 65 points is reached with 130 points of finger travel.
//   Without bounces the offset stops at the edges.
// - An axis scrolls when its content (plus insets) is larger than the view, or its alwaysBounce flag is on.
// - On release the velocity of the last 0.1 s of timed moves carries the content on: it slows by a factor
//   of 0.998 a millisecond and stops below 10 points a second. Past an edge the content is braked hard and
//   springs back to the edge. Paging moves to the nearest page (the next one in the direction of a flick).
//   Releasing past an edge counts as decelerating: did-end-dragging says it will decelerate and
//   did-end-decelerating comes when the content is back at the edge.
// - Frames run on a 60 Hz timer on the clock; every change of the offset calls scrollViewDidScroll.
// - A touch-down on a moving scroll view stops it; lifted without a drag, the content moves on to the
//   nearest page (paging) or back within its edges, as after a drag.
// - Touches reach the content at once: a touch-down is never held back to see whether it becomes a drag.
#include <memory>

#include "foundation/Timer.h"
#include "ui/GestureRecognizer.h"
#include "ui/ScrollViewDelegate.h"
#include "ui/View.h"

namespace ui {

class ScrollView;
class PanGestureRecognizer;
class ScrollViewPan;

enum class ScrollIndicatorStyle { Default, Black, White };

class ScrollView : public View {
public:
    static constexpr double kDecelerationRate = 0.998;  // per millisecond
    static constexpr double kFrameInterval = 1.0 / 60;
    static constexpr double kAnimationDuration = 0.3;

    explicit ScrollView(const gfx::Rect& frame = {});
    ~ScrollView() override;
    void didMake() override;

    gfx::Size contentSize() const { return contentSize_; }
    void setContentSize(gfx::Size size);
    gfx::Point contentOffset() const { return bounds().origin; }
    void setContentOffset(gfx::Point offset);
    // Animated: 0.3 s with ease-out, then scrollViewDidEndScrollingAnimation.
    void setContentOffsetAnimated(gfx::Point offset, bool animated);
    gfx::EdgeInsets contentInset() const { return contentInset_; }
    // Outside a drag or a motion, brings the offset back into the range the new inset allows
    // (animated when set inside an animation block).
    void setContentInset(const gfx::EdgeInsets& inset);
    gfx::EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const gfx::EdgeInsets& insets) {
        indicatorInsets_ = insets;
        setNeedsDisplay();
    }

    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool on) { pagingEnabled_ = on; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on);
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool on) {
        showsVertical_ = on;
        setNeedsDisplay();
    }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool on) {
        showsHorizontal_ = on;
        setNeedsDisplay();
    }
    ScrollIndicatorStyle indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(ScrollIndicatorStyle style) {
        indicatorStyle_ = style;
        setNeedsDisplay();
    }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    // True while the indicators are drawn (scrolling now or within 0.25 s of its end).
    bool indicatorsVisible() const { return indicatorsShown_; }

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<ScrollViewDelegate>& delegate) { delegate_ = delegate; }

    // Scrolls so that rect (content coordinates) is in view, by the least movement.
    void scrollRectToVisibleAnimated(const gfx::Rect& rect, bool animated);
    // The status-bar tap: to the top, animated, when scrollsToTop and the delegate allow it.
    bool scrollToTop();
    // Ends deceleration and offset animations where the content is now.
    void stopScrolling();
    // Smallest and largest offsets the content rests at.
    gfx::Point minimumContentOffset() const;
    gfx::Point maximumContentOffset() const;

    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const { return pan_; }

    void render(gfx::Canvas& canvas) override;

    // The scroll view's own pan recogniser reports touch-down and lift-off.
    void panTouchDown(fnd::PassKey<ScrollViewPan>);
    void panTouchUp(fnd::PassKey<ScrollViewPan>);
    // Whether a touch that has moved by translation (window points) should scroll; subclasses take
    // some moves for themselves (a table's swipe to delete).
    virtual bool gestureShouldBegin(gfx::Point translation);

protected:
    // Outside a drag or a motion, moves an offset the content and insets no longer allow into range.
    void keepOffsetInRange();
    // Called after every change of the offset, before the delegate hears of it.
    virtual void contentOffsetDidChange() {}
    // A touch-down stopped the content while it was moving: the touch is no tap.
    bool touchStoppedScrolling() const { return touchStoppedScrolling_; }

private:
    // What the pan's state changes do to the offset.
    void panChanged(GestureRecognizerState state, gfx::Point windowLocation);
    enum class Motion { None, Decelerating, Animating };
    bool canScrollX() const;
    bool canScrollY() const;
    void applyOffset(gfx::Point offset);
    void startTimer();
    void tick();
    void endMotion();
    void showIndicators();
    void scheduleIndicatorHide();
    gfx::Point pagingTarget(gfx::Point velocity) const;

    gfx::Size contentSize_;
    gfx::EdgeInsets contentInset_;
    gfx::EdgeInsets indicatorInsets_;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool pagingEnabled_ = false;
    bool scrollEnabled_ = true;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    ScrollIndicatorStyle indicatorStyle_ = ScrollIndicatorStyle::Default;
    bool scrollsToTop_ = true;

    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool touchStoppedScrolling_ = false;
    bool indicatorsShown_ = false;
    bool scrollingToTop_ = false;

    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<PanGestureRecognizer> pan_;

    // Drag state: the finger in "finger space", where the part past an edge counts double.
    gfx::Point dragLast_;
    struct Sample {
        double time;
        gfx::Point location;
    };
    std::vector<Sample> samples_;

    Motion motion_ = Motion::None;
    gfx::Point velocity_;  // offset points per second
    gfx::Point animFrom_, animTo_;
    double animStart_ = 0;
    double lastTick_ = 0;
    fnd::ScopedTimer timer_;
    fnd::ScopedTimer indicatorTimer_;
};

}  // namespace ui
