// Pickers: a one-component picker and a date picker shown in the keyboard's place, turned by drags and
// taps, reporting only the choices that change something.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/UiTestSupport.h"
#include "ui/KeyboardPanel.h"
#include "ui/Label.h"
#include "ui/PickerView.h"
#include "ui/TextField.h"

namespace {

using namespace ui;

// Drives two picker classes with touches sent through a window on a manual clock, then compares
// the chosen row or date with what the delegate or action target was told. In three of the four
// tests the picker is a text field's input view: the field gets focus, the clock runs 0.3 s and
// the window is laid out before the panel is touched. Drags start at a band, the height of the
// selected row, worked out as the picker's top plus half of 216. The data sources double as
// delegates and keep reported rows in order, so an unwanted report shows as an extra entry.
struct Choices : PickerViewDataSource, PickerViewDelegate {
    std::vector<std::string> titles{"男", "女", "保密", "其他", "未填"};
    std::vector<int> selected;
    int pickerViewNumberOfRowsInComponent(PickerView&, int) override { return int(titles.size()); }
    std::string pickerViewTitleForRowForComponent(PickerView&, int row, int) override {
        return titles.at(row);
    }
    void pickerViewDidSelectRowInComponent(PickerView&, int row, int) override { selected.push_back(row); }
};

class PickerViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        field = make<TextField>(gfx::Rect(20, 80, 280, 31));
        window->addSubview(field);
    }
    // The keyboard panel is shared across tests, so focus is given up here and a second of clock
    // time is run while the window still exists.
    void TearDown() override {
        field->resignFirstResponder();
        clock.advance(1);
    }
    // A drag from one point to another in screen points, in ten moves.
    void drag(gfx::Point from, gfx::Point to) {
        // The last move lands exactly on the end point and the finger lifts there with no further
        // time passing. Ten moves of 16 ms make every drag 0.16 s long, whatever its distance.
        uitest::touch(*window, TouchPhase::Began, from);
        for (int i = 1; i <= 10; ++i) {
            clock.advance(0.016);
            uitest::touch(*window, TouchPhase::Moved,
                          {from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
        }
        uitest::touch(*window, TouchPhase::Ended, to);
    }
    // Declared first, so the manual clock is in place before the window is made and is destroyed
    // after it.
    fnd::ManualClockScope clock;
    std::shared_ptr<Window> window = uitest::makeWindow();
    std::shared_ptr<TextField> field;
};

TEST_F(PickerViewTest, APickerTakesTheKeyboardsPlaceAndDragsAndTapsChooseARow) {
    auto choices = std::make_shared<Choices>();
    auto picker = make<PickerView>();
    picker->setDataSource(choices);
    picker->setDelegate(choices);
    picker->reloadAllComponents();
    field->setInputView(picker);
    // The point lies inside the field's frame, so focus comes from a touch, as it would for a
    // user.
    uitest::tap(*window, {100, 95});
    clock.advance(0.3);
    window->layoutWindowIfNeeded();
    EXPECT_EQ(picker->superview().get(), KeyboardPanel::shared().get());
    // A null target view gives window coordinates, the same ones the touches use.
    gfx::Rect onScreen = picker->convertRectToView(picker->bounds(), nullptr);
    EXPECT_EQ(onScreen, gfx::Rect(0, 264, 320, 216)) << "the 216-point panel at the bottom";
    // This point is in the panel's own coordinates, within its 216 points of height, not in the
    // window's.
    EXPECT_EQ(KeyboardPanel::shared()->keyAtPoint({160, 200}), "") << "no keys under the picker";
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);

    double band = 264 + 108;
    // 98 points at 44 a row is about 2.2 rows, which settles on row 2. Dragging up moves to later
    // rows.
    drag({160, band}, {160, band - 2 * 44 - 10});  // two rows and a bit up
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    uitest::tap(*window, {160, band + 44});  // the row under the band
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    // 15 points is under half a row, so the wheel falls back to row 3 and the delegate hears
    // nothing.
    drag({160, band}, {160, band + 15});      // not far enough to leave the row
    drag({160, band}, {160, band + 44 * 9});  // past the first row: it stops there
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    // The new row is readable at once, without running the clock, although the turn is animated.
    picker->selectRowInComponentAnimated(4, 0, true);
    EXPECT_EQ(picker->selectedRowInComponent(0), 4);
    EXPECT_EQ((choices->selected), (std::vector<int>{2, 3, 0})) << "only changes by the user are reported";

    // Another field without an input view brings the keys back.
    auto plain = make<TextField>(gfx::Rect(20, 130, 280, 31));
    window->addSubview(plain);
    // Focus passes straight from the first field to this one, so the panel has to swap its content
    // without being dismissed in between.
    plain->becomeFirstResponder();
    EXPECT_EQ(picker->superview(), nullptr);
    EXPECT_EQ(KeyboardPanel::shared()->keyAtPoint({5, 20}), "q");
    // TearDown resigns only the fixture's field, so this one must give up focus itself.
    plain->resignFirstResponder();
}

