/*
 * Lays out sections of rows in a scroll view and keeps cells only for the rows on screen. Loading
 * asks the data source and delegate for counts and heights, turns them into running offsets, and
 * then a layout pass, repeated on every scroll, fetches missing cells and pools those that left.
 * Batched row changes are checked against the data source before the same steps run again with
 * surviving cells moved to their new paths. Selection, touch highlight, swipe and editing are
 * stored by row path, so they outlive individual cells.
 */
#include "ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace ui {

TableView::TableView(const gfx::Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    setAlwaysBounceVertical(true);
    if (style == TableViewStyle::Grouped) {
        setBackgroundColor(gfx::Color::groupTableViewBackgroundColor());
        sectionHeaderHeight_ = sectionFooterHeight_ = kGroupedSectionSpacing;
        separatorColor_ = gfx::Color::white(0.67);
    } else {
        setBackgroundColor(gfx::Color::whiteColor());
    }
}

TableView::~TableView() = default;

// The object is registered twice: here for the table's calls, and in the base class for the
// scrolling calls.
void TableView::setDelegate(const std::weak_ptr<TableViewDelegate>& delegate) {
    tableDelegate_ = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    // Only cells on screen are updated; others receive the current style in configureCell when
    // they appear.
    for (auto& [ip, cell] : visible_)
        cell->setSeparator(style != TableViewCellSeparatorStyle::None, separatorColor_);
}

void TableView::setSeparatorColor(gfx::Color color) {
    separatorColor_ = color;
    setSeparatorStyle(separatorStyle_);
}

// The view's own frame height decides how far all sections move down. It is read again at each
// placement, so a view that changes height later has no effect on the sections until they are
// placed again.
void TableView::setTableHeaderView(const std::shared_ptr<View>& view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = view;
    if (view) addSubview(view);
    placeSections();
    layoutVisible();
}

void TableView::setTableFooterView(const std::shared_ptr<View>& view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = view;
    if (view) addSubview(view);
    placeSections();
    layoutVisible();
}

void TableView::setBackgroundView(const std::shared_ptr<View>& view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    if (view) {
        // Kept at index 0, behind the cells. layoutVisible fits it to the bounds again on each
        // pass, which makes it stay in place while the content scrolls.
        insertSubviewAtIndex(view, 0);
        view->setFrame(bounds());
    }
}

// Fills in counts and heights but no positions, so placeSections must follow. Clearing the
// sections also drops their header and footer views, hence callers take those out of the table
// first. Negative counts and heights become zero, which keeps the offsets from ever decreasing;
// the binary searches depend on that.
void TableView::computeGeometry() {
    auto ds = dataSource();
    auto dl = delegate();
    sections_.clear();
    if (!ds) return;
    int count = std::max(0, ds->numberOfSectionsInTableView(*this));
    sections_.resize(count);
    // With a uniform shape, neither row heights nor header and footer views are asked for here.
    // The views are fetched when their section first comes on screen, which keeps loading many
    // sections cheap.
    if (auto shape = dl ? dl->uniformSectionShape(*this) : std::nullopt) {
        // Only the number of rows differs from one section to the next.
        for (int s = 0; s < count; ++s) {
            Section& sec = sections_[s];
            sec.rows = std::max(0, ds->numberOfRowsInSection(*this, s));
            sec.rowHeight = std::max(0.0, shape->rowHeight);
            sec.headerHeight = std::max(0.0, shape->headerHeight);
            sec.footerHeight = std::max(0.0, shape->footerHeight);
        }
        return;
    }
    for (int s = 0; s < count; ++s) {
        Section& sec = sections_[s];
        std::optional<double> hh = dl ? dl->heightForHeaderInSection(*this, s) : std::nullopt;
        std::optional<double> fh = dl ? dl->heightForFooterInSection(*this, s) : std::nullopt;
        int rows = std::max(0, ds->numberOfRowsInSection(*this, s));
        sec.rows = rows;
        sec.rowHeight = std::max(0.0, rowHeight_);
        if (dl && dl->respondsToHeightForRowAtIndexPath()) {
            for (int r = 0; r < rows; ++r) {
                std::optional<double> h = dl->heightForRowAtIndexPath(*this, {s, r});
                const double height = std::max(0.0, h.value_or(rowHeight_));
                // One height is enough while all rows agree. Heights 44, 44, 60 keep only 44 until
                // row 2, which then creates the list, fills in the two earlier rows and adds 60.
                // Once the list exists, each later row is added to it, even one of height 44.
                if (r == 0) {
                    sec.rowHeight = height;
                } else if (sec.varied) {
                    sec.varied->heights.push_back(height);
                } else if (height != sec.rowHeight) {
                    // The first row that differs: from here on every row keeps its own height.
                    sec.varied = std::make_unique<VariedRows>();
                    sec.varied->heights.reserve(rows);
                    sec.varied->heights.assign(r, sec.rowHeight);
                    sec.varied->heights.push_back(height);
                }
            }
        }
        // A header or footer whose height is not given decides its height by being there.
        if (!hh && dl) {
            sec.header = dl->viewForHeaderInSection(*this, s);
            sec.headerAsked = true;
        }
        if (!fh && dl) {
            sec.footer = dl->viewForFooterInSection(*this, s);
            sec.footerAsked = true;
        }
        bool grouped = style_ == TableViewStyle::Grouped;
        // Order of choice: the delegate's explicit height, then the table's default if there is a
        // view or the style is grouped, else zero. A grouped table thus keeps its spacing between
        // sections without any header view.
        sec.headerHeight = std::max(0.0, hh ? *hh : (sec.header || grouped ? sectionHeaderHeight_ : 0));
        sec.footerHeight = std::max(0.0, fh ? *fh : (sec.footer || grouped ? sectionFooterHeight_ : 0));
    }
}

