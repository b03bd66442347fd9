/*
 * Runs the shelf screen, where chose_ picks which of three lists the one table shows: 0 for
 * reading history, 1 for downloaded packages, 2 for followed books. History and packages come from
 * the local store at once; followed books are requested through subService and arrive in
 * serviceFinished. In each case the data is loaded first, then the cells are built, then the table
 * is reloaded, because its callbacks read those arrays directly. The choice is also kept in the
 * app delegate, from which viewWillAppear restores it. A second table, known by kDirTableTag,
 * shares the same callbacks.
 */
#include "shelf/MarkViewController.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "foundation/Clock.h"
#include "foundation/DateFormatter.h"
#include "foundation/Defaults.h"
#include "frame/AppServices.h"
#include "frame/BCTabBarController.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "reader/TurnPageViewController.h"
#include "service/PVService.h"
#include "service/SingletonState.h"
#include "shelf/MarkViewController+Support.h"
#include "store/data.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"
#include "util/CLMphud.h"
#include "util/Utils.h"

using namespace markview;

MarkViewController::MarkViewController() = default;

void MarkViewController::mark(const std::string& word) const {
    SingletonState::sharedStateInstance().setError_class(className() + "_" + word);
}

void MarkViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    setTitle("书架");
    creatNavItem();
    if (auto nav = navigationController())
        nav->navigationBar()->setBackgroundImageForBarMetrics(gfx::Image::named("navaHead_.png"),
                                                              ui::BarMetrics::Default);
    // creatView appends three buttons to segbuttonArray on each load of the view, so the arrays
    // are emptied first to keep out what an earlier view left behind.
    cells.clear();
    segbuttonArray.clear();
    markOutline_.clear();
    markPages_.clear();
    markCells.clear();
    bagArray.clear();
    bagCells.clear();
    editMarkArray.clear();

    view()->addSubview(makeImage({0, 0, 320, 568}, "mark_bg.png"));
    bool tall = ui::Screen::main().isTall();
    table = makePlainList({0, -156, 320, tall ? 658.0 : 570.0});
    std::weak_ptr<MarkViewController> weak = sharedAs<MarkViewController>();
    table->setBackgroundView(nullptr);
    // The table starts at y -156 and this blank header is 200 high, so the first section begins at
    // 44, right under the segment bar.
    table->setTableHeaderView(clearView({0, 0, 320, 200}));
    view()->addSubview(table);

    subService = std::make_shared<SubscribeService>();
    // The controller owns the service, so the service gets a weak pointer back; a strong one would
    // keep both alive for good.
    subService->setDelegate(weak);
    // Comes after the background and the table have been added, since later subviews lie on top
    // and the segment bar has to cover the table's upper part.
    creatView();
}

