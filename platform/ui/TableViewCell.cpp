/*
 * Builds one table row out of subviews, keeps its selection, editing and delete states consistent,
 * and paints its separator and group border. didMake creates the content view, image and labels,
 * and must run before the first layout. The setters then record state and call
 * updateSelectionBackground, setNeedsLayout or both. layoutSubviews is the one place that divides
 * the width between editing control, content, accessory and delete button. groupRect supplies the
 * inset rectangle that layout, background, selection and border share, and groupShape draws the
 * rounded outline for each of them.
 */
#include "ui/TableViewCell.h"

#include <algorithm>

#include "gfx/TextMeasurer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

namespace ui {

namespace {

constexpr double kMargin = 10;
// Both width and height of the drawn mark; a custom accessory view keeps its own size instead.
constexpr double kAccessoryWidth = 20;

// Every style but Gray gives blue, None included, but updateSelectionBackground asks for no colour
// when the style is None.
gfx::Color selectionColor(TableViewCellSelectionStyle style) {
    return style == TableViewCellSelectionStyle::Gray ? gfx::Color::white(0.75)
                                                      : gfx::Color::rgb255(5, 140, 245);
}

// The red button of swipe to delete, titled by the table's delegate.
class DeleteConfirmationButton : public Control {
public:
    explicit DeleteConfirmationButton(std::string title) : title_(std::move(title)) {
        setBackgroundColor(gfx::Color::clear());
        setAccessibilityLabel(title_);
    }
    const std::string& title() const { return title_; }
    void drawRect(gfx::Canvas& canvas, const gfx::Rect&) override {
        gfx::Rect b = bounds();
        canvas.fillRoundedRect(
            b, 5, isHighlighted() ? gfx::Color::rgb255(160, 20, 20) : gfx::Color::rgb255(210, 30, 30));
        gfx::Font font = gfx::Font::boldSystemFont(14);
        canvas.drawTextInRect(
            title_, gfx::Rect(0, (b.height() - font.lineHeight()) / 2, b.width(), font.lineHeight()), font,
            gfx::Color::whiteColor(), gfx::TextAlignment::Center, gfx::LineBreakMode::Clip, 1);
    }

private:
    std::string title_;
};

// The round red control on the left of a row in editing mode.
class EditingControl : public Control {
public:
    EditingControl() { setBackgroundColor(gfx::Color::clear()); }
    void drawRect(gfx::Canvas& canvas, const gfx::Rect&) override {
        gfx::Rect b = bounds();
        // In the 32-point control the 22-point circle leaves 5 points on either side, and the
        // 12-point bar again leaves 5 inside the circle.
        gfx::Rect circle(b.midX() - 11, b.midY() - 11, 22, 22);
        canvas.fillEllipse(circle, gfx::Color::rgb255(210, 30, 30));
        canvas.fillRect(gfx::Rect(circle.x() + 5, circle.midY() - 1.5, 12, 3), gfx::Color::whiteColor());
    }
};

// The drawn accessory of an accessory type.
class AccessoryMark : public View {
public:
    explicit AccessoryMark(TableViewCellAccessoryType type) : type_(type) {
        setBackgroundColor(gfx::Color::clear());
        // Interaction is on for the detail disclosure mark alone; the other marks are only
        // drawing.
        setUserInteractionEnabled(type == TableViewCellAccessoryType::DetailDisclosureButton);
    }
    void drawRect(gfx::Canvas& canvas, const gfx::Rect&) override {
        // The strokes are fixed offsets from the centre, sized for the 20 by 20 frame that
        // layoutSubviews gives; the disc of the detail button fills that frame exactly.
        gfx::Rect b = bounds();
        double cx = b.midX(), cy = b.midY();
        switch (type_) {
            case TableViewCellAccessoryType::DisclosureIndicator:
                canvas.drawLine({cx - 3, cy - 5}, {cx + 2, cy}, gfx::Color::white(0.5), 2.5);
                canvas.drawLine({cx + 2, cy}, {cx - 3, cy + 5}, gfx::Color::white(0.5), 2.5);
                break;
            case TableViewCellAccessoryType::Checkmark:
                canvas.drawLine({cx - 6, cy}, {cx - 2, cy + 5}, gfx::Color::rgb255(50, 80, 135), 2.5);
                canvas.drawLine({cx - 2, cy + 5}, {cx + 6, cy - 6}, gfx::Color::rgb255(50, 80, 135), 2.5);
                break;
            case TableViewCellAccessoryType::DetailDisclosureButton:
                canvas.fillEllipse(gfx::Rect(cx - 10, cy - 10, 20, 20), gfx::Color::rgb255(35, 110, 215));
                canvas.drawLine({cx - 2, cy - 5}, {cx + 3, cy}, gfx::Color::whiteColor(), 2.5);
                canvas.drawLine({cx + 3, cy}, {cx - 2, cy + 5}, gfx::Color::whiteColor(), 2.5);
                break;
            case TableViewCellAccessoryType::None:
                break;
        }
    }

private:
    TableViewCellAccessoryType type_;
};

// Fills or strokes the shape of a row of a group: a rectangle whose outer corners are rounded. The
// open edges are drawn past the rectangle and clipped, so that rows join without seams.
void groupShape(gfx::Canvas& canvas, const gfx::Rect& r, TableViewCellGroupPosition pos, gfx::Color color,
                bool stroke) {
    double k = TableViewCell::kGroupCornerRadius;
    bool roundTop = pos == TableViewCellGroupPosition::Single || pos == TableViewCellGroupPosition::Top;
    bool roundBottom = pos == TableViewCellGroupPosition::Single || pos == TableViewCellGroupPosition::Bottom;
    // A side that isn't rounded moves out by twice the radius, which puts its corners beyond the
    // clip. A Top row at y 0, 44 high, becomes a shape 60 high, so its lower corners start at 52
    // and are cut off at 44. A Middle row runs from -16 to 60 and keeps only its straight sides.
    gfx::Rect shape(r.x(), roundTop ? r.y() : r.y() - 2 * k, r.width(),
                    r.height() + (roundTop ? 0 : 2 * k) + (roundBottom ? 0 : 2 * k));
    canvas.save();
    canvas.clipToRect(r);
    if (stroke) {
        canvas.strokeRoundedRect(shape, k, color, 1);  // the stroke lies inside
    } else {
        canvas.fillRoundedRect(shape, k, color);
    }
    canvas.restore();
}

// The default selection of a grouped row: the selection colour in the row's shape.
class GroupSelection : public View {
public:
    // A clear background leaves the area outside the rounded corners unpainted.
    GroupSelection() { setBackgroundColor(gfx::Color::clear()); }
    // Plain fields: changing fill or position redraws nothing by itself, so
    // updateSelectionBackground calls setNeedsDisplay after setting them.
    gfx::Color fill;
    TableViewCellGroupPosition position = TableViewCellGroupPosition::Single;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect&) override {
        groupShape(canvas, bounds(), position, fill, false);
    }
};

}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(gfx::Rect(0, 0, 320, TableView::kDefaultRowHeight)),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(gfx::Color::whiteColor());
}

