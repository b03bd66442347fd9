// The bookmark tab of the table of contents.
#include "foundation/DateFormatter.h"
#include "foundation/Defaults.h"
#include "foundation/TextValue.h"
#include "reader/TurnDirectoryViewController.h"
#include "store/data.h"
#include "ui/AlertView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "util/Utils.h"

namespace {

std::shared_ptr<ui::Label> tagLabel(const gfx::Rect& frame, const std::string& text, double size,
                                    gfx::Color color) {
    return Utils::getLabelWithRectTextFontTextColorTextAlignmentTextBackgroundColor(
        frame, gfx::Font::systemFont(size), color, gfx::TextAlignment::Left, text, gfx::Color::clear());
}

std::shared_ptr<ui::ImageView> tagPicture(const gfx::Rect& frame, const std::string& name) {
    auto view = ui::make<ui::ImageView>(frame);
    view->setImage(gfx::Image::named(name));
    return view;
}

}  // namespace

// Flips between the contents (showTab_ 1) and the bookmarks (2). showTab_ has to change before
// reloadData, because the row count, the cells, the row height and the meaning of a tap are chosen
// by it.
void TurnDirectoryViewController::switchAction() {
    const bool dark = night();
    if (showTab_ == 1) {
        // The bookmarks are read from the store at each switch to this tab, under the book id of
        // the mode the screen was opened in.
        tagArray_ = std::make_shared<data>()->getAllBooktagsOfBookidIsLocal(
            isLocal_ ? localBookId_ : onlineBookId_, isLocal_);
        showTab_ = 2;
        labelTitle_->setText("标签");
        btnSwitch_->setBackgroundImageForState(
            gfx::Image::named(dark ? "readBtn_3_night.png" : "readBtn_3.png"), ui::ControlState::Normal);
        // The bar pages the catalogue, so it leaves together with the contents; with fewer than
        // two pages it is already hidden.
        if (pagingBarWanted()) showPagingBar(false);
        // The other tab's rows start at their first row, whatever the contents' offset was.
        table_->reloadData();
        table_->setContentOffset({0, 0});
        if (tagArray_.empty()) {
            if (!errorPage_) initErrorPage();
            view()->addSubview(errorPage_);
        }
        return;
    }
    showTab_ = 1;
    labelTitle_->setText("目录");
    btnSwitch_->setBackgroundImageForState(gfx::Image::named("booktag_1.png"), ui::ControlState::Normal);
    if (pagingBarWanted()) showPagingBar(true);
    table_->reloadData();
    table_->setContentOffset({0, 0});
    // Dropping the view as well as removing it makes the next empty list build a new one, in the
    // theme valid then.
    if (errorPage_) {
        errorPage_->removeFromSuperview();
        errorPage_.reset();
    }
}

// Only builds the notice for an empty bookmark list; the callers add it to the view.
void TurnDirectoryViewController::initErrorPage() {
    errorPage_ = ui::make<ui::View>(gfx::Rect(0, 215, 320, 100));
    errorPage_->setBackgroundColor(gfx::Color::clear());
    errorPage_->addSubview(tagPicture({114.5, 0, 91, 74}, "notag.png"));
    auto label = tagLabel({0, 74, 320, 26}, "您还没有添加标签..", 17,
                          night() ? gfx::Color::rgb255(167, 167, 167) : gfx::Color::white(0.5));
    label->setTextAlignment(gfx::TextAlignment::Center);
    errorPage_->addSubview(label);
}

