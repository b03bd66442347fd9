/*
 * Shows the books of one category as a growing list, with main categories in the title bar, a
 * newest/hottest switch and a drawer of subcategories and filters. A choice updates the list kind
 * or category id and calls restart, which asks SortService for page 1. serviceFinished appends
 * each page to dataArr_, asks for further pages while there are too few rows, then reloads the
 * table. Cells are built from those pages when the table asks for them. loading_ spans the whole
 * exchange and blocks row taps and footer loads until it ends.
 */
#include "bookstore/SortViewController.h"

#include "bookstore/StoreViews.h"
#include "foundation/DateFormatter.h"
#include "foundation/TextValue.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "gfx/Image.h"
#include "service/PVService.h"
#include "service/SingletonState.h"
#include "ui/AlertView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "util/UrlImageView.h"

using bookstore::clearLabel;

namespace {

struct Category {
    const char* name;
    int id;
    std::vector<std::pair<const char*, int>> children;
};

// The server's category ids; the first child of the first three is the main category itself.
const std::vector<Category>& builtInCategories() {
    // Order matters: a category's position becomes its button's theTag_ and the index into
    // childLocalNameIdArr_. Each first child carries its parent's own id (1, 19, 51, 40), which
    // lets buildDrawer light the first child right after a main category was chosen. Keep that
    // pairing when adding a category.
    static const std::vector<Category> table = {
        {"玄幻",
         1,
         {{"全部", 1},
          {"架空历史", 7},
          {"仙侠修真", 6},
          {"奇幻魔法", 5},
          {"异世大陆", 4},
          {"转世重生", 3},
          {"东方玄幻", 2}}},
        {"言情", 19, {{"全部", 19}, {"穿越小说", 22}, {"现代言情", 21}, {"古代言情", 20}, {"耽美小说", 124}}},
        {"都市",
         51,
         {{"全部", 51}, {"都市异能", 122}, {"都市情感", 121}, {"官场小说", 53}, {"黑道小说", 52}}},
        {"综合",
         40,
         {{"网游小说", 40},
          {"武侠小说", 8},
          {"恐怖小说", 41},
          {"军事小说", 32},
          {"校园小说", 18},
          {"科幻小说", 62},
          {"推理小说", 42},
          {"影视小说", 46},
          {"同人小说", 63},
          {"玩转职场", 127},
          {"中外文学", 132},
          {"古典名著", 38},
          {"综合书库", 54},
          {"畅销热书", 50},
          {"休闲生活", 142}}},
    };
    return table;
}

const gfx::Color kLight = gfx::Color::rgb255(216, 216, 216);
const gfx::Color kDark = gfx::Color::rgb255(34, 34, 34);
const gfx::Color kChosen = gfx::Color::rgb255(109, 182, 2);

std::shared_ptr<ui::ImageView> imageView(const gfx::Rect& frame, const char* name) {
    auto view = ui::make<ui::ImageView>(frame);
    view->setImage(gfx::Image::named(name));
    return view;
}

// The content is as high as the frame, so a strip can scroll sideways only, and only when
// contentWidth exceeds the frame's width.
std::shared_ptr<ui::ScrollView> strip(const gfx::Rect& frame, double contentWidth) {
    auto view = ui::make<ui::ScrollView>(frame);
    view->setBackgroundColor(gfx::Color::clear());
    view->setShowsHorizontalScrollIndicator(false);
    view->setShowsVerticalScrollIndicator(false);
    view->setContentSize({contentWidth, frame.height()});
    return view;
}

}  // namespace

SortViewController::SortViewController() = default;

// Maps two button tags to the list kind the server is asked for. hotOrOther is 0 for 最新 and 1 for
// 最热; filter is the position of the button in the drawer's 全部, 完结, 连载 row. For example, 最热 with 连载
// is listKind(1, 2) and gives "serialize_hotbook", while 最热 with 全部 falls through to "collection".
std::string SortViewController::listKind(int hotOrOther, int filter) {
    if (hotOrOther == 0) return filter == 1 ? "finish_newbook" : "newupdate";
    if (filter == 1) return "allclick";
    if (filter == 2) return "serialize_hotbook";
    return "collection";
}

// Leaves the name of the step being run in the shared state, for example
// "SortViewController-creatData". Each call replaces the one before, so the value tells the last
// step reached; viewDidAppear sets it back to the plain class name.
void SortViewController::mark(const std::string& step) const {
    SingletonState::sharedStateInstance().setError_class("SortViewController-" + step);
}

void SortViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    std::weak_ptr<SortViewController> weak = sharedAs<SortViewController>();
    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));
    mytableview_ = makePlainList({0, 40, 320, bookstore::listHeightFrom(40, true)});
    mytableview_->setRowHeight(90);

    // creatData must come first: creatNavItem makes its buttons from the category arrays, and
    // requestData sends the list kind and category id set there.
    creatData();
    creatNavItem();
    creatNewSectionHead();

    service_ = std::make_shared<SortService>();
    service_->setDelegate(weak);
    currentPageIndex_ = 1;
    // Set before the request goes out, so that nothing can ask for another page or open a row
    // until the first reply has been handled.
    loading_ = true;
    requestData();
}

void SortViewController::viewWillAppear(bool animated) {
    if (auto nav = navigationController())
        nav->navigationBar()->setBackgroundImageForBarMetrics(gfx::Image::named("320-45.png"),
                                                              ui::BarMetrics::Default);
    BaseViewControllerViewController::viewWillAppear(animated);
    setTabBarHiddenAnimated(false, animated);
}

void SortViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    SingletonState::sharedStateInstance().setError_class(className());
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, true);
        nav->navigationBar()->setFrame({0, 20, 320, 44});
    }
}

void SortViewController::creatData() {
    mark("creatData");
    mainLocalNameIdArr_.clear();
    childLocalNameIdArr_.clear();
    for (const Category& category : builtInCategories()) {
        auto row = std::make_shared<MainAndChildCategoryItem>();
        row->mainCategoryName = category.name;
        row->mainCategoryCid = std::to_string(category.id);
        mainLocalNameIdArr_.push_back(row);
    }
    // Filled in the same order as the main categories, so one index, mainMarkIndex_, finds both a
    // category and its children.
    for (const Category& category : builtInCategories()) {
        std::vector<std::shared_ptr<MainAndChildCategoryItem>> children;
        for (const auto& [name, id] : category.children) {
            auto child = std::make_shared<MainAndChildCategoryItem>();
            child->childCategoryName = name;
            child->childCategoryCid = std::to_string(id);
            children.push_back(child);
        }
        childLocalNameIdArr_.push_back(std::move(children));
    }
    // These defaults must agree with what the views show at the start: the marker under the first
    // category, whose id is 1, and the 最新 button drawn as chosen.
    theNewItemValue_ = "newupdate";
    hotOrOther_ = 0;
    ccCid_ = "1";
}

void SortViewController::creatNavItem() {
    mark("creatNavItem");
    mainCategoryScroView_ = strip({0, 0, 320, 46}, 60.0 * mainLocalNameIdArr_.size());
    std::weak_ptr<SortViewController> weak = sharedAs<SortViewController>();
    for (size_t i = 0; i < mainLocalNameIdArr_.size(); ++i) {
        auto button = ui::make<ButtonItem>();
        // Buttons stand 76 apart and are 55 wide, so the fourth ends at 3 * 76 + 55 = 283 and all
        // of them fit the 320 wide strip without scrolling.
        button->setFrame({76.0 * i, 5, 55, 30});
        button->setBackgroundColor(gfx::Color::clear());
        button->setTitleForState(*mainLocalNameIdArr_[i]->mainCategoryName, ui::ControlState::Normal);
        button->titleLabel()->setFont(gfx::Font::systemFont(16));
        button->setTitleColorForState(kLight, ui::ControlState::Normal);
        button->cid_ = fnd::intValue32(*mainLocalNameIdArr_[i]->mainCategoryCid);
        // The button carries two numbers: cid_ is the server's id sent with the request, theTag_
        // the position used to look up the children. For 言情 they are 19 and 1.
        button->theTag_ = static_cast<int>(i);
        button->setTag(button->cid_);
        // The button owns this handler, so holding the button strongly in it would form a cycle
        // and keep the button alive for good. The screen is held weakly for the same reason.
        std::weak_ptr<ButtonItem> weakButton = button;
        button->addTarget(
            [weak, weakButton](ui::Control&) {
                auto self = weak.lock();
                auto b = weakButton.lock();
                if (self && b) self->mainCategoryClick(*b);
            },
            ui::ControlEvents::TouchUpInside);
        mainCategoryScroView_->addSubview(button);
    }
    // Its x of 22 centres the 12 wide marker under a 55 wide button at 0. mainCategoryClick adds
    // the same 22 to the tapped button's x, so the third button, at 152, puts it at 174.
    marker_ = imageView({22, 36, 12, 10}, "coverRailingBgSelected.png");
    mainCategoryScroView_->addSubview(marker_);
    navigationItem()->setTitleView(mainCategoryScroView_);
}

