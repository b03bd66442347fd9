/*
 * Lays the tabs out in equal columns, reports touches to a delegate and marks the selected tab. A
 * touch goes from the tab's handler through tabSelected to the delegate; the strip does not change
 * the selection by itself, but waits for setSelectedTab or setSelectedTabAnimated. Tabs given to
 * setTabs become subviews at the next layout.
 */
#include "frame/BCTabBar.h"

#include <algorithm>

#include "ui/ImageView.h"

BCTabBar::BCTabBar(const gfx::Rect& frame) : ui::View(frame) {
    backgroundImage_ = gfx::Image::named("tarbarBg_.png");
    setUserInteractionEnabled(true);
    setBackgroundColor(gfx::Color::clear());
    setOpaque(false);
    setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight |
                        ui::AutoresizingMask::FlexibleTopMargin);
}

void BCTabBar::setTabs(std::vector<std::shared_ptr<BCTab>> tabs) {
    for (auto& tab : tabs_) tab->removeFromSuperview();
    tabs_ = std::move(tabs);
    // The strip owns its tabs and they own their handlers, so a strong reference here would keep
    // the strip alive for good.
    std::weak_ptr<BCTabBar> weak = sharedAs<BCTabBar>();
    for (auto& tab : tabs_) {
        tab->setEnabled(true);
        // A tab handed in a second time would otherwise report each touch twice.
        tab->removeTarget(this);
        tab->addTarget(
            weak_from_this().lock(),
            [weak](ui::Control& sender) {
                if (auto self = weak.lock())
                    if (auto* t = dynamic_cast<BCTab*>(&sender)) self->tabSelected(*t);
            },
            ui::ControlEvents::TouchDown);
    }
    setNeedsLayout();
}

void BCTabBar::setSelectedTab(const std::shared_ptr<BCTab>& tab) {
    setSelectedTabAnimated(tab, arrow_ != nullptr);
}

void BCTabBar::setSelectedTabAnimated(const std::shared_ptr<BCTab>& tab, bool animated) {
    // Choosing the selected tab again leaves the marks alone but still places the arrow. A null
    // tab unmarks all tabs and leaves the arrow where it is.
    if (tab != selectedTab_) {
        selectedTab_ = tab;
        for (auto& t : tabs_) t->setSelected(t == tab);
    }
    positionArrowAnimated(animated);
}

void BCTabBar::positionArrowAnimated(bool animated) {
    if (!arrow_ || !selectedTab_) return;
    auto place = [this] {
        auto f = arrow_->frame();
        auto t = selectedTab_->frame();
        // Centres the arrow under the tab and keeps its height in the strip: a tab at 64, 64 wide,
        // puts an arrow 20 wide at 64 + 32 - 10 = 86.
        arrow_->setFrame({t.x() + t.width() / 2 - f.width() / 2, f.y(), f.width(), f.height()});
    };
    if (animated)
        ui::View::animateWithDuration(0.2, place);
    else
        place();
}

void BCTabBar::tabSelected(BCTab& tab) {
    auto it = std::find_if(tabs_.begin(), tabs_.end(), [&](const auto& t) { return t.get() == &tab; });
    // A tab that has since been replaced is ignored, as it has no index to report.
    if (it == tabs_.end()) return;
    if (auto d = delegate()) d->tabBarDidSelectTabAtIndex(*this, static_cast<unsigned>(it - tabs_.begin()));
}

void BCTabBar::layoutSubviews() {
    if (tabs_.empty()) return;
    // Five tabs on a strip 320 wide get 64 each.
    double w = frame().width() / double(tabs_.size());
    for (size_t k = 0; k < tabs_.size(); ++k) {
        tabs_[k]->setFrame({double(k) * w, 0, w, frame().height()});
        if (tabs_[k]->superview().get() != this) addSubview(tabs_[k]);
    }
    // The tabs have just moved, so the arrow jumps to its place along with them.
    positionArrowAnimated(false);
}

void BCTabBar::drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
    canvas.drawImage(backgroundImage_, rect);
}

void BCTabBar::setFrame(const gfx::Rect& frame) {
    ui::View::setFrame(frame);
    setNeedsDisplay();
}
