#include "SampleServer.h"

#include <httplib.h>

#include <ctime>

#include "AccountArea.h"
#include "CommunityArea.h"
#include "CoverArea.h"
#include "PartnerArea.h"
#include "PlatformArea.h"
#include "ReaderArea.h"
#include "ShelfArea.h"
#include "StoreArea.h"
#include "UsageArea.h"

namespace sample {
namespace {

constexpr size_t kWorkers = 32;

SampleRequest toSampleRequest(const httplib::Request& req) {
    SampleRequest out;
    out.method = req.method;
    const size_t question = req.target.find('?');
    out.path = codec::unescape(req.target.substr(0, question));
    if (question != std::string::npos) out.query = codec::parseForm(req.target.substr(question + 1));
    out.body = req.body;
    if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
        out.form = codec::parseForm(req.body);
    }
    return out;
}

// Replies go out as written. The library would otherwise compress every text reply for a client that
// accepts it, with brotli at its slowest setting: milliseconds per small reply, for nothing on loopback.
// The request object is the library's own mutable one; only the const view reaches the handler.
void sendUncompressed(const httplib::Request& req) {
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
}

}  // namespace

SampleServer::SampleServer(SampleOperator op, ServerOptions options)
    : failures_(std::move(options.failures)), server_(std::make_unique<httplib::Server>()) {
    context_.op = std::move(op);
    context_.library = std::make_unique<Library>(options.seed, options.now,
                                                 options.corpus ? *options.corpus : Corpus::installed(),
                                                 options.chapterLength);
    context_.users.outboxFile = options.outboxFile;
    context_.users.appVersion = options.appVersion;
    if (!options.stateFile.empty()) {
        if (auto why = context_.users.useStateFile(options.stateFile)) {
            stateProblem_ = "the state file " + options.stateFile + " is refused: " + *why +
                            ". The server starts empty and leaves the file as it is.";
        }
        // The comments readers posted join the library's own, in the order they came.
        std::lock_guard lock(context_.users.mutex);
        for (Comment& c : context_.users.posted)
            c = context_.library->post(c.bookId, c.userId, c.userName, c.content, c.time);
    }
    PlatformArea::install(router_, context_);
    AccountArea::install(router_, context_);
    UsageArea::install(router_, context_);
    ReaderArea::install(router_, context_);
    CommunityArea::install(router_, context_);
    ShelfArea::install(router_, context_);
    CoverArea::install(router_, context_);
    StoreArea::install(router_, context_);
    PartnerArea::install(router_, context_);

    server_->set_tcp_nodelay(true);
    // Requests that are never answered each hold a worker until the server stops; enough workers stay
    // free for the rest.
    server_->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    // An idle kept-alive connection is closed after a second, so stopping the server does not wait out
    // the library's default of five.
    server_->set_keep_alive_timeout(1);
    // Catch-all handlers rather than pre-routing, so that the body has been read when the router runs.
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        SampleRequest request = toSampleRequest(req);
        sendUncompressed(req);
        std::vector<std::string> problems;
        std::optional<SampleReply> reply = router_.route(request, problems);
        context_.users.saveIfChanged();
        if (!reply) {
            problems.push_back("no such endpoint");
            reply = SampleReply{404, "<html><body>404 Not Found</body></html>", "text/html; charset=utf-8"};
        }
        const FailRule* failure = nullptr;
        for (const auto& rule : failures_) {
            if (rule.matches(request)) {
                failure = &rule;
                break;
            }
        }
        if (failure) {
            switch (failure->mode) {
                case FailMode::Status500:
                    reply = SampleReply{500, "<html><body>500 Internal Server Error</body></html>",
                                        "text/html; charset=utf-8"};
                    break;
                case FailMode::Empty:
                    reply = SampleReply{200, "", "text/xml; charset=utf-8"};
                    break;
                case FailMode::NotXml:
                    reply = SampleReply{200, "服务器维护中，请稍后再试。", "text/xml; charset=utf-8"};
                    break;
                case FailMode::Never:
                    break;
            }
        }
        res.status = reply->status;
        res.set_content(reply->body, reply->contentType.c_str());
        for (const auto& [name, value] : reply->headers) res.set_header(name, value);
        log_.record(LoggedRequest{request.method, request.path, request.query, request.form,
                                  std::move(problems), failure ? failModeName(failure->mode) : ""});
        if (failure && failure->mode == FailMode::Never) {
            std::unique_lock lock(stopMutex_);
            stopping_.wait(lock, [this] { return stopped_; });
            res.status = 503;
            res.set_content("", "text/plain");
        }
    };
    server_->Get(".*", serve);
    server_->Post(".*", serve);
}

SampleServer::~SampleServer() {
    stop();
}

int SampleServer::start(int port) {
    if (thread_.joinable()) return context_.port;
    int bound = -1;
    if (port == 0) {
        bound = server_->bind_to_any_port("127.0.0.1");
    } else if (server_->bind_to_port("127.0.0.1", port)) {
        bound = port;
    }
    if (bound <= 0) return -1;
    context_.port = bound;
    listenerEnded_ = false;
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        listenerEnded_ = true;
    });
    return bound;
}

void SampleServer::wait() {
    if (thread_.joinable()) thread_.join();
}

void SampleServer::stop() {
    {
        std::lock_guard lock(stopMutex_);
        stopped_ = true;
    }
    stopping_.notify_all();
    if (!thread_.joinable()) return;
    // The listener's own stop does nothing until its thread has entered the accept loop, which would
    // then run for ever: wait until the thread is there (or has ended) before stopping it.
    while (!listenerEnded_) {
        if (server_->is_running()) {
            server_->stop();
            break;
        }
        std::this_thread::yield();
    }
    wait();
}

}  // namespace sample
