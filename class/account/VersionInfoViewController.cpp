/*
 * Builds a titled, light grey screen whose single control, a back button in the navigation bar,
 * pops it off the stack.
 */
#include "account/VersionInfoViewController.h"

#include "gfx/Image.h"
#include "service/SingletonState.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

void VersionInfoViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("版本信息");
    auto back = ui::make<ui::Button>(gfx::Rect(5, 4.5, 50, 30));
    // Normal and Selected share one picture, so the button's background stays the same if it
    // becomes selected.
    back->setBackgroundImageForState(gfx::Image::named("back_2.3.png"), ui::ControlState::Normal);
    back->setBackgroundImageForState(gfx::Image::named("back_2.3.png"), ui::ControlState::Selected);
    back->setTitleForState(" 返回", ui::ControlState::Normal);
    back->setAccessibilityLabel("back");
    back->titleLabel()->setFont(gfx::Font::systemFont(15));
    back->setTitleColorForState(gfx::Color::grayColor(), ui::ControlState::Normal);
    back->addTarget(sharedAs<VersionInfoViewController>(), &VersionInfoViewController::backAction,
                    ui::ControlEvents::TouchUpInside);
    // This custom item takes the place of the navigation bar's own back button, so leaving by a
    // tap depends on backAction.
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(back));
    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));
}

void VersionInfoViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Set at each appearance rather than once at load, so the shared state names this screen again
    // after another one has covered it.
    SingletonState::sharedStateInstance().setError_class("VersionInfoViewController");
}

void VersionInfoViewController::backAction() {
    // Outside a navigation stack the controller is null and the tap does nothing.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
