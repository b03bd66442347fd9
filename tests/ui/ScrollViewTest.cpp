// Scroll views driven through the window's touch entry on the manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"

namespace {

using gfx::Point;
using ui::ScrollView;
using ui::TouchPhase;

// Sends touches into a window and checks how a scroll view moves, which delegate calls it makes
// and which touches its subviews still receive. The fixture fills a 320 x 480 window with a scroll
// view holding 1000 points of content, so the resting offset runs from 0 to 520. Slides, springs
// and animations advance only when a test runs the manual clock, which makes the state between
// release and rest observable. A recorder keeps the delegate calls in order, and a second fixture
// adds three tappable pages on top of the same setup.
struct Recorder : ui::ScrollViewDelegate {
    std::vector<std::string> calls;
    // Starts far below any offset used here, so the first value seen during a drag replaces it.
    double maxOffsetWhileDragging = -1e9;
    // Scroll steps are left out of the call list, so expected sequences do not depend on how many
    // there are. The dragging check keeps the spring back and programmatic changes out of the
    // maximum.
    void scrollViewDidScroll(ScrollView& s) override {
        if (s.isDragging()) maxOffsetWhileDragging = std::max(maxOffsetWhileDragging, s.contentOffset().y);
    }
    void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBeginDragging"); }
    void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool d) override {
        calls.push_back(d ? "didEndDragging(decelerate)" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override {
        calls.push_back("didEndScrollingAnimation");
    }
};

// Content that notes the phases reaching it, which shows when the scroll view takes a touch over.
struct TouchLog : ui::View {
    using View::View;
    std::vector<std::string> phases;
    void touchesBeganWithEvent(const ui::TouchSet&, const ui::Event&) override { phases.push_back("began"); }
    void touchesMovedWithEvent(const ui::TouchSet&, const ui::Event&) override { phases.push_back("moved"); }
    void touchesEndedWithEvent(const ui::TouchSet&, const ui::Event&) override { phases.push_back("ended"); }
    void touchesCancelledWithEvent(const ui::TouchSet&, const ui::Event&) override {
        phases.push_back("cancelled");
    }
};

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
        window_->makeKeyAndVisible();
        // The scroll view covers the window exactly, so touch points are also points in its frame.
        scroll_ = ui::make<ScrollView>(gfx::Rect(0, 0, 320, 480));
        scroll_->setContentSize({320, 1000});
        scroll_->setDelegate(recorder_);
        window_->addSubview(scroll_);
    }

    void touch(TouchPhase phase, Point p) { window_->sendTouches({ui::TouchInput{1, phase, p}}); }

