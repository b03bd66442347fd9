/*
 * Checks that an animated property has two values: the model, which takes its new value at once,
 * and the presentation, which travels there as the clock moves. Each test starts an animation on
 * the manual clock, advances by exact amounts and compares the values in between and the reports
 * of the completion handlers. Reports are delivered while the clock is advanced, so several tests
 * advance by zero just to let one arrive.
 */
#include <gtest/gtest.h>

#include "tests/ui/UiTestSupport.h"

using namespace ui;

namespace {

class AnimationTest : public ::testing::Test {
protected:
    fnd::ManualClockScope clock;
};

TEST_F(AnimationTest, ModelChangesAtOnceAndPresentationMovesOnTheClock) {
    auto v = make<View>(gfx::Rect(0, 0, 100, 100));
    std::vector<bool> done;
    View::animateWithDuration(
        1.0,
        [&] {
            v->setFrame({100, 0, 100, 100});
        },
        [&](bool finished) { done.push_back(finished); }, 0, {AnimationCurve::Linear});
    EXPECT_EQ(v->frame(), gfx::Rect(100, 0, 100, 100));
    EXPECT_EQ(v->presentationFrame(), gfx::Rect(0, 0, 100, 100));
    clock.advance(0.5);
    // Linear motion from 0 to 100 over one second is at 50 after half of it.
    EXPECT_NEAR(v->presentationFrame().x(), 50, 1e-6);
    EXPECT_TRUE(done.empty());
    clock.advance(0.5);
    EXPECT_EQ(v->presentationFrame(), gfx::Rect(100, 0, 100, 100));
    EXPECT_EQ(done, std::vector<bool>{true});
    EXPECT_FALSE(v->hasRunningAnimations());
}

TEST_F(AnimationTest, EaseInOutIsSlowAtTheEndsAndDelayHolds) {
    auto v = make<View>(gfx::Rect(0, 0, 10, 10));
    bool finished = false;
    View::animateWithDuration(
        1.0, [&] { v->setAlpha(0); }, [&](bool f) { finished = f; }, 0.5);
    // The 0.5 s delay comes before the one second of motion, so at 0.4 s nothing has moved, at 1.0
    // s the fade is halfway and at 1.5 s it ends.
    clock.advance(0.4);
    EXPECT_DOUBLE_EQ(v->presentationAlpha(), 1.0);
    clock.advance(0.2);  // 0.1 s into the motion
    // A linear fade would stand at exactly 0.9 here; a value above it shows the slow start.
    EXPECT_GT(v->presentationAlpha(), 0.9);
    clock.advance(0.4);  // halfway
    EXPECT_NEAR(v->presentationAlpha(), 0.5, 1e-3);
    clock.advance(0.5);
    EXPECT_TRUE(finished);
    EXPECT_DOUBLE_EQ(v->presentationAlpha(), 0.0);
}

TEST_F(AnimationTest, AnInterruptedAnimationReportsNotFinished) {
    auto v = make<View>(gfx::Rect(0, 0, 10, 10));
    std::vector<std::string> log;
    View::animateWithDuration(
        1.0,
        [&] {
            v->setCenter({100, 100});
        },
        [&](bool f) { log.push_back(f ? "first:yes" : "first:no"); });
    clock.advance(0.5);
    View::animateWithDuration(
        1.0,
        [&] {
            v->setCenter({0, 0});
        },
        [&](bool f) { log.push_back(f ? "second:yes" : "second:no"); }, 0, {AnimationCurve::Linear, true});
    // Advancing by zero moves nothing but delivers the first animation's report. The centre went
    // from 5 towards 100, so halfway it is at 5 + 95 / 2 = 52.5, and the second animation must
    // start there and not at the model's 100.
    clock.advance(0);
    EXPECT_EQ(log, std::vector<std::string>{"first:no"});
    // From the current state: it starts where the first one was.
    EXPECT_NEAR(v->presentationCenter().x, 52.5, 1e-3);
    clock.advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"first:no", "second:yes"}));
}

