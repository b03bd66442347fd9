#pragma once
// The works of one author, page by page. While the list holds 6 works or fewer the next page is asked
// at once (stopping after a page that adds none, whatever the page count says); later pages come by
// pulling the footer. A work of the system's own library opens its cover page, any other its partner
// page.
#include <memory>
#include <string>
#include <vector>

#include "book/AuthorService.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/AlertViewDelegate.h"
#include "ui/TableViewProtocols.h"
#include "util/EGORefreshTableHeaderView.h"

namespace ui {
class TableView;
class TableViewCell;
}  // namespace ui

class OnlyTheAuthorViewController : public BaseViewControllerViewController,
                                    public ServiceDelegate,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::AlertViewDelegate,
                                    public EGORefreshTableHeaderDelegate {
public:
    static constexpr int kNotFoundAlertTag = 15842;
    // The words on a list left empty by a failure: a pull of the footer asks again.
    static constexpr const char* kFailedText = "加载失败，请上拉重试";

    OnlyTheAuthorViewController();

    const std::string& theAthorId() const { return theAthorId_; }
    void setTheAthorId(std::string id) { theAthorId_ = std::move(id); }
    const std::string& theTitle() const { return theTitle_; }
    void setTheTitle(std::string title) { theTitle_ = std::move(title); }

    // Back steps taken on author pages while the stack is deep; every author page resets it on load.
    static long long nav1count();
    static void setNav1count(long long n);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void backActionff();

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return 90;
    }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;

    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView& view) override;
    std::optional<bool> egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView&) override {
        return _reloading;
    }
    std::optional<double> egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView&) override;

    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    const std::vector<std::shared_ptr<AuthorItem>>& dataArr() const { return dataArr_; }
    int currentPageIndex() const { return currentPageIndex_; }
    const std::shared_ptr<ui::TableView>& myTabView() const { return myTabView_; }
    const std::shared_ptr<EGORefreshTableHeaderView>& refreshHeaderView() const { return _refreshHeaderView; }

    std::string className() const override { return "OnlyTheAuthorViewController"; }

private:
    void getDate();
    void customTitleView();
    void removeFooter();
    void showFailedWords(bool shown);
    void doneLoadingTableViewData();

    std::string theAthorId_;
    std::string theTitle_;
    std::vector<std::shared_ptr<AuthorItem>> dataArr_;
    int currentPageIndex_ = 1;
    bool _reloading = false;
    std::shared_ptr<AuthorService> service_;
    std::shared_ptr<ui::TableView> myTabView_;
    std::shared_ptr<EGORefreshTableHeaderView> _refreshHeaderView;
};
