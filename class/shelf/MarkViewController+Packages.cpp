// The shelf's downloads segment: the package grid, restarting and deleting packages, and the download
// callbacks that refresh it.
#include <filesystem>
#include <system_error>

#include "foundation/Paths.h"
#include "frame/AppServices.h"
#include "reader/ReadLocalService.h"
#include "reader/TurnPageViewController.h"
#include "shelf/DownloadQueue.h"
#include "shelf/FileDownload2.h"
#include "shelf/MarkViewController+Support.h"
#include "shelf/MarkViewController.h"
#include "shelf/UICustomTableViewCell.h"
#include "store/data.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextView.h"
#include "ui/Window.h"
#include "util/UICustomAlert.h"
#include "util/UICustomButton.h"
#include "util/Utils.h"

namespace {

// The tags are what alertViewClickedButtonAtIndex goes by to tell which question was answered, so
// each must stay distinct.
constexpr int kRestartAlertTag = 0;
constexpr int kDeleteAlertTag = 222;
constexpr int kFullAlertTag = 555;
constexpr int kExistsAlertTag = 666;
constexpr int kRunningAlertTag = 777;
constexpr int kDamagedAlertTag = 100;
constexpr int kDamagedRestartAlertTag = 101;

// Whether the package's table of contents lists chapters and its first chapter reads with its text.
bool chaptersRead(const std::string& bookId, const std::string& bagId) {
    const auto chapters = ReadLocalService::getDirectoryOfBookidAndBagid(bookId, bagId);
    // A missing or empty table of contents fails here, before a chapter is read.
    if (!chapters || chapters->empty()) return false;
    const auto first = ReadLocalService::getFirstChapterOfBookidAndBagid(bookId, bagId);
    return first && !first->chapterid().empty() && !first->chapterContent().empty();
}
const gfx::Color kPackageTitle = gfx::Color::rgb255(56, 56, 56);

// Shortens a package name to fit its 13-point button: "第1-50章" becomes "1-50".
std::string withoutChapterMarks(std::string text) {
    for (const std::string mark : {"第", "章"}) {
        // After an erase the search goes on from the same position, because the text behind the
        // mark has moved up to it; stepping forward could miss a mark that followed directly.
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
            text.erase(at, mark.size());
    }
    return text;
}

std::shared_ptr<ui::ImageView> imageAt(const gfx::Rect& frame, const std::string& name) {
    auto image = ui::make<ui::ImageView>(frame);
    image->setImage(gfx::Image::named(name));
    return image;
}

}  // namespace

// Turns bagArray into table rows, one inner list for each book, so creatBagArray must have run
// first. With no packages the table is hidden in any case, but the placeholder, the cleared edit
// mode and the removed bar button apply just while the downloads segment (chose_ 1) is showing.
void MarkViewController::creatBagCells() {
    bagCells.clear();
    removeNullViews();
    if (bagArray.empty()) {
        if (chose_ == 1) {
            if (label2) label2->setText(Utils::isMember() ? "" : "绑定账号即可扩大书包空间.");
            view()->addSubview(bag_nullView);
            bagEdit = false;
            navigationItem()->setRightBarButtonItem(nullptr);
        }
        table->setHidden(true);
        return;
    }
    table->setHidden(false);
    for (const auto& group : bagArray) {
        std::vector<std::shared_ptr<ui::TableViewCell>> groupCells;
        // Three packages share a row: a book with 7 packages gives rows starting at 0, 3 and 6,
        // the last holding a single button.
        for (size_t first = 0; first < group->data.size(); first += 3)
            groupCells.push_back(makePackageCell(*group, first));
        bagCells.push_back(std::move(groupCells));
    }
}

