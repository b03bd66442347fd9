/*
 * Runs a banner-type cover flow against simulated time and touches, checking when its page changes
 * and when it has a timer. Typically a test makes a BannerOwner with an interval, hands it to
 * makeBanner, moves time with advance and reads the page from the carousel. The banner gets only
 * weakAs references to its owner, so the test itself must hold the owner while the banner is in
 * use. Being in the shown window is what gives a banner its timer.
 */
#include "app/AppDelegate.h"
#include "tests/app/AppTestBase.h"
#include "ui/Window.h"
#include "util/YKCoverFlow.h"

namespace {

// A banner owner: four pages of the screen's width and a chosen interval.
class BannerOwner : public fnd::Object, public YKCoverFlowDataSource, public YKCoverFlowDelegate {
public:
    // An empty optional plays an owner that gives no interval at all; zero and negative values are
    // passed on unchanged.
    explicit BannerOwner(std::optional<int> interval) : interval_(interval) {}
    std::optional<int> numberOfItemsInCoverFlow(YKCoverFlow&) override { return 4; }
    std::optional<int> timeIntervalOfBanner(YKCoverFlow&) override { return interval_; }
    std::shared_ptr<ui::View> coverFlowViewForItemAtIndex(YKCoverFlow&, int) override {
        return ui::make<ui::View>(gfx::Rect(0, 0, 320, 120));
    }
    // Indices are appended, so a test sees how often the delegate was told as well as which page
    // it was told of.
    void coverFlowDidSelectItemAtIndex(YKCoverFlow&, int index) override { selected.push_back(index); }
    std::vector<int> selected;

private:
    std::optional<int> interval_;
};

class BannerTest : public AppTestBase {
protected:
    void SetUp() override {
        window_ = ui::make<ui::Window>(gfx::Rect(0, 0, 320, 480));
        window_->makeKeyAndVisible();
    }
    std::shared_ptr<YKCoverFlow> makeBanner(const std::shared_ptr<BannerOwner>& owner, bool wrap = true) {
        // The banner covers y from 100 to 220 in the window, so touches meant for it must fall in
        // that strip.
        auto banner = ui::make<YKCoverFlow>(gfx::Rect(0, 100, 320, 120), YKCoverFlowType::Banner, wrap,
                                            owner->weakAs<YKCoverFlowDelegate>(),
                                            owner->weakAs<YKCoverFlowDataSource>(), 0);
        window_->addSubview(banner);
        return banner;
    }
    int page(const YKCoverFlow& banner) { return banner.carousel()->currentItemIndex(); }
    std::shared_ptr<ui::Window> window_;
};

TEST_F(BannerTest, AdvancesByTheIntervalAndByTenSecondsAfterADrag) {
    auto owner = std::make_shared<BannerOwner>(4);
    auto banner = makeBanner(owner);
    ASSERT_TRUE(banner->timer());
    EXPECT_EQ(banner->timer()->interval(), 4);
    // Checks on both sides of a tick: none has come at 3.9 s, the one due at 4 s has come by 4.5
    // s, and the one due at 8 s by 8.5 s.
    advance(3.9);
    EXPECT_EQ(page(*banner), 0);
    advance(0.6);
    EXPECT_EQ(page(*banner), 1);
    advance(4);
    EXPECT_EQ(page(*banner), 2);

    // Dragging 200 points to the right across a page 320 wide goes back one page, from 2 to 1.
    driver().drag({60, 160}, {260, 160}, 0.4);
    advance(0.5);
    EXPECT_EQ(page(*banner), 1);
    ASSERT_TRUE(banner->timer());
    EXPECT_EQ(banner->timer()->interval(), 10);
    // Only 9.5 s have passed since the drag, short of the 10 s interval; the next 1.5 s make 11
    // and bring one step.
    advance(9);
    EXPECT_EQ(page(*banner), 1);
    advance(1.5);
    EXPECT_EQ(page(*banner), 2);
}

TEST_F(BannerTest, WrapsFromTheLastPageToTheFirst) {
    auto owner = std::make_shared<BannerOwner>(2);
    auto banner = makeBanner(owner);
    // Ticks at 2, 4 and 6 s lead to page 3, the last of four; the tick at 8 s wraps to 0.
    advance(6.5);
    EXPECT_EQ(page(*banner), 3);
    advance(2);
    EXPECT_EQ(page(*banner), 0);
}

TEST_F(BannerTest, NoTimerForAnIntervalOfZeroOrLessOrNoAnswer) {
    for (std::optional<int> interval :
         {std::optional<int>(0), std::optional<int>(-3), std::optional<int>()}) {
        auto owner = std::make_shared<BannerOwner>(interval);
        auto banner = makeBanner(owner);
        EXPECT_FALSE(banner->timer());
        advance(30);
        EXPECT_EQ(page(*banner), 0);
        // The window would otherwise keep this round's banner beneath the next one.
        banner->removeFromSuperview();
    }
}

TEST_F(BannerTest, TimerStopsWhenTheBannerLeavesItsWindowAndResumesWhenItReturns) {
    auto owner = std::make_shared<BannerOwner>(4);
    auto banner = makeBanner(owner);
    auto holder = ui::make<ui::View>(gfx::Rect(0, 0, 320, 480));
    window_->addSubview(holder);
    banner->removeFromSuperview();
    EXPECT_FALSE(banner->timer());
    advance(20);
    EXPECT_EQ(page(*banner), 0);
    // Back on screen (a popped screen shows the home page again): it advances again.
    holder->addSubview(banner);
    ASSERT_TRUE(banner->timer());
    advance(4.5);
    EXPECT_EQ(page(*banner), 1);
    // The banner stays inside its holder here; losing the window through a parent must stop the
    // timer too.
    holder->removeFromSuperview();
    EXPECT_FALSE(banner->timer());
}

TEST_F(BannerTest, ReleasedBannerIsNotKeptAliveByItsTimer) {
    auto owner = std::make_shared<BannerOwner>(4);
    std::weak_ptr<YKCoverFlow> weak;
    {
        auto banner = makeBanner(owner);
        weak = banner;
        // This drops the window's reference, leaving the local one as the last that the test knows
        // of.
        banner->removeFromSuperview();
    }
    EXPECT_TRUE(weak.expired());
    advance(10);

    // Released while still in the window's tree, through its owner view going away.
    auto holder = ui::make<ui::View>(gfx::Rect(0, 0, 320, 480));
    {
        auto banner = ui::make<YKCoverFlow>(gfx::Rect(0, 0, 320, 120), YKCoverFlowType::Banner, true,
                                            owner->weakAs<YKCoverFlowDelegate>(),
                                            owner->weakAs<YKCoverFlowDataSource>(), 0);
        holder->addSubview(banner);
        weak = banner;
    }
    holder.reset();
    EXPECT_TRUE(weak.expired());
    advance(10);
}

TEST_F(BannerTest, TapOnAPageTellsTheDelegate) {
    auto owner = std::make_shared<BannerOwner>(4);
    auto banner = makeBanner(owner);
    driver().tap({160, 160});
    EXPECT_EQ(owner->selected, std::vector<int>{0});
}

}  // namespace
