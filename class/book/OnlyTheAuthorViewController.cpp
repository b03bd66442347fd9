/*
 * Lists an author's works and opens the one that is tapped. Pages are fetched one after another
 * into dataArr_, at first without the reader's help until there are enough rows, then one for each
 * pull of the footer. currentPageIndex_ names the page being asked for: it is raised before each
 * further request and stepped back on failure. The table stays off screen until that first run of
 * pages ends or fails. A back counter shared by all screens of this class shortens the way out of
 * a deep stack.
 */
#include "book/OnlyTheAuthorViewController.h"

#include <algorithm>

#include "bookstore/StoreViews.h"
#include "foundation/DateFormatter.h"
#include "foundation/TextValue.h"
#include "frame/BCTabBarController.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "gfx/Image.h"
#include "service/SingletonState.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "util/UrlImageView.h"
#include "util/Utils.h"

using bookstore::clearLabel;

namespace {

// The static local gives the whole class a single counter, so it outlives each screen and a change
// made by one is seen by the others.
long long& sharedNav1count() {
    static long long count = 0;
    return count;
}

}  // namespace

long long OnlyTheAuthorViewController::nav1count() {
    return sharedNav1count();
}

void OnlyTheAuthorViewController::setNav1count(long long n) {
    sharedNav1count() = n;
}

OnlyTheAuthorViewController::OnlyTheAuthorViewController() = default;

void OnlyTheAuthorViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));
    // Opening any author screen starts the shared count of back steps afresh, also for author
    // screens further down the stack.
    setNav1count(0);
    std::weak_ptr<OnlyTheAuthorViewController> weak = sharedAs<OnlyTheAuthorViewController>();
    myTabView_ = makePlainList({0, 0, 320, tall() ? 572.0 : 485.0});

    auto back = Utils::BackBtn();
    back->addTarget(weak.lock(), &OnlyTheAuthorViewController::backActionff,
                    ui::ControlEvents::TouchUpInside);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(back));

    // The service and its delegate must exist before getDate, which uses service_ without a test
    // and gets its answer through the delegate.
    service_ = std::make_shared<AuthorService>();
    service_->setDelegate(weak);
    currentPageIndex_ = 1;
    getDate();
}

void OnlyTheAuthorViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setFrame({0, 20, 320, 44});
        nav->navigationBar()->setBackgroundImageForBarMetrics(gfx::Image::named("navaHead_.png"),
                                                              ui::BarMetrics::Default);
    }
    setTabBarHiddenAnimated(true, false);
}

void OnlyTheAuthorViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    SingletonState::sharedStateInstance().setError_class(className());
}

// Leaves one screen at a time, but not forever in a deep stack. With ten or more screens, three
// backs are single steps and are counted; the next goes straight to the root. Starting from 13
// author screens, the backs at 13, 12 and 11 pop one each and the back at 10 returns to the root.
// Below ten nothing is counted.
void OnlyTheAuthorViewController::backActionff() {
    auto nav = navigationController();
    if (!nav) return;
    if (nav->viewControllers().size() >= 10) {
        if (nav1count() >= 3) {
            nav->popToRootViewControllerAnimated(true);
            return;
        }
        setNav1count(nav1count() + 1);
    }
    nav->popViewControllerAnimated(true);
}

// Asks for whatever page currentPageIndex_ names, so callers must move the index first.
void OnlyTheAuthorViewController::getDate() {
    service_->getDataPage(theAthorId_, std::to_string(currentPageIndex_));
}

// The name comes from the service's reply, so this has an effect only after one has arrived.
// Without a name the present title stays.
void OnlyTheAuthorViewController::customTitleView() {
    const std::string name = service_->authorName().value_or("");
    if (!name.empty()) setTitle("作者-" + name);
}

void OnlyTheAuthorViewController::serviceStarted(int) {
    showFireWheel();
}

// Ends paging by pulls: once _refreshHeaderView is empty, the scroll handlers have nothing to pass
// drags to. The delegate is cleared before the view is let go. Calling it again does nothing.
void OnlyTheAuthorViewController::removeFooter() {
    if (!_refreshHeaderView) return;
    _refreshHeaderView->setDelegate({});
    _refreshHeaderView->removeFromSuperview();
    _refreshHeaderView.reset();
    myTabView_->setTableFooterView(nullptr);
}

