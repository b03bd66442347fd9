#pragma once
// What the tab strip tells its owner: a tab was touched (tabs fire on touch-down).
class BCTabBar;

class BCTabBarDelegate {
public:
    virtual ~BCTabBarDelegate() = default;
    virtual void tabBarDidSelectTabAtIndex(BCTabBar& tabBar, unsigned index) = 0;
};
