// The cover page's life cycle, navigation bar, tab strip, reply dispatch, guide pictures and the
// hand-offs to other screens.
#include "book/DetailViewController.h"

#include "book/CoverViews.h"
#include "foundation/Defaults.h"
#include "frame/AppServices.h"
#include "frame/BCTabBarController.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "reader/TurnPageViewController.h"
#include "service/PVService.h"
#include "service/SingletonState.h"
#include "store/data.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"
#include "util/Utils.h"

namespace {

void count(const std::string& key) {
    PVService::sharedPVService()->setPV(key);
}

// A guide picture laid over the page. key names the stored setting, and dismissed is the value it
// takes once the reader has closed the picture. history is used when the book has a bookmark,
// plain otherwise.
struct Guide {
    const char* key;
    const char* dismissed;
    const char* plain[2];    // tall, short
    const char* history[2];  // tall, short
};

// The entries follow the tab numbers, and showGuide and removeGuide use the same index here and in
// kGuideTags. The fourth tab has no entry, so index 3 must not be passed.
const Guide kGuides[3] = {
    {"JJ_mark", "1000", {"cover_jj_ip5.png", "cover_jj_ip4.png"}, {"cover_sd_ip5.png", "cover_sd_ip4.png"}},
    {"ML_mark",
     "2000",
     {"cover_ml_ip5.png", "cover_ml_ip4.png"},
     {"cover_ml_his_ip5.png", "cover_ml_his_ip4.png"}},
    {"XZ_mark",
     "3000",
     {"cover_xz_ip5.png", "cover_xz_ip4.png"},
     {"cover_xz_his_ip5.png", "cover_xz_his_ip4.png"}},
};

}  // namespace

DetailViewController::DetailViewController() = default;
DetailViewController::~DetailViewController() = default;

void DetailViewController::mark(const std::string& where) const {
    SingletonState::sharedStateInstance().setError_class(where);
}

// A setting that is missing and one that is empty are treated alike: both give "8000000", so the
// result is never empty.
std::string DetailViewController::userId() const {
    std::string user = fnd::Defaults::standard().stringForKey("userid").value_or("");
    return user.empty() ? "8000000" : user;
}

void DetailViewController::hideTabBar() {
    setTabBarHiddenAnimated(true, false);
}

void DetailViewController::hideTabBarNo() {
    setTabBarHiddenAnimated(false, false);
}

// Views are added from back to front: background, table, then the floating comment button, which
// has to lie above the rows. The click_ flags start true so that the first tap on a tab is
// answered. Every service gets its delegate before the first request, or the reply would have
// nowhere to go.
void DetailViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    view()->addSubview(cover::imageView({0, 0, 320, tall() ? 568.0 : 480.0}, "cover_bgGroung.png"));

    jianjieMark_ = 1;
    chapterIdIndex_ = 0;
    whichBtnClick_ = 0;

    myTabView_ = makePlainList({0, 0, 320, tall() ? 455.0 : 365.0});
    myTabView_->setTag(kMainTableTag);
    view()->addSubview(myTabView_);

    for (bool& flag : click_) flag = true;
    creatBackButton();
    toHomeBtn();
    writeSomeThing();

    std::weak_ptr<ServiceDelegate> delegate = weakAs<ServiceDelegate>();
    service_ = std::make_shared<DetailService>();
    aubser_ = std::make_shared<SubscribeService>();
    direService_ = std::make_shared<DirectoryService>();
    toVidService_ = std::make_shared<ToVidService>();
    bookListService_ = std::make_shared<BookListService>();
    downLoadservice_ = std::make_shared<DownLoadDirectoryService>();
    seeService_ = std::make_shared<CollectionService>();
    for (ServiceBase* one : std::initializer_list<ServiceBase*>{
             service_.get(), aubser_.get(), direService_.get(), toVidService_.get(), bookListService_.get(),
             downLoadservice_.get(), seeService_.get()})
        one->setDelegate(delegate);

    // With cover_isRead_ set, the update mark is cancelled first and the cover is not asked for
    // here: serviceFinished does that when the subscription reply says kSeen. Otherwise the cover
    // is requested at once, and without an id no request is made.
    if (cover_isRead_)
        aubser_->cancleUpdateWithBookId(BookId_);
    else if (!BookId_.empty())
        service_->getDataWhere(BookId_, fromeWhere_);
    else
        alert1("数据有误，请重新刷新数据..");
}

void DetailViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setFrame({0, 20, 320, 44});
        nav->navigationBar()->setBackgroundImageForBarMetrics(cover::image("navaHead_.png"),
                                                              ui::BarMetrics::Default);
    }
    data store;
    // The bookmarks are read again at each appearance, because reading may have changed them while
    // another screen was on top.
    bookTagListArr_ = store.getAllBookMarkOfBookidFromFunc(BookId_, "DetailViewController--viewDidAppear");
    // The header, the read button and the history view exist only once the cover reply has come.
    if (!bookTagListArr_.empty() && headerView_ && readBtn_) addHistoryRows();
}

// read and toRead hide the navigation bar and the status bar before they push the reading screen;
// this brings both back after the return.
void DetailViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setFrame({0, 20, 320, 44});
    }
    hideTabBar();
    mark("DetailViewController");
    ui::Application::shared().setStatusBarHidden(false);
}

void DetailViewController::creatBackButton() {
    auto back = Utils::BackBtn();
    back->addTarget(sharedAs<DetailViewController>(), &DetailViewController::backActions,
                    ui::ControlEvents::TouchUpInside);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(back));
}

// The class name of the page below is read before the pop, which changes the stack. keep is needed
// because the pop may drop the last other reference, and the tab bar is still set through this
// page afterwards.
void DetailViewController::backActions() {
    auto nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    std::string below;
    if (stack.size() >= 2) below = stack[stack.size() - 2]->className();
    auto keep = sharedAs<DetailViewController>();
    nav->popViewControllerAnimated(true);
    // The page below decides the tab bar: it is shown for another cover page, the home page and a
    // class not named here, hidden for the last group of three, and left as it is for the reading
    // screen and the middle group. With no page below, the name stays empty and the bar is shown.
    if (below == "TurnPageViewController") return;
    if (below == "DetailViewController" || below == "HomeViewController") {
        hideTabBarNo();
        return;
    }
    if (below == "DetailBookListViewController" || below == "HistoryBooksViewController" ||
        below == "ResultSearchViewController")
        return;
    if (below == "OnlyTheAuthorViewController" || below == "HotRecommentViewController" ||
        below == "SearchResultViewController") {
        hideTabBar();
        return;
    }
    hideTabBarNo();
}

void DetailViewController::toHomeBtn() {
    // The image view takes touches, so that the button inside it answers.
    auto home = cover::imageView({0, 0, 29, 25}, "home_2.3.png");
    home->setUserInteractionEnabled(true);
    auto button = cover::customButton({3, 0, 23.6, 20});
    cover::onTouchUp(button, weakAs<DetailViewController>(),
                     [](DetailViewController& self, ui::Control&) { self.toHomeAction(); });
    home->addSubview(button);
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(home));
}

// This page's own stack goes back to its root first. If another tab than 0 was selected, tab 0 is
// then chosen and its stack popped as well, so both routes end at the same root. keep holds the
// page, since the first pop may release it while the method still runs.
void DetailViewController::toHomeAction() {
    hideTabBarNo();
    auto shell = SingletonState::sharedStateInstance().rootTabBarController();
    if (shell) shell->setTabBarHiddenAnimated(false, true);
    auto keep = sharedAs<DetailViewController>();
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
    if (shell && shell->selectedIndex() != 0) {
        shell->setSelectedIndex(0);
        if (auto home = std::dynamic_pointer_cast<ui::NavigationController>(shell->selectedViewController()))
            home->popToRootViewControllerAnimated(false);
    }
}

