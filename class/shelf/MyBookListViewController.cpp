/*
 * Loads the page once, in viewDidLoad, with the session stored at that moment, so a later change
 * of session does not reach a page already loaded. Each appearance hides the tab bar again, and
 * the back button pops the screen.
 */
#include "shelf/MyBookListViewController.h"

#include "codec/Escape.h"
#include "foundation/Defaults.h"
#include "frame/BCTabBarController.h"
#include "gfx/Image.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "util/Utils.h"

MyBookListViewController::MyBookListViewController() = default;

std::string MyBookListViewController::pageAddress() {
    auto session = fnd::Defaults::standard().stringForKey("session");
    // Escaping keeps an "&" or "=" inside the session from splitting the query; with no session
    // stored, the text "(null)" is sent.
    return "http://" + OperatorConfig::current().platformHost +
           "/i.php?session=" + codec::escapeQueryValue(session.value_or("(null)")) + "&v=3&ct=oder&ac=in";
}

void MyBookListViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("我的书单");

    auto back = Utils::BackBtn();
    back->addTarget(sharedAs<MyBookListViewController>(), &MyBookListViewController::backAction,
                    ui::ControlEvents::TouchUpInside);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(back));

    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));

    // A tall screen gives the page 88 points more: 503 against 415.
    double height = ui::Screen::main().isTall() ? 503 : 415;
    auto web = ui::make<ui::WebView>(gfx::Rect(0, 0, 320, height));
    web->setUserInteractionEnabled(true);
    web->setBackgroundColor(gfx::Color::clear());
    // Works with the clear colour above to let the view's grey show through where the page paints
    // no background.
    web->setOpaque(false);
    web->loadRequest(pageAddress());
    view()->addSubview(web);
    // Held weakly: the view hierarchy owns the web view, and webView() gives null once it is gone.
    webView_ = web;
}

void MyBookListViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    SingletonState::sharedStateInstance().setError_class(className());
    if (auto shell = SingletonState::sharedStateInstance().rootTabBarController())
        shell->setTabBarHiddenAnimated(true, false);
}

void MyBookListViewController::backAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
