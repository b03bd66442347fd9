/*
 * Shows a fixed set of full-screen pictures in a cover flow that fills the screen. viewDidLoad
 * builds the flow and hands it this controller as both delegate and data source; the flow then
 * asks back for the page count and for the view of a page. Pages are built on request and no state
 * is kept between them.
 */
#include "account/FunctionIntroViewController.h"

#include <string>

#include "gfx/Image.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "util/Utils.h"

namespace {

std::shared_ptr<ui::Button> plainBackButton() {
    auto back = Utils::BackBtn({10, 4.5, 26, 25});
    back->titleLabel()->setFont(gfx::Font::systemFont(15));
    back->setTitleColorForState(gfx::Color::grayColor(), ui::ControlState::Normal);
    return back;
}

}  // namespace

void FunctionIntroViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("功能介绍");
    auto back = plainBackButton();
    back->addTarget(sharedAs<FunctionIntroViewController>(), &FunctionIntroViewController::backAction,
                    ui::ControlEvents::TouchUpInside);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(back));
    // The same two heights are used for the pages below, so one page fills the flow exactly.
    const double height = ui::Screen::main().isTall() ? 568 : 480;
    cfBanner_ = ui::make<YKCoverFlow>(gfx::Rect(0, 0, 320, height), YKCoverFlowType::FullPages, false,
                                      weakAs<YKCoverFlowDelegate>(), weakAs<YKCoverFlowDataSource>(), 0);
    view()->addSubview(cfBanner_);
}

std::shared_ptr<ui::View> FunctionIntroViewController::coverFlowViewForItemAtIndex(YKCoverFlow&, int index) {
    const bool isTall = ui::Screen::main().isTall();
    auto page = ui::make<ui::View>(gfx::Rect(0, 0, 320, isTall ? 568 : 480));
    page->setBackgroundColor(gfx::Color::whiteColor());
    // The picture keeps its 568 points on both displays and is shifted up instead of scaled. On
    // the short one, rows 65 to 545 show, which is the page's 480 points.
    auto picture = ui::make<ui::ImageView>(gfx::Rect(0, isTall ? -30 : -65, 320, 568));
    // Picture names count from one: index 0 loads "1.jpg" and index 4 loads "5.jpg".
    picture->setImage(gfx::Image::named(std::to_string(index + 1) + ".jpg"));
    page->addSubview(picture);
    return page;
}

void FunctionIntroViewController::backAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
