// The plain table: what it asks its data source and delegate, and when; taps, selection, swipe to delete.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "gfx/Surface.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/Window.h"

namespace {

using ui::IndexPath;
using ui::TableView;
using ui::TouchPhase;

// Gives "section.row", so {1, 29} becomes "1.29". The log entries and the expected lists both use
// this form.
std::string path(const IndexPath& ip) {
    return std::to_string(ip.section) + "." + std::to_string(ip.row);
}

// Data source and delegate in one object, so that calls of both roles land in a single log and
// their order can be compared. The flags change what it answers or logs between two steps of a
// test.
struct Source : ui::TableViewDataSource, ui::TableViewDelegate {
    std::vector<std::string> log;
    // One entry per section. A test changes it before it tells the table about inserted or deleted
    // rows, because the table compares the new counts with the announced changes.
    std::vector<int> rows = {30, 30};
    bool editable = true;
    // Turns off only the log entry; the height is still answered with 44. Tests that compare other
    // calls use it to keep height lines out of the way.
    bool logHeights = true;
    // When false, the respondsTo method below says no, although heightForRowAtIndexPath would
    // still answer 44. A table that asked anyway would show up as a height line in the log.
    bool givesHeights = true;
    std::vector<std::shared_ptr<ui::TableViewCell>> prepared;  // when set, handed back for section 0

    int numberOfSectionsInTableView(TableView&) override {
        log.push_back("sections");
        return static_cast<int>(rows.size());
    }
    int numberOfRowsInSection(TableView&, int s) override {
        log.push_back("rows " + std::to_string(s));
        // There is no range check, so the table may only ask for sections below the count it was
        // given.
        return rows[s];
    }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
        log.push_back("cell " + path(ip));
        // Prepared cells go out by row number and bypass the reuse pool. Rows past the end of the
        // list, and section 1, take the dequeue path below.
        if (ip.section == 0 && ip.row < static_cast<int>(prepared.size())) return prepared[ip.row];
        auto cell = t.dequeueReusableCellWithIdentifier("c");
        if (!cell) cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "c");
        // Set on reused cells as well as new ones, so the text names the row the cell was last
        // handed out for.
        cell->textLabel()->setText("row " + path(ip));
        return cell;
    }
    bool respondsToCommitEditingStyle() const override { return editable; }
    // The row count drops before the table is told of the delete. The other way round the table
    // would find 30 rows where 30 - 1 = 29 are due and raise the inconsistency error. The log
    // entry is taken first, so its suffix tells whether the table was editing when the call came
    // in.
    void commitEditingStyleForRowAtIndexPath(TableView& t, ui::TableViewCellEditingStyle,
                                             const IndexPath& ip) override {
        log.push_back("commit " + path(ip) + (t.isEditing() ? " editing" : ""));
        rows[ip.section]--;
        t.deleteRowsAtIndexPathsWithRowAnimation({ip}, ui::TableViewRowAnimation::Fade);
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& ip) override {
        if (logHeights) log.push_back("height " + path(ip));
        return 44;
    }
    bool respondsToHeightForRowAtIndexPath() const override { return givesHeights; }
    std::optional<double> heightForHeaderInSection(TableView&, int s) override {
        log.push_back("header " + std::to_string(s));
        return 20;
    }
    std::shared_ptr<ui::View> viewForHeaderInSection(TableView&, int s) override {
        auto v = ui::make<ui::View>(gfx::Rect());
        v->setTag(100 + s);
        return v;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override {
        log.push_back("didSelect " + path(ip));
    }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& ip) override {
        log.push_back("willSelect " + path(ip));
        // Handing back the same path lets the selection go on with the row that was tapped.
        return ip;
    }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& ip) override {
        log.push_back("didDeselect " + path(ip));
    }
    ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
        log.push_back("editingStyle " + path(ip) + (t.isEditing() ? " editing" : ""));
        return ui::TableViewCellEditingStyle::Delete;
    }
    std::string titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, const IndexPath& ip) override {
        log.push_back("title " + path(ip));
        return "删除";
    }
    void willBeginEditingRowAtIndexPath(TableView&, const IndexPath& ip) override {
        log.push_back("willBegin " + path(ip));
    }
    void didEndEditingRowAtIndexPath(TableView& t, const IndexPath& ip) override {
        log.push_back("didEnd " + path(ip) + (t.isEditing() ? " editing" : ""));
    }
};

// A 320 by 480 table that fills its window, with 30 rows in each of two sections. Touches go in
// through the window, so they pass through its hit testing before they reach a cell, and time
// moves only when a test advances the clock. The tests call reloadData themselves, after they have
// set up the source.
class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
        window_->makeKeyAndVisible();
        table_ = ui::make<TableView>(gfx::Rect(0, 0, 320, 480));
        table_->setDataSource(source_);
        table_->setDelegate(source_);
        window_->addSubview(table_);
    }
    void touch(TouchPhase phase, gfx::Point p) { window_->sendTouches({ui::TouchInput{1, phase, p}}); }
    // Down and up at the same point, 0.05 seconds apart on the manual clock.
    void tap(gfx::Point p) {
        touch(TouchPhase::Began, p);
        clock_.advance(0.05);
        touch(TouchPhase::Ended, p);
    }
    // Moves in five equal steps, 0.02 seconds apart, at a constant height. From x 250 with dx -60
    // the moves are at 238, 226, 214, 202 and 190, and the touch ends where the last move left it.
    void swipe(gfx::Point from, double dx) {
        touch(TouchPhase::Began, from);
        for (int i = 1; i <= 5; ++i) {
            clock_.advance(0.02);
            touch(TouchPhase::Moved, {from.x + dx * i / 5, from.y});
        }
        touch(TouchPhase::Ended, {from.x + dx, from.y});
    }
    // Reduces the log to the paths of the cells asked for, in the order of the calls: "cell 0.11"
    // becomes "0.11". Tests clear the log first when they want the calls of one step only.
    std::vector<std::string> cellsAsked() const {
        std::vector<std::string> out;
        for (auto& l : source_->log) {
            if (l.rfind("cell ", 0) == 0) out.push_back(l.substr(5));
        }
        return out;
    }

    // Declared first, so the manual clock is in place before the window and table are made and is
    // given up only after they are gone.
    fnd::ManualClockScope clock_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<TableView> table_;
    std::shared_ptr<Source> source_ = std::make_shared<Source>();
};