// Lays out up to three packages of the group, beginning at index first. Each button carries the
// ids, state and names that dirAction later reads, so a tap needs no lookup by row or column.
std::shared_ptr<ui::TableViewCell> MarkViewController::makePackageCell(const BookShelfItem& group,
                                                                       size_t first) {
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto content = cell->contentView();
    // Only a book's last row gets the rounded foot image. With 7 packages the rows at 0 and 3 are
    // plain (3 and 6 are below 7), and the row at 6 is the foot (9 is not).
    if (first + 3 < group.data.size()) {
        auto plain = ui::make<ui::View>(gfx::Rect(10, 0, 300, 40));
        plain->setBackgroundColor(gfx::Color::rgb255(204, 206, 204));
        content->addSubview(plain);
    } else {
        content->addSubview(imageAt({10, 0, 300, 40}, "cell_foot_bg.png"));
    }
    std::weak_ptr<MarkViewController> weak = sharedAs<MarkViewController>();
    std::weak_ptr<FileDownloadDelegate> delegate = sharedAs<MarkViewController>();
    for (size_t i = first; i < group.data.size() && i < first + 3; ++i) {
        auto row = std::dynamic_pointer_cast<Item>(group.data[i]);
        // A skipped entry leaves a gap, since the column is worked out from i and not from the
        // buttons placed so far.
        if (!row) continue;
        // Package 5 falls in column 2, so its button starts at 15 + 200 = 215 and ends at 305,
        // inside the card that ends at 310.
        const double column = static_cast<double>(i % 3);
        auto button = ui::make<UICustomButton>(gfx::Rect(15 + 100 * column, 0, 90, 35));
        button->setItemId(row->itemId());
        button->setBagId(row->bagid());
        button->setState(row->state());
        button->setBagName(row->bagname());
        button->setAuther(row->authorname());
        button->setBookName(group.bookName);
        button->setBackgroundImageForState(gfx::Image::named("bag_button_bg.png"), ui::ControlState::Normal);
        button->setTitleForState(withoutChapterMarks(row->bagname().value_or("")), ui::ControlState::Normal);
        button->setTitleColorForState(kPackageTitle, ui::ControlState::Normal);
        button->titleLabel()->setFont(gfx::Font::systemFont(13));
        button->addTarget(weak.lock(), &MarkViewController::dirAction, ui::ControlEvents::TouchUpInside);
        content->addSubview(button);
        // Makes this controller delegate1 of the downloads already queued, including those it did
        // not start itself, so that the grid can follow them. Queue entries of another type are
        // passed over.
        if (auto app = AppServices::current()) {
            for (auto& queued : app->queue())
                if (auto download = std::dynamic_pointer_cast<FileDownload2>(queued))
                    download->setDelegate1(delegate);
        }
        // The badge is added after its button and overlaps the button's right end: in column 0 the
        // button spans 15 to 105 and the badge 90 to 115. It carries just the two ids, which is
        // all delAction reads.
        if (bagEdit) {
            // Inside the row: a badge reaching above it would lie under the group header.
            auto badge = ui::make<UICustomButton>(gfx::Rect(90 + 100 * column, 0, 25, 25));
            badge->setItemId(row->itemId());
            badge->setBagId(row->bagid());
            badge->setBackgroundImageForState(gfx::Image::named("cover_bookBgDelete.png"),
                                              ui::ControlState::Normal);
            badge->addTarget(weak.lock(), &MarkViewController::delAction, ui::ControlEvents::TouchUpInside);
            content->addSubview(badge);
        }
    }
    return cell;
}

// Builds the heading of one book. A section outside bagArray gives no view, and a group whose
// first row is missing or not an Item gets a heading without the info button.
std::shared_ptr<ui::View> MarkViewController::packageHeader(int section) {
    if (section < 0 || section >= static_cast<int>(bagArray.size())) return nullptr;
    auto header = ui::make<ui::View>(gfx::Rect(0, 0, 320, 55));
    header->setBackgroundColor(gfx::Color::clear());
    header->addSubview(imageAt({10, 10, 300, 45}, "cell_head_bg.png"));
    auto title = ui::make<ui::Label>(gfx::Rect(25, 15, 200, 30));
    title->setText(bagArray[section]->bookName);
    title->setFont(gfx::Font::systemFont(16));
    title->setTextColor(kPackageTitle);
    title->setBackgroundColor(gfx::Color::clear());
    header->addSubview(title);
    const auto& rows = bagArray[section]->data;
    if (auto first = rows.empty() ? nullptr : std::dynamic_pointer_cast<Item>(rows.front())) {
        auto info = ui::make<UICustomButton>(gfx::Rect(267, 12, 35, 35));
        // The button stands for the whole book but carries the ids of its first package, so action
        // shows that package's author, name and description.
        info->setItemId(first->itemId());
        info->setBagId(first->bagid());
        info->setState(first->state());
        info->setBagName(first->bagname());
        info->setBackgroundImageForState(gfx::Image::named("info.png"), ui::ControlState::Normal);
        std::weak_ptr<MarkViewController> weak = sharedAs<MarkViewController>();
        info->addTarget(weak.lock(), &MarkViewController::action, ui::ControlEvents::TouchUpInside);
        header->addSubview(info);
    }
    addHeaderRule(*header);
    return header;
}

