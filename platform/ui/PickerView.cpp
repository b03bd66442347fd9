/*
 * Draws wheels of rows and turns drags and taps into a chosen row. A wheel's offset is the row at
 * the middle of the panel, with a fraction while it is dragged; lifting the finger brings it to a
 * whole row. PickerView has one wheel, filled from its data source and delegate, and tells the
 * delegate of a new row. DatePicker has a wheel per date or time part, but date_ is what counts: a
 * change goes into date_ first and the wheels are then rebuilt from it.
 */
#include "ui/PickerView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

#include "foundation/TimeZone.h"
#include "gfx/Canvas.h"
#include "ui/Label.h"
#include "ui/Touch.h"

namespace ui {

namespace {

constexpr double kRow = PickerView::kRowHeight;
// A touch that moves less than this is a tap.
constexpr double kTapSlop = 6;
constexpr int kFirstYear = 1900, kLastYear = 2100;

// The wheel panel: a light frame, the rows, the band across the middle.
void drawWheel(gfx::Canvas& canvas, const PickerWheel& wheel, double x, double width, double height,
               const std::function<std::string(int)>& title,
               const std::function<std::shared_ptr<View>(int)>& rowView = {}, bool band = true) {
    gfx::Font font = gfx::Font::boldSystemFont(20);
    double mid = height / 2;
    const double rowH = wheel.rowHeight;
    canvas.save();
    canvas.clipToRect(gfx::Rect(x, 0, width, height));
    canvas.fillRect(gfx::Rect(x + 2, 0, width - 4, height), gfx::Color::whiteColor());
    // Covers the rows in sight plus one spare at either end. With 44-point rows in a 216-point
    // panel and the offset at 10, rows 6 to 14 are drawn and the clip cuts off what sticks out.
    int first = std::max(0, int(std::floor(wheel.offset - mid / rowH)) - 1);
    int last = std::min(wheel.rows - 1, int(std::ceil(wheel.offset + mid / rowH)) + 1);
    for (int row = first; row <= last; ++row) {
        // The row equal to the offset sits exactly in the middle; at offset 10.25, row 10 is a
        // quarter of a row above it.
        double y = mid - rowH / 2 + (row - wheel.offset) * rowH;
        // A row view takes precedence, and the text title is asked for only when there is none.
        if (auto v = rowView ? rowView(row) : nullptr) {
            canvas.save();
            // Subtracting the view's own origin places its corner at the row's corner, whatever
            // its frame says.
            canvas.translate(x - v->frame().x(), y - v->frame().y());
            v->render(canvas);
            canvas.restore();
            continue;
        }
        canvas.drawTextInRect(
            title(row), gfx::Rect(x + 8, y + (rowH - font.lineHeight()) / 2, width - 16, font.lineHeight()),
            font, gfx::Color::blackColor(), gfx::TextAlignment::Center, gfx::LineBreakMode::TailTruncation,
            1);
    }
    // Painted after the rows, with a translucent fill so the selected row shows through.
    if (band) {
        canvas.fillRect(gfx::Rect(x, mid - rowH / 2, width, rowH), gfx::Color::rgba(0.55, 0.6, 0.75, 0.25));
        canvas.strokeRect(gfx::Rect(x + 0.5, mid - rowH / 2 + 0.5, width - 1, rowH - 1),
                          gfx::Color::rgba(0.4, 0.45, 0.6));
    }
    canvas.restore();
}

constexpr int64_t kDay = 86400;

// The device's zone for no identifier; an identifier the zone database does not know reads as UTC.
std::shared_ptr<const fnd::TimeZone> zoneOf(const std::string& identifier) {
    if (identifier.empty()) return fnd::TimeZone::device();
    auto zone = fnd::TimeZone::named(identifier);
    return zone ? zone : fnd::TimeZone::utc();
}

unsigned daysInMonth(int year, int month) {
    using namespace std::chrono;
    // The calendar's last day of the month takes care of leap years: February 2024 gives 29,
    // February 2023 gives 28.
    return unsigned((std::chrono::year{year} / std::chrono::month{unsigned(month)} / last).day());
}

std::string format(const char* pattern, int value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, pattern, value);
    return buf;
}

}  // namespace

// Gives -1 for a wheel without rows. The clamp matters because a drag can go half a row beyond
// either end: an offset of -0.5 rounds to -1 and becomes row 0.
int PickerWheel::selected() const {
    if (rows <= 0) return -1;
    return std::clamp(int(std::lround(offset)), 0, rows - 1);
}

// With the offset at 5, 44-point rows and a 216-point panel, a touch at y 160 is 52 points below
// the middle and gives row 6. The result can lie outside the wheel, so callers clamp it.
int PickerWheel::rowAtY(double y, double panelHeight) const {
    return int(std::lround(offset + (y - panelHeight / 2) / rowHeight));
}

