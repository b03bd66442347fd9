/*
 * Shows a book's packages as prebuilt two-column cells and runs downloads from them. viewDidLoad
 * asks for page 1, and serviceFinished rebuilds the cells from the service's array and sets the
 * pull-up footer. A tap enters download, where the store's status for the package picks a question
 * or the quota panel; a confirmed question writes the package to the store and then starts
 * FileDownload2. The download callbacks rebuild the cells, so the badges follow the store. A
 * package's index travels as the tag of its button and then of the alert.
 */
#include "shelf/DownloadDirectoryViewController.h"

#include "device/Device.h"
#include "foundation/DateFormatter.h"
#include "foundation/Log.h"
#include "foundation/TextValue.h"
#include "frame/AppServices.h"
#include "frame/BCTabBarController.h"
#include "service/PVService.h"
#include "service/SingletonState.h"
#include "shelf/FileDownload2.h"
#include "store/data.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace {

void count(const char* key) {
    PVService::sharedPVService()->setPV(key);
}

// The background is clear so that whatever lies beneath shows through; a caller wanting a filled
// label sets the colour afterwards, as the badge in addPackage does.
std::shared_ptr<ui::Label> plainLabel(const gfx::Rect& frame, const std::string& text, double size,
                                      gfx::Color color, gfx::TextAlignment alignment) {
    auto label = ui::make<ui::Label>(frame);
    label->setText(text);
    label->setFont(gfx::Font::systemFont(size));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

// An empty title leaves the button with its image alone. The action is moved into the button and
// lives as long as it does, so it must not hold the controller strongly.
std::shared_ptr<ui::Button> barButton(const gfx::Rect& frame, const char* normal, const char* selected,
                                      const std::string& title, std::function<void()> action) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundImageForState(gfx::Image::named(normal), ui::ControlState::Normal);
    button->setBackgroundImageForState(gfx::Image::named(selected), ui::ControlState::Selected);
    if (!title.empty()) button->setTitleForState(title, ui::ControlState::Normal);
    button->setTitleColorForState(gfx::Color::grayColor(), ui::ControlState::Normal);
    button->titleLabel()->setFont(gfx::Font::systemFont(15));
    button->addTarget([action = std::move(action)](ui::Control&) { action(); },
                      ui::ControlEvents::TouchUpInside);
    return button;
}

std::shared_ptr<ui::Button> panelButton(const gfx::Rect& frame, const std::string& title,
                                        std::function<void()> action) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundImageForState(gfx::Image::named("changeUser.png"), ui::ControlState::Normal);
    button->setTitleForState(title, ui::ControlState::Normal);
    button->setTitleColorForState(gfx::Color::whiteColor(), ui::ControlState::Normal);
    button->titleLabel()->setFont(gfx::Font::systemFont(17));
    button->addTarget([action = std::move(action)](ui::Control&) { action(); },
                      ui::ControlEvents::TouchUpInside);
    return button;
}

}  // namespace

DownloadDirectoryViewController::DownloadDirectoryViewController() = default;

// Turns a button or alert tag back into its package. The result is null when there is no service
// or the index lies outside the current list, which can have changed since the tag was set, so
// callers test it.
std::shared_ptr<Item> DownloadDirectoryViewController::packageAt(int index) const {
    if (!service_ || index < 0 || index >= static_cast<int>(service_->array().size())) return nullptr;
    return service_->array()[index];
}

void DownloadDirectoryViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    std::weak_ptr<DownloadDirectoryViewController> weak = sharedAs<DownloadDirectoryViewController>();
    // Makes a button action out of a member function. It captures the controller weakly, because
    // the controller owns the views that own the buttons and a strong capture would close a cycle;
    // a tap after the controller is gone does nothing.
    auto later = [weak](void (DownloadDirectoryViewController::*action)()) {
        return [weak, action] {
            if (auto self = weak.lock()) ((*self).*action)();
        };
    };

    // The bar image per metrics exists from iOS 5 on; a version such as "4.3" reads as 4.3 and
    // skips it.
    if (fnd::floatValue(dev::Device::current().systemVersion()) >= 5) {
        if (auto nav = navigationController())
            nav->navigationBar()->setBackgroundImageForBarMetrics(gfx::Image::named("topBgAndCover.png"));
    }
    navigationItem()->setTitleView(
        plainLabel({0, 0, 190, 40}, title(), 20, gfx::Color::whiteColor(), gfx::TextAlignment::Center));

    pageindex_ = 1;
    auto back = barButton({10, 4.5, 26, 25}, "back_2.3.png", "back_2.3.png", "",
                          later(&DownloadDirectoryViewController::backAction));
    back->setAccessibilityLabel("back");
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(back));
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(
        barButton({5, 4.5, 45, 30}, "topButtonBg.png", "topButtonSelectedBg.png", "书包",
                  later(&DownloadDirectoryViewController::goToBag))));

    cells_.clear();
    view()->setBackgroundColor(gfx::Color::rgb255(244, 244, 244));
    // A tall screen gains 88 points here (518 against 430), the same step the quota panel uses for
    // its positions.
    table_ = makePlainList({0, 5, 320, tall() ? 518.0 : 430.0});
    // On a first load service_ is still unset, so this leaves no cells and the table starts empty
    // until the reply arrives.
    creatCells();
    view()->addSubview(table_);

    service_ = std::make_shared<DownLoadDirectoryService>();
    // The delegate is set before the request goes out, so no callback of it is missed.
    service_->setDelegate(weak);
    service_->getDirectoryPage(bookId_, "1");
}

// Undoes viewDidLoad, which builds all three again. A download can still report after this, so its
// callbacks test table_ and creatCells tests service_.
void DownloadDirectoryViewController::viewDidUnload() {
    service_.reset();
    cells_.clear();
    table_.reset();
    BaseViewControllerViewController::viewDidUnload();
}

void DownloadDirectoryViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    SingletonState::sharedStateInstance().setError_class(className());
}

void DownloadDirectoryViewController::backAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Needs service_ set and index within its array, which the loop in creatCells ensures. The right
// half is the left one moved by 150: the button covers 15 to 155 on the left and 165 to 305 on the
// right.
void DownloadDirectoryViewController::addPackage(ui::TableViewCell& cell, int index, bool right) {
    auto item = service_->array()[index];
    data store;
    // The status read here fixes the look of the cell until the next creatCells: 0 is downloading,
    // 1 is downloaded, and every other value leaves the button open to taps.
    int status = store.isLoadOfBookidBagid(bookId_, item->itemId());
    double dx = right ? 150 : 0;
    auto content = cell.contentView();

    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({15 + dx, 5, 140, 40});
    button->setBackgroundColor(gfx::Color::clear());
    button->setBackgroundImageForState(gfx::Image::named("directoryBg.png"), ui::ControlState::Normal);
    button->setTag(index);
    if (status == 0 || status == 1) {
        button->setEnabled(false);
    } else {
        button->setBackgroundImageForState(gfx::Image::named("directoryBgSelected.png"),
                                           ui::ControlState::Selected);
        // Weak for the same reason as in viewDidLoad: the controller keeps the cell, and the cell
        // keeps this button.
        std::weak_ptr<DownloadDirectoryViewController> weak = sharedAs<DownloadDirectoryViewController>();
        button->addTarget(
            [weak](ui::Control& sender) {
                if (auto self = weak.lock()) self->download(sender);
            },
            ui::ControlEvents::TouchUpInside);
    }
    // Later subviews lie above earlier ones, so the button with its background image goes in
    // first, then the label, then the badge.
    content->addSubview(button);
    content->addSubview(plainLabel({20 + dx, 5, 140, 40}, item->itemTitle().value_or(""), 16,
                                   gfx::Color::blackColor(), gfx::TextAlignment::Left));
    if (status == 0 || status == 1) {
        // The badge ends flush with the button's right edge: 125 + 30 equals 15 + 140.
        auto badge = plainLabel({125 + dx, 5, 30, 15}, status == 0 ? "下载中" : "已下载", 8,
                                gfx::Color::whiteColor(), gfx::TextAlignment::Center);
        badge->setBackgroundColor(status == 0 ? gfx::Color::rgb255(118, 200, 1)
                                              : gfx::Color::rgb255(145, 143, 144));
        content->addSubview(badge);
    }
}

