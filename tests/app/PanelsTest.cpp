/*
 * Launches the whole application, pushes a plain base-class screen on the selected tab's stack and
 * checks the short-lived panels it can raise, then a toast object that is put on the window
 * itself. Most panels are looked up by an integer tag among the direct children of the screen's
 * view. The cases step the clock with advance(), so each timing check depends on the sum of the
 * steps before it. Where a case calls twice, half a second apart, it shows that removal is counted
 * from the first call.
 */
#include "app/AppDelegate.h"
#include "frame/BCTabBarController.h"
#include "frame/BaseViewControllerViewController.h"
#include "tests/app/AppTestBase.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"
#include "util/UICustomAlert.h"

namespace {

// The main screen with a plain screen of the base class pushed on the home stack.
class PanelsTest : public AppTestBase {
protected:
    void SetUp() override {
        // Both settings have to be stored before launch(): with a user id no join request is
        // needed, and with "NO" no guide stands in front of the main screen.
        defaults().setString("userid", "1");
        defaults().setString("six_lead", "NO");
        launch();
        // The start-up cases find the main screen after 0.9 + 0.2 + 2.0 = 3.1 s, so 3.2 s is just
        // enough for the shell to exist.
        advance(3.2);
        auto shell = AppDelegate::currentAppdelegate()->tabbarController();
        ASSERT_TRUE(shell);
        nav_ = std::dynamic_pointer_cast<ui::NavigationController>(shell->selectedViewController());
        ASSERT_TRUE(nav_);
        screen_ = ui::make<BaseViewControllerViewController>();
        // Pushed without animation, so the on-screen check below needs no further advance().
        nav_->pushViewControllerAnimated(screen_, false);
        ASSERT_TRUE(driver().isOnScreen(*screen_->view()));
    }
    std::vector<std::shared_ptr<ui::View>> subviewsTagged(int tag) {
        std::vector<std::shared_ptr<ui::View>> found;
        // Looks at direct children only, in subview order. The result holds the views strongly, so
        // a test can still ask a panel for its alpha or frame later.
        for (const auto& v : screen_->view()->subviews())
            if (v->tag() == tag) found.push_back(v);
        return found;
    }
    std::shared_ptr<ui::NavigationController> nav_;
    std::shared_ptr<BaseViewControllerViewController> screen_;
};

TEST_F(PanelsTest, WheelIsOneAndSitsLowerWithoutTheBar) {
    // Hiding with no wheel up is allowed and leaves nothing behind.
    screen_->hideFireWheel();
    EXPECT_TRUE(subviewsTagged(BaseViewControllerViewController::kFireWheelTag).empty());
    screen_->showFireWheel();
    // A second show must not stack another wheel: the count stays at one, and the single hide
    // below clears it.
    screen_->showFireWheel();
    auto wheels = subviewsTagged(124716);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(wheels[0]->frame(), gfx::Rect(110, 140, 145, 40));
    // Last among the subviews means in front of its siblings.
    EXPECT_EQ(screen_->view()->subviews().back(), wheels[0]);
    EXPECT_TRUE(driver().findByText("加载中..."));
    auto spinner = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(
        driver().findByClassName("ActivityIndicatorView"));
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    screen_->hideFireWheel();
    EXPECT_TRUE(subviewsTagged(124716).empty());
    EXPECT_FALSE(driver().findByText("加载中..."));

    // With the navigation bar hidden the same panel sits 50 points lower, at y 190 instead of 140;
    // its x and size stay.
    nav_->setNavigationBarHiddenAnimated(true, false);
    screen_->showFireWheel();
    wheels = subviewsTagged(124716);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(wheels[0]->frame(), gfx::Rect(110, 190, 145, 40));
}

TEST_F(PanelsTest, SecondErrorPanelReplacesTheFirstAndGoesWithTheFirstCallsFade) {
    screen_->alert("第一条");
    ASSERT_EQ(subviewsTagged(159785).size(), 1u);
    EXPECT_EQ(subviewsTagged(159785)[0]->frame(), gfx::Rect(79, 115, 161, 161));
    EXPECT_TRUE(driver().findByText("第一条"));
    advance(0.5);
    screen_->alert("第二条");
    auto panels = subviewsTagged(159785);
    ASSERT_EQ(panels.size(), 1u);
    // The old text goes at once, without waiting for its fade, while the count stays at one: the
    // panel is replaced, not joined by another.
    EXPECT_FALSE(driver().findByText("第一条"));
    EXPECT_TRUE(driver().findByText("第二条"));
    advance(0.6);  // 1.1 s after the first call: the second panel is fading
    ASSERT_EQ(subviewsTagged(159785).size(), 1u);
    // The presentation alpha is the value on display in mid-animation. panels[0] is the second
    // panel, only 0.6 s old here, so the fade follows the first call's schedule.
    EXPECT_LT(panels[0]->presentationAlpha(), 1.0);
    advance(0.3);  // 1.4 s
    EXPECT_EQ(subviewsTagged(159785).size(), 1u);
    // Removal falls between 1.4 and 1.55 s after the first call, when the second panel is about
    // one second old.
    advance(0.15);  // 1.55 s
    EXPECT_TRUE(subviewsTagged(159785).empty());
    EXPECT_FALSE(driver().findByText("第二条"));
    // Whatever the second call left pending has time to run here and must find nothing to upset.
    advance(2);
    EXPECT_TRUE(subviewsTagged(159785).empty());
}

TEST_F(PanelsTest, MessagePanelGoesOneSecondAfterTheFirstCallWithoutFade) {
    screen_->recommentAndSuggestalert("已发送");
    auto panels = subviewsTagged(159786);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]->frame(), gfx::Rect(110, 140, 145, 40));
    EXPECT_TRUE(driver().findByText("已发送"));
    advance(0.5);
    screen_->recommentAndSuggestalert("再次发送");
    ASSERT_EQ(subviewsTagged(159786).size(), 1u);
    EXPECT_TRUE(driver().findByText("再次发送"));
    // 0.95 s after the first call the panel is still there at full alpha, which rules out a fade
    // before the removal.
    advance(0.45);
    ASSERT_EQ(subviewsTagged(159786).size(), 1u);
    EXPECT_EQ(subviewsTagged(159786)[0]->alpha(), 1.0);
    // 1.05 s after the first call, but only 0.55 s after the second.
    advance(0.1);
    EXPECT_TRUE(subviewsTagged(159786).empty());
}