void DetailViewController::writeSomeThing() {
    writeSomeThing_button_ = cover::customButton({246, tall() ? 426.0 : 340.0, 62, 63});
    writeSomeThing_button_->setBackgroundImageForState(cover::image("cover_writeSomeThing.png"),
                                                       ui::ControlState::Normal);
    cover::onTouchUp(writeSomeThing_button_, weakAs<DetailViewController>(),
                     [](DetailViewController& self, ui::Control&) { self.gotoWriteComment(); });
    writeSomeThing_button_->addSubview(cover::label({5, 32, 52, 16}, "写点啥", gfx::Font::boldSystemFont(15),
                                                    gfx::Color::whiteColor(), gfx::TextAlignment::Center));
    // Hidden until the cover has come; serviceFinished shows it once the header is built.
    writeSomeThing_button_->setHidden(true);
    view()->addSubview(writeSomeThing_button_);
}

// The icon ends at 22.5 + 20 = 42.5, where the text begins, and the text ends at 102.5, so the
// frame has to be at least 102.5 wide and 30 high to hold both.
std::shared_ptr<ui::Button> DetailViewController::writeComment(const gfx::Rect& frame) {
    auto button = cover::customButton(frame);
    button->setBackgroundImageForState(cover::stretched("cover_writeComment.png", 20, 20),
                                       ui::ControlState::Normal);
    cover::onTouchUp(button, weakAs<DetailViewController>(),
                     [](DetailViewController& self, ui::Control&) { self.gotoWriteComment(); });
    button->addSubview(cover::imageView({22.5, 5, 20, 20}, "cover_2.png"));
    button->addSubview(cover::label({42.5, 0, 60, 30}, "写评论", gfx::Font::systemFont(15),
                                    gfx::Color::blackColor(), gfx::TextAlignment::Center));
    return button;
}

// Tab i starts at 12.8 + 76.8 * i, and navigationIndex moves the arrow by the same 76.8, so the
// two steps must change together: for tab 2 the button is at 166.4 and the arrow at 191.15. Until
// this has run, section1HeadView_ is null and the main table's section header has no height.
void DetailViewController::creatSection1HeadView() {
    mark("DetailViewController-creatSection1HeadView");
    section1HeadView_ = cover::clearView({0, 0, 320, 43});
    auto background = ui::make<ui::ImageView>(gfx::Rect(0, 0, 320, 43));
    background->setBackgroundColor(gfx::Color::rgb255(177, 179, 176));
    section1HeadView_->addSubview(background);
    selectedView_ = cover::imageView({37.55, 30.5, 12, 7}, "cover_jj_selected.png");
    section1HeadView_->addSubview(selectedView_);
    const char* titles[4] = {"简介", "目录", "下载", "书单"};
    const int tags[4] = {111, 222, 333, 444};
    for (int i = 0; i < 4; ++i) {
        auto button = cover::customButton({12.8 + 76.8 * i, 7.5, 64, 25});
        button->setTag(tags[i]);
        button->setTitleForState(titles[i], ui::ControlState::Normal);
        button->titleLabel()->setFont(gfx::Font::systemFont(15));
        button->setTitleColorForState(gfx::Color::rgb255(56, 56, 56), ui::ControlState::Normal);
        // The captured i is the same tab number that click_ and whichBtnClick_ use; the button's
        // tag plays no part in the choice.
        cover::onTouchUp(button, weakAs<DetailViewController>(),
                         [i](DetailViewController& self, ui::Control&) {
                             if (i == 0) self.introduction();
                             if (i == 1) self.goCatalog();
                             if (i == 2) self.toDownLoad();
                             if (i == 3) self.moreShuDan();
                         });
        section1HeadView_->addSubview(button);
    }
}

void DetailViewController::navigationIndex(int index) {
    mark("DetailViewController-moreShuDan--111");
    if (index < 0 || index > 3) return;
    for (int i = 0; i < 4; ++i) click_[i] = i != index;
    whichBtnClick_ = index;
    // The page bar is the catalogue's; the catalogue shows it again from its kept list or its reply.
    if (index != 1) hideChapterScroview();
    showFailedPackages(false);
    static const char* const images[4] = {"cover_jj_selected.png", "cover_ml_selected.png",
                                          "cover_downLoad_selected.png", "cover_downLoad_selected.png"};
    if (selectedView_) {
        selectedView_->setFrame({37.55 + 76.8 * index, 36, 12, 7});
        selectedView_->setImage(cover::image(images[index]));
    }
    // The new tab's rows start at their first row: a header scrolled away stays away, but the offset
    // that the previous tab's longer rows needed is not kept.
    if (myTabView_ && headerView_) {
        // With a header 200 high, an offset of 900 is cut to 200, just past the header, while an
        // offset of 120 is left alone.
        const gfx::Point offset = myTabView_->contentOffset();
        const double top = headerView_->frame().height();
        if (offset.y > top) myTabView_->setContentOffset({offset.x, top});
    }
}

