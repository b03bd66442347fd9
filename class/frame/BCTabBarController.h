#pragma once
// The main screen's container: one of several navigation stacks above the custom tab strip. A tap on
// the selected tab returns its stack to the root (tab 1 then refreshes its root; tab 0 does so only
// while the breadcrumb names the home page), a tab can carry a number badge, and the strip can be
// hidden below the screen's bottom edge.
#include <memory>
#include <vector>

#include "frame/BCTabBar.h"
#include "frame/BCTabBarDelegate.h"
#include "frame/BCTabBarView.h"
#include "ui/ViewController.h"

class BCTabBarController : public ui::ViewController, public BCTabBarDelegate {
public:
    static constexpr double kTabBarHeight = 50;

    BCTabBarController();
    ~BCTabBarController() override;

    const std::vector<std::shared_ptr<ui::ViewController>>& viewControllers() const {
        return viewControllers_;
    }
    void setViewControllers(std::vector<std::shared_ptr<ui::ViewController>> viewControllers);
    const std::shared_ptr<ui::ViewController>& selectedViewController() const {
        return selectedViewController_;
    }
    void setSelectedViewController(const std::shared_ptr<ui::ViewController>& vc);
    unsigned selectedIndex() const;
    void setSelectedIndex(unsigned index);
    void setBadgeNumberWithIndex(long long number, unsigned index);
    void setTabBarHiddenAnimated(bool hidden, bool animated);

    const std::shared_ptr<BCTabBar>& tabBar() const { return tabBar_; }
    const std::shared_ptr<BCTabBarView>& tabBarView() const { return tabBarView_; }
    bool visible() const { return visible_; }

    // BCTabBarDelegate
    void tabBarDidSelectTabAtIndex(BCTabBar& tabBar, unsigned index) override;

    void loadView() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;

    std::string className() const override { return "BCTabBarController"; }

private:
    void loadTabs();

    std::vector<std::shared_ptr<ui::ViewController>> viewControllers_;
    std::shared_ptr<ui::ViewController> selectedViewController_;
    std::shared_ptr<BCTabBar> tabBar_;
    std::shared_ptr<BCTabBarView> tabBarView_;
    bool visible_ = false;
};