// PickerView

PickerView::PickerView(const gfx::Rect& frame) : View(frame) {
    setBackgroundColor(gfx::Color::rgb255(40, 42, 54));
    setAccessibilityLabel("picker");
}

// Asks again for the row count and sizes. The offset is kept but pulled into the new range, so a
// selection survives unless its row is gone. Kept row views are dropped, since they were made for
// the old data.
void PickerView::reloadAllComponents() {
    auto source = dataSource_.lock();
    wheel_.rows = source ? std::max(0, source->pickerViewNumberOfRowsInComponent(*this, 0)) : 0;
    auto d = delegate_.lock();
    wheel_.rowHeight = kRowHeight;
    componentWidth_ = std::max(0.0, bounds().width() - 20);
    if (d) {
        // Only a positive height or width from the delegate replaces the default; a height of zero
        // would end up as a divisor.
        if (auto h = d->pickerViewRowHeightForComponent(*this, 0); h && *h > 0) wheel_.rowHeight = *h;
        if (auto w = d->pickerViewWidthForComponent(*this, 0); w && *w > 0) componentWidth_ = *w;
    }
    rowViews_.clear();
    wheel_.offset = std::clamp(wheel_.offset, 0.0, std::max(0.0, wheel_.rows - 1.0));
    setNeedsDisplay();
}

int PickerView::selectedRowInComponent(int) const {
    return wheel_.selected();
}

void PickerView::selectRowInComponentAnimated(int row, int, bool) {
    // Loads the count if needed, so a row chosen before the first drawing is not lost. The
    // delegate is not told of rows chosen from code.
    if (wheel_.rows == 0) reloadAllComponents();
    if (wheel_.rows == 0) return;
    wheel_.offset = std::clamp(row, 0, wheel_.rows - 1);
    setNeedsDisplay();
}

// The view kept for the row is offered to the delegate for reuse, null the first time, and its
// answer is kept for the next drawing.
std::shared_ptr<View> PickerView::viewForRowForComponent(int row, int component) {
    auto d = delegate_.lock();
    if (!d) return nullptr;
    auto& kept = rowViews_[row];
    kept = d->pickerViewViewForRowForComponentReusingView(*this, row, component, kept);
    return kept;
}

namespace {

// The text of the first label in a row view, depth first.
std::optional<std::string> labelText(const View& view) {
    if (auto* label = dynamic_cast<const Label*>(&view)) return label->text();
    for (const auto& sub : view.subviews())
        if (auto text = labelText(*sub)) return text;
    return std::nullopt;
}

}  // namespace

// A delegate that supplies only row views still yields a title: the text of the first label found
// in the view, or an empty string.
std::string PickerView::titleForRow(int row) {
    auto d = delegate_.lock();
    if (!d) return {};
    std::string title = d->pickerViewTitleForRowForComponent(*this, row, 0);
    if (!title.empty()) return title;
    if (auto v = viewForRowForComponent(row, 0)) return labelText(*v).value_or("");
    return title;
}

void PickerView::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    if (wheel_.rows == 0 && dataSource_.lock()) reloadAllComponents();
    const double width = std::min(componentWidth_, bounds().width());
    drawWheel(
        canvas, wheel_, (bounds().width() - width) / 2, width, bounds().height(),
        [this](int row) { return titleForRow(row); },
        [this](int row) { return viewForRowForComponent(row, 0); }, showsSelectionIndicator_);
}

void PickerView::touchesBeganWithEvent(const TouchSet& touches, const Event&) {
    if (touches.empty()) return;
    if (wheel_.rows == 0) reloadAllComponents();
    startY_ = touches.front()->locationInView(this).y;
    // Besides being the base for the drag, this tells settle which row was selected before the
    // touch.
    startOffset_ = wheel_.offset;
    moved_ = false;
}

void PickerView::touchesMovedWithEvent(const TouchSet& touches, const Event&) {
    if (touches.empty() || wheel_.rows == 0) return;
    double y = touches.front()->locationInView(this).y;
    if (std::abs(y - startY_) > kTapSlop) moved_ = true;
    if (!moved_) return;
    // Measured from the start of the touch, not from the last move, so rounding cannot add up.
    // Dragging up 66 points over 44-point rows takes offset 5 to 6.5. The limits allow half a row
    // of travel past both ends.
    wheel_.offset = std::clamp(startOffset_ - (y - startY_) / wheel_.rowHeight, -0.5, wheel_.rows - 0.5);
    setNeedsDisplay();
}

