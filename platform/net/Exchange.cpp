/*
 * Drives one HTTP request as a chain of non-blocking steps: resolve, connect, TLS handshake when
 * the URL is secure, send, receive. The owner polls what want() gives and calls advance(), which
 * runs step after step until one must wait or the exchange ends. Redirects and the retry of a
 * stale kept connection both start the chain again through begin(), so state there belongs to one
 * attempt. A pool shared by all exchanges under a mutex holds idle connections by origin: begin()
 * takes from it, and a fully read reply that allows keep-alive gives back. The parser's output
 * passes through deliverHead(), which lets the sink see a head before its body and holds back
 * followed redirects.
 */
#include "net/Exchange.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "net/TlsSession.h"

namespace net {

namespace {

// The buffer of this size is on the stack of receiveSome(), so a larger value needs that much more
// stack on whichever thread drives the exchange.
constexpr size_t kReadChunk = 64 * 1024;
constexpr int kMaxRedirects = 5;
// Idle connections kept for the next request to the same origin, and for how long.
constexpr size_t kPoolPerOrigin = 4;
constexpr size_t kPoolTotal = 16;
constexpr auto kPoolIdle = std::chrono::seconds(60);

// What a read or write on a connection came to, plain or secure alike.
using Io = TlsSession::Io;

// Other 3xx replies, such as 304, are final responses and go to the sink.
bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// Owns its descriptor. A null tls means plain HTTP; origin is the key the pool matches on, and
// idleSince has meaning only while the connection is in the pool.
struct Exchange::Connection {
    int fd = -1;
    std::unique_ptr<TlsSession> tls;
    std::string origin;
    std::chrono::steady_clock::time_point idleSince{};

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        // The session works on fd, so it has to go before the descriptor is closed.
        tls.reset();
        if (fd >= 0) ::close(fd);
    }

    // Sets count only on a plain read that returns Ok. WantRead means nothing is there yet, while
    // a recv of 0 is the peer's orderly close and comes back as Closed, which may still be a valid
    // end of a reply.
    Io read(char* buffer, size_t capacity, size_t* count, std::string* error) {
        if (tls) {
            const Io io = tls->read(buffer, capacity, count);
            if (io == Io::Failed) *error = tls->error();
            return io;
        }
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, capacity, 0);
            if (n > 0) {
                *count = static_cast<size_t>(n);
                return Io::Ok;
            }
            if (n == 0) return Io::Closed;
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return Io::WantRead;
            *error = std::strerror(errno);
            return Io::Failed;
        }
    }

    Io write(const char* data, size_t size, size_t* count, std::string* error) {
        if (tls) {
            const Io io = tls->write(data, size, count);
            if (io == Io::Failed) *error = tls->error();
            // A close can end a reply but not a request, so for a write it counts as a failure.
            return io == Io::Closed ? Io::Failed : io;
        }
        for (;;) {
            // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise
            // SIGPIPE, which by default ends the process. The call may take fewer bytes than
            // asked; the caller goes on from count.
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n >= 0) {
                *count = static_cast<size_t>(n);
                return Io::Ok;
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return Io::WantWrite;
            *error = std::strerror(errno);
            return Io::Failed;
        }
    }

    // An idle connection is fit for another request while the peer has neither closed it nor sent
    // anything unasked.
    bool stillIdle() const {
        // Bytes the TLS session has already taken off the socket would not show in the poll below.
        if (tls && tls->hasBuffered()) return false;
        pollfd p{fd, POLLIN, 0};
        // A timeout of 0 makes this a check without waiting. A peer's close also makes the socket
        // readable, so only a result of 0, no event at all, means fit for use.
        return ::poll(&p, 1, 0) == 0;
    }
};

namespace {

// Exchanges on the run loop and on background threads share this, hence the mutex. idle_ stays in
// the order of put(), oldest first, and both the search in take() and the evictions in put() rely
// on that.
class ConnectionPool {
public:
    static ConnectionPool& shared() {
        // Never deleted, so a thread still running while the process exits cannot find the pool
        // destroyed.
        static auto* pool = new ConnectionPool();
        return *pool;
    }

    std::unique_ptr<Exchange::Connection> take(const std::string& origin) {
        std::lock_guard lock(mutex_);
        dropExpired();
        // The newest first; one the peer has let go meanwhile is dropped.
        for (size_t i = idle_.size(); i-- > 0;) {
            if (idle_[i]->origin != origin) continue;
            std::unique_ptr<Exchange::Connection> connection = std::move(idle_[i]);
            // Erasing at i leaves the lower indexes as they were, so the downward loop can go on.
            // A connection that fails the check below is closed when its pointer goes out of
            // scope.
            idle_.erase(idle_.begin() + static_cast<std::ptrdiff_t>(i));
            if (connection->stillIdle()) return connection;
        }
        return nullptr;
    }