// Shows the detail card for the package named by the button. Its texts come from the package on
// disk, so nothing opens when that cannot be read or names no author. The card is put on the
// window and not on this view, so it covers the bars as well.
void MarkViewController::action(UICustomButton& button) {
    const std::string bookId = button.itemId().value_or("");
    const std::string bagId = button.bagId().value_or("");
    const std::string bagName = button.bagName().value_or("");
    auto bag = ReadLocalService::getBagOfBookidAndBagidAndCharpt(bookId, bagId, bagName);
    if (!bag || bag->authorName().empty()) return;
    auto app = AppServices::current();
    auto window = app ? app->window() : nullptr;
    if (!window) return;
    const bool tall = ui::Screen::main().isTall();
    // The backdrop is made once and used again, while its contents are added at every opening.
    // That is why cancleAction has to empty it and not merely take it off the window.
    if (!BookDetailView) {
        BookDetailView = ui::make<ui::View>(gfx::Rect(0, 0, 320, tall ? 568 : 480));
        // A see-through black backdrop; the card on it stays opaque, so that it can be read.
        BookDetailView->setBackgroundColor(gfx::Color::rgba(0, 0, 0, 0.7));
    }
    const gfx::Rect card(20, 100, 280, tall ? 300 : 280);
    BookDetailView->addSubview(imageAt(card, "infoview_bg.png"));
    BookDetailView->addSubview(imageAt(card, "infoview_bg.png"));
    auto close = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
    close->setFrame({268, 100, 30, 30});
    close->setBackgroundImageForState(gfx::Image::named("cover_bookBgDelete.png"), ui::ControlState::Normal);
    std::weak_ptr<MarkViewController> weak = sharedAs<MarkViewController>();
    close->addTarget(weak.lock(), &MarkViewController::cancleAction, ui::ControlEvents::TouchUpInside);
    BookDetailView->addSubview(close);
    auto cover = ui::make<ui::ImageView>(gfx::Rect(35, 115, 60, 78));
    auto picture = ReadLocalService::getImageOfBookidAndBagidAndCharpt(bookId, bagId, bagName);
    // A package without a readable cover shows the default picture.
    cover->setImage(picture ? picture : gfx::Image::named("defaultbookback.png"));
    BookDetailView->addSubview(cover);
    const char* icons[] = {"cover_author.png", "cover_chapter.png", "cover_tpye.png"};
    // The order matches icons, since one index serves both arrays. The rows lie 25 points apart:
    // icons at y 119, 144 and 169, each label 4 points higher.
    const std::string texts[] = {bag->authorName(), bagName, bag->NickName()};
    for (int i = 0; i < 3; ++i) {
        BookDetailView->addSubview(imageAt({108, 119.0 + 25 * i, 18, 18}, icons[i]));
        auto label = ui::make<ui::Label>(gfx::Rect(132, 115.0 + 25 * i, 180, 25));
        label->setText(texts[i]);
        label->setFont(gfx::Font::systemFont(15));
        label->setTextColor(gfx::Color::rgb255(120, 131, 95));
        label->setBackgroundColor(gfx::Color::clear());
        BookDetailView->addSubview(label);
    }
    auto line = ui::make<ui::View>(gfx::Rect(30, 199, 260, 1));
    line->setBackgroundColor(gfx::Color::rgb255(175, 177, 174));
    BookDetailView->addSubview(line);
    auto text = ui::make<ui::TextView>(gfx::Rect(30, 203, 270, 160));
    text->setText(bag->description());
    text->setEditable(false);
    text->setTextColor(gfx::Color::blackColor());
    text->setFont(gfx::Font::systemFont(15));
    text->setBackgroundColor(gfx::Color::clear());
    BookDetailView->addSubview(text);
    window->addSubview(BookDetailView);
}

// Closes the detail card but keeps the backdrop object for the next opening. Without a card ever
// opened it does nothing.
void MarkViewController::cancleAction() {
    if (!BookDetailView) return;
    // The loop runs over a copy of the list, because removing a view changes the parent's own list
    // of subviews.
    for (auto& sub : std::vector<std::shared_ptr<ui::View>>(BookDetailView->subviews()))
        sub->removeFromSuperview();
    BookDetailView->removeFromSuperview();
}