// Turns heights into offsets from the top of the content and sets the content size. A 50-point
// table header followed by a section with a 20-point header and three 44-point rows gives top 50,
// rowsTop 70 and rowsBottom 202. It needs to run again after any change of height or width, and
// before layoutVisible, which reads these offsets.
void TableView::placeSections() {
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    if (tableHeaderView_) tableHeaderView_->setFrame(gfx::Rect(0, 0, bounds().width(), y));
    for (auto& sec : sections_) {
        sec.top = y;
        y += sec.headerHeight;
        sec.rowsTop = y;
        if (!sec.varied) {
            y += sec.rows * sec.rowHeight;
        } else {
            const auto& heights = sec.varied->heights;
            auto& tops = sec.varied->tops;
            tops.resize(heights.size());
            for (size_t r = 0; r < heights.size(); ++r) {
                tops[r] = y;
                y += heights[r];
            }
        }
        sec.rowsBottom = y;
        y += sec.footerHeight;
        sec.bottom = y;
    }
    footerTop_ = y;
    if (tableFooterView_) {
        double h = tableFooterView_->frame().height();
        tableFooterView_->setFrame(gfx::Rect(0, y, bounds().width(), h));
        y += h;
    }
    setContentSize({bounds().width(), y});
}

// Returns -1 when there are no rows or y lies above the first. It does not check the lower end: a
// y below the rows gives the last row, so callers compare with rowsBottom or the row's height
// themselves.
int TableView::Section::lastRowStartingAtOrAbove(double y) const {
    if (rows == 0 || y < rowsTop) return -1;
    if (varied) {
        const auto& tops = varied->tops;
        // upper_bound finds the first row starting below y, and the one before it is the answer.
        // With tops 0, 44, 104 and y = 44 that is index 2 less 1, so row 1.
        return static_cast<int>(std::upper_bound(tops.begin(), tops.end(), y) - tops.begin()) - 1;
    }
    // Rows without height all start at the same place, so the last one qualifies; this also avoids
    // a division by zero.
    if (rowHeight <= 0) return rows - 1;
    int r = static_cast<int>(std::min<double>(rows - 1, std::floor((y - rowsTop) / rowHeight)));
    // The division may land a row off where a top is a rounding away from y.
    while (r + 1 < rows && topOfRow(r + 1) <= y) ++r;
    while (r > 0 && topOfRow(r) > y) --r;
    return r;
}

// Binary search over the section bottoms, which never decrease. A section ending exactly at y is
// passed over: bottoms 100, 250, 400 with y = 250 give index 2. The result equals the number of
// sections when none reaches below y.
size_t TableView::firstSectionEndingBelow(double y) const {
    return static_cast<size_t>(std::partition_point(sections_.begin(), sections_.end(),
                                                    [y](const Section& s) { return s.bottom <= y; }) -
                               sections_.begin());
}

// While a delete is being committed, only the confirmation is forgotten: commitDeleteConfirmation
// still needs the swipe state to send the closing delegate call after the data source returns. At
// other times the swipe ends here in full.
void TableView::endSwipeForUpdate() {
    if (committing_) {
        confirmRow_.reset();
    } else if (confirmRow_ || swipeEditing_) {
        endSwipe(true);
    }
}

// Starts over: queued row changes, selection and highlight are dropped, since their paths may no
// longer mean the same rows. Cells go to the pool first, so that the layout at the end can hand
// them out again.
void TableView::reloadData() {
    pending_ = {};
    endSwipeForUpdate();
    for (auto& [ip, cell] : visible_) {
        cell->removeFromSuperview();
        enqueueReusableCell(cell);
    }
    visible_.clear();
    for (auto& sec : sections_) {
        // The views must leave the table before computeGeometry discards the section records that
        // refer to them; otherwise they would stay on screen with nothing left to remove them.
        if (sec.header) sec.header->removeFromSuperview();
        if (sec.footer) sec.footer->removeFromSuperview();
    }
    shownFrom_ = shownTo_ = 0;
    highlighted_.reset();
    selected_.reset();
    computeGeometry();
    placeSections();
    // Has to be set before the layout, which does nothing on a table that has not been loaded.
    loaded_ = true;
    layoutVisible();
}