    // The connection must not be null and its reply must have been read to the end. With 4 idle
    // for its origin, a fifth replaces the oldest of those; with 16 in all and fewer than 4 of its
    // origin, the oldest of any origin goes. Either way one leaves before one enters, so both
    // limits hold.
    void put(std::unique_ptr<Exchange::Connection> connection) {
        connection->idleSince = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex_);
        dropExpired();
        size_t sameOrigin = 0;
        for (auto& c : idle_) sameOrigin += c->origin == connection->origin;
        if (sameOrigin >= kPoolPerOrigin) {
            auto oldest = std::find_if(idle_.begin(), idle_.end(),
                                       [&](const auto& c) { return c->origin == connection->origin; });
            idle_.erase(oldest);
        } else if (idle_.size() >= kPoolTotal) {
            idle_.erase(idle_.begin());
        }
        idle_.push_back(std::move(connection));
    }

private:
    // The caller must hold mutex_. This runs only from take() and put(), so a connection may stay
    // open past its 60 seconds until the next of those calls.
    void dropExpired() {
        const auto now = std::chrono::steady_clock::now();
        std::erase_if(idle_, [&](const auto& c) { return now - c->idleSince > kPoolIdle; });
    }

    std::mutex mutex_;
    std::vector<std::unique_ptr<Exchange::Connection>> idle_;
};

}  // namespace

// A host name looked up on a thread of its own, so that neither the run loop nor a cancellable
// background wait blocks on the resolver; the lookup signals its descriptor when it is done. Numeric
// addresses need no lookup.
struct Exchange::Lookup {
    struct Address {
        sockaddr_storage storage;
        socklen_t length;
    };
    // Guards done, error and addresses between the resolver thread and the exchange.
    std::mutex mutex;
    bool done = false;
    // Written only before done is set; read only once it is.
    std::vector<Address> addresses;
    std::string error;
    // An eventfd that becomes readable when the thread has finished; -1 when a numeric address
    // made a thread needless or no eventfd could be had.
    int fd = -1;

    ~Lookup() {
        if (fd >= 0) ::close(fd);
    }

    // Tries the host as a numeric address on the spot, and starts a thread only if that fails. A
    // failure to start one is reported as a finished lookup with an error, so the exchange meets
    // it in its Resolve step like any other.
    static std::shared_ptr<Lookup> start(const std::string& host, int port) {
        auto lookup = std::make_shared<Lookup>();
        if (lookup->resolve(host, port, AI_NUMERICHOST)) return lookup;
        // The failed numeric attempt left its error here; kept, it would make a later successful
        // lookup count as failed.
        lookup->error.clear();
        lookup->fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (lookup->fd < 0) {
            lookup->error = "The host name could not be looked up";
            lookup->done = true;
            return lookup;
        }
        try {
            // The thread holds its own shared_ptr, so an exchange that ends early can drop the
            // lookup while the resolver is still busy.
            std::thread([lookup, host, port] {
                lookup->resolve(host, port, AI_ADDRCONFIG);
                const uint64_t one = 1;
                [[maybe_unused]] ssize_t written = ::write(lookup->fd, &one, sizeof one);
            }).detach();
        } catch (const std::exception&) {
            lookup->error = "The host name could not be looked up";
            lookup->done = true;
        }
        return lookup;
    }

    bool isDone() {
        std::lock_guard lock(mutex);
        return done;
    }

private:
    // Done when it found addresses or the lookup asked for more than a numeric address.
    bool resolve(const std::string& host, int port, int flags) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = flags;
        addrinfo* found = nullptr;
        // Called before the lock is taken, since it may block for long and isDone() on the run
        // loop needs the same mutex.
        const int result = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
        std::lock_guard lock(mutex);
        if (result != 0) {
            error = "Could not resolve host " + host + ": " + ::gai_strerror(result);
        } else {
            for (addrinfo* a = found; a; a = a->ai_next) {
                if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
                Address address{};
                std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
                address.length = a->ai_addrlen;
                addresses.push_back(address);
            }
            if (addresses.empty()) error = "Could not resolve host " + host;
        }
        if (found) ::freeaddrinfo(found);
        // For a host name, the numeric attempt finds nothing and leaves done false, so start()
        // goes on to the thread. The thread's call passes no AI_NUMERICHOST and is done whether or
        // not it found addresses.
        done = !addresses.empty() || !(flags & AI_NUMERICHOST);
        return done;
    }
};

