/*
 * Shows the user's collected books in a table, opens a book's cover page on a tap and takes a book
 * out of the collection on a delete. The list is requested each time the screen is about to
 * appear. Both kinds of reply reach serviceFinished, which updates sourceArray_, has creatCells
 * build every cell in advance and then reloads the table. After creatCells, cells_ and
 * sourceArray_ match in order and length, so a row number indexes either. A removal changes the
 * list and the store only once the service has confirmed it.
 */
#include "shelf/HistoryBooksViewController.h"

#include <algorithm>
#include <charconv>

#include "foundation/DateFormatter.h"
#include "foundation/Defaults.h"
#include "frame/BCTabBarController.h"
#include "frame/ScreenRegistry.h"
#include "frame/ScreenRequests.h"
#include "service/SingletonState.h"
#include "store/data.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "util/Utils.h"

namespace {

// The grey runs from 0 to 255 while the colour takes 0 to 1: 34 becomes about 0.13, nearly black,
// and 119 about 0.47.
std::shared_ptr<ui::Label> rowLabel(const gfx::Rect& frame, const std::string& text, double size, int grey) {
    auto label = ui::make<ui::Label>(frame);
    label->setText(text);
    label->setFont(gfx::Font::systemFont(size));
    label->setTextColor(gfx::Color::white(grey / 255.0));
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

// A hidden notice in the table's place: centred grey text on any number of lines.
std::shared_ptr<ui::Label> noticeLabel(const std::string& text) {
    auto label = ui::make<ui::Label>(gfx::Rect(0, 150, 320, 60));
    label->setText(text);
    label->setBackgroundColor(gfx::Color::clear());
    label->setNumberOfLines(0);
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setTextColor(gfx::Color::grayColor());
    label->setHidden(true);
    return label;
}

// A missing tag, or one that does not begin with a number, is formatted as 0 seconds. Parsing
// stops at the first character that does not fit, so "1700000000x" still counts as 1700000000,
// while a leading space makes the tag unreadable.
std::string timeText(const std::optional<std::string>& tag) {
    double seconds = 0;
    if (tag) {
        auto result = std::from_chars(tag->data(), tag->data() + tag->size(), seconds);
        if (result.ec != std::errc()) seconds = 0;
    }
    fnd::DateFormatter format;
    format.setDateFormat("YYY-MM-dd HH:mm:ss");
    return format.stringFromDate(seconds);
}

}  // namespace

HistoryBooksViewController::HistoryBooksViewController() = default;

void HistoryBooksViewController::mark(const std::string& where) const {
    SingletonState::sharedStateInstance().setError_class(className() + "_" + where);
}

void HistoryBooksViewController::viewDidLoad() {
    BaseViewControllerViewController::viewDidLoad();
    mark("viewDidLoad");
    setTitle("我的收藏");

    // Both notices start hidden and are added before any reply can come, since creatCells and
    // serviceFailed use them without testing for null.
    nullviewAlert_ = noticeLabel("还没有收藏的书?\n快去封面收藏吧!");
    view()->addSubview(nullviewAlert_);
    failedAlert_ = noticeLabel(kFailedText);
    view()->addSubview(failedAlert_);

    auto back = Utils::BackBtn();
    back->addTarget(sharedAs<HistoryBooksViewController>(), &HistoryBooksViewController::backAction,
                    ui::ControlEvents::TouchUpInside);
    navigationItem()->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(back));

    view()->setBackgroundColor(gfx::Color::white(244 / 255.0));

    double height = ui::Screen::main().isTall() ? 505 : 417;
    // Not added to the view yet. Until serviceFinished does so, the table has no superview, and
    // serviceFailed reads that as no list having arrived.
    table_ = ui::make<ui::TableView>(gfx::Rect(0, 0, 320, height), ui::TableViewStyle::Plain);
    // The screen owns the table and the service, so they get only weak references back; strong
    // ones would form a cycle and keep the screen alive after it is popped.
    std::weak_ptr<HistoryBooksViewController> weak = sharedAs<HistoryBooksViewController>();
    table_->setDataSource(weak);
    table_->setDelegate(weak);
    table_->setBackgroundView(nullptr);
    table_->setBackgroundColor(gfx::Color::clear());
    table_->setShowsVerticalScrollIndicator(true);
    table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);

    service_ = std::make_shared<CollectionService>();
    service_->setDelegate(weak);
}

void HistoryBooksViewController::viewWillAppear(bool animated) {
    BaseViewControllerViewController::viewWillAppear(animated);
    // Asked again on each appearance, so a change made on the cover page shows when the user comes
    // back.
    if (service_) service_->getAllCollections();
    mark("viewWillAppear");
}

void HistoryBooksViewController::viewDidAppear(bool animated) {
    BaseViewControllerViewController::viewDidAppear(animated);
    mark("viewDidAppear");
    setTabBarHiddenAnimated(true, false);
}

