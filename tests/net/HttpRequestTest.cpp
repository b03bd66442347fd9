/*
 * Runs net::HttpRequest against a FixtureServer with prepared replies and checks which callbacks
 * arrive, in what order and with what state. A typical test sets a reply for a path, builds a
 * request for it, attaches a Calls recorder, starts the request and turns the main run loop until
 * the recorder shows an end. Nothing is called back inside the start itself, so a test that does
 * not turn the loop sees no events. Time is the fixture's manual clock: spinUntil waits for work
 * that needs no clock time, while advanceUntil and advanceFor move the clock so that delayed
 * replies and time-outs come due.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/Clock.h"
#include "foundation/Object.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "net/HttpRequest.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"
#include "tests/support/TempHome.h"

using folia::test::advanceFor;
using folia::test::advanceUntil;
using folia::test::FixtureReply;
using folia::test::FixtureServer;
using folia::test::spinUntil;
using net::ErrorKind;
using net::HttpRequest;

namespace {

// What a request told its callbacks, in order.
struct Calls {
    // Tests compare this whole list, so a callback that comes twice, or in another order, fails
    // them too.
    std::vector<std::string> events;
    // No HTTP status is -1, so a status check cannot pass by accident when the finished callback
    // never ran.
    int status = -1;
    std::string body;
    ErrorKind kind = ErrorKind::None;
    // A default thread id equals that of no running thread, so comparing it proves that an ending
    // callback set it.
    std::thread::id thread;

    // The callbacks keep a plain pointer to this object. It must stay alive and at the same
    // address until the request has ended or been cancelled, and must not be copied or moved in
    // between.
    void attach(HttpRequest& r) {
        r.setOnStarted([this](HttpRequest&) { events.push_back("started"); });
        r.setOnFinished([this](HttpRequest& req) {
            events.push_back("finished");
            status = req.responseStatusCode();
            body = req.responseData();
            thread = std::this_thread::get_id();
        });
        r.setOnFailed([this](HttpRequest& req) {
            events.push_back("failed");
            kind = req.errorKind();
            thread = std::this_thread::get_id();
        });
    }
    // Only the last event counts, so "started" alone is not an end. The empty check must come
    // first, because back() on an empty vector is undefined. When a recorder is used for a second
    // run its events have to be cleared, or this is true at once from the first run.
    bool ended() const {
        return !events.empty() && (events.back() == "finished" || events.back() == "failed");
    }
};

class HttpRequestTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the manual clock is in place
    // before the home and the server exist and goes away after them.
    fnd::ManualClockScope clock_;
    folia::test::TempHome home_;
    FixtureServer server_;
};

// A reply past the limit fails as soon as it passes it and holds nothing; one at the limit is whole.
TEST_F(HttpRequestTest, AReplyLargerThanTheLimitFailsWithoutBeingHeld) {
    FixtureReply large;
    // The first 600 bytes fit under the limit of 1000, and the second 600 bring the total to 1200.
    // The limit is therefore passed in the middle of the body, after some of it has already been
    // accepted.
    large.chunks = {std::string(600, 'a'), std::string(600, 'b')};
    large.chunkDelay = 0.05;
    large.withLength = false;
    server_.setReply("/large", large);
    // Exactly 1000 bytes against a limit of 1000: the reply must be refused only when it is
    // greater than the limit, not when it is equal.
    server_.setReply("/exact", FixtureReply{200, std::string(1000, 'c')});
    Calls tooLarge, exact;
    auto first = HttpRequest::requestWithURL(server_.url("/large"));
    first->setMaxResponseBytes(1000);
    tooLarge.attach(*first);
    first->startAsynchronous();
    auto second = HttpRequest::requestWithURL(server_.url("/exact"));
    second->setMaxResponseBytes(1000);
    exact.attach(*second);
    second->startAsynchronous();
    ASSERT_TRUE(advanceUntil([&] { return tooLarge.ended() && exact.ended(); }, 5));
    EXPECT_EQ(tooLarge.events.back(), "failed");
    EXPECT_EQ(tooLarge.kind, ErrorKind::Other);
    // The 600 bytes that arrived within the limit must be gone as well, not left behind as a
    // partial body.
    EXPECT_TRUE(first->responseData().empty());
    EXPECT_EQ(exact.events.back(), "finished");
    EXPECT_EQ(exact.body.size(), 1000u);
}

TEST_F(HttpRequestTest, FormFieldsArriveAsPostWithThatBodyAndTheUrlUnchanged) {
    server_.setReply("/reader/login.php", {.body = "<ok/>"});
    // The key b comes twice with a between, and one value is already percent-encoded. A client
    // that sorted, merged or re-encoded the query would change this string, and the comparison
    // with what the server got would fail.
    const std::string pathAndQuery = "/reader/login.php?b=2&a=%E4%B8%AD&b=3&soft_id=12";
    auto request = HttpRequest::requestWithURL(server_.url(pathAndQuery));
    request->addPostValue("name", "张三");
    request->addPostValue("pw", "a b&c=d");
    Calls calls;
    calls.attach(*request);
    request->startAsynchronous();
    EXPECT_TRUE(calls.events.empty()) << "no callback inside startAsynchronous";

    ASSERT_TRUE(spinUntil([&] { return calls.ended(); }));
    EXPECT_EQ(calls.events, (std::vector<std::string>{"started", "finished"}));
    // The callbacks run on the thread that turns the loop, here the test's own, so they can touch
    // its data without locks.
    EXPECT_EQ(calls.thread, std::this_thread::get_id());
    EXPECT_EQ(calls.status, 200);
    EXPECT_EQ(calls.body, "<ok/>");
    EXPECT_TRUE(request->isFinished());
    EXPECT_FALSE(request->isExecuting());

    ASSERT_EQ(server_.requestCount(), 1u);
    auto got = server_.lastRequest();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.path + "?" + got.query, pathAndQuery);
    EXPECT_EQ(got.queryFields, (folia::test::Fields{{"b", "2"}, {"a", "中"}, {"b", "3"}, {"soft_id", "12"}}));
    // Text is sent as percent-encoded UTF-8 and a space as %20, not as a plus sign. In "a b&c=d"
    // the & becomes %26 and the = becomes %3D, so the value cannot be split into a second field.
    EXPECT_EQ(got.body, "name=%E5%BC%A0%E4%B8%89&pw=a%20b%26c%3Dd");
    EXPECT_EQ(got.formFields, (folia::test::Fields{{"name", "张三"}, {"pw", "a b&c=d"}}));
    // Only the start is compared, which leaves room for a parameter such as a charset after the
    // type.
    EXPECT_TRUE(got.header("Content-Type").starts_with("application/x-www-form-urlencoded"));
}

TEST_F(HttpRequestTest, WithoutFieldsItIsAGetAndTheStatusDoesNotDecideSuccess) {
    struct Case {
        int status;
        std::string body;
    };
    // A 404 and a 500 end in "finished" just like a 200, even with an empty body. Code that uses a
    // request has to look at the status itself, since the failed callback does not report it.
    for (const Case& c : {Case{200, "<list/>"}, Case{404, "<html>missing</html>"}, Case{500, ""}}) {
        server_.setReply("/page", {.status = c.status, .body = c.body, .headers = {{"X-Tag", "t1"}}});
        auto request = HttpRequest::requestWithURL(server_.url("/page"));
        Calls calls;
        calls.attach(*request);
        request->startAsynchronous();
        ASSERT_TRUE(spinUntil([&] { return calls.ended(); }));
        EXPECT_EQ(calls.events.back(), "finished") << c.status;
        EXPECT_EQ(calls.status, c.status);
        EXPECT_EQ(calls.body, c.body);
        // The header was set as X-Tag and is read as x-tag, so the lookup must ignore case.
        EXPECT_EQ(request->responseHeader("x-tag"), "t1");
        EXPECT_EQ(server_.lastRequest().method, "GET");
        EXPECT_EQ(server_.lastRequest().body, "");
    }
}

TEST_F(HttpRequestTest, SendingTheSameRequestAgainGoesToTheNetworkAgain) {
    server_.setReply("/again", {.body = "one"});
    auto request = HttpRequest::requestWithURL(server_.url("/again"));
    Calls calls;
    calls.attach(*request);
    request->startAsynchronous();
    ASSERT_TRUE(spinUntil([&] { return calls.ended(); }));
    server_.setReply("/again", {.body = "two"});
    // Without this, ended() would still be true from the first run and the wait below would return
    // before the second reply.
    calls.events.clear();
    request->startAsynchronous();
    ASSERT_TRUE(spinUntil([&] { return calls.ended(); }));
    EXPECT_EQ(calls.body, "two");
    EXPECT_EQ(server_.requestCount(), 2u);
}

TEST_F(HttpRequestTest, CancelledRequestCallsNothing) {
    server_.setReply("/slow", {.body = "late", .delay = 0.3});
    auto atOnce = HttpRequest::requestWithURL(server_.url("/slow"));
    auto inFlight = HttpRequest::requestWithURL(server_.url("/slow"));
    Calls first, second;
    first.attach(*atOnce);
    second.attach(*inFlight);
    atOnce->startAsynchronous();
    // The loop has not turned since the start, so even "started" must not be delivered.
    atOnce->cancel();
    inFlight->startAsynchronous();
    // Waiting for both "started" and a request at the server makes the next cancel hit an exchange
    // that is under way, unlike the one above.
    ASSERT_TRUE(spinUntil([&] { return server_.requestCount() >= 1 && !second.events.empty(); }));
    inFlight->cancel();
    EXPECT_FALSE(inFlight->isExecuting());
    EXPECT_EQ(inFlight->errorKind(), ErrorKind::Cancelled);
    // This is twice the reply's delay of 0.3, so the moment at which the reply would have come is
    // well past when the silence is checked.
    advanceFor(0.6);
    EXPECT_TRUE(first.events.empty());
    EXPECT_EQ(second.events, std::vector<std::string>{"started"});
    EXPECT_FALSE(fnd::RunLoop::main().sourcesBusy());
}

TEST_F(HttpRequestTest, CancelInsideTheStartedCallbackEndsTheRequestSilently) {
    server_.setReply("/x", {.body = "x"});
    auto request = HttpRequest::requestWithURL(server_.url("/x"));
    // Both endings add to one counter, so zero proves that neither of them ran.
    int finished = 0;
    request->setOnStarted([](HttpRequest& r) { r.cancel(); });
    request->setOnFinished([&](HttpRequest&) { ++finished; });
    request->setOnFailed([&](HttpRequest&) { ++finished; });
    request->startAsynchronous();
    advanceFor(0.3);
    EXPECT_EQ(finished, 0);
    // The local pointer still owns the object, so it is valid to ask about. What is checked is
    // that the hold which keeps a running request alive has been let go.
    EXPECT_FALSE(fnd::isKeptAlive(request.get()));
}

// The time-out is the app's clock's: a reply held back fails when the clock passes 15 s, however
// little real time has gone by, and not a moment before.
TEST_F(HttpRequestTest, AReplyLaterThanTheTimeOutOnTheClockFailsAsTimedOut) {
    server_.setReply("/stall", {.body = "never", .delay = 60});
    // The delays lie on both sides of the 15 second default: 14 must still succeed while 60 must
    // not. Both requests run in the same stretch of clock time.
    server_.setReply("/late", {.body = "in time", .delay = 14});
    auto request = HttpRequest::requestWithURL(server_.url("/stall"));
    auto inTime = HttpRequest::requestWithURL(server_.url("/late"));
    EXPECT_EQ(request->timeOutSeconds(), 15);
    Calls calls, late;
    calls.attach(*request);
    late.attach(*inTime);
    const double began = clock_.clock().now();
    request->startAsynchronous();
    inTime->startAsynchronous();
    ASSERT_TRUE(advanceUntil([&] { return calls.ended(); }, 16));
    EXPECT_NEAR(clock_.clock().now() - began, 15, 0.05);
    EXPECT_EQ(calls.events, (std::vector<std::string>{"started", "failed"}));
    EXPECT_EQ(calls.kind, ErrorKind::TimedOut);
    // The number is checked besides the name, so reordering the enum's values fails here.
    EXPECT_EQ(static_cast<int>(calls.kind), 2);
    EXPECT_EQ(late.events, (std::vector<std::string>{"started", "finished"}));
    EXPECT_EQ(late.body, "in time");

    // A shorter time-out of its own.
    Calls shortCalls;
    auto quick = HttpRequest::requestWithURL(server_.url("/stall"));
    quick->setTimeOutSeconds(0.2);
    shortCalls.attach(*quick);
    // The clock already stands about 15 seconds past the first start, so this time-out is measured
    // from a new beginning.
    const double again = clock_.clock().now();
    quick->startAsynchronous();
    ASSERT_TRUE(advanceUntil([&] { return shortCalls.ended(); }, 1));
    EXPECT_NEAR(clock_.clock().now() - again, 0.2, 0.05);
    EXPECT_EQ(shortCalls.kind, ErrorKind::TimedOut);
}

TEST_F(HttpRequestTest, TransportFailuresAreConnectionFailures) {
    // A server is created only to obtain a port and is destroyed at the end of the inner block.
    // Connecting to that port afterwards finds no listener.
    int closedPort;
    {
        FixtureServer gone;
        closedPort = gone.port();
    }
    server_.setReply("/drop", {.drop = true});
    // One URL fails while connecting and the other only after a running server has been reached.
    // Both must give the same kind, with a text that describes the error.
    for (const std::string& url :
         {"http://127.0.0.1:" + std::to_string(closedPort) + "/x", server_.url("/drop")}) {
        auto request = HttpRequest::requestWithURL(url);
        Calls calls;
        calls.attach(*request);
        request->startAsynchronous();
        ASSERT_TRUE(spinUntil([&] { return calls.ended(); })) << url;
        EXPECT_EQ(calls.events.back(), "failed") << url;
        EXPECT_EQ(calls.kind, ErrorKind::ConnectionFailure) << url;
        EXPECT_EQ(static_cast<int>(request->errorKind()), 1);
        EXPECT_FALSE(request->errorText().empty());
    }
}

TEST_F(HttpRequestTest, RedirectsAreFollowedOnlyToHttpAndHttps) {
    server_.setReply("/final", {.body = "arrived", .headers = {{"X-Where", "final"}}});
    // The Location is a path without a host, so it has to be resolved against the URL that was
    // requested.
    server_.setReply("/hop", {.status = 302, .headers = {{"Location", "/final"}}});
    server_.setReply("/away", {.status = 302, .headers = {{"Location", "ftp://127.0.0.1/file"}}});
    server_.setReply("/file", {.status = 302, .headers = {{"Location", "file:///etc/passwd"}}});

    auto hop = HttpRequest::requestWithURL(server_.url("/hop"));
    Calls followed;
    followed.attach(*hop);
    hop->startAsynchronous();
    ASSERT_TRUE(spinUntil([&] { return followed.ended(); }));
    EXPECT_EQ(followed.events.back(), "finished");
    EXPECT_EQ(followed.body, "arrived");
    // The headers kept are those of the last reply in the chain, not those of the 302.
    EXPECT_EQ(hop->responseHeader("X-Where"), "final");

    for (const char* path : {"/away", "/file"}) {
        auto request = HttpRequest::requestWithURL(server_.url(path));
        Calls calls;
        calls.attach(*request);
        request->startAsynchronous();
        ASSERT_TRUE(spinUntil([&] { return calls.ended(); })) << path;
        EXPECT_EQ(calls.events.back(), "failed") << path;
        // Any kind but None is accepted, so the test does not fix which error a refused redirect
        // reports.
        EXPECT_NE(calls.kind, ErrorKind::None) << path;
    }
}

TEST_F(HttpRequestTest, AnInvalidUrlFailsOnTheNextLoopPass) {
    // Besides malformed URLs and other schemes, the list has raw non-ASCII text and a raw space: a
    // URL must be percent-encoded by the caller, as the request does not do it.
    for (const std::string& url :
         {std::string(""), std::string("not a url"), std::string("http:///nohost"), server_.url("/中文"),
          server_.url("/a b"), std::string("ftp://127.0.0.1/x"), std::string("file:///etc/passwd")}) {
        auto request = HttpRequest::requestWithURL(url);
        Calls calls;
        calls.attach(*request);
        request->startAsynchronous();
        EXPECT_TRUE(calls.events.empty()) << url;
        // One pass without waiting must deliver both events. A bad URL thus reports in the same
        // order as a failed connection, and never from within the start.
        fnd::RunLoop::main().runOnce(0);
        EXPECT_EQ(calls.events, (std::vector<std::string>{"started", "failed"})) << url;
        EXPECT_EQ(calls.kind, ErrorKind::InvalidURL) << url;
        request->cancel();
    }
    // Two of the URLs name the running server, so zero shows that they were turned down before
    // anything was sent.
    EXPECT_EQ(server_.requestCount(), 0u);
}

// Replies are never served from the cache folder, so neither a GET nor a form POST (whose reply holds
// account values) leaves a folder behind.
TEST_F(HttpRequestTest, NoRequestCreatesItsCacheFolder) {
    server_.setReply("/c", {.body = "reply"});
    for (bool post : {false, true}) {
        auto folder = fnd::Paths::caches() / "ResponseCache" / (post ? "feedbeef" : "0123abcd");
        auto request = HttpRequest::requestWithURL(server_.url("/c"));
        if (post) request->addPostValue("pwd", "123456");
        request->setDownloadCacheFolder(folder);
        Calls calls;
        calls.attach(*request);
        request->startAsynchronous();
        ASSERT_TRUE(spinUntil([&] { return calls.ended(); }));
        EXPECT_EQ(calls.body, "reply");
        EXPECT_FALSE(fnd::Paths::exists(folder)) << post;
        // The parent is checked too, since creating the folder would have to create its parent
        // first.
        EXPECT_FALSE(fnd::Paths::exists(folder.parent_path())) << post;
    }
}

TEST_F(HttpRequestTest, ARequestNobodyHoldsRunsToItsEnd) {
    server_.setReply("/f", {.body = "kept", .delay = 0.05});
    Calls calls;
    // A weak pointer shows whether the request exists without keeping it alive. The callbacks
    // attached below capture only the recorder, so they do not keep it alive either.
    std::weak_ptr<HttpRequest> weak;
    {
        auto request = HttpRequest::requestWithURL(server_.url("/f"));
        calls.attach(*request);
        request->startAsynchronous();
        weak = request;
    }
    // The last outside owner is gone and the reply is still to come, so the running request must
    // be holding itself.
    EXPECT_FALSE(weak.expired());
    EXPECT_TRUE(fnd::RunLoop::main().sourcesBusy());
    ASSERT_TRUE(advanceUntil([&] { return calls.ended(); }, 1));
    EXPECT_EQ(calls.body, "kept");
    // That hold has to end with the request, or each request that nobody owns would stay in
    // memory.
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(fnd::RunLoop::main().sourcesBusy());
}

TEST_F(HttpRequestTest, AnExceptionInACallbackReachesTheLoopsHandlerAndOtherRequestsGoOn) {
    server_.setReply("/e", {.body = "e"});
    std::vector<std::string> caught;
    // The handler belongs to the main loop, which outlives this test, and it refers to the local
    // list, so it must be removed before the test returns.
    fnd::RunLoop::main().setExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            caught.push_back(ex.what());
        }
    });
    auto throwing = HttpRequest::requestWithURL(server_.url("/e"));
    auto other = HttpRequest::requestWithURL(server_.url("/e"));
    throwing->setOnFinished([](HttpRequest&) { throw std::runtime_error("boom"); });
    Calls calls;
    calls.attach(*other);
    throwing->startAsynchronous();
    other->startAsynchronous();
    // The result is stored instead of asserted here, because a failed ASSERT returns at once and
    // would leave the handler in place. Waiting for isFinished() also shows that a request counts
    // as finished although its callback threw.
    bool done = spinUntil([&] { return calls.ended() && throwing->isFinished(); });
    fnd::RunLoop::main().setExceptionHandler(nullptr);
    ASSERT_TRUE(done);
    EXPECT_EQ(caught, std::vector<std::string>{"boom"});
    EXPECT_EQ(calls.events.back(), "finished");
}

// No fixture is needed, as no request is started. The flag is shared by the whole class, so its
// value outlasts the test, which leaves it true.
TEST(HttpRequestSettingsTest, NetworkActivityIndicatorFlagIsRecorded) {
    // Setting both values in turn means that neither check can pass merely because of the flag's
    // initial value.
    HttpRequest::setShouldUpdateNetworkActivityIndicator(false);
    EXPECT_FALSE(HttpRequest::shouldUpdateNetworkActivityIndicator());
    HttpRequest::setShouldUpdateNetworkActivityIndicator(true);
    EXPECT_TRUE(HttpRequest::shouldUpdateNetworkActivityIndicator());
    auto request = HttpRequest::requestWithURL("http://127.0.0.1/");
    EXPECT_EQ(request->timeOutSeconds(), 15);
    EXPECT_EQ(request->className(), "HttpRequest");
}

}  // namespace
