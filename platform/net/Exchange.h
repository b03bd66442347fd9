#pragma once
// One HTTP/1.1 request and its response, following redirects when asked, over a connection of its own
// or one an earlier exchange with the same origin left open. It waits on one descriptor at a time and
// never blocks: whoever drives it (the main run loop's transport, or a background thread's own wait)
// polls the descriptor want() names and calls advance(). What arrives goes to its sink as it comes.
#include <poll.h>

#include <memory>
#include <string>
#include <string_view>

#include "net/ErrorKind.h"
#include "net/ResponseParser.h"
#include "net/Url.h"

namespace net {

class Exchange {
public:
    struct Request {
        std::string method = "GET";
        std::string body;
        std::string contentType;      // sent with the body; empty: no Content-Type header
        bool followRedirects = true;  // at most 5, http and https only
        bool acceptEncoding = true;   // offer gzip and deflate and hand the body on decoded
    };
    struct Sink {
        virtual ~Sink() = default;
        // The head of the final response (not of a redirect that is followed).
        virtual void head(const ResponseParser& /*response*/) {}
        // Body bytes of the final response; false stops the exchange.
        virtual bool body(std::string_view bytes) = 0;
    };
    enum class Outcome { Running, Done, Failed, Stopped };

    Exchange(Url url, Request request, Sink& sink);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // What to wait for before the next advance(): a descriptor with events, or fd -1 when advance() is
    // due at once (bytes already buffered) or the exchange has ended.
    pollfd want() const;
    bool dueNow() const;
    // Moves the exchange on as far as it goes without waiting; revents are the descriptor's.
    void advance(short revents);

    Outcome outcome() const { return outcome_; }
    ErrorKind errorKind() const { return errorKind_; }
    const std::string& errorText() const { return errorText_; }
    // Status of the final response once its head has arrived, else 0.
    int status() const { return status_; }
    // False while the connection is still being made (a resolve, a connect or a TLS handshake).
    bool requestStarted() const { return step_ >= Step::Send; }

    struct Connection;

private:
    enum class Step { Resolve, Connect, Handshake, Send, Receive, Ended };
    void begin();
    void connectNext();
    void connected();
    bool sendSome();
    bool receiveSome();
    // Hands the final response's head to the sink once; false when the response is a redirect to
    // follow instead.
    bool deliverHead();
    void followRedirect();
    void retryOrFail(const std::string& text);
    void fail(ErrorKind kind, const std::string& text);
    void finish(Outcome outcome);
    void startRequestBytes();

    Url url_;
    Request request_;
    Sink& sink_;
    Step step_ = Step::Resolve;
    Outcome outcome_ = Outcome::Running;
    ErrorKind errorKind_ = ErrorKind::None;
    std::string errorText_;
    int status_ = 0;
    int redirects_ = 0;
    bool reused_ = false;
    bool retried_ = false;
    bool headSeen_ = false;
    int lastConnectError_ = 0;
    bool anyReceived_ = false;
    bool redirecting_ = false;
    struct Lookup;
    std::shared_ptr<Lookup> lookup_;
    size_t nextAddress_ = 0;
    std::unique_ptr<Connection> connection_;
    std::string out_;
    size_t outSent_ = 0;
    std::unique_ptr<ResponseParser> parser_;
    short wantEvents_ = 0;
};

}  // namespace net