// The two catalogue requests and the package list use one indicator, the other services the fire
// wheel. The finish and failure handlers hide both, so they need not know which one was shown.
void DetailViewController::serviceStarted(int handle) {
    hideIndicView();
    if (handle == DirectoryService::kHandle || handle == ToVidService::kHandle ||
        handle == DownLoadDirectoryService::kHandle)
        showIndicView();
    else
        showFireWheel();
}

// Also reached from serviceFinished for a reply that came but could not be used, so both kinds of
// failure leave the page in the same state. Whichever service failed, a page still without its
// header gets the words in its place.
void DetailViewController::serviceFailed(int handle) {
    hideFireWheel();
    hideIndicView();
    mark("DetailViewController-serviceFailed");
    alert("哎呀，网络好像有问题");
    // A package list that failed to come is asked again by a tap on its tab.
    if (handle == DownLoadDirectoryService::kHandle && buffer_downLoad_.empty()) click_[2] = true;
    if (handle == DirectoryService::kHandle || handle == ToVidService::kHandle) catalogueFailed();
    if (handle == BookListService::kHandle) bookListsFailed();
    // The words belong to the packages tab alone. whichBtnClick_ tells whether it is selected,
    // because click_[2] has just been set back to true and no longer can.
    if (handle == DownLoadDirectoryService::kHandle && buffer_downLoad_.empty() && whichBtnClick_ == 2)
        showFailedPackages(true);
    if (!headerView_) showFailedCover();
    if (myTabView_) myTabView_->reloadData();
}

// The page asks for its cover once; left without one, it keeps a title and says that going back and
// opening the book again asks again. A cover that comes later puts its header in the words' place.
void DetailViewController::showFailedCover() {
    if (title().empty()) setTitle("书籍信息");
    if (!myTabView_ || myTabView_->tableHeaderView()) return;
    myTabView_->setTableHeaderView(cover::label({0, 0, 320, 120}, kCoverFailedText, gfx::Font::systemFont(15),
                                                gfx::Color::rgb255(119, 119, 119),
                                                gfx::TextAlignment::Center));
}

// A package list that failed leaves the tab empty but for the words saying that a tap on the tab asks
// again; a list that comes, or another tab, takes them away.
void DetailViewController::showFailedPackages(bool shown) {
    if (!myTabView_) return;
    // The footer itself records whether the words are up, so a repeated call with the same value
    // changes nothing.
    const bool showing = myTabView_->tableFooterView() != nullptr;
    if (shown == showing) return;
    myTabView_->setTableFooterView(
        shown ? cover::label({0, 0, 320, 50}, kPackagesFailedText, gfx::Font::systemFont(15),
                             gfx::Color::rgb255(119, 119, 119), gfx::TextAlignment::Center)
              : nullptr);
}

void DetailViewController::serviceFinished(int handle) {
    mark("DetailViewController-serviceFinished");
    // Both indicators are hidden before the dispatch, since a branch may send the next request,
    // and its serviceStarted puts one up again.
    hideFireWheel();
    hideIndicView();
    switch (handle) {
        case DetailService::kHandle:
            // A reply that is not about a book builds no header of unset values.
            if (!service_->replyRead()) return serviceFailed(handle);
            // viewWillAppear and serviceFailed take a non-null headerView_ as the sign that the
            // cover has come, so the header is built only after the reply has been accepted, and
            // before the reload.
            creatTableHeaderViewAndFootView();
            myTabView_->reloadData();
            writeSomeThing_button_->setHidden(false);
            showGuide(0, handle);
            break;
        case SubscribeService::kHandle:
            // kSeen answers the request that viewDidLoad sent in place of the cover's, so the
            // cover is asked for now. Other values go to followReply.
            if (aubser_->which() == SubscribeService::kSeen)
                service_->getDataWhere(BookId_, fromeWhere_);
            else
                followReply();
            break;
        case CollectionService::kHandle:
            collectReply();
            break;
        case DirectoryService::kHandle:
            catalogueReply(false);
            break;
        case ToVidService::kHandle:
            catalogueReply(true);
            break;
        case BookListService::kHandle:
            // A reply that does not parse is a failure, not a book without lists.
            if (!bookListService_->replyParsed) return serviceFailed(handle);
            bookListReply();
            break;
        case DownLoadDirectoryService::kHandle:
            if (!downLoadservice_->replyRead()) return serviceFailed(handle);
            packageListReply();
            break;
        default:
            break;
    }
}

