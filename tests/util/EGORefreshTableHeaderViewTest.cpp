// The load-more footer under a table pulled past its end by a finger on the manual clock.
#include <gtest/gtest.h>

#include <numbers>

#include "foundation/Defaults.h"
#include "host/Headless.h"
#include "tests/support/TempHome.h"
#include "tests/util/WidgetTestSupport.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"
#include "util/EGORefreshTableHeaderView.h"

namespace {

// A paged list screen as the app's list screens use the footer.
struct ListScreen : fnd::Object,
                    ui::TableViewDataSource,
                    ui::TableViewDelegate,
                    EGORefreshTableHeaderDelegate {
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<EGORefreshTableHeaderView> footer;
    int rows = 20;
    // Set by the trigger callback and cleared by the tests, which play the part of the finished
    // request.
    bool loading = false;
    // When false, the loading question is answered with nullopt, standing for a delegate that does
    // not implement it.
    bool answersLoading = true;
    std::optional<double> lastUpdated;
    int triggers = 0;

    int numberOfRowsInSection(ui::TableView&, int) override { return rows; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return ui::make<ui::TableViewCell>();
    }
    // The footer needs both forwarded events: scrolling moves it between Normal and Pulling, and
    // the end of a drag decides whether to load. Both handlers dereference footer, so it has to be
    // set before the table can scroll with this delegate.
    void scrollViewDidScroll(ui::ScrollView& s) override { footer->egoRefreshScrollViewDidScroll(s); }
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& s, bool) override {
        footer->egoRefreshScrollViewDidEndDragging(s);
    }
    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView&) override {
        ++triggers;
        loading = true;
    }
    std::optional<bool> egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView&) override {
        if (!answersLoading) return std::nullopt;
        return loading;
    }
    std::optional<double> egoRefreshTableHeaderDataSourceLastUpdated(EGORefreshTableHeaderView&) override {
        return lastUpdated;
    }
};

class EGORefreshTableHeaderViewTest : public ::testing::Test {
protected:
    // Wires the screen, then reloads and advances the clock before measuring, because end_ depends
    // on the laid-out content height. It is the offset at which the content's end meets the bottom
    // of the 480-point table. It is measured once for 20 rows, so it no longer marks the end after
    // a test adds rows.
    EGORefreshTableHeaderViewTest() {
        screen_->table = ui::make<ui::TableView>(gfx::Rect{0, 0, 320, 480});
        screen_->footer = ui::make<EGORefreshTableHeaderView>(gfx::Rect{0, 0, 320, 70});
        screen_->footer->setDelegate(screen_);
        screen_->table->setDataSource(screen_);
        screen_->table->setDelegate(screen_);
        screen_->table->setTableFooterView(screen_->footer);
        window_->addSubview(screen_->table);
        screen_->table->reloadData();
        driver_.advance(0.1);
        end_ = table().contentSize().height - 480;
        table().setContentOffset({0, end_});
    }

    ui::TableView& table() { return *screen_->table; }
    EGORefreshTableHeaderView& footer() { return *screen_->footer; }
    double overshoot() { return table().contentOffset().y - end_; }
    // A finger that pulls the list up by `pull` points past its end and stays down (10 points of slop,
    // then half speed past the edge).
    void pullAndHold(double pull) {
        // For a pull of 80 the finger ends at 400 - 10 - 160 = 230: it travels 170 points, 10 go
        // to the slop and half of the remaining 160 gives 80.
        fingerY_ = 400 - 10 - 2 * pull;
        driver_.dragPath({{160, 400}, {160, fingerY_}}, 0.8, true);
    }
    // Moves the held finger so that the pull becomes `pull`.
    void pullTo(double pull, double seconds = 0.4) {
        // The target is worked out from the original touch at 400, not from the last position, so
        // pull is absolute: going from 80 to 40 moves the finger from 230 down to 310. Saving
        // fingerY_ lets the next drag continue without a jump.
        double y = 400 - 10 - 2 * pull;
        driver_.dragPath({{160, fingerY_}, {160, y}}, seconds, true);
        fingerY_ = y;
    }

    // Members are built in this order and destroyed in reverse, so the temporary home is in place
    // before the host and the widgets and outlives them. The driver reference likewise needs
    // headless_ to exist first.
    folia::test::TempHome home_;
    host::Headless headless_;
    host::Driver& driver_ = headless_.driver();
    std::shared_ptr<ui::Window> window_ = widgettest::makeWindow();
    std::shared_ptr<ListScreen> screen_ = std::make_shared<ListScreen>();
    double end_ = 0;
    double fingerY_ = 400;
};