TableViewCell::~TableViewCell() = default;

// An override has to call this version, because layoutSubviews uses contentView_, imageView_ and
// textLabel_ without a null check.
void TableViewCell::didMake() {
    View::didMake();
    contentView_ = make<View>(bounds());
    // The content view and labels are clear so that the background and selection views behind them
    // show through.
    contentView_->setBackgroundColor(gfx::Color::clear());
    addSubview(contentView_);
    imageView_ = make<ImageView>(gfx::Rect());
    contentView_->addSubview(imageView_);
    textLabel_ = make<Label>(gfx::Rect());
    textLabel_->setBackgroundColor(gfx::Color::clear());
    double textSize = style_ == TableViewCellStyle::Default    ? 20
                      : style_ == TableViewCellStyle::Subtitle ? 18
                                                               : 17;
    textLabel_->setFont(gfx::Font::boldSystemFont(textSize));
    textLabel_->setHighlightedTextColor(gfx::Color::whiteColor());
    contentView_->addSubview(textLabel_);
    // detailTextLabel_ stays null in the default style, so callers must check it; layoutSubviews
    // touches it only in the other styles.
    if (style_ != TableViewCellStyle::Default) {
        detailTextLabel_ = make<Label>(gfx::Rect());
        detailTextLabel_->setBackgroundColor(gfx::Color::clear());
        detailTextLabel_->setFont(gfx::Font::systemFont(style_ == TableViewCellStyle::Subtitle ? 14 : 17));
        detailTextLabel_->setTextColor(style_ == TableViewCellStyle::Subtitle
                                           ? gfx::Color::grayColor()
                                           : gfx::Color::rgb255(56, 84, 135));
        detailTextLabel_->setHighlightedTextColor(gfx::Color::whiteColor());
        if (style_ == TableViewCellStyle::Value1)
            detailTextLabel_->setTextAlignment(gfx::TextAlignment::Right);
        contentView_->addSubview(detailTextLabel_);
    }
}

