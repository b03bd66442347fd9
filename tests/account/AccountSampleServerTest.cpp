// The app's account calls against the sample server: the demo account logs in, the profile is read and
// edited, the password changed, a phone bound once its SMS is in the outbox, an e-mail bound, feedback
// received and the version told; the server finds nothing wrong with any request. The app itself,
// launched against the sample server, shows the server's refusal of a wrong password.
#include <gtest/gtest.h>

#include <fstream>

#include "SampleServer.h"
#include "UserState.h"
#include "account/BindEmailService.h"
#include "account/GetActiveCodeService.h"
#include "account/JoinService.h"
#include "account/LoginService.h"
#include "account/LoginViewController.h"
#include "account/ModifyService.h"
#include "account/MyZoneService.h"
#include "account/PwdModifyService.h"
#include "account/ReceivePhoneBindService.h"
#include "account/SuggestService.h"
#include "account/VerService.h"
#include "codec/Escape.h"
#include "foundation/Defaults.h"
#include "foundation/Paths.h"
#include "service/HostList.h"
#include "service/OperatorConfig.h"
#include "tests/account/AccountOnScreen.h"
#include "tests/service/ServiceProbe.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/Spin.h"

namespace folia::test {
namespace {

// Runs the account services, and then the launched app, against a sample server that each fixture
// starts in its own constructor. The port the server returns goes into the operator configuration,
// so services made afterwards reach it. The service tests share one recording delegate and send
// their calls one at a time through run(), which waits for a call to end before its results are
// read. The order of calls matters, because the server keeps the account between them: an edited
// name or a new password shows in later replies. The outbox file is how a test hands the server an
// SMS.
class AccountSampleServerTest : public ::testing::Test {
protected:
    AccountSampleServerTest() : server(sample::SampleOperator{}, options()) {
        server.log().setSink([](const std::string&) {});
        const int port = server.start(0);
        useOperatorPlist(server.op().configPlist(port));
    }
    // Evaluated for the server's constructor, so a file left under the same name is gone before
    // the server exists and an old SMS cannot count as a new one. The process id in the name keeps
    // test programs that run side by side out of each other's outbox.
    static sample::ServerOptions options() {
        sample::ServerOptions o;
        o.outboxFile =
            (std::filesystem::temp_directory_path() / ("folia-outbox-" + std::to_string(::getpid())))
                .string();
        std::filesystem::remove(o.outboxFile);
        return o;
    }
    ~AccountSampleServerTest() override { std::filesystem::remove(server_outbox()); }
    // Builds the same path as options(). The two must stay equal, or the SMS a test writes would
    // land in a file the server was not told about.
    std::string server_outbox() const {
        return (std::filesystem::temp_directory_path() / ("folia-outbox-" + std::to_string(::getpid())))
            .string();
    }

    // Services made here report to the same delegate, so a second call must not start while one is
    // under way: the events of either could end the wait for the other.
    template <class S>
    std::shared_ptr<S> make() {
        auto service = std::make_shared<S>();
        service->setDelegate(delegate);
        return service;
    }
    // The events are cleared first, since the ending of an earlier call would satisfy the wait at
    // once. True means that the last event starts with "finished", not that the server agreed: a
    // login with a wrong password returns true and is told apart by its status "101". A wait that
    // runs out returns false before back() is reached.
    bool run(const std::function<void()>& call) {
        delegate->events.clear();
        call();
        if (!spinUntil([&] { return delegate->ended(); })) return false;
        return delegate->events.back().rfind("finished", 0) == 0;
    }
    fnd::Defaults& defaults() { return fnd::Defaults::standard(); }

