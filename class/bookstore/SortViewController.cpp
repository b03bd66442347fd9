#include "bookstore/SortViewController.h"

#include "frame/BCTabBarController.h"
#include "service/SingletonState.h"

SortViewController::SortViewController() = default;

void SortViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle("分类");
    view()->setBackgroundColor(gfx::Color::whiteColor());
}

void SortViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    if (auto shell = SingletonState::sharedStateInstance().rootTabBarController())
        shell->setTabBarHiddenAnimated(false, animated);
}

void SortViewController::reflash_View() { hideFireWheel(); }