// Answers a tap on a package by its state text: "3" offers a new download, "2" opens the package,
// "0" and "1" say it is still loading, and any other text does nothing. The ids, author and book
// name are stored first, because the alert answers, the side panel and the reader opened from it
// work from these fields and not from the button.
void MarkViewController::dirAction(UICustomButton& button) {
    // While packages are being edited a tap must not open one or change the stored selection; only
    // the badges act then.
    if (bagEdit) return;
    _itemId = button.itemId().value_or("");
    _bagID = button.bagId().value_or("");
    _auther = button.auther().value_or("");
    _bookName = button.bookName().value_or("");
    const std::string state = button.state().value_or("");
    if (state == "3") {
        auto alertView =
            ui::make<ui::AlertView>("提示", "想重新下载此书包吗？", sharedAs<MarkViewController>(), "确定",
                                    std::vector<std::string>{"取消"});
        alertView->setTag(kRestartAlertTag);
        alertView->show();
    } else if (state == "2") {
        // The stored state alone is not enough: the files are read as well before the panel opens,
        // so a package marked "2" with unreadable chapters leads to the damage notice.
        if (chaptersRead(_itemId, _bagID)) {
            openDir();
        } else {
            // A package whose chapters cannot be read says so, then offers to be downloaded again.
            auto alertView =
                ui::make<ui::AlertView>("警告", "抱歉！此书包已损坏..", sharedAs<MarkViewController>(),
                                        "确定", std::vector<std::string>{});
            alertView->setTag(kDamagedAlertTag);
            alertView->show();
        }
    } else if (state == "0" || state == "1") {
        // This notice has no delegate, since its one button needs no answer.
        ui::make<ui::AlertView>("提示", "正下载书包，请稍候..", std::weak_ptr<ui::AlertViewDelegate>(),
                                "确定")
            ->show();
    }
}

// Remembers the package for the confirmation that follows. The ids go into bag_itemId and
// bag_bagId rather than _itemId and _bagID, so that asking about a deletion leaves the package
// opened last as it was.
void MarkViewController::delAction(UICustomButton& button) {
    bag_itemId = button.itemId().value_or("");
    bag_bagId = button.bagId().value_or("");
    auto alertView = ui::make<ui::AlertView>("温馨提醒", "确定要删除吗？", sharedAs<MarkViewController>(),
                                             "确定", std::vector<std::string>{"取消"});
    alertView->setTag(kDeleteAlertTag);
    alertView->show();
}

// Receives the answers to all alerts that name this controller as delegate. An alert carries
// nothing but its tag, so the package meant is the one held in the id fields since the alert was
// shown.
void MarkViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    // The damage notice comes before the index test because it has a single button: dismissing it
    // always leads on to the offer, which has a tag of its own.
    if (alert.tag() == kDamagedAlertTag) {
        auto offer = ui::make<ui::AlertView>("提示", "想重新下载此书包吗？", sharedAs<MarkViewController>(),
                                             "确定", std::vector<std::string>{"取消"});
        offer->setTag(kDamagedRestartAlertTag);
        offer->show();
        return;
    }
    // Index 0 is "确定" in these alerts; "取消" ends here without effect.
    if (index != 0) return;
    if (alert.tag() == kDamagedRestartAlertTag) {
        // The damaged package's unpacked folder goes too, so that the new file is the one read.
        data store;
        const auto row = store.getDataFromBookBagOfBookidBagid(_itemId, _bagID);
        if (const auto folder =
                ReadLocalService::getFullPathOfBookidCharpt(_itemId, row->bagname().value_or("")))
            fnd::Paths::removeTree(*folder);
        restartPackage();
        return;
    }
    if (alert.tag() == kRestartAlertTag) {
        restartPackage();
    } else if (alert.tag() == kDeleteAlertTag) {
        deletePackage(bag_itemId, bag_bagId);
    } else if (alert.tag() == kFullAlertTag) {
        // With the bag full the reader is sent back to the grid to make room. The panel slides to
        // x 330, just past the 320-point screen, and keeps its views; openDir clears them next
        // time.
        witch = 0;
        if (auto panel = DirView)
            ui::View::animateWithDuration(0.5, [panel] {
                auto frame = panel->frame();
                panel->setFrame({330, frame.y(), frame.width(), frame.height()});
            });
    } else if (alert.tag() == kExistsAlertTag || alert.tag() == kRunningAlertTag) {
        // Both questions, about a package already present and about one still loading, end in the
        // same deletion, of the list entry that downAction remembered.
        deleteListedPackage();
    }
}