// A list left empty by a failure says, above the footer, that a pull asks again; works that come take
// the words away.
void OnlyTheAuthorViewController::showFailedWords(bool shown) {
    // The table header is used for these words alone, so its presence tells whether they are
    // showing. If that is already as wanted, no new label is made.
    if (shown == (myTabView_->tableHeaderView() != nullptr)) return;
    myTabView_->setTableHeaderView(shown ? clearLabel({0, 0, 320, 60}, kFailedText, gfx::Font::systemFont(15),
                                                      gfx::Color::rgb255(119, 119, 119),
                                                      gfx::TextAlignment::Center)
                                         : nullptr);
}

void OnlyTheAuthorViewController::doneLoadingTableViewData() {
    _reloading = false;
    if (_refreshHeaderView) _refreshHeaderView->egoRefreshScrollViewDataSourceDidFinishedLoading(*myTabView_);
}

// Adds the page to the works held and then either shows the table or asks for the next page at
// once. The footer is brought up to date in both cases.
void OnlyTheAuthorViewController::serviceFinished(int handle) {
    hideFireWheel();
    // A reply that is not XML is a failure, not an author without works.
    if (!service_->replyRead()) return serviceFailed(handle);
    const auto& page = service_->bookList();
    for (const auto& work : page) dataArr_.push_back(work);
    showFailedWords(false);
    const int totalPage = fnd::intValue32(service_->totalPage().value_or(""));
    // Short pages are gathered until more than six works are held, the last page is reached or a
    // page comes back empty. With 3 works a page and 5 pages, the counts 3 and 6 each ask for
    // another page and 9 shows the table, with the index at 3. The empty-page test keeps the run
    // from going on without gain.
    if (currentPageIndex_ >= totalPage || dataArr_.size() > 6 || page.empty()) {
        customTitleView();
        view()->addSubview(myTabView_);
        myTabView_->reloadData();
    } else {
        ++currentPageIndex_;
        getDate();
    }
    // Made here on the first reply, and made again if an earlier removeFooter took it away, so the
    // calls below always have a footer to work on.
    if (!_refreshHeaderView) {
        _refreshHeaderView = ui::make<EGORefreshTableHeaderView>(gfx::Rect(0, 0, 320, 70));
        _refreshHeaderView->setDelegate(sharedAs<OnlyTheAuthorViewController>());
        myTabView_->setTableFooterView(_refreshHeaderView);
    }
    _refreshHeaderView->refreshLastUpdatedDate();
    doneLoadingTableViewData();
    // After an automatic request the index already names the page on its way. With two pages,
    // asking for page 2 removes the footer before that page arrives; should it fail, serviceFailed
    // builds a new footer so that it can be asked for again.
    if (currentPageIndex_ == totalPage) removeFooter();
    // Reached only when no page has brought a work. The footer goes too, since the alert's button
    // leaves the screen.
    if (dataArr_.empty()) {
        auto alertView = ui::make<ui::AlertView>("温馨提示", "抱歉！作者作品未找到..",
                                                 sharedAs<OnlyTheAuthorViewController>(), "确定",
                                                 std::vector<std::string>{});
        alertView->setTag(kNotFoundAlertTag);
        alertView->show();
        removeFooter();
    }
}

// Also called by serviceFinished for an unreadable reply. Stepping the index back balances the
// increase in the next pull: page 3 failing leaves 2 and the pull asks for 3; page 1 failing
// leaves 0 and the pull asks for 1. The index does not fall below 0.
void OnlyTheAuthorViewController::serviceFailed(int) {
    hideFireWheel();
    alert("哎呀，网络好像有问题");
    // The next pull asks the failed page again. A list not shown yet is shown with its footer, so that a
    // first page that failed can be asked again too.
    currentPageIndex_ = std::max(0, currentPageIndex_ - 1);
    if (!myTabView_->superview()) {
        customTitleView();
        // The title the opener gave stands until a reply names the author.
        if (title().empty() && !theTitle_.empty()) setTitle(theTitle_);
        view()->addSubview(myTabView_);
        myTabView_->reloadData();
    }
    // Works that are already listed stay without the words; only an empty list gets them.
    if (dataArr_.empty()) showFailedWords(true);
    if (!_refreshHeaderView) {
        _refreshHeaderView = ui::make<EGORefreshTableHeaderView>(gfx::Rect(0, 0, 320, 70));
        _refreshHeaderView->setDelegate(sharedAs<OnlyTheAuthorViewController>());
        myTabView_->setTableFooterView(_refreshHeaderView);
    }
    _refreshHeaderView->refreshLastUpdatedDate();
    doneLoadingTableViewData();
}

