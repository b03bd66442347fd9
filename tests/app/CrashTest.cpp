#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>

#include "app/AppDelegate.h"
#include "device/Crash.h"
#include "foundation/RunLoop.h"
#include "frame/BCTabBarController.h"
#include "frame/ScreenRegistry.h"
#include "frame/UncaughtExceptionHandler.h"
#include "service/HostList.h"
#include "service/OperatorConfig.h"
#include "service/SingletonState.h"
#include "tests/app/AppTestBase.h"
#include "tests/support/Spin.h"
#include "ui/AlertView.h"
#include "ui/Application.h"

namespace {

// The crash logs the app sent, in order.
std::vector<folia::test::FixtureRequest> crashLogsOf(const folia::test::FixtureServer& server) {
    std::vector<folia::test::FixtureRequest> logs;
    for (const auto& r : server.requests())
        if (r.path == "/reader/crash_info_log.php") logs.push_back(r);
    return logs;
}

// The breadcrumb a crash log carries; "(none)" when it carries none.
std::string breadcrumbOf(const folia::test::FixtureRequest& log) {
    for (const auto& [k, v] : log.queryFields)
        if (k == "error_class") return v;
    return "(none)";
}

// The main screen up; the exit hook records instead of ending the test program.
class CrashTest : public AppTestBase {
protected:
    void SetUp() override {
        UncaughtExceptionHandler::setExitHook(
            [this](const std::string& reason) { exits_.push_back(reason); });
        defaults().setString("userid", "1");
        defaults().setString("six_lead", "NO");
        launch();
        advance(3.2);
        ASSERT_TRUE(AppDelegate::currentAppdelegate()->tabbarController());
        server_.clearRequests();
    }
    void TearDown() override { UncaughtExceptionHandler::setExitHook(nullptr); }

    std::vector<folia::test::FixtureRequest> crashLogs() const { return crashLogsOf(server_); }

    // What the user does while a crash dialog turns the loop: once ready() holds (or after five real
    // seconds, failing the test), note the open dialogs and press the button on the newest.
    void whenDialogShown(std::function<bool()> ready, std::string button) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        auto step = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> weak = step;
        *step = [this, weak, ready = std::move(ready), button = std::move(button), deadline] {
            bool timedOut = std::chrono::steady_clock::now() > deadline;
            if (!ready() && !timedOut) {
                fnd::RunLoop::main().post([step = weak.lock()] { (*step)(); });
                return;
            }
            EXPECT_FALSE(timedOut) << "the dialog's condition never held";
            seen_ = driver().alerts();
            EXPECT_TRUE(driver().pressAlertButton(button));
        };
        fnd::RunLoop::main().post([step] { (*step)(); });
    }
    // A delayed call that marks the breadcrumb, arranges the user's answer and throws.
    void crashIn(
        double seconds, const std::string& breadcrumb, const std::string& button,
        std::function<bool()> ready = [] { return true; }) {
        fnd::RunLoop::main().after(seconds, [=, this] {
            SingletonState::sharedStateInstance().setError_class(breadcrumb);
            whenDialogShown(ready, button);
            throw std::runtime_error("boom at " + breadcrumb);
        });
    }

    std::vector<std::string> exits_;
    std::vector<host::AlertInfo> seen_;
};

TEST_F(CrashTest, ThrowingCallbackShowsTheDialogAndSendsTheLogWithTheBreadcrumb) {
    crashIn(0.5, "TurnPageViewController", "继续", [this] { return !crashLogs().empty(); });
    bool after = false;
    fnd::RunLoop::main().after(1.0, [&] { after = true; });
    advance(0.6);

    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].title, "抱歉，程序遇阻");
    EXPECT_EQ(seen_[0].message,
              "你可以尝试继续，但是程序可能会意外退出；\n\n错误信息如下:\nboom at TurnPageViewController");
    EXPECT_EQ(seen_[0].buttons, (std::vector<std::string>{"退出", "继续"}));
    auto logs = crashLogs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].method, "POST");
    EXPECT_EQ(breadcrumbOf(logs[0]), "TurnPageViewController") << logs[0].query;
    EXPECT_EQ(logs[0].formFields, (folia::test::Fields{{"error_info", "boom at TurnPageViewController"}}));

    // "继续": the dialog closes and the program goes on with its timers and touches.
    EXPECT_TRUE(driver().alerts().empty());
    EXPECT_TRUE(exits_.empty());
    advance(0.5);
    EXPECT_TRUE(after);
    auto shell = AppDelegate::currentAppdelegate()->tabbarController();
    driver().tap({200, 455});
    EXPECT_EQ(shell->selectedIndex(), 2u);
}

TEST_F(CrashTest, QuitEndsThroughTheExitHookWithTheReason) {
    crashIn(0.1, "MarkViewController", "退出");
    advance(0.2);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(exits_, std::vector<std::string>{"boom at MarkViewController"});
    EXPECT_TRUE(driver().alerts().empty());
}