void TableView::enqueueReusableCell(const std::shared_ptr<TableViewCell>& cell) {
    // A cell without an identifier could never be asked for again, so it is let go.
    if (cell->reuseIdentifier().empty()) return;
    // A pool never holds more cells than the table has shown at once: a data source that makes its
    // cells afresh (or keeps its own) never dequeues them, and each reload would otherwise add a
    // screenful of cells for good.
    auto& pool = reusePool_[cell->reuseIdentifier()];
    if (pool.size() < std::max<size_t>(mostShown_, 1)) pool.push_back(cell);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reusePool_.find(identifier);
    if (it == reusePool_.end() || it->second.empty()) return nullptr;
    // Taking the cell out of the pool ensures that a second request cannot receive the same one
    // while it is in use. The most recently pooled cell is handed out first.
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

int TableView::numberOfRowsInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return sections_[section].rows;
}

bool TableView::validPath(const IndexPath& ip) const {
    return ip.section >= 0 && ip.section < numberOfSections() && ip.row >= 0 &&
           ip.row < numberOfRowsInSection(ip.section);
}

gfx::Rect TableView::rectForSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    auto& s = sections_[section];
    return gfx::Rect(0, s.top, bounds().width(), s.bottom - s.top);
}

gfx::Rect TableView::rectForHeaderInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    auto& s = sections_[section];
    return gfx::Rect(0, s.top, bounds().width(), s.headerHeight);
}

gfx::Rect TableView::rectForFooterInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    auto& s = sections_[section];
    return gfx::Rect(0, s.rowsBottom, bounds().width(), s.footerHeight);
}

gfx::Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) const {
    if (!validPath(ip)) return {};
    auto& s = sections_[ip.section];
    return gfx::Rect(0, s.topOfRow(ip.row), bounds().width(), s.heightOfRow(ip.row));
}

// Headers, footers and gaps give no row. Rows without height are stepped over upwards, so a hidden
// row sharing its top with a neighbour is not reported.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(gfx::Point p) const {
    if (p.x < 0 || p.x >= bounds().width()) return std::nullopt;
    // Sections before the first that reaches below the point cannot hold it, nor can those after one
    // whose rows start below it.
    for (size_t s = firstSectionEndingBelow(p.y); s < sections_.size() && sections_[s].rowsTop <= p.y; ++s) {
        auto& sec = sections_[s];
        if (sec.rows == 0 || p.y >= sec.rowsBottom) continue;
        // The row found starts at or above the point; the loop after it walks up past rows of zero
        // height.
        int r = sec.lastRowStartingAtOrAbove(p.y);
        while (r >= 0 && sec.heightOfRow(r) <= 0) --r;
        if (r >= 0) return IndexPath{static_cast<int>(s), r};
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    for (auto& [ip, c] : visible_) {
        if (c.get() == cell) return ip;
    }
    return std::nullopt;
}

// Rows that merely touch an edge are left out, as are rows without height. For 44-point rows
// starting at 0 and a rect from 44 to 132, the result is rows 1 and 2. The paths come out in
// ascending order.
std::vector<IndexPath> TableView::indexPathsForRowsInRect(const gfx::Rect& rect) const {
    std::vector<IndexPath> out;
    // Only the sections the rect crosses are looked at: their rows lie top to bottom.
    for (size_t s = firstSectionEndingBelow(rect.minY()); s < sections_.size(); ++s) {
        auto& sec = sections_[s];
        if (sec.rowsTop >= rect.maxY()) break;
        if (sec.rowsBottom <= rect.minY() || sec.rows == 0) continue;
        // A rect that begins above the rows, for instance over the section header, gives -1, which
        // becomes the first row.
        int r = std::max(0, sec.lastRowStartingAtOrAbove(rect.minY()));
        for (; r < sec.rows && sec.topOfRow(r) < rect.maxY(); ++r) {
            const double height = sec.heightOfRow(r);
            if (height > 0 && sec.topOfRow(r) + height > rect.minY()) out.push_back({static_cast<int>(s), r});
        }
    }
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    for (auto& [ip, cell] : visible_) out.push_back(ip);
    return out;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [ip, cell] : visible_) out.push_back(cell);
    return out;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip) const {
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

// A null answer counts as an answer, so the delegate is asked at most once per load for each view.
// The flag is set before the call, so a nested request during it does not ask again.
void TableView::askHeaderAndFooter(Section& sec, int index) {
    if (sec.headerAsked && sec.footerAsked) return;
    auto dl = delegate();
    if (!sec.headerAsked) {
        sec.headerAsked = true;
        sec.header = dl ? dl->viewForHeaderInSection(*this, index) : nullptr;
    }
    if (!sec.footerAsked) {
        sec.footerAsked = true;
        sec.footer = dl ? dl->viewForFooterInSection(*this, index) : nullptr;
    }
}

// Though const, this may call the delegate: a header not needed so far is fetched and stored now.
std::shared_ptr<View> TableView::headerViewForSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return nullptr;
    auto& sec = const_cast<TableView*>(this)->sections_[section];
    const_cast<TableView*>(this)->askHeaderAndFooter(sec, section);
    return sec.header;
}