TEST_F(AnimationTest, ASetOutsideABlockOrARemovalStopsTheAnimation) {
    auto v = make<View>(gfx::Rect(0, 0, 10, 10));
    std::vector<bool> results;
    View::animateWithDuration(
        1.0, [&] { v->setAlpha(0.5); }, [&](bool f) { results.push_back(f); });
    // Set outside a block, the value applies at once and ends the running fade, so the
    // presentation shows 0.2 and not a point on the way to 0.5.
    v->setAlpha(0.2);
    EXPECT_DOUBLE_EQ(v->presentationAlpha(), 0.2);
    View::animateWithDuration(
        1.0, [&] { v->setAlpha(1); }, [&](bool f) { results.push_back(f); });
    v->layer().removeAllAnimations();
    clock.advance(1.5);
    // Both animations report exactly once, as not finished; running the clock past their full
    // duration adds no late report of success.
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
}

TEST_F(AnimationTest, EmptyBlockCompletesOnTheNextPass) {
    bool finished = false;
    View::animateWithDuration(
        0.3, [] {}, [&](bool f) { finished = f; });
    // Even with nothing to animate the handler is not called from inside animateWithDuration, so a
    // caller can rely on its own code after the call running first.
    EXPECT_FALSE(finished);
    clock.advance(0);
    EXPECT_TRUE(finished);
}

TEST_F(AnimationTest, NamedBlockTakesSettingsMadeAfterTheChangesAndCallsDidStop) {
    auto v = make<View>(gfx::Rect(0, 0, 100, 50));
    // Any shared object will do as the delegate here: only whether it is still alive matters.
    auto delegate = std::make_shared<int>(0);
    std::vector<std::string> stops;
    View::beginAnimationsContext("moveBarsOutOfScreen");
    v->setFrame({0, 490, 100, 50});
    // The duration is set after the frame has changed and still governs that change, so the
    // settings count for the whole block up to the commit.
    View::setAnimationDuration(0.5);
    View::setAnimationDelegate(delegate);
    View::setAnimationDidStopSelector(
        [&](const std::string& name, bool finished) { stops.push_back(name + (finished ? ":1" : ":0")); });
    View::commitAnimations();
    clock.advance(0.25);
    EXPECT_GT(v->presentationFrame().y(), 0);
    EXPECT_LT(v->presentationFrame().y(), 490);
    EXPECT_TRUE(stops.empty());
    clock.advance(0.25);
    EXPECT_EQ(stops, std::vector<std::string>{"moveBarsOutOfScreen:1"});

    // A delegate that is gone hears nothing.
    View::beginAnimationsContext("again");
    v->setAlpha(0);
    View::setAnimationDuration(0.5);
    View::setAnimationDelegate(delegate);
    View::setAnimationDidStopSelector([&](const std::string& name, bool) { stops.push_back(name); });
    View::commitAnimations();
    // The delegate goes after the commit but before the animation ends, so it must be looked at
    // when the stop is reported. The list stays at its one entry from the first block.
    delegate.reset();
    clock.advance(1);
    EXPECT_EQ(stops.size(), 1u);
}

TEST_F(AnimationTest, AnimatingViewsTakeNoTouchesUnlessAllowed) {
    auto w = uitest::makeWindow();
    auto v = make<View>(gfx::Rect(0, 0, 100, 100));
    w->addSubview(v);
    View::animateWithDuration(1.0, [&] { v->setAlpha(0.5); });
    // The touch falls through the animating view to the window behind it; once the animation is
    // over, the same point finds the view again.
    EXPECT_EQ(w->hitTestWithEvent({10, 10}, nullptr), w);
    clock.advance(1);
    EXPECT_EQ(w->hitTestWithEvent({10, 10}, nullptr), v);
    // The last flag lets the view take touches while it animates.
    View::animateWithDuration(1.0, [&] { v->setAlpha(1); }, {}, 0, {AnimationCurve::EaseInOut, false, true});
    EXPECT_EQ(w->hitTestWithEvent({10, 10}, nullptr), v);
    clock.advance(1);
}

TEST_F(AnimationTest, DisabledAnimationsApplyAtOnce) {
    auto v = make<View>(gfx::Rect(0, 0, 10, 10));
    // The switch is static and so holds for every view; it is turned on again before the checks,
    // so that a failed one cannot leave it off for other tests.
    View::setAnimationsEnabled(false);
    bool finished = false;
    View::animateWithDuration(
        1.0,
        [&] {
            v->setCenter({50, 50});
        },
        [&](bool f) { finished = f; });
    View::setAnimationsEnabled(true);
    EXPECT_EQ(v->presentationCenter(), (gfx::Point{50, 50}));
    // The change is already in place, but the handler still waits for a pass of the clock and then
    // reports finished.
    clock.advance(0);
    EXPECT_TRUE(finished);
}

}  // namespace
