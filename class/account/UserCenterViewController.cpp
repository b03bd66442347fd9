#include "account/UserCenterViewController.h"

#include "frame/BCTabBarController.h"
#include "service/SingletonState.h"

UserCenterViewController::UserCenterViewController() = default;

void UserCenterViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle("更多");
    view()->setBackgroundColor(gfx::Color::whiteColor());
}

void UserCenterViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    setTabBarHiddenAnimated(false, animated);
}
