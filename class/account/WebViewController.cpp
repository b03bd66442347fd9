/*
 * Shows the configured site in a web view that fills the screen below its bars, with a back button
 * that pops the screen.
 */
#include "account/WebViewController.h"

#include "gfx/Image.h"
#include "service/OperatorConfig.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "util/Utils.h"

std::string WebViewController::siteAddress() {
    // Built anew at each call, so the address follows the configuration in force when the screen
    // loads.
    return "http://" + OperatorConfig::current().siteHost + "/?v=3";
}

void WebViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("官方网站");
    auto back = Utils::BackBtn({10, 4.5, 26, 25});
    back->titleLabel()->setFont(gfx::Font::systemFont(15));
    back->setTitleColorForState(gfx::Color::grayColor(), ui::ControlState::Normal);
    back->addTarget(sharedAs<WebViewController>(), &WebViewController::backAction,
                    ui::ControlEvents::TouchUpInside);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(back));
    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));
    // The two heights differ by 88 points, just as the tall screen (568) does from the short one
    // (480).
    webView_ = ui::make<ui::WebView>(gfx::Rect(0, 0, 320, ui::Screen::main().isTall() ? 503 : 415));
    webView_->setUserInteractionEnabled(true);
    webView_->setBackgroundColor(gfx::Color::clear());
    // Together with the clear background this lets the grey of the view behind show until a page
    // paints over it.
    webView_->setOpaque(false);
    view()->addSubview(webView_);
    webView_->loadRequest(siteAddress());
}

void WebViewController::backAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
