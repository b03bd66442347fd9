// The device stand-ins reach the app delegate through the application, as pushes and notifications do.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "device/LocalNotifications.h"
#include "device/Push.h"
#include "foundation/Clock.h"
#include "host/Headless.h"
#include "tests/support/TempHome.h"
#include "ui/Application.h"
#include "ui/ApplicationDelegate.h"

namespace {

// Keeps what the application passes on, in order of arrival, so that tests can check both the
// count and the sequence.
struct Recorder : ui::ApplicationDelegate {
    std::vector<fnd::PlistValue> remote, local;
    std::vector<std::string> tokens;
    void applicationDidReceiveRemoteNotification(ui::Application&, const fnd::PlistValue& info) override {
        remote.push_back(info);
    }
    void applicationDidReceiveLocalNotification(ui::Application&, const fnd::PlistValue& n) override {
        local.push_back(n);
    }
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(ui::Application&,
                                                                     const std::string& t) override {
        tokens.push_back(t);
    }
};

// The home is declared before the headless host, so it is in place when the host starts and goes
// only after the host has ended. The delegate and the scheduled notifications belong to shared
// objects that outlive a test, so TearDown clears both.
class ServicesTest : public ::testing::Test {
protected:
    folia::test::TempHome home;
    host::Headless headless;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    void SetUp() override { ui::Application::shared().setDelegate(recorder); }
    void TearDown() override {
        ui::Application::shared().setDelegate(nullptr);
        dev::LocalNotifications::shared().cancelAllLocalNotifications();
    }
};

TEST_F(ServicesTest, RegistrationGivesTheSameTokenForTheLifeOfTheHome) {
    auto& app = ui::Application::shared();
    app.registerForRemoteNotificationTypes(ui::RemoteNotificationType::Badge |
                                           ui::RemoteNotificationType::Alert);
    app.registerForRemoteNotificationTypes(ui::RemoteNotificationType::Badge);
    headless.driver().advance(0.1);
    // A repeated registration is answered again, with the token given before, so two calls leave
    // two equal entries.
    ASSERT_EQ(recorder->tokens.size(), 2u);
    EXPECT_EQ(recorder->tokens[0].size(), 64u);
    EXPECT_EQ(recorder->tokens[0], recorder->tokens[1]);
}

TEST_F(ServicesTest, PushesFromTheDriverAndFromAnotherProcessReachTheDelegate) {
    EXPECT_TRUE(headless.driver().push(R"({"aps":{"badge":3}})"));
    // A payload has to be a dictionary: the array is refused and the delegate hears nothing of it,
    // which the count of one below confirms.
    EXPECT_FALSE(headless.driver().push("[1,2]"));
    ASSERT_EQ(recorder->remote.size(), 1u);
    EXPECT_EQ(*recorder->remote[0].find("aps")->find("badge")->integer(), 3);

    // Listening starts before the fork, so that the child finds an instance to send to.
    ASSERT_TRUE(dev::Push::shared().startListening());
    pid_t child = fork();
    // The child leaves through _exit, which skips the exit handlers and the buffered output it
    // inherited from the test process. Its exit status carries the result of the send.
    if (child == 0) _exit(dev::Push::sendToRunningInstance(R"({"aps":{"badge":5}})") ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child's success only says that the payload was sent. The delegate hears it once this
    // process serves its loop, hence the wait for a second entry.
    EXPECT_TRUE(headless.driver().waitFor([&] { return recorder->remote.size() == 2; }, 5));
    dev::Push::shared().stopListening();
    ASSERT_EQ(recorder->remote.size(), 2u);
    EXPECT_EQ(*recorder->remote[1].find("aps")->find("badge")->integer(), 5);
    // With the listener stopped no instance answers, and the sender is told so.
    EXPECT_FALSE(dev::Push::sendToRunningInstance("{}"));
}

TEST_F(ServicesTest, LocalNotificationsFireOnTheClockAndCanBeCancelled) {
    auto& center = dev::LocalNotifications::shared();
    double now = fnd::Clock::current().wallNow();
    // The one due later is scheduled first, so the order of arrival shows that the due time
    // decides and not the order of scheduling.
    dev::LocalNotification a{now + 60, "绑定成功", "", 0, fnd::PlistValue::dict()};
    dev::LocalNotification b{now + 30, "找回密码", "", 0, fnd::PlistValue::dict()};
    dev::LocalNotification c{now + 90, "取消的", "", 0, fnd::PlistValue::dict()};
    center.scheduleLocalNotification(a);
    center.scheduleLocalNotification(b);
    center.scheduleLocalNotification(c);
    center.cancelLocalNotification(c);
    EXPECT_EQ(center.scheduledLocalNotifications().size(), 2u);

    // The clock stops at 29, 31 and 131 seconds: just short of the one due at 30, then past it but
    // before 60, then past 60 and also past 90, where the cancelled one must stay silent.
    headless.driver().advance(29);
    EXPECT_TRUE(recorder->local.empty());
    headless.driver().advance(2);
    ASSERT_EQ(recorder->local.size(), 1u);
    EXPECT_EQ(*recorder->local[0].find("alertBody")->string(), "找回密码");
    headless.driver().advance(100);
    ASSERT_EQ(recorder->local.size(), 2u);
    EXPECT_EQ(*recorder->local[1].find("alertBody")->string(), "绑定成功");
    EXPECT_TRUE(center.scheduledLocalNotifications().empty());
}

}  // namespace
