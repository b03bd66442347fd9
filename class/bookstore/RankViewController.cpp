/*
 * Runs a web view on the partner site with a search editor in the navigation bar. Loads pass
 * through shouldStartLoadWithRequest, where the shared rules allow, rewrite, refuse or hand them
 * off. Two members carry state between the callbacks: str_newurl_ lets the rewritten address
 * through when it returns, and isshow_ tells webViewDidStartLoad whether to leave the full-screen
 * layout alone. viewDidLoad builds the web view and the editor that the other methods use.
 */
#include "bookstore/RankViewController.h"

#include "bookstore/PartnerPage.h"
#include "codec/Escape.h"
#include "foundation/DateFormatter.h"
#include "foundation/Defaults.h"
#include "frame/BCTabBarController.h"
#include "gfx/Image.h"
#include "service/SingletonState.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/ViewAnimation.h"

RankViewController::RankViewController() = default;

// theWeb() hands out shared ownership, so the web view can outlive this screen; it is stopped and
// its delegate cleared first. It is null if the view was never loaded.
RankViewController::~RankViewController() {
    if (theWeb_) {
        theWeb_->stopLoading();
        theWeb_->setDelegate({});
    }
}

// Used when the web view is made and again when a page leaves full screen, so both give the same
// size.
gfx::Rect RankViewController::webFrame() const {
    return {0, 0, 320, tall() ? 453.0 : 365.0};
}

void RankViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    // The callback kept by editor_ holds this weak pointer; a strong one would form a cycle, as
    // the screen owns the editor.
    std::weak_ptr<RankViewController> weak = sharedAs<RankViewController>();
    theWeb_ = ui::make<ui::WebView>(webFrame());
    theWeb_->setBackgroundColor(gfx::Color::clear());
    theWeb_->setOpaque(false);
    theWeb_->setDelegate(weak);
    view()->addSubview(theWeb_);

    auto refresh = ui::Button::buttonWithType(ui::ButtonType::Custom);
    refresh->setFrame({260, tall() ? 376.0 : 276.0, 50, 50});
    refresh->setBackgroundImageForState(gfx::Image::named("reflash.png"), ui::ControlState::Normal);
    refresh->setBackgroundImageForState(gfx::Image::named("reflash_heighted.png"),
                                        ui::ControlState::Highlighted);
    refresh->addTarget(weak.lock(), &RankViewController::reflash, ui::ControlEvents::TouchUpInside);
    view()->addSubview(refresh);

    bookstore::SearchEditor::Layout layout;
    layout.list = {0, 0, 320, tall() ? 288.0 : 200.0};
    layout.inNavigationBar = true;
    editor_ = bookstore::SearchEditor::make(*this, layout, nullptr, [weak](const std::string& text) {
        if (auto self = weak.lock()) self->send(text);
    });
    navigationItem()->setTitleView(editor_->titleView());
    auto table = editor_->list();
    table->setShowsVerticalScrollIndicator(true);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setTableFooterView(ui::make<ui::View>(gfx::Rect(0, 0, 320, 40)));
    // Added last so that the suggestion list lies over the web view and the refresh button.
    view()->addSubview(table);

    theWeb_->loadRequest(bookstore::partnerSiteAddress() + "/");
}

void RankViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    // The first appearance leaves the tab bar as it is; from the second on, such as on return from
    // a pushed reading screen, the bar is shown again.
    if (++cnn_ >= 2) setTabBarHiddenAnimated(false, false);
    SingletonState::sharedStateInstance().setError_class(className());
    ui::Application::shared().setStatusBarHidden(false);
    if (auto nav = navigationController())
        nav->navigationBar()->setBackgroundImageForBarMetrics(gfx::Image::named("topBgAndCover.png"),
                                                              ui::BarMetrics::Default);
}

void RankViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setFrame({0, 20, 320, 44});
    }
}

// A full-screen reading page may have hidden both bars, so they are restored before another screen
// shows. The navigation bar also goes back from y 20 to y 0.
void RankViewController::viewWillDisappear(bool animated) {
    setTabBarHiddenAnimated(false, false);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setFrame({0, 0, 320, 44});
    }
    BaseViewControllerViewController::viewWillDisappear(animated);
}

void RankViewController::reflash_View() {
    // The tab refresh can come before the view is loaded, hence the null test.
    if (theWeb_) theWeb_->loadRequest(bookstore::partnerSiteAddress() + "/");
}

void RankViewController::reflash() {
    // Has no null test: it needs viewDidLoad to have run, which holds for the button made there.
    theWeb_->reload();
}

void RankViewController::send(const std::string& text) {
    // The return key and a picked row both end the editing here.
    editor_->close();
    if (const auto term = editor_->takeTerm(text)) {
        const std::string session = fnd::Defaults::standard().stringForKey("session").value_or("(null)");
        // The term is escaped because a "&" or "#" typed by the reader would otherwise end the
        // keyword early.
        theWeb_->loadRequest(bookstore::partnerSiteAddress() +
                             "/?session=" + codec::escapeQueryValue(session) +
                             "&searchver=1.1&ct=sch&ac=in&keyword=" + codec::escapeQueryValue(*term));
    }
}

bool RankViewController::shouldStartLoadWithRequest(ui::WebView& webView, const std::string& url,
                                                    ui::WebViewNavigationType type, bool isMainFrame) {
    // At this point requestURL() supplies the page the load starts from, which the rules need to
    // judge a clicked link.
    bookstore::PartnerLoad load{url, bookstore::partnerNavigation(type), isMainFrame, webView.requestURL()};
    const auto decision = bookstore::decidePartnerLoad(load, bookstore::currentPartnerSettings(str_newurl_));
    // A frame's decision keeps the default keepLayout of true; storing it would wrongly hold the
    // layout for the next page.
    if (isMainFrame) isshow_ = decision.keepLayout;
    return bookstore::carryOutPartnerDecision(decision, webView, navigationController().get(), str_newurl_);
}

void RankViewController::webViewDidStartLoad(ui::WebView&) {
    // False means an ordinary page is starting, so the bars and the web view's frame are put back
    // in case a reading page had changed them.
    if (!isshow_) {
        setTabBarHiddenAnimated(false, true);
        theWeb_->setFrame(webFrame());
        if (auto nav = navigationController()) {
            nav->setNavigationBarHiddenAnimated(false, true);
            nav->navigationBar()->setFrame({0, 20, 320, 44});
        }
    }
    // The flag covers one start only; the next main-frame decision sets it again.
    isshow_ = false;
}

void RankViewController::webViewDidFinishLoad(ui::WebView&) {
    hideFireWheel();
}

void RankViewController::didFailLoadWithError(ui::WebView&, const ui::WebError&) {
    hideFireWheel();
    const double now = fnd::now();
    // Keeps a run of failures from stacking alerts. Despite its name, nextTime_ holds the time of
    // the last alert: after one at 10000, a failure at 11500 is silent, as 1500 is not greater
    // than 1500, and one at 11501 alerts.
    if (now - nextTime_ > 1500) {
        alert("哎呀，网络好像有问题");
        nextTime_ = now;
    }
}
