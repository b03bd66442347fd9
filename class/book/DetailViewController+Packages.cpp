// The packages tab: the book's packages three to a row, each showing whether it is on the device; a tap
// starts a download within the quota or offers to delete; a full quota opens a panel of every stored
// package to make room.
#include <filesystem>
#include <system_error>

#include "book/CoverViews.h"
#include "book/DetailViewController.h"
#include "foundation/Defaults.h"
#include "foundation/RunLoop.h"
#include "service/PVService.h"
#include "shelf/FileDownload2.h"
#include "store/data.h"
#include "ui/AlertView.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "util/UICustomButton.h"

namespace {

const gfx::Color kText = gfx::Color::rgb255(56, 56, 56);

void count(const std::string& key) {
    PVService::sharedPVService()->setPV(key);
}

// Package ids make file names; only plain names are touched.
bool isPlainName(const std::string& name) {
    if (name.empty()) return false;
    // The loop takes unsigned char because std::isalnum is undefined for negative values, which a
    // byte of a non-ASCII id can be. Slashes fail here; dots pass for the sake of ".flb", so the
    // last test rules out "..".
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') return false;
    return name.find("..") == std::string::npos;
}

// The ids are joined with nothing between them, so book "12" and package "3" give "123.flb", and
// the check runs on the whole name. The error_code form of remove does not throw, so a file that
// never arrived is no obstacle.
void removePackageFile(const std::string& bookId, const std::string& bagId) {
    const std::string name = bookId + bagId + ".flb";
    if (!isPlainName(name)) return;
    std::error_code ignored;
    std::filesystem::remove(
        std::filesystem::path(FileDownload2::getDocumentPath() + "/Foliadownloads/") / name, ignored);
}

}  // namespace

// click_[2] is false while this tab is selected, so a second tap stops before navigationIndex. A
// list already held is drawn from memory; otherwise the reply comes back through serviceFinished
// to packageListReply. An empty list counts as not held, so the next visit asks again.
void DetailViewController::toDownLoad() {
    count("param_tch_ios1_07");
    hideFireWheel();
    hideIndicView();
    if (!click_[2]) return;
    navigationIndex(2);
    if (!buffer_downLoad_.empty()) {
        hideChapterScroview();
        myTabView_->reloadData();
        return;
    }
    whichBtnClick_ = 2;
    downLoadservice_->getDirectoryPage(BookId_, "1");
}

// The list is stored before the tab is tested, so a reader who comes back finds it without another
// request. navigationIndex cleared click_[2] when the tab was chosen.
void DetailViewController::packageListReply() {
    buffer_downLoad_ = downLoadservice_->array();
    showFailedPackages(false);
    // A reply for a tab the reader has left only fills its list.
    if (click_[2]) return;
    showGuide(2, DownLoadDirectoryService::kHandle);
    whichBtnClick_ = 2;
    hideChapterScroview();
    myTabView_->reloadData();
}