    // A drag with a move every `step` seconds; the finger lifts where it stops.
    void drag(Point from, Point to, double seconds, int moves = 20) {
        // The time given is for the whole drag, split evenly over the moves. The finger lifts at
        // the moment of the last move, so its speed is kept: 300 points in 0.6 s is released at
        // about 500 points a second.
        touch(TouchPhase::Began, from);
        for (int i = 1; i <= moves; ++i) {
            clock_.advance(seconds / moves);
            double f = double(i) / moves;
            touch(TouchPhase::Moved, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
        }
        touch(TouchPhase::Ended, to);
    }

    fnd::ManualClockScope clock_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ScrollView> scroll_;
    // Made while the fixture is constructed, so it exists when SetUp hands it over, and each test
    // starts with an empty list.
    std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

TEST_F(ScrollViewTest, DragPullsPastTheEndAtHalfSpeedFarEnoughForALoadMoreFooter) {
    double end = 1000 - 480;
    scroll_->setContentOffset({0, end});
    drag({160, 400}, {160, 100}, 0.6);
    // 300 points of travel less the 10-point slop, all of it past the end, count half.
    EXPECT_GE(recorder_->maxOffsetWhileDragging, end + 65);
    // The move that starts a drag scrolls nothing, and here it is 15 points, leaving 285 / 2 =
    // 142.5. The tolerance accepts that as well as the ideal 290 / 2 = 145.
    EXPECT_NEAR(recorder_->maxOffsetWhileDragging, end + 145, 6);
    std::vector<std::string> expected = {"willBeginDragging", "didEndDragging(decelerate)",
                                         "willBeginDecelerating"};
    // The clock has not run since the release, so the end of the slide cannot be in the list yet.
    EXPECT_EQ(recorder_->calls, expected);
    EXPECT_TRUE(scroll_->isDecelerating());
    // Springing back counts as decelerating, and two seconds are enough for it to land exactly on
    // the edge.
    clock_.advance(2);
    EXPECT_EQ(scroll_->contentOffset().y, end) << "springs back to the end";
    EXPECT_EQ(recorder_->calls.back(), "didEndDecelerating");
    EXPECT_FALSE(scroll_->isDecelerating());
}

TEST_F(ScrollViewTest, InsideTheContentTheOffsetFollowsTheFinger) {
    scroll_->setContentOffset({0, 100});
    touch(TouchPhase::Began, {160, 300});
    clock_.advance(0.05);
    touch(TouchPhase::Moved, {160, 280});  // past the slop: the drag begins here
    EXPECT_TRUE(scroll_->isDragging());
    clock_.advance(0.05);
    touch(TouchPhase::Moved, {160, 230});
    // Only the 50 points after the drag began count: 100 + 50. The first 20 are used up in
    // recognising it.
    EXPECT_EQ(scroll_->contentOffset().y, 150);
    // Without this pause the last move's speed would carry over into the release and start a
    // slide.
    clock_.advance(0.5);  // the finger rests: no velocity is left
    touch(TouchPhase::Ended, {160, 230});
    EXPECT_EQ(recorder_->calls.back(), "didEndDragging");
    EXPECT_FALSE(scroll_->isDecelerating());
}

TEST_F(ScrollViewTest, AFlickDeceleratesOnTheClockAndEndsWithDidEndDecelerating) {
    // 150 points in 0.1 s is a fast flick, about 1500 points a second.
    drag({160, 400}, {160, 250}, 0.1, 10);
    double atRelease = scroll_->contentOffset().y;
    ASSERT_TRUE(scroll_->isDecelerating());
    clock_.advance(0.2);
    EXPECT_GT(scroll_->contentOffset().y, atRelease) << "keeps moving after the finger lifts";
    clock_.advance(10);
    EXPECT_FALSE(scroll_->isDecelerating());
    // The end is reported once for the whole slide, even if it should meet the edge on the way.
    EXPECT_EQ(std::count(recorder_->calls.begin(), recorder_->calls.end(), "didEndDecelerating"), 1);
    EXPECT_LE(scroll_->contentOffset().y, 520);
    EXPECT_GT(scroll_->contentOffset().y, atRelease + 100);
}

TEST_F(ScrollViewTest, WithoutBouncesTheDragStopsAtTheEdges) {
    scroll_->setBounces(false);
    touch(TouchPhase::Began, {160, 100});
    clock_.advance(0.1);
    touch(TouchPhase::Moved, {160, 400});
    EXPECT_TRUE(scroll_->isDragging());
    EXPECT_EQ(scroll_->contentOffset().y, 0);
    touch(TouchPhase::Ended, {160, 400});
    // The same at the far end. The offset is read right after the release, with no clock time for
    // a spring back, so it must not have passed 520 at all.
    scroll_->setContentOffset({0, 520});
    drag({160, 400}, {160, 100}, 0.5);
    EXPECT_EQ(scroll_->contentOffset().y, 520);
}

TEST_F(ScrollViewTest, ATouchThatMovesMoreThanTenPointsIsCancelledInTheSubview) {
    auto content = ui::make<TouchLog>(gfx::Rect(0, 0, 320, 1000));
    scroll_->addSubview(content);
    touch(TouchPhase::Began, {100, 200});
    clock_.advance(0.02);
    touch(TouchPhase::Moved, {100, 195});
    clock_.advance(0.02);
    // Now 15 points from the start, though only 10 from the last move: the distance is measured
    // from where the touch began. After the cancellation the subview gets neither the next move
    // nor the end.
    touch(TouchPhase::Moved, {100, 185});
    clock_.advance(0.02);
    touch(TouchPhase::Moved, {100, 170});
    touch(TouchPhase::Ended, {100, 170});
    std::vector<std::string> expected = {"began", "moved", "cancelled"};
    EXPECT_EQ(content->phases, expected);

    content->phases.clear();
    touch(TouchPhase::Began, {100, 200});
    // About 6.4 points away in a straight line, so the touch stays with the subview to its end.
    touch(TouchPhase::Moved, {104, 205});
    touch(TouchPhase::Ended, {104, 205});
    expected = {"began", "moved", "ended"};
    EXPECT_EQ(content->phases, expected) << "a small move stays a tap";
}

TEST_F(ScrollViewTest, AnimatedOffsetAndPaging) {
    scroll_->setContentOffsetAnimated({0, 300}, true);
    // An animated change leaves the offset alone until the clock runs.
    EXPECT_EQ(scroll_->contentOffset().y, 0);
    clock_.advance(0.5);
    EXPECT_EQ(scroll_->contentOffset().y, 300);
    EXPECT_EQ(recorder_->calls.back(), "didEndScrollingAnimation");

    scroll_->setFrame(gfx::Rect(0, 0, 320, 480));
    // Three pages across and no spare height, so only sideways scrolling is left.
    scroll_->setContentSize({960, 480});
    scroll_->setContentOffset({0, 0});
    scroll_->setPagingEnabled(true);
    // 80 points is a quarter of a page, so by distance alone it would fall back to the first page.
    // The speed of the flick is what turns it.
    drag({300, 200}, {220, 200}, 0.1, 5);  // a short flick to the left turns one page
    clock_.advance(1);
    EXPECT_EQ(scroll_->contentOffset().x, 320);
    EXPECT_EQ(recorder_->calls.back(), "didEndDecelerating");
}

// Full-width pages that each answer a tap, over a paged scroll view (the shape of a first-launch guide).
class ScrollViewPagedTapTest : public ScrollViewTest {
protected:
    void SetUp() override {
        // The window and scroll view must exist before the pages are added to them.
        ScrollViewTest::SetUp();
        scroll_->setContentSize({320 * 3, 480});
        scroll_->setPagingEnabled(true);
        for (int i = 0; i < 3; ++i) {
            auto page = ui::make<TouchLog>(gfx::Rect(320 * i, 0, 320, 480));
            // The page number is captured by value, so each recogniser reports its own page and
            // not the loop's last value.
            auto tap = std::make_shared<ui::TapGestureRecognizer>(
                [this, i](ui::GestureRecognizer&) { taps_.push_back(i); });
            page->addGestureRecognizer(tap);
            scroll_->addSubview(page);
        }
    }
    void pageLeft() {
        // 280 of the 320 points, which keeps the finger inside the window; the second that follows
        // lets the page settle.
        drag({300, 240}, {20, 240}, 0.5);
        clock_.advance(1);
    }

    std::vector<int> taps_;
};

TEST_F(ScrollViewPagedTapTest, ADragAfterATapTurnsThePage) {
    touch(TouchPhase::Began, {160, 240});
    touch(TouchPhase::Ended, {160, 240});
    EXPECT_EQ(taps_, std::vector<int>{0});
    // The tap recogniser has answered the touch, and the scroll view must have let go of it too,
    // ready to follow the next one.
    EXPECT_FALSE(scroll_->isTracking());

    clock_.advance(0.5);
    pageLeft();
    EXPECT_EQ(scroll_->contentOffset().x, 320);
    EXPECT_FALSE(scroll_->isTracking());
}

TEST_F(ScrollViewPagedTapTest, ATapAfterADragOnTheSamePageIsSeen) {
    pageLeft();
    EXPECT_EQ(scroll_->contentOffset().x, 320);
    // Brings the first page back under the finger without animation, so the tap lands on the very
    // page that was dragged.
    scroll_->setContentOffset({0, 0});
    touch(TouchPhase::Began, {160, 240});
    touch(TouchPhase::Ended, {160, 240});
    // Exactly one entry: the drag that began on this page did not count as a tap.
    EXPECT_EQ(taps_, std::vector<int>{0});
}

TEST_F(ScrollViewPagedTapTest, ASlideStoppedByATouchSettlesOnAPageWhenReleased) {
    // Stops the slide early, midway and late, since the place where it is caught may decide which
    // page it settles on.
    for (double stopAfter : {0.02, 0.08, 0.15}) {
        SCOPED_TRACE(stopAfter);
        scroll_->setContentOffset({0, 0});
        // Cleared each round, so the last call checked below belongs to this slide and not to the
        // one before.
        recorder_->calls.clear();
        drag({300, 240}, {220, 240}, 0.1, 5);
        clock_.advance(stopAfter);
        double x = scroll_->contentOffset().x;
        // Strictly between two pages, which proves the slide was still under way when the touch
        // came.
        ASSERT_GT(x, 0);
        ASSERT_LT(x, 320);
        touch(TouchPhase::Began, {160, 240});
        EXPECT_EQ(scroll_->contentOffset().x, x);  // the touch holds the content where it is
        // The finger rests without moving, so the release has no speed of its own and settling has
        // to start from the position alone.
        clock_.advance(0.2);
        touch(TouchPhase::Ended, {160, 240});
        clock_.advance(1);
        // Either page is accepted; stopping between them is not.
        EXPECT_TRUE(scroll_->contentOffset().x == 0 || scroll_->contentOffset().x == 320)
            << scroll_->contentOffset().x;
        EXPECT_FALSE(scroll_->isDecelerating());
        EXPECT_EQ(recorder_->calls.back(), "didEndDecelerating");
    }
}

TEST_F(ScrollViewTest, AScrollViewStoppedPastItsEdgeSpringsBackWhenReleased) {
    drag({160, 100}, {160, 400}, 0.5);  // pulled down past the top
    // Long enough for the spring to start but not to finish, so the touch catches the content
    // beyond the edge.
    clock_.advance(0.05);
    ASSERT_LT(scroll_->contentOffset().y, 0);
    touch(TouchPhase::Began, {160, 240});
    // The finger never moved, so no drag begins or ends. The release alone must restart the
    // spring, or the content would stay past its edge.
    touch(TouchPhase::Ended, {160, 240});
    clock_.advance(1);
    EXPECT_EQ(scroll_->contentOffset().y, 0);
    EXPECT_FALSE(scroll_->isDecelerating());
}

TEST_F(ScrollViewTest, ANewContentInsetBringsTheOffsetBackIntoRange) {
    struct Case {
        const char* name;
        gfx::EdgeInsets before, after;
        Point offset, expected;
    };
    // Content 320 x 1000 in a 320 x 480 view: at rest the offset runs from -top to 520 + bottom.
    const Case cases[] = {
        {"a footer's bottom inset removed", {0, 0, 65, 0}, {}, {0, 585}, {0, 520}},
        {"a header's top inset removed", {65, 0, 0, 0}, {}, {0, -65}, {0, 0}},
        {"in range stays", {0, 0, 65, 0}, {}, {0, 300}, {0, 300}},
        {"a larger inset keeps the offset", {}, {0, 0, 65, 0}, {0, 520}, {0, 520}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scroll_->setContentInset(c.before);
        // Set after the first inset, which makes an offset such as 585 = 520 + 65 a valid resting
        // place before the inset changes.
        scroll_->setContentOffset(c.offset);
        scroll_->setContentInset(c.after);
        EXPECT_EQ(scroll_->contentOffset(), c.expected);
    }

    // Inside an animation block the offset moves on the clock.
    scroll_->setContentInset({0, 0, 65, 0});
    scroll_->setContentOffset({0, 585});
    // The offset itself takes its final value at once; only the presented bounds travel from 585
    // to 520 over the 0.3 s.
    ui::View::animateWithDuration(0.3, [&] { scroll_->setContentInset({}); });
    EXPECT_EQ(scroll_->contentOffset().y, 520);
    clock_.advance(0.15);
    EXPECT_GT(scroll_->presentationBounds().y(), 520);
    EXPECT_LT(scroll_->presentationBounds().y(), 585);
    // Brings the total to 0.45 s, past the end of the animation.
    clock_.advance(0.3);
    EXPECT_EQ(scroll_->presentationBounds().y(), 520);

    // During a drag the inset leaves the offset alone, even past the edge.
    scroll_->setContentOffset({0, 0});
    touch(TouchPhase::Began, {160, 100});
    for (int i = 1; i <= 10; ++i) {
        clock_.advance(0.02);
        touch(TouchPhase::Moved, {160, 100.0 + 30 * i});
    }
    double pulled = scroll_->contentOffset().y;
    ASSERT_LT(pulled, 0);
    // The finger is still down. Bringing the offset into range now would pull the content to 0
    // from under it, so that is left to the release.
    scroll_->setContentInset({0, 0, 0, 0});
    EXPECT_EQ(scroll_->contentOffset().y, pulled);
    touch(TouchPhase::Ended, {160, 400});
}

}  // namespace