void SortViewController::creatNewSectionHead() {
    mark("creatNewSectionHead");
    sectionHeadView_ = ui::make<ui::View>(gfx::Rect(0, 0, 320, 35));
    sectionHeadView_->setBackgroundColor(gfx::Color::clear());
    // The band is 40 high although its parent is 35: it reaches down to y 40, where the table
    // starts while the drawer is closed.
    auto band = ui::make<ui::View>(gfx::Rect(0, 0, 320, 40));
    band->setBackgroundColor(gfx::Color::rgb255(101, 101, 101));
    sectionHeadView_->addSubview(band);
    auto kinds = strip({5, 6, 320, 30}, 60.0 * mainLocalNameIdArr_.size());
    newImg_ = imageView({0, 2, 45, 25}, "sort2Black.png");
    hotImg_ = imageView({45, 2, 45, 25}, "sort2White.png");
    // The two background pictures go in before the buttons, so that the titles are drawn on top of
    // them.
    kinds->addSubview(newImg_);
    kinds->addSubview(hotImg_);
    std::weak_ptr<SortViewController> weak = sharedAs<SortViewController>();
    hotButtons_.clear();
    for (int i = 0; i < 2; ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({45.0 * i, 2, 45, 25});
        button->setTitleForState(i == 0 ? "最新" : "最热", ui::ControlState::Normal);
        button->titleLabel()->setFont(gfx::Font::systemFont(13));
        button->setTitleColorForState(i == 0 ? kLight : kDark, ui::ControlState::Normal);
        // The tag is also the hotOrOther value for listKind, so the order of these two buttons
        // cannot change on its own.
        button->setTag(i);
        button->addTarget(
            [weak, i](ui::Control&) {
                if (auto self = weak.lock()) self->hotOrOtherClick(i);
            },
            ui::ControlEvents::TouchUpInside);
        kinds->addSubview(button);
        hotButtons_.push_back(button);
    }
    sectionHeadView_->addSubview(kinds);
    fenleiButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    fenleiButton_->setFrame({265, 7.5, 45, 25});
    fenleiButton_->setBackgroundImageForState(gfx::Image::named("sort_2_selected_.png"),
                                              ui::ControlState::Normal);
    fenleiButton_->setTitleForState("分类", ui::ControlState::Normal);
    fenleiButton_->setTitleColorForState(kDark, ui::ControlState::Normal);
    fenleiButton_->titleLabel()->setFont(gfx::Font::systemFont(13));
    fenleiButton_->addTarget(weak.lock(), &SortViewController::fenleiClick, ui::ControlEvents::TouchUpInside);
    sectionHeadView_->addSubview(fenleiButton_);
    view()->addSubview(sectionHeadView_);
}

void SortViewController::requestData() {
    service_->getDefaultDataTheCatagory_IdThePage(theNewItemValue_, ccCid_,
                                                  std::to_string(currentPageIndex_));
}

// Reloads the current choice from page 1. Before viewDidLoad there is no service yet, and the call
// does nothing. Unlike restart, it scrolls to the top at once and leaves whetherIsFirst_ as it is.
void SortViewController::reflash_View() {
    if (!service_) return;
    hideFireWheel();
    clearRows();
    mytableview_->setContentOffsetAnimated({0, 0}, true);
    currentPageIndex_ = 1;
    loading_ = true;
    requestData();
}

void SortViewController::restart() {
    hideFireWheel();
    // Makes serviceFinished jump to the top after the reload, once. Later pages of the same list
    // then keep the reader's scroll position.
    whetherIsFirst_ = true;
    currentPageIndex_ = 1;
    clearRows();
    loading_ = true;
    requestData();
}

// Selection

