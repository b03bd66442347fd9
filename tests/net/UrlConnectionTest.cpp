/*
 * Runs UrlConnection against a local fixture server and checks which callbacks its delegate gets,
 * in what order and with what content. A Recorder logs the callbacks as short event names; a test
 * starts a connection, turns the loop until the log ends or a set time passes, then compares the
 * log. Tests that depend on delays move the time with advanceUntil or advanceFor, so their limits
 * are measured on the fixture's manual clock, while the others use spinUntil. A recorder keeps its
 * log from one connection to the next, so tests that loop over cases make a new one before each
 * start.
 */
#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "foundation/Object.h"
#include "foundation/RunLoop.h"
#include "net/UrlConnection.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"

using folia::test::advanceFor;
using folia::test::advanceUntil;
using folia::test::FixtureReply;
using folia::test::FixtureServer;
using folia::test::spinUntil;
using net::ErrorKind;
using net::UrlConnection;

namespace {

struct Recorder : UrlConnection::Delegate {
    std::vector<std::string> events;
    int status = -1;
    // Starts at -2 because -1 is a real report, the one for a reply without a length.
    long long expected = -2;
    std::string data;
    size_t chunks = 0;
    ErrorKind kind = ErrorKind::None;
    std::function<void(UrlConnection&)> onData;

    void connectionDidReceiveResponse(UrlConnection&, int s, long long length) override {
        events.push_back("response");
        status = s;
        expected = length;
    }
    void connectionDidReceiveData(UrlConnection& c, std::string_view chunk) override {
        // A run of chunks is logged as one "data", so the expected lists don't depend on how the
        // bytes were split: "aaaa", "bbbb", "cc" still give response, data, finish. The pieces are
        // counted in `chunks`.
        if (events.empty() || events.back() != "data") events.push_back("data");
        data.append(chunk);
        ++chunks;
        // Called last, so a hook that cancels the connection finds this chunk already recorded.
        if (onData) onData(c);
    }
    void connectionDidFinishLoading(UrlConnection&) override { events.push_back("finish"); }
    void connectionDidFailWithError(UrlConnection&, ErrorKind k, const std::string&) override {
        events.push_back("fail");
        kind = k;
    }
    bool ended() const { return !events.empty() && (events.back() == "finish" || events.back() == "fail"); }
};

class UrlConnectionTest : public ::testing::Test {
protected:
    // Declared first, so the manual clock is in place before the server is made and outlasts it.
    fnd::ManualClockScope clock_;
    FixtureServer server_;
    std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

TEST_F(UrlConnectionTest, StreamsChunksAndReportsTheExpectedLength) {
    struct Case {
        bool withLength;
        long long expected;
    };
    for (const Case& c : {Case{true, 10}, Case{false, -1}}) {
        recorder_ = std::make_shared<Recorder>();
        server_.setReply("/pkg.flb",
                         {.chunks = {"aaaa", "bbbb", "cc"}, .chunkDelay = 0.1, .withLength = c.withLength});
        auto connection = UrlConnection::connectionWithURL(server_.url("/pkg.flb"), recorder_);
        ASSERT_TRUE(advanceUntil([&] { return recorder_->ended(); }, 5));
        EXPECT_EQ(recorder_->events, (std::vector<std::string>{"response", "data", "finish"}));
        EXPECT_EQ(recorder_->status, 200);
        EXPECT_EQ(recorder_->expected, c.expected);
        EXPECT_EQ(recorder_->data, "aaaabbbbcc");
        // Two and not three, since neighbouring pieces may still be read together.
        EXPECT_GE(recorder_->chunks, 2u) << "pieces sent apart arrive apart";
        EXPECT_FALSE(connection->isRunning());
        // The local pointer still holds the object here; what must be gone is the extra hold that
        // kept it alive while it ran.
        EXPECT_FALSE(fnd::isKeptAlive(connection.get()));
    }
}

TEST_F(UrlConnectionTest, AnErrorStatusStillDeliversTheBody) {
    server_.setReply("/missing.flb", {.status = 404, .body = "<html>no</html>"});
    auto connection = UrlConnection::connectionWithURL(server_.url("/missing.flb"), recorder_);
    ASSERT_TRUE(spinUntil([&] { return recorder_->ended(); }));
    // An HTTP error status is a completed transfer, so it ends in "finish" and `kind` is left
    // alone.
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{"response", "data", "finish"}));
    EXPECT_EQ(recorder_->status, 404);
    EXPECT_EQ(recorder_->data, "<html>no</html>");
}

