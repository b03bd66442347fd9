/*
 * Shows one book's page on the partner site in a web view and steps in when a link leads to a book
 * or chapter the app opens itself. viewDidLoad builds the address from the ids, so they must be
 * set before the view loads. Each load then passes through shouldStartLoadWithRequest, which
 * either opens a native screen and cancels the load or lets it go on, with the wheel turning for
 * the page's own loads. The finish and failure callbacks take the wheel down again.
 */
#include "bookstore/SourceViewController.h"

#include "bookstore/PartnerPage.h"
#include "codec/Escape.h"
#include "foundation/Defaults.h"
#include "service/OperatorConfig.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "util/Utils.h"

SourceViewController::SourceViewController() = default;

SourceViewController::~SourceViewController() {
    // webView_ is null when the view was never loaded. Another holder may keep the web view alive
    // longer than this screen, so its load is stopped and its delegate cleared.
    if (webView_) {
        webView_->stopLoading();
        webView_->setDelegate({});
    }
}

std::string SourceViewController::bookPageAddress() const {
    // With no stored session the literal text "(null)" goes out in its place, escaped like the
    // ids.
    const std::string session = fnd::Defaults::standard().stringForKey("session").value_or("(null)");
    return bookstore::partnerSiteAddress() + "/i.php?session=" + codec::escapeQueryValue(session) +
           "&ct=def&ac=show&bid=" + codec::escapeQueryValue(bookIdValue_) +
           "&sourceid=" + codec::escapeQueryValue(sourceId_);
}

void SourceViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    isFirst_ = true;
    setTitle(authorName_);
    const bool tall = ui::Screen::main().isTall();
    webView_ = ui::make<ui::WebView>(gfx::Rect(0, 0, 320, tall ? 503 : 425));
    webView_->setUserInteractionEnabled(true);
    webView_->setBackgroundColor(gfx::Color::clear());
    webView_->setOpaque(false);
    // Set before loadRequest so that the very first load already passes through
    // shouldStartLoadWithRequest.
    webView_->setDelegate(sharedAs<SourceViewController>());
    view()->addSubview(webView_);
    webView_->loadRequest(bookPageAddress());

    auto backButton = Utils::BackBtn();
    std::weak_ptr<SourceViewController> weak = sharedAs<SourceViewController>();
    backButton->addTarget(weak.lock(), &SourceViewController::back, ui::ControlEvents::TouchUpInside);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(backButton));
}

void SourceViewController::back() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

bool SourceViewController::shouldStartLoadWithRequest(ui::WebView& webView, const std::string& url,
                                                      ui::WebViewNavigationType type, bool isMainFrame) {
    bookstore::PartnerLoad load{url, bookstore::partnerNavigation(type), isMainFrame, webView.requestURL()};
    const auto decision = bookstore::decidePartnerLoad(load, bookstore::currentPartnerSettings(""));
    // Both native targets cancel the web load, even when there is no navigation controller to open
    // them on.
    if (decision.action == bookstore::PartnerAction::OpenCoverPage ||
        decision.action == bookstore::PartnerAction::OpenReader) {
        webView.stopLoading();
        if (auto nav = navigationController()) bookstore::openOwnBook(*nav, decision);
        return false;
    }
    // Frame loads report neither start nor end, so only the page's own loads show the wheel.
    if (isMainFrame) showFireWheel();
    return true;
}

void SourceViewController::webViewDidStartLoad(ui::WebView&) {}

void SourceViewController::webViewDidFinishLoad(ui::WebView&) {
    hideFireWheel();
    // A failed load leaves the flag set, so the notice waits for the first load that succeeds;
    // pages followed after that do not repeat it.
    if (isFirst_) {
        const std::string name = OperatorConfig::current().partnerName;
        auto notice = ui::make<ui::AlertView>(
            "温馨提示", "将跳转至" + name + "(QX搜小说)去阅读该书，书签将保存在" + name + "中",
            std::weak_ptr<ui::AlertViewDelegate>(), "确定", std::vector<std::string>{});
        notice->show();
    }
    isFirst_ = false;
}

void SourceViewController::didFailLoadWithError(ui::WebView&, const ui::WebError&) {
    hideFireWheel();
}