// The table needs the heights to know which rows are on screen, so one full pass over them has to
// end before the first cell is asked for.
TEST_F(TableViewTest, ReloadAsksEveryHeightBeforeAnyCellAndCellsOnlyForVisibleRows) {
    // Drops whatever was logged while the fixture was set up, so that the front entry belongs to
    // this reload.
    source_->log.clear();
    table_->reloadData();
    auto& log = source_->log;
    auto firstCell = std::find_if(log.begin(), log.end(), [](auto& l) { return l.rfind("cell ", 0) == 0; });
    // Searched from the back, so a height asked for a second time after the cells would be found
    // and fail the order check.
    auto lastHeight = std::find(log.rbegin(), log.rend(), "height 1.29");
    ASSERT_NE(firstCell, log.end());
    ASSERT_NE(lastHeight, log.rend());
    // base() of a reverse iterator points one past the element it stands for, hence the - 1 to get
    // the index of the height entry itself.
    EXPECT_LT(lastHeight.base() - 1 - log.begin(), firstCell - log.begin())
        << "all 60 row heights come first";
    EXPECT_EQ(log.front(), "sections");
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("height ", 0) == 0; }), 60);
    // Header 20 + rows of 44: rows 0 to 10 of section 0 reach into the 480 points.
    std::vector<std::string> expected;
    // Row 10 starts at 20 + 10 * 44 = 460, still above 480; row 11 would start at 504.
    for (int r = 0; r <= 10; ++r) expected.push_back("0." + std::to_string(r));
    EXPECT_EQ(cellsAsked(), expected);
    EXPECT_EQ(table_->visibleCells().size(), 11u);
    EXPECT_EQ(table_->contentSize().height, 2 * 20 + 60 * 44);
    // Section 1 begins after 20 + 30 * 44 = 1340 points, and its own header takes 20 more, which
    // puts its first row at 1360.
    EXPECT_EQ(table_->rectForRowAtIndexPath({1, 0}), gfx::Rect(0, 20 + 30 * 44 + 20, 320, 44));
    // The point at y 153 is 133 points below the header, and 133 / 44 lies just over 3, so row 3
    // holds it. The next check, at y 5, falls in the header and finds no row.
    EXPECT_EQ(table_->indexPathForRowAtPoint({10, 20 + 44 * 3 + 1}), (IndexPath{0, 3}));
    EXPECT_FALSE(table_->indexPathForRowAtPoint({10, 5}));
}

TEST_F(TableViewTest, ADelegateThatGivesNoRowHeightsIsNotAskedAndRowsTakeTheTablesHeight) {
    // Switched off after the delegate was set in SetUp, so the reload below has to go by the
    // present answer and not by one kept from then.
    source_->givesHeights = false;
    source_->rows = {3000, 30};
    table_->setRowHeight(90);
    source_->log.clear();
    table_->reloadData();
    const auto& log = source_->log;
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("height ", 0) == 0; }), 0);
    EXPECT_EQ(table_->numberOfRowsInSection(0), 3000);
    // Header 20 + rows of 90: rows 0 to 5 of section 0 reach into the 480 points.
    EXPECT_EQ(cellsAsked(), (std::vector<std::string>{"0.0", "0.1", "0.2", "0.3", "0.4", "0.5"}));
    EXPECT_EQ(table_->contentSize().height, 2 * 20 + 3030 * 90);
    // Row 1.2 starts at 20 + 270000 + 20 + 180 = 270220: both headers, the 3000 rows before the
    // section and two rows of its own.
    EXPECT_EQ(table_->rectForRowAtIndexPath({1, 2}), gfx::Rect(0, 20 + 3000 * 90 + 20 + 2 * 90, 320, 90));
    EXPECT_EQ(table_->indexPathForRowAtPoint({10, 20 + 90 * 2999 + 1}), (IndexPath{0, 2999}));
    // Far down, the rows on screen are the ones asked for.
    source_->log.clear();
    table_->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 2000}, ui::TableViewScrollPosition::Top,
                                                           false);
    const auto asked = cellsAsked();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "0.2000"), asked.end());
    // A height of 480 holds 5.33 rows of 90, so at most seven can be touched, with one cut at each
    // end. With the header's 20 points kept above row 2000, the screen runs from 180000 to 180480
    // and touches rows 1999 to 2005, which is seven.
    EXPECT_LE(asked.size(), 7u);
    EXPECT_EQ(table_->cellForRowAtIndexPath({0, 2000})->frame(), gfx::Rect(0, 20 + 2000 * 90, 320, 90));
}

// At offset 108 the screen covers 108 to 588. Rows 0 and 1 end at 64 and 108 and so leave; rows 11
// and 12 start at 504 and 548 and come in, while row 13 starts at 592.
TEST_F(TableViewTest, ScrollingAsksOnlyForNewlyVisibleRowsAndReusesCells) {
    table_->reloadData();
    // Holding the cell keeps it alive, so the comparison below is with the same object and not
    // with a new one at its address.
    auto first = table_->cellForRowAtIndexPath({0, 0});
    source_->log.clear();
    source_->logHeights = false;
    table_->setContentOffset({0, 44 * 2 + 20});
    std::vector<std::string> expected = {"0.11", "0.12"};
    EXPECT_EQ(cellsAsked(), expected);
    EXPECT_EQ(table_->cellForRowAtIndexPath({0, 0}), nullptr);
    // Two cells leave and two rows come in. Which of the two rows takes which cell is left open,
    // so either one may hold the old cell of row 0.
    EXPECT_TRUE(table_->cellForRowAtIndexPath({0, 11}) == first ||
                table_->cellForRowAtIndexPath({0, 12}) == first)
        << "a cell that left the screen is dequeued again";
    EXPECT_EQ(source_->log.size(), 2u) << "scrolling asks no heights";
}

// The source returns the same objects on the second reload while they may still count as the old
// cells. A table that put its old cells in the pool after placing the new ones would hide or hand
// out cells that are on screen.
TEST_F(TableViewTest, PreparedCellsHandedBackOnEveryReloadStayInTheTable) {
    for (int i = 0; i < 30; ++i)
        source_->prepared.push_back(ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "c"));
    table_->reloadData();
    table_->reloadData();
    EXPECT_EQ(table_->cellForRowAtIndexPath({0, 3}), source_->prepared[3]);
    EXPECT_EQ(source_->prepared[3]->superview(), table_);
    // The prepared cells carry the identifier "c", so a shown cell wrongly put in the pool would
    // be returned here.
    EXPECT_EQ(table_->dequeueReusableCellWithIdentifier("c"), nullptr) << "shown cells are never dequeued";
}