void SortViewController::mainCategoryClick(ButtonItem& button) {
    mark("mainCategoryClick");
    PVService::sharedPVService()->setPV("param_tch_ios2_17");
    // A new main category drops the drawer's filter but keeps the 最新/最热 choice. With 最热 and 完结
    // chosen, a tap on 言情 asks for listKind(1, 0), "collection", in category 19.
    lianZaiOrWanJieIndex_ = 0;
    theNewItemValue_ = listKind(hotOrOther_, 0);
    ccCid_ = std::to_string(button.cid_);
    mainMarkIndex_ = button.theTag_;
    marker_->setFrame({button.frame().x() + 22, 36, 12, 10});
    // Must follow the lines that set mainMarkIndex_ and lianZaiOrWanJieIndex_, because a rebuilt
    // drawer reads both.
    fenleiClick2();
    restart();
}

// Keeps the drawer in step with a newly chosen main category. An open drawer is rebuilt with the
// new children; a closed one still holds the old children, so it is thrown away and fenleiClick
// builds a fresh one at the next opening.
void SortViewController::fenleiClick2() {
    mark("fenleiClick2");
    if (!drawer_) return;
    if (isOpen_) {
        buildDrawer();
    } else {
        drawer_->removeFromSuperview();
        drawer_.reset();
    }
}

void SortViewController::hotOrOtherClick(int tag) {
    mark("hotOrOtherClick");
    PVService::sharedPVService()->setPV("param_tch_ios2_18");
    hotOrOther_ = tag;
    // The drawer's filter survives the switch: with 完结 chosen, going from 最新 to 最热 changes the
    // kind from "finish_newbook" to "allclick".
    theNewItemValue_ = listKind(hotOrOther_, lianZaiOrWanJieIndex_);
    newImg_->setImage(gfx::Image::named(tag == 0 ? "sort2Black.png" : "sort1White.png"));
    hotImg_->setImage(gfx::Image::named(tag == 0 ? "sort2White.png" : "sort1Black.png"));
    for (int i = 0; i < 2; ++i)
        hotButtons_[i]->setTitleColorForState(i == tag ? kLight : kDark, ui::ControlState::Normal);
    restart();
}

// Lights the chosen button and resets the others, comparing by address rather than by tag. A null
// chosen leaves the whole row unlit.
void SortViewController::highlight(const std::vector<std::shared_ptr<ui::Button>>& buttons,
                                   const ui::Button* chosen) {
    for (const auto& button : buttons) {
        const bool on = button.get() == chosen;
        button->setBackgroundImageForState(on ? gfx::Image::named("sortBtnSelected.png") : nullptr,
                                           ui::ControlState::Normal);
        button->setTitleColorForState(on ? kChosen : gfx::Color::blackColor(), ui::ControlState::Normal);
    }
}

void SortViewController::childCategoryClick(ui::Button& button) {
    mark("childCategoryClick");
    PVService::sharedPVService()->setPV("param_tch_ios2_20");
    // Only the category id changes here; list kind and filter stay. A tap on 仙侠修真 sends id 6 with
    // the current kind.
    ccCid_ = std::to_string(button.tag());
    highlight(childButtons_, &button);
    restart();
}

void SortViewController::lianzaiOrOther(ui::Button& button) {
    mark("lianzaiOrOther");
    PVService::sharedPVService()->setPV("param_tch_ios2_21");
    lianZaiOrWanJieIndex_ = button.tag();
    theNewItemValue_ = listKind(hotOrOther_, lianZaiOrWanJieIndex_);
    highlight(filterButtons_, &button);
    restart();
}

