#include "bookstore/RankViewController.h"

#include "bookstore/PartnerPage.h"
#include "bookstore/SearchBox.h"
#include "bookstore/StoreViews.h"
#include "codec/Escape.h"
#include "foundation/DateFormatter.h"
#include "foundation/Defaults.h"
#include "foundation/RunLoop.h"
#include "frame/BCTabBarController.h"
#include "gfx/Image.h"
#include "service/SingletonState.h"
#include "store/data.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/ViewAnimation.h"

RankViewController::RankViewController() = default;

RankViewController::~RankViewController() {
    if (theWeb_) {
        theWeb_->stopLoading();
        theWeb_->setDelegate({});
    }
}

gfx::Rect RankViewController::webFrame() const {
    return {0, 0, 320, tall() ? 453.0 : 365.0};
}

void RankViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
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

    auto titleView = ui::make<ui::View>(gfx::Rect(0, 0, 300, 40));
    titleView->setBackgroundColor(gfx::Color::clear());
    search_bgimage_ = ui::make<ui::ImageView>(gfx::Rect(0, 2, 300, 35));
    search_bgimage_->setImage(gfx::Image::named("search.png"));
    titleView->addSubview(search_bgimage_);
    auto logo = ui::make<ui::ImageView>(gfx::Rect(7, 7, 25, 25));
    logo->setImage(gfx::Image::named("searchLog.png"));
    titleView->addSubview(logo);
    textField_ = ui::make<ui::TextField>(gfx::Rect(35, 8, 260, 24));
    textField_->setBackgroundColor(gfx::Color::clear());
    textField_->setPlaceholder("请输入书名或作者");
    textField_->setClearButtonMode(ui::TextFieldViewMode::Always);
    textField_->setReturnKeyType(ui::ReturnKeyType::Search);
    textField_->setDelegate(weak);
    titleView->addSubview(textField_);
    cancelButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    cancelButton_->setFrame({320, 4, 40, 30});
    cancelButton_->setBackgroundImageForState(gfx::Image::named("topButtonBg.png"), ui::ControlState::Normal);
    cancelButton_->setBackgroundImageForState(gfx::Image::named("topButtonSelectedBg.png"),
                                              ui::ControlState::Selected);
    cancelButton_->setTitleForState("取消", ui::ControlState::Normal);
    cancelButton_->setTitleColorForState(gfx::Color::grayColor(), ui::ControlState::Normal);
    cancelButton_->titleLabel()->setFont(gfx::Font::systemFont(15));
    cancelButton_->addTarget(weak.lock(), &RankViewController::cancelAction,
                             ui::ControlEvents::TouchUpInside);
    titleView->addSubview(cancelButton_);
    navigationItem()->setTitleView(titleView);

    table_ = ui::make<ui::TableView>(gfx::Rect(0, 0, 320, tall() ? 288 : 200), ui::TableViewStyle::Plain);
    table_->setHidden(true);
    table_->setBackgroundColor(gfx::Color::whiteColor());
    table_->setShowsVerticalScrollIndicator(true);
    table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table_->setTableFooterView(ui::make<ui::View>(gfx::Rect(0, 0, 320, 40)));
    table_->setDataSource(weak);
    table_->setDelegate(weak);
    view()->addSubview(table_);

    service_ = std::make_shared<SearchService>();
    service_->setDelegate(weak);
    theWeb_->loadRequest(bookstore::partnerSiteAddress() + "/");
}

void RankViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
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

void RankViewController::viewWillDisappear(bool animated) {
    setTabBarHiddenAnimated(false, false);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setFrame({0, 0, 320, 44});
    }
    BaseViewControllerViewController::viewWillDisappear(animated);
}

void RankViewController::reflash_View() {
    if (theWeb_) theWeb_->loadRequest(bookstore::partnerSiteAddress() + "/");
}

void RankViewController::reflash() {
    theWeb_->reload();
}

void RankViewController::showCancelButton() {
    search_bgimage_->setFrame({0, 2, 260, 35});
    textField_->setFrame({35, 8, 220, 24});
    cancelButton_->setFrame({264, 4, 40, 30});
}

void RankViewController::hiddenCancelButton() {
    search_bgimage_->setFrame({0, 2, 300, 35});
    textField_->setFrame({35, 8, 260, 24});
    cancelButton_->setFrame({320, 4, 40, 30});
}

