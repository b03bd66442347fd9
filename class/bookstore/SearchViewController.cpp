/*
 * Shows a search field with a list of hot books and opens the result screen for a term that was
 * entered or a book that was tapped. viewDidLoad builds the views and asks for the hot list; the
 * reply goes into hotBookArr_, and creatCells makes one finished cell for each book, so that
 * cells_ and hotBookArr_ match row by row. Both send() and a tap on a row hand the keyword to a
 * new SearchResultViewController, which does the searching itself.
 */
#include "bookstore/SearchViewController.h"

#include "bookstore/SearchNavigation.h"
#include "bookstore/SearchResultViewController.h"
#include "bookstore/StoreViews.h"
#include "frame/BCTabBarController.h"
#include "gfx/Image.h"
#include "service/SingletonState.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TableView.h"

SearchViewController::SearchViewController() = default;

SearchViewController::~SearchViewController() = default;

void SearchViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle("QX搜索");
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

    hotBookTab_ = makePlainList({0, 50, 320, tall() ? 453.0 : 365.0});
    hotBookTab_->setTag(kHotListTag);
    editor_ = bookstore::SearchEditor::make(*this,
                                            {.fieldHidden = {45, 11, 255, 30},
                                             .fieldShown = {45, 11, 219, 30},
                                             .list = {0, 50, 320, tall() ? 208.0 : 120.0},
                                             .overResults = false},
                                            hotBookTab_, [weak](const std::string& term) {
                                                if (auto self = weak.lock()) self->send(term);
                                            });
    view()->addSubview(editor_->box().bar);
    view()->addSubview(hotBookTab_);
    // Added after the hot list, whose area it overlaps, so it lies on top when it is shown.
    view()->addSubview(editor_->list());

    newSearchService_ = std::make_shared<NewSearchService>();
    // Set before getData, so that the delegate is in place when the request reports its progress.
    newSearchService_->setDelegate(weak);
    newSearchService_->getData();
}

void SearchViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) bookstore::showSearchNavigationBar(*nav);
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

// Shows the tab strip that viewDidAppear hid, so that the screen returned to has it.
void SearchViewController::backAction() {
    showTabBar();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void SearchViewController::toHomeAction() {
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
    showTabBar();
}

// Builds the cells for the whole list in advance, so it has to run again whenever hotBookArr_
// changes and before the table is reloaded: the row count comes from cells_.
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

void SearchViewController::send(const std::string& term) {
    const auto text = editor_->takeTerm(term);
    if (!text) return;
    editor_->close();
    auto results = ui::make<SearchResultViewController>();
    // Uses the text the editor gave back, not term. It is set before the push, because the result
    // screen sends its first request when its view loads.
    results->setKeyWord(*text);
    if (auto nav = navigationController()) nav->pushViewControllerAnimated(results, true);
}

// Only the hot list request shows the wheel; the finished and failed callbacks hide it for
// whatever handle they get.
void SearchViewController::serviceStarted(int handle) {
    if (handle == NewSearchService::kHandle) showFireWheel();
}

void SearchViewController::serviceFinished(int handle) {
    hideFireWheel();
    if (handle != NewSearchService::kHandle) return;
    // A reply that is not XML is a failure, not a list of no books.
    if (!newSearchService_->replyRead()) return serviceFailed(handle);
    // Appending is enough, as viewDidLoad is the one place that asks for the list.
    for (const auto& book : newSearchService_->hotBookArr()) hotBookArr_.push_back(book);
    creatCells();
    hotBookTab_->reloadData();
}

// The alert comes for any handle, but the note in the list only for the hot list's own request and
// only while there are no books to show.
void SearchViewController::serviceFailed(int handle) {
    hideFireWheel();
    alert("哎呀，网络好像有问题");
    if (handle == NewSearchService::kHandle && hotBookArr_.empty()) showHotListFailed();
}

// The hot list is asked once, when the screen opens: left empty by a failure, it says that going back and
// opening the search again asks again.
void SearchViewController::showHotListFailed() {
    // A header that is already set stays, so a second failure does not build another.
    if (hotBookTab_->tableHeaderView()) return;
    hotBookTab_->setTableHeaderView(
        bookstore::clearLabel({0, 0, 320, 60}, kHotListFailedText, gfx::Font::systemFont(15),
                              gfx::Color::rgb255(119, 119, 119), gfx::TextAlignment::Center));
}

int SearchViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(cells_.size());
}

std::shared_ptr<ui::TableViewCell> SearchViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                               const ui::IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int>(cells_.size())) return ui::make<ui::TableViewCell>();
    return cells_[path.row];
}

// A tap searches for the book's name rather than opening the book. The starting kind is not set,
// so the result screen begins with its default, books by name.
void SearchViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& path) {
    tableView.deselectRowAtIndexPathAnimated(path, false);
    if (path.row < 0 || path.row >= static_cast<int>(hotBookArr_.size())) return;
    auto results = ui::make<SearchResultViewController>();
    results->setKeyWord(hotBookArr_[path.row]->bookName.value_or(""));
    if (auto nav = navigationController()) nav->pushViewControllerAnimated(results, true);
}
