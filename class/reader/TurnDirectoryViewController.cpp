/*
 * Shows a book's contents or bookmarks in one table, whose rows depend on the tab in showTab_ and
 * the list kind in dirType_. One of the two setters has to run before the view loads, since
 * viewDidLoad chooses by isLocal_ between reading the package list at once and requesting a
 * catalogue page. Online, a page travels from requestPage through the service to serviceFinished,
 * which checks it, takes over its rows and page numbers and refreshes table and paging bar. Taps,
 * buttons and slider either ask for another page or hand a choice to the reader below and pop.
 */
#include "reader/TurnDirectoryViewController.h"

#include <algorithm>
#include <cstdio>

#include "foundation/Defaults.h"
#include "foundation/RunLoop.h"
#include "foundation/TextValue.h"
#include "reader/ReadLocalService.h"
#include "service/SingletonState.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "util/Utils.h"

namespace {

std::shared_ptr<ui::ImageView> picture(const gfx::Rect& frame, const std::string& name) {
    auto view = ui::make<ui::ImageView>(frame);
    view->setImage(gfx::Image::named(name));
    return view;
}

std::shared_ptr<ui::Label> clearLabel(const gfx::Rect& frame, const std::string& text, double size,
                                      gfx::Color color) {
    return Utils::getLabelWithRectTextFontTextColorTextAlignmentTextBackgroundColor(
        frame, gfx::Font::systemFont(size), color, gfx::TextAlignment::Left, text, gfx::Color::clear());
}

std::shared_ptr<ui::Button> actionButton(const gfx::Rect& frame, std::function<void()> action) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->addTarget([action = std::move(action)](ui::Control&) { action(); },
                      ui::ControlEvents::TouchUpInside);
    return button;
}

}  // namespace

// Works out the opening page from zid by rounding up: chapter 40 gives (40 + 39) / 40 = 1, chapter
// 41 gives 80 / 40 = 2.
void TurnDirectoryViewController::setOnlineBookidAndVidAndZidAndChapId(
    const std::optional<std::string>& bookid, const std::optional<std::string>& vid,
    const std::optional<std::string>& zid, const std::optional<std::string>& chapId) {
    isLocal_ = false;
    onlineBookId_ = bookid.value_or("");
    onlineVid_.reset();
    if (vid && !vid->empty() && *vid != "0") onlineVid_ = vid;
    // Summed in 64 bits: a chapter number near the 32-bit limit still names its page.
    pageIndex_ = zid ? static_cast<int>((int64_t{fnd::intValue32(*zid)} + kPageSize - 1) / kPageSize) : 1;
    onlineChapId_ = chapId.value_or("");
}

void TurnDirectoryViewController::setLocalBookidAndBagidAndChapUrl(
    const std::optional<std::string>& bookid, const std::optional<std::string>& bagid,
    const std::optional<std::string>& chapUrl) {
    isLocal_ = true;
    localBookId_ = bookid.value_or("");
    localBagId_ = bagid.value_or("");
    localChapName_ = chapUrl.value_or("");
}

bool TurnDirectoryViewController::night() const {
    return fnd::Defaults::standard().stringForKey("theme").value_or("day") == "night";
}

double TurnDirectoryViewController::screenHeight() const {
    return ui::Screen::main().isTall() ? 548 : 460;
}

// One page needs no paging. In package mode, and online before the first accepted reply,
// pageCount_ is still 0, so the bar stays hidden there too.
bool TurnDirectoryViewController::pagingBarWanted() const {
    return pageCount_ >= 2;
}

