// The book-lists tab: the readers' lists that hold the book, each with its size, its comment on the
// book and its name; a tap opens the list.
#include <algorithm>

#include "book/CoverViews.h"
#include "book/DetailBookListViewController.h"
#include "book/DetailViewController.h"
#include "book/TopLabel.h"
#include "gfx/TextMeasurer.h"
#include "service/PVService.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "util/Utils.h"

namespace {

const gfx::Color kGreen = gfx::Color::rgb255(118, 200, 1);
const gfx::Color kGrey = gfx::Color::rgb255(119, 119, 119);

// Used for both measuring and drawing, so the height allows for the words put before the comment.
std::string commentOf(const BookListItem& list) {
    return "书评 : " + list.scblItemBookdes.value_or("");
}

// Measures at 250 points, the width of the label in bookListCell; the two have to change together.
double commentHeight(const BookListItem& list) {
    return gfx::TextMeasurer::shared()
        .sizeOfText(std::string_view(commentOf(list)), gfx::Font::systemFont(11), {250, 3000},
                    gfx::LineBreakMode::WordWrap)
        .height;
}

}  // namespace

void DetailViewController::moreShuDan() {
    mark("DetailViewController-moreShuDan");
    hideFireWheel();
    hideIndicView();
    PVService::sharedPVService()->setPV("param_tch_ios1_10");
    // click_[3] is false while this tab is the open one, so a second tap stops here and sends no
    // new request.
    if (!click_[3]) return;
    navigationIndex(3);
    // Lists that have already come are shown again without a request. Otherwise page "1" is asked
    // for, and bookListReply does the switch of the table once the rows are there.
    if (!buffer_bookList_.empty()) {
        whichBtnClick_ = 3;
        hideChapterScroview();
        myTabView_->reloadData();
        return;
    }
    if (!BookId_.empty()) bookListService_->getDataPage(BookId_, "1");
}

void DetailViewController::bookListReply() {
    buffer_bookList_ = bookListService_->bookListArr;
    bookListsFailed_ = false;
    // A reply for a tab the reader has left only fills its list.
    if (click_[3]) return;
    whichBtnClick_ = 3;
    // The bar of page buttons belongs to the catalogue tab and must not stay above the book lists.
    hideChapterScroview();
    myTabView_->reloadData();
}

// Lists that failed to come leave the tab's one row saying that a tap on the tab asks again, where a
// book without lists says "暂无书单..".
void DetailViewController::bookListsFailed() {
    // A failure after lists have come changes nothing: the rows on hand stay usable.
    if (!buffer_bookList_.empty()) return;
    bookListsFailed_ = true;
    // moreShuDan turns away taps while this is false, so setting it is what lets the next tap send
    // the request.
    click_[3] = true;
}

// The comment takes at most 30 points and the rest of the row 40. A comment of 26 gives a row of
// 66; one of 48 is cut to 30 and gives 70. With no lists, or a null one, the row is 50 high, the
// height of the message label in bookListCell.
double DetailViewController::bookListRowHeight(int row) {
    if (buffer_bookList_.empty() || row < 0 || row >= static_cast<int>(buffer_bookList_.size()) ||
        !buffer_bookList_[row])
        return 50;
    const double h = commentHeight(*buffer_bookList_[row]);
    // Grown on demand, so heights may be asked for in any order; entries skipped on the way are 0
    // until their row is asked for.
    if (static_cast<int>(harray_.size()) <= row) harray_.resize(row + 1, 0);
    harray_[row] = std::min(h, 30.0);
    return h > 30 ? 70 : h + 40;
}

std::shared_ptr<ui::TableViewCell> DetailViewController::bookListCell(int row) {
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell");
    cell->setBackgroundColor(gfx::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto content = cell->contentView();
    if (buffer_bookList_.empty()) {
        content->addSubview(cover::label({0, 0, 320, 50},
                                         bookListsFailed_ ? kBookListsFailedText : "暂无书单..",
                                         gfx::Font::systemFont(15), kGrey, gfx::TextAlignment::Center));
        return cell;
    }
    if (row < 0 || row >= static_cast<int>(buffer_bookList_.size()) || !buffer_bookList_[row]) return cell;
    const BookListItem& list = *buffer_bookList_[row];
    // Measured again with the same cap as in bookListRowHeight instead of read from harray_, so
    // the cell does not depend on its height having been asked for first. The name at c + 12 and
    // the line at c + 40 follow from it.
    const double c = std::min(commentHeight(list), 30.0);
    content->addSubview(cover::imageView({0, 10, 37, 33}, "bookListBg"));
    content->addSubview(Utils::getCountLabelWithRectTextFontTextColorTextAlignmentText(
        {0, 12, 25, 30}, gfx::Font::systemFont(18), kGreen, gfx::TextAlignment::Right,
        list.scblItemCount.value_or("")));
    content->addSubview(cover::label({25, 20, 40, 20}, "本", gfx::Font::systemFont(9), kGreen));
    auto comment = ui::make<TopLabel>(gfx::Rect(50, 10, 250, c));
    comment->setText(commentOf(list));
    comment->setNumberOfLines(0);
    comment->setLineBreakMode(gfx::LineBreakMode::CharacterWrap);
    comment->setFont(gfx::Font::fontWithNameSize("Arial", 11));
    comment->setTextColor(kGrey);
    comment->setBackgroundColor(gfx::Color::clear());
    content->addSubview(comment);
    content->addSubview(cover::label({50, c + 12, 260, 25}, "来自 : " + list.scblItemName.value_or(""),
                                     gfx::Font::systemFont(15), gfx::Color::rgb255(56, 56, 56)));
    content->addSubview(cover::imageView({0, c + 40, 320, 1}, "directoryLine.png"));
    return cell;
}

void DetailViewController::bookListRowTapped(int row) {
    // The row that only carries a message has nothing to open.
    if (buffer_bookList_.empty()) return;
    mark("DetailViewController-didSelectRow-case2-online");
    if (row < 0 || row >= static_cast<int>(buffer_bookList_.size()) || !buffer_bookList_[row]) return;
    const BookListItem& list = *buffer_bookList_[row];
    // Both are needed, the id for the next screen's request and the name for its title. Only unset
    // values are caught here; empty text passes.
    if (!list.scblItmeId || !list.scblItemName) {
        alert1("网络错误，请刷新数据..");
        return;
    }
    auto screen = ui::make<DetailBookListViewController>();
    screen->setListString(*list.scblItmeId);
    screen->setTitle(*list.scblItemName);
    if (auto nav = navigationController()) nav->pushViewControllerAnimated(screen, true);
}
