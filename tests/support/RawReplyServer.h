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
    explicit RawReplyServer(std::string reply);
    ~RawReplyServer();
    RawReplyServer(const RawReplyServer&) = delete;
    RawReplyServer& operator=(const RawReplyServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/") const;

private:
    void serve();

    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace folia::test
