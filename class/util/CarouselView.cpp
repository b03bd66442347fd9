/*
 * Places item views side by side in a scroll view and turns scrolling, drags and taps into
 * delegate calls. The first layout, or an earlier scrollToItemAtIndex, loads the items through
 * reloadData; the count and views come from the data source and the width from the delegate, so
 * both must be set by then. From there itemWidth_ links indexes and offsets: placeItems and
 * scrollToItemAtIndex multiply by it, currentItemIndex and tapped divide by it.
 */
#include "util/CarouselView.h"

#include <algorithm>
#include <cmath>

CarouselView::CarouselView(const gfx::Rect& frame) : ui::View(frame) {
    setClipsToBounds(true);
}

// This work can't move to the constructor: weak_from_this yields nothing until a shared pointer
// owns the object.
void CarouselView::didMake() {
    scroll_ = ui::make<ui::ScrollView>(gfx::Rect(0, 0, frame().width(), frame().height()));
    scroll_->setShowsHorizontalScrollIndicator(false);
    scroll_->setShowsVerticalScrollIndicator(false);
    scroll_->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    scroll_->setDelegate(weakAs<ui::ScrollViewDelegate>());
    addSubview(scroll_);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(weak_from_this().lock(), [this](ui::GestureRecognizer& r) { tapped(r); });
    scroll_->addGestureRecognizer(tap);
}

// The old views must leave the scroll view before items_ drops them, or they would stay on screen
// under the new ones. With no data source n is 0, so ds is not dereferenced in the loop.
void CarouselView::reloadData() {
    for (auto& item : items_) item->removeFromSuperview();
    items_.clear();
    auto ds = dataSource_.lock();
    auto dl = delegate_.lock();
    int n = ds ? std::max(0, ds->numberOfItemsInCarousel(*this)) : 0;
    itemWidth_ = dl ? dl->carouselItemWidth(*this) : 0;
    for (int i = 0; i < n; ++i) {
        auto view = ds->carouselViewForItemAtIndex(*this, i);
        if (!view) view = ui::make<ui::View>(gfx::Rect(0, 0, itemWidth_, frame().height()));
        items_.push_back(view);
        scroll_->addSubview(view);
    }
    loaded_ = true;
    placeItems();
}

// Sets x and leaves the rest of each frame as the data source made it. Three items of width 100 go
// to 0, 100 and 200, with a content width of 300.
void CarouselView::placeItems() {
    for (size_t i = 0; i < items_.size(); ++i) {
        auto f = items_[i]->frame();
        items_[i]->setFrame({double(i) * itemWidth_, f.y(), f.width(), f.height()});
    }
    scroll_->setContentSize({double(items_.size()) * itemWidth_, scroll_->frame().height()});
}

void CarouselView::layoutSubviews() {
    if (!loaded_) reloadData();
}

// Rounds to the nearest item: at width 100, offset 149 gives 1 and 150 gives 2. The clamp covers
// offsets beyond either end.
int CarouselView::currentItemIndex() const {
    if (items_.empty() || itemWidth_ <= 0) return 0;
    int i = static_cast<int>(std::lround(scroll_->contentOffset().x / itemWidth_));
    return std::clamp(i, 0, numberOfItems() - 1);
}

std::shared_ptr<ui::View> CarouselView::itemViewAtIndex(int index) const {
    if (index < 0 || index >= numberOfItems()) return nullptr;
    return items_[index];
}

void CarouselView::scrollToItemAtIndex(int index, bool animated) {
    if (!loaded_) reloadData();
    int n = numberOfItems();
    if (n == 0) return;
    auto dl = delegate_.lock();
    bool wrap = dl && dl->carouselShouldWrap(*this);
    // The remainder takes the sign of index, hence the second + n: with five items, -1 becomes 4
    // and 5 becomes 0.
    if (wrap)
        index = ((index % n) + n) % n;
    else
        index = std::clamp(index, 0, n - 1);
    // Keeps the last items from being pulled in past the content's end: five items of 100 in a 320
    // wide view stop at 180, not 400.
    double maxX = std::max(0.0, scroll_->contentSize().width - scroll_->frame().width());
    double x = std::min(index * itemWidth_, maxX);
    scroll_->setContentOffsetAnimated({x, scroll_->contentOffset().y}, animated);
}

void CarouselView::tapped(ui::GestureRecognizer& recognizer) {
    if (itemWidth_ <= 0) return;
    auto p = recognizer.locationInView(scroll_.get());
    // With floor a tap just left of the strip gives -1 and is rejected; a plain cast would give 0.
    int index = static_cast<int>(std::floor(p.x / itemWidth_));
    if (index < 0 || index >= numberOfItems()) return;
    if (auto dl = delegate_.lock()) dl->carouselDidSelectItemAtIndex(*this, index);
}

void CarouselView::scrollViewDidScroll(ui::ScrollView&) {
    if (auto dl = delegate_.lock()) dl->carouselDidScroll(*this);
}

void CarouselView::scrollViewWillBeginDragging(ui::ScrollView&) {
    if (auto dl = delegate_.lock()) dl->carouselWillBeginDragging(*this);
}

void CarouselView::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView&, bool decelerate) {
    // Without momentum, or when the finger lifts at rest, the running scroll is stopped before the
    // animated move to the nearest item. The delegate is then told that no deceleration follows.
    if (!momentum_ || !decelerate) {
        scroll_->stopScrolling();
        scrollToItemAtIndex(currentItemIndex(), true);
        decelerate = false;
    }
    if (auto dl = delegate_.lock()) dl->carouselDidEndDraggingWillDecelerate(*this, decelerate);
}

void CarouselView::scrollViewDidEndDecelerating(ui::ScrollView&) {
    if (auto dl = delegate_.lock()) dl->carouselDidEndDecelerating(*this);
}

void CarouselView::scrollViewDidEndScrollingAnimation(ui::ScrollView&) {
    if (auto dl = delegate_.lock()) dl->carouselDidEndScrollingAnimation(*this);
}