std::optional<TableViewCellGroupPosition> TableView::groupPosition(const IndexPath& ip) const {
    if (style_ != TableViewStyle::Grouped) return std::nullopt;
    int rows = numberOfRowsInSection(ip.section);
    // The single row is tested first because it is both the top and the bottom one.
    if (rows <= 1) return TableViewCellGroupPosition::Single;
    if (ip.row == 0) return TableViewCellGroupPosition::Top;
    if (ip.row == rows - 1) return TableViewCellGroupPosition::Bottom;
    return TableViewCellGroupPosition::Middle;
}

// Brings a new or reused cell fully in line with the table, since a reused one still carries the
// state of its former row. It does not add the cell to the table or to visible_; layoutVisible
// does both.
void TableView::configureCell(TableViewCell& cell, const IndexPath& ip) {
    cell.setTable(sharedAs<TableView>());
    cell.setGroupPosition(groupPosition(ip));
    cell.setFrame(rectForRowAtIndexPath(ip));
    cell.setSeparator(separatorStyle_ != TableViewCellSeparatorStyle::None, separatorColor_);
    cell.setSelected(selected_ == ip);
    cell.setHighlighted(highlighted_ == ip);
    // A swipe also sets editing_, but only its own row is being edited, so cells take on the
    // editing look only when the whole table is in editing mode.
    if (cell.isEditing() != (editing_ && !swipeEditing_)) cell.setEditing(editing_ && !swipeEditing_);
}

void TableView::removeCell(const IndexPath& ip) {
    auto it = visible_.find(ip);
    if (it == visible_.end()) return;
    // This copy keeps the cell alive after the map entry is erased.
    auto cell = it->second;
    visible_.erase(it);
    cell->removeFromSuperview();
    enqueueReusableCell(cell);
}

// Brings cells, headers and footers in line with the visible bounds: rows that left are pooled
// first, so that the data source can dequeue their cells for rows coming in. The flag makes nested
// calls return at once, since the work below can itself trigger layout. Rows already shown keep
// their cells and only get a new frame and group position.
void TableView::layoutVisible() {
    if (!loaded_ || layingOut_) return;
    layingOut_ = true;
    gfx::Rect visibleRect = bounds();
    if (backgroundView_) backgroundView_->setFrame(visibleRect);
    std::vector<IndexPath> wanted = indexPathsForRowsInRect(visibleRect);
    std::set<IndexPath> wantedSet(wanted.begin(), wanted.end());
    // Collected first because removeCell erases from the map being walked.
    std::vector<IndexPath> gone;
    for (auto& [ip, cell] : visible_) {
        if (!wantedSet.count(ip)) gone.push_back(ip);
    }
    for (auto& ip : gone) removeCell(ip);
    auto ds = dataSource();
    auto dl = delegate();
    for (auto& ip : wanted) {
        auto existing = visible_.find(ip);
        if (existing != visible_.end()) {
            existing->second->setFrame(rectForRowAtIndexPath(ip));
            existing->second->setGroupPosition(groupPosition(ip));
            continue;
        }
        if (!ds) break;
        std::shared_ptr<TableViewCell> cell = ds->cellForRowAtIndexPath(*this, ip);
        // A data source that returns nothing still gets a blank cell, so every wanted row has an
        // entry in visible_.
        if (!cell) cell = make<TableViewCell>();
        // The data source may return a cell it kept itself. Removing it from the pools prevents a
        // later dequeue from handing it out while it is on screen.
        for (auto& [id, pool] : reusePool_) std::erase(pool, cell);
        // If the same cell already stands for another row, that entry goes, so that one cell never
        // belongs to two paths.
        for (auto it = visible_.begin(); it != visible_.end(); ++it) {
            if (it->second == cell) {
                visible_.erase(it);
                break;
            }
        }
        configureCell(*cell, ip);
        // Restores the delete button when a row awaiting confirmation is scrolled away and back,
        // as its new cell knows nothing of it.
        if (confirmRow_ == ip && !cell->showingDeleteConfirmation() && dl) {
            cell->showDeleteConfirmation(dl->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, ip));
        }
        if (dl) dl->willDisplayCellForRowAtIndexPath(*this, *cell, ip);
        visible_[ip] = cell;
        if (cell->superview().get() != this) {
            // Cells go in at the bottom, just above the background, which leaves headers and the
            // scroll view's other subviews on top of them.
            if (backgroundView_) {
                insertSubviewAboveSubview(cell, backgroundView_);
            } else {
                insertSubviewAtIndex(cell, 0);
            }
        }
    }
    mostShown_ = std::max(mostShown_, visible_.size());
    // Section headers and footers on screen; headers pinned to the top of the visible area. Only the
    // sections on screen now or at the last layout are looked at: a header or footer is in the table
    // only while its section is on screen.
    double top = contentOffset().y + contentInset().top;
    const size_t first = firstSectionEndingBelow(visibleRect.minY());
    size_t end = first;
    while (end < sections_.size() && sections_[end].top < visibleRect.maxY()) ++end;
    auto place = [&](size_t s) {
        auto& sec = sections_[s];
        bool onScreen = s >= first && s < end;
        if (onScreen) askHeaderAndFooter(sec, static_cast<int>(s));
        if (sec.header) {
            if (onScreen && sec.headerHeight > 0) {
                // Plain headers stick to the top of the visible area within their section. For a
                // section from 100 to 400 with a 20-point header, a top of 250 puts the header at
                // 250, while 390 puts it at 380, so the section's end pushes it out. Grouped
                // headers stay at the section's top.
                double y = style_ == TableViewStyle::Grouped
                               ? sec.top
                               : std::clamp(top, sec.top, std::max(sec.top, sec.bottom - sec.headerHeight));
                sec.header->setFrame(gfx::Rect(0, y, bounds().width(), sec.headerHeight));
                if (sec.header->superview().get() != this) addSubview(sec.header);
                bringSubviewToFront(sec.header);
            } else if (sec.header->superview().get() == this) {
                sec.header->removeFromSuperview();
            }
        }
        if (sec.footer) {
            if (onScreen && sec.footerHeight > 0) {
                sec.footer->setFrame(gfx::Rect(0, sec.rowsBottom, bounds().width(), sec.footerHeight));
                if (sec.footer->superview().get() != this) addSubview(sec.footer);
            } else if (sec.footer->superview().get() == this) {
                sec.footer->removeFromSuperview();
            }
        }
    };
    // Sections shown last time but no longer on screen are placed first, which takes their headers
    // and footers out. The bound on the section count covers a table that has since become
    // shorter.
    for (size_t s = shownFrom_; s < shownTo_ && s < sections_.size(); ++s)
        if (s < first || s >= end) place(s);
    for (size_t s = first; s < end; ++s) place(s);
    shownFrom_ = first;
    shownTo_ = end;
    layingOut_ = false;
}