// Rows as a profile form draws them: 50 points high, a 300-point component, each row a label view.
struct LabelRows : PickerViewDataSource, PickerViewDelegate {
    std::vector<std::string> titles{"男", "女"};
    std::vector<int> selected;
    int asked = 0;
    int pickerViewNumberOfRowsInComponent(PickerView&, int) override { return int(titles.size()); }
    // A value here replaces the 44-point rows seen with the other data source.
    std::optional<double> pickerViewRowHeightForComponent(PickerView&, int) override { return 50; }
    std::optional<double> pickerViewWidthForComponent(PickerView&, int) override { return 300; }
    std::shared_ptr<View> pickerViewViewForRowForComponentReusingView(
        PickerView&, int row, int, std::shared_ptr<View> reusing) override {
        ++asked;
        // An offered view goes back unchanged, text included, so the test can tell by comparing
        // pointers that it was offered.
        if (reusing) return reusing;
        auto label = make<Label>(gfx::Rect(0, 0, 300, 50));
        label->setText(titles.at(row));
        label->setFont(gfx::Font::systemFont(24));
        return label;
    }
    void pickerViewDidSelectRowInComponent(PickerView&, int row, int) override { selected.push_back(row); }
};

TEST_F(PickerViewTest, RowViewsOfTheDelegatesHeightAndWidthAreDrawnAndTurnedByTheirOwnHeight) {
    auto rows = std::make_shared<LabelRows>();
    auto picker = make<PickerView>(gfx::Rect(0, 200, 320, 216));
    picker->setDataSource(rows);
    picker->setDelegate(rows);
    picker->reloadAllComponents();
    window->addSubview(picker);
    EXPECT_EQ(picker->rowHeightForComponent(0), 50);
    EXPECT_EQ(picker->widthForComponent(0), 300);
    // This delegate supplies no titles, so the text can only have come from the label inside the
    // row view.
    EXPECT_EQ(picker->titleForRow(1), "女") << "the row view's label names the row";
    auto first = picker->viewForRowForComponent(0, 0);
    EXPECT_EQ(picker->viewForRowForComponent(0, 0), first) << "the view given before is offered again";

    double band = 200 + 108;
    uitest::tap(*window, {160, band + 50});  // one 50-point row below the band
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    // 60 points is 1.2 rows of 50, so the wheel goes back one row, to the first.
    drag({160, band}, {160, band + 60});  // a little more than one row down
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ((rows->selected), (std::vector<int>{1, 0}));
    // A lower bound: two rows need a view each, and the picker may ask more often.
    EXPECT_GE(rows->asked, 2);
}

TEST_F(PickerViewTest, ADatePickerShowsTheDateInItsTimeZoneAndKeepsToTheMaximum) {
    auto picker = make<DatePicker>();
    int changes = 0;
    picker->addTarget([&](Control&) { ++changes; }, ControlEvents::ValueChanged);
    // 2013-05-20 20:30 UTC, which is already the 21st in Shanghai.
    const double may20 = 1369081800;
    picker->setDateAnimated(may20, false);
    struct Zone {
        const char* zone;
        std::string day;
    } zones[] = {{"UTC", "20日"}, {"Asia/Shanghai", "21日"}, {"America/New_York", "20日"}};
    for (const auto& z : zones) {
        // The instant stays the same and only the wheels turn: 20:30 UTC is 04:30 on the 21st at
        // +8 hours and 16:30 on the 20th at -4.
        picker->setTimeZone(z.zone);
        // Stops the test here if a wheel is missing, since the next lines index wheels 0 to 2:
        // year, month, day.
        ASSERT_EQ(picker->numberOfWheels(), 3u);
        EXPECT_EQ(picker->titleForRow(0, picker->selectedRowOfWheel(0)), "2013年") << z.zone;
        EXPECT_EQ(picker->titleForRow(1, picker->selectedRowOfWheel(1)), "5月") << z.zone;
        EXPECT_EQ(picker->titleForRow(2, picker->selectedRowOfWheel(2)), z.day) << z.zone;
    }
    // The loop ends in New York; the sums below count whole days in UTC.
    picker->setTimeZone("UTC");
    picker->setMaximumDate(may20 + 86400 * 40);  // 29 June
    field->setInputView(picker);
    field->becomeFirstResponder();
    clock.advance(0.3);
    window->layoutWindowIfNeeded();
    double band = 264 + 108;
    // Wheel positions are relative to the picker, which starts at the window's left edge, so they
    // serve as screen x values.
    auto wheelCentre = [&](size_t wheel) { return picker->wheelX(wheel) + picker->wheelWidth(wheel) / 2; };

    drag({wheelCentre(2), band}, {wheelCentre(2), band - 44 * 3});  // day 20 -> 23
    EXPECT_EQ(picker->date(), may20 + 3 * 86400);
    EXPECT_EQ(changes, 1);
    // 23 May to 23 June is 31 days, so the total goes from 3 to 34.
    drag({wheelCentre(1), band}, {wheelCentre(1), band - 44});  // May -> June, same day and time
    EXPECT_EQ(picker->date(), may20 + 34 * 86400);
    // 23 June 2014 is replaced by the maximum itself, so the day moves from 23 to 29 as well as
    // the year turning back. That is a real change and counts as the third action.
    drag({wheelCentre(0), band}, {wheelCentre(0), band - 44});  // 2014 is past the maximum
    EXPECT_EQ(picker->date(), may20 + 40 * 86400) << "kept at the maximum";
    EXPECT_EQ(picker->titleForRow(0, picker->selectedRowOfWheel(0)), "2013年") << "the year wheel turns back";
    EXPECT_EQ(picker->titleForRow(2, picker->selectedRowOfWheel(2)), "29日");
    EXPECT_EQ(changes, 3);
    // The date already equals the maximum, so limiting it again gives the same value and no action
    // is sent.
    drag({wheelCentre(0), band}, {wheelCentre(0), band - 44});  // again past the maximum: nothing changes
    EXPECT_EQ(changes, 3);
    picker->setDateAnimated(may20, false);
    EXPECT_EQ(changes, 3) << "setting the date sends no actions";

    picker->setDatePickerMode(DatePickerMode::Time);
    ASSERT_EQ(picker->numberOfWheels(), 2u);
    // The hour comes from a 24-hour clock, still in UTC.
    EXPECT_EQ(picker->titleForRow(0, picker->selectedRowOfWheel(0)), "20");
    EXPECT_EQ(picker->titleForRow(1, picker->selectedRowOfWheel(1)), "30");
}

