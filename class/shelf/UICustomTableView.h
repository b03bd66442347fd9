#pragma once
// A table that hands a one-finger drag on itself to the shelf screen: while the finger moves the page
// hears the sideways distance since touch-down and the table stops scrolling; on lift-off the page
// hears that the drag is over and the table scrolls again. A page that is no SidePanelDragTarget hears
// nothing. A cancelled touch changes nothing: the next lift-off ends the drag.
#include <memory>

#include "ui/TableView.h"
#include "ui/ViewController.h"

class UICustomTableView : public ui::TableView {
public:
    UICustomTableView(const gfx::Rect& frame, const std::shared_ptr<ui::ViewController>& page);

    std::shared_ptr<ui::ViewController> page() const { return page_.lock(); }
    void setPage(const std::shared_ptr<ui::ViewController>& page) { page_ = page; }

    float distance() const { return distance_; }
    bool pinchZoom() const { return pinchZoom_; }
    gfx::Point oldPoint() const { return oldPoint_; }

    void touchesBeganWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMovedWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEndedWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelledWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;
    // A one-finger drag followed for the page never scrolls the table.
    bool gestureShouldBegin(gfx::Point translation) override;

    std::string className() const override { return "UICustomTableView"; }

private:
    float distance_ = 0;
    bool pinchZoom_ = false;
    gfx::Point oldPoint_;
    std::weak_ptr<ui::ViewController> page_;
};