    ServiceTestEnv env;
    sample::SampleServer server;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(AccountSampleServerTest, TheDemoAccountLogsInAndItsProfileIsEditedAndItsPasswordChanged) {
    auto login = make<LoginService>();
    ASSERT_TRUE(run([&] { login->loginByAccountAndPwdAndTypeFromFunc("13800138000", "654321", "1", "t"); }));
    EXPECT_EQ(login->status(), "101") << "a wrong password";
    ASSERT_TRUE(run([&] { login->loginByAccountAndPwdAndTypeFromFunc("13800138000", "123456", "1", "t"); }));
    EXPECT_EQ(login->status(), "100");
    EXPECT_EQ(login->userid(), "8000001");
    EXPECT_EQ(login->mobile(), "13800138000");
    const std::string session = login->session().value_or("");

    auto zone = make<MyZoneService>();
    ASSERT_TRUE(run([&] { zone->getMyZoneInfoAndSessionFromFunc("8000001", session, "t"); }));
    EXPECT_EQ(zone->uid(), "8000001");
    EXPECT_EQ(zone->phone(), "13800138000");
    EXPECT_EQ(zone->nickname(), "墨叶书友");

    auto edit = make<ModifyService>();
    // The gender is left out of the edit, and the profile read afterwards gives "1" for it. The
    // birthday goes out as 19950102 and comes back as 1995-01-02.
    ASSERT_TRUE(run([&] {
        edit->getDataOfIdNickGenderBirthdayFromFunc("8000001", std::string("新名字"), std::nullopt,
                                                    std::string("19950102"), "t");
    }));
    EXPECT_EQ(edit->backMessage(), "修改成功");
    ASSERT_TRUE(run([&] { zone->getMyZoneInfoAndSessionFromFunc("8000001", session, "t"); }));
    EXPECT_EQ(zone->nickname(), "新名字");
    EXPECT_EQ(zone->birthday(), "1995-01-02");
    EXPECT_EQ(zone->gender(), "1");

    auto change = make<PwdModifyService>();
    // The refused change comes first, so the accepted one after it, which still gives "123456" as
    // the old password, also shows that the refusal changed nothing.
    ASSERT_TRUE(run([&] { change->pwdModifyUserFromOldToNewFromFunc("8000001", "wrong", "abcdef", "t"); }));
    EXPECT_EQ(change->message(), "原密码错误");
    ASSERT_TRUE(run([&] { change->pwdModifyUserFromOldToNewFromFunc("8000001", "123456", "abcdef", "t"); }));
    EXPECT_EQ(change->message(), "密码修改成功");
    ASSERT_TRUE(run([&] { login->loginByAccountAndPwdAndTypeFromFunc("13800138000", "abcdef", "1", "t"); }));
    EXPECT_EQ(login->status(), "100");
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(server.log().allProblems().empty()) << server.log().allProblems().front();
}

TEST_F(AccountSampleServerTest, AGuestBindsAPhoneOnceTheSmsIsInTheOutboxAndThenAnEmail) {
    auto join = make<JoinService>();
    ASSERT_TRUE(run([&] { join->applyJoinFromFunc("t"); }));
    // The guest's id is read from the defaults, where the join leaves it. The calls below and the
    // SMS text are built on it, so an empty one ends the test here.
    const std::string userid = defaults().stringForKey("userid").value_or("");
    ASSERT_FALSE(userid.empty());

    auto code = make<GetActiveCodeService>();
    ASSERT_TRUE(run([&] { code->getActiveCodeFromFunc(userid, "t"); }));
    ASSERT_TRUE(code->act_code());
    auto poll = make<ReceivePhoneBindService>();
    // This poll finishes normally although nothing has arrived: "30" is an answer, not a failed
    // call, so run() returns true.
    ASSERT_TRUE(run([&] { poll->receivePhoneBindMsgAndTypeFromFunc(userid, "register", "t"); }));
    EXPECT_EQ(poll->send_action(), "30") << "no SMS yet";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next poll. The body is the word, the user id, a dot and the code, so id 555
    // with code 4711 would give MYKHDZC555.4711.
    std::ofstream(server_outbox()) << "To: " << *code->mobile() << "\nBody: MYKHDZC" << userid << "."
                                   << *code->act_code() << "\n\n";
    ASSERT_TRUE(run([&] { poll->receivePhoneBindMsgAndTypeFromFunc(userid, "register", "t"); }));
    EXPECT_EQ(poll->send_action(), "10");
    ASSERT_TRUE(poll->mobile());
    EXPECT_FALSE(poll->mobile()->empty());

    auto bind = make<BindEmailService>();
    ASSERT_TRUE(
        run([&] { bind->bindEmailAndPwdAndUseridFromFunc("me@example.com", std::nullopt, userid, "t"); }));
    EXPECT_EQ(bind->code(), "100");
    EXPECT_EQ(bind->email(), "me@example.com");
    auto login = make<LoginService>();
    ASSERT_TRUE(run([&] { login->loginByAccountAndPwdAndTypeFromFunc("me@example.com", "x", "2", "t"); }));
    EXPECT_EQ(login->status(), "101") << "bound without a password: no e-mail login";
    EXPECT_TRUE(server.log().allProblems().empty()) << testing::PrintToString(server.log().allProblems());
}

TEST_F(AccountSampleServerTest, FeedbackIsReceivedWholeAndTheVersionIsTold) {
    defaults().setString("userid", "8000001");
    auto suggest = make<SuggestService>();
    // The text holds &, =, + and a space, which have a meaning of their own in form data, and a
    // Chinese character. The caller escapes it as GB18030 before handing it over.
    ASSERT_TRUE(run([&] { suggest->getDataContact(*codec::escapeQueryValueGB18030("中&=+ 好"), ""); }));
    EXPECT_EQ(suggest->result(), "1");
    auto ver = make<VerService>();
    ASSERT_TRUE(run([&] { ver->getVer(); }));
    EXPECT_EQ(ver->serverVersion(), 130313);
    ASSERT_TRUE(ver->url());
    EXPECT_EQ(ver->url()->rfind("http://", 0), 0u);
    EXPECT_TRUE(server.log().allProblems().empty()) << server.log().allProblems().front();
}

// The whole app on the headless host with the sample server as every operator host, on the user-centre
// tab of a guest the server made at the first start.
class AccountScreensOnTheSampleServerTest : public accounttest::AccountOnScreen {
protected:
    // The server listens and the operator configuration names its port before SetUp() launches the
    // app, whose first request already needs both.
    AccountScreensOnTheSampleServerTest() {
        server.log().setSink([](const std::string&) {});
        useOperatorPlist(server.op().configPlist(server.start(0)));
    }
    void SetUp() override {
        // With no account stored, the app asks for a guest while it starts. The tests compare
        // against that guest, so they must not begin until its id is in the defaults.
        start(false);
        ASSERT_TRUE(driver().waitFor([&] { return defaults().stringForKey("userid").has_value(); }));
    }
    // Waits for an alert to open.
    bool waitForAlert() {
        // Each check advances the app a little first, so the reply can be handled and the alert
        // can open while the test waits.
        return driver().waitFor([&] {
            advance(0.05);
            return !driver().alerts().empty();
        });
    }

