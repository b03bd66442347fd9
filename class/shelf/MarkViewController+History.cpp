// The shelf's reading-history segment: the rows grouped by book with their save times and progress,
// and reopening a row on the reading screen. The history is read from the store a part of
// kHistoryPageGroups groups at a time, as the list first shows a row of the part; the outline read on
// opening gives the list its sections and rows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "foundation/Clock.h"
#include "foundation/DateFormatter.h"
#include "foundation/Defaults.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "frame/AppServices.h"
#include "frame/BCTabBarController.h"
#include "reader/TurnPageViewController.h"
#include "service/PVService.h"
#include "service/SingletonState.h"
#include "shelf/MarkViewController+Support.h"
#include "shelf/MarkViewController.h"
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

// The tab shell makes the shelf when the main screen is built, and the reader opens its tab later. The
// outline of the history is read on the run loop's next turn after that, so that the store keeps it for
// the process and the shelf's first open finds it kept instead of reading every row while the reader
// waits for the tab (the saves a reader makes keep it current). Nothing is read once the shelf is gone,
// nor when there is no database yet; the breadcrumb is left as it was.
void MarkViewController::didMake() {
    fnd::RunLoop::main().after(0, shared_from_this(), [] {
        data store;
        if (!fnd::Paths::exists(store.dataFilePath())) return;
        store.historyOutline_FromFunc(SingletonState::sharedStateInstance().error_class());
    });
}

void MarkViewController::creatMarkArray(const std::string& fromFunc) {
    data store;
    markOutline_ = store.historyOutline_FromFunc(fromFunc);
    markPages_.clear();
}

int MarkViewController::historyRowCount(int section) const {
    if (section < 0 || section >= static_cast<int>(markOutline_.size())) return 0;
    return markOutline_[section].rows;
}

std::shared_ptr<BookShelfItem> MarkViewController::historyGroup(int section) {
    if (section < 0 || section >= static_cast<int>(markOutline_.size())) return nullptr;
    const int index = section / kHistoryPageGroups;
    auto page = std::find_if(markPages_.begin(), markPages_.end(),
                             [index](const HistoryPage& part) { return part.index == index; });
    if (page != markPages_.end()) {
        // The part used last goes to the back, so that the one dropped is the one used longest ago.
        std::rotate(page, page + 1, markPages_.end());
    } else {
        const int first = index * kHistoryPageGroups;
        const int last = std::min(static_cast<int>(markOutline_.size()), first + kHistoryPageGroups) - 1;
        data store;
        auto read = store.historyGroupsBetween_FromFunc(markOutline_[last].newestId,
                                                        markOutline_[first].newestId, "MarkViewController");
        HistoryPage part{index, std::vector<std::shared_ptr<BookShelfItem>>(last - first + 1)};
        // Both lists come newest first; a group the store no longer has stays empty.
        size_t next = 0;
        for (int s = first; s <= last; ++s) {
            while (next < read.size() && read[next].newestId > markOutline_[s].newestId) ++next;
            if (next == read.size() || read[next].newestId != markOutline_[s].newestId) continue;
            auto group = std::make_shared<BookShelfItem>();
            const auto& head = read[next].rows.front();
            group->bookId = head->bookid.value_or("");
            group->bookName = head->bookname.value_or("");
            group->data.assign(read[next].rows.begin(), read[next].rows.end());
            part.groups[s - first] = std::move(group);
            ++next;
        }
        if (markPages_.size() >= kHistoryPagesKept) markPages_.erase(markPages_.begin());
        markPages_.push_back(std::move(part));
    }
    page = markPages_.end() - 1;
    const size_t at = static_cast<size_t>(section - page->index * kHistoryPageGroups);
    return at < page->groups.size() ? page->groups[at] : nullptr;
}

std::vector<std::shared_ptr<BookShelfItem>> MarkViewController::groups() {
    std::vector<std::shared_ptr<BookShelfItem>> all;
    for (int section = 0; section < static_cast<int>(markOutline_.size()); ++section)
        if (auto group = historyGroup(section)) all.push_back(std::move(group));
    return all;
}

