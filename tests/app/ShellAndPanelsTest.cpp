#include "AppTestBase.h"
#include "app/AppDelegate.h"
#include "app/BCTabBarController.h"
#include "service/SingletonState.h"
#include "ui/NavigationController.h"
#include "util/BadgeView.h"
#include "util/UIView+addbadge.h"

namespace {

class ShellTest : public AppTestBase {
protected:
    void SetUp() override {
        defaults().setString("userid", "1");
        defaults().setString("six_lead", "NO");
        launch();
        advance(3.2);
        shell_ = AppDelegate::currentAppdelegate()->tabbarController();
        ASSERT_TRUE(shell_);
    }
    std::shared_ptr<ui::NavigationController> stack(unsigned i) {
        return std::dynamic_pointer_cast<ui::NavigationController>(shell_->viewControllers()[i]);
    }
    std::shared_ptr<BCTabBarController> shell_;
};

TEST_F(ShellTest, SelectingAnIndexPastTheStacksChangesNothing) {
    shell_->setSelectedIndex(4);
    EXPECT_EQ(shell_->selectedIndex(), 0u);
    shell_->setBadgeNumberWithIndex(5, 4);
    for (auto& tab : shell_->tabBar()->tabs()) EXPECT_FALSE(tab->viewWithTag(kBadgeViewTag));
}

TEST_F(ShellTest, RetapPopsToTheRoot) {
    for (unsigned i : {0u, 1u, 2u, 3u}) {
        driver().tap({80.0 * i + 40, 455});
        advance(0.5);
        stack(i)->pushViewController(ui::make<ui::ViewController>(), false);
        ASSERT_EQ(stack(i)->viewControllers().size(), 2u);
        SingletonState::sharedStateInstance().setError_class("DetailViewController");
        driver().tap({80.0 * i + 40, 455});
        advance(0.5);
        EXPECT_EQ(stack(i)->viewControllers().size(), 1u) << i;
        EXPECT_EQ(shell_->selectedIndex(), i);
    }
}

TEST_F(ShellTest, BadgeZeroHidesAndNumbersDrawAsTheTableSays) {
    auto& tab = *shell_->tabBar()->tabs()[2];
    shell_->setBadgeNumberWithIndex(7, 2);
    EXPECT_EQ(badgeView(tab)->frame(), gfx::Rect(35, 1, 100, 30));
    EXPECT_FALSE(badgeView(tab)->isHidden());
    shell_->setBadgeNumberWithIndex(0, 2);
    EXPECT_TRUE(badgeView(tab)->isHidden());
    auto seven = BadgeView::layoutForValue(7);
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven->background, gfx::Rect(15, 0, 22, 22));
    EXPECT_EQ(seven->digits.at(0).second.x(), 20.6);
    auto ten = BadgeView::layoutForValue(10);
    ASSERT_TRUE(ten);
    EXPECT_EQ(ten->background, gfx::Rect(10, 0, 28, 22));
    EXPECT_EQ(ten->digits.at(0), (std::pair<int, gfx::Rect>{1, {15, 3, 10, 14}}));
    EXPECT_EQ(ten->digits.at(1), (std::pair<int, gfx::Rect>{0, {22, 3, 10, 14}}));
    auto thousand = BadgeView::layoutForValue(1000);
    ASSERT_TRUE(thousand);
    EXPECT_EQ(thousand->digits.size(), 4u);
    auto big = BadgeView::layoutForValue(123456);
    ASSERT_TRUE(big);
    for (auto& d : big->digits) EXPECT_EQ(d.first, 9);
    EXPECT_FALSE(BadgeView::layoutForValue(-3));
}

TEST_F(ShellTest, HidingAnimatedPutsTheStripBelowTheBottom) {
    double H = shell_->tabBarView()->frame().height();
    shell_->setTabBarHiddenAnimated(true, true);
    advance(0.25);
    EXPECT_LT(shell_->tabBar()->presentationFrame().y(), H + 10);
    advance(0.3);
    EXPECT_EQ(shell_->tabBar()->presentationFrame().y(), H + 10);
    shell_->setTabBarHiddenAnimated(false, false);
    EXPECT_EQ(shell_->tabBar()->frame().y(), H - 50);
}

}  // namespace