TEST_F(UrlConnectionTest, AnEmptyBodyGivesResponseAndFinish) {
    server_.setReply("/empty", {.body = ""});
    auto connection = UrlConnection::connectionWithURL(server_.url("/empty"), recorder_);
    ASSERT_TRUE(spinUntil([&] { return recorder_->ended(); }));
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{"response", "finish"}));
    // A known length of 0, as distinct from the -1 of an unknown one.
    EXPECT_EQ(recorder_->expected, 0);
}

// The idle time-out and the least rate follow the app's clock, not the real one.
TEST_F(UrlConnectionTest, SilenceLongerThanTheIdleTimeoutFails) {
    server_.setReply("/stall", {.chunks = {"abc"}, .stallAfterChunks = 10});
    const double began = clock_.clock().now();
    auto connection = UrlConnection::connectionWithURL(server_.url("/stall"), recorder_, 0.3);
    ASSERT_TRUE(advanceUntil([&] { return recorder_->ended(); }, 5));
    // The only chunk comes at once, so the silence starts near `began` and the limit of 0.3 s runs
    // out about 0.3 s after it.
    EXPECT_NEAR(clock_.clock().now() - began, 0.3, 0.05);
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{"response", "data", "fail"}));
    EXPECT_EQ(recorder_->data, "abc");
    EXPECT_EQ(recorder_->kind, ErrorKind::TimedOut);
    EXPECT_FALSE(fnd::RunLoop::main().sourcesBusy());
}

TEST_F(UrlConnectionTest, SteadyDataKeepsAnIdleTimeoutFromFiring) {
    // Four gaps of 0.3 s make about 1.2 s, longer than the 0.8 s limit, yet no single gap reaches
    // it: the limit has to count from the latest data, not from the start.
    server_.setReply("/slow", {.chunks = {"1", "2", "3", "4", "5"}, .chunkDelay = 0.3});
    auto connection = UrlConnection::connectionWithURL(server_.url("/slow"), recorder_, 0.8);
    ASSERT_TRUE(advanceUntil([&] { return recorder_->ended(); }, 5));
    EXPECT_EQ(recorder_->events.back(), "finish");
    EXPECT_EQ(recorder_->data, "12345");
}

TEST_F(UrlConnectionTest, ATransferBelowItsLeastRateForItsTimeFails) {
    struct Case {
        const char* name;
        size_t chunkBytes;
        bool finishes;
        double endsAt;  // on the clock
    };
    // 100 bytes a second for 2 s; chunks come 0.5 s apart.
    for (const Case& c :
         {Case{"a trickle of 20 bytes a second", 10, false, 2}, Case{"200 bytes a second", 100, true, 2.5}}) {
        SCOPED_TRACE(c.name);
        recorder_ = std::make_shared<Recorder>();
        // Six chunks have five gaps, so a whole transfer takes 2.5 s. At 10 bytes per 0.5 s the
        // rate is 20 a second, under 100, and the transfer fails at 2 s, before its last chunk;
        // 100 bytes per 0.5 s is 200 a second and it finishes.
        server_.setReply("/trickle", {.chunks = std::vector<std::string>(6, std::string(c.chunkBytes, 'x')),
                                      .chunkDelay = 0.5});
        const double began = clock_.clock().now();
        // The idle limit of 60 s is far out of reach, so only the least rate can end the transfer
        // early.
        auto connection = UrlConnection::connectionWithURL(server_.url("/trickle"), recorder_, 60, {100, 2});
        ASSERT_TRUE(advanceUntil([&] { return recorder_->ended(); }, 10));
        EXPECT_EQ(recorder_->events.back(), c.finishes ? "finish" : "fail");
        EXPECT_EQ(recorder_->kind, c.finishes ? ErrorKind::None : ErrorKind::TimedOut);
        EXPECT_NEAR(clock_.clock().now() - began, c.endsAt, 0.1);
    }
}

