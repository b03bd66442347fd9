// The plain table: what it asks its data source and delegate, and when; taps, selection, swipe to delete.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/Window.h"

namespace {

using ui::IndexPath;
using ui::TableView;
using ui::TouchPhase;

std::string path(const IndexPath& ip) {
    return std::to_string(ip.section) + "." + std::to_string(ip.row);
}

struct Source : ui::TableViewDataSource, ui::TableViewDelegate {
    std::vector<std::string> log;
    std::vector<int> rows = {30, 30};
    bool editable = true;
    bool logHeights = true;
    std::vector<std::shared_ptr<ui::TableViewCell>> prepared;  // when set, handed back for section 0

    int numberOfSectionsInTableView(TableView&) override {
        log.push_back("sections");
        return static_cast<int>(rows.size());
    }
    int numberOfRowsInSection(TableView&, int s) override {
        log.push_back("rows " + std::to_string(s));
        return rows[s];
    }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
        log.push_back("cell " + path(ip));
        if (ip.section == 0 && ip.row < static_cast<int>(prepared.size())) return prepared[ip.row];
        auto cell = t.dequeueReusableCellWithIdentifier("c");
        if (!cell) cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "c");
        cell->textLabel()->setText("row " + path(ip));
        return cell;
    }
    bool respondsToCommitEditingStyle() const override { return editable; }
    void commitEditingStyleForRowAtIndexPath(TableView& t, ui::TableViewCellEditingStyle,
                                             const IndexPath& ip) override {
        log.push_back("commit " + path(ip) + (t.isEditing() ? " editing" : ""));
        rows[ip.section]--;
        t.deleteRowsAtIndexPaths({ip}, ui::TableViewRowAnimation::Fade);
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& ip) override {
        if (logHeights) log.push_back("height " + path(ip));
        return 44;
    }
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
    void tap(gfx::Point p) {
        touch(TouchPhase::Began, p);
        clock_.advance(0.05);
        touch(TouchPhase::Ended, p);
    }
    void swipe(gfx::Point from, double dx) {
        touch(TouchPhase::Began, from);
        for (int i = 1; i <= 5; ++i) {
            clock_.advance(0.02);
            touch(TouchPhase::Moved, {from.x + dx * i / 5, from.y});
        }
        touch(TouchPhase::Ended, {from.x + dx, from.y});
    }
    std::vector<std::string> cellsAsked() const {
        std::vector<std::string> out;
        for (auto& l : source_->log) {
            if (l.rfind("cell ", 0) == 0) out.push_back(l.substr(5));
        }
        return out;
    }

    fnd::ManualClockScope clock_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<TableView> table_;
    std::shared_ptr<Source> source_ = std::make_shared<Source>();
};

TEST_F(TableViewTest, ReloadAsksEveryHeightBeforeAnyCellAndCellsOnlyForVisibleRows) {
    source_->log.clear();
    table_->reloadData();
    auto& log = source_->log;
    auto firstCell = std::find_if(log.begin(), log.end(), [](auto& l) { return l.rfind("cell ", 0) == 0; });
    auto lastHeight = std::find(log.rbegin(), log.rend(), "height 1.29");
    ASSERT_NE(firstCell, log.end());
    ASSERT_NE(lastHeight, log.rend());
    EXPECT_LT(lastHeight.base() - 1 - log.begin(), firstCell - log.begin())
        << "all 60 row heights come first";
    EXPECT_EQ(log.front(), "sections");
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("height ", 0) == 0; }), 60);
    // Header 20 + rows of 44: rows 0 to 10 of section 0 reach into the 480 points.
    std::vector<std::string> expected;
    for (int r = 0; r <= 10; ++r) expected.push_back("0." + std::to_string(r));
    EXPECT_EQ(cellsAsked(), expected);
    EXPECT_EQ(table_->visibleCells().size(), 11u);
    EXPECT_EQ(table_->contentSize().height, 2 * 20 + 60 * 44);
    EXPECT_EQ(table_->rectForRowAtIndexPath({1, 0}), gfx::Rect(0, 20 + 30 * 44 + 20, 320, 44));
    EXPECT_EQ(table_->indexPathForRowAtPoint({10, 20 + 44 * 3 + 1}), (IndexPath{0, 3}));
    EXPECT_FALSE(table_->indexPathForRowAtPoint({10, 5}));
}

TEST_F(TableViewTest, ScrollingAsksOnlyForNewlyVisibleRowsAndReusesCells) {
    table_->reloadData();
    auto first = table_->cellForRowAtIndexPath({0, 0});
    source_->log.clear();
    source_->logHeights = false;
    table_->setContentOffset({0, 44 * 2 + 20});
    std::vector<std::string> expected = {"0.11", "0.12"};
    EXPECT_EQ(cellsAsked(), expected);
    EXPECT_EQ(table_->cellForRowAtIndexPath({0, 0}), nullptr);
    EXPECT_TRUE(table_->cellForRowAtIndexPath({0, 11}) == first ||
                table_->cellForRowAtIndexPath({0, 12}) == first)
        << "a cell that left the screen is dequeued again";
    EXPECT_EQ(source_->log.size(), 2u) << "scrolling asks no heights";
}