// Lays out one bookmark in a row 80 high, the height heightForRowAtIndexPath gives this tab: texts
// start at 5, 28 and 50, and the last row gets a closing line at 78. The other rows need none,
// since the row after them draws a line at its own top.
std::shared_ptr<ui::TableViewCell> TurnDirectoryViewController::tagCell(int row) {
    const bool dark = night();
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "TurnDirectoryTagCell");
    cell->setBackgroundColor(gfx::Color::clear());
    // A row past the array gets an empty cell instead of an invalid read.
    if (row < 0 || row >= static_cast<int>(tagArray_.size())) return cell;
    const auto& tag = *tagArray_[row];
    auto content = cell->contentView();
    const gfx::Color lineColor = dark ? gfx::Color::rgb255(56, 56, 56) : gfx::Color::rgb255(185, 182, 177);
    const gfx::Color textColor = dark ? gfx::Color::rgb255(167, 167, 167) : gfx::Color::rgb255(31, 30, 30);
    auto line = ui::make<ui::View>(gfx::Rect(15, 0, 290, 1));
    line->setBackgroundColor(lineColor);
    content->addSubview(line);
    if (tag.type == 1 || tag.type == 2)
        content->addSubview(
            tagPicture({15, 8, 17.5, 10.5}, tag.type == 1 ? "booktag_online.png" : "booktag_local.png"));
    content->addSubview(tagLabel({35, 5, 244, 20}, tag.chaptername.value_or(""), 16, textColor));
    content->addSubview(tagLabel({35, 28, 244, 20}, tag.description.value_or(""), 14, textColor));
    fnd::DateFormatter formatter;
    formatter.setDateFormat("yyyy/MM/dd HH:mm:ss");
    const double seconds = static_cast<double>(fnd::intValue(tag.createtime.value_or("")));
    content->addSubview(tagLabel({35, 50, 244, 20}, formatter.stringFromDate(seconds), 14, textColor));
    content->addSubview(tagPicture({276, -10, 44, 44}, "booktag_2.png"));
    if (row == static_cast<int>(tagArray_.size()) - 1) {
        auto last = ui::make<ui::View>(gfx::Rect(15, 78, 290, 1));
        last->setBackgroundColor(lineColor);
        content->addSubview(last);
    }
    return cell;
}

bool TurnDirectoryViewController::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return showTab_ == 2;
}

std::string TurnDirectoryViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return "删除";
}

// Deletes in the store, then in the array, and only then reloads, so that the table counts its
// rows from the shortened list. With three rows and row 1 deleted, the former row 2 becomes row 1.
void TurnDirectoryViewController::commitEditingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                                      ui::TableViewCellEditingStyle style,
                                                                      const ui::IndexPath& indexPath) {
    if (showTab_ != 2 || style != ui::TableViewCellEditingStyle::Delete) return;
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(tagArray_.size())) return;
    const auto tag = tagArray_[indexPath.row];
    std::make_shared<data>()->deleteBookTag_BookidAndChapteridAndTypeAndWordIndex(tag->bookid, tag->chapterid,
                                                                                  tag->type, tag->wordindex);
    tagArray_.erase(tagArray_.begin() + indexPath.row);
    tableView.reloadData();
    if (tagArray_.empty()) {
        if (!errorPage_) initErrorPage();
        view()->addSubview(errorPage_);
    }
    // Read on leaving: jumpBack and pickContentsRow then have the reading screen redraw, as it may
    // still show the deleted mark.
    isDeleted_ = true;
}

// Opens the reader at a bookmark according to its type: 1 goes straight to the online chapter, 2
// to the package if it is still loaded, with a question to the user if not; other types only close
// this screen. The reader is looked up before popBack because the lookup depends on this screen's
// place on the stack.
void TurnDirectoryViewController::pickTag(int row) {
    if (row < 0 || row >= static_cast<int>(tagArray_.size())) return;
    const auto tag = tagArray_[row];
    auto below = reader();
    if (tag->type == 1) {
        if (below)
            below->reLoadOnlineOfBookidAndChapteridAndWordindex(tag->bookid.value_or(""),
                                                                tag->chapterid.value_or(""), tag->wordindex);
        popBack();
        return;
    }
    if (tag->type == 2) {
        if (std::make_shared<data>()->isLoadOfBookidBagid(tag->bookid, tag->bagid) == 1) {
            if (below) {
                below->setAuthorLocal("未知");
                below->reLoadLocalOfBookidAndBagidAndChapterfileAndWordindex(
                    tag->bookid.value_or(""), tag->bagid.value_or(""), tag->chapterfile.value_or(""),
                    tag->wordindex);
            }
            popBack();
            return;
        }
        // The answer arrives later, in alertViewClickedButtonAtIndex, which knows nothing of the
        // row, so the target is kept in fields. The screen stays open until then.
        willOnlineBookid_ = tag->bookid.value_or("");
        willOnlineChapterid_ = tag->chapterid.value_or("");
        willOnlineWordindex_ = tag->wordindex;
        auto question =
            ui::make<ui::AlertView>("提示", "此书包已不存在，去在线阅读？", weakAs<ui::AlertViewDelegate>(),
                                    "取消", std::vector<std::string>{"确定"});
        question->show();
        return;
    }
    popBack();
}

// Cancel leaves the bookmark tab as it is. The other button opens the target saved by pickTag and
// closes this screen, which happens even when there is no reader below.
void TurnDirectoryViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    if (index == alert.cancelButtonIndex()) return;
    if (auto below = reader())
        below->reLoadOnlineOfBookidAndChapteridAndWordindex(willOnlineBookid_, willOnlineChapterid_,
                                                            willOnlineWordindex_);
    popBack();
}
