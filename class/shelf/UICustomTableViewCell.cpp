/*
 * Tells a tap on a row from a sideways drag and passes the outcome to the shelf screen. Moves add
 * up in allDis_, lift-off judges that sum, and reset() clears it for the next touch.
 */
#include "shelf/UICustomTableViewCell.h"

#include "shelf/MarkViewController.h"
#include "ui/Event.h"
#include "ui/TableView.h"
#include "ui/Touch.h"

UICustomTableViewCell::UICustomTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                                             const std::shared_ptr<MarkViewController>& target)
    : ui::TableViewCell(style, reuseIdentifier), pinchZoom_(false), mark_(target) {}

void UICustomTableViewCell::touchesBeganWithEvent(const ui::TouchSet&, const ui::Event& event) {
    setSelectedAnimated(true, false);
    const auto& all = event.allTouches();
    if (all.size() == 1) {
        pinchZoom_ = true;
        oldPoint_ = all.front()->locationInView(this);
    } else {
        pinchZoom_ = false;
    }
}

void UICustomTableViewCell::touchesMovedWithEvent(const ui::TouchSet&, const ui::Event& event) {
    const auto& all = event.allTouches();
    if (!pinchZoom_ || all.size() != 1) return;
    // The row moves with the panel, so this is the finger's lead over the panel.
    distance_ = static_cast<float>(all.front()->locationInView(this).x - oldPoint_.x);
    // A running sum of the leads: 0.5 and 0.3 make 0.8, still a tap, and a further 0.4 makes 1.2,
    // which starts the drag.
    allDis_ += distance_;
    if (allDis_ > 1) {
        setSelectedAnimated(false, false);
        if (auto target = mark_.lock()) {
            if (auto table = target->dirTable()) table->setScrollEnabled(false);
            target->cancleDirAction(distance_);
        }
    }
    if (allDis_ > 20) isbig_ = true;
}

void UICustomTableViewCell::touchesEndedWithEvent(const ui::TouchSet&, const ui::Event&) {
    // A negative sum or one of exactly 1 is no tap either. isbig_ remembers that the sum once
    // passed 20, so a finger dragged out and back to near 0 does not open the chapter.
    const bool tap = allDis_ >= 0 && allDis_ < 1 && !isbig_;
    auto target = mark_.lock();
    // Must follow the tap test, since it zeroes the sum.
    reset();
    if (target) {
        if (tap)
            target->dirSelectIndex(tag());
        else
            target->moveDirEnd();
    }
}

void UICustomTableViewCell::touchesCancelledWithEvent(const ui::TouchSet&, const ui::Event&) {
    reset();
}

void UICustomTableViewCell::reset() {
    isbig_ = false;
    pinchZoom_ = false;
    distance_ = 0;
    allDis_ = 0;
    if (auto target = mark_.lock())
        if (auto table = target->dirTable()) table->setScrollEnabled(true);
    setSelectedAnimated(false, false);
}