void RankViewController::creatCells() {
    cells_ = bookstore::historyCells(sourceArray_, whichShow_ == 1 && !sourceArray_.empty());
}

void RankViewController::cancelAction() {
    table_->setHidden(true);
    hiddenCancelButton();
    textField_->setText("");
    textField_->resignFirstResponder();
}

void RankViewController::send(const std::string& text) {
    hiddenCancelButton();
    const std::string term = bookstore::trimmed(text);
    if (!term.empty()) {
        data store;
        store.addItemToSearchlist(term);
        const std::string session = fnd::Defaults::standard().stringForKey("session").value_or("(null)");
        theWeb_->loadRequest(bookstore::partnerSiteAddress() + "/?session=" + session +
                             "&searchver=1.1&ct=sch&ac=in&keyword=" + codec::escapeQueryValue(term));
    } else {
        auto alertView =
            ui::make<ui::AlertView>("温馨提示", "请输入书名或作者", std::weak_ptr<ui::AlertViewDelegate>(),
                                    "确定", std::vector<std::string>{});
        alertView->show();
    }
    table_->setHidden(true);
}

void RankViewController::goSearch() {
    --count_;
    const std::string text = bookstore::trimmed(textField_->text());
    if (count_ == 0 && !text.empty()) service_->getMoreKeys(codec::escapeQueryValue(text));
}

void RankViewController::serviceFinished(int) {
    whichShow_ = 2;
    sourceArray_ = service_->searchKey();
    creatCells();
    table_->reloadData();
}

void RankViewController::textFieldDidBeginEditing(ui::TextField&) {
    whichShow_ = 1;
    data store;
    sourceArray_ = store.selectAllFromSearchlist();
    table_->setHidden(false);
    creatCells();
    table_->reloadData();
    showCancelButton();
}

bool RankViewController::textFieldShouldChangeCharactersInRange(ui::TextField&, ui::Range,
                                                                const std::string&) {
    ++count_;
    auto self = sharedAs<RankViewController>();
    fnd::RunLoop::main().after(0.5, [self] { self->goSearch(); });
    return true;
}

bool RankViewController::textFieldShouldReturn(ui::TextField& textField) {
    textField.resignFirstResponder();
    send(textField.text());
    return true;
}

int RankViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(cells_.size());
}

std::shared_ptr<ui::TableViewCell> RankViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int>(cells_.size())) return ui::make<ui::TableViewCell>();
    return cells_[path.row];
}

void RankViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& path) {
    if (path.row >= 0 && path.row < static_cast<int>(sourceArray_.size())) {
        textField_->resignFirstResponder();
        const std::string title = sourceArray_[path.row]->itemTitle().value_or("");
        textField_->setText(title);
        send(title);
        tableView.deselectRowAtIndexPathAnimated(path, false);
    } else if (whichShow_ == 1 && !sourceArray_.empty() &&
               path.row == static_cast<int>(sourceArray_.size())) {
        data store;
        store.deleteAll();
        whichShow_ = 1;
        sourceArray_ = store.selectAllFromSearchlist();
        creatCells();
        table_->reloadData();
    }
}

bool RankViewController::shouldStartLoadWithRequest(ui::WebView& webView, const std::string& url,
                                                    ui::WebViewNavigationType type, bool isMainFrame) {
    bookstore::PartnerLoad load{url, bookstore::partnerNavigation(type), isMainFrame, webView.requestURL()};
    const auto decision = bookstore::decidePartnerLoad(load, bookstore::currentPartnerSettings(str_newurl_));
    if (isMainFrame) isshow_ = decision.keepLayout;
    return bookstore::carryOutPartnerDecision(decision, webView, navigationController().get(), str_newurl_);
}

void RankViewController::webViewDidStartLoad(ui::WebView&) {
    if (!isshow_) {
        setTabBarHiddenAnimated(false, true);
        theWeb_->setFrame(webFrame());
        if (auto nav = navigationController()) {
            nav->setNavigationBarHiddenAnimated(false, true);
            nav->navigationBar()->setFrame({0, 20, 320, 44});
        }
    }
    isshow_ = false;
}

void RankViewController::webViewDidFinishLoad(ui::WebView&) {
    hideFireWheel();
}

void RankViewController::didFailLoadWithError(ui::WebView&, const ui::WebError&) {
    hideFireWheel();
    const double now = fnd::now();
    if (now - nextTime_ > 1500) {
        alert("哎呀，网络好像有问题");
        nextTime_ = now;
    }
}