// Builds the drawer for the category at mainMarkIndex_, replacing an existing one. It has two
// rows: the subcategories and the filters. childButtons_ and filterButtons_ are refilled along
// with it, since highlight works on those lists and must not see buttons of the old drawer.
void SortViewController::buildDrawer() {
    mark("categoryChildScroView");
    if (drawer_) drawer_->removeFromSuperview();
    drawer_ = ui::make<ui::View>(gfx::Rect(0, 40, 320, 65));
    drawer_->setBackgroundColor(gfx::Color::rgb255(222, 222, 222));
    drawer_->setTag(kDrawerTag);
    std::weak_ptr<SortViewController> weak = sharedAs<SortViewController>();
    const auto& children = childLocalNameIdArr_[mainMarkIndex_];
    // At 65 per button, the seven children of 玄幻 need 455 and scroll within the 315 wide strip,
    // while the five of 都市 need 325.
    auto childStrip = strip({5, 0, 315, 30}, 65.0 * children.size());
    childButtons_.clear();
    for (size_t i = 0; i < children.size(); ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({65.0 * i, 4, 60, 25});
        button->setTitleForState(*children[i]->childCategoryName, ui::ControlState::Normal);
        button->titleLabel()->setFont(gfx::Font::systemFont(13));
        button->setTag(fnd::intValue32(*children[i]->childCategoryCid));
        std::weak_ptr<ui::Button> weakButton = button;
        button->addTarget(
            [weak, weakButton](ui::Control&) {
                auto self = weak.lock();
                auto b = weakButton.lock();
                if (self && b) self->childCategoryClick(*b);
            },
            ui::ControlEvents::TouchUpInside);
        childStrip->addSubview(button);
        childButtons_.push_back(button);
    }
    // Matches ccCid_ because a drawer is built only while the main category itself is selected:
    // choosing a child needs an existing drawer, and choosing a main category resets the id first.
    highlight(childButtons_, childButtons_.empty() ? nullptr : childButtons_.front().get());
    drawer_->addSubview(childStrip);
    auto line = ui::make<ui::View>(gfx::Rect(0, 32, 320, 2));
    line->setBackgroundColor(gfx::Color::rgb255(206, 204, 205));
    drawer_->addSubview(line);
    mark("categoryLianZaiScroview");
    auto filterStrip = strip({5, 30, 310, 33}, 180);
    filterButtons_.clear();
    // The position in this array becomes the tag, and the tag is the filter value listKind tests:
    // 1 for 完结, 2 for 连载. Reordering the names would change what they select.
    const char* names[] = {"全部", "完结", "连载"};
    for (int i = 0; i < 3; ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({65.0 * i, 7, 60, 25});
        button->setTitleForState(names[i], ui::ControlState::Normal);
        button->titleLabel()->setFont(gfx::Font::systemFont(13));
        button->setTag(i);
        std::weak_ptr<ui::Button> weakButton = button;
        button->addTarget(
            [weak, weakButton](ui::Control&) {
                auto self = weak.lock();
                auto b = weakButton.lock();
                if (self && b) self->lianzaiOrOther(*b);
            },
            ui::ControlEvents::TouchUpInside);
        filterStrip->addSubview(button);
        filterButtons_.push_back(button);
    }
    highlight(filterButtons_, filterButtons_[lianZaiOrWanJieIndex_].get());
    drawer_->addSubview(filterStrip);
    sectionHeadView_->addSubview(drawer_);
}

void SortViewController::fenleiClick() {
    mark("fenleiClick");
    PVService::sharedPVService()->setPV("param_tch_ios2_19");
    mytableview_->setContentOffset({0, 0});
    if (!isOpen_) {
        isOpen_ = true;
        fenleiButton_->setBackgroundImageForState(gfx::Image::named("sort_2.png"), ui::ControlState::Normal);
        fenleiButton_->setTitleColorForState(kLight, ui::ControlState::Normal);
        // The open drawer starts at y 40 and is 65 high, so the table moves down to 105 and the
        // heading grows to the same 105. A change to the drawer's height has to be made in all of
        // these frames.
        mytableview_->setFrame({0, 105, 320, bookstore::listHeightFrom(105, true)});
        sectionHeadView_->setFrame({0, 0, 320, 105});
        // The drawer is built at its first opening and afterwards only shown again, which keeps
        // the chosen child and filter lit between openings.
        if (!drawer_)
            buildDrawer();
        else
            drawer_->setFrame({0, 40, 320, 65});
        drawer_->setHidden(false);
    } else {
        isOpen_ = false;
        // The strips stick out of a zero frame: hidden, the drawer neither draws them nor takes their taps.
        if (drawer_) {
            drawer_->setFrame({0, 0, 0, 0});
            drawer_->setHidden(true);
        }
        sectionHeadView_->setFrame({0, 0, 320, 35});
        fenleiButton_->setBackgroundImageForState(gfx::Image::named("sort_2_selected_.png"),
                                                  ui::ControlState::Normal);
        fenleiButton_->setTitleColorForState(kDark, ui::ControlState::Normal);
        mytableview_->setFrame({0, 40, 320, bookstore::listHeightFrom(40, true)});
    }
}

// Replies

void SortViewController::serviceStarted(int) {
    loading_ = true;
    // No spinner is shown over an error panel that is already on the screen.
    if (!view()->viewWithTag(kErrorPanelTag)) {
        hideFireWheel();
        showFireWheel();
    }
}