TEST_F(TableViewTest, CellsASourceNeverDequeuesDoNotPileUpInTheReusePool) {
    // A source that makes every cell afresh, as list screens that keep their own cells do.
    std::vector<std::weak_ptr<ui::TableViewCell>> made;
    for (int round = 0; round < 20; ++round) {
        // Gives up the source's own hold on the last round's cells; from here on only the table
        // can keep them.
        source_->prepared.clear();
        for (int i = 0; i < 30; ++i)
            source_->prepared.push_back(ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "c"));
        for (auto& cell : source_->prepared) made.push_back(cell);
        table_->reloadData();
    }
    // With the list empty the source goes back to dequeuing, and whatever is still alive is held
    // by the table. Out of 600 cells made in 20 rounds, at most 22 may be left.
    source_->prepared.clear();
    table_->reloadData();
    const auto alive = std::count_if(made.begin(), made.end(), [](auto& w) { return !w.expired(); });
    EXPECT_LE(alive, 11 * 2) << "the shown rows and at most one screenful kept for reuse";

    // A source that dequeues still gets its cells back after a reload, and makes none.
    auto shown = table_->visibleCells();
    // The list from before the reload keeps the old cells alive, so a newly made cell cannot turn
    // up at a freed address and pass for one of them.
    table_->reloadData();
    for (auto& cell : table_->visibleCells())
        EXPECT_NE(std::find(shown.begin(), shown.end(), cell), shown.end()) << "a new cell was made";
}

TEST_F(TableViewTest, SectionHeadersStayPinnedWhileTheirSectionIsOnScreen) {
    table_->reloadData();
    // The header's own place is y 0, but frames are in content coordinates, so a header pinned to
    // the top of the screen has the offset as its y.
    table_->setContentOffset({0, 300});
    auto header = table_->headerViewForSection(0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame(), gfx::Rect(0, 300, 320, 20));
    double section1 = table_->rectForHeaderInSection(1).y();
    // Section 1 starts at 1340, so the offset is 1330. Header 0 would be pinned from 1330 to 1350
    // and overlap the next header; it must stop at 1320 instead, with its bottom edge at 1340 and
    // half of it above the screen.
    table_->setContentOffset({0, section1 - 10});
    EXPECT_EQ(header->frame().y(), section1 - 20) << "pushed up by the next section";
    EXPECT_EQ(table_->headerViewForSection(1)->frame().y(), section1);
}

