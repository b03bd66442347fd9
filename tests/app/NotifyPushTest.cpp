/*
 * Checks how the app takes device tokens, remote pushes and local notifications. Tokens and pushes
 * enter through the application object or the test driver, and their effects are read from the
 * stored settings, the icon badge, the tab bar and the open alerts. Notifications scheduled by the
 * delegate's push fire when the clock is advanced by five seconds. Tests that look at the tab bar
 * must call launchToMainScreen first, since a plain launch has no tab bar controller yet.
 */
#include "app/AppDelegate.h"
#include "device/LocalNotifications.h"
#include "device/Push.h"
#include "foundation/Clock.h"
#include "foundation/ScopedLogSink.h"
#include "frame/BCTabBar.h"
#include "frame/BCTabBarController.h"
#include "tests/app/AppTestBase.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "util/UIView+addbadge.h"

namespace {

class NotifyPushTest : public AppTestBase {
protected:
    // Open alerts outlive the test otherwise.
    ~NotifyPushTest() override {
        ui::AlertView::dismissAll();
        dev::LocalNotifications::shared().cancelAllLocalNotifications();
    }

    std::shared_ptr<AppDelegate> app() { return AppDelegate::currentAppdelegate(); }
    ui::Application& application() { return ui::Application::shared(); }

    // A stored account and a seen guide: the main screen is up 3.5 s after launch.
    void launchToMainScreen() {
        defaults().setString("userid", "1234");
        defaults().setString("six_lead", "NO");
        launch();
        advance(3.5);
        ASSERT_TRUE(app()->tabbarController());
    }
    // Alerts still open from other screens may be listed too: look for ours.
    std::vector<host::AlertInfo> alertsSaying(const std::string& message) {
        // Returns every match rather than a yes or no, so a test can also catch the same text
        // being shown twice.
        std::vector<host::AlertInfo> found;
        for (const auto& alert : driver().alerts())
            if (alert.message == message) found.push_back(alert);
        return found;
    }
    // Reads the third tab, the one a push selects; it needs the main screen, as the controller is
    // used without a check.
    long long shelfTabBadge() { return badgeNum(*app()->tabbarController()->tabBar()->tabs()[2]); }
};

TEST_F(NotifyPushTest, TokenIsStoredAsItsDigitsWithoutBracketsOrBlanks) {
    launch();
    // An empty token must not create the setting, so this comes before any real one is stored.
    application().registerDeviceToken("");
    EXPECT_FALSE(defaults().hasKey("token"));
    application().registerDeviceToken("<0a1b2c3d 4e5f6789>");
    EXPECT_EQ(defaults().stringForKey("token"), "0a1b2c3d4e5f6789");
    // The platform hands its token as plain digits.
    application().registerDeviceToken("ffee0011");
    EXPECT_EQ(defaults().stringForKey("token"), "ffee0011");
}

TEST_F(NotifyPushTest, MainScreenRegistersAndStoresTheInstallsToken) {
    launchToMainScreen();
    EXPECT_EQ(defaults().stringForKey("token"), dev::Push::shared().deviceToken());
    EXPECT_EQ(defaults().stringForKey("token")->size(), 64u);
}

TEST_F(NotifyPushTest, FailedRegistrationIsOnlyLogged) {
    launch();
    std::vector<std::string> lines;
    // The sink fills lines through a reference, so lines is declared first and outlives it.
    fnd::ScopedLogSink sink([&](fnd::LogLevel, std::string_view line) { lines.emplace_back(line); });
    application().failToRegisterForRemoteNotifications("no service");
    ASSERT_EQ(lines.size(), 1u);
    // Searched for rather than compared whole, so text around the message in the log line does not
    // matter.
    EXPECT_NE(lines[0].find("=====Error: no service"), std::string::npos);
    EXPECT_FALSE(defaults().hasKey("token"));
}

TEST_F(NotifyPushTest, PushWhileRunningBadgesAndSelectsTheShelf) {
    launchToMainScreen();
    ASSERT_EQ(app()->tabbarController()->selectedIndex(), 0u);
    // The one number 7 must reach three places: the icon, the shelf tab and the stored count.
    ASSERT_TRUE(driver().push(R"({"aps":{"badge":7,"alert":"new chapters"}})"));
    EXPECT_EQ(application().applicationIconBadgeNumber(), 7);
    EXPECT_EQ(app()->chose(), 2);
    EXPECT_EQ(app()->tabbarController()->selectedIndex(), 2u);
    EXPECT_EQ(shelfTabBadge(), 7);
    EXPECT_EQ(defaults().integerForKey("updater_number"), 7);
}

TEST_F(NotifyPushTest, PushWithoutBadgeClearsTheCount) {
    launchToMainScreen();
    // Sets up a count of 4, and thereby selects the shelf, so that the next push has something to
    // clear.
    ASSERT_TRUE(driver().push(R"({"aps":{"badge":4}})"));
    ASSERT_TRUE(defaults().hasKey("updater_number"));
    // Leaves the shelf; otherwise the selection check below would hold even if the second push
    // selected nothing.
    app()->tabbarController()->setSelectedIndex(1);
    ASSERT_TRUE(driver().push(R"({"aps":{"alert":"hello"}})"));
    EXPECT_EQ(application().applicationIconBadgeNumber(), 0);
    EXPECT_EQ(shelfTabBadge(), 0);
    EXPECT_EQ(app()->tabbarController()->selectedIndex(), 2u);
    EXPECT_FALSE(defaults().hasKey("updater_number"));
}

TEST_F(NotifyPushTest, PushBeforeTheMainScreenChangesOnlyBadgeHintAndCount) {
    launch();
    ASSERT_FALSE(app()->tabbarController());
    // The badge comes as a string here and must still give the icon the number 3. With no tab bar
    // to switch, the choice of tab 2 is only recorded in chose().
    ASSERT_TRUE(driver().push(R"({"aps":{"badge":"3"}})"));
    EXPECT_EQ(application().applicationIconBadgeNumber(), 3);
    EXPECT_EQ(app()->chose(), 2);
    EXPECT_EQ(defaults().stringForKey("updater_number"), "3");
}

TEST_F(NotifyPushTest, LocalNotificationFiresFiveSecondsLaterAndIsShownAsAnAlert) {
    launch();
    auto& notifications = dev::LocalNotifications::shared();
    notifications.cancelAllLocalNotifications();
    // Read before the push; no clock time passes between the two, so the fire date can be expected
    // at exactly five seconds later.
    const double now = fnd::Clock::current().wallNow();
    app()->push("手机绑定成功");
    auto scheduled = notifications.scheduledLocalNotifications();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_DOUBLE_EQ(scheduled[0].fireDate, now + 5.0);
    EXPECT_EQ(scheduled[0].alertBody, "手机绑定成功");
    // Asserted first because the next line dereferences the result. This entry is what marks the
    // notification's kind.
    ASSERT_TRUE(scheduled[0].userInfo.find("key"));
    EXPECT_EQ(*scheduled[0].userInfo.find("key")->string(), "name");

    advance(4.9);
    EXPECT_TRUE(alertsSaying("手机绑定成功").empty());
    advance(0.1);
    auto alerts = alertsSaying("手机绑定成功");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "提示");
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{"确定"});
    // The icon badge goes down by one, below 0 too.
    EXPECT_EQ(application().applicationIconBadgeNumber(), -1);
    // Counted relative to what is open, since alerts from other screens may be among them.
    const size_t open = driver().alerts().size();
    EXPECT_TRUE(driver().pressAlertButton("确定"));
    EXPECT_EQ(driver().alerts().size(), open - 1);
}

