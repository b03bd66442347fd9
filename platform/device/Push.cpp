/*
 * Receives JSON payloads over a Unix-domain stream socket, passes each parsed dictionary to one
 * handler, and makes and keeps the device token. The receiving side is a run loop source: prepare
 * lists its descriptors for polling, dispatch reads those that are ready, and a payload goes
 * through deliverJSON to deliver once its sender has closed. The sending side connects to the same
 * path, writes the bytes and closes, so the end of the connection is what marks the end of a
 * payload. A payload that comes while no handler is set is dropped.
 */
#include "device/Push.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

namespace dev {

namespace {
// Bounds what one connection may buffer, since a peer that keeps writing without closing would
// otherwise grow it without end.
constexpr size_t kMaxPayload = 64 * 1024;

bool fillAddress(sockaddr_un& addr, const std::filesystem::path& path) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    auto s = path.string();
    // sun_path must hold the terminating zero too, so a path of exactly its size is refused; the
    // copy below takes size() + 1 bytes.
    if (s.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return true;
}
}  // namespace

// The listening socket on the run loop: one connection carries one payload, read until the peer closes.
class PushSocketSource : public fnd::RunLoopSource {
public:
    PushSocketSource(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    ~PushSocketSource() override {
        for (auto& c : clients_) ::close(c.fd);
        ::close(fd_);
        // Closing a socket leaves its file behind, so it is removed by name; with an error code a
        // failure cannot throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    double prepare(std::vector<pollfd>& fds) override {
        // The listening descriptor has to come first: dispatch takes index 0 for it and the rest
        // for clients.
        fds.push_back({fd_, POLLIN, 0});
        for (auto& c : clients_) fds.push_back({c.fd, POLLIN, 0});
        return -1;
    }
    void dispatch(const pollfd* fds, size_t count) override {
        // Clients first: the listening descriptor may add new ones.
        for (size_t i = 1; i < count; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            // Found by descriptor, not by index, because erasing a client in this loop shifts
            // those behind it while fds keeps the old order.
            auto it =
                std::find_if(clients_.begin(), clients_.end(), [&](auto& c) { return c.fd == fds[i].fd; });
            if (it == clients_.end()) continue;
            char buf[4096];
            ssize_t n = ::read(it->fd, buf, sizeof buf);
            // With 65,000 bytes held, a read of 536 still fits the limit of 65,536; one of 537
            // ends the connection.
            if (n > 0 && it->data.size() + size_t(n) <= kMaxPayload) {
                it->data.append(buf, size_t(n));
                continue;
            }
            // Only an orderly end of stream gives a payload; a read error or too many bytes
            // discards what had arrived.
            std::string payload = n == 0 ? std::move(it->data) : std::string();
            ::close(it->fd);
            clients_.erase(it);
            if (!payload.empty() && !Push::shared().deliverJSON(payload))
                fnd::Log::warning("push: payload is not a JSON object");
        }
        if (count > 0 && (fds[0].revents & POLLIN)) {
            // Non-blocking, so that reading from a client cannot stall the run loop.
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (c >= 0) clients_.push_back({c, {}});
        }
    }

private:
    struct Client {
        int fd;
        std::string data;
    };
    int fd_;
    std::filesystem::path path_;
    std::vector<Client> clients_;
};

Push& Push::shared() {
    static auto* push = new Push();
    return *push;
}

std::filesystem::path Push::socketPath() {
    return fnd::Paths::home() / "push.sock";
}

std::filesystem::path Push::tokenPath() {
    return fnd::Paths::home() / "push-token";
}

std::string Push::deviceToken() {
    auto file = tokenPath();
    std::string token;
    if (fnd::Paths::readFile(file, token) && token.size() == 64) return token;
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    token.clear();
    for (int i = 0; i < 32; ++i) {
        // Each byte gives two digits, high half first: 0xA7 becomes "a7", so 32 rounds make the 64
        // characters checked above.
        unsigned b = rd() & 0xFF;
        token.push_back(hex[b >> 4]);
        token.push_back(hex[b & 15]);
    }
    fnd::Paths::atomicWrite(file, token, 0600);
    return token;
}

bool Push::deliverJSON(const std::string& json) {
    auto payload = fnd::parseJson(json);
    if (!payload || !payload->isDict()) return false;
    deliver(*payload);
    return true;
}

void Push::deliver(const fnd::PlistValue& payload) {
    if (handler_) handler_(payload);
}

bool Push::startListening() {
    // Without this a second call would remove the file of the socket in use.
    if (source_) return true;
    auto path = socketPath();
    sockaddr_un addr;
    if (!fillAddress(addr, path)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    std::error_code ec;
    // bind refuses a path that exists, so the name has to be free before it.
    std::filesystem::remove(path, ec);  // a socket left by an instance that ended
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return false;
    }
    ::chmod(path.c_str(), 0600);
    // From here the source owns the descriptor and closes it when destroyed.
    source_ = std::make_shared<PushSocketSource>(fd, path);
    fnd::RunLoop::main().addSource(source_);
    return true;
}

void Push::stopListening() {
    if (!source_) return;
    fnd::RunLoop::main().removeSource(source_.get());
    source_.reset();
}

bool Push::sendToRunningInstance(const std::string& json) {
    sockaddr_un addr;
    if (!fillAddress(addr, socketPath())) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return false;
    }
    size_t off = 0;
    while (off < json.size()) {
        // MSG_NOSIGNAL turns a peer's early close into an error instead of a SIGPIPE that would
        // end the process. A send may take only part of the bytes, hence the loop.
        ssize_t n = ::send(fd, json.data() + off, json.size() - off, MSG_NOSIGNAL);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        off += size_t(n);
    }
    ::close(fd);
    // True means the bytes were handed to the socket, not that the receiver could parse them.
    return true;
}

}  // namespace dev