TEST_F(UrlConnectionTest, CancelStopsEveryCallback) {
    server_.setReply("/stall", {.chunks = {"first", "second"}, .chunkDelay = 0.3});
    // Cancels from inside the data callback, while the connection is still delivering.
    recorder_->onData = [](UrlConnection& c) { c.cancel(); };
    auto connection = UrlConnection::connectionWithURL(server_.url("/stall"), recorder_, 5);
    ASSERT_TRUE(advanceUntil([&] { return recorder_->chunks > 0; }, 1));
    // Goes well past the 0.3 s at which "second" would come, so its absence shows the cancel held.
    advanceFor(0.6);
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{"response", "data"}));
    EXPECT_EQ(recorder_->data, "first");
    EXPECT_FALSE(connection->isRunning());
    EXPECT_FALSE(fnd::isKeptAlive(connection.get()));

    auto early = UrlConnection::connectionWithURL(server_.url("/stall"), recorder_);
    early->cancel();
    // Drops what the first connection logged, so anything found below would come from the
    // cancelled one.
    recorder_->events.clear();
    advanceFor(0.2);
    EXPECT_TRUE(recorder_->events.empty());
}

TEST_F(UrlConnectionTest, NoCallbackBeforeTheStarterReturnsToTheLoop) {
    server_.setReply("/quick", {.body = "q"});
    auto bad = std::make_shared<Recorder>();
    auto good = UrlConnection::connectionWithURL(server_.url("/quick"), recorder_);
    // The raw space and non-ASCII characters make the URL invalid, which needs no network to find
    // out, yet the failure still has to wait for the loop.
    auto invalid = UrlConnection::connectionWithURL("http://127.0.0.1/空格 x", bad);
    EXPECT_TRUE(recorder_->events.empty());
    EXPECT_TRUE(bad->events.empty());
    fnd::RunLoop::main().runOnce(0);
    EXPECT_EQ(bad->events, std::vector<std::string>{"fail"});
    EXPECT_EQ(bad->kind, ErrorKind::InvalidURL);
    ASSERT_TRUE(spinUntil([&] { return recorder_->ended(); }));
    EXPECT_EQ(recorder_->data, "q");
}

TEST_F(UrlConnectionTest, RefusedConnectionFailsAsConnectionFailure) {
    int closedPort;
    {
        // Lives only in this block, to obtain a port that nothing listens on once it is gone.
        FixtureServer gone;
        closedPort = gone.port();
    }
    auto connection = UrlConnection::connectionWithURL(
        "http://127.0.0.1:" + std::to_string(closedPort) + "/p.flb", recorder_);
    ASSERT_TRUE(spinUntil([&] { return recorder_->ended(); }));
    EXPECT_EQ(recorder_->events, std::vector<std::string>{"fail"});
    EXPECT_EQ(recorder_->kind, ErrorKind::ConnectionFailure);
}

TEST_F(UrlConnectionTest, ConnectionNobodyHoldsRunsToItsEndAndAGoneDelegateIsSkipped) {
    server_.setReply("/p", {.body = "payload", .delay = 0.05});
    // The returned pointer dies with this statement, so the connection lives on only if something
    // else holds it until its end.
    std::weak_ptr<UrlConnection> weak = UrlConnection::connectionWithURL(server_.url("/p"), recorder_);
    auto orphan = std::make_shared<Recorder>();
    std::weak_ptr<UrlConnection> orphaned = UrlConnection::connectionWithURL(server_.url("/p"), orphan);
    orphan.reset();
    EXPECT_FALSE(weak.expired());
    // The orphan's recorder is gone and can't tell of an end, so the expiry of its connection is
    // the sign that it ran out.
    ASSERT_TRUE(advanceUntil([&] { return recorder_->ended() && orphaned.expired(); }, 1));
    EXPECT_EQ(recorder_->data, "payload");
    EXPECT_TRUE(weak.expired());
}

}  // namespace