// Builds the three "nothing here" notices, the segment bar and the loading view. Only the bar is
// put on screen here; the others are kept in fields until a list turns out empty or a request
// starts.
void MarkViewController::creatView() {
    mark("creatView");
    const gfx::Color grey = gfx::Color::grayColor();

    nullView = clearView({50, 80, 204, 160});
    nullView->addSubview(makeImage({65, 45, 91, 79}, "nomark.png"));
    nullView->addSubview(makeLabel({10, 130, 204, 30}, "还没书签，快去看本书吧..", 15, grey, true));

    bag_nullView = clearView({50, 100, 204, 160});
    bag_nullView->addSubview(makeImage({65, 25, 91, 79}, "nobag.png"));
    bag_nullView->addSubview(makeLabel({10, 110, 204, 30}, "您还没下载过离线书包..", 15, grey, true));
    label2 =
        makeLabel({10, 150, 204, 30}, Utils::isMember() ? "" : "绑定账号即可扩大书包空间.", 15, grey, true);
    bag_nullView->addSubview(label2);

    subscribe_null_view = clearView({50, 100, 204, 160});
    subscribe_null_view->addSubview(makeImage({65, 25, 91, 79}, "subscribe_bg.png"));
    subscribe_null_view->addSubview(
        makeLabel({-10, 110, 250, 30}, "您还没有追更的书籍,快去订阅吧!", 15, grey, true));

    auto bar = ui::make<ui::View>(gfx::Rect(0, 0, 320, 44));
    bar->setBackgroundColor(gfx::Color::rgb255(177, 179, 176));
    bar->addSubview(makeImage({0, 0, 320, 7}, "bg_shandel.png"));
    // The marker sits at 53 + 100 * chose_, so segment 2 puts it at 253. A chose_ outside 0 to 2
    // falls back to the first segment's place.
    moveBgView = makeImage({53.0 + 100.0 * (chose_ >= 0 && chose_ <= 2 ? chose_ : 0), 34, 14, 10},
                           "coverSelected.png");
    bar->addSubview(moveBgView);
    const char* titles[] = {"阅读历史", "下载管理", "追更书籍"};
    std::weak_ptr<MarkViewController> weak = sharedAs<MarkViewController>();
    for (int tag = 0; tag < 3; ++tag) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({10.0 + 100.0 * tag, 0, 100, 44});
        button->setTag(tag);
        button->setTitleForState(titles[tag], ui::ControlState::Normal);
        button->titleLabel()->setFont(gfx::Font::systemFont(15));
        button->setTitleColorForState(kGreen, ui::ControlState::Normal);
        button->setBackgroundColor(gfx::Color::clear());
        // The controller holds these buttons in segbuttonArray, so a strong capture would make a
        // cycle and neither would be freed.
        button->addTarget(
            [weak, tag](ui::Control&) {
                if (auto self = weak.lock()) self->segmentAction(tag);
            },
            ui::ControlEvents::TouchUpInside);
        bar->addSubview(button);
        segbuttonArray.push_back(button);
    }
    view()->addSubview(bar);

    // The loading view the side panel shows while the book's package list is on its way.
    auto nav = navigationController();
    const bool barHidden = nav && nav->isNavigationBarHidden();
    const bool tall = ui::Screen::main().isTall();
    // A hidden navigation bar moves the view down by 50 and a tall screen by 44, which gives 140,
    // 184, 190 or 234.
    ifull = clearView({110, barHidden ? (tall ? 234.0 : 190.0) : (tall ? 184.0 : 140.0), 145, 40});
    ifull->setTag(124716);
    auto hud = ui::make<CLMphud>(gfx::Rect(0, 0, 100, 80));
    hud->setAlpha(1);
    hud->addSubview(makeLabel({0, 45, 100, 20}, "加载中...", 16, gfx::Color::whiteColor(), true));
    auto wheel = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    wheel->setCenter({50, 25});
    wheel->startAnimating();
    hud->addSubview(wheel);
    ifull->addSubview(hud);
}

// Reloads the chosen list on every appearance, so that changes made on other screens show up.
// chose_, the delegate's value and the marker agree again once changeStatus has run.
void MarkViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    SingletonState::sharedStateInstance().setError_class("viewWillAppear1111");
    countPV("param_tch_ios1_02");
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setBackgroundImageForBarMetrics(gfx::Image::named("navaHead_.png"),
                                                              ui::BarMetrics::Default);
    }
    auto delegate = app();
    // The delegate's value replaces chose_, so another part of the app can decide which segment
    // opens. Without a delegate the history is shown, and a value other than 0 or 1 leads to the
    // followed books.
    long long appChose = delegate ? delegate->chose() : 0;
    if (appChose == 1) {
        chose_ = 1;
        countPV("param_tch_ios2_23");
        loadPackages();
    } else if (appChose == 0) {
        chose_ = 0;
        countPV("param_tch_ios2_22");
        loadHistory("MarkViewController");
        setClearFooter();
    } else {
        chose_ = 2;
        // Followed books are delivered through serviceFinished, so the list is hidden before the
        // request goes out.
        table->setHidden(true);
        subService->getAllSubscribeBooks();
    }
    SingletonState::sharedStateInstance().setError_class("viewWillAppear2222");
    changeStatus();
    table->reloadData();
    bagEdit = false;
}

void MarkViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    ui::Application::shared().setStatusBarHidden(false);
    SingletonState::sharedStateInstance().setError_class(className());
    ++wu_nai;
    // The first appearance leaves the tab bar as it is; from the second on it is shown again,
    // since a page opened from here may have hidden it.
    if (wu_nai > 1) {
        setTabBarHiddenAnimated(false, false);
    }
    if (auto nav = navigationController()) {
        nav->setNavigationBarHiddenAnimated(false, false);
        nav->navigationBar()->setFrame({0, 20, 320, 44});
    }
}

void MarkViewController::viewWillDisappear(bool animated) {
    BaseViewControllerViewController::viewWillDisappear(animated);
    bagEdit = false;
}

void MarkViewController::viewDidUnload() {
    BaseViewControllerViewController::viewDidUnload();
    dataArray_.clear();
    nullView.reset();
}

void MarkViewController::loadHistory(const std::string& fromFunc) {
    // The history is not held whole: only its outline now, its rows as the list shows them.
    dataArray_.clear();
    // Has to come first: the hint picture, the edit button and the cells all depend on the
    // markOutline_ it leaves. An empty outline removes the edit button, as there is nothing to
    // delete.
    creatMarkArray(fromFunc);
    if (!markOutline_.empty()) showLeader("markLeader", "leander1_4.png", "leander1_5.png");
    if (!markOutline_.empty())
        creatNavItem();
    else
        navigationItem()->setRightBarButtonItem(nullptr);
    creatMarkCells();
}

// Rows go from the store into dataArray_, from there into bagArray, and then into bagCells. The
// order matters because the table takes its section count from bagArray and its rows from
// bagCells.
void MarkViewController::loadPackages() {
    setPackageFooter();
    data store;
    dataArray_.clear();
    for (auto& row : store.getAllFromBookBag()) dataArray_.push_back(row);
    creatBagArray();
    if (!dataArray_.empty())
        creatNavItem();
    else
        navigationItem()->setRightBarButtonItem(nullptr);
    if (!dataArray_.empty()) showLeader("bagLeader", "leander2_4.png", "leander2_5.png");
    creatBagCells();
}

void MarkViewController::setClearFooter() {
    table->setTableFooterView(clearView({0, 0, 320, 50}));
}

void MarkViewController::setPackageFooter() {
    bool member = Utils::isMember();
    auto footer = clearView({0, 0, 320, member ? 50.0 : 90.0});
    footer->addSubview(makeLabel({0, 10, 320, 30}, member ? "" : "绑定账号即可扩大书包空间.", 15,
                                 gfx::Color::grayColor(), true));
    table->setTableFooterView(footer);
}

// Lays a full-screen hint picture over the whole window, once per key. The key is set to "1" in
// the defaults only after the button has been added, so a call that finds no window leaves the
// hint to be shown another time.
void MarkViewController::showLeader(const std::string& key, const std::string& image,
                                    const std::string& tallImage) {
    auto& defaults = fnd::Defaults::standard();
    if (defaults.stringForKey(key).value_or("") == "1") return;
    auto delegate = app();
    auto window = delegate ? delegate->window() : nullptr;
    if (!window) return;
    bool tall = ui::Screen::main().isTall();
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({0, 0, 320, tall ? 568.0 : 480.0});
    button->setBackgroundImageForState(gfx::Image::named(tall ? tallImage : image), ui::ControlState::Normal);
    button->setTag(kLeaderTag);
    std::weak_ptr<MarkViewController> weak = sharedAs<MarkViewController>();
    button->addTarget(weak.lock(), &MarkViewController::cancleMarkLeader, ui::ControlEvents::TouchUpInside);
    window->addSubview(button);
    defaults.setString(key, "1");
}

void MarkViewController::cancleMarkLeader() {
    auto delegate = app();
    auto window = delegate ? delegate->window() : nullptr;
    if (!window) return;
    // No field keeps the hint button, so it is found again by its tag. One call removes one view
    // with that tag.
    if (auto leader = window->viewWithTag(kLeaderTag)) leader->removeFromSuperview();
}