// Touch down only highlights; the selection waits for the touch to end. When another row was
// selected before, its didDeselect comes between the willSelect and the didSelect of the new row.
TEST_F(TableViewTest, TapSelectsOnTouchUpAndADragSelectsNothing) {
    table_->reloadData();
    // At y 74, inside row 1, which runs from 64 to 108. The second tap, at y 206, is in row 4,
    // from 196 to 240.
    touch(TouchPhase::Began, {100, 20 + 44 + 10});
    EXPECT_TRUE(table_->cellForRowAtIndexPath({0, 1})->isHighlighted());
    clock_.advance(0.05);
    touch(TouchPhase::Ended, {100, 20 + 44 + 10});
    tap({100, 20 + 44 * 4 + 10});
    std::vector<std::string> expected = {"willSelect 0.1", "didSelect 0.1", "willSelect 0.4",
                                         "didDeselect 0.1", "didSelect 0.4"};
    std::vector<std::string> got;
    for (auto& l : source_->log) {
        // "elect" without its first letter matches willSelect, didSelect and didDeselect alike and
        // leaves out the height, cell and count lines.
        if (l.find("elect") != std::string::npos) got.push_back(l);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(table_->indexPathForSelectedRow(), (IndexPath{0, 4}));
    EXPECT_TRUE(table_->cellForRowAtIndexPath({0, 4})->isSelected());
    EXPECT_FALSE(table_->cellForRowAtIndexPath({0, 1})->isSelected());

    table_->deselectRowAtIndexPathAnimated({0, 4}, true);
    EXPECT_FALSE(table_->indexPathForSelectedRow());
    source_->log.clear();
    touch(TouchPhase::Began, {100, 300});
    // Five moves of 10 points each, straight up from 300 to 250, which is enough for the table to
    // take the touch as a scroll.
    for (int i = 1; i <= 5; ++i) {
        clock_.advance(0.02);
        touch(TouchPhase::Moved, {100, 300.0 - 10 * i});
    }
    touch(TouchPhase::Ended, {100, 250});
    EXPECT_TRUE(std::none_of(source_->log.begin(), source_->log.end(),
                             [](auto& l) { return l.find("elect") != std::string::npos; }));
    // Touch down may have highlighted a row, so a drag has to take that highlight away again and
    // not just skip the selection.
    for (auto& cell : table_->visibleCells()) EXPECT_FALSE(cell->isHighlighted());

    table_->selectRowAtIndexPathAnimatedScrollPosition(IndexPath{1, 5}, false,
                                                       ui::TableViewScrollPosition::Top);
    // Row 1.5 starts at 1360 + 5 * 44 = 1580, and the offset stops at 1560. The 20 points left
    // above the row are where the pinned header lies; at 1580 it would cover the top of the row.
    EXPECT_EQ(table_->contentOffset().y, table_->rectForRowAtIndexPath({1, 5}).y() - 20);
    EXPECT_TRUE(table_->cellForRowAtIndexPath({1, 5})->isSelected());
}

// A sideways swipe opens the delete button of one row, and a tap on that button commits the
// delete. The log then has to show the calls of the whole exchange in order, together with the
// editing state of the table at each.
TEST_F(TableViewTest, SwipeToDeleteCallsBackInTheFrameworksOrder) {
    table_->reloadData();
    source_->log.clear();
    source_->logHeights = false;
    // At y 128, the middle of row 2, which runs from 108 to 152.
    swipe({250, 20 + 44 * 2 + 20}, -60);
    auto cell = table_->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(cell && cell->showingDeleteConfirmation());
    EXPECT_EQ(cell->deleteConfirmationButton()->accessibilityLabel(), "删除");
    EXPECT_TRUE(table_->isEditing());
    EXPECT_EQ(table_->contentOffset().y, 0) << "the sideways swipe does not scroll";

    // Converting to nullptr gives window coordinates, which is what the touches are sent in; the
    // button's own frame would be relative to its parent view.
    gfx::Rect button = cell->deleteConfirmationButton()->convertRectToView(
        cell->deleteConfirmationButton()->bounds(), nullptr);
    tap(button.center());
    // The suffixes fix when the state changes: the table is not yet editing at willBegin, is
    // editing from editingStyle up to the commit, and has stopped by didEnd.
    std::vector<std::string> expected = {"willBegin 0.2", "editingStyle 0.2 editing", "title 0.2",
                                         "commit 0.2 editing", "didEnd 0.2"};
    std::vector<std::string> got;
    for (auto& l : source_->log) {
        // rfind with position 0 gives 0 on a matching prefix and a nonzero value otherwise, so a
        // line is kept only if it starts with none of the four words. The reload work set off by
        // the delete thus stays out of the comparison.
        if (l.rfind("cell", 0) && l.rfind("rows", 0) && l.rfind("sections", 0) && l.rfind("header", 0))
            got.push_back(l);
    }
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(table_->isEditing());
    EXPECT_EQ(table_->numberOfRowsInSection(0), 29);
}

TEST_F(TableViewTest, ATapElsewhereEndsTheSwipeWithoutSelecting) {
    table_->reloadData();
    // Opens the delete button on row 0, and the log is cleared after it, so that only the calls
    // caused by the tap remain.
    swipe({250, 20 + 10}, -60);
    source_->log.clear();
    tap({100, 20 + 44 * 5 + 10});
    std::vector<std::string> expected = {"didEnd 0.0"};
    // The whole log is compared, not a filtered one: the tap on row 5 closes the swipe and is used
    // up by that, with no willSelect and no cell asked for again.
    EXPECT_EQ(source_->log, expected);
    EXPECT_FALSE(table_->cellForRowAtIndexPath({0, 0})->showingDeleteConfirmation());

    // The source now says that it takes no commits. The same swipe must then do nothing, not even
    // call willBegin.
    source_->editable = false;
    source_->log.clear();
    swipe({250, 20 + 10}, -60);
    EXPECT_TRUE(source_->log.empty()) << "no swipe without a data source that commits";
}

// Both records of a selection have to go: the path kept by the table and the flag on the cells,
// which would otherwise come back with a reused cell on some other row.
TEST_F(TableViewTest, ReloadDataClearsTheSelection) {
    table_->reloadData();
    tap({100, 20 + 44 * 2 + 10});
    ASSERT_EQ(table_->indexPathForSelectedRow(), (IndexPath{0, 2}));
    table_->reloadData();
    EXPECT_FALSE(table_->indexPathForSelectedRow());
    for (auto& cell : table_->visibleCells()) EXPECT_FALSE(cell->isSelected());
}

// Runs each update between beginUpdates and endUpdates on a table with 0.5 selected. Cells that
// stay on screen must be moved and not asked for again, and the selection must follow its row to
// the new number.
TEST_F(TableViewTest, RowUpdatesAskCellsOnlyForRowsThatComeIntoView) {
    // One update and what it should lead to. Deleted paths count rows as they were before the
    // update, inserted paths as they are after it.
    struct Case {
        const char* name;
        int rowsAfter;  // section 0 after the update; it holds 30 before
        std::vector<IndexPath> deleted, inserted, reloaded;
        std::vector<std::string> asked;
        // What the cell now shown at 0.2 was made for, and where the selected row 0.5 went.
        std::string textAt2;
        std::optional<IndexPath> selected;
    };
    // Rows 0 to 10 are on screen (header 20, rows 44, 480 points).
    const std::vector<Case> cases = {
        {"delete 0.2", 29, {{0, 2}}, {}, {}, {"0.10"}, "row 0.3", IndexPath{0, 4}},
        {"insert 0.0", 31, {}, {{0, 0}}, {}, {"0.0"}, "row 0.1", IndexPath{0, 6}},
        {"delete 0.2 and insert 0.5 together",
         30,
         {{0, 2}},
         {{0, 5}},
         {},
         {"0.5"},
         "row 0.3",
         IndexPath{0, 4}},
        {"delete the selected row", 29, {{0, 5}}, {}, {}, {"0.10"}, "row 0.2", std::nullopt},
        {"reload 0.2", 30, {}, {}, {{0, 2}}, {"0.2"}, "row 0.2", IndexPath{0, 5}},
        {"delete in the section below the screen", 30, {}, {}, {}, {}, "row 0.2", IndexPath{0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same counts, and the reload also drops the selection left by
        // the case before.
        source_->rows = {30, 30};
        table_->reloadData();
        // Row 5 is already on screen, and the position None leaves the table at the top, where
        // rows 0 to 10 are shown.
        table_->selectRowAtIndexPathAnimatedScrollPosition(IndexPath{0, 5}, false,
                                                           ui::TableViewScrollPosition::None);
        // Texts of the shown cells say which row they were made for.
        for (auto& cell : table_->visibleCells())
            cell->textLabel()->setText("row " + path(*table_->indexPathForCell(cell.get())));
        source_->rows[0] = c.rowsAfter;
        // A case with three empty lists stands for the delete in section 1. Its source loses a row
        // here, and the matching delete of 1.0 is sent below; the two conditions have to stay the
        // same, or count and update would disagree.
        if (c.deleted.empty() && c.inserted.empty() && c.reloaded.empty()) source_->rows[1] = 29;
        source_->log.clear();
        table_->beginUpdates();
        // Most cases pass empty lists to some of these calls, and an empty list has to count as no
        // change.
        table_->deleteRowsAtIndexPathsWithRowAnimation(c.deleted, ui::TableViewRowAnimation::Fade);
        table_->insertRowsAtIndexPathsWithRowAnimation(c.inserted, ui::TableViewRowAnimation::Fade);
        table_->reloadRowsAtIndexPathsWithRowAnimation(c.reloaded, ui::TableViewRowAnimation::Fade);
        if (c.deleted.empty() && c.inserted.empty() && c.reloaded.empty())
            table_->deleteRowsAtIndexPathsWithRowAnimation({{1, 0}}, ui::TableViewRowAnimation::Fade);
        EXPECT_TRUE(cellsAsked().empty()) << "nothing happens before endUpdates";
        table_->endUpdates();
        EXPECT_EQ(cellsAsked(), c.asked);
        EXPECT_EQ(table_->numberOfRowsInSection(0), c.rowsAfter);
        EXPECT_EQ(table_->visibleCells().size(), 11u);
        ASSERT_TRUE(table_->cellForRowAtIndexPath({0, 2}));
        EXPECT_EQ(table_->cellForRowAtIndexPath({0, 2})->textLabel()->text(), c.textAt2);
        // The frame is checked without advancing the clock, so the cell must have its final place
        // as soon as endUpdates returns, although a fade was asked for.
        EXPECT_EQ(table_->cellForRowAtIndexPath({0, 2})->frame().y(), 20 + 44 * 2);
        EXPECT_EQ(table_->indexPathForSelectedRow(), c.selected);
    }
}

// The table has to check an update in full before it changes anything: after the error its cells
// and row counts are those from before.
TEST_F(TableViewTest, RowUpdatesThatDisagreeWithTheDataSourceAreAnInconsistencyError) {
    // Holds the counts the source reports after the update, the rows announced, and the exact text
    // of the error.
    struct Case {
        const char* name;
        std::vector<int> rowsAfter;
        std::vector<IndexPath> deleted, inserted;
        std::string message;
    };
    // For the two out-of-range cases the counts do add up (30 - 1 = 29 and 30 + 1 = 31), so only
    // the check of the row number can raise the error. In the last case section 0 is wrong as
    // well, with 30 rows where 29 are due, yet the message is about the sections: their number is
    // checked first.
    const std::vector<Case> cases = {
        {"count unchanged after a delete",
         {30, 30},
         {{0, 2}},
         {},
         "Invalid update: invalid number of rows in section 0.  The number of rows contained in an existing "
         "section after the update (30) must be equal to the number of rows contained in that section before "
         "the update (30), plus or minus the number of rows inserted or deleted from that section (0 "
         "inserted, 1 deleted)."},
        {"a count grown beside a reload of 0.0",
         {30, 31},
         {},
         {},
         "Invalid update: invalid number of rows in section 1.  The number of rows contained in an existing "
         "section after the update (31) must be equal to the number of rows contained in that section before "
         "the update (30), plus or minus the number of rows inserted or deleted from that section (0 "
         "inserted, 0 deleted)."},
        {"a deleted row that never was",
         {29, 30},
         {{0, 40}},
         {},
         "attempt to delete row 40 from section 0 which only contains 30 rows before the update"},
        {"an inserted row past the end",
         {31, 30},
         {},
         {{0, 40}},
         "attempt to insert row 40 into section 0, but there are only 31 rows in section 0 after the update"},
        {"a section gone",
         {30},
         {{0, 1}},
         {},
         "Invalid update: invalid number of sections.  The number of sections contained in the table view "
         "after the update (1) must be equal to the number of sections contained in the table view before "
         "the update (2), plus or minus the number of sections inserted or deleted (0 inserted, 0 deleted)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source_->rows = {30, 30};
        table_->reloadData();
        // Kept to compare the cells themselves after the error, which also shows that none was
        // swapped for another of the same look.
        auto shown = table_->visibleCells();
        source_->rows = c.rowsAfter;
        source_->log.clear();
        try {
            // No beginUpdates here: a single call is a whole update, so the error comes straight
            // out of it. A case with both lists empty is the one that reloads 0.0.
            if (!c.inserted.empty()) {
                table_->insertRowsAtIndexPathsWithRowAnimation(c.inserted, ui::TableViewRowAnimation::Fade);
            } else if (!c.deleted.empty()) {
                table_->deleteRowsAtIndexPathsWithRowAnimation(c.deleted, ui::TableViewRowAnimation::Fade);
            } else {
                table_->reloadRowsAtIndexPathsWithRowAnimation({{0, 0}}, ui::TableViewRowAnimation::Fade);
            }
            ADD_FAILURE() << "no error";
        } catch (const ui::InternalInconsistencyError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_TRUE(cellsAsked().empty());
        EXPECT_EQ(table_->visibleCells(), shown) << "the table stays as it was";
        // Stays 30 even where the source now reports 29 or 31, so the answer comes from counts the
        // table keeps and not from a new question to the source.
        EXPECT_EQ(table_->numberOfRowsInSection(0), 30);
    }

    // Raised in work the run loop dispatches (a tap, a reply), the error reaches the loop's exception
    // handler, where the crash hooks take it.
    source_->rows = {30, 30};
    table_->reloadData();
    std::string caught;
    // The handler refers to a local string, and the main loop outlives this test, so the handler
    // has to be taken off again before the test ends.
    fnd::RunLoop::main().setExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const ui::InternalInconsistencyError& ex) {
            caught = ex.what();
        } catch (...) {
        }
    });
    // The source still reports 30 rows, so a delete of one row breaks the count check: 30 where 29
    // are due.
    fnd::RunLoop::main().post([&] {
        table_->deleteRowsAtIndexPathsWithRowAnimation({{0, 0}}, ui::TableViewRowAnimation::Fade);
    });
    // Runs the posted work here and now, while the string it reports into still exists.
    fnd::RunLoop::main().runOnce(0);
    fnd::RunLoop::main().setExceptionHandler({});
    EXPECT_EQ(caught.rfind("Invalid update: invalid number of rows in section 0.", 0), 0u) << caught;
}

// A long list of sections of different shapes: most of rows of one height, some with rows of their
// own heights (zero among them), some empty, with and without headers. Every place the table works out
// is checked against the heights added up one after another.
class TableViewLongListTest : public ::testing::Test {
protected:
    // Works out every shape from the section number, so the model in SetUp can ask the same
    // methods as the table. Section 3 has one row of 12.5, section 4 has two rows of 40 and no
    // header height, and section 9 has no rows.
    struct Shelf : ui::TableViewDataSource, ui::TableViewDelegate {
        static constexpr int kSections = 3000;
        // Counts the header views made, not the questions for header heights, which the table
        // needs for sections off screen too.
        int headersAsked = 0;
        int numberOfSectionsInTableView(TableView&) override { return kSections; }
        // Every tenth section is empty; the others have one to three rows.
        int numberOfRowsInSection(TableView&, int s) override { return s % 10 == 9 ? 0 : s % 3 + 1; }
        std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath&) override {
            auto cell = t.dequeueReusableCellWithIdentifier("c");
            return cell ? cell : ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "c");
        }
        std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& ip) override {
            // Looked up by row number, so these sections must not have more than the three rows
            // listed; the row count above stays within that. Section 17 has all three: 12.5, 0 and
            // 30.
            if (ip.section % 7 == 3) return std::vector<double>{12.5, 0, 30}[ip.row];
            return 40;
        }
        std::optional<double> heightForHeaderInSection(TableView&, int s) override {
            return s % 5 == 4 ? 0 : 25;
        }
        std::shared_ptr<ui::View> viewForHeaderInSection(TableView&, int s) override {
            ++headersAsked;
            auto header = ui::make<ui::View>(gfx::Rect());
            // Tags from 1000 up let headersShown tell headers from the other subviews and get the
            // section back from the tag.
            header->setTag(1000 + s);
            return header;
        }
    };

    // Loads the table first and then builds the model on its own from the same answers, so that
    // the two can be compared.
    void SetUp() override {
        window_ = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
        window_->makeKeyAndVisible();
        table_ = ui::make<TableView>(gfx::Rect(0, 0, 320, 480));
        table_->setDataSource(shelf_);
        table_->setDelegate(shelf_);
        window_->addSubview(table_);
        table_->reloadData();
        // The model: every row's rect, placed by adding heights in order.
        TableView& t = *table_;
        // Running position in the content. Section 0 has a header of 25 and one row of 40, so it
        // is stored as {0, 65}, and section 1 starts at 65.
        double y = 0;
        for (int s = 0; s < Shelf::kSections; ++s) {
            const double top = y;
            y += *shelf_->heightForHeaderInSection(t, s);
            for (int r = 0; r < shelf_->numberOfRowsInSection(t, s); ++r) {
                const double h = *shelf_->heightForRowAtIndexPath(t, {s, r});
                rows_.push_back({{s, r}, gfx::Rect(0, y, 320, h)});
                y += h;
            }
            sections_.push_back({top, y});
        }
        height_ = y;
    }
    // The rows the model puts in a rect, in order.
    std::vector<IndexPath> rowsIn(const gfx::Rect& rect) const {
        std::vector<IndexPath> out;
        // The comparisons are strict, so a row that only touches the edge of the rect is left out,
        // and so is a row of no height wherever it lies.
        for (auto& [ip, r] : rows_)
            if (r.height() > 0 && r.minY() < rect.maxY() && r.maxY() > rect.minY()) out.push_back(ip);
        return out;
    }
    // The sections with a header that the model has on screen with the table scrolled to offset.
    std::vector<int> headersOnScreen(double offset) const {
        std::vector<int> out;
        // A section counts as on screen when it overlaps the 480 points below the offset. Sections
        // of number 4, 9, 14 and so on have no header height and are skipped.
        for (int s = 0; s < Shelf::kSections; ++s)
            if (s % 5 != 4 && sections_[s].second > offset && sections_[s].first < offset + 480)
                out.push_back(s);
        return out;
    }
    // The sections whose header is in the table now.
    std::vector<int> headersShown() const {
        std::vector<int> out;
        for (auto& view : table_->subviews())
            if (view->tag() >= 1000) out.push_back(view->tag() - 1000);
        // The order of subviews depends on when each was added, so the sections are sorted before
        // the lists are compared.
        std::sort(out.begin(), out.end());
        return out;
    }

    fnd::ManualClockScope clock_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<TableView> table_;
    std::shared_ptr<Shelf> shelf_ = std::make_shared<Shelf>();
    // In order of section and row, which is also the order rowsIn gives back.
    std::vector<std::pair<IndexPath, gfx::Rect>> rows_;
    std::vector<std::pair<double, double>> sections_;  // top and bottom
    double height_ = 0;
};

