#pragma once
// The search bar that the search screen and the results screen share: the bar image, the rounded field
// background with its magnifier, the text field and the "取消" button, which slides in while the
// history list is shown. Also the rows of the history and suggestion list.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Geometry.h"
#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "util/Item.h"

namespace ui {
class ImageView;
}

namespace bookstore {

struct SearchBox {
    // The field's frames with the cancel button hidden and shown.
    gfx::Rect fieldHidden;
    gfx::Rect fieldShown;

    std::shared_ptr<ui::ImageView> bar;
    std::shared_ptr<ui::ImageView> search_bgimage;
    std::shared_ptr<ui::ImageView> logo;
    std::shared_ptr<ui::TextField> textField;
    std::shared_ptr<ui::Button> cancelButton;

    // Builds the views; `cancel` runs on the cancel button's touch-up.
    void build(const std::string& placeholder, std::weak_ptr<ui::TextFieldDelegate> delegate,
               std::function<void()> cancel);
    void showCancelButton();
    void hiddenCancelButton();
};

// One row of the history list: a term (`entry`), or the clearing row whose text is given.
std::shared_ptr<ui::TableViewCell> historyCell(const std::string& text, bool entry);
// The same row from the table's reusable history rows when it has one, so that scrolling a long history
// or opening it again keeps no more rows than the screen shows.
std::shared_ptr<ui::TableViewCell> historyCell(ui::TableView& table, const std::string& text, bool entry);
// One row of the history list: the entry at `row`, or past the entries the clearing row.
std::shared_ptr<ui::TableViewCell> historyCell(const std::vector<std::shared_ptr<Item>>& entries, size_t row);
// The rows of the history list: one per entry, then the clearing row when `withClearRow`.
std::vector<std::shared_ptr<ui::TableViewCell>> historyCells(
    const std::vector<std::shared_ptr<Item>>& entries, bool withClearRow);

// The search list's keyboard adjustment: the history list's height while the keyboard is up.
double historyHeightWithKeyboard(double keyboardHeight);

}  // namespace bookstore
