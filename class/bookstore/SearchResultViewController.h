#pragma once
// What the search finds for a keyword, in three kinds chosen by the bar under the search field: books
// by name ("小说"), authors ("作者") and books by keyword tag ("标签", offered when the server says tag
// results exist). Twelve results a page; while a kind holds 6 or fewer and each page adds some, the
// next page is asked at once, later ones by pulling the footer. A book of the system's own source
// opens its cover page, any other its partner page; an author opens the author's works.
//
// Every further page asks for the keyword of the search, not the field's current text; the row count,
// heights, cells and taps all read the list of the current kind.
#include <memory>
#include <string>
#include <vector>

#include "bookstore/NewSearchResultService.h"
#include "bookstore/SearchEditor.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/TableViewProtocols.h"
#include "ui/TextField.h"
#include "util/EGORefreshTableHeaderView.h"

namespace ui {
class TableView;
class TableViewCell;
}  // namespace ui

class SearchResultViewController : public BaseViewControllerViewController,
                                   public ServiceDelegate,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public EGORefreshTableHeaderDelegate {
public:
    static constexpr int kResultListTag = 11;
    static constexpr int kHistoryListTag = bookstore::SearchEditor::kListTag;
    static constexpr int kPageSize = 12;

    SearchResultViewController();
    ~SearchResultViewController() override;

    const std::string& keyWord() const { return keyWord_; }
    void setKeyWord(std::string keyWord) { keyWord_ = std::move(keyWord); }
    // The starting kind: 0 books by name, 2 books by tag.
    void setTheButtonIndex(int index) { theButtonIndex_ = index; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void backAction() override;
    void toHomeAction();
    void send(const std::string& term);

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;

    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView& view) override;
    std::optional<bool> egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView&) override {
        return _reloading;
    }
    std::optional<double> egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView&) override;

    int buttonIndex() const { return buttonIndex_; }
    int currentPageIndex() const { return currentPageIndex_; }
    bool isFinish() const { return isFinish_; }
    const std::shared_ptr<ui::TableView>& searchResultTab() const { return searchResultTab_; }
    // The field, its history and suggestions.
    const std::shared_ptr<bookstore::SearchEditor>& searchEditor() const { return editor_; }
    const std::shared_ptr<ui::TableView>& historyAndAssociateTab() const { return editor_->list(); }
    const std::shared_ptr<ui::ImageView>& bookAuthorTagBag() const { return bookAuthorTagBag_; }
    const std::shared_ptr<EGORefreshTableHeaderView>& refreshHeaderView() const { return _refreshHeaderView; }
    const std::shared_ptr<ui::TextField>& textField() const { return editor_->textField(); }
    const std::shared_ptr<ui::Button>& searchBoxCancelButton() const { return editor_->box().cancelButton; }

    std::string className() const override { return "SearchResultViewController"; }

private:
    std::vector<std::shared_ptr<NewSearchServiceItem>>& listOfKind(int buttonIndex);
    void request(int buttonIndex, const std::string& keyword, int page);
    void creatBookAuthorTag();
    void bookAuthorTagClick(int tag);
    void doneLoadingTableViewData();
    void removeFooter();
    void open(const std::optional<std::string>& src, const std::optional<std::string>& bookId);
    std::shared_ptr<ui::TableViewCell> bookCell(const NewSearchServiceItem& item, bool byTag) const;
    std::shared_ptr<ui::TableViewCell> authorCell(const NewSearchServiceItem& item) const;

    std::string keyWord_;
    int theButtonIndex_ = 0;
    int buttonIndex_ = 0;
    int currentPageIndex_ = 1;
    int dataArrCount_ = 0;
    bool isFinish_ = false;
    bool _reloading = false;
    std::vector<std::shared_ptr<NewSearchServiceItem>> searchResultArray_;
    std::vector<std::shared_ptr<NewSearchServiceItem>> searchResultArray2_;
    std::vector<std::shared_ptr<NewSearchServiceItem>> searchResultArray3_;
    std::shared_ptr<NewSearchResultService> resultService_;
    std::shared_ptr<EGORefreshTableHeaderView> _refreshHeaderView;
    std::shared_ptr<bookstore::SearchEditor> editor_;
    std::shared_ptr<ui::TableView> searchResultTab_;
    std::shared_ptr<ui::ImageView> bookAuthorTagBag_;
};