void PickerView::touchesEndedWithEvent(const TouchSet& touches, const Event&) {
    if (touches.empty()) return;
    settle(!moved_, touches.front()->locationInView(this).y);
}

// A cancelled touch still settles on the nearest row and reports it if it differs; y is not used
// when the touch is no tap.
void PickerView::touchesCancelledWithEvent(const TouchSet&, const Event&) {
    settle(false, 0);
}

void PickerView::settle(bool tapped, double y) {
    if (wheel_.rows == 0) return;
    // Taken from the start offset because a drag has already changed the current one.
    int before = std::clamp(int(std::lround(startOffset_)), 0, wheel_.rows - 1);
    int row =
        tapped ? std::clamp(wheel_.rowAtY(y, bounds().height()), 0, wheel_.rows - 1) : wheel_.selected();
    wheel_.offset = row;
    setNeedsDisplay();
    if (row == before) return;
    // The delegate may drop the last reference to the picker in its callback; this one keeps it
    // alive until the call returns.
    auto keep = sharedAs<PickerView>();
    if (auto d = delegate_.lock()) d->pickerViewDidSelectRowInComponent(*this, row, 0);
}

// DatePicker

DatePicker::DatePicker(const gfx::Rect& frame) : Control(frame) {
    setBackgroundColor(gfx::Color::rgb255(40, 42, 54));
    setAccessibilityLabel("date picker");
    rebuildWheels();
}

DatePicker::Fields DatePicker::fields(double seconds) const {
    using namespace std::chrono;
    // Dates tens of thousands of years away are not on the wheels' calendar; they read as the nearest.
    if (!std::isfinite(seconds)) seconds = 0;
    // The limit of 9e11 seconds is about 28,500 years either way, which keeps the year within what
    // std::chrono::year can hold.
    const auto instant = static_cast<int64_t>(std::floor(std::clamp(seconds, -9e11, 9e11)));
    const int64_t wall = instant + zoneOf(timeZone_)->offsetAt(instant);
    // Division rounds towards zero, so times before 1970 need one day less. A wall time of -1
    // gives day -1 with 86399 seconds left, which is 23:59:59 on 31 December 1969.
    const int64_t days = wall / kDay - (wall % kDay < 0 ? 1 : 0);
    const int64_t rest = wall - days * kDay;
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    Fields f;
    f.year = int(ymd.year());
    f.month = int(unsigned(ymd.month()));
    f.day = int(unsigned(ymd.day()));
    f.hour = int(rest / 3600);
    f.minute = int(rest / 60 % 60);
    f.second = int(rest % 60);
    return f;
}

double DatePicker::fromFields(const Fields& f) const {
    using namespace std::chrono;
    // The day stays inside the month it is turned to (31 March to February gives its last day).
    const auto day = unsigned(std::clamp(f.day, 1, int(daysInMonth(f.year, f.month))));
    const sys_days date{std::chrono::year{f.year} / std::chrono::month{unsigned(f.month)} /
                        std::chrono::day{day}};
    const int64_t wall =
        int64_t(date.time_since_epoch().count()) * kDay + f.hour * 3600 + f.minute * 60 + f.second;
    // A wall time the clocks skip over is read with the offset before the change, as clocks do.
    auto instant = zoneOf(timeZone_)->instantOf(wall, fnd::TimeZone::Skipped::Forward);
    // If the zone gives no instant for this wall time, the current date stays.
    return instant ? double(*instant) : date_;
}

// The minimum is applied last, so it wins if it is later than the maximum.
double DatePicker::clamp(double seconds) const {
    if (maximum_ && seconds > *maximum_) seconds = *maximum_;
    if (minimum_ && seconds < *minimum_) seconds = *minimum_;
    return seconds;
}

void DatePicker::rebuildWheels() {
    Fields f = fields(date_);
    wheels_.clear();
    if (mode_ == DatePickerMode::Date) {
        const int days = int(daysInMonth(f.year, f.month));
        // Row 0 is 1900, so the year 1984 sits at row 84. The day wheel has as many rows as the
        // current month has days, which is why a new month or year needs a rebuild.
        wheels_.push_back({kLastYear - kFirstYear + 1, double(f.year - kFirstYear)});
        wheels_.push_back({12, double(f.month - 1)});
        wheels_.push_back({days, double(f.day - 1)});
    } else {
        wheels_.push_back({24, double(f.hour)});
        wheels_.push_back({60, double(f.minute)});
    }
    setNeedsDisplay();
}

void DatePicker::setDatePickerMode(DatePickerMode mode) {
    mode_ = mode;
    rebuildWheels();
}

void DatePicker::setTimeZone(const std::string& zone) {
    timeZone_ = zone;
    rebuildWheels();
}

