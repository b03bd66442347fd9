#pragma once
// A table: rows in sections inside a scroll view, in the plain or the grouped style.
//
// Rules kept here:
// - reloadData asks, in this order, the number of sections, then per section the header height, the
//   footer height, the number of rows and every row's height (a delegate whose sections all share one
//   shape says so once, in uniformSectionShape, and only the numbers of rows are asked); only then
//   cells, and only for the rows on screen. Cells are laid out at once (reloadData, scrolling, a frame
//   change), not on a later pass.
// - A cell that leaves the screen is removed from the table and, when it has a reuse identifier, kept for
//   dequeueReusableCellWithIdentifier (which calls prepareForReuse). A data source may instead hand back
//   the same prepared cell each time; a cell it returns is never handed out by dequeue while shown.
// - Section headers stay pinned at the top while their section is on screen; footers scroll with the rows.
// - A tap highlights the row on touch-down and selects it on touch-up when the table did not scroll:
//   willSelect, the previous row's didDeselect, then didSelect. Programmatic selection calls no delegate.
// - Swipe to delete: a sideways move of more than 10 points on an editable row (a data source that
//   commits editing) calls willBeginEditing, puts the table in editing mode, asks the editing style and
//   the delete button's title and shows the button. Tapping it calls commitEditingStyle, then the table
//   leaves editing mode and calls didEndEditing. A touch anywhere else, setEditing(false) or a reload with
//   the button shown also ends editing with didEndEditing.
// - In editing mode (setEditing) every row shows a delete control on its left; tapping it shows the
//   delete button of that row.
// - reloadData clears the selection.
// - deleteRowsAtIndexPathsWithRowAnimation, insertRowsAtIndexPathsWithRowAnimation and
// reloadRowsAtIndexPathsWithRowAnimation (gathered between
//   beginUpdates and endUpdates, applied at the outermost endUpdates: deletions in the old numbering,
//   insertions in the new) first ask the data source for its new counts. The number of sections must be
//   the same, and each section's rows must be the old count minus the rows deleted plus the rows
//   inserted; every deleted or reloaded row must exist before the update and every inserted one after it.
//   A mismatch is a programmer error, as on the phone: the table throws InternalInconsistencyError with
//   the framework's text, which escapes to the run loop's dispatch boundary and so reaches the crash
//   hook like any uncaught exception; the table stays as it was. Otherwise the shown cells keep their
//   rows (moved by the update), heights are asked again, and cells are asked only for rows that come
//   into view (inserted, reloaded, or moved onto the screen); a selected row moves with its row and is
//   cleared when deleted; an offset the shorter content no longer allows comes back into range.
//
// The grouped style draws each section as a group inset 10 points from either side, with rounded
// outer corners (see TableViewCell), on the grouped background colour; its separators are grey. A
// section's header and footer are spaces of sectionHeaderHeight and sectionFooterHeight (10 points
// each unless set), there with or without a header or footer view, so that groups stand 20 points
// apart and 10 from the table's ends; a delegate's height is used as given. Headers scroll with their
// rows instead of staying pinned.
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/Color.h"
#include "ui/IndexPath.h"
#include "ui/ScrollView.h"
#include "ui/TableViewCell.h"
#include "ui/TableViewProtocols.h"
#include "ui/TableViewStyles.h"

namespace ui {

class TableView;

// A table update that does not agree with the data source's counts.
class InternalInconsistencyError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class TableView : public ScrollView {
public:
    static constexpr double kDefaultRowHeight = 44;
    static constexpr double kDefaultSectionHeaderHeight = 22;
    static constexpr double kGroupedSectionSpacing = 10;

    explicit TableView(const gfx::Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::weak_ptr<TableViewDataSource>& dataSource) { dataSource_ = dataSource; }
    std::shared_ptr<TableViewDelegate> delegate() const { return tableDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(const std::weak_ptr<TableViewDelegate>& delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h) { rowHeight_ = h; }
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double h) { sectionHeaderHeight_ = h; }
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double h) { sectionFooterHeight_ = h; }
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    gfx::Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(gfx::Color color);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }

    std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(const std::shared_ptr<View>& view);
    std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(const std::shared_ptr<View>& view);
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(const std::shared_ptr<View>& view);

    void reloadData();
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    int numberOfSections() const { return static_cast<int>(sections_.size()); }
    int numberOfRowsInSection(int section) const;
    gfx::Rect rectForSection(int section) const;
    gfx::Rect rectForHeaderInSection(int section) const;
    gfx::Rect rectForFooterInSection(int section) const;
    gfx::Rect rectForRowAtIndexPath(const IndexPath& indexPath) const;
    // The row at a point in the table's content coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(gfx::Point p) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    std::vector<IndexPath> indexPathsForRowsInRect(const gfx::Rect& rect) const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    // The shown cell of a row; nullptr when the row is not on screen.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath) const;
    std::shared_ptr<View> headerViewForSection(int section) const;

    void scrollToRowAtIndexPathAtScrollPositionAnimated(const IndexPath& indexPath,
                                                        TableViewScrollPosition position, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRowAtIndexPathAnimatedScrollPosition(const std::optional<IndexPath>& indexPath, bool animated,
                                                    TableViewScrollPosition position);
    void deselectRowAtIndexPathAnimated(const IndexPath& indexPath, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditingAnimated(editing, false); }
    void setEditingAnimated(bool editing, bool animated);
    // The row whose delete button is shown.
    std::optional<IndexPath> deleteConfirmationRow() const { return confirmRow_; }
    // What tapping the delete button does (also for the driver).
    void commitDeleteConfirmation();

    void deleteRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& paths,
                                                TableViewRowAnimation animation);
    void insertRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& paths,
                                                TableViewRowAnimation animation);
    void reloadRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& paths,
                                                TableViewRowAnimation animation);
    void beginUpdates() { ++updateDepth_; }
    void endUpdates();

    void setFrame(const gfx::Rect& frame) override;
    void layoutSubviews() override;
    void touchesBeganWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesMovedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesCancelledWithEvent(const TouchSet& touches, const Event& event) override;
    bool gestureShouldBegin(gfx::Point translation) override;

    // A cell's delete control was tapped.
    void cellEditingControlTapped(fnd::PassKey<TableViewCell>, TableViewCell& cell);

