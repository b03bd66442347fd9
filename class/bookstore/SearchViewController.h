#pragma once
// The search entry screen: the hot books the server names, the reader's search history when the field
// is touched, suggestions while typing (asked 0.5 s after the last keystroke), and every search handed
// to the results screen. It hides the tab bar while shown.
#include <memory>
#include <vector>

#include "bookstore/NewSearchService.h"
#include "bookstore/SearchEditor.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/TableViewProtocols.h"
#include "ui/TextField.h"

namespace ui {
class TableView;
class TableViewCell;
}  // namespace ui

class SearchViewController : public BaseViewControllerViewController,
                             public ServiceDelegate,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate {
public:
    static constexpr int kHotListTag = 11;
    static constexpr int kHistoryListTag = bookstore::SearchEditor::kListTag;
    // The words on a hot list left empty by a failure: the screen asks for it once, when it opens.
    static constexpr const char* kHotListFailedText = "加载失败，请返回后重新打开搜索";

    SearchViewController();
    ~SearchViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void backAction() override;
    void toHomeAction();

    // Stores the trimmed term and opens its results; an empty term only alerts.
    void send(const std::string& term);

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return 40;
    }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    const std::shared_ptr<ui::TableView>& hotBookTab() const { return hotBookTab_; }
    // The field, its history and suggestions.
    const std::shared_ptr<bookstore::SearchEditor>& searchEditor() const { return editor_; }
    const std::shared_ptr<ui::TableView>& historyAndAssociateTab() const { return editor_->list(); }
    const std::shared_ptr<ui::TextField>& textField() const { return editor_->textField(); }
    const bookstore::SearchBox& searchBox() const { return editor_->box(); }
    int whichShow() const { return editor_->whichShow(); }

    std::string className() const override { return "SearchViewController"; }

private:
    void creatCells();
    void showHotListFailed();
    void showTabBar();
    void hideTabBar();

    std::vector<std::shared_ptr<NewSearchServiceItem>> hotBookArr_;
    std::vector<std::shared_ptr<ui::TableViewCell>> cells_;
    std::shared_ptr<NewSearchService> newSearchService_;
    std::shared_ptr<bookstore::SearchEditor> editor_;
    std::shared_ptr<ui::TableView> hotBookTab_;
};