// Limits the date before the wheels are built from it. No ValueChanged is sent; that is kept for
// changes by touch.
void DatePicker::setDateAnimated(double seconds, bool) {
    date_ = clamp(seconds);
    rebuildWheels();
}

void DatePicker::setMinimumDate(std::optional<double> seconds) {
    minimum_ = seconds;
    // Setting the same date again pulls it inside the new limit at once.
    setDateAnimated(date_, false);
}

void DatePicker::setMaximumDate(std::optional<double> seconds) {
    maximum_ = seconds;
    setDateAnimated(date_, false);
}

std::string DatePicker::titleForRow(size_t wheel, int row) const {
    if (mode_ == DatePickerMode::Date) {
        if (wheel == 0) return format("%d年", kFirstYear + row);
        if (wheel == 1) return format("%d月", row + 1);
        return format("%d日", row + 1);
    }
    return format("%02d", row);
}

double DatePicker::wheelX(size_t wheel) const {
    double x = 10;
    for (size_t i = 0; i < wheel; ++i) x += wheelWidth(i);
    return x;
}

// The wheels share the width less 10 points at each side. At 320 wide the year gets 120 points
// from x 10, the month 90 from 130 and the day 90 from 220; in the time mode both wheels get 150.
double DatePicker::wheelWidth(size_t wheel) const {
    double inner = bounds().width() - 20;
    if (mode_ == DatePickerMode::Date) return wheel == 0 ? inner * 0.4 : inner * 0.3;
    return inner / 2;
}

void DatePicker::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    for (size_t i = 0; i < wheels_.size(); ++i)
        drawWheel(canvas, wheels_[i], wheelX(i), wheelWidth(i), bounds().height(),
                  [this, i](int row) { return titleForRow(i, row); });
}

void DatePicker::touchesBeganWithEvent(const TouchSet& touches, const Event& event) {
    Control::touchesBeganWithEvent(touches, event);
    if (touches.empty()) return;
    gfx::Point p = touches.front()->locationInView(this);
    // Stays -1 for a touch in the side margins, and the later touch methods then leave the wheels
    // alone.
    dragged_ = -1;
    for (size_t i = 0; i < wheels_.size(); ++i)
        if (p.x >= wheelX(i) && p.x < wheelX(i) + wheelWidth(i)) dragged_ = int(i);
    if (dragged_ < 0) return;
    startY_ = p.y;
    startOffset_ = wheels_[dragged_].offset;
    moved_ = false;
}

void DatePicker::touchesMovedWithEvent(const TouchSet& touches, const Event& event) {
    Control::touchesMovedWithEvent(touches, event);
    if (touches.empty() || dragged_ < 0) return;
    double y = touches.front()->locationInView(this).y;
    if (std::abs(y - startY_) > kTapSlop) moved_ = true;
    if (!moved_) return;
    PickerWheel& w = wheels_[dragged_];
    w.offset = std::clamp(startOffset_ - (y - startY_) / kRow, -0.5, w.rows - 0.5);
    setNeedsDisplay();
}

void DatePicker::touchesEndedWithEvent(const TouchSet& touches, const Event& event) {
    Control::touchesEndedWithEvent(touches, event);
    if (touches.empty() || dragged_ < 0) return;
    PickerWheel& w = wheels_[dragged_];
    int row = moved_ ? w.selected()
                     : std::clamp(w.rowAtY(touches.front()->locationInView(this).y, bounds().height()), 0,
                                  w.rows - 1);
    size_t wheel = size_t(dragged_);
    dragged_ = -1;
    // Starts from the full current date, so the parts without a turned wheel, seconds included,
    // carry over. fromFields then fits the day: 31 March 2023 turned to February becomes 28
    // February, and turning back gives 28 March.
    Fields f = fields(date_);
    if (mode_ == DatePickerMode::Date) {
        if (wheel == 0) f.year = kFirstYear + row;
        if (wheel == 1) f.month = row + 1;
        if (wheel == 2) f.day = row + 1;
    } else {
        if (wheel == 0) f.hour = row;
        if (wheel == 1) f.minute = row;
    }
    double chosen = clamp(fromFields(f));
    bool changed = chosen != date_;
    date_ = chosen;
    // Turned past the maximum or the minimum, the wheels go back to the date kept.
    rebuildWheels();
    if (changed) sendActionsForControlEvents(ControlEvents::ValueChanged);
}

// Unlike PickerView, a cancelled drag chooses nothing: date_ was not touched while dragging, so
// rebuilding returns the wheels to it.
void DatePicker::touchesCancelledWithEvent(const TouchSet& touches, const Event& event) {
    Control::touchesCancelledWithEvent(touches, event);
    dragged_ = -1;
    rebuildWheels();
}

}  // namespace ui