void TableView::setFrame(const gfx::Rect& frame) {
    double oldWidth = bounds().width();
    ScrollView::setFrame(frame);
    // Row and header frames span the full width, so a new width needs new placement. A change of
    // height only alters which rows are visible, which the layout handles.
    if (loaded_ && oldWidth != bounds().width()) placeSections();
    layoutVisible();
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // The first layout with a data source loads the table, so no explicit reload is needed at the
    // start. The reload does its own layout, hence the early return.
    if (!loaded_ && dataSource()) {
        reloadData();
        return;
    }
    layoutVisible();
}

void TableView::contentOffsetDidChange() {
    layoutVisible();
}

// Computes the target offset and clamps it to the scrollable range, so a row near either end may
// not reach the requested position. Top leaves room for the section header, which a plain table
// pins over the rows.
void TableView::scrollToRowAtIndexPathAtScrollPositionAnimated(const IndexPath& ip,
                                                               TableViewScrollPosition position,
                                                               bool animated) {
    if (!validPath(ip)) return;
    gfx::Rect r = rectForRowAtIndexPath(ip);
    double h = bounds().height();
    double y = contentOffset().y;
    double headerH = sections_[ip.section].headerHeight;
    switch (position) {
        case TableViewScrollPosition::Top:
            y = r.minY() - headerH;
            break;
        case TableViewScrollPosition::Middle:
            y = r.midY() - h / 2;
            break;
        case TableViewScrollPosition::Bottom:
            y = r.maxY() - h;
            break;
        case TableViewScrollPosition::None:
            // None moves only as far as needed. With offset 0 and a height of 460, a row from 500
            // to 544 scrolls to 84, while a row already in view leaves the offset alone.
            if (r.minY() - headerH < y) {
                y = r.minY() - headerH;
            } else if (r.maxY() > y + h) {
                y = r.maxY() - h;
            }
            break;
    }
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffsetAnimated({contentOffset().x, y}, animated);
}