TEST_F(TableViewTest, PreparedCellsHandedBackOnEveryReloadStayInTheTable) {
    for (int i = 0; i < 30; ++i)
        source_->prepared.push_back(ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "c"));
    table_->reloadData();
    table_->reloadData();
    EXPECT_EQ(table_->cellForRowAtIndexPath({0, 3}), source_->prepared[3]);
    EXPECT_EQ(source_->prepared[3]->superview(), table_);
    EXPECT_EQ(table_->dequeueReusableCellWithIdentifier("c"), nullptr) << "shown cells are never dequeued";
}

TEST_F(TableViewTest, SectionHeadersStayPinnedWhileTheirSectionIsOnScreen) {
    table_->reloadData();
    table_->setContentOffset({0, 300});
    auto header = table_->headerViewForSection(0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame(), gfx::Rect(0, 300, 320, 20));
    double section1 = table_->rectForHeaderInSection(1).y();
    table_->setContentOffset({0, section1 - 10});
    EXPECT_EQ(header->frame().y(), section1 - 20) << "pushed up by the next section";
    EXPECT_EQ(table_->headerViewForSection(1)->frame().y(), section1);
}

TEST_F(TableViewTest, TapSelectsOnTouchUpAndADragSelectsNothing) {
    table_->reloadData();
    touch(TouchPhase::Began, {100, 20 + 44 + 10});
    EXPECT_TRUE(table_->cellForRowAtIndexPath({0, 1})->isHighlighted());
    clock_.advance(0.05);
    touch(TouchPhase::Ended, {100, 20 + 44 + 10});
    tap({100, 20 + 44 * 4 + 10});
    std::vector<std::string> expected = {"willSelect 0.1", "didSelect 0.1", "willSelect 0.4",
                                         "didDeselect 0.1", "didSelect 0.4"};
    std::vector<std::string> got;
    for (auto& l : source_->log) {
        if (l.find("elect") != std::string::npos) got.push_back(l);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(table_->indexPathForSelectedRow(), (IndexPath{0, 4}));
    EXPECT_TRUE(table_->cellForRowAtIndexPath({0, 4})->isSelected());
    EXPECT_FALSE(table_->cellForRowAtIndexPath({0, 1})->isSelected());

    table_->deselectRowAtIndexPath({0, 4}, true);
    EXPECT_FALSE(table_->indexPathForSelectedRow());
    source_->log.clear();
    touch(TouchPhase::Began, {100, 300});
    for (int i = 1; i <= 5; ++i) {
        clock_.advance(0.02);
        touch(TouchPhase::Moved, {100, 300.0 - 10 * i});
    }
    touch(TouchPhase::Ended, {100, 250});
    EXPECT_TRUE(std::none_of(source_->log.begin(), source_->log.end(),
                             [](auto& l) { return l.find("elect") != std::string::npos; }));
    for (auto& cell : table_->visibleCells()) EXPECT_FALSE(cell->isHighlighted());

    table_->selectRowAtIndexPath(IndexPath{1, 5}, false, ui::TableViewScrollPosition::Top);
    EXPECT_EQ(table_->contentOffset().y, table_->rectForRowAtIndexPath({1, 5}).y() - 20);
    EXPECT_TRUE(table_->cellForRowAtIndexPath({1, 5})->isSelected());
}

TEST_F(TableViewTest, SwipeToDeleteCallsBackInTheFrameworksOrder) {
    table_->reloadData();
    source_->log.clear();
    source_->logHeights = false;
    swipe({250, 20 + 44 * 2 + 20}, -60);
    auto cell = table_->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(cell && cell->showingDeleteConfirmation());
    EXPECT_EQ(cell->deleteConfirmationButton()->accessibilityLabel(), "删除");
    EXPECT_TRUE(table_->isEditing());
    EXPECT_EQ(table_->contentOffset().y, 0) << "the sideways swipe does not scroll";

    gfx::Rect button = cell->deleteConfirmationButton()->convertRectToView(
        cell->deleteConfirmationButton()->bounds(), nullptr);
    tap(button.center());
    std::vector<std::string> expected = {"willBegin 0.2", "editingStyle 0.2 editing", "title 0.2",
                                         "commit 0.2 editing", "didEnd 0.2"};
    std::vector<std::string> got;
    for (auto& l : source_->log) {
        if (l.rfind("cell", 0) && l.rfind("rows", 0) && l.rfind("sections", 0) && l.rfind("header", 0))
            got.push_back(l);
    }
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(table_->isEditing());
    EXPECT_EQ(table_->numberOfRowsInSection(0), 29);
}

TEST_F(TableViewTest, ATapElsewhereEndsTheSwipeWithoutSelecting) {
    table_->reloadData();
    swipe({250, 20 + 10}, -60);
    source_->log.clear();
    tap({100, 20 + 44 * 5 + 10});
    std::vector<std::string> expected = {"didEnd 0.0"};
    EXPECT_EQ(source_->log, expected);
    EXPECT_FALSE(table_->cellForRowAtIndexPath({0, 0})->showingDeleteConfirmation());

    source_->editable = false;
    source_->log.clear();
    swipe({250, 20 + 10}, -60);
    EXPECT_TRUE(source_->log.empty()) << "no swipe without a data source that commits";
}

}  // namespace
