#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/RawHttp.h"
#include "tests/support/Spin.h"

namespace folia::test {
namespace {

// Runs fn on a thread of its own; a run that has not ended after the limit is a hang, which ends the
// whole program, since the stuck thread cannot be joined.
void finishesWithin(double seconds, std::function<void()> fn) {
    auto done = std::async(std::launch::async, std::move(fn));
    if (done.wait_for(std::chrono::duration<double>(seconds)) != std::future_status::ready) {
        std::fprintf(stderr, "hung for %.0f s\n", seconds);
        std::_Exit(1);
    }
    done.get();
}

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int result = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    const int error = result == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

TEST(FixtureServerLifetimeTest, AServerDestroyedRightAfterItsCreationStops) {
    finishesWithin(20, [] {
        for (int i = 0; i < 100; ++i) FixtureServer server;
    });
}

TEST(FixtureServerLifetimeTest, StoppingTwiceAndThenDestroyingIsHarmless) {
    finishesWithin(20, [] {
        FixtureServer server;
        server.stop();
        server.stop();
    });
}

TEST(FixtureServerLifetimeTest, AStoppedServerRefusesConnectionsOnItsPort) {
    FixtureServer server;
    const int port = server.port();
    ASSERT_GT(port, 0);
    EXPECT_EQ(connectTo(port), 0);
    finishesWithin(20, [&] { server.stop(); });
    EXPECT_EQ(connectTo(port), ECONNREFUSED);
}

TEST(FixtureServerRepliesTest, GoOutAsSetEvenToAClientThatAcceptsCompression) {
    FixtureServer server;
    std::string body = "<?xml version=\"1.0\"?><Books>";
    for (int i = 0; i < 50; ++i) body += "<Book bid=\"" + std::to_string(i) + "\" title=\"书名\"/>";
    body += "</Books>";
    server.setReply("/list.php", FixtureReply{200, body});

    const std::string reply =
        rawExchange(server.port(),
                    "GET /list.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                    "Accept-Encoding: deflate, gzip, br, zstd\r\nConnection: close\r\n\r\n");
    const size_t headEnd = reply.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos) << reply;
    const std::string head = reply.substr(0, headEnd);
    EXPECT_EQ(head.find("Content-Encoding"), std::string::npos) << head;
    EXPECT_NE(head.find("Content-Length: " + std::to_string(body.size())), std::string::npos) << head;
    EXPECT_EQ(reply.substr(headEnd + 4), body);
    // The request is recorded as the client sent it.
    EXPECT_EQ(server.lastRequest().header("accept-encoding"), "deflate, gzip, br, zstd");
}

// A delay is the test clock's: the reply waits however much real time passes until the clock has moved
// past it, or until the test lets held replies go.
TEST(FixtureServerRepliesTest, DelaysFollowTheTestClockOrTheTestsRelease) {
    fnd::ManualClockScope clock;
    FixtureServer server;
    server.setReply("/late", FixtureReply{.body = "late", .delay = 1});
    server.setReply("/held", FixtureReply{.body = "held", .delay = 600});
    auto ask = [&](const std::string& path) {
        return std::async(std::launch::async, [&server, path] {
            return rawExchange(server.port(),
                               "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
                               60);
        });
    };
    auto late = ask("/late");
    auto held = ask("/held");
    ASSERT_TRUE(spinUntil([&] { return server.heldCount() == 2; }, 20));
    advanceFor(0.9);
    EXPECT_EQ(late.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(server.heldCount(), 2u);
    advanceFor(0.2);
    EXPECT_EQ(server.heldCount(), 1u);
    EXPECT_NE(late.get().find("\r\n\r\nlate"), std::string::npos);
    EXPECT_EQ(held.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    server.releaseHeld();
    EXPECT_NE(held.get().find("\r\n\r\nheld"), std::string::npos);
    EXPECT_EQ(server.heldCount(), 0u);
}

// A reply that trickles for ever keeps its connection until the server stops, and stopping ends it at
// once rather than waiting for the stream.
TEST(FixtureServerRepliesTest, ATrickleGoesOnUntilTheServerStops) {
    FixtureServer server;
    server.setReply("/trickle", FixtureReply{.trickle = 0.01});
    auto reply = std::async(std::launch::async, [&server] {
        return rawExchange(server.port(),
                           "GET /trickle HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", 60);
    });
    ASSERT_TRUE(spinUntil([&] { return server.requestCount() == 1; }, 20));
    EXPECT_EQ(reply.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
        << "still trickling";
    finishesWithin(20, [&] { server.stop(); });
    EXPECT_NE(reply.get().find("\r\n\r\n1\r\n.\r\n"), std::string::npos) << "one byte a chunk";
}

}  // namespace
}  // namespace folia::test