TEST_F(EGORefreshTableHeaderViewTest, BuildsItsLinesArrowAndSpinnerInTheNormalState) {
    EXPECT_EQ(footer().state(), EGOPullRefreshState::Normal);
    EXPECT_EQ(footer().statusLabel()->text(), "上拉加载更多...");
    EXPECT_EQ(footer().statusLabel()->frame(), (gfx::Rect{0, 17, 320, 20}));
    EXPECT_EQ(footer().statusLabel()->font(), gfx::Font::boldSystemFont(13));
    EXPECT_EQ(footer().statusLabel()->textColor(), gfx::Color::rgb255(87, 108, 137));
    EXPECT_EQ(footer().lastUpdatedLabel()->frame(), (gfx::Rect{0, 35, 320, 20}));
    EXPECT_EQ(footer().lastUpdatedLabel()->text(), "");
    EXPECT_EQ(footer().arrowImage()->frame(), (gfx::Rect{85, 0, 30, 55}));
    EXPECT_EQ(footer().arrowImage()->contents(), gfx::Image::named("blueArrow.png"));
    EXPECT_FALSE(footer().arrowImage()->isHidden());
    EXPECT_EQ(footer().activityView()->frame(), (gfx::Rect{105, 17, 20, 20}));
    EXPECT_FALSE(footer().activityView()->isAnimating());
    EXPECT_TRUE(driver_.findByText("上拉加载更多..."));
}

// Walks one full cycle with a single finger: past the threshold, back below it, past it again,
// release, load, finish. Nothing may trigger before the lift, however often the state changes on
// the way.
TEST_F(EGORefreshTableHeaderViewTest, PullingPastTheEndTurnsTheArrowAndReleasingLoadsAPage) {
    pullAndHold(80);
    EXPECT_GT(overshoot(), 65);
    EXPECT_EQ(footer().state(), EGOPullRefreshState::Pulling);
    EXPECT_TRUE(driver_.findByText("松开加载更多..."));
    EXPECT_EQ(footer().arrowImage()->superlayer(), &footer().layer()) << "a sublayer of the footer's layer";
    // Longer than the 0.18 s turn, so the presented transform has reached the half turn about the
    // z axis.
    driver_.advance(0.2);
    EXPECT_EQ(footer().arrowImage()->presentationTransform(),
              ui::rotationTransform(std::numbers::pi, 0, 0, 1));

    // The move takes 0.05 s, less than the 0.18 s turn, so the checks below catch the arrow in
    // mid-animation.
    pullTo(40, 0.05);
    EXPECT_LT(overshoot(), 65);
    EXPECT_EQ(footer().state(), EGOPullRefreshState::Normal) << "dragged back below 65";
    EXPECT_TRUE(footer().arrowImage()->hasRunningAnimations()) << "the arrow turns back in 0.18 s";
    gfx::Transform3D turning = footer().arrowImage()->presentationTransform();
    // In a rotation these two entries are the cosine and sine of the angle, so their squares add
    // up to 1. Blending the matrices entry by entry would pass through 0 halfway between a half
    // turn and upright, which would show as a squeezed arrow.
    EXPECT_NEAR(turning.m[0][0] * turning.m[0][0] + turning.m[0][1] * turning.m[0][1], 1, 1e-6)
        << "on its way the arrow is turned, not squeezed";
    // The cosine is -1 at the half turn and 1 when upright; a value strictly between shows the
    // turn is under way.
    EXPECT_GT(turning.m[0][0], -0.999) << turning.m[0][0];
    EXPECT_LT(turning.m[0][0], 0.999) << turning.m[0][0];
    driver_.advance(0.2);
    EXPECT_EQ(footer().arrowImage()->presentationTransform(), gfx::Transform3D{});
    EXPECT_EQ(screen_->triggers, 0);

    pullTo(80);
    EXPECT_EQ(footer().state(), EGOPullRefreshState::Pulling);
    driver_.lift();
    EXPECT_EQ(screen_->triggers, 1);
    EXPECT_EQ(footer().state(), EGOPullRefreshState::Loading);
    EXPECT_TRUE(driver_.findByText("加载中..."));
    EXPECT_TRUE(footer().activityView()->isAnimating());
    EXPECT_TRUE(footer().arrowImage()->isHidden());
    EXPECT_EQ(table().contentInset(), (gfx::EdgeInsets{0, 0, 65, 0}));

    driver_.advance(3);
    // The bottom inset of 65 moves the resting place of the list, so the spring settles 65 points
    // past end_ rather than at it.
    EXPECT_NEAR(overshoot(), 65, 0.5) << "the footer stays in sight while the page loads";
    EXPECT_EQ(table().contentInset().bottom, 65);
    // An overshoot of 10 must not shrink the inset to 10; it stays at the full 65 until loading
    // ends.
    table().setContentOffset({0, end_ + 10});
    EXPECT_EQ(table().contentInset().bottom, 65) << "every scroll while loading keeps the inset";

    screen_->loading = false;
    screen_->rows = 30;
    table().reloadData();
    // Clearing the flag and reloading belong to the screen; this call tells the footer, which must
    // drop the inset, stop the spinner and show the arrow again.
    footer().egoRefreshScrollViewDataSourceDidFinishedLoading(table());
    EXPECT_EQ(table().contentInset(), gfx::EdgeInsets{});
    EXPECT_EQ(footer().state(), EGOPullRefreshState::Normal);
    EXPECT_FALSE(footer().activityView()->isAnimating());
    EXPECT_FALSE(footer().arrowImage()->isHidden());
    EXPECT_EQ(footer().statusLabel()->text(), "上拉加载更多...");
}