// The picture goes on the window and not on the page, so it covers the navigation bar too, and a
// full-size button makes a tap anywhere close it. Without a window nothing is shown and nothing
// recorded, so a later reply can still bring the guide up.
void DetailViewController::showGuide(int which, int handle) {
    const Guide& guide = kGuides[which];
    auto& defaults = fnd::Defaults::standard();
    if (defaults.stringForKey(guide.key).value_or("") == guide.dismissed) return;
    auto application = app();
    if (!application || !application->window()) return;
    if (which > 0 && myTabView_) myTabView_->setContentSize({0, 0});
    const char* crumb =
        handle == DetailService::kHandle      ? "DetailViewController--serviceFinished-EdetailService"
        : handle == DirectoryService::kHandle ? "DetailViewController--serviceFinished-EHomeService"
        : handle == ToVidService::kHandle     ? "DetailViewController--serviceFinished-EddService"
                                              : "DetailViewController--serviceFinished-EdownLoadService";
    data store;
    // One bookmark for this book is enough to choose the history picture.
    const bool history = !store.getAllBookMarkOfBookidFromFunc(BookId_, crumb).empty();
    const gfx::Rect frame{0, 0, 320, tall() ? 568.0 : 480.0};
    auto picture = cover::imageView(frame, (history ? guide.history : guide.plain)[tall() ? 0 : 1]);
    picture->setTag(kGuideTags[which]);
    picture->setUserInteractionEnabled(true);
    application->window()->addSubview(picture);
    auto button = cover::customButton(frame);
    cover::onTouchUp(button, weakAs<DetailViewController>(),
                     [which](DetailViewController& self, ui::Control&) { self.removeGuide(which); });
    picture->addSubview(button);
}

// The picture is found by its tag, and the setting is written even if none was found; from then on
// showGuide stops at its first test.
void DetailViewController::removeGuide(int which) {
    if (auto application = app(); application && application->window())
        if (auto picture = application->window()->viewWithTag(kGuideTags[which]))
            picture->removeFromSuperview();
    fnd::Defaults::standard().setString(kGuides[which].key, kGuides[which].dismissed);
}

// Table routing: the main table shows the selected tab; any other table is the package panel's.

int DetailViewController::numberOfSectionsInTableView(ui::TableView& tableView) {
    if (tableView.tag() == kMainTableTag) return 1;
    return static_cast<int>(bagArray_.size());
}

std::optional<double> DetailViewController::heightForHeaderInSection(ui::TableView& tableView, int) {
    if (tableView.tag() == kMainTableTag) return section1HeadView_ ? stripHeight_ : 0.0;
    return 25.0;
}

std::shared_ptr<ui::View> DetailViewController::viewForHeaderInSection(ui::TableView& tableView,
                                                                       int section) {
    if (tableView.tag() == kMainTableTag) return section1HeadView_;
    auto header = cover::imageView({5, 0, 300, 20}, "navaHead_.png");
    const std::string name =
        section >= 0 && section < static_cast<int>(bagArray_.size()) ? bagArray_[section]->bookName : "";
    header->addSubview(
        cover::label({5, 3, 300, 20}, name, gfx::Font::systemFont(16), gfx::Color::whiteColor()));
    return header;
}

