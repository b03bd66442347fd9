// What a headless run sees does not depend on how busy the machine is: each run starts from the
// screen state at launch, and the driver's waits serve the network until what is in flight has
// arrived or is waiting for its peer, so a reply the server sends at once arrives within the step it
// was asked in, and one held back on the clock arrives when the clock passes its delay.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Timer.h"
#include "host/Headless.h"
#include "net/HttpRequest.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "ui/KeyboardPanel.h"
#include "ui/Screen.h"
#include "ui/StatusBar.h"
#include "ui/TextField.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace {

using folia::test::FixtureReply;
using folia::test::FixtureServer;

TEST(HeadlessTest, TheStatusBarIsAsAtLaunchWhateverAnEarlierRunLeft) {
    {
        host::Headless earlier;
        ui::StatusBar::shared().setHidden(false);
    }
    host::Headless headless;
    EXPECT_TRUE(ui::StatusBar::shared().isHidden());
}

// What an earlier run left due on its clock (a delayed call, a timer, an animation's end) is not called in
// the next run when that run's clock, started again from zero, passes the same time, and what it held
// is let go.
TEST(HeadlessTest, WhatAnEarlierRunLeftDueDoesNotFireInTheNext) {
    std::vector<std::string> fired;
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    {
        host::Headless earlier;
        fnd::RunLoop::main().after(1.0, [&fired, held] { fired.push_back("delayed call"); });
        auto timer = fnd::Timer::scheduled(1.0, true, [&](fnd::Timer&) { fired.push_back("timer"); });
        auto view = ui::make<ui::View>(gfx::Rect(0, 0, 10, 10));
        ui::View::animateWithDuration(
            1.0, [view] { view->setAlpha(0); }, [&](bool) { fired.push_back("animation"); });
        earlier.driver().advance(0.5);
        held.reset();
    }
    EXPECT_TRUE(watch.expired()) << "the delayed call let go of what it held";
    host::Headless headless;
    headless.driver().advance(2);
    EXPECT_EQ(fired, std::vector<std::string>{});
    EXPECT_EQ(fnd::RunLoop::main().pendingTimers(), 0u);
}

// How an earlier run ended while its text field was typing: the field kept alive or let go, the
// keyboard up or still sliding.
struct LeftTyping {
    const char* name;
    bool keepField;
    double slideSeconds;
};

class HeadlessKeyboardTest : public ::testing::TestWithParam<LeftTyping> {};

TEST_P(HeadlessKeyboardTest, ARunStartsWithNothingTypingAndTheKeyboardComesUpAfreshForItsFirstField) {
    const auto& c = GetParam();
    std::shared_ptr<ui::TextField> kept;
    {
        host::Headless earlier;
        auto window = ui::make<ui::Window>(ui::Screen::main().bounds());
        window->makeKeyAndVisible();
        auto field = ui::make<ui::TextField>(gfx::Rect(20, 100, 280, 31));
        window->addSubview(field);
        ASSERT_TRUE(earlier.driver().tap(field));
        earlier.driver().advance(c.slideSeconds);
        ASSERT_TRUE(field->isFirstResponder());
        ASSERT_TRUE(ui::KeyboardPanel::isVisible());
        if (c.keepField) kept = field;
    }
    if (kept) {
        EXPECT_FALSE(kept->isFirstResponder()) << "the run that ends resigns its input";
    }

    host::Headless headless;
    EXPECT_FALSE(ui::Responder::currentFirstResponder());
    EXPECT_FALSE(ui::KeyboardPanel::isVisible());
    EXPECT_FALSE(ui::KeyboardPanel::shared()->superview()) << "the panel is in no window";

    std::vector<std::string> heard;
    auto observer = std::make_shared<int>(0);
    for (const char* name : {"UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification",
                             "UIKeyboardWillHideNotification", "UIKeyboardDidHideNotification"})
        fnd::NotificationCenter::defaultCenter().addObserver(
            observer, name, [&](const fnd::Notification& n) { heard.push_back(n.name); });
    auto window = ui::make<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    auto field = ui::make<ui::TextField>(gfx::Rect(20, 100, 280, 31));
    window->addSubview(field);
    ASSERT_TRUE(headless.driver().tap(field));
    headless.driver().advance(0.5);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(heard,
              (std::vector<std::string>{"UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification"}));
    EXPECT_EQ(ui::KeyboardPanel::shared()->frame(), ui::KeyboardPanel::shownFrame());
    EXPECT_EQ(ui::KeyboardPanel::shared()->superview(), window);
    fnd::NotificationCenter::defaultCenter().removeObserver(observer.get());
}

