/*
 * Keeps the content view behind the tab strip; each setter takes the view it replaces out of the
 * hierarchy before adding the new one.
 */
#include "frame/BCTabBarView.h"

BCTabBarView::BCTabBarView(const gfx::Rect& frame) : ui::View(frame) {}

void BCTabBarView::setTabBar(std::shared_ptr<BCTabBar> tabBar) {
    if (tabBar_) tabBar_->removeFromSuperview();
    tabBar_ = std::move(tabBar);
    if (tabBar_) addSubview(tabBar_);
}

void BCTabBarView::setContentView(std::shared_ptr<ui::View> contentView) {
    if (contentView_) contentView_->removeFromSuperview();
    contentView_ = std::move(contentView);
    if (!contentView_) return;
    // Read once, here, so the strip must be set first: a 460-point view with a 50-point strip
    // gives content 410 high.
    double barHeight = tabBar_ ? tabBar_->frame().height() : 0;
    contentView_->setFrame({0, 0, 320, frame().height() - barHeight});
    addSubview(contentView_);
    sendSubviewToBack(contentView_);
}

// Stretches the content to the full height, so after a layout pass it reaches behind the strip.
void BCTabBarView::layoutSubviews() {
    ui::View::layoutSubviews();
    if (!contentView_) return;
    auto f = contentView_->frame();
    contentView_->setFrame({f.x(), 0, f.width(), frame().height()});
    contentView_->layoutSubviews();
}
