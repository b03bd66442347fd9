/*
 * One object acts as data source and delegate for the table, the text field, the alert, the
 * refresh header and the searches, so taps, typing and replies all arrive here and share the
 * fields below. The table is fed from dataArr_, and the refresh header learns from _reloading
 * whether a load is running. Four service pointers are kept, while the service callbacks carry
 * just an integer handle, so the handle is what a callback has for telling replies apart.
 */
#pragma once
// Search by book name or by author name: a search box in the navigation bar, the segments "按书名" and
// "按作者" and a paged result list. A found book opens its cover page, a found author the author's
// works. Automatic paging stops after a page that adds nothing.
#include <memory>
#include <string>
#include <vector>

#include "book/AuthorNameSearchService.h"
#include "book/AuthorService.h"
#include "book/BookNameSearchService.h"
#include "book/TheSecondAuthorNameService.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/AlertViewDelegate.h"
#include "ui/Button.h"
#include "ui/TableViewProtocols.h"
#include "ui/TextField.h"
#include "util/EGORefreshTableHeaderView.h"

namespace ui {
class ImageView;
class TableView;
class TableViewCell;
}  // namespace ui

class ThisAuthorViewController : public BaseViewControllerViewController,
                                 public ServiceDelegate,
                                 public EGORefreshTableHeaderDelegate,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::TextFieldDelegate,
                                 public ui::AlertViewDelegate {
public:
    static constexpr int kNotFoundAlertTag = 456654;

    ThisAuthorViewController();

    const std::string& keyWord() const { return keyWord_; }
    // Stores the word and nothing more: no search starts and the text field is left as it is.
    void setKeyWord(std::string word) { keyWord_ = std::move(word); }
    // Writes _theSegIndex, which is separate from segIndex_; segIndex() does not reflect a value
    // set here.
    void setTheSegIndex(int index) { _theSegIndex = index; }
    int segIndex() const { return segIndex_; }
    // Changes the number alone. Neither the highlighted button nor the result list follows from
    // this call.
    void setSegIndex(int index) { segIndex_ = index; }
    int buttonIndex() const { return buttonIndex_; }
    int currentPageIndex() const { return currentPageIndex_; }
    // Refers to the live vector, so a caller that keeps the reference sees later changes, and its
    // iterators can become invalid when results are added or cleared.
    const std::vector<std::shared_ptr<AuthorItem>>& dataArr() const { return dataArr_; }

    const std::shared_ptr<ui::TextField>& searchTf() const { return searchTf_; }
    const std::shared_ptr<ui::TableView>& myTabView() const { return myTabView_; }
    const std::shared_ptr<ui::ImageView>& selectedView() const { return selectedView_; }
    const std::vector<std::shared_ptr<ui::Button>>& segbuttonArray() const { return segbuttonArray_; }
    const std::shared_ptr<EGORefreshTableHeaderView>& refreshHeaderView() const { return _refreshHeaderView; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void backAction() override;

    void segmentAction(int segment);
    void searchBtn();
    void getDate();

    bool textFieldShouldReturn(ui::TextField& field) override;

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView&) override;
    // The optional is filled in both cases: false is an answer of its own and differs from an
    // empty optional.
    std::optional<bool> egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView&) override {
        return _reloading;
    }
    std::optional<double> egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView&) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;

    // The section is ignored and the row number is the index into dataArr_. After a change to
    // dataArr_ the table must be reloaded, or it may ask for a row that no longer exists.
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(dataArr_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    // The same height for every row, whatever it shows: 20 results take 20 * 65 = 1300 units.
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return 65;
    }
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    std::string className() const override { return "ThisAuthorViewController"; }

private:
    void creatSearchBox();
    void creatTheSegView();
    void creatSegMent();
    void removeFooter();
    void doneLoadingTableViewData();
    void highlightSegment();
    void newSearch(int segment);

    std::string keyWord_;
    int _theSegIndex = 0;
    int buttonIndex_ = 0;
    int segIndex_ = 0;
    // Both segments share this list and its element type, so results of one search must be cleared
    // before those of the other go in.
    std::vector<std::shared_ptr<AuthorItem>> dataArr_;
    // Pages count from 1, not 0.
    int currentPageIndex_ = 1;
    // Empty until a total is stored. It is text, so it needs converting before it can be compared
    // with currentPageIndex_.
    std::optional<std::string> totalPage_;
    std::shared_ptr<ui::TextField> searchTf_;
    std::shared_ptr<ui::TableView> myTabView_;
    std::shared_ptr<ui::ImageView> image_;
    std::shared_ptr<ui::ImageView> selectedView_;
    std::shared_ptr<ui::View> fenGeBg_, buttonLayer_;
    std::vector<std::shared_ptr<ui::Button>> segbuttonArray_;
    std::shared_ptr<EGORefreshTableHeaderView> _refreshHeaderView;
    bool _reloading = false;
    std::shared_ptr<BookNameSearchService> bookSearchService_;
    std::shared_ptr<AuthorNameSearchService> nameSearchService_;
    std::shared_ptr<AuthorService> service_;
    std::shared_ptr<TheSecondAuthorNameService> sceondService_;
};