// Rects are compared for exact equality. That holds because the heights are multiples of 0.5, so
// their sums have no rounding error however they are added up; a height such as 0.1 would break
// it.
TEST_F(TableViewLongListTest, RowsArePlacedAndFoundAsTheirHeightsAddUp) {
    EXPECT_EQ(table_->contentSize().height, height_);
    for (auto& [ip, rect] : rows_) {
        SCOPED_TRACE(path(ip));
        ASSERT_EQ(table_->rectForRowAtIndexPath(ip), rect);
        // A row of no height has a rect but covers no point, so looking it up by point would find
        // a neighbour.
        if (rect.height() > 0) {
            ASSERT_EQ(table_->indexPathForRowAtPoint({5, rect.minY()}), ip);
            // The bottom edge itself already belongs to whatever comes next, so the probe is a
            // quarter point above it.
            ASSERT_EQ(table_->indexPathForRowAtPoint({5, rect.maxY() - 0.25}), ip);
        }
    }
    EXPECT_FALSE(table_->indexPathForRowAtPoint({5, 3})) << "the first header holds no row";
    EXPECT_FALSE(table_->indexPathForRowAtPoint({5, height_}));
    EXPECT_FALSE(table_->indexPathForRowAtPoint({5, -1}));
    // Covers rects before the start, across a fractional position, near the end and wholly past
    // it, where both lists must be empty.
    for (double top : {-100.0, 0.0, 1000.0, 12345.5, height_ - 300, height_ + 10}) {
        SCOPED_TRACE(top);
        for (double tall : {0.5, 40.0, 480.0}) {
            const gfx::Rect rect(0, top, 320, tall);
            EXPECT_EQ(table_->indexPathsForRowsInRect(rect), rowsIn(rect));
        }
    }
}