TEST_F(PickerViewTest, ADatePickerKeepsTheDayInsideItsMonthAndStepsOverSkippedHours) {
    auto picker = make<DatePicker>();
    int changes = 0;
    picker->addTarget([&](Control&) { ++changes; }, ControlEvents::ValueChanged);
    picker->setTimeZone("America/New_York");
    // 2025-03-08 02:30 in New York; the next night the clocks go from 02:00 straight to 03:00.
    picker->setDateAnimated(1741419000, false);
    field->setInputView(picker);
    field->becomeFirstResponder();
    clock.advance(0.3);
    window->layoutWindowIfNeeded();
    const double band = 264 + 108;
    auto wheelCentre = [&](size_t wheel) { return picker->wheelX(wheel) + picker->wheelWidth(wheel) / 2; };
    auto shown = [&](size_t wheel) { return picker->titleForRow(wheel, picker->selectedRowOfWheel(wheel)); };

    drag({wheelCentre(2), band}, {wheelCentre(2), band - 44});  // the 8th -> the 9th
    // 02:30 taken at the winter offset of -5 hours is 07:30 UTC, which reads as 03:30 at the
    // summer offset of -4. The result is exactly 86400 seconds after the start.
    EXPECT_EQ(picker->date(), 1741505400) << "02:30 does not exist that day: 03:30 summer time";
    EXPECT_EQ(shown(2), "9日");
    EXPECT_EQ(changes, 1);

    // 29 February turned to a year without one is the 28th; the day wheel has that month's days.
    picker->setTimeZone("UTC");
    picker->setDateAnimated(1709208000, false);  // 2024-02-29 12:00
    EXPECT_EQ(shown(2), "29日");
    drag({wheelCentre(0), band}, {wheelCentre(0), band - 44});  // 2024 -> 2025
    EXPECT_EQ(picker->date(), 1740744000);                      // 2025-02-28 12:00
    EXPECT_EQ(shown(0), "2025年");
    EXPECT_EQ(shown(2), "28日");
    // Four rows past the last day leave the date as it was, so this drag adds nothing to the
    // count.
    drag({wheelCentre(2), band}, {wheelCentre(2), band - 44 * 4});  // the day wheel ends at the 28th
    EXPECT_EQ(shown(2), "28日");
    EXPECT_EQ(picker->date(), 1740744000);
    // The day stays at 28 and does not return to the 29 it had before the year was turned.
    drag({wheelCentre(1), band}, {wheelCentre(1), band - 44});      // February -> March
    EXPECT_EQ(picker->date(), 1743163200);                          // 2025-03-28 12:00
    drag({wheelCentre(2), band}, {wheelCentre(2), band - 44 * 5});  // March runs to the 31st
    EXPECT_EQ(shown(2), "31日");
    EXPECT_EQ(picker->date(), 1743163200 + 3 * 86400);
    // The four are the 9th, the year, the month and the 31st. Neither setting the date or zone nor
    // the drag against the end of February counts.
    EXPECT_EQ(changes, 4);
}

}  // namespace
