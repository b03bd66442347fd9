/*
 * Checks the two background polls of the app delegate, password recovery and phone binding,
 * against a fixture server. A test sets the server's reply, starts a run, then steps the clock to
 * just before and exactly onto each due time while counting the requests that arrived. The answer
 * decides whether a run asks again, gives up or ends with a text, which becomes a local
 * notification and later an alert. The outcome is read from the run's counter, the stored
 * settings, the pending notifications and the open alerts.
 */
#include "app/AppDelegate.h"
#include "device/LocalNotifications.h"
#include "service/ServiceBase.h"
#include "tests/app/AppTestBase.h"
#include "tests/support/Spin.h"
#include "ui/AlertView.h"
#include "ui/Application.h"

namespace {

using folia::test::FixtureReply;
using folia::test::FixtureRequest;

// startReceivePwd asks the first path. startReceiveBind asks kBindPath in the test that stores an
// email and kRegisterPath in those that store none.
constexpr const char* kPwdPath = "/appapi/qxuser/qxuser_app_send.php";
constexpr const char* kRegisterPath = "/appapi/qxuser/qxuser_app_new_send.php";
constexpr const char* kBindPath = "/appapi/qxuser/qxuser_mobile_bd_server.php";

// The attributes go into the XML as given, so callers must quote and escape them themselves.
FixtureReply item(const std::string& attributes) {
    return FixtureReply{200,
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><Item " + attributes + "/></root>"};
}

// The "ask again later" answer for both polls: a run that gets it goes on until its fourth
// request.
FixtureReply pending() {
    return item(R"(send_action="30" send_content="")");
}

// Returns the first field of that name. The marker for a missing field keeps it distinct from one
// sent with an empty value.
std::string field(const FixtureRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.formFields)
        if (key == name) return value;
    return "<absent>";
}

class NotifyPollTest : public AppTestBase {
protected:
    // Every test starts with the main screen time already passed and no notification pending, so
    // pendingBodies shows only what the test's own run scheduled.
    NotifyPollTest() {
        defaults().setString("userid", "1234");
        defaults().setString("six_lead", "NO");
        launch();
        advance(3.5);
        dev::LocalNotifications::shared().cancelAllLocalNotifications();
    }
    // Open alerts and pending notifications outlive the test otherwise.
    ~NotifyPollTest() override {
        ui::AlertView::dismissAll();
        dev::LocalNotifications::shared().cancelAllLocalNotifications();
    }

    std::shared_ptr<AppDelegate> app() { return AppDelegate::currentAppdelegate(); }

