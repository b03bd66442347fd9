#pragma once
// What a table asks of its data source and tells its delegate. A screen that serves a table includes
// this and declares TableView and TableViewCell; only the code that works the table needs TableView.h.
#include <memory>
#include <optional>
#include <string>

#include "ui/IndexPath.h"
#include "ui/ScrollViewDelegate.h"
#include "ui/TableViewStyles.h"

namespace ui {

class TableView;
class TableViewCell;
class View;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView,
                                                                 const IndexPath& indexPath) = 0;
    virtual bool canEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    // Rows can be deleted only when the data source commits editing: answer true when it does.
    virtual bool respondsToCommitEditingStyle() const { return false; }
    virtual void commitEditingStyleForRowAtIndexPath(TableView&, TableViewCellEditingStyle,
                                                     const IndexPath&) {}
};

// The heights every section of a table shares.
struct TableViewSectionShape {
    double rowHeight = 0;
    double headerHeight = 0;
    double footerHeight = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // The shape every section has, when they all have the same: asked once when the table works out
    // its geometry, instead of each section's header and footer height and each row's height, which
    // are then not asked. Header and footer views are asked as their sections come on screen; a
    // height of 0 shows none. Nothing (the default) asks every height.
    virtual std::optional<TableViewSectionShape> uniformSectionShape(TableView&) { return std::nullopt; }
    // Heights: nothing means "not implemented" (the table's rowHeight, sectionHeaderHeight and
    // sectionFooterHeight are used; a section without a header view gets no header).
    virtual std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) {
        return std::nullopt;
    }
    // Answer false when no row's height is given: every row then takes the table's rowHeight without
    // being asked, so a table of thousands of rows costs no question per row.
    virtual bool respondsToHeightForRowAtIndexPath() const { return true; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView&, int) { return std::nullopt; }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int) { return nullptr; }
    virtual void willDisplayCellForRowAtIndexPath(TableView&, TableViewCell&, const IndexPath&) {}
    // The row to select instead, or nothing to refuse the selection.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
        return TableViewCellEditingStyle::Delete;
    }
    virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, const IndexPath&) {
        return "Delete";
    }
    virtual void willBeginEditingRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void didEndEditingRowAtIndexPath(TableView&, const IndexPath&) {}
};

}  // namespace ui