protected:
    void contentOffsetDidChange() override;

private:
    // The rows of a section whose rows differ in height: each one's height and absolute top.
    struct VariedRows {
        std::vector<double> heights;
        std::vector<double> tops;
    };
    // A section's place and the places of its rows. Rows of one height (the usual case: thousands of
    // sections of a long list) keep that height alone, and their tops follow from it; only a section
    // whose rows differ keeps every row's height and top, apart, so that a long list's sections stay
    // small.
    struct Section {
        double top = 0;
        double headerHeight = 0;
        double footerHeight = 0;
        int rows = 0;
        double rowHeight = 0;                // every row's height while there are no varied rows
        std::unique_ptr<VariedRows> varied;  // when the rows differ
        double rowsTop = 0;
        double rowsBottom = 0;
        double bottom = 0;
        double heightOfRow(int r) const { return varied ? varied->heights[r] : rowHeight; }
        double topOfRow(int r) const { return varied ? varied->tops[r] : rowsTop + r * rowHeight; }
        // The last row whose top is at or above y, or -1 when there is none.
        int lastRowStartingAtOrAbove(double y) const;
        std::shared_ptr<View> header;
        std::shared_ptr<View> footer;
        // Whether the delegate was asked for the header (footer) view: with its height given, it is
        // asked when the section first comes into view, so that thousands of sections cost nothing
        // until seen.
        bool headerAsked = false;
        bool footerAsked = false;
    };
    void askHeaderAndFooter(Section& section, int index);

    void computeGeometry();
    void placeSections();
    // The sections from the first whose bottom is below y: sections lie top to bottom.
    size_t firstSectionEndingBelow(double y) const;
    void layoutVisible();
    void removeCell(const IndexPath& ip);
    void enqueueReusableCell(const std::shared_ptr<TableViewCell>& cell);
    void configureCell(TableViewCell& cell, const IndexPath& ip);
    std::optional<TableViewCellGroupPosition> groupPosition(const IndexPath& ip) const;
    bool canSwipeRow(const IndexPath& ip);
    void beginSwipe(const IndexPath& ip);
    void showConfirmation(const IndexPath& ip);
    void endSwipe(bool notify);
    void setHighlightedRow(const std::optional<IndexPath>& ip);
    void userSelect(const IndexPath& ip);
    bool validPath(const IndexPath& ip) const;
    void applyUpdates();
    void endSwipeForUpdate();

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    double rowHeight_ = kDefaultRowHeight;
    double sectionHeaderHeight_ = kDefaultSectionHeaderHeight;
    double sectionFooterHeight_ = kDefaultSectionHeaderHeight;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    gfx::Color separatorColor_ = gfx::Color::white(0.88);
    bool allowsSelection_ = true;

    std::shared_ptr<View> tableHeaderView_, tableFooterView_, backgroundView_;
    std::vector<Section> sections_;
    // The sections whose header or footer may be in the table: those on screen at the last layout.
    size_t shownFrom_ = 0, shownTo_ = 0;
    double footerTop_ = 0;
    bool loaded_ = false;
    bool layingOut_ = false;

    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;
    size_t mostShown_ = 0;  // the most cells shown at once: what a reuse pool can ever hand out

    std::optional<IndexPath> selected_;
    std::optional<IndexPath> highlighted_;
    bool touchIsTap_ = false;

    bool editing_ = false;
    bool swipeEditing_ = false;  // editing mode entered by a swipe
    std::optional<IndexPath> swipeRow_;
    std::optional<IndexPath> confirmRow_;
    bool swipeTouch_ = false;  // the current touch started a swipe
    bool committing_ = false;

    struct PendingUpdates {
        std::vector<IndexPath> deleted, inserted, reloaded;
    };
    int updateDepth_ = 0;
    PendingUpdates pending_;
};

}  // namespace ui
