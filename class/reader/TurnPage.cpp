/*
 * Turns pages by shifting three containers sideways and refilling the one that wraps round to the
 * other side. A container's role follows from its current x, not from its position in viewArray_,
 * so lookups by x range come before any change of place. The touch handlers measure a one-finger
 * gesture from its starting x and end it either as a tap, which goes through zoneAt, or as a drag,
 * which goes through amendFrame. In both cases the delegate is asked first, and the data source is
 * asked for a new neighbour only if the delegate leaves the turn to this view.
 */
#include "reader/TurnPage.h"

#include <cmath>

#include "service/BreadcrumbScope.h"
#include "ui/Screen.h"

TurnPage::TurnPage(const gfx::Rect& frame) : ui::View(frame) {}

double TurnPage::screenHeight() {
    return ui::Screen::main().bounds().height();
}

TurnPage::Zone TurnPage::zoneAt(gfx::Point p) const {
    // The middle band is 120 points high: 224 to 344 is centred on 284, half of 568, and other
    // screen heights use 180 to 300.
    const bool tall = screenHeight() == 568;
    const double top = tall ? 224 : 180;
    const double bottom = tall ? 344 : 300;
    // The order of the tests shapes the zones. In the column between 106 and 212 the height
    // decides: on a 568-point screen, x 150 gives Left at y 100, Middle at y 250 and Right at y
    // 400.
    if (p.x < 106) return Zone::Left;
    if (p.x < 212 && p.y < top) return Zone::Left;
    if (p.x > 212) return Zone::Right;
    if (p.x > 106 && p.y > bottom) return Zone::Right;
    return Zone::Middle;
}

void TurnPage::placeContainer(ui::View& container, double x) const {
    container.setFrame({x, 0, kPageWidth, screenHeight()});
}

void TurnPage::refill(ui::View& container, double x, const std::shared_ptr<ui::View>& page) const {
    // The loop runs over a copy because removing a view changes the container's own list.
    auto old = container.subviews();
    for (auto& v : old) v->removeFromSuperview();
    placeContainer(container, x);
    if (page) container.addSubview(page);
    // The container's tag is what isTag reads, so it has to follow the new page; an empty
    // container gets 0 and loses the tag of its former page.
    container.setTag(page ? page->tag() : 0);
}

std::shared_ptr<ui::View> TurnPage::containerWithin(double low, double high) const {
    for (auto& c : viewArray_) {
        double x = c->frame().x();
        if (x >= low && x <= high) return c;
    }
    return nullptr;
}

std::shared_ptr<ui::View> TurnPage::containerBetween(double low, double high) const {
    for (auto& c : viewArray_) {
        double x = c->frame().x();
        if (x > low && x < high) return c;
    }
    return nullptr;
}

std::shared_ptr<ui::View> TurnPage::currentContainer() const {
    // Containers are 320 points apart, so at most one fits this window. In the middle of a drag,
    // at an offset of 100 for instance, none does and the callers have to cope with nullptr.
    return containerWithin(-kTurnDistance, kTurnDistance);
}

bool TurnPage::askPageMoveFinish(bool next) {
    auto d = delegate();
    // Without a delegate the answer is false, so the turn goes ahead.
    return d ? d->pageMoveFinish(next) : false;
}

void TurnPage::setCurrentViewFromFunc(std::shared_ptr<ui::View> view, std::string fromFunc) {
    BreadcrumbScope crumb("TurnPage_setCurrentView", std::move(fromFunc));
    // Page turns do not update curview_; it remains the view last passed in here, and
    // layoutSubviewsOfArray builds the middle container from it.
    curview_ = std::move(view);
    layoutSubviewsOfArray();
}

void TurnPage::layoutSubviewsOfArray() {
    // Holds a reference to this view until the method returns, in case the data source's code
    // drops the last other one.
    auto keep = sharedAs<TurnPage>();
    auto old = subviews();
    for (auto& v : old) v->removeFromSuperview();
    viewArray_.clear();
    auto source = dataSource();
    const double xs[3] = {-kPageWidth, 0, kPageWidth};
    for (int k = 0; k < 3; ++k) {
        auto container = ui::make<ui::View>();
        std::shared_ptr<ui::View> page;
        if (k == 0)
            page = source ? source->preView() : nullptr;
        else if (k == 1)
            page = curview_;
        else
            page = source ? source->nextView() : nullptr;
        refill(*container, xs[k], page);
        addSubview(container);
        viewArray_.push_back(container);
    }
}

