/*
 * Keeps a list of distinct tags and draws them all as chips inside one table cell. Each change to
 * the tags or their look goes through creatCells, which builds a new cell, works out its height
 * and tells the delegate; the table is then reloaded to show it. The table's single row takes its
 * cell and height from that last build.
 */
#include "book/AutoDelLabel.h"

#include "book/CoverViews.h"
#include "gfx/TextMeasurer.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "util/Utils.h"

AutoDelLabel::AutoDelLabel(const gfx::Rect& frame) : ui::View(frame) {}

void AutoDelLabel::didMake() {
    table_ = ui::make<ui::TableView>(gfx::Rect(0, 0, 320, frame().height()), ui::TableViewStyle::Plain);
    table_->setBackgroundColor(gfx::Color::clear());
    table_->setShowsVerticalScrollIndicator(true);
    table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The table refers back to this view weakly, since the view itself owns the table.
    table_->setDataSource(weakAs<ui::TableViewDataSource>());
    table_->setDelegate(weakAs<ui::TableViewDelegate>());
    addSubview(table_);
    creatCells();
}

void AutoDelLabel::setViewTextSetTitleColorWihtBackGroundImage(const std::optional<std::string>& text,
                                                               gfx::Color color,
                                                               std::shared_ptr<gfx::Image> image) {
    _bgImage = std::move(image);
    _titleColor = color;
    if (!text) return;
    // Only showType 0 starts afresh; otherwise the new tags join those already there.
    if (showType_ == 0) labelArray_.clear();
    size_t from = 0;
    // The test allows from to equal the size: after a trailing space the last piece is empty and
    // is dropped, as are the empty pieces between double spaces.
    while (from <= text->size()) {
        const size_t space = text->find(' ', from);
        const std::string piece =
            Utils::trimmed(text->substr(from, space == std::string::npos ? std::string::npos : space - from));
        if (!piece.empty()) {
            // A repeated tag moves to the end instead of appearing twice: "a b" followed by "a"
            // gives b, a, and the chips then show a first.
            std::erase(labelArray_, piece);
            labelArray_.push_back(piece);
        }
        if (space == std::string::npos) break;
        from = space + 1;
    }
    // The order matters: the reload asks for cell_ and total_, which must already be the new ones.
    creatCells();
    table_->reloadData();
}

void AutoDelLabel::setTitleColorBackGroundImage(gfx::Color color, std::shared_ptr<gfx::Image> image) {
    _titleColor = color;
    _bgImage = std::move(image);
    creatCells();
    table_->reloadData();
}

std::string AutoDelLabel::getText() const {
    std::string out;
    for (const auto& tag : labelArray_) out += (out.empty() ? "" : " ") + tag;
    return out;
}

void AutoDelLabel::del(int index) {
    if (index < 0 || index >= static_cast<int>(labelArray_.size())) return;
    labelArray_.erase(labelArray_.begin() + index);
    creatCells();
    table_->reloadData();
}

void AutoDelLabel::creatCells() {
    cell_ = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Cell1");
    cell_->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell_->setBackgroundColor(gfx::Color::clear());
    _height = 10;
    row_height = 0;
    double x = 0;
    const double width = frame().width();
    // Runs from the last entry to the first, so the newest tag comes first on screen while n stays
    // its index in labelArray_.
    for (int n = static_cast<int>(labelArray_.size()) - 1; n >= 0; --n) {
        const std::string& tag = labelArray_[n];
        // Text wider than 280 wraps, making a taller chip. Measuring is at size 17 even for
        // showType 0, which draws at 15, so those chips have some room around the text.
        const gfx::Size size = gfx::TextMeasurer::shared().sizeOfText(
            std::string_view(tag), gfx::Font::systemFont(17), {280, 0}, gfx::LineBreakMode::WordWrap);
        x += 10;
        // The 25 keeps room for the delete button and is counted for both show types. In a view
        // 320 wide with chips 100 wide and showType 1, the first starts at 10 and the second at
        // 145; the third would start at 280 and end at 405, so it opens a new line at 10.
        if (x + size.width + 25 > width) {
            _height += row_height + 5;
            x = 10;
        }
        row_height = size.height;
        cell_->contentView()->addSubview(cover::imageView({x, _height, size.width, size.height}, _bgImage));
        auto label = cover::label({x, _height, size.width, size.height}, tag,
                                  gfx::Font::systemFont(showType_ == 0 ? 15 : 17), _titleColor,
                                  gfx::TextAlignment::Center);
        label->setNumberOfLines(0);
        cell_->contentView()->addSubview(label);
        x += size.width;
        if (showType_ == 1) {
            auto remove = cover::customButton({x + 5, _height + (row_height - 18) / 2, 18, 18});
            remove->setBackgroundImageForState(cover::image("del_small.png"), ui::ControlState::Normal);
            // The button carries the tag's index for del. Each deletion rebuilds the buttons, so
            // the indexes keep matching the list.
            remove->setTag(n);
            cover::onTouchUp(remove, weakAs<AutoDelLabel>(),
                             [](AutoDelLabel& self, ui::Control& control) { self.del(control.tag()); });
            cell_->contentView()->addSubview(remove);
            x += 25;
        }
    }
    // With no tags this is 10 + 0 + 5 = 15, so the row never has zero height.
    total_ = _height + row_height + 5;
    if (auto d = delegate_.lock())
        d->overOfFrameChangeTextNumber({frame().x(), frame().y(), width, total_},
                                       static_cast<int>(labelArray_.size()));
    if (showType_ == 0) {
        // For showType 0 the table grows to fit the chips and does not scroll; otherwise it keeps
        // its frame and scrolls only when the chips are taller.
        table_->setFrame({0, 0, width, total_});
        table_->setScrollEnabled(false);
    } else {
        table_->setScrollEnabled(total_ > table_->frame().height());
    }
}

std::shared_ptr<ui::TableViewCell> AutoDelLabel::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return cell_;
}

std::optional<double> AutoDelLabel::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return total_;
}

void AutoDelLabel::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& path) {
    tableView.deselectRowAtIndexPathAnimated(path, false);
    if (showType_ == 0)
        if (auto d = delegate_.lock()) d->select();
}
