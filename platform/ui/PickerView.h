#pragma once
// Spinning-wheel choosers, drawn as the phone's: a 216-point-high panel of rows 44 points high with the
// chosen row in a band across the middle. A drag up or down turns the wheel under the finger and, on
// lifting, it settles on the nearest row; a tap on a row above or below the band turns to that row.
// Either way the choice is reported only when it changed. Shown as a text input's input view, a
// picker takes the keyboard's place at the bottom of the screen (KeyboardPanel).
//
// PickerView has one component: its rows come from the data source, their titles from the delegate,
// which also hears pickerViewDidSelectRowInComponent. As on the phone, the delegate may give the rows'
// height and the component's width (centred in the picker) and a view for each row in place of its
// title; such a row view is drawn at the row's place, and its label's text is the row's title for the
// driver. DatePicker is a control of its own wheels (year,
// month and day for dates; hour and minute for times) in a time zone, kept between an optional minimum
// and maximum date; the user's choice sends the value-changed actions.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Control.h"

namespace ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int pickerViewNumberOfRowsInComponent(PickerView& picker, int component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::string pickerViewTitleForRowForComponent(PickerView&, int, int) { return {}; }
    virtual void pickerViewDidSelectRowInComponent(PickerView&, int, int) {}
    // Not given: rows 44 points high, the component as wide as the picker less 20 points.
    virtual std::optional<double> pickerViewRowHeightForComponent(PickerView&, int) { return std::nullopt; }
    virtual std::optional<double> pickerViewWidthForComponent(PickerView&, int) { return std::nullopt; }
    // A view shown for the row, or null for its title; `reusing` is the view given before for that row.
    virtual std::shared_ptr<View> pickerViewViewForRowForComponentReusingView(PickerView&, int, int,
                                                                              std::shared_ptr<View>) {
        return nullptr;
    }
};

// One turning column: its number of rows and where it stands (in rows, fractional while dragged).
struct PickerWheel {
    int rows = 0;
    double offset = 0;
    double rowHeight = 44;
    // The row it rests on.
    int selected() const;
    // The row drawn at a height in the panel, counted from the band in the middle.
    int rowAtY(double y, double panelHeight) const;
};

class PickerView : public View {
public:
    static constexpr double kHeight = 216;
    static constexpr double kRowHeight = 44;

    explicit PickerView(const gfx::Rect& frame = gfx::Rect(0, 0, 320, kHeight));

    void setDataSource(const std::weak_ptr<PickerViewDataSource>& source) { dataSource_ = source; }
    void setDelegate(const std::weak_ptr<PickerViewDelegate>& delegate) { delegate_ = delegate; }
    void reloadAllComponents();
    int numberOfComponents() const { return 1; }
    // -1 when there are no rows.
    int selectedRowInComponent(int component) const;
    // Turns to a row without telling the delegate (animated or not, it rests at once).
    void selectRowInComponentAnimated(int row, int component, bool animated);
    std::string titleForRow(int row);
    // As the delegate gives them (or the defaults), read at each reload.
    double rowHeightForComponent(int) const { return wheel_.rowHeight; }
    double widthForComponent(int) const { return componentWidth_; }
    // The view the delegate gave for a row, asked for when drawn or read; null for a titled row.
    std::shared_ptr<View> viewForRowForComponent(int row, int component);
    bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
    void setShowsSelectionIndicator(bool on) {
        showsSelectionIndicator_ = on;
        setNeedsDisplay();
    }

    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void touchesBeganWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesMovedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesCancelledWithEvent(const TouchSet& touches, const Event& event) override;

private:
    void settle(bool tapped, double y);
    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    PickerWheel wheel_;
    double componentWidth_ = 300;
    bool showsSelectionIndicator_ = true;
    std::map<int, std::shared_ptr<View>> rowViews_;
    double startY_ = 0, startOffset_ = 0;
    bool moved_ = false;
};

enum class DatePickerMode { Time, Date };

class DatePicker : public Control {
public:
    explicit DatePicker(const gfx::Rect& frame = gfx::Rect(0, 0, 320, PickerView::kHeight));

    DatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(DatePickerMode mode);
    // A zone database identifier ("Asia/Shanghai", "UTC"); empty for the device's time zone. One the
    // database does not know reads as UTC.
    const std::string& timeZone() const { return timeZone_; }
    void setTimeZone(const std::string& zone);
    // Seconds since 1970.
    double date() const { return date_; }
    // Kept inside the minimum and maximum; sends no actions.
    void setDate(double seconds) { setDateAnimated(seconds, false); }
    void setDateAnimated(double seconds, bool animated);
    std::optional<double> minimumDate() const { return minimum_; }
    void setMinimumDate(std::optional<double> seconds);
    std::optional<double> maximumDate() const { return maximum_; }
    void setMaximumDate(std::optional<double> seconds);

    // The wheels as drawn: for dates year, month and day; for times hour and minute.
    size_t numberOfWheels() const { return wheels_.size(); }
    // The text of a wheel's row ("2013年", "5月", "20日"; "08", "05").
    std::string titleForRow(size_t wheel, int row) const;
    int selectedRowOfWheel(size_t wheel) const { return wheels_.at(wheel).selected(); }
    // The left edge and width of a wheel in the picker.
    double wheelX(size_t wheel) const;
    double wheelWidth(size_t wheel) const;

    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void touchesBeganWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesMovedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesCancelledWithEvent(const TouchSet& touches, const Event& event) override;

private:
    // The date's fields in the time zone, and back.
    struct Fields {
        int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    };
    Fields fields(double seconds) const;
    double fromFields(const Fields& f) const;
    double clamp(double seconds) const;
    // Sets up the wheels for the mode and turns them to the date.
    void rebuildWheels();

    DatePickerMode mode_ = DatePickerMode::Date;
    std::string timeZone_;
    double date_ = 0;
    std::optional<double> minimum_, maximum_;
    std::vector<PickerWheel> wheels_;
    int dragged_ = -1;
    double startY_ = 0, startOffset_ = 0;
    bool moved_ = false;
};

}  // namespace ui
