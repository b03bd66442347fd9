/*
 * Takes its layout from the data source in the constructor and asks again only for the current
 * page while drawing, so the highlighted dot can move while the count stays fixed.
 */
#include "util/YKPageControl.h"

#include "gfx/Image.h"

YKPageControl::YKPageControl(std::weak_ptr<YKPageControlDataSource> dataSource)
    : dataSource_PageControl_(std::move(dataSource)) {
    setBackgroundColor(gfx::Color::clear());
    setOpaque(false);
    setUserInteractionEnabled(false);
    auto ds = dataSource_PageControl_.lock();
    if (!ds) return;
    spacing_ = ds->spacingOfRowInPageControl();
    itemCount_ = ds->numberOfPageInPageControl();
    curNodePic_ = ds->nameOfCurNodePic();
    otherNodePic_ = ds->nameOfOtherNodePic();
    origin_ = ds->originOfPageControl();
    gfx::Size dot;
    if (auto cur = gfx::Image::named(curNodePic_)) dot = cur->size();
    // The gap after the last dot is left out: 5 dots 8 wide with spacing 5 give 5 * 13 - 5 = 60.
    setFrame({origin_.x, origin_.y, itemCount_ * (spacing_ + dot.width) - spacing_, dot.height});
}

void YKPageControl::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    auto ds = dataSource_PageControl_.lock();
    if (!ds) return;
    auto cur = gfx::Image::named(curNodePic_);
    auto other = gfx::Image::named(otherNodePic_);
    for (int i = 0; i < itemCount_; ++i) {
        auto image = i == ds->currentPageIndex() ? cur : other;
        // A missing image leaves its slot blank without shifting later dots.
        if (!image) continue;
        canvas.drawImageAtPoint(image, {i * (spacing_ + image->size().width), 0});
    }
}
