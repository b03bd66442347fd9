#pragma once
// An HTTP proxy on 127.0.0.1 for tests of a client that reaches its server through one: every request
// it is sent ("GET http://any.host:port/path", or "CONNECT any.host:port" for https) goes to one
// upstream port on 127.0.0.1, whatever host the request names, so that a host name that resolves
// nowhere is reached only through the proxy. Each connection carries one request (the proxy asks the
// upstream to close after it); the proxy records the host of each.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace folia::test {

class LoopbackProxy {
public:
    explicit LoopbackProxy(int upstreamPort);
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>", as a proxy variable names it.
    std::string url() const;
    // "host:port" of each request received, in order ("CONNECT " before it for a tunnel).
    std::vector<std::string> targets() const;

private:
    void serve();
    void relay(int client);

    int upstreamPort_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
    std::vector<std::thread> relays_;
    std::thread thread_;
};

}  // namespace folia::test