// The order of addSubview is the stacking order: background, table, title row, and last the paging
// bar and bubble from initMenu, which therefore lie over the table.
void TurnDirectoryViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    showTab_ = 1;
    const bool dark = night();
    const double h = screenHeight();
    auto root = view();
    root->setFrame({0, 0, 320, h});
    if (dark) {
        root->setBackgroundColor(gfx::Color::blackColor());
    } else {
        root->addSubview(picture({0, 0, 320, h}, "readBg.png"));
    }

    table_ = makePlainList({0, 44, 320, h - 44});
    table_->setTag(kTableTag);
    root->addSubview(table_);

    // The controller owns the buttons through its view and fields, and they own these closures, so
    // a strong pointer here would keep the controller alive in a ring.
    std::weak_ptr<TurnDirectoryViewController> weak = sharedAs<TurnDirectoryViewController>();
    auto back = actionButton({0, 0, 44, 44}, [weak] {
        if (auto self = weak.lock()) self->jumpBack();
    });
    back->setBackgroundImageForState(gfx::Image::named(dark ? "readBtn_back_night.png" : "readBtn_back.png"),
                                     ui::ControlState::Normal);
    root->addSubview(back);
    root->addSubview(picture({120, 14.75, 14.5, 14.5}, dark ? "night_dir_1.png" : "day_dir_1.png"));
    labelTitle_ = clearLabel({60, 11, 200, 20}, "目录", 18,
                             dark ? gfx::Color::rgb255(167, 167, 167) : gfx::Color::rgb255(31, 30, 30));
    labelTitle_->setTextAlignment(gfx::TextAlignment::Center);
    root->addSubview(labelTitle_);
    root->addSubview(picture({185.5, 14.75, 14.5, 14.5}, dark ? "night_dir_2.png" : "day_dir_2.png"));
    btnSwitch_ = actionButton({276, 0, 44, 44}, [weak] {
        if (auto self = weak.lock()) self->switchAction();
    });
    btnSwitch_->setBackgroundImageForState(gfx::Image::named("booktag_1.png"), ui::ControlState::Normal);
    root->addSubview(btnSwitch_);

    initMenu();

    if (isLocal_) {
        // A missing or empty list leaves dirType_ at Nothing, so the table has no rows until the
        // screen closes.
        auto list = ReadLocalService::getDirectoryOfBookidAndBagid(localBookId_, localBagId_);
        if (list && !list->empty()) {
            directoryList_ = std::move(*list);
            dirType_ = DirType::Package;
            table_->reloadData();
        } else {
            alert1("书包目录解析失败");
            // The screen is still being pushed; it leaves once the push is over.
            fnd::RunLoop::main().after(0, [weak] {
                if (auto self = weak.lock()) self->popBack();
            });
        }
        return;
    }
    onlineService_ = std::make_shared<TurnDirectoryService>();
    onlineService_->setDelegate(weakAs<ServiceDelegate>());
    requestPage(onlineVid_, pageIndex_);
}

void TurnDirectoryViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    SingletonState::sharedStateInstance().setError_class("TurnDirectoryViewController");
}