TEST_F(EGORefreshTableHeaderViewTest, ReleasingPastTheEndWhileLoadingChangesNothing) {
    // Set before the pull, so the flag alone holds the footer back: 90 points would otherwise be
    // enough to load. With no inset added, the list returns to end_ itself.
    screen_->loading = true;
    pullAndHold(90);
    EXPECT_EQ(footer().state(), EGOPullRefreshState::Normal);
    driver_.lift();
    EXPECT_EQ(screen_->triggers, 0);
    EXPECT_EQ(footer().state(), EGOPullRefreshState::Normal);
    EXPECT_EQ(table().contentInset(), gfx::EdgeInsets{});
    driver_.advance(3);
    EXPECT_NEAR(overshoot(), 0, 0.5) << "the list springs back to its end";
}

TEST_F(EGORefreshTableHeaderViewTest, OnlyAReleaseMoreThan65PointsPastTheEndLoads) {
    struct Case {
        double overshoot;
        bool loads;
    };
    // The limit is exclusive: 65 does not load and 65.01 does.
    const Case cases[] = {{0, false}, {64.9, false}, {65, false}, {65.01, true}, {120, true}};
    for (const auto& c : cases) {
        // A loading case leaves the state, inset, flag and counter changed. Without this reset the
        // 120 case would find loading still true from the 65.01 case and not trigger.
        footer().setState(EGOPullRefreshState::Normal);
        table().setContentInset({});
        screen_->loading = false;
        screen_->triggers = 0;
        table().setContentOffset({0, end_ + c.overshoot});
        // Calling the handler directly keeps the offsets exact, which a simulated finger could not
        // promise near 65.
        footer().egoRefreshScrollViewDidEndDragging(table());
        EXPECT_EQ(screen_->triggers, c.loads ? 1 : 0) << c.overshoot;
        EXPECT_EQ(footer().state(), c.loads ? EGOPullRefreshState::Loading : EGOPullRefreshState::Normal)
            << c.overshoot;
    }
}

TEST_F(EGORefreshTableHeaderViewTest, ADelegateThatDoesNotAnswerIsLoadingCountsAsNotLoading) {
    screen_->answersLoading = false;
    // Would block the load if it were reported; the missing answer must win over it.
    screen_->loading = true;
    pullAndHold(80);
    EXPECT_EQ(footer().state(), EGOPullRefreshState::Pulling);
    driver_.lift();
    EXPECT_EQ(screen_->triggers, 1);
}

TEST_F(EGORefreshTableHeaderViewTest, TheLastUpdateLineStaysEmptyWhateverDateTheDelegateAnswers) {
    auto& defaults = fnd::Defaults::standard();
    footer().refreshLastUpdatedDate();
    EXPECT_FALSE(defaults.hasKey(EGORefreshTableHeaderView::kLastRefreshKey)) << "no date, nothing stored";

    screen_->lastUpdated = 1766016000.0;
    // The refresh method is not called again here; passing through Loading back to Normal is
    // enough to store the key, which was absent before.
    footer().setState(EGOPullRefreshState::Loading);
    footer().setState(EGOPullRefreshState::Normal);
    EXPECT_EQ(footer().lastUpdatedLabel()->text(), "");
    EXPECT_EQ(defaults.stringForKey(EGORefreshTableHeaderView::kLastRefreshKey),
              std::optional<std::string>(""));
}

TEST_F(EGORefreshTableHeaderViewTest, AFooterWhoseScreenIsGoneLoadsNothingAndDoesNotCrash) {
    auto footer = ui::make<EGORefreshTableHeaderView>(gfx::Rect{0, 0, 320, 70});
    {
        // The screen dies at the end of this block, and the footer must not keep it alive, so its
        // delegate is empty afterwards.
        auto screen = std::make_shared<ListScreen>();
        footer->setDelegate(screen);
    }
    EXPECT_FALSE(footer->delegate());
    table().setContentOffset({0, end_ + 80});
    // This footer is not installed in the table, so the handler is called by hand. With 80 points
    // of overshoot and nobody to answer, it counts as not loading and still enters Loading, until
    // the finish call brings it back.
    footer->egoRefreshScrollViewDidEndDragging(table());
    EXPECT_EQ(footer->state(), EGOPullRefreshState::Loading);
    footer->egoRefreshScrollViewDataSourceDidFinishedLoading(table());
    EXPECT_EQ(footer->state(), EGOPullRefreshState::Normal);
}

}  // namespace
