#pragma once
// One readers' book list: a header with its name, size and description, then one row per book with
// cover, name, stars, author and the list's review of it, folded to three lines when long. The upper
// part of a row opens the book's cover page; the review part folds and unfolds it.
//
//     auto screen = ui::make<DetailBookListViewController>();
//     screen->setListString(listId);
//     screen->setTitle(listName);
//     nav->pushViewControllerAnimated(screen, true);
#include <memory>
#include <string>
#include <vector>

#include "book/DetailBookListService.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/TableViewProtocols.h"

namespace ui {
class TableView;
class TableViewCell;
}  // namespace ui

class DetailBookListViewController : public BaseViewControllerViewController,
                                     public ServiceDelegate,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
public:
    DetailBookListViewController();

    const std::string& listString() const { return listString_; }
    void setListString(std::string value) { listString_ = std::move(value); }

    const std::shared_ptr<ui::TableView>& mytabView() const { return mytabView_; }
    const std::shared_ptr<ui::View>& tabheadView() const { return tabheadView_; }
    const std::shared_ptr<DetailBookListService>& service() const { return service_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void backAction() override;

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    std::string className() const override { return "DetailBookListViewController"; }

private:
    void creatNav();
    void creatTabHeadView();
    void nextController(int row);

    std::string listString_;
    std::shared_ptr<DetailBookListService> service_;
    std::shared_ptr<ui::TableView> mytabView_;
    std::shared_ptr<ui::View> tabheadView_;
    std::vector<double> firstHeight_, harray_, anotherArr_;
    std::vector<int> nubLines_;
    std::vector<bool> markArr_, markArr2_;
};