std::shared_ptr<ui::TableViewCell> MarkViewController::makeHistoryCell(const bookMarkItem& row,
                                                                       bool plainBackground) {
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The card is 300 points wide: the cell itself paints nothing, so the list shows beside it.
    cell->setBackgroundColor(gfx::Color::clear());
    auto content = cell->contentView();
    std::shared_ptr<ui::View> background;
    if (plainBackground) {
        background = ui::make<ui::View>(gfx::Rect(10, 0, 300, 40));
        background->setBackgroundColor(gfx::Color::rgb255(204, 206, 204));
    } else {
        background = makeImage({10, 0, 300, 40}, "cell_foot_bg.png");
    }
    content->addSubview(background);
    content->sendSubviewToBack(background);

    auto rowBackground = makeImage({15, 0, 290, 35}, "markCellbg.png");
    rowBackground->setTag(kRowBackgroundTag);
    content->addSubview(rowBackground);
    editMarkArray.push_back(rowBackground);

    content->addSubview(makeImage({20, 8, 20, 20}, row.type == 1 ? "onlineIcon.png" : "loacIcon.png"));
    auto chapter =
        makeLabel({47, 5, 140, 25}, row.chaptername.value_or("(null)"), 15, gfx::Color::rgb255(120, 131, 95));
    chapter->setTag(1);
    content->addSubview(chapter);
    const gfx::Color small = gfx::Color::rgb255(152, 159, 152);
    if (row.type == 1) {
        auto progress = makeLabel({187, 7, 39, 25}, percentText(row.progress), 12, small);
        progress->setTag(kNarrowedTag);
        content->addSubview(progress);
        editMarkArray.push_back(progress);
    }
    auto time = makeLabel({220, 7, 120, 25}, saveTimeText(row.createtime), 12, small);
    time->setTag(kNarrowedTag);
    content->addSubview(time);
    editMarkArray.push_back(time);
    content->addSubview(makeImage({290, 14, 9, 9}, "arrow.png"));
    return cell;
}

void MarkViewController::creatMarkCells() {
    markCells.clear();
    editMarkArray.clear();
    removeNullViews();
    if (markOutline_.empty()) {
        if (chose_ == 0) view()->addSubview(nullView);
        table->setHidden(true);
        return;
    }
    table->setHidden(false);
    // A row's cell is made when the table first asks for it (historyCell): a history of thousands of
    // books opens at the cost of the rows on screen.
}

std::shared_ptr<ui::TableViewCell> MarkViewController::historyCell(const ui::IndexPath& indexPath) {
    const int rows = historyRowCount(indexPath.section);
    if (indexPath.row < 0 || indexPath.row >= rows) return ui::make<ui::TableViewCell>();
    auto& cell = markCells[{indexPath.section, indexPath.row}];
    if (cell) return cell;
    auto row = historyRow(indexPath);
    if (!row) return cell = ui::make<ui::TableViewCell>();
    const bool plain = rows > 1 && indexPath.row + 1 < rows;
    cell = makeHistoryCell(*row, plain);
    // A row first shown while the list is being edited comes in narrowed like the rows already made.
    if (markRowsNarrowed_)
        for (auto& view : cell->contentView()->subviews()) {
            if (view->tag() == kNarrowedTag) view->setHidden(true);
            if (view->tag() == kRowBackgroundTag) view->setFrame({15, 0, 250, 35});
        }
    return cell;
}

std::shared_ptr<bookMarkItem> MarkViewController::historyRow(const ui::IndexPath& indexPath) {
    auto group = historyGroup(indexPath.section);
    if (!group) return nullptr;
    const auto& rows = group->data;
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(rows.size())) return nullptr;
    return std::dynamic_pointer_cast<bookMarkItem>(rows[indexPath.row]);
}

void MarkViewController::openHistoryRow(const bookMarkItem& row) {
    // The reading screen fills the screen, whether a row or a book's "继续阅读" opens it: the status bar,
    // the tab strip and the navigation bar go before it is pushed.
    ui::Application::shared().setStatusBarHiddenWithAnimation(true, ui::StatusBarAnimation::Fade);
    setTabBarHiddenAnimated(true, false);
    if (auto nav = navigationController()) nav->setNavigationBarHiddenAnimated(true, false);
    bool local = row.type != 1;
    auto reader = ui::make<TurnPageViewController>();
    if (local) {
        reader->setIsLocal(true);
        reader->setBagId(row.bagid.value_or(""));
        reader->setChapFilename(row.chapterid.value_or(""));
        reader->setBookIdLocal(row.bookid.value_or(""));
        reader->setParam1(row.param1);
        reader->setParam2(row.param2);
        reader->setAuthorLocal(row.author.value_or(""));
        reader->setIsIntoFromMark(true);
    } else {
        reader->setBookId(row.bookid.value_or(""));
        reader->setChapterId(row.chapterid.value_or(""));
        reader->setIsIntoFromMark(true);
        reader->setJumpFrom(TurnPageViewController::kFromHistory);
        reader->setParam1(row.param1);
        reader->setParam2(row.param2);
    }
    if (auto nav = navigationController()) nav->pushViewControllerAnimated(reader, true);
    if (local) {
        data store;
        store.setIsupdateIsupdateFromFunc(row.bookid, 0, "MarkViewController");
    }
}

void MarkViewController::readAction(int section) {
    auto group = historyGroup(section);
    if (!group) return;
    const auto& rows = group->data;
    if (rows.empty()) return;
    auto row = std::dynamic_pointer_cast<bookMarkItem>(rows[0]);
    if (rows.size() > 1) {
        auto second = std::dynamic_pointer_cast<bookMarkItem>(rows[1]);
        if (second && (!row || static_cast<long long>(numberOf(row->createtime)) <=
                                   static_cast<long long>(numberOf(second->createtime))))
            row = second;
    }
    if (row) openHistoryRow(*row);
}