// The counts have to match what the height and cell methods do with each index. When muluMark_ is
// not 1 the catalogue has one row more than muluArr2_ has entries. Packages are rounded up to
// whole rows, so 4 give 2 and 0 give none. An empty book list still gets one row.
int DetailViewController::numberOfRowsInSection(ui::TableView& tableView, int section) {
    if (tableView.tag() != kMainTableTag)
        return section >= 0 && section < static_cast<int>(bagCells_.size())
                   ? static_cast<int>(bagCells_[section].size())
                   : 0;
    int rows = 0;
    switch (whichBtnClick_) {
        case 0:
            rows = static_cast<int>(jianjieCellArr_.size());
            break;
        case 1:
            rows =
                muluMark_ == 1 ? static_cast<int>(muluArr1_.size()) : static_cast<int>(muluArr2_.size()) + 1;
            break;
        case 2:
            rows = static_cast<int>((buffer_downLoad_.size() + 2) / 3);
            break;
        case 3:
            rows = buffer_bookList_.empty() ? 1 : static_cast<int>(buffer_bookList_.size());
            break;
        default:
            break;
    }
    numOfRows_ = rows;
    return rows;
}

std::optional<double> DetailViewController::heightForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
    if (tableView.tag() != kMainTableTag) return 55.0;
    const int row = indexPath.row;
    switch (whichBtnClick_) {
        case 0:
            // A row without a stored height gets 0; a stored 63.7 becomes 63.
            if (row < 0 || row >= static_cast<int>(jianjieCellRowHeight_.size())) return 0.0;
            return std::trunc(jianjieCellRowHeight_[row]);
        case 1:
            return row == 0 && muluMark_ == 2 ? 35.0 : 50.0;
        case 2:
            return 50.0;
        case 3:
            return bookListRowHeight(row);
        default:
            return 44.0;
    }
}

std::shared_ptr<ui::TableViewCell> DetailViewController::cellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Panel cells come ready made from bagCells_, which refillBagPanel fills. A section or row
    // outside it gets an empty cell, so a stale index reads nothing out of range.
    if (tableView.tag() != kMainTableTag) {
        if (indexPath.section >= 0 && indexPath.section < static_cast<int>(bagCells_.size()) &&
            indexPath.row >= 0 && indexPath.row < static_cast<int>(bagCells_[indexPath.section].size()))
            return bagCells_[indexPath.section][indexPath.row];
        return ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell1");
    }
    switch (whichBtnClick_) {
        case 1:
            return catalogueCell(indexPath.row);
        case 2:
            return packageCell(indexPath.row);
        case 3:
            return bookListCell(indexPath.row);
        default:
            break;
    }
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    cell->setBackgroundColor(gfx::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (whichBtnClick_ == 0 && indexPath.row >= 0 &&
        indexPath.row < static_cast<int>(jianjieCellArr_.size())) {
        // The introduction's views are kept from one reload to the next, so a view leaves its old
        // cell before it goes into the new one.
        jianjieCellArr_[indexPath.row]->removeFromSuperview();
        cell->contentView()->addSubview(jianjieCellArr_[indexPath.row]);
    }
    return cell;
}

void DetailViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (tableView.tag() != kMainTableTag) return;
    // The packages tab has no case because its buttons take the taps themselves; in the
    // introduction only row 1 answers.
    switch (whichBtnClick_) {
        case 0:
            if (indexPath.row == 1) toggleSynopsis();
            break;
        case 1:
            catalogueRowTapped(indexPath.row);
            break;
        case 3:
            bookListRowTapped(indexPath.row);
            break;
        default:
            break;
    }
}

// Hand-offs.

void DetailViewController::read2() {
    count("param_tch_ios1_06");
    data store;
    bookTagListArr_ = store.getAllBookMarkOfBookidFromFunc(
        BookId_, "DetailViewController--creatTableHeaderViewAndFootView");
    if (bookTagListArr_.empty()) {
        read();
        return;
    }
    // toRead subtracts 10 from its argument, so 10 stands for the first bookmark of the list just
    // read.
    toRead(10);
}

