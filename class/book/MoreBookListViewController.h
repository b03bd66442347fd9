/*
 * Declares a table screen that is its own data source and also the delegate of its request
 * service, its footer and its alerts, so replies, drags, row taps and button clicks all arrive at
 * one object. Two lists stand side by side: the book-list items and the table cells. The table
 * counts the cells, not the items, so an item is on screen only when it has a cell. The book id
 * comes from the opener through a setter, since the constructor takes none.
 */
#pragma once
// "更多书单": the readers' book lists that hold one book, page by page through the load-more footer; a
// tapped list opens on the book-list screen. Paging stops after a page that adds nothing; a page that
// fails is asked again by the next pull.
#include <memory>
#include <string>
#include <vector>

#include "book/BookListService.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/AlertViewDelegate.h"
#include "ui/TableViewProtocols.h"
#include "util/EGORefreshTableHeaderView.h"

namespace ui {
class TableView;
class TableViewCell;
}  // namespace ui

class MoreBookListViewController : public BaseViewControllerViewController,
                                   public ServiceDelegate,
                                   public EGORefreshTableHeaderDelegate,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ui::AlertViewDelegate {
public:
    static constexpr int kNoListsAlertTag = 102;
    // The words on a list left empty by a failure: a pull of the footer asks again.
    static constexpr const char* kFailedText = "加载失败，请上拉重试";

    MoreBookListViewController();

    const std::string& bookId() const { return bookId_; }
    // Stores the id and starts no request, so changing it on a filled screen leaves the rows
    // already held untouched.
    void setBookId(std::string id) { bookId_ = std::move(id); }
    const std::vector<std::shared_ptr<BookListItem>>& dataArr() const { return dataArr_; }
    int currentPageIndex() const { return currentPageIndex_; }
    const std::shared_ptr<ui::TableView>& mytableview() const { return mytableview_; }
    const std::shared_ptr<EGORefreshTableHeaderView>& refreshHeaderView() const { return _refreshHeaderView; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void getData(const std::string& page);

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView&) override;
    // The footer's question is answered from _reloading alone, so the flag has to be true while a
    // page is loading and false again once that page has come or failed.
    std::optional<bool> egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView&) override {
        return _reloading;
    }
    std::optional<double> egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView&) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;

    // Rows are counted from cells_ and not from dataArr_. With 8 items and 5 cells the table is
    // told 5 rows, so both lists must be brought in step before the table reloads.
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(cells_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    // One height for every row, whatever it holds: ten rows take 600 points. A cell laid out
    // taller than 60 would not fit its row.
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return 60;
    }
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    std::string className() const override { return "MoreBookListViewController"; }

private:
    void creatCells();
    void removeFooter();
    void showFailedWords(bool shown);
    void doneLoadingTableViewData();
    void showFooterDoneLoading();

    std::string bookId_;
    std::vector<std::shared_ptr<BookListItem>> dataArr_;
    std::vector<std::shared_ptr<ui::TableViewCell>> cells_;
    int currentPageIndex_ = 1;
    int cccount_ = 0;
    std::shared_ptr<BookListService> service_;
    std::shared_ptr<ui::TableView> mytableview_;
    std::shared_ptr<EGORefreshTableHeaderView> _refreshHeaderView;
    bool _reloading = false;
};