// Row r holds packages 3r to 3r + 2. With seven packages numberOfRowsInSection gives (7 + 2) / 3 =
// 3 rows, and row 2 draws package 6 and skips 7 and 8. A null entry leaves its column blank.
std::shared_ptr<ui::TableViewCell> DetailViewController::packageCell(int row) {
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    cell->setBackgroundColor(gfx::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    data store;
    for (int i = 0; i < 3; ++i) {
        const int k = 3 * row + i;
        if (k < 0 || k >= static_cast<int>(buffer_downLoad_.size()) || !buffer_downLoad_[k]) continue;
        const Item& package = *buffer_downLoad_[k];
        auto button = cover::customButton({12 + 104.75 * i, 14, 86, 33});
        button->titleLabel()->setFont(gfx::Font::systemFont(14));
        button->setTitleForState(cover::withoutChapterMarks(package.itemTitle().value_or("")),
                                 ui::ControlState::Normal);
        button->setTag(k);
        cover::onTouchUp(button, weakAs<DetailViewController>(),
                         [](DetailViewController& self, ui::Control& control) {
                             self.downloadBookBag(static_cast<ui::Button&>(control));
                         });
        // The state is read from the store whenever a cell is built, so a reload of the table is
        // enough to correct the buttons after a delete or a failed download.
        const int state = store.isLoadOfBookidBagid(BookId_, package.itemId());
        const bool stored = state == 0 || state == 1;
        button->setTitleColorForState(stored ? gfx::Color::whiteColor() : kText, ui::ControlState::Normal);
        button->setBackgroundImageForState(
            cover::image(stored ? "cover_download_2.png" : "cover_download_1.png"), ui::ControlState::Normal);
        cell->contentView()->addSubview(button);
    }
    return cell;
}

// The store's state picks the action: 0, 1 and 3 ask whether to delete, 2 opens the panel, 6
// starts the download, and other values do nothing more. Clearing alertViewMark_ sends the alert's
// answer to packageAlertAnswered, which finds the package by the index carried in the alert's tag.
void DetailViewController::downloadBookBag(ui::Button& button) {
    alertViewMark_ = 0;
    count("param_tch_ios2_01");
    button.setBackgroundImageForState(cover::image("cover_download_2.png"), ui::ControlState::Normal);
    button.setTitleColorForState(gfx::Color::whiteColor(), ui::ControlState::Normal);
    const int k = button.tag();
    if (k < 0 || k >= static_cast<int>(buffer_downLoad_.size()) || !buffer_downLoad_[k]) return;
    const Item& package = *buffer_downLoad_[k];
    data store;
    const int state = store.isLoadOfBookidBagid(BookId_, package.itemId());
    std::weak_ptr<ui::AlertViewDelegate> self = weakAs<ui::AlertViewDelegate>();
    if (state == 0 || state == 1 || state == 3) {
        auto alertView = ui::make<ui::AlertView>(
            "提示", state == 3 ? "书包下载失败，确定删除？" : "书包已存在，确定删除？", self, "取消",
            std::vector<std::string>{"删除"});
        alertView->setTag(k);
        alertView->show();
    } else if (state == 2) {
        creatBookBagView();
    } else if (state == 6) {
        startDownload(package);
    }
}

// An older row for the package goes first, so that the insert does not add a second one for the
// same ids. The new row, with an empty url and state "0", is written before the transfer begins.
void DetailViewController::startDownload(const Item& package) {
    showHaveAddDownloadView("已经加入下载列表..");
    const std::string bagId = package.itemId().value_or("");
    data store;
    store.deleteFromBookBagOfBookidBagid(BookId_, bagId);
    store.insertIntoBookBagBookidBagidBagnameAuthornameUrlState(service_->bookName, BookId_, bagId,
                                                                package.itemTitle(), service_->autnor,
                                                                std::string(), std::string("0"));
    FileDownload2::startWithUrlBookIdBagIdDelegate(
        FileDownload2::urlOfBookIdBagIdListUrl(BookId_, bagId, package.imgurl()), BookId_, bagId,
        weakAs<FileDownloadDelegate>());
}

// Deleting a package, from the tab or from the panel, also stops every queued download of it.
void DetailViewController::deletePackage(const std::string& bookId, const std::string& bagId) {
    // Stopping comes before the row and the file are removed; in the other order a running
    // download could still write after the clean-up.
    FileDownload2::stopDownloadsOfBookIdBagId(bookId, bagId);
    data store;
    store.deleteFromBookBagOfBookidBagid(bookId, bagId);
    removePackageFile(bookId, bagId);
}

// Two kinds of alert arrive here with their buttons in opposite order. The panel's alert, mark 1,
// confirms at index 0 and cancels at 1; the tab's alert cancels at 0 and deletes at 1. Reordering
// the buttons of either means changing its test too.
void DetailViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) {
    if (alertViewMark_ == 1) {
        if (buttonIndex != 0) return;
        deletePackage(alertItemId_, alertBagId_);
        refillBagPanel();
        return;
    }
    packageAlertAnswered(alertView.tag(), buttonIndex);
}