// The null tests are needed: the notices do not exist before creatView has run, and viewDidUnload
// drops nullView again.
void MarkViewController::removeNullViews() {
    if (nullView) nullView->removeFromSuperview();
    if (bag_nullView) bag_nullView->removeFromSuperview();
    if (subscribe_null_view) subscribe_null_view->removeFromSuperview();
}

// Compares each button's tag with chose_, so chose_ must already hold the new segment when this is
// called.
void MarkViewController::setTitleColours() {
    for (auto& button : segbuttonArray) {
        button->setTitleColorForState(button->tag() == chose_ ? kGreen : gfx::Color::whiteColor(),
                                      ui::ControlState::Normal);
        button->titleLabel()->setFont(gfx::Font::systemFont(15));
    }
}

// Callers pass 53, 153 or 253, the same places that changeStatus works out as 53 + 100 * chose_; a
// change to the spacing has to be made in both and in creatView.
void MarkViewController::slideMarker(double x) {
    ui::View::animateWithDuration(0.1, [this, x] {
        auto frame = moveBgView->frame();
        frame.origin.x = x;
        moveBgView->setFrame(frame);
    });
}

// Puts the marker in place without animation, for a screen that is just appearing; a tap on a
// segment uses slideMarker instead.
void MarkViewController::changeStatus() {
    SingletonState::sharedStateInstance().setError_class("changeStatus");
    auto frame = moveBgView->frame();
    frame.origin.x = 53.0 + 100.0 * chose_;
    moveBgView->setFrame(frame);
    setTitleColours();
}

// Switches the list after a tap. The chosen segment is written to both chose_ and the delegate,
// since viewWillAppear reads the delegate and would otherwise go back to the old list. Tapping the
// current segment loads it again.
void MarkViewController::segmentAction(int tag) {
    SingletonState::sharedStateInstance().setError_class("MarkViewController_segmentAction");
    hideFireWheel();
    // Edit mode is ended while chose_ still names the old segment, because the editing callbacks
    // decide by chose_ what to do.
    table->setEditingAnimated(false, false);
    bagEdit = false;
    auto delegate = app();
    if (tag == 2) {
        table->setHidden(true);
        if (nullView) nullView->removeFromSuperview();
        if (bag_nullView) bag_nullView->removeFromSuperview();
        // The edit button goes away until the answer is in; serviceFinished puts it back if there
        // are followed books. That is also where the table is reloaded, which is why this branch
        // does not do it.
        navigationItem()->setRightBarButtonItem(nullptr);
        slideMarker(253);
        chose_ = 2;
        if (delegate) delegate->setChose(2);
        subService->getAllSubscribeBooks();
        setTitleColours();
        setClearFooter();
    } else if (tag == 1) {
        countPV("param_tch_ios2_23");
        slideMarker(153);
        chose_ = 1;
        if (delegate) delegate->setChose(1);
        setTitleColours();
        loadPackages();
        table->reloadData();
    } else if (tag == 0) {
        countPV("param_tch_ios2_22");
        slideMarker(53);
        chose_ = 0;
        if (delegate) delegate->setChose(0);
        setTitleColours();
        setClearFooter();
        loadHistory("MarkViewController_segmentAction");
        table->reloadData();
    }
}

// One maker serves both states of the bar button: begin decides whether a tap calls editBegin or
// editEnd. The weak capture matters because the navigation item holds the button and the
// controller in turn reaches the item.
std::shared_ptr<ui::Button> MarkViewController::makeBarButton(const std::string& image,
                                                              const std::string& title, bool begin) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({5, 4.5, 45, 30});
    button->setBackgroundImageForState(gfx::Image::named(image), ui::ControlState::Normal);
    button->setTitleForState(title, ui::ControlState::Normal);
    button->setTitleColorForState(gfx::Color::whiteColor(), ui::ControlState::Normal);
    button->titleLabel()->setFont(gfx::Font::systemFont(15));
    std::weak_ptr<MarkViewController> weak = sharedAs<MarkViewController>();
    button->addTarget(
        [weak, begin](ui::Control&) {
            auto self = weak.lock();
            if (!self) return;
            if (begin)
                self->editBegin();
            else
                self->editEnd();
        },
        ui::ControlEvents::TouchUpInside);
    return button;
}

