#include "bookstore/HomeViewController.h"

#include "frame/BCTabBarController.h"
#include "service/SingletonState.h"

HomeViewController::HomeViewController() = default;

void HomeViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle("首页");
    view()->setBackgroundColor(gfx::Color::whiteColor());
}

void HomeViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    SingletonState::sharedStateInstance().setError_class(className());
    if (auto shell = SingletonState::sharedStateInstance().rootTabBarController())
        shell->setTabBarHiddenAnimated(false, animated);
}

void HomeViewController::reflash_View() {}
