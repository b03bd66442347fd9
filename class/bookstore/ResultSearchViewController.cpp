/*
 * Shows the partner site's search results for one keyword in a web view. The keyword has to be set
 * before the view loads, because viewDidLoad reads it for both the title and the address. From
 * then on a navigation passes through shouldStartLoadWithRequest, which gets a decision from the
 * partner rules, has it carried out and tells the web view whether to go on. The start callback
 * then adjusts the layout, and the finish and failure callbacks take the wheel down. isshow_
 * carries the decision's keepLayout from the request to the next start callback, which clears it.
 */
#include "bookstore/ResultSearchViewController.h"

#include "bookstore/PartnerPage.h"
#include "codec/Escape.h"
#include "foundation/Defaults.h"
#include "frame/BCTabBarController.h"
#include "gfx/Image.h"
#include "service/SingletonState.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "util/Utils.h"

ResultSearchViewController::ResultSearchViewController() = default;

ResultSearchViewController::~ResultSearchViewController() {
    // The web view is null until viewDidLoad has run. It is shared through theWeb(), so it may
    // outlive the controller and must not go on loading or reporting to it.
    if (theWeb_) {
        theWeb_->stopLoading();
        theWeb_->setDelegate({});
    }
}

std::string ResultSearchViewController::searchPageAddress() const {
    // A missing session goes out as the literal text "(null)". Both values are escaped, so a
    // keyword such as "a&b" cannot end its parameter early.
    const std::string session = fnd::Defaults::standard().stringForKey("session").value_or("(null)");
    return bookstore::partnerSiteAddress() + "/?session=" + codec::escapeQueryValue(session) +
           "&searchver=1.1&ct=sch&ac=in&keyword=" + codec::escapeQueryValue(search_key_);
}

void ResultSearchViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle(search_key_);
    auto back = Utils::BackBtn();
    back->titleLabel()->setFont(gfx::Font::systemFont(15));
    back->setTitleColorForState(gfx::Color::grayColor(), ui::ControlState::Normal);
    back->addTarget(sharedAs<ResultSearchViewController>(), &ResultSearchViewController::backAction,
                    ui::ControlEvents::TouchUpInside);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(back));

    theWeb_ = ui::make<ui::WebView>(gfx::Rect(0, 0, 320, tall() ? 553 : 415));
    theWeb_->setUserInteractionEnabled(true);
    theWeb_->setBackgroundColor(gfx::Color::clear());
    theWeb_->setOpaque(false);
    // Set before loadRequest, so that the callbacks of the first page already find their delegate.
    // It is weak because the controller itself holds the web view.
    theWeb_->setDelegate(weakAs<ui::WebViewDelegate>());
    view()->addSubview(theWeb_);
    theWeb_->loadRequest(searchPageAddress());
}

void ResultSearchViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setFrame({0, 20, 320, 44});
    }
    ui::Application::shared().setStatusBarHidden(false);
    SingletonState::sharedStateInstance().setError_class(className());
    setTabBarHiddenAnimated(true, false);
}

void ResultSearchViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setFrame({0, 20, 320, 44});
    }
}

void ResultSearchViewController::viewWillDisappear(bool animated) {
    setTabBarHiddenAnimated(true, false);
    if (auto nav = navigationController()) {
        // The bar leaves with its top at 0 instead of the 20 used while this screen shows.
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setFrame({0, 0, 320, 44});
    }
    BaseViewControllerViewController::viewWillDisappear(animated);
}

void ResultSearchViewController::backAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

bool ResultSearchViewController::shouldStartLoadWithRequest(ui::WebView& webView, const std::string& url,
                                                            ui::WebViewNavigationType type,
                                                            bool isMainFrame) {
    bookstore::PartnerLoad load{url, bookstore::partnerNavigation(type), isMainFrame, webView.requestURL()};
    const auto decision = bookstore::decidePartnerLoad(load, bookstore::currentPartnerSettings(str_newurl_));
    // Only the page's own request may write the flag; a frame inside the page would otherwise
    // overwrite what the next start callback reads.
    if (isMainFrame) isshow_ = decision.keepLayout;
    const bool goesOn =
        bookstore::carryOutPartnerDecision(decision, webView, navigationController().get(), str_newurl_);
    // Frame loads report neither start nor end, so only the page's own loads show the wheel.
    if (goesOn && isMainFrame) showFireWheel();
    return goesOn;
}

void ResultSearchViewController::webViewDidStartLoad(ui::WebView&) {
    // With the flag unset the web view gives up 50 points of height: 553 becomes 503 on a tall
    // screen, 415 becomes 365 on others.
    if (!isshow_) {
        setTabBarHiddenAnimated(true, true);
        theWeb_->setFrame({0, 0, 320, tall() ? 503.0 : 365.0});
        if (auto nav = navigationController()) {
            nav->setNavigationBarHiddenAnimated(false, true);
            nav->navigationBar()->setFrame({0, 20, 320, 44});
        }
    }
    // The flag holds for one start only; the next page request sets it anew.
    isshow_ = false;
}

void ResultSearchViewController::webViewDidFinishLoad(ui::WebView&) {
    hideFireWheel();
}

void ResultSearchViewController::didFailLoadWithError(ui::WebView&, const ui::WebError&) {
    // A failed load has to take the wheel down too, or it would stay over the page.
    hideFireWheel();
}