// Downloads the package held in _itemId and _bagID again; with either id empty it does nothing.
// The state is set to "0" before the download starts and the grid is read afterwards, so the new
// buttons carry "0" and a tap on one reports a running download instead of offering another
// restart.
void MarkViewController::restartPackage() {
    if (_itemId.empty() || _bagID.empty()) return;
    data store;
    store.changeBagStateBagidState(_itemId, _bagID, std::string("0"));
    FileDownload2::startWithUrlBookIdBagIdDelegate(
        FileDownload2::urlOfBookIdBagIdListUrl(_itemId, _bagID, {}), _itemId, _bagID,
        sharedAs<MarkViewController>());
    reloadPackageGrid();
}

// Used both for the badges of the grid and for the download list of the panel, so the ids come as
// arguments. The grid is read again after the removal, so that the package's button disappears
// with it.
void MarkViewController::deletePackage(const std::string& bookId, const std::string& bagId) {
    DownloadQueue::deletePackage(bookId, bagId);
    reloadPackageGrid();
}

// Reads the packages from the store and rebuilds the grid. The order is fixed, as each step works
// on the result of the one before: rows into dataArray_, groups into bagArray, cells into
// bagCells, then the table.
void MarkViewController::reloadPackageGrid() {
    data store;
    // dataArray_ is shared with the followed-books segment, whose creatCells reads it too. The
    // download callbacks therefore check chose_ before they come here.
    dataArray_.clear();
    for (auto& row : store.getAllFromBookBag()) dataArray_.push_back(row);
    creatBagArray();
    creatBagCells();
    table->reloadData();
}

void MarkViewController::downloadComplete(FileDownload2&) {
    mark("downloadComplete");
    // With another segment showing, a reload would replace that segment's rows with packages.
    if (chose_ == 1) reloadPackageGrid();
}

// The notice appears whichever segment is showing; only the refresh of the grid depends on the
// downloads segment being chosen.
void MarkViewController::downloadCompleteFail(FileDownload2&) {
    mark("downloadCompleteFail");
    ui::make<ui::AlertView>("提示", "网络异常，书包下载失败！", std::weak_ptr<ui::AlertViewDelegate>(),
                            "确定")
        ->show();
    if (chose_ == 1) reloadPackageGrid();
}

// Opens the side panel for the package in _itemId and _bagID, which dirAction has set. The panel
// is filled off screen at the right and then slid in, always starting on the contents tab. Panel
// and table are made once and kept; the strip, images and tab buttons are made anew at each
// opening.
void MarkViewController::openDir() {
    auto app = AppServices::current();
    auto window = app ? app->window() : nullptr;
    if (!window) return;
    const bool tall = window->bounds().height() >= 568;
    if (!DirView) {
        DirView = ui::make<ui::View>(gfx::Rect(330, 0, 320, tall ? 568 : 480));
        DirView->setBackgroundColor(gfx::Color::clear());
    }
    // A drag-close keeps the panel's views; an opening starts from an empty panel, so that nothing of
    // the last one (its tab buttons above all) stays beneath the new views.
    for (auto& sub : std::vector<std::shared_ptr<ui::View>>(DirView->subviews())) sub->removeFromSuperview();
    DirView->addSubview(imageAt({0, 20, 320, 568}, "dir_bg.png"));
    DirView->addSubview(imageAt({32, tall ? 240.0 : 200.0, 18, 70}, "right_.png"));
    // An invisible button over the left 55 points: a tap beside the panel's content closes it.
    auto strip = ui::Button::buttonWithType(ui::ButtonType::Custom);
    strip->setFrame({0, 20, 55, 568});
    std::weak_ptr<MarkViewController> weak = sharedAs<MarkViewController>();
    strip->addTarget(weak.lock(), &MarkViewController::hiddenDir, ui::ControlEvents::TouchUpInside);
    DirView->addSubview(strip);
    window->addSubview(DirView);
    // The cells have to exist before the table is reloaded below, or it would show the chapters of
    // the package opened before.
    creatDirCellsBagId(_itemId, _bagID);
    if (!dirTable_) {
        // A plain table: its rows read taps and drags themselves. It ends at the screen's right edge.
        dirTable_ = makePlainList({50, 70, 270, tall ? 498.0 : 410.0});
        dirTable_->setTag(kDirTableTag);
    }
    DirView->addSubview(dirTable_);
    dirTable_->reloadData();
    dirTable_->setContentOffset({0, 0});
    // Set before setTabLooks runs, which colours the two buttons by this value.
    witch = 0;
    // The handler keeps a weak pointer: the controller owns the panel, the panel its buttons and
    // the buttons their handlers, so a shared one would close a circle and keep the controller
    // alive.
    auto tab = [&](const gfx::Rect& frame, const std::string& title, void (MarkViewController::*action)()) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(frame);
        button->setTitleForState(title, ui::ControlState::Normal);
        button->addTarget(
            [weak, action](ui::Control&) {
                if (auto self = weak.lock()) ((*self).*action)();
            },
            ui::ControlEvents::TouchUpInside);
        DirView->addSubview(button);
        return button;
    };
    dir_button = tab({70, 27, 90, 35}, "目录", &MarkViewController::goToDirAction);
    download_button = tab({180, 27, 90, 35}, "下载", &MarkViewController::goToDownladAction);
    setTabLooks();
    // The animation works on its own shared copy of the panel and so does not depend on this
    // controller still existing.
    auto panel = DirView;
    ui::View::animateWithDuration(0.2, [panel] {
        auto frame = panel->frame();
        panel->setFrame({0, frame.y(), frame.width(), frame.height()});
    });
}