TEST_F(NotifyPushTest, ReceivedLocalNotificationCancelsTheFirstPendingOneOfItsKind) {
    launch();
    auto& notifications = dev::LocalNotifications::shared();
    notifications.cancelAllLocalNotifications();
    dev::LocalNotification other;
    other.fireDate = fnd::Clock::current().wallNow() + 60;
    other.alertBody = "other";
    // A different value under "key" puts this one in another kind than those made by push, so it
    // must survive although it was scheduled first.
    other.userInfo = fnd::PlistValue::Dict{{"key", "other"}};
    notifications.scheduleLocalNotification(other);
    app()->push("first");
    // With this second in between, "first" is due at 5 s and the other two at 6 s.
    advance(1);
    app()->push("second");
    app()->push("third");
    // A known start value makes the single step down, from 5 to 4, visible.
    application().setApplicationIconBadgeNumber(5);

    // At 5 s only "first" fires. Handling it passes over "other", cancels "second" as the first
    // pending one of the same kind and leaves "third", which is not due for another second.
    advance(4);
    EXPECT_EQ(alertsSaying("first").size(), 1u);
    EXPECT_EQ(application().applicationIconBadgeNumber(), 4);
    auto left = notifications.scheduledLocalNotifications();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].alertBody, "other");
    EXPECT_EQ(left[1].alertBody, "third");
    notifications.cancelAllLocalNotifications();
}

}  // namespace