// Resets highlight, selection and the delete button only. Text, image, accessory, selection style
// and editing state survive, so whoever fills the row again has to set them.
void TableViewCell::prepareForReuse() {
    setHighlighted(false);
    setSelected(false);
    hideDeleteConfirmation();
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
    selectionStyle_ = style;
    updateSelectionBackground();
}

// The mark is rebuilt on each call, even for the same type. It is kept while a custom accessory
// view is set, but layoutSubviews hides it then.
void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    accessoryType_ = type;
    if (accessoryTypeView_) accessoryTypeView_->removeFromSuperview();
    accessoryTypeView_.reset();
    if (type != TableViewCellAccessoryType::None) {
        accessoryTypeView_ = make<AccessoryMark>(type);
        addSubview(accessoryTypeView_);
    }
    setNeedsLayout();
}

// Layout takes the size from the view's own frame and overwrites its origin, so the view needs its
// size before layout runs.
void TableViewCell::setAccessoryView(const std::shared_ptr<View>& view) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = view;
    if (view) addSubview(view);
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(const std::shared_ptr<View>& view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    if (view) {
        // Index 0 puts the view behind the content and also behind a selection view that is
        // already showing.
        insertSubviewAtIndex(view, 0);
        view->setFrame(bounds());
    }
    // Besides checking the selection view, this requests a redraw, which a grouped row needs:
    // drawBackground leaves out the group shape while a background view is set.
    updateSelectionBackground();
}

void TableViewCell::setSelectedBackgroundView(const std::shared_ptr<View>& view) {
    // The old view must go here, since updateSelectionBackground sees only the view the member
    // holds now.
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = view;
    updateSelectionBackground();
}

// The animated argument is ignored and the change shows at once. The same holds for highlighting
// and editing.
void TableViewCell::setSelectedAnimated(bool selected, bool) {
    if (selected_ == selected) return;
    selected_ = selected;
    updateSelectionBackground();
}

void TableViewCell::setHighlightedAnimated(bool highlighted, bool) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    updateSelectionBackground();
}

// Brings the selection view and label colours in line with the current state. A row that is both
// highlighted and selected keeps its view until both flags are off.
void TableViewCell::updateSelectionBackground() {
    bool show = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    std::shared_ptr<View> wanted = selectedBackgroundView_;
    if (!wanted && show) {
        bool grouped = groupPosition_.has_value();
        // The default view is a GroupSelection in a grouped table and a plain View otherwise. One
        // of the wrong kind, left from before a change of group position, is thrown away and made
        // anew.
        if (defaultSelectedBackground_ &&
            grouped != (dynamic_cast<GroupSelection*>(defaultSelectedBackground_.get()) != nullptr)) {
            defaultSelectedBackground_->removeFromSuperview();
            defaultSelectedBackground_.reset();
        }
        if (!defaultSelectedBackground_) {
            if (grouped) {
                defaultSelectedBackground_ = make<GroupSelection>();
            } else {
                defaultSelectedBackground_ = make<View>(bounds());
            }
        }
        // Colour and position are refreshed on each pass because the default view is kept between
        // selections.
        if (auto* g = dynamic_cast<GroupSelection*>(defaultSelectedBackground_.get())) {
            g->fill = selectionColor(selectionStyle_);
            g->position = *groupPosition_;
            g->setNeedsDisplay();
        } else {
            defaultSelectedBackground_->setBackgroundColor(selectionColor(selectionStyle_));
        }
        wanted = defaultSelectedBackground_;
    }
    // Takes out whichever view isn't wanted, or both when nothing is to show. The superview test
    // leaves alone a view that has since been moved elsewhere.
    for (auto& v : {selectedBackgroundView_, defaultSelectedBackground_}) {
        if (v && (v != wanted || !show) && v->superview().get() == this) v->removeFromSuperview();
    }
    // A view already in place is not inserted again. A new one goes just above the background
    // view, or to the very back without one, so it stays behind the content.
    if (show && wanted && wanted->superview().get() != this) {
        wanted->setFrame(groupRect());
        if (backgroundView_ && backgroundView_->superview().get() == this) {
            insertSubviewAboveSubview(wanted, backgroundView_);
        } else {
            insertSubviewAtIndex(wanted, 0);
        }
    }
    // The labels follow show rather than highlighted_, so with selection style None the text keeps
    // its normal colour.
    if (textLabel_) textLabel_->setHighlighted(show);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(show);
    setNeedsDisplay();
}

