/*
 * Runs one background thread that takes connections one after another, waits for a request head,
 * sends the fixed reply and closes. The destructor shares a stop flag with that thread and joins
 * it before the listening socket goes.
 */
#include "tests/support/RawReplyServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/Loopback.h"

namespace folia::test {

RawReplyServer::RawReplyServer(std::string reply, bool keepOpen, bool ipv6)
    : reply_(std::move(reply)), keepOpen_(keepOpen), ipv6_(ipv6) {
    listener_ = listenOnLoopback(&port_, ipv6);
    // Without a listener no thread starts, which is why the destructor tests joinable().
    if (listener_ < 0) return;
    thread_ = std::thread([this] { serve(); });
}

RawReplyServer::~RawReplyServer() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

std::string RawReplyServer::url(const std::string& path) const {
    return std::string(ipv6_ ? "http://[::1]:" : "http://127.0.0.1:") + std::to_string(port_) + path;
}

void RawReplyServer::serve() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The 50 ms limit brings the loop back to stopping_ even when nobody connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++connections_;
        // Answers whatever the request asked.
        readRequest(fd);
        ::send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        if (keepOpen_) readRequest(fd);
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

bool RawReplyServer::readRequest(int fd) {
    std::string request;
    char buffer[2048];
    for (int waited = 0; request.find("\r\n\r\n") == std::string::npos;) {
        pollfd r{fd, POLLIN, 0};
        const int ready = ::poll(&r, 1, 50);
        // Only empty waits are counted: 40 of 50 ms reach 2000 and give up. Stopping ends the wait
        // at once.
        if (ready < 0 || stopping_ || (ready == 0 && (waited += 50) >= 2000)) return false;
        if (ready == 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        request.append(buffer, static_cast<size_t>(n));
    }
    ++requests_;
    return true;
}

}  // namespace folia::test