    sample::SampleServer server;
};

TEST_F(AccountScreensOnTheSampleServerTest, AWrongPasswordShowsTheServersRefusalAndKeepsTheGuest) {
    const auto guest = defaults().stringForKey("userid");
    const auto session = defaults().stringForKey("session");
    // Drags up by 200 points to bring the lower menu rows into view, then lets the scrolling come
    // to rest before the tap.
    driver().drag({160, 350}, {160, 150}, 0.5);
    advance(1.5);
    tapText("登录其它帐号");
    ASSERT_EQ(topClass(), "LoginViewController");
    auto login = std::dynamic_pointer_cast<LoginViewController>(nav->topViewController());
    ASSERT_TRUE(login);
    fill(login->userNameTF(), sample::UserState::kDemoPhone);
    fill(login->passWordTF(), "654321");
    // The short settle is enough because the reply is waited for through its alert, not through a
    // screen change.
    tapText("登  录", 0.1);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), "提示");
    EXPECT_EQ(alertMessage(), "用户名或密码错误");
    // Both sides are optionals, so a value removed by the refusal would fail here just as a
    // replaced one would.
    EXPECT_EQ(defaults().stringForKey("userid"), guest);
    EXPECT_EQ(defaults().stringForKey("session"), session);
    ASSERT_TRUE(driver().pressAlertButton("确定"));
    advance(0.6);
    EXPECT_EQ(topClass(), "UserCenterViewController") << "the refusal's alert pops the login screen";
    EXPECT_TRUE(server.log().allProblems().empty()) << server.log().allProblems().front();
}

}  // namespace
}  // namespace folia::test