// With 3000 sections, header views may be made only for the few on screen, on loading as well as
// after a jump.
TEST_F(TableViewLongListTest, OnlyTheHeadersOfSectionsOnScreenAreAskedForAndShown) {
    EXPECT_EQ(headersShown(), headersOnScreen(0));
    // The first sections end at 65, 170, 315, 352.5 and 432.5, so section 5 starts above 480 and
    // is the last with a header in view. Section 4 is on screen too, but its header has no height.
    EXPECT_EQ(headersShown(), (std::vector<int>{0, 1, 2, 3, 5})) << "none of no height";
    EXPECT_LT(shelf_->headersAsked, 20);
    // Far down in one jump, a little further, then back: the headers left behind go, the ones come to
    // go in.
    for (double offset : {height_ - 480, height_ - 480 - 30, 5000.0, 0.0}) {
        SCOPED_TRACE(offset);
        table_->setContentOffset({0, offset});
        const auto shown = headersShown();
        EXPECT_EQ(shown, headersOnScreen(offset));
        ASSERT_FALSE(shown.empty());
        // The first header shown sits at the offset, but not above the top of its section, and not
        // so low that its 25 points pass the bottom. For section 0, {0, 65}, offset 30 gives 30
        // and offset 50 gives 40. If the section at the top of the screen has no header, the first
        // one shown starts lower, and the clamp gives its own top.
        const auto& [top, bottom] = sections_[shown.front()];
        EXPECT_EQ(table_->headerViewForSection(shown.front())->frame().y(),
                  std::clamp(offset, top, std::max(top, bottom - 25)))
            << "the top section's header is pinned";
    }
    // Counted over the load and the four jumps together.
    EXPECT_LT(shelf_->headersAsked, 80);
}