void DownloadDirectoryViewController::creatCells() {
    cells_.clear();
    if (!service_) return;
    const int total = static_cast<int>(service_->array().size());
    // i is the left package of each row. Five packages give i = 0, 2 and 4, so three cells, the
    // last one with its right half empty.
    for (int i = 0; i < total; i += 2) {
        auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell1");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        addPackage(*cell, i, false);
        if (i + 1 < total) addPackage(*cell, i + 1, true);
        cells_.push_back(cell);
    }
}

int DownloadDirectoryViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(cells_.size());
}

// Hands out the prebuilt cells without the table's reuse queue, so row n is cells_[n]. A row
// beyond them gets a blank cell instead of an invalid access.
std::shared_ptr<ui::TableViewCell> DownloadDirectoryViewController::cellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(cells_.size()))
        return ui::make<ui::TableViewCell>();
    return cells_[indexPath.row];
}

std::optional<double> DownloadDirectoryViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                               const ui::IndexPath&) {
    return 45;
}

// The footer sees a pull only through the table's scrolling, so this call and the one at the end
// of a drag are both passed on to it.
void DownloadDirectoryViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (_refreshHeaderView) _refreshHeaderView->egoRefreshScrollViewDidScroll(scrollView);
}

void DownloadDirectoryViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView,
                                                                             bool) {
    if (_refreshHeaderView) _refreshHeaderView->egoRefreshScrollViewDidEndDragging(scrollView);
}

void DownloadDirectoryViewController::serviceStarted(int) {
    showFireWheel();
}

void DownloadDirectoryViewController::serviceFailed(int) {
    hideFireWheel();
    alert("哎呀，网络好像有问题");
}

void DownloadDirectoryViewController::serviceFinished(int) {
    hideFireWheel();
    // The cells come first, as reloadData makes the table ask for its row count and rows, which
    // are answered from cells_.
    creatCells();
    table_->reloadData();
    long long pages = fnd::intValue(service_->totalCount().value_or("")) / 600 + 1;
    if (fnd::intValue(service_->pageIndex().value_or("")) < pages) {
        // A footer of height 0 is the placeholder left by the other branch, so a real one replaces
        // it. A footer already 70 high is kept, and with it its state.
        if (!_refreshHeaderView || _refreshHeaderView->frame().height() == 0) {
            _refreshHeaderView = ui::make<EGORefreshTableHeaderView>(gfx::Rect(0, 0, 320, 70));
            _refreshHeaderView->setDelegate(sharedAs<DownloadDirectoryViewController>());
        }
        table_->setTableFooterView(_refreshHeaderView);
        _refreshHeaderView->refreshLastUpdatedDate();
    } else {
        // With no further page the footer is swapped for one of height 0, which leaves nothing to
        // pull and which the height test above recognises later.
        _refreshHeaderView = ui::make<EGORefreshTableHeaderView>(gfx::Rect(0, 0, 320, 0));
        table_->setTableFooterView(_refreshHeaderView);
        _refreshHeaderView->removeFromSuperview();
    }
    doneLoadingTableViewData();
}

void DownloadDirectoryViewController::doneLoadingTableViewData() {
    // Cleared before the footer is told, so that it gets false if it asks
    // egoRefreshTableHeaderDataSourceIsLoading in turn.
    _reloading = false;
    if (_refreshHeaderView) _refreshHeaderView->egoRefreshScrollViewDataSourceDidFinishedLoading(*table_);
}

void DownloadDirectoryViewController::egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView&) {
    _reloading = true;
    // Raised before the request because pageindex_ names the page last asked for: viewDidLoad
    // leaves 1, so the first pull asks for "2".
    pageindex_ += 1;
    service_->getDirectoryPage(bookId_, std::to_string(pageindex_));
}