void MarkViewController::creatNavItem() {
    navigationItem()->setRightBarButtonItem(
        std::make_shared<ui::BarButtonItem>(makeBarButton("edit_bg.png", "编辑", true)));
}

// Swaps the edit button for the finish button, then takes one of two ways. Packages do not use the
// table's edit mode, as canEditRowAtIndexPath refuses it; their cells are built anew with bagEdit
// set. The other two lists shrink their row views and switch the table itself into edit mode.
void MarkViewController::editBegin() {
    navigationItem()->setRightBarButtonItem(
        std::make_shared<ui::BarButtonItem>(makeBarButton("finish_bg.png", "完成", false)));
    if (chose_ == 1) {
        // Set before creatBagCells, so that the flag already holds when the new cells are built.
        bagEdit = true;
        creatBagCells();
        table->reloadData();
        return;
    }
    // History rows are made as the list shows them, so this flag keeps the narrow state beyond the
    // views changed in the loop below.
    if (chose_ == 0) markRowsNarrowed_ = true;
    for (auto& view : editMarkArray) {
        if (chose_ == 0 && view->tag() == kNarrowedTag)
            view->setHidden(true);
        else if (chose_ == 0)
            view->setFrame({15, 0, 250, 35});
        else
            view->setFrame({10, 5, 260, 50});
    }
    table->setEditingAnimated(true, true);
}

// Undoes editBegin step by step. The frames here are the full-width ones, so a new row layout must
// be carried into both methods.
void MarkViewController::editEnd() {
    creatNavItem();
    if (chose_ == 1) {
        bagEdit = false;
        creatBagCells();
        table->reloadData();
        return;
    }
    markRowsNarrowed_ = false;
    for (auto& view : editMarkArray) {
        if (chose_ == 0 && view->tag() == kNarrowedTag)
            view->setHidden(false);
        else if (chose_ == 0)
            view->setFrame({15, 0, 290, 35});
        else
            view->setFrame({10, 5, 300, 50});
    }
    table->setEditingAnimated(false, true);
}

// Gives an empty string when the store has no path.
std::string MarkViewController::getDocumentPath() const {
    data store;
    return store.getDocumentPath().value_or("");
}

int MarkViewController::numberOfSectionsInTableView(ui::TableView& tableView) {
    // This controller answers for two tables, so the panel's tag is tested before chose_, which
    // says nothing about the panel.
    if (tableView.tag() == kDirTableTag) return 1;
    if (chose_ == 0) return static_cast<int>(markOutline_.size());
    if (chose_ == 1) return static_cast<int>(bagArray.size());
    return 1;
}

int MarkViewController::numberOfRowsInSection(ui::TableView& tableView, int section) {
    if (tableView.tag() == kDirTableTag)
        return static_cast<int>(witch == 0 ? dirCells.size() : downLoadCells.size());
    if (chose_ == 2) return static_cast<int>(cells.size());
    if (chose_ == 0) return historyRowCount(section);
    // Sections are counted from bagArray but rows from bagCells, so a section that has no cells
    // yet reports 0 rows instead of reading past the end.
    if (section < 0 || section >= static_cast<int>(bagCells.size())) return 0;
    return static_cast<int>(bagCells[section].size());
}

