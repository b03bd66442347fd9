#include "tests/support/FixtureServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include "foundation/RunLoop.h"
#include "foundation/Timer.h"

namespace folia::test {

// What the server threads and the main run loop share: held replies and the server's part in the
// driver's waits. It is a run-loop source only to say how far the server's work has got.
struct FixtureServer::Shared : fnd::RunLoopSource {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    // One flag per held reply, set when it may go on.
    std::vector<std::shared_ptr<bool>> holds;
    std::atomic<size_t> held{0};
    std::atomic<uint64_t> moves{0};
    // Replies being worked on and not held back.
    std::atomic<int> active{0};
    // Connections handed to the server's threads and not yet done with.
    std::atomic<size_t> connections{0};
    // The listening socket, while there is one: a connection waiting there to be accepted is work too.
    std::atomic<int> listenFd{-1};

    double prepare(std::vector<pollfd>&) override { return -1; }
    void dispatch(const pollfd*, size_t) override {}
    uint64_t progress() const override { return moves; }
    bool working() const override {
        if (active > 0 || connections > held) return true;
        const int fd = listenFd;
        if (fd < 0) return false;
        pollfd waiting{fd, POLLIN, 0};
        return ::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN);
    }

    // Under the mutex: lets one held reply go on.
    void releaseLocked(const std::shared_ptr<bool>& hold) {
        if (*hold) return;
        *hold = true;
        ++active;
        ++moves;
        std::erase(holds, hold);
        held = holds.size();
    }
};

namespace {
// The library's thread pool, counting the connections it has been given until each is done with, so
// that the time between accepting a connection and reading its request counts as work.
class CountingQueue : public httplib::TaskQueue {
public:
    explicit CountingQueue(std::shared_ptr<FixtureServer::Shared> shared)
        : shared_(std::move(shared)), pool_(CPPHTTPLIB_THREAD_POOL_COUNT) {}
    void enqueue(std::function<void()> fn) override {
        ++shared_->connections;
        ++shared_->moves;
        pool_.enqueue([shared = shared_, fn = std::move(fn)] {
            fn();
            --shared->connections;
            ++shared->moves;
        });
    }
    void shutdown() override { pool_.shutdown(); }

private:
    std::shared_ptr<FixtureServer::Shared> shared_;
    httplib::ThreadPool pool_;
};
}  // namespace

// The library's server, letting the fixture see its listening socket.
class FixtureServer::Listener : public httplib::Server {
public:
    int listeningSocket() const { return svr_sock_; }
};

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int portOf(const sockaddr_storage& addr) {
    if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
    return -1;
}

// Replies go out exactly as the test set them. The library would otherwise compress every text reply
// for a client that accepts it, with brotli at its slowest setting: milliseconds per small reply. The
// request object is the library's own mutable one; only the const view reaches the handler.
void sendUncompressed(const httplib::Request& req) {
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
}

// Counts a reply as being worked on for as long as it lives.
class Working {
public:
    explicit Working(std::atomic<int>& active, std::atomic<uint64_t>& moves)
        : active_(active), moves_(moves) {
        ++active_;
        ++moves_;
    }
    ~Working() {
        --active_;
        ++moves_;
    }
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;

private:
    std::atomic<int>& active_;
    std::atomic<uint64_t>& moves_;
};

// The server's side of the connection a request came on, found among the process's descriptors.
void shutDownConnection(int localPort, int remotePort) {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end) continue;
        sockaddr_storage local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localLen) != 0) continue;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) continue;
        if (portOf(local) == localPort && portOf(peer) == remotePort) {
            ::shutdown(static_cast<int>(fd), SHUT_RDWR);
            break;
        }
    }
    closedir(dir);
}
}  // namespace

std::string FixtureRequest::header(const std::string& name) const {
    for (auto& [k, v] : headers)
        if (sameName(k, name)) return v;
    return {};
}

Fields FixtureServer::parseFields(const std::string& text) {
    Fields fields;
    size_t start = 0;
    while (!text.empty() && start <= text.size()) {
        size_t amp = text.find('&', start);
        if (amp == std::string::npos) amp = text.size();
        std::string_view part(text.data() + start, amp - start);
        if (!part.empty()) {
            size_t eq = part.find('=');
            if (eq == std::string_view::npos)
                fields.emplace_back(decode(part), "");
            else
                fields.emplace_back(decode(part.substr(0, eq)), decode(part.substr(eq + 1)));
        }
        start = amp + 1;
    }
    return fields;
}

FixtureServer::FixtureServer() : shared_(std::make_shared<Shared>()), server_(std::make_unique<Listener>()) {
    fnd::RunLoop::main().addSource(shared_);
    server_->set_tcp_nodelay(true);
    server_->set_keep_alive_max_count(1);
    // Bounds how long stop() can wait for a connection that never sends its request.
    server_->set_read_timeout(2, 0);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); };
    const char* all = ".*";
    server_->Get(all, handler);
    server_->Post(all, handler);
    server_->Put(all, handler);
    server_->Delete(all, handler);
    server_->Options(all, handler);
    server_->Patch(all, handler);
    server_->new_task_queue = [shared = shared_] { return new CountingQueue(shared); };
    port_ = server_->bind_to_any_port("127.0.0.1");
    shared_->listenFd = server_->listeningSocket();
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        listenerEnded_ = true;
    });
}

FixtureServer::~FixtureServer() {
    stop();
    fnd::RunLoop::main().removeSource(shared_.get());
}

void FixtureServer::releaseHeld() {
    {
        std::lock_guard lock(shared_->mutex);
        auto holds = shared_->holds;
        for (auto& hold : holds) shared_->releaseLocked(hold);
    }
    shared_->wake.notify_all();
}

