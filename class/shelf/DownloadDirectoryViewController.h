/*
 * One controller acts as table source, service delegate, footer delegate, download delegate and
 * alert delegate, so each step of a download comes back to the same object. The owner sets the
 * book's id, name and author before the view loads; from then on service_ holds the list and
 * cells_ its drawn form. Two flags keep the steps apart: _clicked for a tap being dealt with and
 * _reloading for a page being fetched.
 */
#pragma once
// The packages of one book, two to a row, each marked downloading or downloaded from the store. A tap
// confirms and starts a download within the package quota; with the quota full a panel slides up that
// leads to the shelf's downloads. A pull-up footer asks for the next page of the list.
#include <memory>
#include <string>
#include <vector>

#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "shelf/DownLoadDirectoryService.h"
#include "shelf/FileDownloadDelegate.h"
#include "ui/AlertViewDelegate.h"
#include "ui/TableViewProtocols.h"
#include "util/EGORefreshTableHeaderView.h"

namespace ui {
class TableView;
class TableViewCell;
}  // namespace ui

class DownloadDirectoryViewController : public BaseViewControllerViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public ServiceDelegate,
                                        public EGORefreshTableHeaderDelegate,
                                        public FileDownloadDelegate,
                                        public ui::AlertViewDelegate {
public:
    DownloadDirectoryViewController();

    const std::string& bookId() const { return bookId_; }
    // Needed before viewDidLoad, which requests the list with it; it is also half of the key under
    // which the store finds a package.
    void setBookId(std::string value) { bookId_ = std::move(value); }
    const std::string& bookname() const { return bookname_; }
    // This name and the author's are not used for the request; they go into the store row written
    // when a download is confirmed.
    void setBookname(std::string value) { bookname_ = std::move(value); }
    const std::string& authorname() const { return authorname_; }
    void setAuthorname(std::string value) { authorname_ = std::move(value); }

    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewDidAppear(bool animated) override;
    void backAction() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;

    void serviceStarted(int handle) override;
    void serviceFailed(int handle) override;
    void serviceFinished(int handle) override;

    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView& view) override;
    std::optional<bool> egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView& view) override;
    std::optional<double> egoRefreshTableHeaderDataSourceLastUpdated(
        EGORefreshTableHeaderView& view) override;

    // Both callbacks ignore which download reported and redraw the whole list from the store.
    void downloadComplete(FileDownload2& download) override;
    void downloadCompleteFail(FileDownload2& download) override;

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

    // A package button was touched; its tag is the package's index in the list.
    void download(ui::View& button);
    void sureAction();
    void cancelAction();
    void goToBag();
    void startLoadButtom();

    std::shared_ptr<DownLoadDirectoryService> service() const { return service_; }
    std::shared_ptr<ui::TableView> table() const { return table_; }
    const std::vector<std::shared_ptr<ui::TableViewCell>>& cells() const { return cells_; }
    std::shared_ptr<ui::View> actionView() const { return UIActionView_; }
    std::shared_ptr<EGORefreshTableHeaderView> refreshHeaderView() const { return _refreshHeaderView; }
    int pageindex() const { return pageindex_; }
    bool clicked() const { return _clicked; }

    std::string className() const override { return "DownloadDirectoryViewController"; }

private:
    // Replaces every cell, so a table already showing must be reloaded afterwards or its rows and
    // cells_ disagree.
    void creatCells();
    void addPackage(ui::TableViewCell& cell, int index, bool right);
    void showQuotaPanel();
    // The shelf on its downloads segment.
    void goToDownloads();
    // Requires UIActionView_ to be set, as it is used without a test.
    void slidePanel(double top);
    void doneLoadingTableViewData();
    std::shared_ptr<Item> packageAt(int index) const;

    std::string bookId_;
    std::string bookname_;
    std::string authorname_;
    std::shared_ptr<DownLoadDirectoryService> service_;
    std::shared_ptr<ui::TableView> table_;
    // One cell per two packages, rounded up, rebuilt as a whole and never patched in place.
    std::vector<std::shared_ptr<ui::TableViewCell>> cells_;
    // Empty until the quota is first found full; kept after cancelling, when it is merely slid out
    // of sight.
    std::shared_ptr<ui::View> UIActionView_;
    bool _reloading = false;
    // Set as the table's footer despite its type's name. Empty until the first reply, so the
    // scroll callbacks test it.
    std::shared_ptr<EGORefreshTableHeaderView> _refreshHeaderView;
    int pageindex_ = 1;
    // True from a tap on a package until its question is answered or the quota panel is cancelled;
    // download ignores taps meanwhile.
    bool _clicked = false;
};