std::optional<bool> DownloadDirectoryViewController::egoRefreshTableHeaderDataSourceIsLoading(
    EGORefreshTableHeaderView&) {
    return _reloading;
}

std::optional<double> DownloadDirectoryViewController::egoRefreshTableHeaderDataSourceLastUpdated(
    EGORefreshTableHeaderView&) {
    return fnd::now();
}

void DownloadDirectoryViewController::downloadComplete(FileDownload2&) {
    fnd::Log::write(fnd::LogLevel::Info, "回调函数...........下载完毕");
    // Rebuilding reads the store again, which is how the badge and the disabled button change
    // after a download.
    creatCells();
    if (table_) table_->reloadData();
}

void DownloadDirectoryViewController::downloadCompleteFail(FileDownload2&) {
    // The alert has no delegate, so closing it never reaches alertViewClickedButtonAtIndex and
    // leaves _clicked as it is.
    ui::make<ui::AlertView>("提示", "网络异常，书包下载失败！", std::weak_ptr<ui::AlertViewDelegate>(),
                            "确定")
        ->show();
    creatCells();
    if (table_) table_->reloadData();
}

// Asks the store again instead of relying on the cell, whose status dates from the last
// creatCells. Buttons built with status 0 or 1 are disabled, so those two cases arise when the
// store has changed since then.
void DownloadDirectoryViewController::download(ui::View& button) {
    if (_clicked) return;
    _clicked = true;
    count("param_tch_ios2_01");
    const int tag = button.tag();
    auto item = packageAt(tag);
    if (!item) return;
    data store;
    int status = store.isLoadOfBookidBagid(bookId_, item->itemId());
    std::string message;
    switch (status) {
        case 0: {
            ui::make<ui::AlertView>("提示", "书包正在下载，请稍后", std::weak_ptr<ui::AlertViewDelegate>(),
                                    "确定", std::vector<std::string>{"取消"})
                ->show();
            // This alert has no delegate to clear the flag on its answer, so it is cleared here;
            // otherwise further taps would be ignored.
            _clicked = false;
            return;
        }
        case 2:
            // _clicked stays set while the panel is up, which blocks the package buttons;
            // cancelAction clears it.
            showQuotaPanel();
            return;
        case 1:
            message = "书包已存在，想重新下载？";
            break;
        case 3:
            message = "书包下载失败，要重新下载吗？";
            break;
        default:
            message = "想下载此书包？";
            break;
    }
    auto alertView = ui::make<ui::AlertView>("提示", message, sharedAs<DownloadDirectoryViewController>(),
                                             "确定", std::vector<std::string>{"取消"});
    // The tag lets the answer find the package again through packageAt. This alert has the
    // controller as delegate, and its answer clears _clicked.
    alertView->setTag(tag);
    alertView->show();
}

void DownloadDirectoryViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    // Cleared before any return, so each answer makes the buttons usable again. Index 0 is the
    // confirming button and 1 the cancelling one, in the order they were given to the alert.
    _clicked = false;
    if (index == 1) {
        count("param_tch_ios2_03");
        return;
    }
    if (index != 0) return;
    auto item = packageAt(alert.tag());
    if (!item) return;
    count("param_tch_ios2_02");
    data store;
    // Read once more, as the status can have changed while the question was open. A status of 2
    // gets here only that way, since download sends it to the quota panel.
    int status = store.isLoadOfBookidBagid(bookId_, item->itemId());
    // The old row of a downloaded or failed package is removed first, so that the insert below
    // does not add a second one for the same book and package.
    if (status == 1 || status == 3)
        store.deleteFromBookBagOfBookidBagid(bookId_, item->itemId());
    else if (status == 2)
        store.deleteOldBag();
    // The row goes in with state "0" before the cells are rebuilt, so the package shows as
    // downloading at once, and before the download starts, so that its callbacks find the row.
    store.insertIntoBookBagBookidBagidBagnameAuthornameUrlState(
        bookname_, bookId_, item->itemId(), item->itemTitle(), authorname_, std::string(), std::string("0"));
    creatCells();
    table_->reloadData();
    const std::string bagId = item->itemId().value_or("");
    FileDownload2::startWithUrlBookIdBagIdDelegate(
        FileDownload2::urlOfBookIdBagIdListUrl(bookId_, bagId, item->imgurl()), bookId_, bagId,
        sharedAs<DownloadDirectoryViewController>());
}