// Sections that all share one shape, which the delegate gives once.
TEST(TableViewUniformShapeTest, SectionsOfOneShapeAreAskedOnlyTheirNumbersOfRows) {
    // Counts the questions for heights and for views, and can give one shape for every section or
    // fall back to answers row by row.
    struct List : ui::TableViewDataSource, ui::TableViewDelegate {
        bool uniform = true;
        // Row and header heights go into one counter; header and footer views go into the other.
        int heightsAsked = 0, viewsAsked = 0;
        int numberOfSectionsInTableView(TableView&) override { return 500; }
        // Sections 0, 4, 8 and so on are empty, which tests a shape with header and footer but no
        // rows.
        int numberOfRowsInSection(TableView&, int s) override { return s % 4; }
        std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override {
            return ui::make<ui::TableViewCell>();
        }
        std::optional<ui::TableViewSectionShape> uniformSectionShape(TableView&) override {
            if (!uniform) return std::nullopt;
            // Row, header and footer height, in that order, as the rects below bear out: rows of
            // 30, headers of 20, footers of 5. They differ from the 44 and 20 given one by one, so
            // the source of a height can be told from the result.
            return ui::TableViewSectionShape{30, 20, 5};
        }
        std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) override {
            ++heightsAsked;
            return 44;
        }
        std::optional<double> heightForHeaderInSection(TableView&, int) override {
            ++heightsAsked;
            return 20;
        }
        std::shared_ptr<ui::View> viewForHeaderInSection(TableView&, int s) override {
            ++viewsAsked;
            auto v = ui::make<ui::View>(gfx::Rect());
            v->setTag(1000 + s);
            return v;
        }
        std::shared_ptr<ui::View> viewForFooterInSection(TableView&, int s) override {
            ++viewsAsked;
            auto v = ui::make<ui::View>(gfx::Rect());
            // Footer tags start at 5000, well above the last header tag of 1499, so in the sorted
            // list all headers come before the footers.
            v->setTag(5000 + s);
            return v;
        }
    };
    fnd::ManualClockScope clock;
    auto window = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    auto list = std::make_shared<List>();
    auto table = ui::make<TableView>(gfx::Rect(0, 0, 320, 480));
    table->setDataSource(list);
    table->setDelegate(list);
    window->addSubview(table);
    table->reloadData();

    EXPECT_EQ(list->heightsAsked, 0);
    double y = 0;
    // Walks the sections in order: 20 for the header, 30 for each row, 5 for the footer. An empty
    // section therefore takes 25 points and section 3 takes 115.
    for (int s = 0; s < 500; ++s) {
        EXPECT_EQ(table->rectForHeaderInSection(s), gfx::Rect(0, y, 320, 20));
        y += 20;
        for (int r = 0; r < s % 4; ++r, y += 30)
            ASSERT_EQ(table->rectForRowAtIndexPath({s, r}), gfx::Rect(0, y, 320, 30)) << path({s, r});
        EXPECT_EQ(table->rectForFooterInSection(s), gfx::Rect(0, y, 320, 5));
        y += 5;
    }
    EXPECT_EQ(table->contentSize().height, y);
    // Section 0 is empty and ends at 25, and the header of section 1 ends at 45, so y 46 is in its
    // only row. That row ends at 75, which puts y 76 of the next check in the footer.
    EXPECT_EQ(table->indexPathForRowAtPoint({5, 25 + 20 + 1}), (IndexPath{1, 0}));
    EXPECT_FALSE(table->indexPathForRowAtPoint({5, 25 + 20 + 30 + 1})) << "in the footer";
    // On screen: sections 0 to 7 (0: 25 points, 1: 55, 2: 85, 3: 115, 4: 25, 5: 55, 6: 85; 7 from 445).
    std::vector<int> shown;
    for (auto& view : table->subviews())
        if (view->tag() >= 1000) shown.push_back(view->tag());
    std::sort(shown.begin(), shown.end());
    // Section 7 starts at 445, so its footer at 445 + 20 + 90 = 555 is below the screen. It is
    // listed all the same: the views are made for each section that is partly on screen, not by
    // the place of the view itself.
    EXPECT_EQ(shown, (std::vector<int>{1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 5000, 5001, 5002, 5003,
                                       5004, 5005, 5006, 5007}));
    EXPECT_EQ(list->viewsAsked, 16) << "header and footer views only for the sections on screen";

    list->uniform = false;
    table->reloadData();
    // The 500 headers and the 750 rows (0 + 1 + 2 + 3 in every four sections) each need an answer
    // now, so the count goes well past 500.
    EXPECT_GT(list->heightsAsked, 500) << "without a shape every height is asked again";
    // Section 0: its header, no rows, and a footer view with no height given, which takes the table's.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}),
              gfx::Rect(0, 20 + TableView::kDefaultSectionHeaderHeight + 20, 320, 44));
}

// A grouped menu of three sections (3, 4 and 1 rows of 45 points), drawn over a known ground.
class TableViewGroupedTest : public ::testing::Test {
protected:
    // Gives only row heights. Headers and footers have neither a height nor a view, so the spaces
    // between the groups come from the table's own settings.
    struct Menu : ui::TableViewDataSource, ui::TableViewDelegate {
        std::vector<int> rows = {3, 4, 1};
        int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(rows.size()); }
        int numberOfRowsInSection(TableView&, int s) override { return rows[s]; }
        std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath&) override {
            auto cell = t.dequeueReusableCellWithIdentifier("Cell1");
            if (!cell) cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell1");
            cell->textLabel()->setText("");
            return cell;
        }
        std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) override { return 45; }
    };

    void SetUp() override {
        window_ = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
        window_->makeKeyAndVisible();
        table_ = ui::make<TableView>(gfx::Rect(0, 0, 320, 480), ui::TableViewStyle::Grouped);
        table_->setDataSource(menu_);
        table_->setDelegate(menu_);
        window_->addSubview(table_);
        table_->reloadData();
    }
    // Draws the whole table anew for each probe, so a change made between two probes shows.
    // Clearing to black first keeps the last picture from showing through and makes a spot the
    // table leaves unpainted stand out.
    gfx::Color at(double x, double y) {
        surface_.clear(gfx::Color::blackColor());
        table_->render(surface_.canvas());
        return surface_.colorAtPoint(x, y);
    }

    fnd::ManualClockScope clock_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<TableView> table_;
    std::shared_ptr<Menu> menu_ = std::make_shared<Menu>();
    // The same size as the table, so a point in the table is the same point on the surface.
    gfx::Surface surface_{320, 480};
};

