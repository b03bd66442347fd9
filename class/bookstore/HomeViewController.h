#pragma once
// The root of the home tab: the bookstore's front page. A banner of recommended books that advances by
// itself, then the sections the server sends: books (a tap opens the cover page) and book lists (a tap
// opens the book-list screen). The navigation bar's buttons open the comment wall and the search screen.
//
// The banner is the reply's first element of type "2"; the table's sections are the other elements, in
// reply order, and heights, headers, cells and taps all read that one list.
#include <memory>
#include <vector>

#include "account/JoinService.h"
#include "bookstore/HomeService.h"
#include "frame/BCTabRoot.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/TableViewProtocols.h"
#include "util/YKCoverFlow.h"

namespace ui {
class Label;
class TableView;
class TableViewCell;
}  // namespace ui

class HomeViewController : public BaseViewControllerViewController,
                           public BCTabRoot,
                           public ServiceDelegate,
                           public YKCoverFlowDelegate,
                           public YKCoverFlowDataSource,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate {
public:
    HomeViewController();

    std::string iconImageName() const override { return "icon2.png"; }
    // Back to the top and the home page asked for again.
    void reflash_View() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    std::optional<int> numberOfItemsInCoverFlow(YKCoverFlow&) override;
    std::optional<int> timeIntervalOfBanner(YKCoverFlow&) override { return 10; }
    std::optional<gfx::Point> originOfPageControlInBanner(YKCoverFlow&) override;
    std::shared_ptr<ui::View> coverFlowViewForItemAtIndex(YKCoverFlow&, int index) override;
    void coverFlowDidSelectItemAtIndex(YKCoverFlow&, int index) override;

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    const std::shared_ptr<ui::TableView>& table() const { return table_; }
    const std::shared_ptr<YKCoverFlow>& banner() const { return banner_; }
    const std::shared_ptr<HomeService>& service() const { return service_; }

    std::string className() const override { return "HomeViewController"; }

private:
    void go();
    void search();
    void change();
    void creatCells();
    void creatTableHeaderView();
    std::shared_ptr<ui::TableViewCell> bookCell(const Item& item, bool first) const;
    std::shared_ptr<ui::TableViewCell> bookListCell(const Item& item, bool first, bool last) const;
    // The height of a book-list row.
    static double bookListHeight(const Item& item, bool last);
    const HomeItem* section(int s) const;
    void openCoverPage(const Item& book);
    // While no page has been shown, a failed home request leaves words saying how to ask again: a
    // re-tap of the tab. The first page shown takes them away.
    void showRetryHint();

    std::shared_ptr<HomeService> service_;
    std::shared_ptr<JoinService> joinService_;
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<YKCoverFlow> banner_;
    // The banner element and the section elements of the last reply.
    std::shared_ptr<HomeItem> bannerItem_;
    std::vector<std::shared_ptr<HomeItem>> sections_;
    // Per section, a place for each row's cell: empty until the row first comes on screen.
    std::vector<std::vector<std::shared_ptr<ui::TableViewCell>>> cells_;
    std::shared_ptr<ui::Label> retryHint_;
};