void TurnPage::nextpage() {
    auto keep = sharedAs<TurnPage>();
    ishidden_ = false;
    // On true the delegate may already have rebuilt viewArray_, so nothing here may move the
    // containers afterwards.
    if (askPageMoveFinish(true)) return;
    if (viewArray_.empty()) return;
    // All three are looked up before any is moved; otherwise the left one, once refilled at 320,
    // could be taken for the right one. The 5-point margin covers the shift of up to 2 points that
    // a tap may leave behind.
    auto left = containerWithin(-kPageWidth - 5, -kPageWidth + 5);
    auto centre = containerWithin(-5, 5);
    auto right = containerWithin(kPageWidth - 5, kPageWidth + 5);
    if (left) {
        auto source = dataSource();
        refill(*left, kPageWidth, source ? source->nextView() : nullptr);
    }
    if (centre) placeContainer(*centre, -kPageWidth);
    if (right) placeContainer(*right, 0);
}

void TurnPage::prepage() {
    auto keep = sharedAs<TurnPage>();
    ishidden_ = false;
    if (askPageMoveFinish(false)) return;
    if (viewArray_.empty()) return;
    auto left = containerWithin(-kPageWidth - 5, -kPageWidth + 5);
    auto centre = containerWithin(-5, 5);
    auto right = containerWithin(kPageWidth - 5, kPageWidth + 5);
    if (right) {
        auto source = dataSource();
        refill(*right, -kPageWidth, source ? source->preView() : nullptr);
    }
    if (centre) placeContainer(*centre, kPageWidth);
    if (left) placeContainer(*left, 0);
}

void TurnPage::Move(double offset) {
    // offset counts from the start of the gesture and down_ is the offset already applied, so
    // callers set down_ first. With down_ 12 and offset 30 the containers move 18 points further.
    const double step = offset - down_;
    for (auto& c : viewArray_) placeContainer(*c, c->frame().x() + step);
}

void TurnPage::amendFrame(double offset) {
    auto keep = sharedAs<TurnPage>();
    if (offset <= -kTurnDistance || offset >= kTurnDistance) {
        const bool next = offset <= -kTurnDistance;
        // Rebuilding creates new container objects, so comparing this copy of the pointers with
        // viewArray_ afterwards shows whether the delegate rebuilt the pages.
        const auto before = viewArray_;
        if (askPageMoveFinish(next)) {
            // The delegate took the move over; unless it rebuilt the pages, slide them back.
            if (viewArray_ == before) slideBack(offset);
            return;
        }
        auto source = dataSource();
        if (next) {
            // After a drag of -50 the containers stand at -370, -50 and 270, which these ranges
            // pick out as wrapping, outgoing and incoming.
            auto wrapping = containerBetween(-1e9, -kPageWidth);
            auto outgoing = containerBetween(-kPageWidth, 0);
            auto incoming = containerBetween(0, kPageWidth);
            // This stays outside the animated block so that the container jumps to the far side
            // while the other two slide.
            if (wrapping) refill(*wrapping, kPageWidth, source ? source->nextView() : nullptr);
            View::animateWithDuration(kSlideSeconds, [&] {
                if (outgoing) placeContainer(*outgoing, -kPageWidth);
                if (incoming) placeContainer(*incoming, 0);
            });
        } else {
            auto incoming = containerBetween(-kPageWidth, 0);
            auto outgoing = containerBetween(0, kPageWidth);
            auto wrapping = containerBetween(kPageWidth, 1e9);
            if (wrapping) refill(*wrapping, -kPageWidth, source ? source->preView() : nullptr);
            View::animateWithDuration(kSlideSeconds, [&] {
                if (incoming) placeContainer(*incoming, 0);
                if (outgoing) placeContainer(*outgoing, kPageWidth);
            });
        }
        return;
    }
    springBack();
}

void TurnPage::springBack() {
    // Reached only with an offset of less than 20 points either way, so these windows still find
    // the containers near their resting places.
    auto previous = containerWithin(-kPageWidth - 20, -kPageWidth + 20);
    auto current = containerWithin(-20, 20);
    auto following = containerWithin(kPageWidth - 20, kPageWidth + 20);
    View::animateWithDuration(kSlideSeconds, [&] {
        if (previous) placeContainer(*previous, -kPageWidth);
        if (current) placeContainer(*current, 0);
        if (following) placeContainer(*following, kPageWidth);
    });
}