// The index dates from when the alert was opened, so it is checked against the present list, and
// the store is asked for the state again. If that is no longer 0, 1 or 3, nothing is deleted.
void DetailViewController::packageAlertAnswered(int k, int buttonIndex) {
    const bool listed = k >= 0 && k < static_cast<int>(buffer_downLoad_.size()) && buffer_downLoad_[k];
    if (buttonIndex == 0) {
        if (listed) count("param_tch_ios2_02");
        return;
    }
    count("param_tch_ios2_03");
    if (!listed) return;
    count("param_tch_ios2_02");
    const std::string bagId = buffer_downLoad_[k]->itemId().value_or("");
    data store;
    const int state = store.isLoadOfBookidBagid(BookId_, bagId);
    if (state != 0 && state != 1 && state != 3) return;
    deletePackage(BookId_, bagId);
    myTabView_->reloadData();
    showHaveAddDownloadView("书包已删除..");
}

void DetailViewController::downloadComplete(FileDownload2&) {}

void DetailViewController::downloadCompleteFail(FileDownload2&) {
    // A page that has left its stack says nothing.
    if (!navigationController()) return;
    // The empty delegate keeps this alert's answer away from alertViewClickedButtonAtIndex, which
    // would take it for a reply about a package.
    ui::make<ui::AlertView>("提示", "网络异常，书包下载失败！", std::weak_ptr<ui::AlertViewDelegate>(),
                            "确定")
        ->show();
    if (myTabView_) myTabView_->reloadData();
}

// The old message is found by its tag and removed before a new one goes up. The timer holds a weak
// pointer to its own message instead: if a message shown at 0 s is replaced at 0.5 s, the first
// timer at 1 s leaves the second message up until 1.5 s.
void DetailViewController::showHaveAddDownloadView(const std::string& text) {
    if (auto old = view()->viewWithTag(kToastTag)) old->removeFromSuperview();
    auto toast = cover::imageView({75, 200, 170, 30}, "cover_downAndDeleteAlertBg.png");
    toast->layer().setCornerRadius(5);
    toast->setTag(kToastTag);
    toast->addSubview(cover::label({0, 0, 170, 30}, text, gfx::Font::systemFont(15), gfx::Color::whiteColor(),
                                   gfx::TextAlignment::Center));
    view()->addSubview(toast);
    std::weak_ptr<ui::View> weakToast = toast;
    fnd::RunLoop::main().after(1.0, sharedAs<DetailViewController>(), [weakToast] {
        if (auto shown = weakToast.lock()) shown->removeFromSuperview();
    });
}

// The panel is built once and kept. booBagListCancle only moves it below the screen, so a later
// call puts the frame back and refills it.
void DetailViewController::creatBookBagView() {
    const bool isTall = ui::Screen::main().isTall();
    const gfx::Rect frame{0, 0, 320, isTall ? 505.0 : 417.0};
    if (bagListView_ && bagListTabView_) {
        bagListView_->setFrame(frame);
        refillBagPanel();
        return;
    }
    bagListView_ = cover::clearView(frame);
    view()->addSubview(bagListView_);
    bagListView_->addSubview(cover::imageView(frame, "cover_delete_blackbg.png"));
    auto card = cover::imageView({5, isTall ? 142.0 : 54.0, 310, 358}, "cover_delete_bg.png");
    card->setUserInteractionEnabled(true);
    bagListView_->addSubview(card);
    auto top = cover::imageView({5, 5, 300, 47}, "cover_delete_topBg.png");
    top->addSubview(cover::label({0, 5, 300, 16}, "书包空间不足", gfx::Font::systemFont(15),
                                 gfx::Color::blackColor(), gfx::TextAlignment::Center));
    top->addSubview(cover::label({0, 26, 300, 16}, "点击下列书包可进行删除", gfx::Font::systemFont(15),
                                 gfx::Color::blackColor(), gfx::TextAlignment::Center));
    card->addSubview(top);
    std::weak_ptr<DetailViewController> weak = sharedAs<DetailViewController>();
    bagListTabView_ = makePlainList({5, 62, 300, 236});
    bagListTabView_->setTag(kPanelTableTag);
    card->addSubview(bagListTabView_);
    auto back = cover::customButton({5, 308, 300, 40});
    back->setTitleForState("返回封面", ui::ControlState::Normal);
    back->titleLabel()->setFont(gfx::Font::systemFont(16));
    back->setTitleColorForState(gfx::Color::whiteColor(), ui::ControlState::Normal);
    back->setBackgroundImageForState(cover::image("cover_deleteCancle.png"), ui::ControlState::Normal);
    cover::onTouchUp(back, weak, [](DetailViewController& self, ui::Control&) { self.booBagListCancle(); });
    card->addSubview(back);
    refillBagPanel();
}