// Makes one row for each chapter of the package. When the contents cannot be read the list stays
// empty, since the old cells are cleared first.
void MarkViewController::creatDirCellsBagId(const std::string& bookId, const std::string& bagId) {
    dirCells.clear();
    auto chapters = ReadLocalService::getDirectoryOfBookidAndBagid(bookId, bagId);
    if (!chapters) return;
    for (size_t i = 0; i < chapters->size(); ++i) {
        auto cell = ui::make<UICustomTableViewCell>(ui::TableViewCellStyle::Default, "Cell1",
                                                    sharedAs<MarkViewController>());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        // The tag is the chapter's position in the contents, the same numbering that
        // dirSelectIndex uses.
        cell->setTag(static_cast<int>(i));
        auto label = ui::make<ui::Label>(gfx::Rect(5, 5, 200, 25));
        label->setText((*chapters)[i]->bookChapter());
        label->setFont(gfx::Font::systemFont(15));
        label->setTextColor(gfx::Color::rgb255(147, 147, 147));
        label->setBackgroundColor(gfx::Color::clear());
        cell->contentView()->addSubview(label);
        cell->contentView()->addSubview(imageAt({0, 39, 270, 1}, "spec_bg.png"));
        dirCells.push_back(cell);
    }
}

// Closes the panel with its views removed at once, so an empty, clear panel is what slides out. It
// stays attached to the window at x 330. Setting witch back to 0 happens even when no panel was
// ever made.
void MarkViewController::hiddenDir() {
    witch = 0;
    if (!DirView) return;
    for (auto& sub : std::vector<std::shared_ptr<ui::View>>(DirView->subviews())) sub->removeFromSuperview();
    auto panel = DirView;
    ui::View::animateWithDuration(0.5, [panel] {
        auto frame = panel->frame();
        panel->setFrame({330, frame.y(), frame.width(), frame.height()});
    });
}

// Opens the chapter at this position in the reader. It acts on the contents tab only, because on
// the download tab (witch 1) the rows hold packages and an index would mean something else.
void MarkViewController::dirSelectIndex(int index) {
    if (witch != 0 || !DirView) return;
    for (auto& sub : std::vector<std::shared_ptr<ui::View>>(DirView->subviews())) sub->removeFromSuperview();
    // The panel hangs on the window above the navigation controller, so it would cover the reader
    // if it stayed. It goes before the index is checked, which means that a bad index also closes
    // it.
    DirView->removeFromSuperview();
    // Read again from the package with the same ids that filled the rows, so the index fits the
    // order shown.
    auto chapters = ReadLocalService::getDirectoryOfBookidAndBagid(_itemId, _bagID);
    if (!chapters || index < 0 || index >= static_cast<int>(chapters->size())) return;
    auto reader = ui::make<TurnPageViewController>();
    reader->setIsLocal(true);
    reader->setChapFilename((*chapters)[index]->chapterId());
    reader->setBagId(_bagID);
    reader->setBookIdLocal(_itemId);
    // A chapter picked from the contents starts with both values at 0, whereas openHistoryRow
    // passes on the saved ones.
    reader->setParam1(0);
    reader->setParam2(0);
    reader->setAuthorLocal(_auther);
    if (auto nav = navigationController()) nav->pushViewControllerAnimated(reader, false);
}