Exchange::Exchange(Url url, Request request, Sink& sink)
    : url_(std::move(url)), request_(std::move(request)), sink_(sink) {
    begin();
}

Exchange::~Exchange() = default;

// Starts an attempt for the current url_ and request_: at construction, after a redirect, and for
// a retry. It leaves redirects_ and retried_ alone, since these count across attempts.
void Exchange::begin() {
    step_ = Step::Resolve;
    anyReceived_ = false;
    redirecting_ = false;
    headSeen_ = false;
    status_ = 0;
    parser_ = std::make_unique<ResponseParser>(request_.acceptEncoding, request_.method == "HEAD");
    startRequestBytes();
    // A retry skips the pool, where other connections to the same origin may have gone stale as
    // well.
    if (!retried_) connection_ = ConnectionPool::shared().take(url_.origin());
    reused_ = connection_ != nullptr;
    if (reused_) {
        step_ = Step::Send;
        wantEvents_ = POLLOUT;
        return;
    }
    lookup_ = Lookup::start(url_.host, url_.port);
    nextAddress_ = 0;
}

// Built anew for each attempt, because sendSome() releases the bytes once sent and a redirect may
// change the target, the method or the body.
void Exchange::startRequestBytes() {
    out_ = request_.method + " " + url_.target + " HTTP/1.1\r\nHost: " + url_.authority() +
           "\r\nAccept: */*\r\n";
    if (request_.acceptEncoding) out_ += "Accept-Encoding: gzip, deflate\r\n";
    if (!request_.contentType.empty()) out_ += "Content-Type: " + request_.contentType + "\r\n";
    // A POST with an empty body still states a length of 0.
    if (!request_.body.empty() || request_.method == "POST")
        out_ += "Content-Length: " + std::to_string(request_.body.size()) + "\r\n";
    out_ += "\r\n";
    out_ += request_.body;
    outSent_ = 0;
}

// The descriptor can change with any advance(), through a new address, a retry or a redirect, so
// ask again before each poll.
pollfd Exchange::want() const {
    if (outcome_ != Outcome::Running || dueNow()) return {-1, 0, 0};
    if (step_ == Step::Resolve) return {lookup_ ? lookup_->fd : -1, POLLIN, 0};
    return {connection_ ? connection_->fd : -1, wantEvents_, 0};
}

bool Exchange::dueNow() const {
    if (outcome_ != Outcome::Running) return false;
    if (step_ == Step::Resolve) return !lookup_ || lookup_->isDone();
    // Bytes already inside the TLS session no longer make the socket readable, so polling for them
    // could wait forever.
    return step_ == Step::Receive && connection_ && connection_->tls && connection_->tls->hasBuffered();
}