// Selection from code: unlike userSelect, it makes no selection calls to the delegate. An empty or
// invalid path clears the selection and scrolls nowhere.
void TableView::selectRowAtIndexPathAnimatedScrollPosition(const std::optional<IndexPath>& ip, bool animated,
                                                           TableViewScrollPosition position) {
    if (selected_ && selected_ != ip) {
        if (auto c = cellForRowAtIndexPath(*selected_)) c->setSelectedAnimated(false, animated);
    }
    selected_.reset();
    if (!ip || !validPath(*ip)) return;
    selected_ = ip;
    if (auto c = cellForRowAtIndexPath(*ip)) c->setSelectedAnimated(true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPathAtScrollPositionAnimated(*ip, position, animated);
}

void TableView::deselectRowAtIndexPathAnimated(const IndexPath& ip, bool animated) {
    if (auto c = cellForRowAtIndexPath(ip)) c->setSelectedAnimated(false, animated);
    if (selected_ == ip) selected_.reset();
}

void TableView::setHighlightedRow(const std::optional<IndexPath>& ip) {
    if (highlighted_ == ip) return;
    if (highlighted_) {
        if (auto c = cellForRowAtIndexPath(*highlighted_)) c->setHighlighted(false);
    }
    highlighted_ = ip;
    if (ip) {
        if (auto c = cellForRowAtIndexPath(*ip)) c->setHighlighted(true);
    }
}

// The delegate may refuse the tap by returning nothing, or redirect it to another row, whose path
// is checked again. The order is willSelect, then didDeselect for the old row, then didSelect. The
// new selection is stored before the last call, so the delegate can deselect the row from inside
// it.
void TableView::userSelect(const IndexPath& tapped) {
    auto dl = delegate();
    std::optional<IndexPath> ip = tapped;
    if (dl) ip = dl->willSelectRowAtIndexPath(*this, tapped);
    if (!ip || !validPath(*ip)) return;
    if (selected_ && selected_ != ip) {
        IndexPath old = *selected_;
        deselectRowAtIndexPathAnimated(old, false);
        if (dl) dl->didDeselectRowAtIndexPath(*this, old);
    }
    selected_ = ip;
    if (auto c = cellForRowAtIndexPath(*ip)) c->setSelected(true);
    if (dl) dl->didSelectRowAtIndexPath(*this, *ip);
}

void TableView::touchesBeganWithEvent(const TouchSet& touches, const Event&) {
    swipeTouch_ = false;
    touchIsTap_ = false;
    if (touches.empty()) return;
    gfx::Point p = touches.front()->locationInView(this);
    if (confirmRow_ || swipeEditing_) {
        // A touch outside the delete button ends the swipe; it selects nothing.
        endSwipe(true);
        return;
    }
    // A touch that stops a moving table selects nothing, nor does one made while the whole table
    // is being edited.
    if (touchStoppedScrolling() || !allowsSelection_ || (editing_ && !swipeEditing_)) return;
    auto ip = indexPathForRowAtPoint(p);
    if (!ip) return;
    auto cell = cellForRowAtIndexPath(*ip);
    touchIsTap_ = true;
    if (cell && cell->selectionStyle() != TableViewCellSelectionStyle::None) setHighlightedRow(ip);
    // Stored even for cells whose style shows no highlight, because touchesEnded reads the touched
    // row from here. Without it, such rows could not be selected.
    highlighted_ = ip;
}

// Movement alone does not give up the tap; touchesEnded decides by comparing the row under the
// finger with the first one.
void TableView::touchesMovedWithEvent(const TouchSet&, const Event&) {}

void TableView::touchesEndedWithEvent(const TouchSet& touches, const Event&) {
    // Must be copied before the next line clears it.
    std::optional<IndexPath> ip = highlighted_;
    setHighlightedRow(std::nullopt);
    if (!touchIsTap_ || swipeTouch_ || !ip || touches.empty()) return;
    touchIsTap_ = false;
    auto under = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (under == ip) userSelect(*ip);
}

void TableView::touchesCancelledWithEvent(const TouchSet&, const Event&) {
    touchIsTap_ = false;
    setHighlightedRow(std::nullopt);
}

// Without a data source that handles commits, deleting would have no effect, so no swipe is
// offered.
bool TableView::canSwipeRow(const IndexPath& ip) {
    auto ds = dataSource();
    return ds && ds->respondsToCommitEditingStyle() && ds->canEditRowAtIndexPath(*this, ip);
}

// A mainly horizontal drag on an editable row becomes a swipe, and returning false keeps the
// scroll view from panning. Other drags go to the base class, including those made while the table
// is editing or a confirmation is open.
bool TableView::gestureShouldBegin(gfx::Point translation) {
    if (std::abs(translation.x) > std::abs(translation.y) && !editing_ && !confirmRow_) {
        auto pan = panGestureRecognizer();
        gfx::Point now = pan ? pan->locationInView(this) : gfx::Point{};
        // The row is taken from where the finger came down, not where it is now: a finger at (120,
        // 200) after a translation of (-40, 5) began at (160, 195).
        auto ip = indexPathForRowAtPoint({now.x - translation.x, now.y - translation.y});
        if (ip && canSwipeRow(*ip)) {
            swipeTouch_ = true;
            touchIsTap_ = false;
            setHighlightedRow(std::nullopt);
            beginSwipe(*ip);
            return false;
        }
    }
    return ScrollView::gestureShouldBegin(translation);
}

// Announces the edit, marks the row as swiped and shows the delete button if the delegate allows
// deletion.
void TableView::beginSwipe(const IndexPath& ip) {
    auto dl = delegate();
    if (dl) dl->willBeginEditingRowAtIndexPath(*this, ip);
    swipeEditing_ = true;
    editing_ = true;
    swipeRow_ = ip;
    TableViewCellEditingStyle style =
        dl ? dl->editingStyleForRowAtIndexPath(*this, ip) : TableViewCellEditingStyle::Delete;
    // The delegate may have ended the swipe while being asked for the style, so the flag is tested
    // again. A style other than Delete ends the swipe with notification, which pairs the
    // willBeginEditing call already made.
    if (style != TableViewCellEditingStyle::Delete || !swipeEditing_) {
        endSwipe(true);
        return;
    }
    showConfirmation(ip);
}

void TableView::showConfirmation(const IndexPath& ip) {
    auto dl = delegate();
    std::string title = dl ? dl->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, ip) : "Delete";
    // Recorded even if the row has no cell at the moment; layoutVisible shows the button once it
    // gets one.
    confirmRow_ = ip;
    if (auto c = cellForRowAtIndexPath(ip)) c->showDeleteConfirmation(title);
}

