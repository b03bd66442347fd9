// The drag-forwarding table on the headless host: one finger's sideways distance goes to the shelf
// screen while the table stops scrolling; lift-off ends the drag and scrolling comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Headless.h"
#include "shelf/SidePanelDragTarget.h"
#include "shelf/UICustomTableView.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace {

// Records both callbacks in one list, so the tests can check their order as well as their values.
// The cast drops any fraction of a distance.
class ShelfPage : public ui::ViewController, public SidePanelDragTarget {
public:
    void cancleDirAction(float distance) override { log.push_back("move " + std::to_string(int(distance))); }
    void moveDirEnd() override { log.push_back("end"); }
    std::vector<std::string> log;
};

class UICustomTableViewTest : public ::testing::Test {
protected:
    // The table starts at y 100 in the window, and its content is far taller than its 300 points,
    // so it could scroll if the drag did not hold it.
    UICustomTableViewTest() {
        window_ = ui::make<ui::Window>(ui::Screen::main().bounds());
        window_->makeKeyAndVisible();
        table_ = ui::make<UICustomTableView>(gfx::Rect(0, 100, 320, 300), page_);
        table_->setContentSize({320, 2000});
        window_->addSubview(table_);
    }
    // Positions are in window coordinates. The clock moves on by one frame after each sample.
    void finger(host::TouchPhase phase, std::vector<host::FingerSample> fingers) {
        driver_.touches(phase, fingers);
        driver_.advance(1.0 / 60);
    }

    // Declared first so that the host exists before the page and views are made and is destroyed
    // after them.
    host::Headless headless_;
    host::Driver& driver_ = headless_.driver();
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ShelfPage> page_ = ui::make<ShelfPage>();
    std::shared_ptr<UICustomTableView> table_;
};

TEST_F(UICustomTableViewTest, AOneFingerDragSendsEveryMoveAndEndsOnLiftOff) {
    finger(host::TouchPhase::Began, {{1, {100, 200}}});
    EXPECT_TRUE(table_->pinchZoom());
    EXPECT_EQ(table_->oldPoint().y, 100) << "in the table's own coordinates";
    finger(host::TouchPhase::Moved, {{1, {140, 200}}});
    finger(host::TouchPhase::Moved, {{1, {70, 202}}});
    EXPECT_FALSE(table_->isScrollEnabled());
    // Measured from where the finger went down, not from the last move: 70 - 100 is -30, although
    // the finger had just been at 140.
    EXPECT_EQ(table_->distance(), -30);
    finger(host::TouchPhase::Ended, {{1, {70, 202}}});
    EXPECT_EQ(page_->log, (std::vector<std::string>{"move 40", "move -30", "end"}));
    EXPECT_TRUE(table_->isScrollEnabled());
    EXPECT_EQ(table_->distance(), 0);
    EXPECT_FALSE(table_->pinchZoom());
}

TEST_F(UICustomTableViewTest, AVerticalMoveStillSendsTheSmallSidewaysDifferenceAndHoldsTheTableStill) {
    finger(host::TouchPhase::Began, {{1, {100, 350}}});
    // The finger climbs from 350 to 150 while x alternates between 101 and 100, so the moves sent
    // alternate between 1 and 0.
    for (int i = 1; i <= 10; ++i) finger(host::TouchPhase::Moved, {{1, {100.0 + (i % 2), 350.0 - 20 * i}}});
    EXPECT_EQ(table_->contentOffset().y, 0) << "the drag does not scroll the table";
    ASSERT_EQ(page_->log.size(), 10u);
    EXPECT_EQ(page_->log.front(), "move 1");
    EXPECT_EQ(page_->log.back(), "move 0");
    finger(host::TouchPhase::Ended, {{1, {100, 150}}});
    EXPECT_EQ(page_->log.back(), "end");
}

TEST_F(UICustomTableViewTest, TwoFingersSendNoMovesButLiftingThemStillEndsTheDrag) {
    finger(host::TouchPhase::Began, {{1, {100, 200}}, {2, {200, 200}}});
    EXPECT_FALSE(table_->pinchZoom());
    finger(host::TouchPhase::Moved, {{1, {150, 200}}, {2, {250, 200}}});
    finger(host::TouchPhase::Ended, {{1, {150, 200}}, {2, {250, 200}}});
    // Both fingers lift in one sample and give a single end.
    EXPECT_EQ(page_->log, std::vector<std::string>{"end"});
}

TEST_F(UICustomTableViewTest, ATouchUpWithoutAMoveEndsTheDragAndAPageOfAnotherKindHearsNothing) {
    driver_.tap(gfx::Point{160, 250});
    EXPECT_EQ(page_->log, std::vector<std::string>{"end"});

    auto plain = ui::make<ui::ViewController>();
    table_->setPage(plain);
    // This page is not a SidePanelDragTarget, so the drag has no receiver and scrolling stays on.
    // The old page's log still holds only the tap's end.
    driver_.drag({100, 250}, {200, 250}, 0.3);
    EXPECT_TRUE(table_->isScrollEnabled()) << "nobody asked for the drag";
    EXPECT_EQ(page_->log.size(), 1u);
}

// Without an end on cancellation the table would stay unable to scroll. The one move is 160 - 100
// = 60.
TEST_F(UICustomTableViewTest, ACancelledTouchEndsTheDragAsALiftOffDoes) {
    finger(host::TouchPhase::Began, {{1, {100, 200}}});
    finger(host::TouchPhase::Moved, {{1, {160, 200}}});
    finger(host::TouchPhase::Cancelled, {{1, {160, 200}}});
    EXPECT_EQ(page_->log, (std::vector<std::string>{"move 60", "end"}));
    EXPECT_TRUE(table_->isScrollEnabled());
    EXPECT_FALSE(table_->pinchZoom());
}

}  // namespace
