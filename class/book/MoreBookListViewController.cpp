/*
 * Shows a book's lists page by page in a table whose footer asks for the next page. viewDidLoad
 * requests page 1 for bookId_, so bookId_ has to be set before the view loads. The lists of a good
 * reply are added to dataArr_, the cells are rebuilt from it and the table is reloaded; a failure
 * steps currentPageIndex_ back so that the footer's next trigger asks for the same page. The
 * footer gets the table's scroll events through this class and is taken off when a reply adds
 * nothing or the total is 20 or fewer.
 */
#include "book/MoreBookListViewController.h"

#include <algorithm>

#include "book/CoverViews.h"
#include "foundation/DateFormatter.h"
#include "foundation/TextValue.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "service/SingletonState.h"
#include "ui/AlertView.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "util/Utils.h"

MoreBookListViewController::MoreBookListViewController() = default;

void MoreBookListViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle("更多书单");
    view()->setBackgroundColor(gfx::Color::rgb255(244, 234, 224));
    currentPageIndex_ = 1;
    // The table is put into the view only with the first answer or failure, so no empty list is
    // seen before then.
    mytableview_ = makePlainList({0, 0, 320, 436});
    creatBackBtn();
    service_ = std::make_shared<BookListService>();
    service_->setDelegate(weakAs<ServiceDelegate>());
    getData("1");
}

void MoreBookListViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    if (auto nav = navigationController()) {
        nav->navigationBar()->setFrame({0, 20, 320, 44});
        nav->setNavigationBarHiddenAnimated(false, false);
    }
    SingletonState::sharedStateInstance().setError_class("MoreBookListViewController");
}

void MoreBookListViewController::getData(const std::string& page) {
    service_->setDelegate(weakAs<ServiceDelegate>());
    service_->getDataPage(bookId_, page);
}

void MoreBookListViewController::serviceStarted(int) {
    showFireWheel();
}

// Removal lasts: the pointer stays set, so showFooterDoneLoading makes no new footer, and the
// missing delegate stops both scroll methods from forwarding. A second call finds the same state
// and does no harm.
void MoreBookListViewController::removeFooter() {
    if (!_refreshHeaderView) return;
    _refreshHeaderView->setDelegate({});
    _refreshHeaderView->removeFromSuperview();
    mytableview_->setTableFooterView(nullptr);
}

void MoreBookListViewController::doneLoadingTableViewData() {
    _reloading = false;
    if (_refreshHeaderView)
        _refreshHeaderView->egoRefreshScrollViewDataSourceDidFinishedLoading(*mytableview_);
}

// The load-more footer, made with the first answer or failure, back at rest after a load.
void MoreBookListViewController::showFooterDoneLoading() {
    if (!_refreshHeaderView) {
        _refreshHeaderView = ui::make<EGORefreshTableHeaderView>(gfx::Rect(0, 0, 320, 70));
        _refreshHeaderView->setDelegate(weakAs<EGORefreshTableHeaderDelegate>());
        mytableview_->setTableFooterView(_refreshHeaderView);
    }
    _refreshHeaderView->refreshLastUpdatedDate();
    doneLoadingTableViewData();
}

void MoreBookListViewController::serviceFinished(int handle) {
    if (!service_->replyParsed) return serviceFailed(handle);
    // Taken out of the service so that a reply that brings no lists adds none a second time.
    for (const auto& list : service_->bookListArr) dataArr_.push_back(list);
    service_->bookListArr.clear();
    showFailedWords(false);
    // The cells have to be rebuilt before reloadData, because cellForRowAtIndexPath hands out
    // cells_ by row.
    creatCells();
    view()->addSubview(mytableview_);
    mytableview_->reloadData();
    hideFireWheel();
    showFooterDoneLoading();
    const int count = static_cast<int>(dataArr_.size());
    if (count == 0) {
        removeFooter();
        auto none =
            ui::make<ui::AlertView>("温馨提示", "此书暂无书单", weakAs<ui::AlertViewDelegate>(), "确定");
        none->setTag(kNoListsAlertTag);
        none->show();
    }
    // An unchanged total means the reply brought no lists: 25 after 25 removes the footer, 45
    // after 25 keeps it. cccount_ is updated only afterwards, or the two counts would match on
    // every reply.
    if ((count == cccount_ && count > 0) || count <= 20) removeFooter();
    cccount_ = count;
}

