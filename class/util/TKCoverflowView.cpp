/*
 * Keeps a window of covers around the current index while the row scrolls. An offset change is
 * turned into an index; newrange then fills and empties slots, and animateToIndexAnimated tilts
 * the placed covers left, right or flat. When scrolling ends, snapToAlbum centres the current
 * cover and adjustViewHeirarchy restacks the others. coverViews_ has one slot per index, views_
 * lists the covers in filled slots, and yard_ holds removed covers for reuse. A change of count,
 * cover size, spacing or angle goes through setup, which rebuilds the row at index 0.
 */
#include "util/TKCoverflowView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "foundation/TextValue.h"
#include "ui/Event.h"
#include "ui/Layer.h"
#include "ui/Touch.h"

namespace {

// Division as the row's floating-point arithmetic does it: a zero divisor gives an infinity or NaN.
double ieeeDivide(double a, double b) {
    if (b != 0) return a / b;
    if (a == 0 || std::isnan(a)) return std::numeric_limits<double>::quiet_NaN();
    bool negative = std::signbit(a) != std::signbit(b);
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

// A conversion to int that saturates (NaN gives 0).
int saturatingInt(double v) {
    if (std::isnan(v)) return 0;
    // The limits are tested before the cast, since converting an out-of-range double to int is
    // undefined.
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

gfx::Transform3D translated(gfx::Transform3D t, double x, double y, double z) {
    t.m[3][0] += x;
    t.m[3][1] += y;
    t.m[3][2] += z;
    return t;
}

void placeKeepingSize(ui::View& view, gfx::Point origin) {
    gfx::Size size = view.bounds().size;
    view.setCenter({origin.x + size.width / 2, origin.y + size.height / 2});
}

}  // namespace

TKCoverflowView::TKCoverflowView(const gfx::Rect& frame) : ui::ScrollView(frame) {}

void TKCoverflowView::didMake() {
    ui::ScrollView::didMake();
    load();
    currentSize_ = frame().size;
}

void TKCoverflowView::load() {
    setBackgroundColor(gfx::Color::blackColor());
    setShowsHorizontalScrollIndicator(false);
    setDelegate(weakAs<ui::ScrollViewDelegate>());
    origin_ = static_cast<float>(contentOffset().x);
    yard_.clear();
    views_.clear();
    numberOfCovers_ = 0;
    coverSpacing_ = 45.0f;
    coverAngle_ = 1.35f;
    coverSize_ = {250, 250};
    spaceFromCurrent_ = static_cast<float>(coverSize_.width / 2.4);
    setupTransforms();
    currentIndex_ = -1;
    currentSize_ = frame().size;
}

// Reads coverAngle_ and spaceFromCurrent_, so both must be set first. The two transforms mirror
// each other: with covers 250 wide the sideways shift is 250 / 2.4, about 104, and both push the
// cover back by 320.
void TKCoverflowView::setupTransforms() {
    leftTransform_ = translated(ui::rotationTransform(coverAngle_, 0, 1, 0), -spaceFromCurrent_, 0, -320);
    rightTransform_ = translated(ui::rotationTransform(-coverAngle_, 0, 1, 0), spaceFromCurrent_, 0, -320);
}

// The data source should be in place before this call: setup asks it for the first covers, and
// setDataSource itself triggers no filling.
void TKCoverflowView::setNumberOfCovers(int n) {
    numberOfCovers_ = n;
    setup();
}

void TKCoverflowView::setCoverSize(gfx::Size size) {
    coverSize_ = size;
    spaceFromCurrent_ = static_cast<float>(size.width / 2.4);
    setupTransforms();
    setup();
}

void TKCoverflowView::setCoverSpacing(float spacing) {
    coverSpacing_ = spacing;
    setupTransforms();
    setup();
    layoutSubviews();
}

void TKCoverflowView::setCoverAngle(float angle) {
    coverAngle_ = angle;
    setupTransforms();
    setup();
}

void TKCoverflowView::setup() {
    currentIndex_ = -1;
    for (auto& cover : views_) cover->removeFromSuperview();
    yard_.clear();
    views_.clear();
    coverViews_.clear();
    if (numberOfCovers_ <= 0) {
        setContentOffset({0, 0});
        return;
    }
    coverViews_.assign(size_t(numberOfCovers_), nullptr);
    deck_ = {};
    currentSize_ = frame().size;
    margin_ = static_cast<int>(frame().width() * 0.5);
    // The scrollable distance comes to the spacing times the last index: at width 320 with 10
    // covers 45 apart, 320 + 405 less the visible 320 leaves 405, or 9 steps of 45.
    setContentSize({2.0 * margin_ + (numberOfCovers_ - 1) * double(coverSpacing_), currentSize_.height});
    // The reach of the window on either side of the current slot: (320 - 250) / 45 is cut to 1,
    // plus 3 gives 4.
    coverBuffer_ = saturatingInt(ieeeDivide(currentSize_.width - coverSize_.width, coverSpacing_)) + 3;
    movingRight_ = true;
    currentIndex_ = 0;
    setContentOffset({0, 0});
    newrange();
    animateToIndexAnimated(0, false);
}

std::shared_ptr<TKCoverflowCoverView> TKCoverflowView::coverAtIndex(int index) const {
    if (coverViews_.empty() || index < 0 || size_t(index) >= coverViews_.size()) return nullptr;
    return coverViews_[size_t(index)];
}

// Moves the window around currentIndex_ and works only on what changed. With 10 covers and a
// buffer of 4, going right from index 4 to 5 changes the deck from 0..8 to 1..9: slot 0 goes to
// the pool, and slots 8 and 9 are offered for filling. Going left, the whole range is offered, and
// placeAlbumAtIndex skips the slots already filled.
void TKCoverflowView::newrange() {
    int start = std::max(currentIndex_ - coverBuffer_, 0);
    int end = std::max(std::min(currentIndex_ + coverBuffer_, numberOfCovers_), start);
    Range wanted{uint32_t(start), uint32_t(end - start)};
    if (deck_ == wanted) return;
    int location = int(deck_.location);
    int oldEnd = location + int(deck_.length);
    if (movingRight_) {
        deplaceAlbumsFromTo(location, std::min(start, oldEnd));
        placeAlbumsFromTo(std::max(oldEnd, start), end);
    } else {
        deplaceAlbumsFromTo(std::max(end, location), oldEnd);
        placeAlbumsFromTo(start, end);
    }
    int from = std::clamp(start, 0, std::max(numberOfCovers_, 0));
    int to = std::clamp(end, from, std::max(numberOfCovers_, 0));
    deck_ = {uint32_t(from), uint32_t(to - from)};
}

void TKCoverflowView::deplaceAlbumsFromTo(int from, int to) {
    for (int i = from; i < to; ++i) deplaceAlbumsAtIndex(i);
}

void TKCoverflowView::placeAlbumsFromTo(int from, int to) {
    if (from >= to) return;
    for (int i = from; i <= to; ++i) placeAlbumAtIndex(i);
}

void TKCoverflowView::placeAlbumAtIndex(int index) {
    if (index < 0 || size_t(index) >= coverViews_.size() || coverViews_[size_t(index)]) return;
    auto source = dataSource();
    if (!source) return;
    auto cover = source->coverflowViewCoverAtIndex(*this, index);
    if (!cover) return;
    coverViews_[size_t(index)] = cover;
    placeKeepingSize(
        *cover, {index * double(coverSpacing_) + currentSize_.width / 2 - coverSize_.width / 2 - 10, 20});
    addSubview(cover);
    // Covers right of the current one go to the back as they are added, so with rising indexes
    // each lies below its nearer neighbour; on the left, adding on top gives the same order. The
    // current cover is tilted left too until animateToIndexAnimated flattens it.
    if (index > currentIndex_) {
        cover->setTransform3D(rightTransform_);
        sendSubviewToBack(cover);
    } else {
        cover->setTransform3D(leftTransform_);
    }
    views_.push_back(cover);
}

void TKCoverflowView::deplaceAlbumsAtIndex(int index) {
    if (index < 0 || size_t(index) >= coverViews_.size()) return;
    auto cover = coverViews_[size_t(index)];
    if (!cover) return;
    cover->removeFromSuperview();
    views_.erase(std::remove(views_.begin(), views_.end(), cover), views_.end());
    yard_.push_back(cover);
    coverViews_[size_t(index)] = nullptr;
}

// The view must not be null, because an empty slot would match it.
int TKCoverflowView::slotIndexOf(const ui::View* view) const {
    for (size_t i = 0; i < coverViews_.size(); ++i)
        if (coverViews_[i].get() == view) return int(i);
    return -1;
}

void TKCoverflowView::tellBroughtToFront() {
    if (auto d = coverflowDelegate()) d->coverflowViewCoverAtIndexWasBroughtToFront(*this, currentIndex_);
}

// Scroll steps over 200 points are applied without animation; steps up to 80 take 0.2 seconds and
// those between 0.05. Without animation the delegate is told at once, otherwise animationDidStop
// tells it, using the index stored as the animation's name.
void TKCoverflowView::animateToIndexAnimated(int index, bool animated) {
    std::string name = fnd::format("%d", currentIndex_);
    bool animate = animated && velocity_ <= 200;
    if (animate) {
        ui::View::beginAnimationsContext(name);
        ui::View::setAnimationDuration(velocity_ <= 80 ? 0.2 : 0.05);
        ui::View::setAnimationCurve(ui::AnimationCurve::Linear);
        ui::View::setAnimationBeginsFromCurrentState(true);
        ui::View::setAnimationDelegate(shared_from_this());
        std::weak_ptr<TKCoverflowView> weak = weakAs<TKCoverflowView>();
        ui::View::setAnimationDidStopSelector([weak](const std::string& stopped, bool finished) {
            if (auto self = weak.lock()) self->animationDidStop(stopped, finished);
        });
    }
    for (auto& cover : views_) {
        int i = slotIndexOf(cover.get());
        if (i < index)
            cover->setTransform3D(leftTransform_);
        else if (i > index)
            cover->setTransform3D(rightTransform_);
        else
            cover->setTransform3D(gfx::Transform3D{});
    }
    if (animate)
        ui::View::commitAnimations();
    else
        tellBroughtToFront();
}

// An animation that was cut short does nothing here. One named "3" that finishes when the index is
// already 5 still restacks the covers but reports nothing.
void TKCoverflowView::animationDidStop(const std::string& name, bool finished) {
    if (!finished) return;
    adjustViewHeirarchy();
    if (fnd::intValue32(name) == currentIndex_) tellBroughtToFront();
}

// Works outwards from the centre, since each cover sent to the back lands below those sent before
// it: from index 5, cover 4 goes first and 3 then lies beneath it. The current cover is raised
// last, above both sides.
void TKCoverflowView::adjustViewHeirarchy() {
    int c = currentIndex_;
    if (c >= 1)
        for (int i = c - 1; i > int(deck_.location); --i)
            if (auto cover = coverAtIndex(i)) sendSubviewToBack(cover);
    int last = int(deck_.location + deck_.length) - 1;
    if (c + 1 < numberOfCovers_ - 1)
        for (int i = c + 1; i <= last; ++i)
            if (auto cover = coverAtIndex(i)) sendSubviewToBack(cover);
    if (auto cover = coverAtIndex(c)) bringSubviewToFront(cover);
}

// Scrolls so that the current cover's centre meets the middle of the row. An empty slot has no
// centre to read, so its index times the spacing is used.
void TKCoverflowView::snapToAlbum(bool animated) {
    if (currentIndex_ < 0 || size_t(currentIndex_) >= coverViews_.size()) return;
    auto cover = coverViews_[size_t(currentIndex_)];
    gfx::Point offset = cover ? gfx::Point{cover->center().x - currentSize_.width / 2, 0}
                              : gfx::Point{currentIndex_ * double(coverSpacing_), 0};
    setContentOffsetAnimated(offset, animated);
}

void TKCoverflowView::bringCoverAtIndexToFrontAnimated(int index, bool animated) {
    if (index == currentIndex_) return;
    currentIndex_ = index;
    snapToAlbum(animated);
    newrange();
    animateToIndexAnimated(index, animated);
}

// Hands out the cover pooled last, or null when the pool is empty. The tilt is cleared but the old
// picture stays, so the receiver must set its own.
std::shared_ptr<TKCoverflowCoverView> TKCoverflowView::dequeueReusableCoverView() {
    if (yard_.empty()) return nullptr;
    auto cover = yard_.back();
    yard_.pop_back();
    cover->setTransform3D(gfx::Transform3D{});
    return cover;
}

void TKCoverflowView::removedequeueReusable() {}

void TKCoverflowView::clickbutton() {
    if (auto d = coverflowDelegate()) d->coverflowViewCoverAtIndexWasClickButton(*this, currentIndex_);
}

void TKCoverflowView::scrollViewDidScroll(ui::ScrollView&) {
    double x0 = contentOffset().x;
    // The distance in whole points since the previous callback, not a speed per second.
    velocity_ = std::abs(saturatingInt(pos_ - x0));
    pos_ = saturatingInt(x0);
    movingRight_ = x0 - origin_ > 0;
    origin_ = static_cast<float>(x0);
    if (numberOfCovers_ <= 0) return;

    double p = ieeeDivide(x0, contentSize().width - currentSize_.width);
    double x = numberOfCovers_ * p;
    // Picks the nearest cover with a correction running from +0.5 at the start to -0.5 at the end.
    // With 10 covers and 405 to scroll, offset 180 gives x 4.44, corrected to 4.5 and cut to 4;
    // offset 405 gives 10, then 9.5 and 9. A single cover at offset 0 gives NaN, which becomes
    // index 0.
    int index = saturatingInt(x + (1 - ieeeDivide(x, numberOfCovers_ / 2)) * 0.5);
    index = std::clamp(index, 0, numberOfCovers_ - 1);
    if (index == currentIndex_) return;
    currentIndex_ = index;
    newrange();
    // In a fast pass at least 15 covers from both ends, the slots are filled but the covers are
    // not tilted again; with 40 covers this holds for indexes 15 to 24.
    if (velocity_ >= 180 && index >= 15 && index <= numberOfCovers_ - 16) return;
    animateToIndexAnimated(index, true);
}

void TKCoverflowView::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView&, bool decelerate) {
    // If the row will coast on, scrollViewDidEndDecelerating does the snapping instead.
    if (!decelerate && !isDecelerating()) {
        snapToAlbum(true);
        adjustViewHeirarchy();
    }
}

void TKCoverflowView::scrollViewDidEndDecelerating(ui::ScrollView&) {
    if (!isTracking() && !isDecelerating()) {
        snapToAlbum(true);
        adjustViewHeirarchy();
    }
}

void TKCoverflowView::layoutSubviews() {
    ui::ScrollView::layoutSubviews();
    if (frame().size == currentSize_) return;
    currentSize_ = frame().size;
    margin_ = static_cast<int>(frame().width() * 0.5);
    setContentSize({2.0 * margin_ + (numberOfCovers_ - 1) * double(coverSpacing_), currentSize_.height});
    coverBuffer_ = saturatingInt(ieeeDivide(currentSize_.width - coverSize_.width, coverSpacing_)) + 3;
    for (auto& cover : views_) {
        // The tilt is cleared before frame() is read, since a tilted cover's frame is not its
        // resting place; the second loop relies on this for y. animateToIndexAnimated below puts
        // the tilts back.
        cover->setTransform3D(gfx::Transform3D{});
        placeKeepingSize(*cover, {cover->frame().x(),
                                  currentSize_.height / 2 - coverSize_.height / 2 - coverSize_.height / 16});
    }
    for (uint32_t i = deck_.location; i < deck_.location + deck_.length; ++i) {
        auto cover = coverAtIndex(int(i));
        if (!cover) continue;
        placeKeepingSize(*cover, {currentSize_.width / 2 - coverSize_.width / 2 + i * double(coverSpacing_),
                                  cover->frame().y()});
    }
    newrange();
    animateToIndexAnimated(currentIndex_, false);
}

void TKCoverflowView::touchesBeganWithEvent(const ui::TouchSet& touches, const ui::Event&) {
    if (touches.empty()) return;
    auto view = touches.front()->view();
    if (!view || view.get() == this) return;
    if (touches.front()->locationInView(view).y < coverSize_.height) currentTouch_ = view;
}

void TKCoverflowView::touchesEndedWithEvent(const ui::TouchSet& touches, const ui::Event&) {
    auto remembered = currentTouch_.lock();
    currentTouch_.reset();
    if (touches.empty() || !remembered || touches.front()->view() != remembered) return;
    auto current = coverAtIndex(currentIndex_);
    if (touches.front()->tapCount() == 1 && remembered == current) {
        if (auto d = coverflowDelegate()) d->coverflowViewCoverAtIndexWasClickImage(*this, currentIndex_);
        return;
    }
    // The touched cover is scrolled to, and currentIndex_ follows through scrollViewDidScroll. A
    // touched view that is not a placed cover has no slot and is ignored.
    int index = slotIndexOf(remembered.get());
    if (index < 0) return;
    setContentOffsetAnimated({index * double(coverSpacing_), 0}, true);
}

void TKCoverflowView::touchesCancelledWithEvent(const ui::TouchSet&, const ui::Event&) {
    currentTouch_.reset();
}
