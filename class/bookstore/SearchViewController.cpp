#include "bookstore/SearchViewController.h"

#include "bookstore/SearchNavigation.h"
#include "bookstore/SearchResultViewController.h"
#include "bookstore/StoreViews.h"
#include "codec/Escape.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "frame/BCTabBarController.h"
#include "gfx/Image.h"
#include "service/SingletonState.h"
#include "store/data.h"
#include "ui/AlertView.h"
#include "ui/ImageView.h"
#include "ui/KeyboardPanel.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TableView.h"

using bookstore::trimmed;

namespace {

void emptyTermAlert() {
    auto alertView =
        ui::make<ui::AlertView>("温馨提示", "请输入书名或作者", std::weak_ptr<ui::AlertViewDelegate>(),
                                "确定", std::vector<std::string>{});
    alertView->show();
}

}  // namespace

SearchViewController::SearchViewController() = default;

SearchViewController::~SearchViewController() {
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

void SearchViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle("QX搜索");
    count_ = 0;
    std::weak_ptr<SearchViewController> weak = sharedAs<SearchViewController>();

    auto background = ui::make<ui::ImageView>(gfx::Rect(0, 0, 320, tall() ? 568 : 480));
    background->setImage(gfx::Image::named("home_bg.png"));
    view()->addSubview(background);

    bookstore::addSearchBarButtons(
        *navigationItem(),
        [weak] {
            if (auto self = weak.lock()) self->backAction();
        },
        [weak] {
            if (auto self = weak.lock()) self->toHomeAction();
        });

    box_.fieldHidden = {45, 11, 255, 30};
    box_.fieldShown = {45, 11, 219, 30};
    box_.build("书名/作者名", weak, [weak] {
        if (auto self = weak.lock()) self->cancelAction();
    });
    view()->addSubview(box_.bar);
    whichShow_ = 1;

    hotBookTab_ = makePlainList({0, 50, 320, tall() ? 453.0 : 365.0});
    hotBookTab_->setTag(kHotListTag);
    view()->addSubview(hotBookTab_);
    historyAndAssociateTab_ = makePlainList({0, 50, 320, tall() ? 208.0 : 120.0});
    historyAndAssociateTab_->setBackgroundColor(gfx::Color::whiteColor());
    historyAndAssociateTab_->setTag(kHistoryListTag);
    historyAndAssociateTab_->setHidden(true);
    view()->addSubview(historyAndAssociateTab_);

    service_ = std::make_shared<SearchService>();
    service_->setDelegate(weak);
    newSearchService_ = std::make_shared<NewSearchService>();
    newSearchService_->setDelegate(weak);
    newSearchService_->getData();

    fnd::NotificationCenter::defaultCenter().addObserver(
        shared_from_this(), "UIKeyboardWillShowNotification", [weak](const fnd::Notification&) {
            auto self = weak.lock();
            if (!self) return;
            self->historyAndAssociateTab_->setFrame(
                {0, 50, 320, bookstore::historyHeightWithKeyboard(ui::KeyboardPanel::kHeight)});
        });
}

void SearchViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setFrame({0, 20, 320, 44});
        nav->navigationBar()->setBackgroundImageForBarMetrics(gfx::Image::named("navaHead_.png"),
                                                              ui::BarMetrics::Default);
    }
}

void SearchViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHiddenAnimated(false, true);
    SingletonState::sharedStateInstance().setError_class(className());
    hideTabBar();
}

void SearchViewController::showTabBar() {
    setTabBarHiddenAnimated(false, false);
}

void SearchViewController::hideTabBar() {
    setTabBarHiddenAnimated(true, false);
}