TEST_F(CrashTest, QuitWithoutAnExitHookEndsTheProcessAsTheExceptionWould) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            UncaughtExceptionHandler::setExitHook(nullptr);
            crashIn(0.1, "MarkViewController", "退出");
            advance(0.2);
        },
        "boom at MarkViewController");
}

TEST_F(CrashTest, CrashWhileTheDialogIsOpenGetsADialogOfItsOwn) {
    // The first dialog's loop runs work that crashes again; the second dialog opens on top, and each
    // answers for itself.
    std::vector<size_t> openWhenAnswered;
    fnd::RunLoop::main().after(0.1, [&, this] {
        SingletonState::sharedStateInstance().setError_class("First");
        fnd::RunLoop::main().post([&, this] {
            fnd::RunLoop::main().after(0, [&, this] {
                whenDialogShown(
                    [&] {
                        openWhenAnswered.push_back(driver().alerts().size());
                        return true;
                    },
                    "继续");
                throw std::runtime_error("second");
            });
            whenDialogShown(
                [&] {
                    size_t open = driver().alerts().size();
                    openWhenAnswered.push_back(open);
                    bool secondSeen = std::count(openWhenAnswered.begin(), openWhenAnswered.end(), 2u) > 0;
                    return secondSeen && open == 1;
                },
                "退出");
        });
        throw std::runtime_error("first");
    });
    advance(0.2);
    EXPECT_EQ(exits_, std::vector<std::string>{"first"});
    EXPECT_TRUE(driver().alerts().empty());
    ASSERT_GE(openWhenAnswered.size(), 2u);
    EXPECT_EQ(openWhenAnswered.front(), 1u);
    EXPECT_EQ(openWhenAnswered.back(), 1u);
    EXPECT_NE(std::find(openWhenAnswered.begin(), openWhenAnswered.end(), 2u), openWhenAnswered.end());
    folia::test::spinUntil([&] { return crashLogs().size() >= 2; }, 2);
    EXPECT_EQ(crashLogs().size(), 2u);
}

TEST_F(CrashTest, PastTheTenthCrashNoDialogAndTheProgramEnds) {
    for (int i = 0; i < UncaughtExceptionHandler::kMaxCrashEvents; ++i) {
        seen_.clear();
        crashIn(0.1, "Screen", "继续");
        advance(0.2);
        ASSERT_EQ(seen_.size(), 1u) << i;
    }
    EXPECT_TRUE(exits_.empty());
    fnd::RunLoop::main().after(0.1, [] { throw std::runtime_error("eleventh"); });
    advance(0.2);
    EXPECT_TRUE(driver().alerts().empty());
    EXPECT_EQ(exits_, std::vector<std::string>{"eleventh"});
}