// Takes away the load-more footer after a failure or once there is nothing further to load. A
// second call does nothing. The pointer is cleared too: the scroll handlers test it, and
// serviceFinished makes a new footer when it is null.
void SortViewController::removeFooter() {
    if (!_refreshHeaderView) return;
    _refreshHeaderView->setDelegate({});
    _refreshHeaderView->removeFromSuperview();
    _refreshHeaderView.reset();
    mytableview_->setTableFooterView(nullptr);
}

// Adds one page to the list, then either asks for the next page or shows what has arrived. The
// footer is made if needed and taken away again when the list is complete.
void SortViewController::serviceFinished(int handle) {
    mark("serviceFinished");
    hideFireWheel();
    // A reply that is not XML is a failure, not an empty category.
    if (!service_->replyRead()) return serviceFailed(handle);
    const SortItemList& page = service_->bookLists();
    // The copy shares its books with the service's list, so it costs little and remains valid when
    // the next reply replaces bookLists().
    dataArr_.push_back(page);
    rows_ += page.size();
    const long long total = fnd::intValue(service_->totalCount().value_or(""));
    // Short pages are topped up until there are 20 rows. If page 1 brings 12 books of a total of
    // 100, page 2 is requested without showing anything yet. An empty page ends the chain, even if
    // the total promises more, so a wrong total cannot make it run forever.
    const bool more = rows_ < 20 && static_cast<long long>(rows_) < total && !page.empty();
    if (more) {
        ++currentPageIndex_;
        requestData();
    } else {
        creatCells();
        view()->addSubview(mytableview_);
        // Adding the table puts it above its siblings, so the heading with its drawer has to be
        // raised again.
        view()->bringSubviewToFront(sectionHeadView_);
        mytableview_->setScrollEnabled(true);
        mytableview_->reloadData();
        if (whetherIsFirst_) {
            mytableview_->setContentOffset({0, 0});
            whetherIsFirst_ = false;
        }
    }
    if (!_refreshHeaderView) {
        _refreshHeaderView = ui::make<EGORefreshTableHeaderView>(gfx::Rect(0, 0, 320, 70));
        _refreshHeaderView->setBackgroundColor(gfx::Color::clear());
        _refreshHeaderView->setDelegate(sharedAs<SortViewController>());
        mytableview_->setTableFooterView(_refreshHeaderView);
    }
    _refreshHeaderView->refreshLastUpdatedDate();
    _reloading = false;
    _refreshHeaderView->egoRefreshScrollViewDataSourceDidFinishedLoading(*mytableview_);
    const bool empty = rows_ == 0;
    if (empty) alert1("抱歉！相关作品未找到..");
    // One request asks for 40 books, so a total of up to 40 needs no further page. Otherwise the
    // footer goes when the last page is reached: with a total of 95 and a pageCount of 3 it stays
    // through pages 1 and 2.
    if (total <= 40 || empty || currentPageIndex_ == fnd::intValue32(service_->pageCount().value_or("")))
        removeFooter();
    // While a follow-up page is on its way loading_ stays true, so row taps and the footer remain
    // blocked for the whole chain.
    if (!more) loading_ = false;
}

// Also reached from serviceFinished for a reply that is not XML. It drops the pages already
// loaded, not just the failed one, and leaves an empty list without a footer.
void SortViewController::serviceFailed(int) {
    mark("serviceFailed");
    hideFireWheel();
    alert("哎呀，网络好像有问题");
    removeFooter();
    clearRows();
    // Must follow clearRows: it copies rows_, now 0, into the count the table is given on reload.
    creatCells();
    mytableview_->reloadData();
    _reloading = false;
    loading_ = false;
}

// Rows

void SortViewController::creatCells() {
    mark("creatCells");
    // A row's cell (and its cover's download) is made when the list first asks for it
    // (cellForRowAtIndexPath): a list of a thousand books shows at the cost of the rows on screen.
    cells_.clear();
    // The table is told this count, not rows_, which changes as soon as a list is cleared or a
    // page arrives. The two agree again here, just before a reload.
    cellRows_ = rows_;
}

// Leaves cells_ and cellRows_ alone, so the old rows stay on screen until the next reply or
// failure calls creatCells.
void SortViewController::clearRows() {
    dataArr_.clear();
    rows_ = 0;
}

// Finds a row across the loaded pages by subtracting the sizes of those before it. With two pages
// of 40, row 45 skips the first and becomes row 5 of the second. A row past the end gives null.
std::shared_ptr<SortItem> SortViewController::book(size_t row) const {
    for (const SortItemList& page : dataArr_) {
        if (row < page.size()) return page[row];
        row -= page.size();
    }
    return nullptr;
}