void Exchange::advance(short revents) {
    // Each step either moves on to the next or stops where it must wait.
    for (int guard = 0; guard < 64 && outcome_ == Outcome::Running; ++guard) {
        const Step before = step_;
        switch (step_) {
            case Step::Resolve: {
                if (!lookup_->isDone()) return;
                if (lookup_->fd >= 0) {
                    uint64_t value = 0;
                    // done is set before the thread writes, so there may be nothing to read yet;
                    // the eventfd is non-blocking and the read then just returns.
                    [[maybe_unused]] ssize_t n = ::read(lookup_->fd, &value, sizeof value);
                }
                std::string error;
                {
                    std::lock_guard lock(lookup_->mutex);
                    error = lookup_->error;
                }
                if (!error.empty()) return fail(ErrorKind::ConnectionFailure, error);
                connectNext();
                break;
            }
            case Step::Connect: {
                int error = 0;
                socklen_t length = sizeof error;
                // SO_ERROR gives the result of a non-blocking connect. It is also 0 while the
                // connect is still under way, so success needs a writable or hang-up event from
                // poll as well.
                if (::getsockopt(connection_->fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
                if (error == EINPROGRESS || error == EALREADY) return;
                if (error == 0 && !(revents & (POLLOUT | POLLERR | POLLHUP))) return;
                if (error != 0) {
                    lastConnectError_ = error;
                    connection_.reset();
                    // A failed address is not the end: the next one is tried, and the exchange
                    // fails only when none is left.
                    connectNext();
                    break;
                }
                connected();
                break;
            }
            case Step::Handshake: {
                const Io io = connection_->tls->handshake();
                if (io == Io::WantRead || io == Io::WantWrite) {
                    wantEvents_ = io == Io::WantRead ? POLLIN : POLLOUT;
                    return;
                }
                if (io != Io::Ok)
                    return fail(ErrorKind::ConnectionFailure, "The secure connection to " + url_.host +
                                                                  " failed: " + connection_->tls->error());
                step_ = Step::Send;
                break;
            }
            case Step::Send:
                if (!sendSome()) return;
                break;
            case Step::Receive:
                if (!receiveSome()) return;
                break;
            case Step::Ended:
                return;
        }
        // A step that stays the same, such as Connect moving to the next address, has a new wait
        // to make, so control returns to the poller.
        if (step_ == before && step_ != Step::Resolve) return;
        // The events belonged to the step just done; the next step may be on another descriptor
        // and must not take them for its own.
        revents = 0;
    }
}

// Tries addresses in the resolver's order. nextAddress_ keeps its place between calls, so each
// address gets one try per attempt.
void Exchange::connectNext() {
    const std::vector<Lookup::Address>& addresses = lookup_->addresses;
    while (nextAddress_ < addresses.size()) {
        const size_t i = nextAddress_++;
        const int fd =
            ::socket(addresses[i].storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            lastConnectError_ = errno;
            continue;
        }
        connection_ = std::make_unique<Connection>();
        // From here the Connection owns the descriptor, so resetting it on failure also closes the
        // socket.
        connection_->fd = fd;
        connection_->origin = url_.origin();
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addresses[i].storage), addresses[i].length) ==
            0) {
            connected();
            return;
        }
        // A connect interrupted by a signal carries on in the background just like one in
        // progress, so both are waited for in the same way.
        if (errno == EINPROGRESS || errno == EINTR) {
            step_ = Step::Connect;
            wantEvents_ = POLLOUT;
            return;
        }
        lastConnectError_ = errno;
        connection_.reset();
    }
    fail(ErrorKind::ConnectionFailure,
         "Could not connect to " + url_.authority() + ": " +
             std::strerror(lastConnectError_ ? lastConnectError_ : ECONNREFUSED));
}

void Exchange::connected() {
    if (!url_.secure()) {
        step_ = Step::Send;
        wantEvents_ = POLLOUT;
        return;
    }
    std::string error;
    connection_->tls = TlsSession::start(connection_->fd, url_.host, &error);
    if (!connection_->tls)
        return fail(ErrorKind::ConnectionFailure, "No secure connection could be made: " + error);
    step_ = Step::Handshake;
    wantEvents_ = POLLOUT;
}

// True tells advance() to go on with the current step, false to return to the poller or stop.
// outSent_ keeps the place after a partial write.
bool Exchange::sendSome() {
    while (outSent_ < out_.size()) {
        size_t count = 0;
        std::string error;
        const Io io = connection_->write(out_.data() + outSent_, out_.size() - outSent_, &count, &error);
        if (io == Io::WantRead || io == Io::WantWrite) {
            // TLS may need to read before it can write, so the event waited for follows the
            // session and not the direction of the data.
            wantEvents_ = io == Io::WantRead ? POLLIN : POLLOUT;
            return false;
        }
        if (io != Io::Ok) {
            retryOrFail("The request could not be sent: " + error);
            // Still running here means begin() has set up a new attempt, which advance() can take
            // on at once.
            return outcome_ == Outcome::Running;
        }
        outSent_ += count;
    }
    // Frees the copy of the body while the reply is awaited; a later attempt rebuilds it from
    // request_.
    out_.clear();
    out_.shrink_to_fit();
    step_ = Step::Receive;
    wantEvents_ = POLLIN;
    return true;
}

// Called before each piece of body and again after each feed, so a head without a body is
// delivered too. A 302 with a Location is held back when redirects are followed; without a
// Location it is final.
bool Exchange::deliverHead() {
    if (headSeen_ || !parser_->headDone()) return true;
    headSeen_ = true;
    if (request_.followRedirects && isRedirect(parser_->status()) && !parser_->header("location").empty()) {
        redirecting_ = true;
        return false;
    }
    status_ = parser_->status();
    sink_.head(*parser_);
    return true;
}

