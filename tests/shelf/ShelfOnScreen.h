#pragma once
// Puts the shelf on screen for a screen test: a key window of the application delegate holding a tab
// shell whose third stack, selected unless another is asked for, has the shelf at its root.
#include <memory>
#include <tuple>

#include "app/AppDelegate.h"
#include "frame/BCTabBarController.h"
#include "service/SingletonState.h"
#include "shelf/MarkViewController.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace folia::test {

inline std::tuple<std::shared_ptr<ui::Window>, std::shared_ptr<MarkViewController>,
                  std::shared_ptr<ui::NavigationController>, std::shared_ptr<BCTabBarController>>
showShelf(AppDelegate& app, unsigned selected = 2) {
    auto window = ui::make<ui::Window>(ui::Screen::main().bounds());
    app.setWindow(window);
    window->makeKeyAndVisible();
    auto shelf = ui::make<MarkViewController>();
    auto nav = ui::make<ui::NavigationController>(shelf);
    auto shell = ui::make<BCTabBarController>();
    shell->setViewControllers({ui::make<ui::NavigationController>(ui::make<ui::ViewController>()),
                               ui::make<ui::NavigationController>(ui::make<ui::ViewController>()), nav,
                               ui::make<ui::NavigationController>(ui::make<ui::ViewController>())});
    shell->setSelectedIndex(selected);
    SingletonState::sharedStateInstance().setRootTabBarController(shell);
    window->addSubview(shell->view());
    return {window, shelf, nav, shell};
}

}  // namespace folia::test
