#pragma once
// A row of dots, one per page, 16 points apart and centred; the current page's dot is white. A tap
// on the left or right half moves one page back or forward and sends valueChanged.
#include "ui/Control.h"

namespace ui {

class PageControl : public Control {
public:
    explicit PageControl(const gfx::Rect& frame = {});

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int n);
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);
    gfx::Size sizeForNumberOfPages(int pages) const { return {pages * 16.0, 36}; }

    void endTrackingWithTouchWithEvent(const Touch& touch, const Event& event) override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

private:
    void updateHidden();
    int pages_ = 0;
    int current_ = 0;
    bool hidesForSinglePage_ = false;
};

}  // namespace ui