// Serves both kinds of confirmation. In table-wide editing it only hides the delete button and
// leaves editing on; for a swipe it also leaves the editing state and can tell the delegate.
void TableView::endSwipe(bool notify) {
    std::optional<IndexPath> row = swipeEditing_ ? swipeRow_ : std::nullopt;
    if (confirmRow_) {
        if (auto c = cellForRowAtIndexPath(*confirmRow_)) c->hideDeleteConfirmation();
    }
    confirmRow_.reset();
    if (!swipeEditing_) return;
    // All swipe state is cleared before the delegate is called, so a reload or a second end made
    // from that call finds nothing left to end.
    swipeEditing_ = false;
    editing_ = false;
    swipeRow_.reset();
    if (notify && row) {
        if (auto dl = delegate()) dl->didEndEditingRowAtIndexPath(*this, *row);
    }
}

// Runs when the deletion is confirmed. The table removes no row itself: the data source changes
// its data and then calls back with a row deletion or a reload.
void TableView::commitDeleteConfirmation() {
    if (!confirmRow_) return;
    IndexPath ip = *confirmRow_;
    bool wasSwipe = swipeEditing_;
    if (auto c = cellForRowAtIndexPath(ip)) c->hideDeleteConfirmation();
    confirmRow_.reset();
    // The data source may release the table during the commit, and members are still used
    // afterwards.
    auto keepAlive = sharedAs<TableView>();
    committing_ = true;
    if (auto ds = dataSource())
        ds->commitEditingStyleForRowAtIndexPath(*this, TableViewCellEditingStyle::Delete, ip);
    committing_ = false;
    // If the data source already ended the swipe, for example by turning editing off, the delegate
    // has been told and is not told twice.
    if (wasSwipe && swipeEditing_) {
        swipeEditing_ = false;
        editing_ = false;
        swipeRow_.reset();
        // The deletion may have moved cells to other paths, so each visible cell is reset instead
        // of looking one up by its old path.
        for (auto& [p, cell] : visible_) cell->hideDeleteConfirmation();
        if (auto dl = delegate()) dl->didEndEditingRowAtIndexPath(*this, ip);
    }
}

// At most one row shows a confirmation. A tap on the same row's control closes it again, and a tap
// on another row moves it there.
void TableView::cellEditingControlTapped(fnd::PassKey<TableViewCell>, TableViewCell& cell) {
    auto ip = indexPathForCell(&cell);
    if (!ip || !editing_ || swipeEditing_) return;
    if (confirmRow_ == ip) {
        cell.hideDeleteConfirmation();
        confirmRow_.reset();
        return;
    }
    if (confirmRow_) {
        if (auto c = cellForRowAtIndexPath(*confirmRow_)) c->hideDeleteConfirmation();
    }
    showConfirmation(*ip);
}

void TableView::setEditingAnimated(bool editing, bool animated) {
    // Ending the swipe also clears editing_. Turning editing off during a swipe is therefore
    // finished here, while turning it on goes on to put the whole table into editing.
    if (swipeEditing_) endSwipe(true);
    if (editing_ == editing) return;
    editing_ = editing;
    confirmRow_.reset();
    auto dl = delegate();
    for (auto& [ip, cell] : visible_) {
        cell->hideDeleteConfirmation();
        if (editing && dl) (void)dl->editingStyleForRowAtIndexPath(*this, ip);
        cell->setEditingAnimated(editing, animated);
    }
}

void TableView::deleteRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& paths,
                                                       TableViewRowAnimation) {
    // Changes are queued and, outside an update block, applied at once. The data source must
    // therefore already match each single call; a deletion and an insertion that only match
    // together belong in one block.
    pending_.deleted.insert(pending_.deleted.end(), paths.begin(), paths.end());
    if (updateDepth_ == 0) applyUpdates();
}

void TableView::insertRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& paths,
                                                       TableViewRowAnimation) {
    pending_.inserted.insert(pending_.inserted.end(), paths.begin(), paths.end());
    if (updateDepth_ == 0) applyUpdates();
}

void TableView::reloadRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& paths,
                                                       TableViewRowAnimation) {
    pending_.reloaded.insert(pending_.reloaded.end(), paths.begin(), paths.end());
    if (updateDepth_ == 0) applyUpdates();
}

void TableView::endUpdates() {
    // An end without a begin is ignored. In nested blocks only the outermost end applies the
    // changes.
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) applyUpdates();
}