// Moves the panel along with a drag. The distance is added to the present position, so callers
// pass the step since the last call and not the whole way: steps of 5 and 7 from x 0 leave it at
// 12. Once x is below 0 further steps are ignored until moveDirEnd puts the panel back.
void MarkViewController::cancleDirAction(float distance) {
    if (!DirView || DirView->frame().x() < 0) return;
    auto frame = DirView->frame();
    DirView->setFrame({frame.x() + distance, frame.y(), frame.width(), frame.height()});
}

// Settles the panel when the drag ends. Beyond 20 points it slides out, otherwise it returns: let
// go at 21 it runs to 330 in half a second, at 20 it goes back to 0 in 0.2.
void MarkViewController::moveDirEnd() {
    if (!DirView) return;
    auto panel = DirView;
    const bool out = panel->frame().x() > 20;
    if (out) witch = 0;
    ui::View::animateWithDuration(out ? 0.5 : 0.2, [panel, out] {
        auto frame = panel->frame();
        panel->setFrame({out ? 330.0 : 0.0, frame.y(), frame.width(), frame.height()});
    });
}

// Colours the two tab buttons by witch, so that must be set before the call. Buttons not made yet
// are passed over.
void MarkViewController::setTabLooks() {
    auto look = [](const std::shared_ptr<ui::Button>& button, bool selected) {
        if (!button) return;
        button->setTitleColorForState(selected ? gfx::Color::whiteColor() : gfx::Color::rgb255(95, 95, 95),
                                      ui::ControlState::Normal);
        // Passing no image takes the highlight off the tab that was selected before.
        button->setBackgroundImageForState(selected ? gfx::Image::named("button_select_bg.png") : nullptr,
                                           ui::ControlState::Normal);
    };
    look(dir_button, witch == 0);
    look(download_button, witch == 1);
}

// The cells are built again for the current package and the table is reloaded last, so that it
// does not show rows of the other tab.
void MarkViewController::goToDirAction() {
    witch = 0;
    setTabLooks();
    creatDirCellsBagId(_itemId, _bagID);
    showTabFromTop();
}

// Switches the panel to the list of packages the server offers for the book. The service is made
// on the first visit and kept, so that coming back to the tab can use the entries already loaded.
void MarkViewController::goToDownladAction() {
    witch = 1;
    setTabLooks();
    if (!downLoadService) {
        downLoadService = std::make_shared<DownLoadDirectoryService>();
        downLoadService->setDelegate(weakAs<ServiceDelegate>());
    }
    // A request goes out only when the service holds another book's list. The old entries are
    // dropped first, because creatDownloadCell below reads the same array and would otherwise
    // offer packages of the previous book.
    if (downLoadService->itemId().value_or("") != _itemId) {
        downLoadService->array().clear();
        downLoadService->getDirectoryPage(_itemId, "1");
    }
    creatDownloadCell();
    showTabFromTop();
}

void MarkViewController::showTabFromTop() {
    if (!dirTable_) return;
    // The other tab's rows: the offset of the rows shown before means nothing for them.
    dirTable_->reloadData();
    dirTable_->setContentOffset({0, 0});
}