void DownloadDirectoryViewController::slidePanel(double top) {
    // The animation holds the panel through its own copy and not through the controller, so the
    // panel lives until the animation is done with it.
    auto panel = UIActionView_;
    ui::View::animateWithDuration(0.3, [panel, top] { panel->setFrame({0, top, 320, 150}); });
}

void DownloadDirectoryViewController::showQuotaPanel() {
    const double shown = tall() ? 355 : 267;
    // A top of 267 or 355 means the panel is already up, so a second one is not stacked on it.
    // Hidden, it rests at 467 or 555.
    if (UIActionView_ && (UIActionView_->frame().y() == 267 || UIActionView_->frame().y() == 355)) return;
    std::weak_ptr<DownloadDirectoryViewController> weak = sharedAs<DownloadDirectoryViewController>();
    // Starts at the hidden position and rises 200 points. On a tall screen it goes from 555 to 355
    // and then covers 355 to 505.
    auto panel = ui::make<ui::View>(gfx::Rect(0, tall() ? 555 : 467, 320, 150));
    panel->setBackgroundColor(gfx::Color::clear());
    auto background = ui::make<ui::ImageView>(gfx::Rect(0, 0, 320, 150));
    background->setImage(gfx::Image::named("bagAlertBg.png"));
    panel->addSubview(background);
    panel->addSubview(plainLabel({0, 10, 320, 30}, "书包空间不足，请去书架清理", 16, gfx::Color::whiteColor(),
                                 gfx::TextAlignment::Center));
    panel->addSubview(panelButton({15, 45, 290, 40}, "确定", [weak] {
        if (auto self = weak.lock()) self->sureAction();
    }));
    panel->addSubview(panelButton({15, 100, 290, 40}, "取消", [weak] {
        if (auto self = weak.lock()) self->cancelAction();
    }));
    view()->addSubview(panel);
    // Must be set before slidePanel, which moves whatever UIActionView_ points to.
    UIActionView_ = panel;
    slidePanel(shown);
}

void DownloadDirectoryViewController::sureAction() {
    count("param_tch_ios2_05");
    goToDownloads();
}

void DownloadDirectoryViewController::cancelAction() {
    // Releases the block that download left on when it opened the panel; without this no package
    // could be tapped after cancelling.
    _clicked = false;
    count("param_tch_ios2_06");
    if (UIActionView_) slidePanel(tall() ? 555 : 467);
}

void DownloadDirectoryViewController::goToBag() {
    count("param_tch_ios2_04");
    goToDownloads();
}

void DownloadDirectoryViewController::goToDownloads() {
    // Popping this screen can drop the last other reference to it; keep holds the controller alive
    // until the method returns.
    auto keep = sharedAs<DownloadDirectoryViewController>();
    // Set before the tab changes, so the choice is already in place when the shelf appears.
    if (auto delegate = app()) delegate->setChose(1);
    auto shell = SingletonState::sharedStateInstance().rootTabBarController();
    if (shell) shell->setTabBarHiddenAnimated(false, true);
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
    // If tab 2 is already selected, the pop above has brought its root forward. From another tab,
    // tab 2 is selected and its own stack is popped as well, without animation because the switch
    // itself changes the view.
    if (shell && shell->selectedIndex() != 2) {
        shell->setSelectedIndex(2);
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(shell->selectedViewController()))
            nav->popToRootViewControllerAnimated(false);
    }
}

void DownloadDirectoryViewController::startLoadButtom() {
    if (service_ && static_cast<long long>(service_->array().size()) <
                        fnd::intValue(service_->totalCount().value_or(""))) {
        fnd::Log::write(fnd::LogLevel::Info, "拖动下拉表了！！！！！");
        return;
    }
    ui::make<ui::AlertView>("已经是最后一页", "", std::weak_ptr<ui::AlertViewDelegate>(), "确定")->show();
}
