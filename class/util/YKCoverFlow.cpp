/*
 * Drives one carousel for a strip of pages, answering its callbacks from a data source and a
 * delegate that are held weakly and locked again for each question. The constructor only stores
 * its arguments; didMake builds the carousel and has to run before timerAction, which uses it
 * unchecked. One timer is shared by several paths: didMake, entering a window and the end of a
 * drag can start it, while the start of a drag and leaving the window clear it.
 */
#include "util/YKCoverFlow.h"

YKCoverFlow::YKCoverFlow(const gfx::Rect& frame, YKCoverFlowType type, bool wrap,
                         std::weak_ptr<YKCoverFlowDelegate> delegate,
                         std::weak_ptr<YKCoverFlowDataSource> dataSource, int curIndex)
    : ui::View(frame),
      type_(type),
      wrap_(wrap),
      dataSource_cf_(std::move(dataSource)),
      delegate_cf_(std::move(delegate)),
      curIndex_(curIndex) {}

void YKCoverFlow::didMake() {
    carousel_ = ui::make<CarouselView>(gfx::Rect(0, 0, frame().width(), frame().height()));
    carousel_->setDataSource(weakAs<CarouselDataSource>());
    carousel_->setDelegate(weakAs<CarouselDelegate>());
    carousel_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth |
                                   ui::AutoresizingMask::FlexibleHeight);
    if (type_ == YKCoverFlowType::Banner || type_ == YKCoverFlowType::FullPages) {
        carousel_->setType(CarouselType::Linear);
        carousel_->setScrollsWithMomentum(false);
    } else if (type_ == YKCoverFlowType::SmallItems) {
        carousel_->setType(CarouselType::Rotary);
    }
    insertSubviewAtIndex(carousel_, 0);
    carousel_->scrollToItemAtIndex(curIndex_, false);
    auto ds = dataSource_cf_.lock();
    if (type_ == YKCoverFlowType::Banner && ds)
        if (auto interval = ds->timeIntervalOfBanner(*this)) startTimer(*interval);
    // The origin is asked for here only to learn whether dots are wanted; the page control's
    // constructor asks again through originOfPageControl and takes the page count then too.
    if (ds && ds->originOfPageControlInBanner(*this)) {
        pc_ = ui::make<YKPageControl>(weakAs<YKPageControlDataSource>());
        insertSubviewAtIndex(pc_, 1);
    }
}

void YKCoverFlow::startTimer(double interval) {
    if (interval <= 0) {
        timer_.reset();
        return;
    }
    auto self = sharedAs<YKCoverFlow>();
    std::weak_ptr<YKCoverFlow> weak = self;
    timer_ = fnd::Timer::scheduled(
        interval, true,
        [weak](fnd::Timer&) {
            if (auto cf = weak.lock()) cf->timerAction();
        },
        self);
}

fnd::Timer* YKCoverFlow::timer() const {
    auto* t = timer_.get();
    return t && t->isValid() ? t : nullptr;
}

void YKCoverFlow::timerAction() {
    carousel_->scrollToItemAtIndex(carousel_->currentItemIndex() + 1, true);
}

void YKCoverFlow::killTimer() {
    if (type_ == YKCoverFlowType::Banner) timer_.reset();
}

void YKCoverFlow::willMoveToWindow(ui::Window* newWindow) {
    if (!newWindow) {
        timer_.reset();
        return;
    }
    // didMake may already have started the timer before the view reaches a window, so a timer
    // already held is kept.
    if (type_ != YKCoverFlowType::Banner || timer_) return;
    if (auto ds = dataSource_cf_.lock())
        if (auto interval = ds->timeIntervalOfBanner(*this)) startTimer(*interval);
}

int YKCoverFlow::numberOfItemsInCarousel(CarouselView&) {
    auto ds = dataSource_cf_.lock();
    return ds ? ds->numberOfItemsInCoverFlow(*this).value_or(0) : 0;
}

std::shared_ptr<ui::View> YKCoverFlow::carouselViewForItemAtIndex(CarouselView&, int index) {
    auto dl = delegate_cf_.lock();
    return dl ? dl->coverFlowViewForItemAtIndex(*this, index) : nullptr;
}

double YKCoverFlow::carouselItemWidth(CarouselView&) {
    switch (type_) {
        case YKCoverFlowType::Banner:
            return 320;
        case YKCoverFlowType::SmallItems:
            return 120;
        // The width comes from the view for page 0, so the delegate is asked for that page just to
        // measure it; no delegate or no view gives 0.
        case YKCoverFlowType::FullPages: {
            auto dl = delegate_cf_.lock();
            auto first = dl ? dl->coverFlowViewForItemAtIndex(*this, 0) : nullptr;
            return first ? first->frame().width() : 0;
        }
    }
    return 0;
}

void YKCoverFlow::carouselDidScroll(CarouselView&) {
    // The dots read the current page while drawing, so a scroll only has to request a redraw; pc_
    // is still null during didMake's first scroll.
    if (pc_) pc_->setNeedsDisplay();
}

void YKCoverFlow::carouselDidEndDraggingWillDecelerate(CarouselView&, bool) {
    // The new timer uses 10 seconds, not the owner's interval: a banner set to 4 seconds waits 10
    // after a drag, and returns to 4 after leaving and re-entering a window.
    if (type_ == YKCoverFlowType::Banner) startTimer(kDraggedInterval);
}

void YKCoverFlow::carouselDidSelectItemAtIndex(CarouselView&, int index) {
    if (auto dl = delegate_cf_.lock()) dl->coverFlowDidSelectItemAtIndex(*this, index);
}

int YKCoverFlow::numberOfPageInPageControl() {
    auto ds = dataSource_cf_.lock();
    return ds ? ds->numberOfItemsInCoverFlow(*this).value_or(0) : 0;
}

gfx::Point YKCoverFlow::originOfPageControl() {
    auto ds = dataSource_cf_.lock();
    return ds ? ds->originOfPageControlInBanner(*this).value_or(gfx::Point{}) : gfx::Point{};
}

int YKCoverFlow::currentPageIndex() {
    return carousel_ ? carousel_->currentItemIndex() : 0;
}