// Reads until the socket has no more, the exchange ends or a new attempt begins. Each path returns
// false, so advance() then returns to its caller.
bool Exchange::receiveSome() {
    char buffer[kReadChunk];
    const auto sink = [this](std::string_view bytes) { return deliverHead() && sink_.body(bytes); };
    // After the parser has taken what there is: where the response stands.
    const auto settle = [this](bool parsed) {
        if (parsed) deliverHead();
        // Must come before the check of parsed: deliverHead() refusing a redirect's body also
        // makes the parser stop without an error, which would otherwise pass for a stop by the
        // receiver.
        if (redirecting_) return followRedirect();
        if (!parsed) {
            if (parser_->error().empty()) return finish(Outcome::Stopped);
            return fail(parser_->decodingFailed() ? ErrorKind::Other : ErrorKind::ConnectionFailure,
                        "The reply is not valid HTTP: " + parser_->error());
        }
        if (!parser_->done()) return;
        // Must come before finish(), which closes whatever connection_ still holds.
        if (connection_ && parser_->keepAlive()) ConnectionPool::shared().put(std::move(connection_));
        finish(Outcome::Done);
    };
    for (;;) {
        size_t count = 0;
        std::string error;
        const Io io = connection_->read(buffer, sizeof buffer, &count, &error);
        if (io == Io::WantRead || io == Io::WantWrite) {
            wantEvents_ = io == Io::WantRead ? POLLIN : POLLOUT;
            return false;
        }
        if (io == Io::Ok) {
            anyReceived_ = true;
            settle(parser_->feed(std::string_view(buffer, count), sink));
            // settle() may have followed a redirect, in which case connection_ may be null and
            // parser_ is a new one, so this loop must not read on.
            if (outcome_ != Outcome::Running || step_ != Step::Receive) return false;
            continue;
        }
        if (!anyReceived_ && reused_) {
            retryOrFail("The connection was closed");
            return false;
        }
        if (io == Io::Failed)
            return fail(ErrorKind::ConnectionFailure, anyReceived_ ? "The reply was cut short: " + error
                                                                   : "The server sent nothing: " + error),
                   false;
        // A reply may be delimited by the close itself; the parser decides whether what came is
        // whole.
        const bool whole = parser_->finishAtClose(sink);
        // Dropped before settle(), whose null checks then keep a closed connection out of the
        // pool.
        connection_.reset();
        settle(whole);
        return false;
    }
}

void Exchange::followRedirect() {
    // redirects_ goes from 5 to 6 on the sixth redirect, which fails; five are followed.
    if (++redirects_ > kMaxRedirects) return fail(ErrorKind::Other, "Too many redirects");
    const int status = parser_->status();
    auto next = Url::resolve(url_, parser_->header("location"));
    if (!next) return fail(ErrorKind::Other, "A redirect led to a URL that is not http or https");
    // A 303 turns everything but HEAD into a GET, and 301 and 302 do so for POST alone. 307 and
    // 308 send the same method and body again.
    if ((status == 303 && request_.method != "HEAD") ||
        ((status == 301 || status == 302) && request_.method == "POST")) {
        request_.method = "GET";
        request_.body.clear();
        request_.contentType.clear();
    }
    // Only a fully read reply may be pooled: the rest of an unread body would be taken for the
    // start of the next reply.
    if (connection_ && parser_->done() && parser_->keepAlive())
        ConnectionPool::shared().put(std::move(connection_));
    connection_.reset();
    url_ = std::move(*next);
    // Each hop may again meet a stale kept connection, so each gets its own retry.
    retried_ = false;
    begin();
}

// Once any reply byte has come, or after one retry, the failure is final.
void Exchange::retryOrFail(const std::string& text) {
    if (reused_ && !anyReceived_ && !retried_) {
        // A kept connection the peer had closed meanwhile: the request goes again on a new one.
        retried_ = true;
        connection_.reset();
        begin();
        return;
    }
    fail(ErrorKind::ConnectionFailure, text);
}

void Exchange::fail(ErrorKind kind, const std::string& text) {
    errorKind_ = kind;
    errorText_ = text;
    finish(Outcome::Failed);
}

void Exchange::finish(Outcome outcome) {
    // The first outcome stands; later calls change nothing here.
    if (outcome_ != Outcome::Running) return;
    outcome_ = outcome;
    if (outcome == Outcome::Stopped) {
        errorKind_ = ErrorKind::Other;
        errorText_ = "The receiver stopped the transfer";
    }
    step_ = Step::Ended;
    // Closes the connection unless the pool has taken it over. An unfinished lookup lives on
    // through its thread's own reference.
    connection_.reset();
    lookup_.reset();
}

}  // namespace net