void HistoryBooksViewController::backAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Builds a finished cell that cells_ keeps for as long as the list stands, so it does not go
// through the table's reuse. Later changes to an item show only after creatCells builds its cell
// anew.
std::shared_ptr<ui::TableViewCell> HistoryBooksViewController::makeCell(const Item& item) const {
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell1");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    auto content = cell->contentView();
    auto arrow = ui::make<ui::ImageView>(gfx::Rect(305, 25, 8, 15));
    arrow->setImage(gfx::Image::named("arrow_.png"));
    content->addSubview(arrow);
    // A missing title leaves this line blank, while a missing type or author below is shown as the
    // text "(null)".
    content->addSubview(rowLabel({10, 3, 235, 25}, item.itemTitle().value_or(""), 17, 34));
    content->addSubview(rowLabel({10, 25, 235, 25}, "类别 : " + item.booktype().value_or("(null)"), 12, 119));
    content->addSubview(
        rowLabel({10, 43, 130, 25}, "作者 : " + item.authorname().value_or("(null)"), 12, 119));
    content->addSubview(rowLabel({150, 43, 235, 25}, timeText(item.tag()), 12, 119));
    return cell;
}

// Needs the notices and the table from viewDidLoad. It settles which of them is visible but does
// not refresh the table, so the caller must reload it afterwards.
void HistoryBooksViewController::creatCells() {
    mark("creatCells");
    cells_.clear();
    failedAlert_->setHidden(true);
    // cells_ is already empty at this point, so the hidden table also reports no rows.
    if (sourceArray_.empty()) {
        nullviewAlert_->setHidden(false);
        table_->setHidden(true);
        return;
    }
    nullviewAlert_->setHidden(true);
    table_->setHidden(false);
    for (const auto& item : sourceArray_) cells_.push_back(makeCell(*item));
}

// Counts the built cells rather than the items, so the table never asks for a row whose cell has
// not been made.
int HistoryBooksViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(cells_.size());
}

std::shared_ptr<ui::TableViewCell> HistoryBooksViewController::cellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // A row outside the built cells gets a blank cell instead of an access beyond the vector.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(cells_.size()))
        return ui::make<ui::TableViewCell>();
    return cells_[indexPath.row];
}

std::optional<double> HistoryBooksViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                          const ui::IndexPath&) {
    return 65;
}

std::string HistoryBooksViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return "删除";
}

void HistoryBooksViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) {
    mark("didSelectRowAtIndexPath");
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(sourceArray_.size()))
        ScreenRegistry::push(navigationController().get(),
                             screen::CoverPage{.bookId = sourceArray_[indexPath.row]->itemId().value_or("")});
    // Runs for a row out of range as well, so no highlight is left when the user returns from the
    // cover page.
    tableView.deselectRowAtIndexPathAnimated(indexPath, false);
}

// Only sends the request; the row stays in the list until the answer arrives. The editing style is
// not looked at, so each committed edit counts as a delete.
void HistoryBooksViewController::commitEditingStyleForRowAtIndexPath(ui::TableView&,
                                                                     ui::TableViewCellEditingStyle,
                                                                     const ui::IndexPath& indexPath) {
    mark("commitEditingStyle");
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(sourceArray_.size())) return;
    // Despite the field's name this is the item's bagid, which the service takes as the collection
    // id. It is kept because serviceFinished needs it to find the item again.
    del_bookid_ = sourceArray_[indexPath.row]->bagid().value_or("");
    service_->cancleCollectionwithColId(del_bookid_);
}

// The wheel shown here is hidden by serviceFailed or serviceFinished, whichever ends the call.
void HistoryBooksViewController::serviceStarted(int) {
    showFireWheel();
}

// Reached for a failed list and a failed removal alike, and also from serviceFinished.
// sourceArray_ and cells_ are left as they were, so a list already on screen stays usable.
void HistoryBooksViewController::serviceFailed(int) {
    hideFireWheel();
    alert("哎呀，网络好像有问题");
    // The table joins the view with the first list; before it, the screen says how to ask again.
    if (!table_->superview()) failedAlert_->setHidden(false);
}

void HistoryBooksViewController::serviceFinished(int handle) {
    // A reply that does not parse is a failed call: neither an empty collection nor a removal's answer.
    if (!service_->replyParsed()) return serviceFailed(handle);
    hideFireWheel();
    // The two calls share this callback, and which() tells a list reply from a removal's answer. A
    // list replaces the old one as a whole.
    if (service_->which() == CollectionService::kList) {
        sourceArray_ = service_->dataArray();
    } else {
        // Any answer but "100" is a refusal: the user is told, and the list, cells and store stay
        // unchanged, so the row is still there to try again.
        if (service_->delResult() != "100") {
            auto alertView =
                ui::make<ui::AlertView>("温馨提示", "删除失败", std::weak_ptr<ui::AlertViewDelegate>(),
                                        "确定", std::vector<std::string>{});
            alertView->show();
            view()->addSubview(table_);
            return;
        }
        auto userid = fnd::Defaults::standard().stringForKey("userid");
        // A missing or empty user id falls back to "8000000", so the store update below always has
        // a user to apply to.
        std::string user = userid && !userid->empty() ? *userid : "8000000";
        data store;
        // The condition also does the store update, which works because erase_if tests each item
        // exactly once. Items are matched by bagid, but the store is addressed by itemId and user.
        std::erase_if(sourceArray_, [&](const std::shared_ptr<Item>& item) {
            // An item without a bagid would equal an empty del_bookid_ after value_or, so it is
            // ruled out separately and stays in the list.
            if (item->bagid().value_or("") != del_bookid_ || !item->bagid()) return false;
            store.setBookIdUserIdWithColId(item->itemId(), user, std::string("0"));
            return true;
        });
    }
    // The cells must be rebuilt before the reload, because the table then asks for the row count
    // and the cells again.
    creatCells();
    table_->reloadData();
    view()->addSubview(table_);
}