// Section 0 takes a header of 10, rows from 10 to 145 and a footer up to 155. The next header ends
// at 165, so the gap of 20 between groups is one footer and one header.
TEST_F(TableViewGroupedTest, SectionsAreGroupsTenPointsInWithTwentyPointsBetween) {
    EXPECT_EQ(table_->rectForHeaderInSection(0), gfx::Rect(0, 0, 320, 10));
    EXPECT_EQ(table_->rectForRowAtIndexPath({0, 0}), gfx::Rect(0, 10, 320, 45));
    EXPECT_EQ(table_->rectForFooterInSection(0), gfx::Rect(0, 145, 320, 10));
    EXPECT_EQ(table_->rectForRowAtIndexPath({1, 0}).y(), 165);
    EXPECT_EQ(table_->rectForRowAtIndexPath({2, 0}).y(), 165 + 4 * 45 + 20);
    EXPECT_EQ(table_->contentSize().height, 365 + 45 + 10);

    using P = ui::TableViewCellGroupPosition;
    // The position follows from the row's place in its section: first, last, in between, or the
    // only one.
    const std::vector<std::pair<IndexPath, P>> positions = {
        {{0, 0}, P::Top}, {{0, 1}, P::Middle}, {{0, 2}, P::Bottom}, {{1, 3}, P::Bottom}, {{2, 0}, P::Single}};
    for (auto& [ip, pos] : positions) {
        SCOPED_TRACE(path(ip));
        auto cell = table_->cellForRowAtIndexPath(ip);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->groupPosition(), pos);
        // The cell keeps the full width of the table; only its content view is set 10 points in on
        // each side.
        EXPECT_EQ(cell->frame().width(), 320);
        EXPECT_EQ(cell->contentView()->frame().x(), 10);
        EXPECT_EQ(cell->contentView()->frame().width(), 300);
    }
    // A background view of the cell's own covers its group.
    auto cell = table_->cellForRowAtIndexPath({2, 0});
    cell->setBackgroundView(ui::make<ui::View>());
    // Lays the cell out at once, so that the new background view has its frame before it is
    // checked.
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->backgroundView()->frame(), gfx::Rect(10, 0, 300, 45));

    // Heights the delegate does not give stay the table's own, which it may set.
    table_->setSectionHeaderHeight(30);
    table_->setSectionFooterHeight(0);
    table_->reloadData();
    EXPECT_EQ(table_->rectForRowAtIndexPath({1, 0}).y(), 30 + 135 + 30);
}

// Checks the drawing by single points, chosen so that each falls on one feature: ground, row,
// corner, border or separator.
TEST_F(TableViewGroupedTest, GroupsAreDrawnWithRoundedOuterCornersOnTheGroupedGround) {
    gfx::Color ground = gfx::Color::groupTableViewBackgroundColor();
    gfx::Color white = gfx::Color::whiteColor();
    gfx::Color line = table_->separatorColor();
    struct Probe {
        const char* what;
        double x, y;
        gfx::Color expected;
    };
    // Rows of section 0 run from 10 to 55, 100 and 145. The point at y 54.2 lies in the last point
    // of the first row, where the separator is, and y 144.2 in the last point of the group. At
    // (10.5, 10.5) the curve has cut the corner away, while (12, 56) is near the square corner of
    // the middle row.
    const std::vector<Probe> probes = {
        {"the margin beside a group", 5, 30, ground},
        {"the space above the first group", 160, 5, ground},
        {"the space between groups", 160, 160, ground},
        {"inside a row", 160, 30, white},
        {"the rounded top-left corner of the first row", 10.5, 10.5, ground},
        {"the square corner of a middle row", 12, 56, white},
        {"the rounded bottom-right corner of a group", 309.5, 144.5, ground},
        {"the group's left border", 10.2, 80, line},
        {"a separator inside the group", 160, 54.2, line},
        {"the group's bottom border", 160, 144.2, line},
    };
    for (auto& p : probes) {
        SCOPED_TRACE(p.what);
        gfx::Color c = at(p.x, p.y);
        // Each channel may be off by 0.03, which leaves room for rounding when colours are drawn
        // and read back.
        EXPECT_NEAR(c.r, p.expected.r, 0.03);
        EXPECT_NEAR(c.g, p.expected.g, 0.03);
        EXPECT_NEAR(c.b, p.expected.b, 0.03);
    }
    // Without separators neither border nor lines are drawn; the section header does not stay pinned.
    table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The same two points showed the line colour before; a red value near 1 means that the white
    // of the row now reaches them.
    EXPECT_NEAR(at(10.2, 80).r, 1, 0.03);
    EXPECT_NEAR(at(160, 54.2).r, 1, 0.03);
}

TEST_F(TableViewGroupedTest, TheSelectionTakesTheShapeOfTheRowAndHeadersScrollWithTheirRows) {
    auto cell = table_->cellForRowAtIndexPath({0, 0});
    cell->setSelected(true);
    // The same point was white in the test of the drawn groups, so a strong blue with little red
    // can only come from the selection.
    gfx::Color blue = at(160, 30);
    EXPECT_LT(blue.r, 0.2);
    EXPECT_GT(blue.b, 0.8);
    // The selection has to be cut to the round corner of the row and to stay off the margin; a
    // plain rectangle over the cell would colour both points.
    EXPECT_NEAR(at(10.5, 10.5).r, gfx::Color::groupTableViewBackgroundColor().r, 0.03) << "rounded corner";
    EXPECT_NEAR(at(5, 30).r, gfx::Color::groupTableViewBackgroundColor().r, 0.03) << "outside the group";

    // Adds a header view but no height for it, so the headers keep the table's 10 points.
    struct WithHeader : Menu {
        std::shared_ptr<ui::View> viewForHeaderInSection(TableView&, int) override {
            return ui::make<ui::View>();
        }
    };
    auto headed = std::make_shared<WithHeader>();
    table_->setDataSource(headed);
    table_->setDelegate(headed);
    table_->reloadData();
    table_->setContentOffset({0, 60});
    EXPECT_EQ(table_->headerViewForSection(1)->frame(), gfx::Rect(0, 155, 320, 10));
    // The header of section 1 ends at 165, so at offset 170 it is just off the screen while its
    // rows are still on it. Pinned as in a plain table, it would sit at 170; here it keeps its
    // place at 155.
    table_->setContentOffset({0, 170});
    EXPECT_EQ(table_->headerViewForSection(1)->frame().y(), 155) << "not pinned";
}

}  // namespace