void SearchViewController::backAction() {
    showTabBar();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void SearchViewController::toHomeAction() {
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
    showTabBar();
}

void SearchViewController::cancelAction() {
    historyAndAssociateTab_->setHidden(true);
    hotBookTab_->setHidden(false);
    box_.textField->resignFirstResponder();
    box_.hiddenCancelButton();
}

void SearchViewController::creatCells() {
    cells_.clear();
    for (const auto& book : hotBookArr_) {
        auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell1");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        auto content = cell->contentView();
        content->addSubview(bookstore::clearLabel({20, 0, 280, 40}, book->bookName.value_or(""),
                                                  gfx::Font::systemFont(17), gfx::Color::blackColor()));
        bookstore::addRule(*content, 39);
        cells_.push_back(cell);
    }
}

void SearchViewController::creatCells2() {
    // The rows are made as the list first asks for them (cellForRowAtIndexPath): a history of
    // thousands of terms opens at the cost of the rows on screen.
    cells2_.assign(sourceArray_.size() + (whichShow_ == 1 && !sourceArray_.empty() ? 1 : 0), nullptr);
}

void SearchViewController::send(const std::string& term) {
    const std::string text = trimmed(term);
    if (text.empty()) {
        emptyTermAlert();
        return;
    }
    data store;
    store.addItemToSearchlist(text);
    historyAndAssociateTab_->setHidden(true);
    hotBookTab_->setHidden(false);
    box_.textField->resignFirstResponder();
    box_.hiddenCancelButton();
    auto results = ui::make<SearchResultViewController>();
    results->setKeyWord(text);
    if (auto nav = navigationController()) nav->pushViewControllerAnimated(results, true);
}

void SearchViewController::goSearch() {
    --count_;
    const std::string text = trimmed(box_.textField->text());
    if (count_ == 0 && !text.empty()) service_->getMoreKeys(codec::escapeQueryValue(text));
}

void SearchViewController::textFieldDidBeginEditing(ui::TextField&) {
    data store;
    sourceArray_ = store.selectAllFromSearchlist();
    historyAndAssociateTab_->setBackgroundColor(sourceArray_.empty() ? gfx::Color::clear()
                                                                     : gfx::Color::whiteColor());
    historyAndAssociateTab_->setHidden(false);
    hotBookTab_->setHidden(true);
    whichShow_ = 1;
    creatCells2();
    historyAndAssociateTab_->reloadData();
    box_.showCancelButton();
}

bool SearchViewController::textFieldShouldChangeCharactersInRange(ui::TextField&, ui::Range,
                                                                  const std::string&) {
    ++count_;
    // The pending check keeps the screen alive until it has run.
    auto self = sharedAs<SearchViewController>();
    fnd::RunLoop::main().after(0.5, [self] { self->goSearch(); });
    return true;
}

bool SearchViewController::textFieldShouldReturn(ui::TextField& textField) {
    send(textField.text());
    return true;
}

void SearchViewController::serviceStarted(int handle) {
    if (handle == NewSearchService::kHandle) showFireWheel();
}

void SearchViewController::serviceFinished(int handle) {
    hideFireWheel();
    if (handle == NewSearchService::kHandle) {
        for (const auto& book : newSearchService_->hotBookArr()) hotBookArr_.push_back(book);
        creatCells();
        hotBookTab_->reloadData();
        return;
    }
    whichShow_ = 2;
    sourceArray_ = service_->searchKey();
    historyAndAssociateTab_->setBackgroundColor(gfx::Color::whiteColor());
    creatCells2();
    historyAndAssociateTab_->reloadData();
}

void SearchViewController::serviceFailed(int handle) {
    hideFireWheel();
    alert("哎呀，网络好像有问题");
    // The suggestions are asked while typing: the panel is seen above the keyboard.
    if (handle != NewSearchService::kHandle) bookstore::liftPanelAboveKeyboard(*view(), kErrorPanelTag);
}

int SearchViewController::numberOfRowsInSection(ui::TableView& tableView, int) {
    if (tableView.tag() == kHotListTag) return static_cast<int>(cells_.size());
    return static_cast<int>(cells2_.size());
}

std::shared_ptr<ui::TableViewCell> SearchViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath& path) {
    auto& cells = tableView.tag() == kHotListTag ? cells_ : cells2_;
    if (path.row < 0 || path.row >= static_cast<int>(cells.size())) return ui::make<ui::TableViewCell>();
    auto& cell = cells[path.row];
    if (!cell) cell = bookstore::historyCell(sourceArray_, static_cast<size_t>(path.row));
    return cell;
}

void SearchViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& path) {
    if (tableView.tag() == kHotListTag) {
        tableView.deselectRowAtIndexPathAnimated(path, false);
        if (path.row < 0 || path.row >= static_cast<int>(hotBookArr_.size())) return;
        auto results = ui::make<SearchResultViewController>();
        results->setKeyWord(hotBookArr_[path.row]->bookName.value_or(""));
        if (auto nav = navigationController()) nav->pushViewControllerAnimated(results, true);
        return;
    }
    if (path.row >= 0 && path.row < static_cast<int>(sourceArray_.size())) {
        box_.textField->resignFirstResponder();
        const std::string title = sourceArray_[path.row]->itemTitle().value_or("");
        box_.textField->setText(title);
        send(title);
        tableView.deselectRowAtIndexPathAnimated(path, false);
        return;
    }
    if (whichShow_ == 1 && path.row == static_cast<int>(sourceArray_.size()) && !sourceArray_.empty()) {
        whichShow_ = 1;
        data store;
        store.deleteAll();
        sourceArray_ = store.selectAllFromSearchlist();
        creatCells2();
        historyAndAssociateTab_->setBackgroundColor(gfx::Color::clear());
        historyAndAssociateTab_->reloadData();
    }
}