// The crash-log endpoint answers as the operator's server does.
const folia::test::FixtureReply kLogTaken{
    200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><result>ok</result></root>\n"};

class CrashSignalRecordTest : public AppTestBase {
protected:
    CrashSignalRecordTest() { server_.setReply("/reader/crash_info_log.php", kLogTaken); }

    std::vector<folia::test::FixtureRequest> logs() const { return crashLogsOf(server_); }

    // The app ends and starts again on the same home: the screens and the host go, the settings and
    // the files stay.
    void restart() {
        ScreenRegistry::reset();
        ui::Application::shared().reset();
        ScreenRegistry::reset();
        headless_.reset();
        headless_.emplace();
        launch();
    }
    // Every host of the configuration, and of the host list the app keeps, at that port of loopback.
    static void useHostsAt(int port) {
        auto config = OperatorConfig::current();
        const std::string host = "127.0.0.1:" + std::to_string(port);
        const std::string group = host + "_" + host + "_" + host + "_" + host;
        config.hostGroups = {group, group, group};
        config.platformHost = host;
        config.partnerHost = host;
        OperatorConfig::use(config);
        HostList::saveDefault();
    }
};

// A loopback port bound and never listened on: a connection to it is refused, as with no network.
class DeadPort {
public:
    DeadPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~DeadPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    DeadPort(const DeadPort&) = delete;
    DeadPort& operator=(const DeadPort&) = delete;
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

TEST_F(CrashSignalRecordTest, RecordOfTheLastRunIsSentAtLaunchAndOnlyOnce) {
    {
        std::ofstream record(dev::Crash::signalRecordPath());
        record << "Signal 11 was raised.";
    }
    defaults().setString("userid", "1");
    defaults().setString("six_lead", "NO");
    launch();
    ASSERT_TRUE(folia::test::spinUntil([&] { return !logs().empty(); }));
    EXPECT_EQ(logs()[0].formFields, (folia::test::Fields{{"error_info", "Signal 11 was raised."}}));
    EXPECT_TRUE(
        folia::test::spinUntil([] { return !std::filesystem::exists(dev::Crash::signalRecordPath()); }));
    EXPECT_TRUE(driver().alerts().empty());
    advance(3.2);
    EXPECT_TRUE(AppDelegate::currentAppdelegate()->tabbarController());
    driver().advance(0);
    EXPECT_EQ(logs().size(), 1u);
}

// A run ends by a segmentation fault on the reading screen; the next start sends the signal's text with
// the breadcrumb of that moment, not the one the new run has.
TEST_F(CrashSignalRecordTest, AFatalSignalOfTheLastRunIsSentWithItsBreadcrumb) {
    // The crashed run: its handlers as a launch installs them and its breadcrumb, then the fault in a
    // child of its own, which does nothing else (a forked child of a process with threads may not take
    // a lock or allocate).
    installCrashHandlers();
    SingletonState::sharedStateInstance().setError_class("TurnPageViewController");
    const pid_t child = fork();
    if (child == 0) {
        raise(SIGSEGV);
        _exit(0);
    }
    SingletonState::sharedStateInstance().setError_class("MarkViewController");
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGSEGV);

    defaults().setString("userid", "1");
    defaults().setString("six_lead", "NO");
    launch();
    ASSERT_TRUE(folia::test::spinUntil([&] { return !logs().empty(); }));
    const auto log = logs()[0];
    EXPECT_EQ(log.method, "POST");
    EXPECT_EQ(log.formFields, (folia::test::Fields{{"error_info", "Signal 11 was raised."}}));
    EXPECT_EQ(breadcrumbOf(log), "TurnPageViewController") << log.query;
    EXPECT_TRUE(
        folia::test::spinUntil([] { return !std::filesystem::exists(dev::Crash::signalRecordPath()); }));
}

// A fatal signal ended a run; the starts after it meet no network, then a connection lost before the
// reply, then an error page, then the server. The record is sent at each start that can reach the server,
// with that run's reason and breadcrumb, until one gets through; from then on it is gone and sent no more.
TEST_F(CrashSignalRecordTest, TheRecordStaysUntilItsLogIsTakenAndIsThenSentNoMore) {
    {
        std::ofstream record(dev::Crash::signalRecordPath());
        record << "Signal 11 was raised.\nTurnPageViewController";
    }
    defaults().setString("userid", "1");
    defaults().setString("six_lead", "NO");
    DeadPort noNetwork;
    ASSERT_NE(noNetwork.port(), 0);
    const struct {
        const char* start;
        bool network;
        folia::test::FixtureReply logReply;
        size_t logsReceived;  // by the server, all starts so far
        bool recordKept;
    } starts[] = {
        {"no network", false, kLogTaken, 0, true},
        {"connection lost", true, {.drop = true}, 1, true},
        {"error page",
         true,
         {.status = 503, .body = "<html>busy</html>", .contentType = "text/html"},
         2,
         true},
        {"log taken", true, kLogTaken, 3, false},
        {"the start after", true, kLogTaken, 3, false},
    };
    bool first = true;
    for (const auto& s : starts) {
        SCOPED_TRACE(s.start);
        useHostsAt(s.network ? server_.port() : noNetwork.port());
        server_.setReply("/reader/crash_info_log.php", s.logReply);
        if (first)
            launch();
        else
            restart();
        first = false;
        advance(3.2);
        driver().advance(0);
        ASSERT_TRUE(AppDelegate::currentAppdelegate()->tabbarController());
        const auto sent = logs();
        ASSERT_EQ(sent.size(), s.logsReceived);
        EXPECT_EQ(std::filesystem::exists(dev::Crash::signalRecordPath()), s.recordKept);
        for (const auto& log : sent) {
            EXPECT_EQ(log.formFields, (folia::test::Fields{{"error_info", "Signal 11 was raised."}}));
            EXPECT_EQ(breadcrumbOf(log), "TurnPageViewController") << log.query;
        }
    }
}

// While the launch's log of a record waits for its reply, asking for the record's report again sends
// nothing more; once the reply has come the record is gone.
TEST_F(CrashSignalRecordTest, AReportAskedForAgainWhileTheFirstIsOnItsWaySendsNothing) {
    {
        std::ofstream record(dev::Crash::signalRecordPath());
        record << "Signal 6 was raised.\nMarkViewController";
    }
    folia::test::FixtureReply slow = kLogTaken;
    slow.delay = 2;
    server_.setReply("/reader/crash_info_log.php", slow);
    defaults().setString("userid", "1");
    defaults().setString("six_lead", "NO");
    launch();
    ASSERT_TRUE(folia::test::spinUntil([&] { return server_.heldCount() == 1; }));
    reportPendingSignalRecord();
    advance(3.2);
    driver().advance(0);
    EXPECT_EQ(logs().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dev::Crash::signalRecordPath()));
}

TEST_F(CrashSignalRecordTest, LaunchWithoutARecordSendsNoCrashLog) {
    defaults().setString("userid", "1");
    launch();
    advance(3.2);
    driver().advance(0);
    for (const auto& r : server_.requests()) EXPECT_NE(r.path, "/reader/crash_info_log.php");
}

}  // namespace