size_t FixtureServer::heldCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->holds.size();
}

void FixtureServer::stop() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->listenFd = -1;
    shared_->wake.notify_all();
    if (!thread_.joinable()) return;
    // The server's own stop() does nothing until its thread has entered the accept loop, and that loop
    // would then run for ever: wait for the thread to get there (or to have ended) before stopping it.
    while (!listenerEnded_) {
        if (server_->is_running()) {
            server_->stop();
            break;
        }
        std::this_thread::yield();
    }
    thread_.join();
}

std::string FixtureServer::url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
}

void FixtureServer::setReply(const std::string& pathOrPathAndQuery, FixtureReply reply) {
    std::lock_guard lock(mutex_);
    replies_[pathOrPathAndQuery] = std::move(reply);
}

void FixtureServer::setHandler(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[path] = std::move(handler);
}

void FixtureServer::clearReplies() {
    std::lock_guard lock(mutex_);
    replies_.clear();
    handlers_.clear();
}

std::vector<FixtureRequest> FixtureServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t FixtureServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

FixtureRequest FixtureServer::lastRequest() const {
    std::lock_guard lock(mutex_);
    return requests_.empty() ? FixtureRequest{} : requests_.back();
}

void FixtureServer::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

bool FixtureServer::pause(double seconds) {
    auto shared = shared_;
    std::unique_lock lock(shared->mutex);
    if (seconds <= 0 || shared->stopping) return !shared->stopping;
    auto hold = std::make_shared<bool>(false);
    shared->holds.push_back(hold);
    shared->held = shared->holds.size();
    --shared->active;
    ++shared->moves;
    // The clock belongs to the main run loop: a timer there lets the reply go on when it is due.
    fnd::RunLoop::main().post([shared, hold, seconds] {
        fnd::Timer::scheduled(seconds, false, [shared, hold](fnd::Timer&) {
            {
                std::lock_guard lock(shared->mutex);
                shared->releaseLocked(hold);
            }
            shared->wake.notify_all();
        });
    });
    shared->wake.wait(lock, [&] { return *hold || shared->stopping; });
    // Stopping: the reply is no longer held, and counts as worked on until it ends.
    shared->releaseLocked(hold);
    return !shared->stopping;
}

void FixtureServer::serve(const httplib::Request& req, httplib::Response& res) {
    Working working(shared_->active, shared_->moves);
    FixtureRequest record;
    record.method = req.method;
    const std::string& target = req.target;
    size_t q = target.find('?');
    record.path = target.substr(0, q);
    if (q != std::string::npos) record.query = target.substr(q + 1);
    record.queryFields = parseFields(record.query);
    record.body = req.body;
    for (auto& [k, v] : req.headers) record.headers.emplace_back(k, v);
    if (req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded"))
        record.formFields = parseFields(req.body);
    sendUncompressed(req);

    FixtureReply reply;
    bool found = false;
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(record);
        if (auto it = replies_.find(target); it != replies_.end()) {
            reply = it->second;
            found = true;
        } else if (auto h = handlers_.find(record.path); h != handlers_.end()) {
            handler = h->second;
        } else if (auto p = replies_.find(record.path); p != replies_.end()) {
            reply = p->second;
            found = true;
        }
    }
    if (handler) {
        reply = handler(record);
        found = true;
    }
    if (!found) {
        reply.status = 404;
        reply.body = "not found";
        reply.contentType = "text/plain";
    }

    if (!pause(reply.delay)) return;
    if (reply.drop) {
        shutDownConnection(req.local_port, req.remote_port);
        return;
    }
    res.status = reply.status;
    for (auto& [k, v] : reply.headers) res.set_header(k, v);
    if (reply.trickle > 0) {
        const auto every = std::chrono::duration<double>(reply.trickle);
        res.set_chunked_content_provider(
            reply.contentType, [shared = shared_, every](size_t, httplib::DataSink& sink) {
                if (!sink.write(".", 1)) return false;
                std::unique_lock lock(shared->mutex);
                return !shared->wake.wait_for(lock, every, [&] { return shared->stopping; });
            });
        return;
    }
    if (reply.chunks.empty()) {
        res.set_content(reply.body, reply.contentType.c_str());
        return;
    }

    auto chunks = std::make_shared<std::vector<std::string>>(reply.chunks);
    double chunkDelay = reply.chunkDelay, stall = reply.stallAfterChunks;
    auto sendAll = [this, chunks, chunkDelay](httplib::DataSink& sink) {
        Working working(shared_->active, shared_->moves);
        for (size_t i = 0; i < chunks->size(); ++i) {
            if (i > 0 && !pause(chunkDelay)) return false;
            if (!sink.write((*chunks)[i].data(), (*chunks)[i].size())) return false;
        }
        return true;
    };
    if (reply.withLength) {
        size_t total = 0;
        for (auto& c : *chunks) total += c.size();
        // A stalled reply announces one byte more than it sends, so the client keeps waiting.
        if (stall > 0) ++total;
        res.set_content_provider(total, reply.contentType,
                                 [this, sendAll, stall](size_t, size_t, httplib::DataSink& sink) {
                                     if (!sendAll(sink)) return false;
                                     if (stall > 0) {
                                         Working working(shared_->active, shared_->moves);
                                         pause(stall);
                                     }
                                     return stall <= 0;
                                 });
    } else {
        res.set_chunked_content_provider(reply.contentType,
                                         [this, sendAll, stall](size_t, httplib::DataSink& sink) {
                                             if (!sendAll(sink)) return false;
                                             if (stall > 0) {
                                                 Working working(shared_->active, shared_->moves);
                                                 pause(stall);
                                                 return false;
                                             }
                                             sink.done();
                                             return true;
                                         });
    }
}

}  // namespace folia::test