// Builds the paging bar and the page bubble just below the visible area, the bar at y = h and the
// bubble at h + 20. Both exist from then on, so showing or hiding them later is only a change of
// frame.
void TurnDirectoryViewController::initMenu() {
    const bool dark = night();
    const double h = screenHeight();
    std::weak_ptr<TurnDirectoryViewController> weak = sharedAs<TurnDirectoryViewController>();

    pagingBar_ = picture({0, h, 320, 44}, dark ? "bottomMenuBg_night.png" : "bottomMenuBg.png");
    pagingBar_->setTag(kPagingBarTag);
    pagingBar_->setUserInteractionEnabled(true);
    const gfx::Color labelColor = dark ? gfx::Color::rgb255(92, 92, 92) : gfx::Color::rgb255(100, 90, 80);
    pagingBar_->addSubview(picture({26, 7, 13.5, 9}, dark ? "nightLastArr_.png" : "dayLastArr_.png"));
    pagingBar_->addSubview(clearLabel({10, 16, 50, 20}, "上一页", 15, labelColor));
    pagingBar_->addSubview(actionButton({10, 7, 50, 30}, [weak] {
        if (auto self = weak.lock()) self->jumpToPre();
    }));
    pagingBar_->addSubview(picture({276, 8, 13.5, 9}, dark ? "nightNextArr_.png" : "dayNextArr_.png"));
    pagingBar_->addSubview(clearLabel({260, 16, 50, 20}, "下一页", 15, labelColor));
    pagingBar_->addSubview(actionButton({260, 7, 50, 30}, [weak] {
        if (auto self = weak.lock()) self->jumpToNext();
    }));

    slider_ = ui::make<ui::Slider>(gfx::Rect(70, 10, 186.5, 4.5));
    slider_->setTag(kPageSliderTag);
    slider_->setMinimumValue(1);
    auto track = gfx::Image::named(dark ? "slider_night.png" : "slider.png");
    if (track) track = track->stretchableImageWithLeftCapWidthTopCapHeight(10, 0);
    slider_->setMinimumTrackImageForState(track, ui::ControlState::Normal);
    slider_->setMaximumTrackImageForState(track, ui::ControlState::Normal);
    slider_->setThumbImageForState(
        gfx::Image::named(dark ? "readSlider_action_night.png" : "readSlider_action.png"),
        ui::ControlState::Normal);
    slider_->addTarget(weak.lock(), &TurnDirectoryViewController::jumpBegin, ui::ControlEvents::TouchDown);
    slider_->addTarget(
        [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->jumpEnd(static_cast<ui::Slider&>(sender));
        },
        ui::ControlEvents::TouchUpInside);
    slider_->addTarget(
        [weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->jumpMoving(static_cast<ui::Slider&>(sender));
        },
        ui::ControlEvents::ValueChanged);
    pagingBar_->addSubview(slider_);
    view()->addSubview(pagingBar_);

    pageBubble_ = picture({50, h + 20, 220, 56}, dark ? "nightPageNumBg.png" : "dayPageNumBg.png");
    pageBubble_->setTag(kPageBubbleTag);
    pageBubbleLabel_ = clearLabel({0, 10, 220, 16}, "", 16, gfx::Color::rgb255(153, 153, 153));
    pageBubbleLabel_->setTextAlignment(gfx::TextAlignment::Center);
    pageBubble_->addSubview(pageBubbleLabel_);
    view()->addSubview(pageBubble_);
}

// Moves the bar and resizes the table in one step so that they meet without overlap. With a height
// of 460 the shown bar starts at 416 and the table is 372 high, from 44 to 416; hidden, the bar
// starts at 460 and the table is 416 high.
void TurnDirectoryViewController::showPagingBar(bool shown) {
    const double h = screenHeight();
    table_->setFrame({0, 44, 320, shown ? h - 88 : h - 44});
    pagingBar_->setFrame({0, shown ? h - 44 : h, 320, 44});
}

void TurnDirectoryViewController::refreshBottomMenu() {
    if (!pagingBarWanted()) {
        showPagingBar(false);
        return;
    }
    // A reply may arrive while the bookmark tab is up. The bar then stays hidden until
    // switchAction brings it back, but the slider is updated all the same.
    if (showTab_ == 1) showPagingBar(true);
    slider_->setMaximumValue(pageCount_);
    slider_->setValue(pageIndex_);
}

// Does nothing in package mode, where no service exists. The page on show does not change here:
// pageIndex_ and the rows wait for serviceFinished, so a failed request leaves the current page in
// place.
void TurnDirectoryViewController::requestPage(const std::optional<std::string>& vid, int page) {
    if (!onlineService_) return;
    onlineService_->getOnlineDirectoryOfBookIdAndVidAndPageIndexAndPageSize(onlineBookId_, vid, page,
                                                                            kPageSize);
}

void TurnDirectoryViewController::serviceStarted(int) {
    showFireWheel();
}

// Checks the reply before touching the screen's state, so a refused one leaves the former rows,
// list kind, page and count in use.
void TurnDirectoryViewController::serviceFinished(int) {
    hideFireWheel();
    const auto& service = *onlineService_;
    const int page = fnd::intValue32(service.PageIndex());
    // Missing root attributes read as empty, so only the count can be told apart from an empty value.
    if (service.TotalCount().empty() || page <= 0 || service.directoryList().empty()) {
        alert("获取资源失败");
        return;
    }
    // GatherId is tested first: when it is empty the list is flat, whatever Vid says.
    if (service.GatherId().empty()) {
        dirType_ = DirType::Chapters;
    } else if (service.Vid() == "0") {
        dirType_ = DirType::Volumes;
    } else {
        dirType_ = DirType::VolumeChapters;
    }
    // Kind and rows both change before the reload, because entryAt and the row count combine them;
    // a mix of old and new could shift the rows by one.
    onlineList_ = service.directoryList();
    pageIndex_ = page;
    // Rounded up: 80 entries give 119 / 40 = 2 pages, 81 give 120 / 40 = 3.
    pageCount_ = static_cast<int>((fnd::intValue(service.TotalCount()) + 39) / kPageSize);
    table_->reloadData();
    refreshBottomMenu();
    table_->setContentOffset({0, 0});
}