void TableViewCell::setEditingAnimated(bool editing, bool) {
    if (editing_ == editing) return;
    editing_ = editing;
    if (editing) {
        auto control = make<EditingControl>();
        // The cell owns the control and the control holds the handler, so a strong capture would
        // keep the cell alive in a cycle.
        std::weak_ptr<TableViewCell> weak = sharedAs<TableViewCell>();
        control->addTarget(
            [weak](Control&) {
                // The locked pointer also keeps the cell alive for the length of the table's call.
                auto cell = weak.lock();
                if (!cell) return;
                if (auto table = cell->table()) table->cellEditingControlTapped({}, *cell);
            },
            ControlEvents::TouchUpInside);
        editingControl_ = control;
        addSubview(control);
    } else {
        if (editingControl_) editingControl_->removeFromSuperview();
        editingControl_.reset();
        // Leaving editing mode drops an open delete button too; entering it doesn't.
        hideDeleteConfirmation();
    }
    setNeedsLayout();
    layoutIfNeeded();
}

void TableViewCell::showDeleteConfirmation(const std::string& title) {
    // Removing the old button first means there is at most one, and a second call simply replaces
    // the title.
    hideDeleteConfirmation();
    auto button = make<DeleteConfirmationButton>(title);
    std::weak_ptr<TableViewCell> weak = sharedAs<TableViewCell>();
    button->addTarget(
        [weak](Control&) {
            auto cell = weak.lock();
            if (!cell) return;
            if (auto table = cell->table()) table->commitDeleteConfirmation();
        },
        ControlEvents::TouchUpInside);
    deleteButton_ = button;
    addSubview(button);
    setNeedsLayout();
    layoutIfNeeded();
}

void TableViewCell::hideDeleteConfirmation() {
    if (!deleteButton_) return;
    deleteButton_->removeFromSuperview();
    // Cleared before the layout below, which would otherwise still reserve room for the button and
    // keep the accessory hidden.
    deleteButton_.reset();
    setNeedsLayout();
    layoutIfNeeded();
}