// Opens the first chapter named by the cover reply, with both params zero because there is no
// bookmark to take them from. Without a first chapter the reader sees a message and stays here.
// The reading screen is filled in before the push, so that it has its book and chapter when it is
// shown.
void DetailViewController::read() {
    auto nav = navigationController();
    if (!nav || !service_) return;
    const std::string first = service_->chapterFirst.value_or("");
    if (first.empty()) {
        alert1("对不起，书包已损坏..");
        return;
    }
    auto reader = ui::make<TurnPageViewController>();
    reader->setBookId(service_->theBookId.value_or(""));
    reader->setJumpFrom(TurnPageViewController::kFromCoverRead);
    reader->setChapterId(first);
    reader->setParam1(0);
    reader->setParam2(0);
    nav->setNavigationBarHiddenAnimated(true, false);
    ui::Application::shared().setStatusBarHidden(true);
    nav->pushViewControllerAnimated(reader, false);
}

// Tags start at 10: tag 12 means bookTagListArr_[2], and a tag below 10 or past the end does
// nothing. The bars are hidden only after these checks, so a refused tag leaves the page as it
// was.
void DetailViewController::toRead(int tag) {
    const int k = tag - 10;
    if (k < 0 || k >= static_cast<int>(bookTagListArr_.size()) || !bookTagListArr_[k]) return;
    auto nav = navigationController();
    if (!nav) return;
    ui::Application::shared().setStatusBarHiddenWithAnimation(true, ui::StatusBarAnimation::Fade);
    hideTabBar();
    nav->setNavigationBarHiddenAnimated(true, false);
    // A copy, because bookTagListArr_ is replaced whenever the bookmarks are read again, and the
    // mark is still used after the push.
    const bookMarkItem mark = *bookTagListArr_[k];
    auto reader = ui::make<TurnPageViewController>();
    reader->setParam1(mark.param1);
    reader->setParam2(mark.param2);
    reader->setIsIntoFromMark(true);
    // For type 2 the screen works from local data: it needs the package id, and chapterid is
    // passed as a file name. For other types the same field is passed as a chapter id. The local
    // branch also sets the book's isupdate value to 0 in the store.
    if (mark.type == 2) {
        count("param_tch_ios1_16");
        reader->setIsLocal(true);
        reader->setBagId(mark.bagid.value_or(""));
        reader->setChapFilename(mark.chapterid.value_or(""));
        reader->setBookIdLocal(mark.bookid.value_or(""));
        reader->setAuthorLocal(mark.author.value_or(""));
        nav->pushViewControllerAnimated(reader, true);
        data store;
        store.setIsupdateIsupdateFromFunc(mark.bookid, 0, "DetailViewController-toRead");
    } else {
        reader->setBookId(mark.bookid.value_or(""));
        reader->setChapterId(mark.chapterid.value_or(""));
        reader->setJumpFrom(TurnPageViewController::kFromHistory);
        nav->pushViewControllerAnimated(reader, true);
    }
}

void DetailViewController::ToThisAuthor() {
    count("param_tch_ios1_14");
    std::string id = service_ ? service_->authorId.value_or("") : "";
    std::string name = service_ ? service_->autnor.value_or("") : "";
    // For a local book with a package item, the item's author replaces the one from the cover
    // reply.
    if (isLocal_ && bagItem_) {
        id = bagItem_->authorId();
        name = bagItem_->authorName();
    }
    ScreenRegistry::push(navigationController().get(), screen::AuthorWorks{id, "作者-" + name});
}

void DetailViewController::source() {
    ScreenRegistry::push(navigationController().get(), screen::SourcePage{BookId_, "160", ""});
}

void DetailViewController::gotoPingLun() {
    count("param_tch_ios1_12");
    ScreenRegistry::push(navigationController().get(), screen::CommentList{BookId_});
}

void DetailViewController::gotoWriteComment() {
    ScreenRegistry::push(navigationController().get(), screen::CommentEditor{BookId_});
}

void DetailViewController::gotoBookTagSearch(const CustomBtn& tag) {
    // A tag without text opens nothing, since there would be no words to search for.
    if (tag.titleStr.empty()) return;
    ScreenRegistry::push(navigationController().get(), screen::TagSearch{tag.titleStr, 2});
}