void TurnDirectoryViewController::serviceFailed(int) {
    hideFireWheel();
    alert("哎呀，网络好像有问题");
}

// Counts from the page last accepted, so a second tap before the reply asks for the same page
// again.
void TurnDirectoryViewController::jumpToPre() {
    if (pageIndex_ > 1) {
        requestPage(onlineVid_, pageIndex_ - 1);
    } else {
        alert1("无上一页");
    }
}

void TurnDirectoryViewController::jumpToNext() {
    if (pageIndex_ < pageCount_) {
        requestPage(onlineVid_, pageIndex_ + 1);
    } else {
        alert1("无下一页");
    }
}

// With a height of 460 the bubble rises from 480, below the edge, to 360, where its lower edge at
// 416 meets the top of the paging bar.
void TurnDirectoryViewController::jumpBegin() {
    pageBubble_->setFrame({50, screenHeight() - 100, 220, 56});
}

void TurnDirectoryViewController::jumpMoving(ui::Slider& slider) {
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d页", static_cast<int>(slider.value()),
                  static_cast<int>(slider.maximumValue()));
    pageBubbleLabel_->setText(text);
}

// Requests a page on release, not for each page passed on the way. The position is cut to a whole
// page, as in the bubble's text, and the thumb is set there: 2.9 asks for page 2 and rests on 2.
// The current page is not requested again.
void TurnDirectoryViewController::jumpEnd(ui::Slider& slider) {
    pageBubble_->setFrame({50, screenHeight() + 20, 220, 56});
    const int page = static_cast<int>(slider.value());
    if (page != pageIndex_) requestPage(onlineVid_, page);
    slider.setValue(page);
}

// Finds this screen on the stack and takes the one under it; the search starts at 1 because the
// bottom entry has nothing below. The result is null without a navigation controller, when this
// screen is not on the stack, or when the screen below is no TurnDirectoryReader, so callers check
// it and look it up before they pop.
std::shared_ptr<TurnDirectoryReader> TurnDirectoryViewController::reader() const {
    auto nav = navigationController();
    if (!nav) return nullptr;
    const auto& stack = nav->viewControllers();
    for (size_t i = 1; i < stack.size(); ++i)
        if (stack[i].get() == this) return std::dynamic_pointer_cast<TurnDirectoryReader>(stack[i - 1]);
    return nullptr;
}

void TurnDirectoryViewController::popBack() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void TurnDirectoryViewController::jumpBack() {
    if (isDeleted_) {
        if (auto below = reader()) below->refresh();
    }
    popBack();
}

int TurnDirectoryViewController::numberOfRowsInSection(ui::TableView&, int) {
    if (showTab_ == 2) return static_cast<int>(tagArray_.size());
    switch (dirType_) {
        case DirType::Package:
            return static_cast<int>(directoryList_.size());
        case DirType::Chapters:
        case DirType::Volumes:
            return static_cast<int>(onlineList_.size());
        // One more than the entries, for the top row that leads back to the volumes.
        case DirType::VolumeChapters:
            return static_cast<int>(onlineList_.size()) + 1;
        case DirType::Nothing:
            break;
    }
    return 0;
}

std::shared_ptr<ui::TableViewCell> TurnDirectoryViewController::cellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    return showTab_ == 2 ? tagCell(indexPath.row) : contentsCell(indexPath.row);
}

std::optional<double> TurnDirectoryViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                           const ui::IndexPath&) {
    return showTab_ == 2 ? 80.0 : 40.0;
}

