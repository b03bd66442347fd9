// The shelf's followed-books segment: the rows with their update marks.
#include <cmath>
#include <cstdio>
#include <ctime>

#include "foundation/Clock.h"
#include "foundation/DateFormatter.h"
#include "foundation/Defaults.h"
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

// Builds one row from fixed frames in a 320-point layout. The card image also goes into
// editMarkArray, so creatCells has to clear that array whenever it rebuilds the rows.
std::shared_ptr<ui::TableViewCell> MarkViewController::makeFollowCell(const Item& item) {
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    auto content = cell->contentView();
    auto background = makeImage({10, 5, 300, 50}, "update_bg.png");
    content->addSubview(background);
    editMarkArray.push_back(background);
    // The badge covers x 15 to 38, so the texts of an updated book start at 40 instead of 30.
    bool updated = item.islook() == 1;
    if (updated) {
        content->addSubview(makeImage({15, 10, 23, 23}, "bander_bg.png"));
        content->addSubview(makeLabel({15, 10, 23, 20}, "new", 9, gfx::Color::whiteColor(), true));
    }
    double x = updated ? 40 : 30;
    content->addSubview(
        makeLabel({x, 6, 270, 25}, item.itemTitle().value_or("(null)"), 15, gfx::Color::rgb255(56, 56, 56)));
    content->addSubview(makeLabel({x, 32, 270, 25}, "更新至 : " + item.bagname().value_or("(null)"), 11,
                                  gfx::Color::rgb255(120, 131, 95)));
    return cell;
}

// Rebuilds the segment from dataArray_, which must be filled beforehand. An empty list loses its
// right bar button and shows the placeholder instead of the table.
void MarkViewController::creatCells() {
    if (dataArray_.empty()) navigationItem()->setRightBarButtonItem(nullptr);
    mark("creatCells");
    // Editing ends before the rows are thrown away, so that the new ones do not start in the edit
    // state of the old.
    if (isediting) {
        table->setEditingAnimated(false, false);
        isediting = false;
    }
    cells.clear();
    editMarkArray.clear();
    // Placeholders go before the empty check, so that one left from an earlier, empty load does
    // not stay beside a filled table.
    removeNullViews();
    if (dataArray_.empty()) {
        view()->addSubview(subscribe_null_view);
        table->setHidden(true);
        return;
    }
    table->setHidden(false);
    table->setContentOffsetAnimated({0, 0}, false);
    for (auto& object : dataArray_) {
        // Entries that are not an Item get no cell, so cells can be shorter than dataArray_.
        if (auto item = std::dynamic_pointer_cast<Item>(object)) cells.push_back(makeFollowCell(*item));
    }
}
