#pragma once
// The sample operator server: every area of the API behind one router, served on 127.0.0.1 from a
// thread of its own. Each request is checked as strictly as the operator's servers check it, and what
// was wrong goes to the request log.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FailureRules.h"
#include "RequestLog.h"
#include "Router.h"
#include "SampleContext.h"

namespace httplib {
class Server;
}

namespace sample {

struct ServerOptions {
    uint64_t seed = Library::kDefaultSeed;
    // The moment (seconds since 1970) the library's update and comment times count back from: by
    // default the headless app's start, so that headless runs show the same relative times.
    long long now = Library::kHeadlessStart;
    // The installed corpus when none is given.
    const Corpus* corpus = nullptr;
    // Endpoints that answer with a failure.
    std::vector<FailRule> failures;
    // The app home's text-message outbox, where the binding and recovery SMS arrive; empty: none.
    std::string outboxFile;
    // The version code the version check answers.
    std::string appVersion = "130313";
    // Above 0: every chapter that many characters or just over (Library's chapter length).
    int chapterLength = 0;
    // Where what the server learns (accounts, follows, collections, comments...) is kept across runs;
    // empty: in memory only.
    std::string stateFile;
};

class SampleServer {
public:
    explicit SampleServer(SampleOperator op = {}, ServerOptions options = {});
    ~SampleServer();
    SampleServer(const SampleServer&) = delete;
    SampleServer& operator=(const SampleServer&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and starts serving; the bound port, or -1.
    int start(int port);
    // Blocks until the server stops.
    void wait();
    void stop();

    int port() const { return context_.port; }
    // Why the state file was refused, for the server's own message; empty when it was taken or none
    // was given.
    const std::string& stateProblem() const { return stateProblem_; }
    const SampleOperator& op() const { return context_.op; }
    Library& library() { return *context_.library; }
    RequestLog& log() { return log_; }
    // Areas added after start are served too; add them before the first request that needs them.
    Router& router() { return router_; }

private:
    SampleContext context_;
    std::string stateProblem_;
    Router router_;
    RequestLog log_;
    std::vector<FailRule> failures_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> listenerEnded_{false};
    // Requests that are never answered wait here until the server stops.
    std::mutex stopMutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
};

}  // namespace sample