namespace {

// Replaces each '%' in turn with the next number. Once the numbers run out, a further '%' is
// copied as it is.
std::string fmt(const char* pattern, std::initializer_list<long> values) {
    std::string out;
    auto v = values.begin();
    for (const char* p = pattern; *p; ++p) {
        if (*p == '%' && v != values.end()) {
            out += std::to_string(*v++);
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

// Works in three stages: it checks the queued changes against the old counts and the data source's
// new ones, moves the surviving cells to their new paths, then measures and lays out again.
// Deleted paths count rows before the update, inserted paths count them after. The checks come
// before any cell or section is changed, so an exception leaves the rows as they were, though the
// queue is already emptied.
void TableView::applyUpdates() {
    // The queue is emptied first, so calls made by the data source or delegate during the update
    // start a new batch instead of repeating this one.
    PendingUpdates up = std::move(pending_);
    pending_ = {};
    if (up.deleted.empty() && up.inserted.empty() && up.reloaded.empty()) return;
    auto ds = dataSource();
    if (!loaded_ || !ds) {
        // An unloaded table has no old rows to compare with, so everything is simply read afresh.
        reloadData();
        return;
    }
    // A reloaded row is deleted and inserted in the same place.
    std::set<IndexPath> deleted(up.deleted.begin(), up.deleted.end());
    std::set<IndexPath> inserted(up.inserted.begin(), up.inserted.end());
    for (auto& ip : up.reloaded) {
        if (!validPath(ip)) {
            throw InternalInconsistencyError(
                fmt("attempt to delete row % from section % which only contains % rows before the update",
                    {ip.row, ip.section, numberOfRowsInSection(ip.section)}));
        }
        deleted.insert(ip);
        inserted.insert(ip);
    }
    for (auto& ip : deleted) {
        if (ip.section < 0 || ip.section >= numberOfSections()) {
            throw InternalInconsistencyError(
                fmt("attempt to delete row % from section %, but there are only % sections before the update",
                    {ip.row, ip.section, numberOfSections()}));
        }
        if (!validPath(ip)) {
            throw InternalInconsistencyError(
                fmt("attempt to delete row % from section % which only contains % rows before the update",
                    {ip.row, ip.section, numberOfRowsInSection(ip.section)}));
        }
    }
    int sectionCount = std::max(0, ds->numberOfSectionsInTableView(*this));
    if (sectionCount != numberOfSections()) {
        throw InternalInconsistencyError(
            fmt("Invalid update: invalid number of sections.  The number of sections contained in the table "
                "view after the update (%) must be equal to the number of sections contained in the table "
                "view before the update (%), plus or minus the number of sections inserted or deleted "
                "(0 inserted, 0 deleted).",
                {sectionCount, numberOfSections()}));
    }
    std::vector<int> newRows(sectionCount);
    for (int s = 0; s < sectionCount; ++s) {
        newRows[s] = std::max(0, ds->numberOfRowsInSection(*this, s));
        long del = std::count_if(deleted.begin(), deleted.end(), [s](auto& ip) { return ip.section == s; });
        long ins = std::count_if(inserted.begin(), inserted.end(), [s](auto& ip) { return ip.section == s; });
        // With 5 rows before, 2 deleted and 1 inserted, the data source must now report 4. A
        // mismatch usually means that the data was not changed before the table was told.
        if (newRows[s] != numberOfRowsInSection(s) - del + ins) {
            throw InternalInconsistencyError(fmt(
                "Invalid update: invalid number of rows in section %.  The number of rows contained in an "
                "existing section after the update (%) must be equal to the number of rows contained in "
                "that section before the update (%), plus or minus the number of rows inserted or "
                "deleted from that section (% inserted, % deleted).",
                {s, newRows[s], numberOfRowsInSection(s), ins, del}));
        }
    }
    for (auto& ip : inserted) {
        if (ip.section < 0 || ip.section >= sectionCount || ip.row < 0 || ip.row >= newRows[ip.section]) {
            throw InternalInconsistencyError(fmt(
                "attempt to insert row % into section %, but there are only % rows in section % after the "
                "update",
                {ip.row, ip.section, ip.section >= 0 && ip.section < sectionCount ? newRows[ip.section] : 0,
                 ip.section}));
        }
    }

    // Where an old row is after the update, or nothing when it was deleted.
    auto moved = [&](const IndexPath& ip) -> std::optional<IndexPath> {
        if (deleted.count(ip)) return std::nullopt;
        int r = ip.row;
        for (auto& d : deleted) {
            if (d.section == ip.section && d.row < ip.row) --r;
        }
        // Ascending order matters because inserted paths are final positions: with insertions at 1
        // and 2, old row 1 goes to 2 and then to 3. In the reverse order it would stop at 2, on
        // top of an inserted row.
        for (auto& i : inserted) {  // ascending
            if (i.section == ip.section && r >= i.row) ++r;
        }
        return IndexPath{ip.section, r};
    };

    endSwipeForUpdate();
    // Gathered in a new map, since a moved cell's new path may still be occupied by one that has
    // not been moved yet. Deleted and reloaded rows lose their cells here, so the layout asks for
    // fresh ones.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
    for (auto& [ip, cell] : visible_) {
        if (auto to = moved(ip)) {
            kept[*to] = cell;
        } else {
            cell->removeFromSuperview();
            enqueueReusableCell(cell);
        }
    }
    visible_ = std::move(kept);
    for (auto& sec : sections_) {
        if (sec.header) sec.header->removeFromSuperview();
        if (sec.footer) sec.footer->removeFromSuperview();
    }
    if (highlighted_) setHighlightedRow(std::nullopt);
    shownFrom_ = shownTo_ = 0;
    // The selection follows its row, and is dropped if that row was deleted or reloaded.
    if (selected_) selected_ = moved(*selected_);
    computeGeometry();
    placeSections();
    // Fewer rows can leave the offset beyond the end of the content, so it is corrected before the
    // layout chooses the visible rows.
    keepOffsetInRange();
    layoutVisible();
}

}  // namespace ui
