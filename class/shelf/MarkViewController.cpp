#include "shelf/MarkViewController.h"

#include "app/BCTabBarController.h"
#include "service/SingletonState.h"

MarkViewController::MarkViewController() = default;

void MarkViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle("书架");
    view()->setBackgroundColor(gfx::Color::whiteColor());
}

void MarkViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    SingletonState::sharedStateInstance().setError_class(className());
    if (auto shell = SingletonState::sharedStateInstance().rootTabBarController())
        shell->setTabBarHiddenAnimated(false, animated);
}