    // Returns copies of all requests to the path since the server began recording, so counts in a
    // test are running totals.
    std::vector<FixtureRequest> polls(const std::string& path) {
        std::vector<FixtureRequest> found;
        for (const auto& r : server_.requests())
            if (r.path == path) found.push_back(r);
        return found;
    }
    // Moves the clock and, when a poll goes out, waits for its answer to be handled.
    size_t advanceAndCount(double seconds, const std::string& path) {
        // The count is taken before the clock moves; taken afterwards, a request that arrived
        // during advance would look old and the wait below would run to its limit.
        const size_t before = polls(path).size();
        advance(seconds);
        // Stops early when a new request is seen and gives up after 0.5 s, which is the normal
        // course when no poll is due. The further 0.2 s let the app handle the answer and set its
        // next timer before the caller moves the clock again.
        folia::test::spinUntil([&] { return polls(path).size() > before; }, 0.5);
        folia::test::spinFor(0.2);
        return polls(path).size();
    }
    // Other screens may have alerts open, so the title and the text must both match.
    bool alertSaying(const std::string& message) {
        for (const auto& alert : driver().alerts())
            if (alert.title == "提示" && alert.message == message) return true;
        return false;
    }
    // A notification that has fired is no longer listed, so this must be read within five seconds
    // of clock time after the answer.
    std::vector<std::string> pendingBodies() {
        std::vector<std::string> bodies;
        for (const auto& n : dev::LocalNotifications::shared().scheduledLocalNotifications())
            bodies.push_back(n.alertBody);
        return bodies;
    }
};

TEST_F(NotifyPollTest, RecoveryPollAsksFourTimesOnPendingAnswersThenStopsSilently) {
    server_.setReply(kPwdPath, pending());
    app()->startReceivePwd();
    EXPECT_EQ(advanceAndCount(4.9, kPwdPath), 0u);
    // At about 5, 15, 25 and 35 s.
    EXPECT_EQ(advanceAndCount(0.1, kPwdPath), 1u);
    // For n = 2 the clock stands at 14.9 s with one request, then at 15 s with two; the last round
    // ends at 35 s with four.
    for (size_t n = 2; n <= 4; ++n) {
        EXPECT_EQ(advanceAndCount(9.9, kPwdPath), n - 1);
        EXPECT_EQ(advanceAndCount(0.1, kPwdPath), n);
    }
    // A counter back at 0 marks the run as over; the minute that follows proves that no timer is
    // left.
    EXPECT_EQ(app()->receviePwdMsgCount(), 0);
    EXPECT_EQ(advanceAndCount(60, kPwdPath), 4u);
    EXPECT_TRUE(pendingBodies().empty());

    // This has to be a copy: polls returns a temporary vector, and a reference to its element
    // would dangle after this line.
    const FixtureRequest first = polls(kPwdPath)[0];
    EXPECT_EQ(first.method, "POST");
    ASSERT_GE(first.formFields.size(), 4u);
    EXPECT_EQ(first.formFields[0].first, "key");
    EXPECT_EQ(first.formFields[1].first, "timestamp");
    EXPECT_EQ(field(first, "mobile"), ServiceBase::deviceIdentifier());
    EXPECT_EQ(field(first, "type"), "2");
}

TEST_F(NotifyPollTest, RecoveryAnswerIsShownAsALocalNotification) {
    server_.setReply(kPwdPath, pending());
    app()->startReceivePwd();
    ASSERT_EQ(advanceAndCount(5, kPwdPath), 1u);
    // A second start while polling changes nothing.
    app()->startReceivePwd();
    // The reply changes between the polls at 5 and 15 s, so the second request is the first to get
    // a text, and that ends the run.
    server_.setReply(kPwdPath, item(R"(send_action="20" send_content="新密码已发送")"));
    EXPECT_EQ(advanceAndCount(10, kPwdPath), 2u);
    EXPECT_EQ(app()->receviePwdMsgCount(), 0);
    EXPECT_EQ(pendingBodies(), std::vector<std::string>{"新密码已发送"});
    EXPECT_EQ(advanceAndCount(30, kPwdPath), 2u);

    // A new run starts from the beginning.
    app()->startReceivePwd();
    EXPECT_EQ(advanceAndCount(5, kPwdPath), 3u);
}

TEST_F(NotifyPollTest, RecoveryPollRetriesFailuresFiveSecondsApartFourTimes) {
    server_.setReply(kPwdPath, FixtureReply{.drop = true});
    app()->startReceivePwd();
    EXPECT_EQ(advanceAndCount(5, kPwdPath), 1u);
    // Lost connections are retried at 10, 15 and 20 s, twice as fast as pending answers, but the
    // limit of four requests is the same.
    for (size_t n = 2; n <= 4; ++n) {
        EXPECT_EQ(advanceAndCount(4.9, kPwdPath), n - 1);
        EXPECT_EQ(advanceAndCount(0.1, kPwdPath), n);
    }
    EXPECT_EQ(app()->receviePwdMsgCount(), 0);
    EXPECT_EQ(advanceAndCount(30, kPwdPath), 4u);
}

TEST_F(NotifyPollTest, RecoveryAnswerWithoutContentEndsTheRun) {
    // The send_content attribute is absent altogether, unlike in pending(), and the run ends
    // although the action is the same 30.
    server_.setReply(kPwdPath, item(R"(send_action="30")"));
    app()->startReceivePwd();
    EXPECT_EQ(advanceAndCount(5, kPwdPath), 1u);
    EXPECT_EQ(app()->receviePwdMsgCount(), 0);
    EXPECT_EQ(advanceAndCount(30, kPwdPath), 1u);
    EXPECT_TRUE(pendingBodies().empty());
}

TEST_F(NotifyPollTest, BindingPollAsksFourTimesThirtySecondsApartThenGivesUp) {
    server_.setReply(kRegisterPath, pending());
    app()->startReceiveBind();
    EXPECT_EQ(defaults().stringForKey("receiveState"), "doing");
    EXPECT_EQ(advanceAndCount(9.9, kRegisterPath), 0u);
    // At about 10, 40, 70 and 100 s.
    EXPECT_EQ(advanceAndCount(0.1, kRegisterPath), 1u);
    // The state must stay "doing" through 39.9, 69.9 and 99.9 s; only the fourth answer, at 100 s,
    // turns it into a failure.
    for (size_t n = 2; n <= 4; ++n) {
        EXPECT_EQ(advanceAndCount(29.9, kRegisterPath), n - 1);
        EXPECT_EQ(defaults().stringForKey("receiveState"), "doing");
        EXPECT_EQ(advanceAndCount(0.1, kRegisterPath), n);
    }
    // The spelling "faild" is the stored value itself, so it must match exactly wherever the state
    // is compared.
    EXPECT_EQ(defaults().stringForKey("receiveState"), "faild");
    EXPECT_EQ(app()->receviePhoneCount(), 0);
    EXPECT_EQ(advanceAndCount(100, kRegisterPath), 4u);
    EXPECT_TRUE(polls(kBindPath).empty());

    const FixtureRequest first = polls(kRegisterPath)[0];
    ASSERT_EQ(first.formFields.size(), 3u);
    EXPECT_EQ(first.formFields[0].first, "key");
    EXPECT_EQ(first.formFields[1].first, "timestamp");
    EXPECT_EQ(field(first, "userid"), "1234");
}

TEST_F(NotifyPollTest, ConfirmedBindingStoresTheNumberAndTellsTheUser) {
    // The stored email sends this run to kBindPath; the check further down confirms that
    // kRegisterPath is left alone.
    defaults().setString("email", "reader@example.com");
    server_.setReply(kBindPath, item(R"(send_action="10" send_content="绑定成功" mobile="13800138000")"));
    app()->startReceiveBind();
    EXPECT_EQ(advanceAndCount(10, kBindPath), 1u);
    EXPECT_EQ(defaults().stringForKey("mobile"), "13800138000");
    // A run that gets a text removes its state, while one that gives up leaves "faild" behind.
    EXPECT_FALSE(defaults().hasKey("receiveState"));
    EXPECT_EQ(app()->receviePhoneCount(), 0);
    EXPECT_TRUE(polls(kRegisterPath).empty());

    // The text becomes an alert five seconds after the answer, so the clock stops just short of
    // that and then on it.
    advance(4.9);
    EXPECT_FALSE(alertSaying("绑定成功"));
    advance(0.1);
    EXPECT_TRUE(alertSaying("绑定成功"));
}

TEST_F(NotifyPollTest, OtherBindingAnswerShowsTheTextButKeepsTheNumber) {
    defaults().setString("mobile", "13900000000");
    server_.setReply(kRegisterPath,
                     item(R"(send_action="20" send_content="号码已被占用" mobile="13800138000")"));
    app()->startReceiveBind();
    EXPECT_EQ(advanceAndCount(10, kRegisterPath), 1u);
    // Action 20 brings a number too, but only the action 10 of a confirmed binding replaces the
    // stored one.
    EXPECT_EQ(defaults().stringForKey("mobile"), "13900000000");
    EXPECT_FALSE(defaults().hasKey("receiveState"));
    EXPECT_EQ(pendingBodies(), std::vector<std::string>{"号码已被占用"});
}

TEST_F(NotifyPollTest, StartingABindingRunWhileOneIsUnderWayChangesNothing) {
    server_.setReply(kRegisterPath, pending());
    app()->startReceiveBind();
    ASSERT_EQ(advanceAndCount(10, kRegisterPath), 1u);
    // A value the app does not write itself: had the second start begun anew, it would have put
    // "doing" over it.
    defaults().setString("receiveState", "marked");
    app()->startReceiveBind();
    EXPECT_EQ(defaults().stringForKey("receiveState"), "marked");
    EXPECT_EQ(advanceAndCount(29.9, kRegisterPath), 1u);
    EXPECT_EQ(advanceAndCount(0.1, kRegisterPath), 2u);
}

TEST_F(NotifyPollTest, BindingFailuresEndTheRunAtTheSecondAndMarkItGivenUp) {
    server_.setReply(kRegisterPath, FixtureReply{.drop = true});
    app()->startReceiveBind();
    EXPECT_EQ(advanceAndCount(10, kRegisterPath), 1u);
    // After a lost connection the binding poll keeps its 30 s spacing, so the second request is
    // due at 40 s. That second failure ends the run, where pending answers are allowed four
    // requests.
    EXPECT_EQ(advanceAndCount(29.9, kRegisterPath), 1u);
    EXPECT_EQ(advanceAndCount(0.1, kRegisterPath), 2u);
    EXPECT_EQ(app()->receviePhoneCount(), 0);
    EXPECT_EQ(defaults().stringForKey("receiveState"), "faild");
    EXPECT_EQ(advanceAndCount(60, kRegisterPath), 2u);
}

TEST_F(NotifyPollTest, BindingReplyWithoutAnAnswerMarksTheRunFailed) {
    // The reply arrives and is well-formed XML but holds no Item; that fails the run at once, with
    // no retry.
    server_.setReply(kRegisterPath, FixtureReply{200, "<root/>"});
    app()->startReceiveBind();
    EXPECT_EQ(advanceAndCount(10, kRegisterPath), 1u);
    EXPECT_EQ(defaults().stringForKey("receiveState"), "faild");
    EXPECT_EQ(app()->receviePhoneCount(), 0);
    EXPECT_EQ(advanceAndCount(60, kRegisterPath), 1u);
}

}  // namespace