// Maps a table row to its entry. In a volume's chapter list row 0 is the way back, so row 1 is
// entry 0, while row 0 gives index -1 and thus null.
std::shared_ptr<DirectoryItem> TurnDirectoryViewController::entryAt(int row) const {
    const TurnDirectoryService::Rows& list = dirType_ == DirType::Package ? directoryList_ : onlineList_;
    const int index = dirType_ == DirType::VolumeChapters ? row - 1 : row;
    if (dirType_ == DirType::Nothing || index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[index];
}

std::shared_ptr<ui::TableViewCell> TurnDirectoryViewController::contentsCell(int row) {
    const bool dark = night();
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "TurnDirectoryCell");
    cell->setBackgroundColor(gfx::Color::clear());
    const gfx::Color lineColor = dark ? gfx::Color::rgb255(56, 56, 56) : gfx::Color::rgb255(185, 182, 177);
    auto line = ui::make<ui::View>(gfx::Rect(15, 0, 290, 1));
    line->setBackgroundColor(lineColor);
    cell->contentView()->addSubview(line);
    const int rows = numberOfRowsInSection(*table_, 0);
    if (row == rows - 1) {
        auto last = ui::make<ui::View>(gfx::Rect(15, 43, 290, 1));
        last->setBackgroundColor(lineColor);
        cell->contentView()->addSubview(last);
    }

    std::string text;
    bool current = false;
    const auto entry = entryAt(row);
    const std::string* currentId = dirType_ == DirType::Package ? &localChapName_ : &onlineChapId_;
    if (dirType_ == DirType::VolumeChapters && row == 0) text = "返回上一级";
    // Static because currentId goes on pointing to it after this branch when no volume is known.
    static const std::string noVolume;
    if (dirType_ == DirType::Volumes) currentId = onlineVid_ ? &*onlineVid_ : &noVolume;
    // An entry lacking its name or id is drawn as a blank, unmarked row. It still takes up a row,
    // so rows and entries stay aligned.
    if (entry && !entry->bookChapter().empty() && !entry->chapterId().empty()) {
        text = entry->bookChapter();
        current = entry->chapterId() == *currentId;
    }

    gfx::Color color = dark ? gfx::Color::rgb255(167, 167, 167) : gfx::Color::rgb255(31, 30, 30);
    if (current) {
        color = dark ? gfx::Color::rgb255(95, 93, 91) : gfx::Color::rgb255(128, 107, 85);
        cell->contentView()->addSubview(picture({15, 18, 10, 10}, dark ? "mark_night.png" : "mark_day.png"));
    }
    cell->contentView()->addSubview(clearLabel({28, 5, 300, 35}, text, 16, color));
    return cell;
}

void TurnDirectoryViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                          const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPathAnimated(indexPath, false);
    if (showTab_ == 2) {
        pickTag(indexPath.row);
    } else {
        pickContentsRow(indexPath.row);
    }
}

// Rows that lead to or from a volume request a page and keep the screen open; a chapter row closes
// it. The list kind changes only with the accepted reply, so until then taps are still read
// against the old list.
void TurnDirectoryViewController::pickContentsRow(int row) {
    if (row < 0 || row >= numberOfRowsInSection(*table_, 0)) return;
    if (dirType_ == DirType::VolumeChapters && row == 0) {
        requestPage(std::nullopt, 1);
        return;
    }
    if (dirType_ == DirType::Volumes) {
        // Kept in the field so that the paging buttons and the slider stay inside the chosen
        // volume.
        onlineVid_ = std::to_string(row + 1);
        requestPage(onlineVid_, 1);
        return;
    }
    const auto entry = entryAt(row);
    if (!entry) return;
    const std::string& currentId = dirType_ == DirType::Package ? localChapName_ : onlineChapId_;
    auto below = reader();
    // Another chapter is loaded anew. Picking the chapter being read, or an entry without an id,
    // only closes the screen, with a redraw first if bookmarks were deleted.
    if (!entry->chapterId().empty() && entry->chapterId() != currentId) {
        if (below) below->reLoadByIdOrName(entry->chapterId());
    } else if (isDeleted_) {
        if (below) below->refresh();
    }
    popBack();
}