void TurnPage::slideBack(double offset) {
    View::animateWithDuration(kSlideSeconds, [&] {
        for (auto& c : viewArray_) {
            // Rounding to a multiple of 320 removes any remainder: a container at -370 after an
            // offset of -50 gives -320 / 320 = -1 and rests at -320.
            double x = std::round((c->frame().x() - offset) / kPageWidth) * kPageWidth;
            placeContainer(*c, x);
        }
    });
}

bool TurnPage::isTag() const {
    auto current = currentContainer();
    return current && current->tag() != 0;
}

void TurnPage::addTag(const std::shared_ptr<ui::View>& view) {
    auto current = currentContainer();
    if (!current) return;
    if (view) current->addSubview(view);
    current->setTag(1);
}

void TurnPage::removeTag(int viewTag) {
    auto current = currentContainer();
    if (!current) return;
    // Cleared before the mark is looked for, so isTag turns false even when no view with viewTag
    // is found.
    current->setTag(0);
    if (viewTag == 0) return;
    auto children = current->subviews();
    for (auto& child : children) {
        if (auto mark = child->viewWithTag(viewTag)) {
            mark->removeFromSuperview();
            return;
        }
    }
}

void TurnPage::touchesBeganWithEvent(const ui::TouchSet& touches, const ui::Event& event) {
    if (event.allTouches().size() != 1 || touches.empty()) return;
    auto keep = sharedAs<TurnPage>();
    // pinchZoom_ marks a one-finger gesture in progress; without it, moves and cancellations are
    // ignored and a release turns nothing.
    pinchZoom_ = true;
    gfx::Point p = touches.front()->locationInView(this);
    // Resetting the count makes the next middle tap odd, so that it shows the menu.
    if (zoneAt(p) != Zone::Middle) tipNumber_ = 0;
    if (auto d = delegate()) d->hiddenControView();
    previousDistance_ = p.x;
}

void TurnPage::touchesMovedWithEvent(const ui::TouchSet& touches, const ui::Event& event) {
    if (!pinchZoom_ || event.allTouches().size() != 1 || touches.empty()) return;
    // The old offset must be saved before distance_ is overwritten, because Move works with the
    // difference.
    down_ = distance_;
    distance_ = touches.front()->locationInView(this).x - previousDistance_;
    Move(distance_);
}

void TurnPage::touchesEndedWithEvent(const ui::TouchSet& touches, const ui::Event&) {
    auto keep = sharedAs<TurnPage>();
    if (touches.empty()) {
        endGesture();
        return;
    }
    gfx::Point p = touches.front()->locationInView(this);
    // Tests the offset of the last move event, not the release point: a finger that went from x
    // 100 to 101 counts as a tap.
    if (distance_ >= -kTapSlop && distance_ <= kTapSlop && pinchZoom_ && userInteractionEnabled_) {
        switch (zoneAt(p)) {
            case Zone::Left:
                // A side tap that follows a menu-showing tap uses itself up clearing the flag and
                // turns no page.
                if (ishidden_)
                    ishidden_ = false;
                else
                    prepage();
                break;
            case Zone::Right:
                if (ishidden_)
                    ishidden_ = false;
                else
                    nextpage();
                break;
            case Zone::Middle:
                ++tipNumber_;
                if (tipNumber_ % 2 != 0) {
                    if (auto d = delegate()) d->showControView();
                    ishidden_ = true;
                } else {
                    if (auto d = delegate()) d->hiddenControView();
                    ishidden_ = false;
                }
                break;
        }
    } else if (pinchZoom_) {
        // With interaction disabled even an unmoved finger ends up here; the offset of the last
        // move event then decides the outcome.
        if (userInteractionEnabled_) {
            down_ = distance_;
            distance_ = p.x - previousDistance_;
            Move(distance_);
        }
        tipNumber_ = 0;
        amendFrame(distance_);
    }
    endGesture();
}

void TurnPage::touchesCancelledWithEvent(const ui::TouchSet&, const ui::Event&) {
    if (!pinchZoom_) return;
    auto keep = sharedAs<TurnPage>();
    // Needs distance_, so it has to run before endGesture sets it to zero.
    slideBack(distance_);
    endGesture();
}

// down_ needs no reset, since the touch handlers copy distance_ into it before they call Move.
void TurnPage::endGesture() {
    pinchZoom_ = false;
    previousDistance_ = 0;
    distance_ = 0;
}