// When page 3 fails, the index drops to 2 and the next trigger raises it to 3 again; a failed page
// 1 goes to 0 and back to 1.
void MoreBookListViewController::serviceFailed(int) {
    hideFireWheel();
    alert("哎呀，网络好像有问题");
    // The next pull asks the failed page again. A list not shown yet is shown with its footer, so that a
    // first page that failed can be asked again too.
    currentPageIndex_ = std::max(0, currentPageIndex_ - 1);
    if (!mytableview_->superview()) {
        view()->addSubview(mytableview_);
        mytableview_->reloadData();
    }
    if (dataArr_.empty()) showFailedWords(true);
    showFooterDoneLoading();
}

// A list left empty by a failure says, above the footer, that a pull asks again; lists that come take
// the words away.
void MoreBookListViewController::showFailedWords(bool shown) {
    // The table header itself records whether the words are up, so putting any other view there
    // would upset this test.
    if (shown == (mytableview_->tableHeaderView() != nullptr)) return;
    mytableview_->setTableHeaderView(
        shown ? cover::label({0, 0, 320, 60}, kFailedText, gfx::Font::systemFont(15),
                             gfx::Color::rgb255(119, 119, 119), gfx::TextAlignment::Center)
              : nullptr);
}

void MoreBookListViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) {
    // Only the alert with this tag leaves the screen, so closing another alert that reports here
    // does not.
    if (alertView.tag() == kNoListsAlertTag && buttonIndex == 0)
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MoreBookListViewController::egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView&) {
    _reloading = true;
    ++currentPageIndex_;
    getData(fnd::format("%d", currentPageIndex_));
}

// Answers with the present moment, so the refreshLastUpdatedDate call made after a load takes the
// time of that load.
std::optional<double> MoreBookListViewController::egoRefreshTableHeaderDataSourceLastUpdated(
    EGORefreshTableHeaderView&) {
    return fnd::now();
}

void MoreBookListViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (_refreshHeaderView && _refreshHeaderView->delegate())
        _refreshHeaderView->egoRefreshScrollViewDidScroll(scrollView);
}

void MoreBookListViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool) {
    if (_refreshHeaderView && _refreshHeaderView->delegate())
        _refreshHeaderView->egoRefreshScrollViewDidEndDragging(scrollView);
}

// Builds a cell for every list gathered so far, earlier pages included, so that cells_ and
// dataArr_ share their row numbers. A null entry still gets a cell, with empty texts, to keep the
// two in step.
void MoreBookListViewController::creatCells() {
    cells_.clear();
    for (const auto& list : dataArr_) {
        auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(gfx::Color::clear());
        auto content = cell->contentView();
        content->addSubview(cover::imageView({5, 5, 310, 55}, "bookListBg_.png"));
        const BookListItem empty;
        const BookListItem& item = list ? *list : empty;
        content->addSubview(cover::label({15, 5, 260, 25}, item.scblItemName.value_or(""),
                                         gfx::Font::systemFont(18), gfx::Color::rgba(0.412, 147 / 255.0, 0)));
        content->addSubview(cover::label({15, 30, 260, 25}, item.scblItemDescribe.value_or(""),
                                         gfx::Font::systemFont(14), gfx::Color::white(1.0 / 3)));
        content->addSubview(cover::imageView({275, 20, 40, 25}, "bookListBq_.png"));
        const std::string count = item.scblItemCount.value_or("") + "本";
        // The same count is drawn twice, half a point apart in both directions, which makes the
        // digits look heavier.
        for (const gfx::Rect& frame : {gfx::Rect{281.5, 20, 31.5, 20}, gfx::Rect{282, 19.5, 31, 20}})
            content->addSubview(Utils::getCountLabelWithRectTextFontTextColorTextAlignmentText(
                frame, gfx::Font::systemFont(13), gfx::Color::whiteColor(), gfx::TextAlignment::Left, count));
        cells_.push_back(std::move(cell));
    }
}

std::shared_ptr<ui::TableViewCell> MoreBookListViewController::cellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int>(cells_.size()))
        return ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    return cells_[path.row];
}

// Reads dataArr_ with the row of the tapped cell, which works because creatCells keeps the same
// order. A row out of range or a null entry opens nothing; a missing id or name is passed on as
// empty text.
void MoreBookListViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int>(dataArr_.size()) || !dataArr_[path.row]) return;
    const BookListItem& list = *dataArr_[path.row];
    ScreenRegistry::push(navigationController().get(),
                         screen::BookList{list.scblItmeId.value_or(""), list.scblItemName.value_or("")});
}
