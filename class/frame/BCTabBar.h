/*
 * Holds the tabs, the selected one and the optional arrow, and passes touches on to its delegate.
 * The owner supplies tabs and delegate, then answers each reported index by setting the selected
 * tab. That call updates both the tabs' marks and the arrow.
 */
#pragma once
// The 50-point tab strip: equal-width tabs over the background image "tarbarBg_.png", an optional
// arrow that follows the selected tab.
#include <memory>
#include <vector>

#include "frame/BCTab.h"
#include "frame/BCTabBarDelegate.h"
#include "ui/View.h"

namespace ui {
class ImageView;
}

class BCTabBar : public ui::View {
public:
    explicit BCTabBar(const gfx::Rect& frame = {});

    const std::vector<std::shared_ptr<BCTab>>& tabs() const { return tabs_; }
    void setTabs(std::vector<std::shared_ptr<BCTab>> tabs);
    const std::shared_ptr<BCTab>& selectedTab() const { return selectedTab_; }
    // Animated when an arrow exists.
    void setSelectedTab(const std::shared_ptr<BCTab>& tab);
    void setSelectedTabAnimated(const std::shared_ptr<BCTab>& tab, bool animated);
    void tabSelected(BCTab& tab);
    void positionArrowAnimated(bool animated);

    const std::shared_ptr<ui::ImageView>& arrow() const { return arrow_; }
    // Stores the arrow without adding it to a view, which is left to the caller. Its horizontal
    // place is set at the next layout or selection.
    void setArrow(std::shared_ptr<ui::ImageView> arrow) { arrow_ = std::move(arrow); }
    const std::shared_ptr<gfx::Image>& backgroundImage() const { return backgroundImage_; }
    std::shared_ptr<BCTabBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<BCTabBarDelegate> delegate) { delegate_ = std::move(delegate); }

    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void setFrame(const gfx::Rect& frame) override;

    std::string className() const override { return "BCTabBar"; }

private:
    std::vector<std::shared_ptr<BCTab>> tabs_;
    // setTabs does not touch this, so the selection must be set again after the tabs are replaced.
    std::shared_ptr<BCTab> selectedTab_;
    std::shared_ptr<gfx::Image> backgroundImage_;
    std::shared_ptr<ui::ImageView> arrow_;
    // Weak because the delegate may itself own the strip, and a strong reference would then keep
    // both alive.
    std::weak_ptr<BCTabBarDelegate> delegate_;
};
