#pragma once
// A chapter row of the shelf's package side panel that reads the finger itself: a touch that stays
// within a point of where it went down is a tap on the row (the shelf opens that chapter); a sideways
// drag to the right moves the panel with the finger and, on lift-off, lets the shelf slide it out or
// back. While the panel follows the finger the panel's table does not scroll; a vertical drag scrolls
// the table as usual (the table takes the touch over, which cancels it here).
#include <memory>
#include <string>

#include "ui/TableViewCell.h"

class MarkViewController;

class UICustomTableViewCell : public ui::TableViewCell {
public:
    UICustomTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier,
                          const std::shared_ptr<MarkViewController>& target);

    std::shared_ptr<MarkViewController> mark() const { return mark_.lock(); }
    void setMark(const std::shared_ptr<MarkViewController>& mark) { mark_ = mark; }

    float distance() const { return distance_; }
    bool pinchZoom() const { return pinchZoom_; }
    float allDis() const { return allDis_; }
    bool isbig() const { return isbig_; }

    void touchesBeganWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMovedWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEndedWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelledWithEvent(const ui::TouchSet& touches, const ui::Event& event) override;

    std::string className() const override { return "UICustomTableViewCell"; }

private:
    void reset();

    float distance_ = 0;
    bool pinchZoom_ = false;
    gfx::Point oldPoint_;
    // The shelf owns the panel and its rows, so the row holds it weakly.
    std::weak_ptr<MarkViewController> mark_;
    float allDis_ = 0;
    bool isbig_ = false;
};