TEST_F(PanelsTest, SystemAlertHasTheTitleAndOneButton) {
    screen_->alert1("网络不给力");
    auto alerts = driver().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    // The caller passes only the message; the title and the button come from alert1 itself.
    EXPECT_EQ(alerts[0].title, "温馨提示");
    EXPECT_EQ(alerts[0].message, "网络不给力");
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"确定"});
    EXPECT_TRUE(driver().pressAlertButton("确定"));
    EXPECT_TRUE(driver().alerts().empty());
}

TEST_F(PanelsTest, ToastIsReplacedAtOnceAndGoesOneSecondAfterTheFirstCall) {
    auto window = AppDelegate::currentAppdelegate()->window();
    // A weak pointer watches the toast's lifetime without prolonging it; a strong one would make
    // the expiry check at the end meaningless.
    std::weak_ptr<UICustomAlert> weak;
    std::shared_ptr<ui::ImageView> first, second;
    {
        auto toast = ui::make<UICustomAlert>();
        weak = toast;
        toast->setTextInView("已加入书架", window);
        first = toast->alertView();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->superview().get(), window.get());
        EXPECT_EQ(first->frame().y(), 160);
        // Checks the centre instead of the left edge: the toast is centred on x 160, the middle of
        // the 320-point screen, whatever its width.
        EXPECT_DOUBLE_EQ(first->frame().x() + first->frame().width() / 2, 160);
        EXPECT_TRUE(driver().findByText("已加入书架"));
    }
    // Nobody holds the alert object now; its pending removal keeps it.
    ASSERT_FALSE(weak.expired());
    advance(0.5);
    // The same object is used again, so it has to swap its image view: the first one leaves the
    // window during this call.
    weak.lock()->setTextInView("", window);
    second = weak.lock()->alertView();
    EXPECT_FALSE(first->superview());
    EXPECT_EQ(second->superview().get(), window.get());
    EXPECT_EQ(second->frame().size, (gfx::Size{20, 30}));
    // At 1.05 s the first call's removal has run and taken the second view with it.
    advance(0.55);
    EXPECT_FALSE(second->superview());
    // At 1.55 s the second call's one-second wait is over too, so nothing pending holds the object
    // any more.
    advance(0.5);
    EXPECT_TRUE(weak.expired());
}

}  // namespace
