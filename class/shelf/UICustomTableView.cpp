/*
 * Follows one finger on the table and reports its sideways travel to the page. pinchZoom_ is true
 * while a single finger is followed from oldPoint_, and the end of the touch clears it.
 */
#include "shelf/UICustomTableView.h"

#include "shelf/SidePanelDragTarget.h"
#include "ui/Event.h"
#include "ui/Touch.h"

UICustomTableView::UICustomTableView(const gfx::Rect& frame, const std::shared_ptr<ui::ViewController>& page)
    : ui::TableView(frame, ui::TableViewStyle::Plain), pinchZoom_(false), page_(page) {}

void UICustomTableView::touchesBeganWithEvent(const ui::TouchSet&, const ui::Event& event) {
    const auto& all = event.allTouches();
    if (all.size() == 1) {
        pinchZoom_ = true;
        oldPoint_ = all.front()->locationInView(this);
    } else {
        pinchZoom_ = false;
    }
}

void UICustomTableView::touchesMovedWithEvent(const ui::TouchSet&, const ui::Event& event) {
    const auto& all = event.allTouches();
    if (!pinchZoom_ || all.size() != 1) return;
    // Measured from touch-down, not from the last move: down at x 100, then 110 and 130, gives 10
    // and 30. A leftward drag is negative.
    distance_ = static_cast<float>(all.front()->locationInView(this).x - oldPoint_.x);
    auto page = page_.lock();
    if (auto* target = dynamic_cast<SidePanelDragTarget*>(page.get())) {
        setScrollEnabled(false);
        target->cancleDirAction(distance_);
    }
}

void UICustomTableView::touchesEndedWithEvent(const ui::TouchSet&, const ui::Event&) {
    pinchZoom_ = false;
    distance_ = 0;
    setScrollEnabled(true);
    auto page = page_.lock();
    if (auto* target = dynamic_cast<SidePanelDragTarget*>(page.get())) target->moveDirEnd();
}

// A cancel takes the lift-off path, so scrolling comes back and the page hears moveDirEnd().
void UICustomTableView::touchesCancelledWithEvent(const ui::TouchSet& touches, const ui::Event& event) {
    touchesEndedWithEvent(touches, event);
}

bool UICustomTableView::gestureShouldBegin(gfx::Point translation) {
    auto page = page_.lock();
    if (pinchZoom_ && dynamic_cast<SidePanelDragTarget*>(page.get())) return false;
    return ui::TableView::gestureShouldBegin(translation);
}