// Followed books, packages and the panel hand out cells built beforehand, while the history gets
// its cell through historyCell. An index outside the arrays gives a blank cell, so the table
// receives one even if its counts are out of date.
std::shared_ptr<ui::TableViewCell> MarkViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                             const ui::IndexPath& indexPath) {
    if (tableView.tag() == kDirTableTag) {
        const auto& rows = witch == 0 ? dirCells : downLoadCells;
        if (indexPath.row >= 0 && indexPath.row < static_cast<int>(rows.size())) return rows[indexPath.row];
        return ui::make<ui::TableViewCell>();
    }
    if (chose_ == 2) {
        mark("cellForRowAtIndexPath");
        if (indexPath.row >= 0 && indexPath.row < static_cast<int>(cells.size())) return cells[indexPath.row];
        return ui::make<ui::TableViewCell>();
    }
    if (chose_ == 0) return historyCell(indexPath);
    if (indexPath.section >= 0 && indexPath.section < static_cast<int>(bagCells.size())) {
        const auto& rows = bagCells[indexPath.section];
        if (indexPath.row >= 0 && indexPath.row < static_cast<int>(rows.size())) return rows[indexPath.row];
    }
    return ui::make<ui::TableViewCell>();
}

bool MarkViewController::canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath&) {
    // Packages have their own editing through bagEdit and rebuilt cells, so the table's edit mode
    // stays off for them and for the panel.
    return chose_ != 1 && tableView.tag() != kDirTableTag;
}

// Every list of the shelf has rows of one height and headers of one height in each of its segments,
// so a history of thousands of books is laid out without asking each of them.
std::optional<ui::TableViewSectionShape> MarkViewController::uniformSectionShape(ui::TableView& tableView) {
    // The first number is the row height and the second the header height, which the two height
    // callbacks below read back.
    if (tableView.tag() == kDirTableTag) return ui::TableViewSectionShape{40, 0, 0};
    if (chose_ == 2) return ui::TableViewSectionShape{60, 0, 0};
    return ui::TableViewSectionShape{40, 55, 0};
}

std::optional<double> MarkViewController::heightForRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath&) {
    // The dereference holds because uniformSectionShape returns a shape on each of its paths. A
    // path added there that returns nothing would break this method and heightForHeaderInSection.
    // Sharing the one source also keeps the quick layout and the per-row answers equal.
    return uniformSectionShape(tableView)->rowHeight;
}

// Two half-point lines touch, the dark one from 48 to 48.5 and the light one from 48.5 to 49,
// which looks like a groove.
void MarkViewController::addHeaderRule(ui::View& header) {
    auto dark = ui::make<ui::View>(gfx::Rect(20, 48, 280, 0.5));
    dark->setBackgroundColor(gfx::Color::rgb255(175, 177, 174));
    header.addSubview(dark);
    auto light = ui::make<ui::View>(gfx::Rect(20, 48.5, 280, 0.5));
    light->setBackgroundColor(gfx::Color::rgb255(228, 230, 227));
    header.addSubview(light);
}

std::optional<double> MarkViewController::heightForHeaderInSection(ui::TableView& tableView, int) {
    return uniformSectionShape(tableView)->headerHeight;
}

std::shared_ptr<ui::View> MarkViewController::viewForHeaderInSection(ui::TableView& tableView, int section) {
    if (tableView.tag() == kDirTableTag) return nullptr;
    if (chose_ == 1) return packageHeader(section);
    if (chose_ != 0) return nullptr;
    // No group for this section means no header view, for instance when the section number is out
    // of step with the outline.
    auto group = historyGroup(section);
    if (!group) return nullptr;
    auto header = clearView({0, 0, 320, 55});
    header->addSubview(makeImage({10, 10, 300, 45}, "cell_head_bg.png"));
    header->addSubview(makeLabel({25, 15, 200, 30}, group->bookName, 16, gfx::Color::rgb255(56, 56, 56)));
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({220, 12, 70, 40});
    button->setTitleForState("继续阅读", ui::ControlState::Normal);
    button->titleLabel()->setFont(gfx::Font::systemFont(15));
    button->setTitleColorForState(kGreen, ui::ControlState::Normal);
    // The tag carries the section number to the tap handler, which passes it to readAction.
    // Numbers shift when a book disappears, so the table has to be reloaded after each deletion,
    // as commitEditingStyleForRowAtIndexPath does.
    button->setTag(section);
    std::weak_ptr<MarkViewController> weak = sharedAs<MarkViewController>();
    button->addTarget(
        [weak](ui::Control& control) {
            if (auto self = weak.lock()) self->readAction(control.tag());
        },
        ui::ControlEvents::TouchUpInside);
    header->addSubview(button);
    header->addSubview(makeImage({290, 27, 9, 9}, "arrow.png"));
    addHeaderRule(*header);
    return header;
}

void MarkViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (tableView.tag() == kDirTableTag) {
        // The panel's rows read their own touches (UICustomTableViewCell).
        tableView.deselectRowAtIndexPathAnimated(indexPath, false);
        return;
    }
    if (chose_ == 0) {
        auto row = historyRow(indexPath);
        if (row) {
            if (row->type == 2) countPV("param_tch_ios1_16");
            openHistoryRow(*row);
        }
    } else if (chose_ == 2) {
        // The row number is used directly on dataArray_, while the visible cells come from cells,
        // so both must keep the same order. An object that is not an Item opens nothing.
        if (indexPath.row >= 0 && indexPath.row < static_cast<int>(dataArray_.size())) {
            // A followed book: the page marks its updates as seen.
            if (auto item = std::dynamic_pointer_cast<Item>(dataArray_[indexPath.row]))
                ScreenRegistry::push(
                    navigationController().get(),
                    screen::CoverPage{.bookId = item->itemId().value_or(""), .markUpdatesSeen = true});
        }
    }
    tableView.deselectRowAtIndexPathAnimated(indexPath, false);
}

// Goes by tag, so views without either tag keep their size and visibility. It adjusts one history
// row, where editBegin and editEnd go through editMarkArray.
void MarkViewController::setRowViews(ui::TableViewCell& cell, bool narrow) {
    for (auto& view : cell.contentView()->subviews()) {
        if (view->tag() == kNarrowedTag) view->setHidden(narrow);
        if (view->tag() == kRowBackgroundTag) view->setFrame({15, 0, narrow ? 240.0 : 290.0, 35});
    }
}

// Besides giving the style, this changes the screen: when asked during edit mode it puts up the
// finish button and narrows the history row. A swipe on a row outside edit mode just gets Delete.
ui::TableViewCellEditingStyle MarkViewController::editingStyleForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (chose_ == 1) return ui::TableViewCellEditingStyle::None;
    if (tableView.isEditing()) {
        // Remembers that the finish button is showing, so that commitEditingStyleForRowAtIndexPath
        // knows to bring the edit button back.
        isdone = true;
        navigationItem()->setRightBarButtonItem(
            std::make_shared<ui::BarButtonItem>(makeBarButton("finish_bg.png", "完成", false)));
        if (chose_ == 0) {
            if (auto cell = cellForRowAtIndexPath(tableView, indexPath)) setRowViews(*cell, true);
        }
    }
    return ui::TableViewCellEditingStyle::Delete;
}

std::string MarkViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&,
                                                                                  const ui::IndexPath&) {
    return chose_ == 1 ? "" : "删除";
}

void MarkViewController::willBeginEditingRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    isediting = true;
}

// Restores the edit button and the row's full width when a row leaves editing. Packages are left
// out, as their button and cells are handled by editBegin and editEnd.
void MarkViewController::didEndEditingRowAtIndexPath(ui::TableView& tableView,
                                                     const ui::IndexPath& indexPath) {
    if (chose_ == 1) return;
    creatNavItem();
    isdone = false;
    bagEdit = false;
    if (chose_ == 0) {
        if (auto cell = cellForRowAtIndexPath(tableView, indexPath)) setRowViews(*cell, false);
    }
}