INSTANTIATE_TEST_SUITE_P(EarlierRuns, HeadlessKeyboardTest,
                         ::testing::Values(LeftTyping{"KeptAndUp", true, 0.5},
                                           LeftTyping{"LetGoAndUp", false, 0.5},
                                           LeftTyping{"LetGoMidSlide", false, 0.1},
                                           LeftTyping{"KeptMidSlide", true, 0.1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeadlessTest, AStepSeesEveryPromptReplyAndAHeldOneWhenTheClockPassesItsDelay) {
    folia::test::TempHome home;
    host::Headless headless;
    FixtureServer server;
    server.setReply("/now", FixtureReply{.body = "now"});
    server.setReply("/later", FixtureReply{.body = "later", .delay = 0.5});
    std::vector<std::string> arrived;
    std::vector<std::shared_ptr<net::HttpRequest>> requests;
    for (const char* path : {"/now", "/later", "/now"}) {
        auto request = net::HttpRequest::requestWithURL(server.url(path));
        request->setOnFinished([&](net::HttpRequest& r) { arrived.push_back(r.responseData()); });
        request->startAsynchronous();
        requests.push_back(request);
    }
    headless.driver().advance(0.01);
    EXPECT_EQ(arrived, (std::vector<std::string>{"now", "now"}));
    headless.driver().advance(0.48);
    EXPECT_EQ(arrived.size(), 2u);
    headless.driver().advance(0.02);
    EXPECT_EQ(arrived, (std::vector<std::string>{"now", "now", "later"}));
}

// A peer that keeps a transfer moving for ever, a byte every millisecond of real time, holds an advance
// of the clock for no longer than the driver's serving limit, though the app's own work at every step
// (a timer standing for it) lets bytes come between the steps: the advance returns with the clock moved
// on, the bytes that came are taken, a prompt reply asked for meanwhile still arrives, and
// the trickling request meets the time-out it runs on the clock.
TEST(HeadlessTest, AnAdvanceEndsWhateverAPeerTricklesAndTheRequestTimesOutOnTheClock) {
    folia::test::TempHome home;
    host::Headless headless;
    host::Driver& driver = headless.driver();
    driver.setWaitServingLimit(0.3);
    FixtureServer server;
    server.setReply("/trickle", FixtureReply{.trickle = 0.001});
    server.setReply("/now", FixtureReply{.body = "now"});
    auto trickling = net::HttpRequest::requestWithURL(server.url("/trickle"));
    trickling->setTimeOutSeconds(10);
    trickling->startAsynchronous();
    const double start = fnd::Clock::current().now();
    auto work = fnd::Timer::scheduled(
        0.05, true, [](fnd::Timer&) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
    driver.advance(2);
    EXPECT_DOUBLE_EQ(fnd::Clock::current().now() - start, 2);
    EXPECT_FALSE(trickling->isFinished());
    EXPECT_FALSE(trickling->responseData().empty()) << "what trickled in was taken";

    auto prompt = net::HttpRequest::requestWithURL(server.url("/now"));
    prompt->startAsynchronous();
    EXPECT_TRUE(driver.advanceUntil([&] { return prompt->isFinished(); }, 1));
    EXPECT_EQ(prompt->responseData(), "now");

    EXPECT_TRUE(driver.advanceUntil([&] { return trickling->isFinished(); }, 10));
    EXPECT_EQ(trickling->errorKind(), net::ErrorKind::TimedOut);
    EXPECT_NEAR(fnd::Clock::current().now() - start, 10, 0.05);
    work->invalidate();
}

// A server in another process, busy at launch, whose listening queue is full when a request connects:
// the system drops that first attempt and tries again a second later. The step that asked goes on
// serving until the connection is made and the reply has come, as it would for any server that
// answers, rather than taking the pause for a silent server and letting the clock run past the reply.
TEST(HeadlessTest, AStepWaitsForAConnectionABusyServerHasNotYetTaken) {
    folia::test::TempHome home;
    host::Headless headless;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // A queue of one, taken by a connection of our own: the request's first attempt finds it full.
    ASSERT_EQ(::listen(listener, 0), 0);
    const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    auto request = net::HttpRequest::requestWithURL(
        "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/join");
    request->setTimeOutSeconds(15);
    request->startAsynchronous();
    for (int pass = 0; pass < 5; ++pass) fnd::RunLoop::main().runOnce(0);

    // The server gets to its queue: it takes our connection, then the request's when it comes again.
    std::thread server([listener] {
        ::close(::accept(listener, nullptr, nullptr));
        const int peer = ::accept(listener, nullptr, nullptr);
        if (peer < 0) return;
        std::string asked;
        char buffer[4096];
        while (asked.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::read(peer, buffer, sizeof buffer);
            if (n <= 0) break;
            asked.append(buffer, static_cast<size_t>(n));
        }
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\njoined";
        [[maybe_unused]] auto sent = ::write(peer, reply.data(), reply.size());
        ::close(peer);
    });

    headless.driver().advance(0.01);
    EXPECT_TRUE(request->isFinished());
    EXPECT_EQ(request->responseData(), "joined");
    EXPECT_EQ(request->errorKind(), net::ErrorKind::None);

    request->cancel();
    ::shutdown(listener, SHUT_RDWR);
    server.join();
    ::close(filler);
    ::close(listener);
}

}  // namespace
