#pragma once
// One row of a table. The default style shows an image on the left, then the text label; the subtitle
// and value styles add the detail label. Custom content goes into contentView, which the cell sizes to
// its bounds less the accessory, the editing control and the delete button.
//
// Highlight and selection show selectedBackgroundView (a blue or grey fill unless one is set) behind the
// content, unless the selection style is None. The separator is drawn along the bottom edge, above the
// content, as the table's separator style and colour say.
//
// In a grouped table the table tells each cell where it stands in its section's group. The cell still
// spans the table's width, but its group (the background colour, the default selection, the background
// views, the content view and the accessory) lies 10 points in from either side. The group's outer
// corners are rounded (8 points: the top ones on the first row, the bottom ones on the last), a 1-point
// border in the separator colour runs round the group, and separators part the rows inside it only;
// separator style None takes border and lines away. A background view of the cell's own replaces the
// drawn group background.
#include <memory>
#include <optional>
#include <string>

#include "gfx/Color.h"
#include "ui/Control.h"
#include "ui/TableViewStyles.h"
#include "ui/View.h"

namespace ui {

class Label;
class ImageView;
class TableView;

class TableViewCell : public View {
public:
    static constexpr double kEditingControlWidth = 32;

    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});
    ~TableViewCell() override;
    void didMake() override;

    TableViewCellStyle cellStyle() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Called by dequeueReusableCellWithIdentifier before the cell is handed out again.
    virtual void prepareForReuse();

    std::shared_ptr<View> contentView() const { return contentView_; }
    std::shared_ptr<Label> textLabel() const { return textLabel_; }
    // Present in the subtitle and value styles only.
    std::shared_ptr<Label> detailTextLabel() const { return detailTextLabel_; }
    std::shared_ptr<ImageView> imageView() const { return imageView_; }

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style);
    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    void setAccessoryView(const std::shared_ptr<View>& view);
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(const std::shared_ptr<View>& view);
    std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(const std::shared_ptr<View>& view);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { setSelectedAnimated(selected, false); }
    virtual void setSelectedAnimated(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { setHighlightedAnimated(highlighted, false); }
    virtual void setHighlightedAnimated(bool highlighted, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditingAnimated(editing, false); }
    virtual void setEditingAnimated(bool editing, bool animated);
    // The delete button of swipe to delete (or of the editing control), with its title; empty hides it.
    void showDeleteConfirmation(const std::string& title);
    void hideDeleteConfirmation();
    bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }
    std::shared_ptr<Control> deleteConfirmationButton() const { return deleteButton_; }
    std::shared_ptr<Control> editingControl() const { return editingControl_; }

    static constexpr double kGroupInset = 10;
    static constexpr double kGroupCornerRadius = 8;

    // Set by the table.
    void setSeparator(bool shown, gfx::Color color);
    // Nothing in a plain table.
    void setGroupPosition(std::optional<TableViewCellGroupPosition> position);
    std::optional<TableViewCellGroupPosition> groupPosition() const { return groupPosition_; }
    // The group's rectangle in the cell's bounds (the bounds in a plain table).
    gfx::Rect groupRect() const;
    void setTable(const std::shared_ptr<TableView>& table) { table_ = table; }
    std::shared_ptr<TableView> table() const { return table_.lock(); }

    void layoutSubviews() override;
    void render(gfx::Canvas& canvas) override;

protected:
    // A cell of a grouped table paints only its rounded group shape.
    bool backgroundFillsBounds() const override { return !groupPosition_; }

protected:
    void drawBackground(gfx::Canvas& canvas, const gfx::Rect& bounds, gfx::Color color,
                        double cornerRadius) override;

private:
    void updateSelectionBackground();

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<View> accessoryTypeView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    std::shared_ptr<View> defaultSelectedBackground_;
    std::shared_ptr<Control> deleteButton_;
    std::shared_ptr<Control> editingControl_;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    bool separator_ = true;
    gfx::Color separatorColor_ = gfx::Color::white(0.88);
    std::optional<TableViewCellGroupPosition> groupPosition_;
    std::weak_ptr<TableView> table_;
};

}  // namespace ui
