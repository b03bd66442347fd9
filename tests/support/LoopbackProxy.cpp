/*
 * Relays HTTP requests and CONNECT tunnels to a single local port. One thread accepts connections
 * and gives each a thread of its own, which reads the request head, records the target, connects
 * upstream and then copies bytes until a side closes. The target list is shared with the test's
 * thread under the mutex. The waits for input last at most 20 ms, so that the stop flag set by the
 * destructor is soon seen.
 */
#include "tests/support/LoopbackProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>

#include "tests/support/Loopback.h"

namespace folia::test {

namespace {

// One send may take only part of the bytes, so it repeats with the rest. MSG_NOSIGNAL turns a
// closed peer into a false result instead of a SIGPIPE that would end the test program.
bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

int connectUpstream(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

}  // namespace

// If listening fails, no thread starts and port() stays 0.
LoopbackProxy::LoopbackProxy(int upstreamPort) : upstreamPort_(upstreamPort) {
    listener_ = listenOnLoopback(&port_);
    if (listener_ >= 0) thread_ = std::thread([this] { serve(); });
}

// The accepting thread is joined first: after that relays_ can't grow, so it is walked without a
// lock. The listener is closed last because serve() polls it.
LoopbackProxy::~LoopbackProxy() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    for (auto& relay : relays_) relay.join();
    if (listener_ >= 0) ::close(listener_);
}

std::string LoopbackProxy::url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> LoopbackProxy::targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}

void LoopbackProxy::serve() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // Finished threads stay in the vector until the destructor joins them.
        if (fd >= 0) relays_.emplace_back([this, fd] { relay(fd); });
    }
}

void LoopbackProxy::relay(int client) {
    std::string head;
    char buffer[16384];
    // A read may run past the blank line; those extra bytes stay in head and are forwarded later.
    while (!stopping_ && head.find("\r\n\r\n") == std::string::npos) {
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 20) == 0) continue;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<size_t>(n));
    }
    const size_t headEnd = head.find("\r\n\r\n");
    const size_t lineEnd = head.find("\r\n");
    const size_t space = head.find(' ');
    const size_t secondSpace = space == std::string::npos ? space : head.find(' ', space + 1);
    // The request line needs two spaces before its end; anything else, or a head cut short, is
    // dropped without a reply or a record.
    if (headEnd == std::string::npos || secondSpace == std::string::npos || secondSpace > lineEnd) {
        ::close(client);
        return;
    }
    const std::string method = head.substr(0, space);
    const std::string target = head.substr(space + 1, secondSpace - space - 1);
    const int upstream = connectUpstream(upstreamPort_);
    std::string forward;
    if (method == "CONNECT") {
        {
            // Recorded before any answer goes out, so a client that has its reply can already find
            // its target in targets().
            std::lock_guard lock(mutex_);
            targets_.push_back("CONNECT " + target);
        }
        if (upstream < 0 || !sendAll(client, "HTTP/1.1 200 Connection established\r\n\r\n")) {
            if (upstream >= 0) ::close(upstream);
            ::close(client);
            return;
        }
        // Whatever the client sent straight after its head already belongs to the tunnel.
        forward = head.substr(headEnd + 4);
    } else {
        // "http://host:port/path?query": the host is recorded, the path sent on.
        const size_t hostStart = target.find("://");
        // With scheme http, host "h:80" and path "/x", hostStart is 4 and pathStart 11, so 11 - 4
        // - 3 = 4 characters are recorded. A target without a scheme is recorded and forwarded
        // whole.
        const size_t pathStart = hostStart == std::string::npos ? 0 : target.find('/', hostStart + 3);
        {
            std::lock_guard lock(mutex_);
            targets_.push_back(hostStart == std::string::npos
                                   ? target
                                   : target.substr(hostStart + 3, pathStart == std::string::npos
                                                                      ? std::string::npos
                                                                      : pathStart - hostStart - 3));
        }
        if (upstream < 0) {
            sendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            ::close(client);
            return;
        }
        const std::string path = pathStart == std::string::npos ? "/" : target.substr(pathStart);
        forward = method + " " + path + head.substr(secondSpace, lineEnd - secondSpace) + "\r\n";
        // The other header lines, without the client's wishes for the connection, then one request only.
        size_t at = lineEnd + 2;
        // The last header line ends at headEnd, which moves at beyond it; with no headers the loop
        // never runs.
        while (at < headEnd) {
            const size_t end = head.find("\r\n", at);
            const std::string line = head.substr(at, end - at);
            std::string name = line.substr(0, line.find(':'));
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (name != "connection" && name != "proxy-connection" && name != "keep-alive")
                forward += line + "\r\n";
            at = end + 2;
        }
        // Asking the upstream to close is what ends the copying below once the reply is complete.
        // Body bytes already read follow the head.
        forward += "Connection: close\r\n\r\n" + head.substr(headEnd + 4);
    }
    bool open = sendAll(upstream, forward);
    // Bytes both ways until either side closes.
    while (open && !stopping_) {
        pollfd p[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
        if (::poll(p, 2, 20) <= 0) continue;
        for (int i = 0; i < 2 && open; ++i) {
            // Hang-ups and errors count as readable too: recv then returns 0 or less, which ends
            // the relay.
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::recv(p[i].fd, buffer, sizeof buffer, 0);
            // Index 1 - i is the opposite side. The end of either direction ends both.
            open = n > 0 && sendAll(p[1 - i].fd, std::string_view(buffer, static_cast<size_t>(n)));
        }
    }
    ::close(upstream);
    ::close(client);
}

}  // namespace folia::test
