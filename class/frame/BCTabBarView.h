#pragma once
// The tab shell's view: the selected stack's view as content, with the strip always above it.
#include <memory>

#include "frame/BCTabBar.h"
#include "ui/View.h"

class BCTabBarView : public ui::View {
public:
    explicit BCTabBarView(const gfx::Rect& frame = {});

    const std::shared_ptr<BCTabBar>& tabBar() const { return tabBar_; }
    void setTabBar(std::shared_ptr<BCTabBar> tabBar);
    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    void setContentView(std::shared_ptr<ui::View> contentView);

    void layoutSubviews() override;

    std::string className() const override { return "BCTabBarView"; }

private:
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<BCTabBar> tabBar_;
};