// The two editable lists delete differently. A history entry is removed from the local store and
// the list is rebuilt at once; a followed book is removed by a request, and its row stays until
// serviceFinished gets the answer.
void MarkViewController::commitEditingStyleForRowAtIndexPath(ui::TableView&, ui::TableViewCellEditingStyle,
                                                             const ui::IndexPath& indexPath) {
    if (chose_ == 1) return;
    if (isdone) {
        creatNavItem();
        isdone = false;
    }
    mark("commitEditingStyle");
    if (chose_ == 0) {
        countPV("param_tch_ios2_24");
        auto row = historyRow(indexPath);
        if (!row) return;
        {
            data store;
            // The entry is named by book id and type rather than by its place in the list. The
            // surrounding block ends the store object's life before the history is built again.
            store.deleteBookmarkOfBookidAndTypeFromFunc(row->bookid, row->type, "MarkViewController");
        }
        // Outline, cells and table are renewed in this order, since the table counts its sections
        // from markOutline_ during the reload.
        creatMarkArray();
        creatMarkCells();
        table->reloadData();
        return;
    }
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(dataArray_.size())) return;
    auto item = std::dynamic_pointer_cast<Item>(dataArray_[indexPath.row]);
    if (!item) return;
    // Both ids are kept in fields because the answer comes later: delid finds the row to drop, and
    // bookid names the book whose stored subscription is changed.
    delid = item->bagid().value_or("");
    bookid = item->itemId().value_or("");
    subService->delSubscribeWithBookId(delid);
}

// Requests for the followed books show the general wheel; in the other segments the loading view
// goes on the side panel, if there is one.
void MarkViewController::serviceStarted(int) {
    if (chose_ == 2)
        showFireWheel();
    else if (DirView && ifull)
        DirView->addSubview(ifull);
}

void MarkViewController::serviceFailed(int) {
    // Both kinds of loading sign are taken down, because the segment may have changed since the
    // request started. The rows already loaded stay as they are.
    if (ifull) ifull->removeFromSuperview();
    hideFireWheel();
    alert("哎呀，网络好像有问题");
}

void MarkViewController::serviceFinished(int handle) {
    if (ifull) ifull->removeFromSuperview();
    hideFireWheel();
    // Handled before the look at chose_, since this answer belongs to the side panel and must not
    // disturb the main list.
    if (handle == 20) {
        creatDownloadCell();
        if (dirTable_) dirTable_->reloadData();
        return;
    }
    // The user may have moved to another segment while the request was running. dataArray_ is
    // shared by the lists, so going on would put followed books in place of the package rows.
    if (chose_ != 2) return;
    if (subService->which() == SubscribeService::kList) {
        dataArray_.assign(subService->dataArray().begin(), subService->dataArray().end());
        if (!dataArray_.empty())
            creatNavItem();
        else
            navigationItem()->setRightBarButtonItem(nullptr);
        // The number of updated books goes to three places that have to agree: the badge on tab 2,
        // the app icon, and the defaults, where it is kept as text.
        int updated = subService->updater_number();
        if (auto shell = SingletonState::sharedStateInstance().rootTabBarController())
            shell->setBadgeNumberWithIndex(updated, 2);
        ui::Application::shared().setApplicationIconBadgeNumber(updated);
        fnd::Defaults::standard().setString("updater_number", std::to_string(updated));
    } else if (subService->which() == SubscribeService::kDel) {
        if (subService->delResult().value_or("") == "1") {
            // The row is dropped only after the service has answered "1". Matching is by bagid,
            // and objects that are not an Item are kept.
            std::erase_if(dataArray_, [&](const std::shared_ptr<fnd::Object>& object) {
                auto item = std::dynamic_pointer_cast<Item>(object);
                return item && item->bagid().value_or("") == delid;
            });
            auto userid = fnd::Defaults::standard().stringForKey("userid");
            // A missing or empty userid is replaced by "8000000", so the store call below has a
            // user id either way.
            std::string user = userid && !userid->empty() ? *userid : "8000000";
            data store;
            store.setBookIdUserIdWithSubscriptionId(bookid, user, std::string("0"));
        } else {
            auto alertView =
                ui::make<ui::AlertView>("温馨提示", "删除失败", std::weak_ptr<ui::AlertViewDelegate>(),
                                        "确定", std::vector<std::string>{});
            alertView->show();
        }
    }
    // Runs after a list answer and after a deletion, failed or not. The cells are rebuilt from
    // dataArray_ before the reload, so that a tapped row number still points at the right book.
    creatCells();
    table->reloadData();
    setClearFooter();
}