// Builds the rows of the download tab from the service's entries, three to a row as in the grid.
// Each button's look is taken from the store at this moment, so this has to run again after a
// package is added or removed.
void MarkViewController::creatDownloadCell() {
    downLoadCells.clear();
    if (!downLoadService) return;
    const auto& entries = downLoadService->array();
    data store;
    std::weak_ptr<MarkViewController> weak = sharedAs<MarkViewController>();
    for (size_t first = 0; first < entries.size(); first += 3) {
        auto cell = ui::make<UICustomTableViewCell>(ui::TableViewCellStyle::Default, "",
                                                    sharedAs<MarkViewController>());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        for (size_t k = first; k < entries.size() && k < first + 3; ++k) {
            const auto& entry = entries[k];
            // In this list an entry's itemId is the package id, while the book id is _itemId. The
            // answer 6 is taken as not present and gives the grey title; any other answer gives
            // the white title on the "downed" image.
            const bool absent = store.isOfBookidBagid(_itemId, entry->itemId()) == 6;
            auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
            // The tag is the index into the whole list, not into the row, because downAction uses
            // it to look the entry up.
            button->setTag(static_cast<int>(k));
            button->setBackgroundImageForState(gfx::Image::named(absent ? "down_bg.png" : "downed_bg.png"),
                                               ui::ControlState::Normal);
            button->setTitleColorForState(absent ? gfx::Color::grayColor() : gfx::Color::whiteColor(),
                                          ui::ControlState::Normal);
            button->setTitleForState(withoutChapterMarks(entry->itemTitle().value_or("")),
                                     ui::ControlState::Normal);
            button->titleLabel()->setFont(gfx::Font::systemFont(13));
            // Entry 7 lies in the row starting at 6, in column 1, so its button begins at 5 + 90 =
            // 95.
            button->setFrame({5 + 90 * static_cast<double>(k % 3), 5, 80, 35});
            button->addTarget(
                [weak](ui::Control& control) {
                    if (auto self = weak.lock()) self->downAction(control.tag());
                },
                ui::ControlEvents::TouchUpInside);
            cell->contentView()->addSubview(button);
        }
        downLoadCells.push_back(cell);
    }
}

// Starts the tapped package or asks what to do with it. A tag outside the present list is ignored,
// since the list may have changed after the button was made.
void MarkViewController::downAction(int tag) {
    if (!downLoadService || tag < 0 || tag >= static_cast<int>(downLoadService->array().size())) return;
    auto entry = downLoadService->array()[tag];
    // Stored before the alert, because deleteListedPackage takes the package id from here once the
    // reader agrees.
    bag_bagId = entry->itemId().value_or("");
    data store;
    const int answer = store.isLoadOfBookidBagid(_itemId, entry->itemId());
    // Answers above 3 start the download straight away. Of the rest, 0 means it is running and 2
    // that the bag is full; the others, such as 1 and 3, keep the default message that the package
    // exists.
    if (answer > 3) {
        startListedPackage(*entry);
        return;
    }
    std::string message = "书包已存在，确定删除？";
    int alertTag = kExistsAlertTag;
    if (answer == 0) {
        message = "书包正在下载，确定删除？";
        alertTag = kRunningAlertTag;
    } else if (answer == 2) {
        message = "书包已满，请去书包管理界面删除";
        alertTag = kFullAlertTag;
    }
    auto alertView = ui::make<ui::AlertView>("提示", message, sharedAs<MarkViewController>(), "确定",
                                             std::vector<std::string>{"取消"});
    alertView->setTag(alertTag);
    alertView->show();
}

// Adds the package to the store and starts its download. The row goes in first with state "0", so
// that both the list and the grid, which are rebuilt from the store afterwards, already show the
// package as taken.
void MarkViewController::startListedPackage(const Item& entry) {
    const std::string bagId = entry.itemId().value_or("");
    data store;
    store.insertIntoBookBagBookidBagidBagnameAuthornameUrlState(_bookName, _itemId, bagId, entry.itemTitle(),
                                                                _auther, std::string(), std::string("0"));
    FileDownload2::startWithUrlBookIdBagIdDelegate(
        FileDownload2::urlOfBookIdBagIdListUrl(_itemId, bagId, entry.imgurl()), _itemId, bagId,
        sharedAs<MarkViewController>());
    creatDownloadCell();
    if (dirTable_) dirTable_->reloadData();
    // The short message needs a window to appear on; without one it is left out and the download
    // goes on.
    if (auto app = AppServices::current(); app && app->window())
        ui::make<UICustomAlert>()->setTextInView("已经加入下载列表", app->window());
    reloadPackageGrid();
}

// Pairs the panel's book with the package remembered by downAction; bag_itemId belongs to the
// badges and is not used here. The list is rebuilt after the deletion, so that the entry's button
// is drawn from the store's new answer.
void MarkViewController::deleteListedPackage() {
    deletePackage(_itemId, bag_bagId);
    creatDownloadCell();
    if (dirTable_) dirTable_->reloadData();
}

// Groups the flat rows of dataArray_ into bagArray by book id and title, which is why a book's
// packages share one heading. A missing id or title counts as empty text.
void MarkViewController::creatBagArray() {
    markview::groupRows<Item>(dataArray_, bagArray, [](const Item& row) {
        return std::make_pair(row.itemId().value_or(""), row.itemTitle().value_or(""));
    });
}
