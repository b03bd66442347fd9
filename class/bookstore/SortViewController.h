#pragma once
// The root of the category tab: the books of one category of the built-in table, in one of six list
// kinds (newest or hottest, crossed with all, finished or running), page by page with a load-more
// footer. The main categories sit in the navigation bar; the bar under it switches "最新"/"最热" and
// opens the drawer of child categories and filters. A row opens the cover page.
//
// Changing the main category resets the child, the filter and the list kind to "全部". "Loading" means
// any request of the list is in flight, so a pull during the automatic chain neither skips a page nor
// cancels the one on its way.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bookstore/ButtonItem.h"
#include "bookstore/MainAndChildCategoryItem.h"
#include "bookstore/SortService.h"
#include "frame/BCTabRoot.h"
#include "frame/BaseViewControllerViewController.h"
#include "service/ServiceDelegate.h"
#include "ui/ScrollView.h"
#include "ui/TableViewProtocols.h"
#include "util/EGORefreshTableHeaderView.h"

namespace ui {
class ImageView;
class TableView;
class TableViewCell;
}  // namespace ui

class SortViewController : public BaseViewControllerViewController,
                           public BCTabRoot,
                           public ServiceDelegate,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public EGORefreshTableHeaderDelegate {
public:
    static constexpr int kDrawerTag = 146;

    SortViewController();

    std::string iconImageName() const override { return "icon3.png"; }
    // The list emptied and page 1 of the current selection asked again.
    void reflash_View() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void serviceStarted(int handle) override;
    void serviceFinished(int handle) override;
    void serviceFailed(int handle) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    // One section of rows 90 points tall (the list's rowHeight), without header or footer: a list of
    // thousands asks no row its height.
    std::optional<ui::TableViewSectionShape> uniformSectionShape(ui::TableView& tableView) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;

    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView& view) override;
    std::optional<bool> egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView&) override;
    std::optional<double> egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView&) override;

    // The list kind sent as `item` for a newest/hottest choice and a filter.
    static std::string listKind(int hotOrOther, int filter);

    const std::vector<std::shared_ptr<MainAndChildCategoryItem>>& mainLocalNameIdArr() const {
        return mainLocalNameIdArr_;
    }
    const std::vector<std::vector<std::shared_ptr<MainAndChildCategoryItem>>>& childLocalNameIdArr() const {
        return childLocalNameIdArr_;
    }
    const std::shared_ptr<ui::TableView>& mytableview() const { return mytableview_; }
    const std::shared_ptr<EGORefreshTableHeaderView>& refreshHeaderView() const { return _refreshHeaderView; }
    const std::shared_ptr<ui::View>& drawer() const { return drawer_; }
    const std::string& theNewItem_() const { return theNewItemValue_; }
    const std::string& ccCid() const { return ccCid_; }
    int currentPageIndex() const { return currentPageIndex_; }
    size_t rowCount() const { return rows_; }
    const std::shared_ptr<SortService>& service() const { return service_; }

    std::string className() const override { return "SortViewController"; }

private:
    void mark(const std::string& step) const;
    void creatData();
    void creatNavItem();
    void creatNewSectionHead();
    void requestData();
    void restart();
    void mainCategoryClick(ButtonItem& button);
    void hotOrOtherClick(int tag);
    void childCategoryClick(ui::Button& button);
    void lianzaiOrOther(ui::Button& button);
    void fenleiClick();
    void fenleiClick2();
    void buildDrawer();
    void highlight(const std::vector<std::shared_ptr<ui::Button>>& buttons, const ui::Button* chosen);
    void creatCells();
    // One book's row: cover, name, stars, size and synopsis.
    std::shared_ptr<ui::TableViewCell> bookCell(const SortItem& book);
    void removeFooter();
    // The book of a row of the list, across the pages read so far; nothing past the end.
    std::shared_ptr<SortItem> book(size_t row) const;
    void clearRows();

    std::vector<std::shared_ptr<MainAndChildCategoryItem>> mainLocalNameIdArr_;
    std::vector<std::vector<std::shared_ptr<MainAndChildCategoryItem>>> childLocalNameIdArr_;
    // The pages of the list in order; their books are made as rows are shown or opened.
    std::vector<SortItemList> dataArr_;
    size_t rows_ = 0;
    // The rows the list shows and, by row, the cells made so far: a few of thousands.
    size_t cellRows_ = 0;
    std::unordered_map<size_t, std::shared_ptr<ui::TableViewCell>> cells_;
    int currentPageIndex_ = 1;
    std::string theNewItemValue_ = "newupdate";
    std::string ccCid_ = "1";
    int hotOrOther_ = 0;
    int lianZaiOrWanJieIndex_ = 0;
    int mainMarkIndex_ = 0;
    bool isOpen_ = false;
    bool whetherIsFirst_ = false;
    bool _reloading = false;
    // Requests of the list in flight (the automatic chain counts as one).
    bool loading_ = false;
    std::shared_ptr<SortService> service_;
    std::shared_ptr<EGORefreshTableHeaderView> _refreshHeaderView;
    std::shared_ptr<ui::ScrollView> mainCategoryScroView_;
    std::shared_ptr<ui::ImageView> marker_;
    std::shared_ptr<ui::View> sectionHeadView_;
    std::shared_ptr<ui::ImageView> newImg_;
    std::shared_ptr<ui::ImageView> hotImg_;
    std::vector<std::shared_ptr<ui::Button>> hotButtons_;
    std::shared_ptr<ui::Button> fenleiButton_;
    std::shared_ptr<ui::View> drawer_;
    std::vector<std::shared_ptr<ui::Button>> childButtons_;
    std::vector<std::shared_ptr<ui::Button>> filterButtons_;
    std::shared_ptr<ui::TableView> mytableview_;
};