// The alert has one button, so its index is not looked at: closing it leaves the screen.
void OnlyTheAuthorViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int) {
    if (alertView.tag() != kNotFoundAlertTag) return;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void OnlyTheAuthorViewController::egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView&) {
    // Raised before the request so that the footer, when it asks, hears that a page is loading;
    // both reply handlers lower it through doneLoadingTableViewData.
    _reloading = true;
    ++currentPageIndex_;
    getDate();
}

std::optional<double> OnlyTheAuthorViewController::egoRefreshTableHeaderDataSourceLastUpdated(
    EGORefreshTableHeaderView&) {
    return fnd::now();
}

void OnlyTheAuthorViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (_refreshHeaderView) _refreshHeaderView->egoRefreshScrollViewDidScroll(scrollView);
}

void OnlyTheAuthorViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool) {
    if (_refreshHeaderView) _refreshHeaderView->egoRefreshScrollViewDidEndDragging(scrollView);
}

int OnlyTheAuthorViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> OnlyTheAuthorViewController::cellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& path) {
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    // A row outside the list gets a plain cell, which keeps the access to dataArr_ below within
    // bounds.
    if (path.row < 0 || path.row >= static_cast<int>(dataArr_.size())) return cell;
    const AuthorItem& work = *dataArr_[path.row];
    cell->setBackgroundColor(gfx::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    auto content = cell->contentView();
    auto cover = ui::make<UrlImageView>(gfx::Rect(7, 11, 55, 68));
    cover->setImageFromUrlWithUrl(false, work.imgUrl);
    content->addSubview(cover);
    const auto grey = gfx::Color::rgb255(119, 119, 119);
    content->addSubview(clearLabel({75, 8, 235, 25}, work.bookName.value_or(""), gfx::Font::systemFont(15),
                                   gfx::Color::rgb255(34, 34, 34)));
    content->addSubview(
        clearLabel({75, 35, 135, 12}, work.state.value_or(""), gfx::Font::systemFont(11), grey));
    auto synopsis =
        clearLabel({75, 48, 223, 35}, work.description.value_or("(null)"), gfx::Font::systemFont(11), grey);
    synopsis->setNumberOfLines(0);
    content->addSubview(synopsis);
    auto arrow = ui::make<ui::ImageView>(gfx::Rect(305, 39, 8, 15));
    arrow->setImage(gfx::Image::named("arrow_.png"));
    content->addSubview(arrow);
    auto line = ui::make<ui::ImageView>(gfx::Rect(0, 89, 320, 1));
    line->setImage(gfx::Image::named("directoryLine.png"));
    content->addSubview(line);
    return cell;
}

void OnlyTheAuthorViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                          const ui::IndexPath& path) {
    if (dataArr_.empty()) return;
    // Clears the grey selection before anything opens, so the row is not still marked when the
    // reader returns.
    tableView.deselectRowAtIndexPathAnimated(path, false);
    if (path.row < 0 || path.row >= static_cast<int>(dataArr_.size())) return;
    const AuthorItem& work = *dataArr_[path.row];
    auto nav = navigationController();
    if (!nav) return;
    // The source decides the screen: "160" opens the cover page with the book's id and name, and
    // any other value, or none, opens the source page with the id and that source.
    if (work.src.value_or("") == "160") {
        ScreenRegistry::push(nav.get(), screen::CoverPage{.bookId = work.bookId.value_or(""),
                                                          .bookName = work.bookName.value_or("")});
        return;
    }
    ScreenRegistry::push(nav.get(),
                         screen::SourcePage{work.bookId.value_or(""), work.src.value_or(""), "搜索结果"});
}
