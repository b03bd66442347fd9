#pragma once
// "我的收藏": the books the reader has collected on the server. A tap opens the book's cover page; a
// confirmed swipe-delete asks the server to drop the entry and removes the row once it agrees.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "shelf/CollectionService.h"
#include "ui/TableViewProtocols.h"
#include "util/Item.h"

namespace ui {
class Label;
class TableView;
class TableViewCell;
}  // namespace ui

class HistoryBooksViewController : public BaseViewControllerViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ServiceDelegate {
public:
    // The words a screen left empty by a failed list shows: opening it again asks again.
    static constexpr const char* kFailedText = "加载失败，请返回后再次点击“我的收藏”重试";

    HistoryBooksViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void backAction() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyleForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                             const ui::IndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) override;

    void serviceStarted(int handle) override;
    void serviceFailed(int handle) override;
    void serviceFinished(int handle) override;

    const std::vector<std::shared_ptr<Item>>& sourceArray() const { return sourceArray_; }
    void setSourceArray(std::vector<std::shared_ptr<Item>> items) { sourceArray_ = std::move(items); }
    std::shared_ptr<ui::TableView> table() const { return table_; }
    std::shared_ptr<ui::Label> nullviewAlert() const { return nullviewAlert_; }
    const std::string& del_bookid() const { return del_bookid_; }

    std::string className() const override { return "HistoryBooksViewController"; }

private:
    void mark(const std::string& where) const;
    void creatCells();
    std::shared_ptr<ui::TableViewCell> makeCell(const Item& item) const;

    std::shared_ptr<CollectionService> service_;
    std::vector<std::shared_ptr<Item>> sourceArray_;
    std::vector<std::shared_ptr<ui::TableViewCell>> cells_;
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<ui::Label> nullviewAlert_;
    // Shown in the empty-list label's place while no list has come and the last request failed.
    std::shared_ptr<ui::Label> failedAlert_;
    std::string del_bookid_;
};
