/*
 * Builds the shared search bar and the rows of the history and suggestion list, and works out the
 * list height left above the keyboard. The caller sets fieldHidden and fieldShown before build,
 * which gives the field the hidden frame. showCancelButton and hiddenCancelButton then switch
 * between two fixed layouts by moving views that build has created. Of the historyCell overloads,
 * the one taking a text and a flag creates the row; the table overload falls back on it, and the
 * one taking entries picks the text for it.
 */
#include "bookstore/SearchBox.h"

#include "bookstore/StoreViews.h"
#include "gfx/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "util/Utils.h"

namespace bookstore {

namespace {

// Creating and dequeuing a row must use the same identifier, or no row would be found for reuse.
constexpr const char* kHistoryCellIdentifier = "Cell2";
// The row's text label, found again when the row is reused.
constexpr int kHistoryTextTag = 2201;

}  // namespace

void SearchBox::build(const std::string& placeholder, std::weak_ptr<ui::TextFieldDelegate> delegate,
                      std::function<void()> cancel) {
    bar = ui::make<ui::ImageView>(gfx::Rect(0, 0, 320, 50));
    bar->setImage(gfx::Image::named("search_bg_2.3.png"));
    bar->setBackgroundColor(gfx::Color::clear());
    // The field and the cancel button lie inside this image view, so it has to let touches through
    // to them.
    bar->setUserInteractionEnabled(true);

    search_bgimage = ui::make<ui::ImageView>(gfx::Rect(10, 7, 300, 35));
    search_bgimage->setImage(Utils::stretchImageWithLeftCapWidthTopCapHeightCapInsetsResizingMode(
        gfx::Image::named("search.png"), 20, 20, {20, 20, 14, 20}, 1));
    search_bgimage->setAlpha(1.0);
    bar->addSubview(search_bgimage);
    // The divisions are written in floating point to keep the fractions: 62.0 / 3 is about 20.67,
    // where 62 / 3 would give 20. The frame is relative to search_bgimage, not to the bar.
    logo = ui::make<ui::ImageView>(gfx::Rect(10, 6, 62.0 / 3, 74.0 / 3));
    logo->setImage(gfx::Image::named("searchLog.png"));
    search_bgimage->addSubview(logo);

    textField = ui::make<ui::TextField>(fieldHidden);
    textField->setBackgroundColor(gfx::Color::clear());
    textField->setPlaceholder(placeholder);
    textField->setFont(gfx::Font::systemFont(22));
    textField->setTextAlignment(gfx::TextAlignment::Left);
    textField->setClearButtonMode(ui::TextFieldViewMode::Always);
    textField->setReturnKeyType(ui::ReturnKeyType::Search);
    textField->setDelegate(std::move(delegate));
    bar->addSubview(textField);

    cancelButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The button starts out of sight by its frame, with no size at the right edge of the 320-wide
    // bar, and not by a hidden flag.
    cancelButton->setFrame({320, 11, 0, 0});
    cancelButton->setBackgroundImageForState(gfx::Image::named("topButtonBg.png"), ui::ControlState::Normal);
    cancelButton->setTitleForState("取消", ui::ControlState::Normal);
    cancelButton->setTitleColorForState(gfx::Color::grayColor(), ui::ControlState::Normal);
    cancelButton->titleLabel()->setFont(gfx::Font::systemFont(15));
    // `cancel` must hold a callable, since calling an empty std::function throws.
    cancelButton->addTarget([cancel = std::move(cancel)](ui::Control&) { cancel(); },
                            ui::ControlEvents::TouchUpInside);
    bar->addSubview(cancelButton);
}

void SearchBox::showCancelButton() {
    // The background's right edge moves from 310 to 270, which makes room for the button from 274
    // to 314.
    search_bgimage->setFrame({10, 7, 260, 35});
    textField->setFrame(fieldShown);
    cancelButton->setFrame({274, 11, 40, 30});
}

void SearchBox::hiddenCancelButton() {
    search_bgimage->setFrame({10, 7, 300, 35});
    textField->setFrame(fieldHidden);
    cancelButton->setFrame({320, 11, 0, 0});
}

std::shared_ptr<ui::TableViewCell> historyCell(const std::vector<std::shared_ptr<Item>>& entries,
                                               size_t row) {
    // With two entries, rows 0 and 1 are terms and row 2 is the clearing row. The entry pointers
    // must not be null; an entry without a title gives an empty text.
    const bool entry = row < entries.size();
    return historyCell(entry ? entries[row]->itemTitle().value_or("") : "清空搜索历史", entry);
}

std::shared_ptr<ui::TableViewCell> historyCell(const std::string& text, bool entry) {
    auto cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kHistoryCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    auto content = cell->contentView();
    auto label = clearLabel({20, 0, 280, 40}, text, gfx::Font::systemFont(17),
                            entry ? gfx::Color::blackColor() : gfx::Color::grayColor(),
                            entry ? gfx::TextAlignment::Left : gfx::TextAlignment::Center);
    label->setTag(kHistoryTextTag);
    content->addSubview(label);
    // The separator fills the last point of a row 40 high, the height SearchEditor gives its rows.
    auto line = ui::make<ui::ImageView>(gfx::Rect(0, 39, 320, 1));
    line->setImage(gfx::Image::named("directoryLine.png"));
    content->addSubview(line);
    return cell;
}

std::shared_ptr<ui::TableViewCell> historyCell(ui::TableView& table, const std::string& text, bool entry) {
    auto cell = table.dequeueReusableCellWithIdentifier(kHistoryCellIdentifier);
    auto label = cell
                     ? std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kHistoryTextTag))
                     : nullptr;
    // Reached with no reusable row, or with one that lacks the tagged label; both cases build a
    // new row.
    if (!label) return historyCell(text, entry);
    label->setText(text);
    // Colour and alignment are set along with the text because the reused row may have been of the
    // other kind, such as a centred grey clearing row that now shows a term.
    label->setTextColor(entry ? gfx::Color::blackColor() : gfx::Color::grayColor());
    label->setTextAlignment(entry ? gfx::TextAlignment::Left : gfx::TextAlignment::Center);
    return cell;
}

std::vector<std::shared_ptr<ui::TableViewCell>> historyCells(
    const std::vector<std::shared_ptr<Item>>& entries, bool withClearRow) {
    std::vector<std::shared_ptr<ui::TableViewCell>> cells;
    // The clearing row is added even to an empty list, so no entries with withClearRow give one
    // row.
    for (size_t row = 0; row < entries.size() + (withClearRow ? 1 : 0); ++row)
        cells.push_back(historyCell(entries, row));
    return cells;
}

double historyHeightWithKeyboard(double keyboardHeight) {
    // For a keyboard 216 high, a tall screen leaves 463 - 216 - 10 = 237 and a shorter one 375 -
    // 216 - 10 = 149.
    const double base = ui::Screen::main().isTall() ? 463 : 375;
    return base - keyboardHeight - 10;
}

}  // namespace bookstore
