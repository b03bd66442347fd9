#pragma once
// A book's comments, 40 a page: the comment text with the writer's name and the time under each row, a
// "浏览更多评论" footer button for the next page, a pull-down header that reloads the first page and a
// write button that opens the comment editor (or returns to the editor below).
//
//     auto list = ui::make<MoreCommentViewController>();
//     list->setBookId(bookId);
//     nav->pushViewControllerAnimated(list, true);
#include <memory>
#include <string>
#include <vector>

#include "book/EGORefreshTableDownOull.h"
#include "book/MoreCommentService.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/AlertViewDelegate.h"
#include "ui/TableViewProtocols.h"

namespace ui {
class Label;
class TableView;
class TableViewCell;
}  // namespace ui

class MoreCommentViewController : public BaseViewControllerViewController,
                                  public ServiceDelegate,
                                  public EGORefreshTableHeaderDelegateDown,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ui::AlertViewDelegate {
public:
    static constexpr int kEmptyAlertTag = 572;
    // Shown on the empty page that a failed first page or reload leaves: how to ask again.
    static constexpr const char* kRetryHint = "加载失败，下拉即可重试";

    MoreCommentViewController();

    const std::string& bookId() const { return bookId_; }
    void setBookId(std::string bookId) { bookId_ = std::move(bookId); }
    std::vector<std::shared_ptr<MoreCommentItem>>& dataArr() { return dataArr_; }
    int currentPageIndex() const { return currentPageIndex_; }
    bool isfromWrite() const { return isfromWrite_; }
    void setIsfromWrite(bool on) { isfromWrite_ = on; }

    const std::shared_ptr<ui::TableView>& myTabView() const { return myTabView_; }
    const std::shared_ptr<ui::ImageView>& footView() const { return footView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& indic() const { return indic_; }
    const std::shared_ptr<EGORefreshTableDownOull>& refreshHeaderView() const { return _refreshHeaderView; }
    const std::shared_ptr<MoreCommentService>& service() const { return service_; }
    // The words on the empty page after a failure; hidden while rows or a request's reply are shown.
    const std::shared_ptr<ui::Label>& retryHint() const { return retryHint_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void getData(const std::string& page);
    void moreComment();
    void writeComment();
    void backActionff();
    void reloadTableViewDataSource();
    void doneLoadingTableViewData();

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableDownOull&) override;
    std::optional<bool> egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableDownOull&) override;
    std::optional<double> egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableDownOull&) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;

    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    std::string className() const override { return "MoreCommentViewController"; }

private:
    void customTitleView();
    void creatBackBtn_();
    void tableFrame(bool everything);
    // Puts the table with its pull-down header on screen (once), so that a pull can reload.
    void showTable();

    std::string bookId_;
    std::vector<std::shared_ptr<MoreCommentItem>> dataArr_;
    int currentPageIndex_ = 1;
    bool isfromWrite_ = false;
    std::shared_ptr<ui::TableView> myTabView_;
    std::shared_ptr<MoreCommentService> service_;
    std::vector<double> harray_;
    std::shared_ptr<ui::ImageView> footView_;
    std::shared_ptr<ui::ActivityIndicatorView> indic_;
    bool isMoreCom_ = false;
    int cccount_ = 0;
    std::shared_ptr<EGORefreshTableDownOull> _refreshHeaderView;
    bool _reloading = false;
    std::shared_ptr<ui::Label> retryHint_;
};