// Rows are grouped by book in order of first appearance: books A, B, A make group A with two
// packages and group B with one. bagArray_ and bagCells_ must stay parallel, since the table uses
// one section number for both. Here itemId() is the book's id and bagid() the package's, whereas
// in buffer_downLoad_ itemId() is the package's.
void DetailViewController::refillBagPanel() {
    data store;
    bookBagDataArr_ = store.getAllFromBookBag();
    bagArray_.clear();
    for (auto& row : bookBagDataArr_) {
        if (!row) continue;
        const std::string bookId = row->itemId().value_or("");
        std::shared_ptr<BookShelfItem> group;
        for (auto& one : bagArray_)
            if (one->bookId == bookId) group = one;
        if (!group) {
            group = std::make_shared<BookShelfItem>();
            group->bookId = bookId;
            group->bookName = row->itemTitle().value_or("");
            bagArray_.push_back(group);
        }
        group->data.push_back(row);
    }
    bagCells_.clear();
    const double xs[3] = {5, 107.5, 211};
    for (auto& group : bagArray_) {
        std::vector<std::shared_ptr<ui::TableViewCell>> cells;
        for (size_t j = 0; j < group->data.size(); j += 3) {
            auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell1");
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            for (size_t i = 0; i < 3 && j + i < group->data.size(); ++i) {
                auto row = std::dynamic_pointer_cast<Item>(group->data[j + i]);
                if (!row) continue;
                auto button = ui::make<UICustomButton>();
                button->setFrame({xs[i], 11, 86, 33.5});
                button->setItemId(row->itemId());
                button->setBagId(row->bagid());
                button->setState(row->state());
                button->setBagName(row->bagname());
                button->setBackgroundImageForState(cover::image("cover_deleteBtnBg.png"),
                                                   ui::ControlState::Normal);
                button->setBackgroundColor(gfx::Color::clear());
                button->setTitleForState(cover::withoutChapterMarks(row->bagname().value_or("")),
                                         ui::ControlState::Normal);
                button->titleLabel()->setFont(gfx::Font::systemFont(14));
                button->setTitleColorForState(gfx::Color::blackColor(), ui::ControlState::Normal);
                // The button keeps its handler, so a strong pointer to the button inside it would
                // keep the button alive for good. The handler needs it because a plain Control
                // does not offer the ids.
                std::weak_ptr<UICustomButton> weakButton = button;
                cover::onTouchUp(std::static_pointer_cast<ui::Button>(button), weakAs<DetailViewController>(),
                                 [weakButton](DetailViewController& self, ui::Control&) {
                                     if (auto one = weakButton.lock())
                                         self.deleteBookBag(one->currentTitle(), one->itemId().value_or(""),
                                                            one->bagId().value_or(""));
                                 });
                cell->contentView()->addSubview(button);
            }
            cells.push_back(cell);
        }
        bagCells_.push_back(std::move(cells));
    }
    if (bagListTabView_) bagListTabView_->reloadData();
}

// At y = 600 the panel lies below even the 568-point screen. The main table is reloaded because
// packages deleted in the panel may belong to this book.
void DetailViewController::booBagListCancle() {
    if (bagListView_) bagListView_->setFrame({0, 600, 320, ui::Screen::main().isTall() ? 368.0 : 280.0});
    myTabView_->reloadData();
}

// The panel can list packages of other books, so an index into buffer_downLoad_ would not do; both
// ids are kept until the alert is answered. The title had its chapter marks removed, and the
// message puts them back around it.
void DetailViewController::deleteBookBag(const std::string& title, const std::string& bookId,
                                         const std::string& bagId) {
    alertViewMark_ = 1;
    alertItemId_ = bookId;
    alertBagId_ = bagId;
    ui::make<ui::AlertView>("提示", "确定删除第" + title + "章？", weakAs<ui::AlertViewDelegate>(), "确定",
                            std::vector<std::string>{"取消"})
        ->show();
}
