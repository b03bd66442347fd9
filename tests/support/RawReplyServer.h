#pragma once
// A loopback server that answers every connection with the same bytes exactly as given (status line,
// headers and body written by the test) and then closes it: for replies a well-behaved HTTP server
// never sends, such as a body shorter than its length or one without any length.
#include <atomic>
#include <string>
#include <thread>

namespace folia::test {

class RawReplyServer {
public:
    // keepOpen: after its reply a connection stays open; a second request on it is read and the
    // connection closed without an answer, as a server does that has just let an idle connection go.
    // ipv6: listens on ::1 instead of 127.0.0.1.
    explicit RawReplyServer(std::string reply, bool keepOpen = false, bool ipv6 = false);
    ~RawReplyServer();
    RawReplyServer(const RawReplyServer&) = delete;
    RawReplyServer& operator=(const RawReplyServer&) = delete;

    int port() const { return port_; }
    int connections() const { return connections_; }
    // Request heads read, answered or not.
    int requests() const { return requests_; }
    std::string url(const std::string& path = "/") const;

private:
    void serve();
    // Reads one request's head; false when none came.
    bool readRequest(int fd);

    std::string reply_;
    bool keepOpen_ = false;
    bool ipv6_ = false;
    std::atomic<int> connections_{0};
    std::atomic<int> requests_{0};
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace folia::test