std::shared_ptr<ui::TableViewCell> SortViewController::bookCell(const SortItem& book) {
    const auto grey = gfx::Color::rgb255(119, 119, 119);
    // The list keeps each row's cell and hands it back itself, so the cell is not offered for reuse:
    // the table would otherwise keep cells a reload lets go of for a reuse that never comes.
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    auto content = cell->contentView();
    mark("creatCells-111");
    auto cover = ui::make<UrlImageView>(gfx::Rect(7, 11, 55, 68));
    cover->setImageFromUrlWithUrl(false, book.imgUrl);
    content->addSubview(cover);
    content->addSubview(
        clearLabel({75, 8, 235, 25}, book.booName.value_or(""), gfx::Font::systemFont(15), kDark));
    mark("creatCells-222");
    bookstore::addStars(*content, 75, 35, book.renQi);
    content->addSubview(clearLabel({155, 27, 135, 25}, book.wordCount.value_or("(null)") + "字",
                                   gfx::Font::systemFont(12), grey, gfx::TextAlignment::Right));
    mark("creatCells-333");
    auto synopsis =
        clearLabel({75, 50, 223, 35}, book.bookDescribe.value_or(""), gfx::Font::systemFont(12), grey);
    // Zero means no limit on lines, so the synopsis wraps as far as its 35 high frame allows.
    synopsis->setNumberOfLines(0);
    content->addSubview(synopsis);
    content->addSubview(imageView({305, 39, 8, 15}, "arrow_.png"));
    mark("creatCells-444");
    // One less than the row height of 90 set in viewDidLoad; change the two together.
    bookstore::addRule(*content, 89);
    return cell;
}

// Rows share one height, so a single shape describes the section however many books it has.
std::optional<ui::TableViewSectionShape> SortViewController::uniformSectionShape(ui::TableView& tableView) {
    return ui::TableViewSectionShape{tableView.rowHeight(), 0, 0};
}

int SortViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(cellRows_);
}

std::shared_ptr<ui::TableViewCell> SortViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath& path) {
    // The negative test comes first because the cast would turn -1 into a huge row number.
    if (path.row < 0 || static_cast<size_t>(path.row) >= cellRows_) return ui::make<ui::TableViewCell>();
    auto& cell = cells_[static_cast<size_t>(path.row)];
    if (!cell) {
        const auto item = book(static_cast<size_t>(path.row));
        // A row without a book gets a blank cell. This can happen after clearRows, when an old row
        // that was never drawn scrolls into view. The blank is kept like other cells until
        // creatCells empties the cache.
        cell = item ? bookCell(*item) : ui::make<ui::TableViewCell>();
    }
    return cell;
}

void SortViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& path) {
    mark("didSelectRow");
    tableView.deselectRowAtIndexPathAnimated(path, true);
    // During a restart the visible rows are still the old ones while dataArr_ is already empty or
    // holds the new list, so a tap could find no book or a different one.
    if (loading_) return;
    const auto item = path.row < 0 ? nullptr : book(static_cast<size_t>(path.row));
    if (!item) {
        alert1("数据错误，请刷新数据..");
        return;
    }
    ScreenRegistry::push(
        navigationController().get(),
        screen::CoverPage{
            .bookId = item->bookId.value_or(""), .bookName = item->booName.value_or(""), .fromeWhere = "3"});
}

// Footer

void SortViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (_refreshHeaderView) _refreshHeaderView->egoRefreshScrollViewDidScroll(scrollView);
}

void SortViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool) {
    if (_refreshHeaderView) _refreshHeaderView->egoRefreshScrollViewDidEndDragging(scrollView);
}

void SortViewController::egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView&) {
    // Drops a pull made while a request is running; otherwise the page number would advance twice.
    if (loading_) return;
    _reloading = true;
    loading_ = true;
    ++currentPageIndex_;
    requestData();
}

std::optional<bool> SortViewController::egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView&) {
    // Both flags count: serviceFinished clears _reloading even when it has just asked for a
    // follow-up page, and loading_ covers that case.
    return _reloading || loading_;
}

std::optional<double> SortViewController::egoRefreshTableHeaderDataSourceLastUpdated(
    EGORefreshTableHeaderView&) {
    // The time of asking, as no time of the last reply is stored.
    return fnd::now();
}
