/*
 * Checks blockingGet against a local FixtureServer: a normal reply, each of several failures, and
 * a cancel from another thread. The calls run on a second thread through std::async, apart from
 * one at the end made with an already cancelled token. Results come back as a BlockingResponse,
 * whose error field tells the failures apart.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "net/BlockingGet.h"
#include "tests/support/FixtureServer.h"

using folia::test::FixtureServer;
using net::blockingGet;
using net::BlockingResponse;
using net::ErrorKind;

namespace {

BlockingResponse onBackgroundThread(const std::string& url, double timeout = 5) {
    // Capturing by reference is sound because get() waits for the thread to finish before url and
    // timeout go away.
    return std::async(std::launch::async, [&] { return blockingGet(url, timeout); }).get();
}

TEST(BlockingGetTest, ReturnsStatusAndBodyFromABackgroundThread) {
    FixtureServer server;
    // The reply is registered for the path alone and still answers a request that carries a query.
    server.setReply("/report", {.status = 202, .body = "accepted"});
    auto r = onBackgroundThread(server.url("/report?id=1"));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.status, 202);
    EXPECT_EQ(r.body, "accepted");
    EXPECT_EQ(r.error, ErrorKind::None);
    EXPECT_EQ(server.lastRequest().method, "GET");
    EXPECT_EQ(server.lastRequest().query, "id=1");
}

TEST(BlockingGetTest, FailuresCarryTheirKind) {
    FixtureServer server;
    server.setReply("/slow", {.body = "x", .delay = 5});
    int closedPort;
    {
        // A server that lives only for this block yields a port where nothing listens afterwards,
        // so connecting to it fails.
        FixtureServer gone;
        closedPort = gone.port();
    }
    struct Case {
        std::string url;
        double timeout;
        ErrorKind kind;
    };
    for (const Case& c :
         {Case{server.url("/slow"), 0.2, ErrorKind::TimedOut},
          Case{"http://127.0.0.1:" + std::to_string(closedPort) + "/", 5, ErrorKind::ConnectionFailure},
          Case{"gopher://127.0.0.1/", 5, ErrorKind::InvalidURL},
          Case{"http://127.0.0.1/a b", 5, ErrorKind::InvalidURL}}) {
        auto r = onBackgroundThread(c.url, c.timeout);
        EXPECT_FALSE(r.ok) << c.url;
        EXPECT_EQ(r.error, c.kind) << c.url;
        EXPECT_TRUE(r.body.empty()) << c.url;
    }
}

// Another thread ends a GET that waits for an answer at once.
TEST(BlockingGetTest, ACancelEndsTheWaitAtOnce) {
    FixtureServer server;
    server.setReply("/never", {.body = "x", .delay = 20});
    // Declared before pending, so it outlives the thread that uses it: a future from std::async
    // waits for its thread when destroyed.
    net::BlockingCancel cancel;
    auto pending =
        std::async(std::launch::async, [&] { return blockingGet(server.url("/never"), 30, &cancel); });
    while (server.requestCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto began = std::chrono::steady_clock::now();
    // The server has counted the request by now, so the cancel hits a GET in progress. The reply
    // delay of 20 and the timeout of 30 are far beyond the one second limit, so neither can be
    // what ends the wait.
    cancel.cancel();
    const BlockingResponse r = pending.get();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), 1.0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, ErrorKind::Cancelled);
    // Cancelled before it starts: it returns at once too.
    EXPECT_EQ(blockingGet(server.url("/never"), 30, &cancel).error, ErrorKind::Cancelled);
}

}  // namespace