void TableViewCell::setSeparator(bool shown, gfx::Color color) {
    if (separator_ == shown && separatorColor_ == color) return;
    separator_ = shown;
    separatorColor_ = color;
    // Layout is needed as well as drawing, because a shown separator takes one point from the
    // content height of rows that aren't last in a group.
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setGroupPosition(std::optional<TableViewCellGroupPosition> position) {
    if (groupPosition_ == position) return;
    groupPosition_ = position;
    // Must follow the assignment above, as it reads groupPosition_ to pick the kind and shape of
    // the default selection.
    updateSelectionBackground();
    setNeedsLayout();
    layoutIfNeeded();
    setNeedsDisplay();
}

gfx::Rect TableViewCell::groupRect() const {
    gfx::Rect b = bounds();
    if (!groupPosition_) return b;
    // A 320-point cell gives x 10 and width 300; a cell narrower than 20 gives width 0, not a
    // negative one.
    return gfx::Rect(b.x() + kGroupInset, b.y(), std::max(0.0, b.width() - 2 * kGroupInset), b.height());
}

void TableViewCell::drawBackground(gfx::Canvas& canvas, const gfx::Rect& b, gfx::Color color,
                                   double cornerRadius) {
    if (!groupPosition_) {
        View::drawBackground(canvas, b, color, cornerRadius);
        return;
    }
    if (backgroundView_) return;
    // groupRect is in the cell's own coordinates, so it is shifted by the distance between the
    // rectangle being painted and bounds.
    gfx::Rect g = groupRect().offsetBy(b.x() - bounds().x(), b.y() - bounds().y());
    if (!color.isClear()) groupShape(canvas, g, *groupPosition_, color, false);
}

void TableViewCell::layoutSubviews() {
    View::layoutSubviews();
    gfx::Rect b = groupRect();
    bool lastInGroup = groupPosition_ == TableViewCellGroupPosition::Single ||
                       groupPosition_ == TableViewCellGroupPosition::Bottom;
    // In a plain table groupPosition_ is empty and equals neither value, so each row with a
    // separator gives up a point: 44 high leaves 43.
    double h = b.height() - (separator_ && !lastInGroup ? 1 : 0);
    double left = b.x() + (editing_ ? kEditingControlWidth : 0);
    double right = b.maxX();
    if (editingControl_) editingControl_->setFrame(gfx::Rect(b.x(), 0, kEditingControlWidth, h));
    if (deleteButton_) {
        // The cast holds because showDeleteConfirmation is the only place that sets deleteButton_.
        auto* button = static_cast<DeleteConfirmationButton*>(deleteButton_.get());
        double w = std::max(
            64.0,
            gfx::TextMeasurer::shared().sizeOfText(button->title(), gfx::Font::boldSystemFont(14)).width +
                20);
        double bh = std::min(30.0, h - 4);
        // For a title 50 points wide, w is 70, and a plain 320-point row leaves 240 for the
        // content.
        right -= w + kMargin;
        deleteButton_->setFrame(gfx::Rect(right, (h - bh) / 2, w, bh));
    } else if (!editing_) {
        std::shared_ptr<View> acc = accessoryView_ ? accessoryView_ : accessoryTypeView_;
        if (accessoryTypeView_) accessoryTypeView_->setHidden(accessoryView_ != nullptr);
        if (acc) {
            gfx::Size s =
                accessoryView_ ? accessoryView_->frame().size : gfx::Size{kAccessoryWidth, kAccessoryWidth};
            right -= s.width + kMargin;
            acc->setFrame(gfx::Rect(right, (h - s.height) / 2, s.width, s.height));
        }
    }
    if (accessoryView_) accessoryView_->setHidden(editing_ || deleteButton_);
    if (accessoryTypeView_) accessoryTypeView_->setHidden(editing_ || deleteButton_ || accessoryView_);
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
    if (defaultSelectedBackground_) defaultSelectedBackground_->setFrame(b);
    // Comes after right has been reduced by the button or accessory. A plain 320-point row with a
    // drawn mark gets 290; the clamp covers rows too narrow for their controls.
    contentView_->setFrame(gfx::Rect(left, 0, std::max(0.0, right - left), h));

    double cw = contentView_->bounds().width();
    double x = kMargin;
    if (auto image = imageView_->image()) {
        gfx::Size s = image->size();
        // The image keeps its natural size at the left edge, and one taller than the row sticks
        // out equally above and below.
        imageView_->setFrame(gfx::Rect(0, (h - s.height) / 2, s.width, s.height));
        x = s.width + kMargin;
    } else {
        imageView_->setFrame(gfx::Rect());
    }
    // With a 290-point content view and an image 30 wide, x is 40 and tw is 240.
    double tw = std::max(0.0, cw - x - kMargin);
    switch (style_) {
        case TableViewCellStyle::Default:
            textLabel_->setFrame(gfx::Rect(x, 0, tw, h));
            break;
        case TableViewCellStyle::Subtitle: {
            double th = textLabel_->font().lineHeight(), dh = detailTextLabel_->font().lineHeight();
            // Centres the two lines as one block; top turns negative when they are taller than the
            // row.
            double top = (h - th - dh) / 2;
            textLabel_->setFrame(gfx::Rect(x, top, tw, th));
            detailTextLabel_->setFrame(gfx::Rect(x, top + th, tw, dh));
            break;
        }
        case TableViewCellStyle::Value1:
        case TableViewCellStyle::Value2: {
            // With x 40 and tw 240, Value1 gives the text label 132 points and the detail label
            // 108 starting at 172.
            double split = style_ == TableViewCellStyle::Value2 ? 0.3 : 0.55;
            textLabel_->setFrame(gfx::Rect(x, 0, tw * split, h));
            detailTextLabel_->setFrame(gfx::Rect(x + tw * split, 0, tw * (1 - split), h));
            break;
        }
    }
}

void TableViewCell::render(gfx::Canvas& canvas) {
    // The row and its subviews are drawn first, so the lines below land on top of them.
    View::render(canvas);
    // The lines are placed from frame(), in the superview's coordinates, so they would not follow
    // a transform and are left out when there is one.
    if (!separator_ || isHidden() || !transform().isIdentity()) return;
    gfx::Rect f = frame();
    if (!groupPosition_) {
        canvas.fillRect(gfx::Rect(f.x(), f.maxY() - 1, f.width(), 1), separatorColor_);
        return;
    }
    gfx::Rect g = groupRect().offsetBy(f.x() - bounds().x(), f.y() - bounds().y());
    bool last = groupPosition_ == TableViewCellGroupPosition::Single ||
                groupPosition_ == TableViewCellGroupPosition::Bottom;
    if (!last) canvas.fillRect(gfx::Rect(g.x(), g.maxY() - 1, g.width(), 1), separatorColor_);
    // Each row strokes only its part of the border: both sides, plus the top or bottom edge where
    // the group ends. That is why the last row needs no separate line.
    groupShape(canvas, g, *groupPosition_, separatorColor_, true);
}

}  // namespace ui
