/*
 * Drives controls through a window with synthetic touches and a hand-moved clock, then checks both
 * the value each ends up with and how many events it reported. Targets append to a log or a
 * counter, so a missing event and a surplus one both fail. The last test needs no window or clock:
 * it sends the events itself to see how the control treats a target whose object has gone.
 */
#include <gtest/gtest.h>

#include "tests/ui/UiTestSupport.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/PageControl.h"
#include "ui/ProgressView.h"
#include "ui/SegmentedControl.h"
#include "ui/Slider.h"
#include "ui/Switch.h"

using namespace ui;

namespace {

class ControlTest : public ::testing::Test {
protected:
    // Declared before the window so that it is constructed first and destroyed last: the window
    // lives entirely under the manual clock.
    fnd::ManualClockScope clock;
    std::shared_ptr<Window> window = uitest::makeWindow();
};

TEST_F(ControlTest, SliderFollowsADragThatBeginsOnTheThumb) {
    // The 223-point width leaves 200 points of travel, so with a range of 0 to 200 one point of
    // drag is one unit of value.
    auto slider = make<Slider>(gfx::Rect(10, 100, 223, 30));
    slider->setMinimumValue(0);
    slider->setMaximumValue(200);
    window->addSubview(slider);
    std::vector<double> values;
    slider->addTarget([&](Control& c) { values.push_back(static_cast<Slider&>(c).value()); },
                      ControlEvents::ValueChanged);
    // Off the thumb: nothing moves.
    uitest::touch(*window, TouchPhase::Began, {150, 115});
    uitest::touch(*window, TouchPhase::Moved, {180, 115});
    uitest::touch(*window, TouchPhase::Ended, {180, 115});
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(slider->value(), 0);
    // On the thumb (at the left end): a drag across the 200-point track reaches the maximum.
    clock.advance(1);
    uitest::touch(*window, TouchPhase::Began, {20, 115});
    uitest::touch(*window, TouchPhase::Moved, {120, 115});
    uitest::touch(*window, TouchPhase::Moved, {400, 115});
    uitest::touch(*window, TouchPhase::Ended, {400, 115});
    ASSERT_EQ(values.size(), 2u);
    // The drag counts from where it began: 120 - 20 = 100 points, hence 100. The next move, to
    // 400, would give 380 and is held at the maximum, so that comparison can be exact.
    EXPECT_NEAR(values[0], 100, 1e-9);
    EXPECT_EQ(values[1], 200);
    slider->setValue(-5);
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(ControlTest, SliderThatIsNotContinuousReportsOnceAtTheEnd) {
    auto slider = make<Slider>(gfx::Rect(10, 100, 223, 30));
    slider->setContinuous(false);
    window->addSubview(slider);
    int changes = 0;
    slider->addTarget([&](Control&) { ++changes; }, ControlEvents::ValueChanged);
    uitest::touch(*window, TouchPhase::Began, {20, 115});
    uitest::touch(*window, TouchPhase::Moved, {60, 115});
    uitest::touch(*window, TouchPhase::Moved, {90, 115});
    // Both moves have been handled by now, yet nothing is reported until the finger lifts.
    EXPECT_EQ(changes, 0);
    uitest::touch(*window, TouchPhase::Ended, {90, 115});
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlTest, SwitchSegmentsAndPagesChangeOnTapAndReportValueChanged) {
    auto sw = make<Switch>(gfx::Rect(10, 10, 10, 10));
    // The switch keeps the origin it is given but sets its own size. The tap at x = 30 below
    // depends on this, as a width of 10 would end at 20.
    EXPECT_EQ(sw->frame(), gfx::Rect(10, 10, 79, 27));
    auto seg = make<SegmentedControl>(std::vector<std::string>{"阅读记录", "本地书籍", "追更"});
    seg->setFrame({10, 60, 300, 30});
    auto pages = make<PageControl>(gfx::Rect(0, 200, 320, 36));
    pages->setNumberOfPages(5);
    // The list type is spelled out because the three pointers have different types and need a
    // common one.
    for (auto v : std::initializer_list<std::shared_ptr<View>>{sw, seg, pages}) window->addSubview(v);
    std::vector<std::string> log;
    sw->addTarget([&](Control&) { log.push_back(sw->isOn() ? "on" : "off"); }, ControlEvents::ValueChanged);
    seg->addTarget([&](Control&) { log.push_back("seg" + std::to_string(seg->selectedSegmentIndex())); },
                   ControlEvents::ValueChanged);
    pages->addTarget([&](Control&) { log.push_back("page" + std::to_string(pages->currentPage())); },
                     ControlEvents::ValueChanged);
    EXPECT_EQ(seg->selectedSegmentIndex(), -1);
    uitest::tap(*window, {30, 20});
    clock.advance(1);
    // 250 is 240 points into the 300-point control, in its last third, so index 2 is selected.
    uitest::tap(*window, {250, 75});
    clock.advance(1);
    uitest::tap(*window, {250, 75});  // the selected one again: no change
    clock.advance(1);
    // A tap right of the middle goes one page forward and one on the left goes one back, so page 0
    // becomes 1, then 0 again.
    uitest::tap(*window, {300, 218});
    clock.advance(1);
    uitest::tap(*window, {10, 218});
    clock.advance(1);
    uitest::tap(*window, {10, 218});  // already the first page
    EXPECT_EQ(log, (std::vector<std::string>{"on", "seg2", "page1", "page0"}));
    sw->setOn(false);
    // An index beyond the three segments clears the selection. The log still has four entries
    // afterwards, since changes made from code report nothing.
    seg->setSelectedSegmentIndex(7);
    EXPECT_EQ(seg->selectedSegmentIndex(), -1);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(ControlTest, ActivityIndicatorHidesWhenStoppedAndSpinsOnTheClock) {
    auto wheel = make<ActivityIndicatorView>(ActivityIndicatorViewStyle::White);
    EXPECT_EQ(wheel->frame().size, (gfx::Size{20, 20}));
    EXPECT_TRUE(wheel->isHidden());
    wheel->startAnimating();
    EXPECT_FALSE(wheel->isHidden());
    clock.advance(0.25);
    EXPECT_EQ(wheel->currentStep(), 3);
    wheel->stopAnimating();
    EXPECT_TRUE(wheel->isHidden());
    clock.advance(1);
    // The step stays where it was when the wheel stopped, although another second has passed.
    EXPECT_EQ(wheel->currentStep(), 3);
    // Takes effect at once on a wheel that is already stopped, not just at the next stop.
    wheel->setHidesWhenStopped(false);
    EXPECT_FALSE(wheel->isHidden());
}

TEST_F(ControlTest, ProgressStaysBetweenZeroAndOne) {
    auto p = make<ProgressView>();
    p->setProgress(1.5);
    EXPECT_EQ(p->progress(), 1);
    p->setProgress(-1);
    EXPECT_EQ(p->progress(), 0);
}

}  // namespace

namespace {

struct Receiver : fnd::Object {
    int taps = 0;
    std::vector<double> values;
    void tapped() { ++taps; }
    // Takes the slider itself, while tapped takes nothing: addTarget accepts both forms.
    void changed(Slider& slider) { values.push_back(slider.value()); }
};

// A member function target is held weakly: once its object is gone the control no longer calls it.
TEST(ControlTargetTest, MemberFunctionsOfAWeaklyHeldTargetRunWhileItLives) {
    auto receiver = std::make_shared<Receiver>();
    auto slider = make<Slider>(gfx::Rect(10, 100, 223, 30));
    slider->addTarget(receiver, &Receiver::tapped, ControlEvents::TouchUpInside);
    slider->addTarget(receiver, &Receiver::changed, ControlEvents::ValueChanged);
    slider->setValue(0.5);
    // One call with both bits set runs both targets. The single 0.5 recorded also shows that
    // setValue above sent nothing.
    slider->sendActionsForControlEvents(ControlEvents::TouchUpInside | ControlEvents::ValueChanged);
    EXPECT_EQ(receiver->taps, 1);
    EXPECT_EQ(receiver->values, std::vector<double>{0.5});

    std::weak_ptr<Receiver> weak = receiver;
    receiver.reset();
    // Expiry proves that the slider, still alive here, holds no owning reference to the receiver.
    EXPECT_TRUE(weak.expired());
    // Nothing is left to compare: the test passes if this returns without calling into the
    // destroyed receiver.
    slider->sendActionsForControlEvents(ControlEvents::TouchUpInside | ControlEvents::ValueChanged);
}

}  // namespace
