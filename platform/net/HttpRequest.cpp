#include "net/HttpRequest.h"

#include <atomic>
#include <cctype>

#include "foundation/CharacterClass.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

namespace net {

namespace {
std::atomic<bool> updateActivityIndicator{true};

void appendEscaped(std::string& out, const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}
}  // namespace

std::shared_ptr<HttpRequest> HttpRequest::requestWithURL(const std::string& url) {
    return std::make_shared<HttpRequest>(url);
}

HttpRequest::HttpRequest(std::string url) : url_(std::move(url)) {}

HttpRequest::~HttpRequest() {
    stopTransfer();
}

void HttpRequest::setShouldUpdateNetworkActivityIndicator(bool on) {
    updateActivityIndicator = on;
}
bool HttpRequest::shouldUpdateNetworkActivityIndicator() {
    return updateActivityIndicator;
}

void HttpRequest::addPostValue(const std::string& key, const std::string& value) {
    postFields_.emplace_back(key, value);
}

std::string HttpRequest::postBody() const {
    std::string body;
    for (auto& [key, value] : postFields_) {
        if (!body.empty()) body += '&';
        appendEscaped(body, key);
        body += '=';
        appendEscaped(body, value);
    }
    return body;
}

void HttpRequest::clearCallbacks() {
    onStarted_ = nullptr;
    onFinished_ = nullptr;
    onFailed_ = nullptr;
}

std::string HttpRequest::responseHeader(const std::string& name) const {
    auto it = headers_.find(fnd::chars::asciiLowercase(name));
    return it == headers_.end() ? std::string() : it->second;
}

void HttpRequest::startAsynchronous() {
    if (executing_) return;
    auto self = std::static_pointer_cast<HttpRequest>(weak_from_this().lock());
    ++generation_;
    executing_ = true;
    finished_ = false;
    startedDelivered_ = false;
    status_ = 0;
    data_.clear();
    tooLarge_ = false;
    headers_.clear();
    errorKind_ = ErrorKind::None;
    errorText_.clear();
    if (self) fnd::keepAlive(self);

    std::weak_ptr<HttpRequest> weak = self;
    uint64_t generation = generation_;
    auto& loop = fnd::RunLoop::main();
    loop.post([weak, generation] {
        auto r = weak.lock();
        if (r && r->generation_ == generation && r->executing_) r->deliverStarted();
    });

    auto failLater = [&](ErrorKind kind, std::string text) {
        loop.post([weak, generation, kind, text = std::move(text)] {
            auto r = weak.lock();
            if (r && r->generation_ == generation && r->executing_) r->failWith(kind, text);
        });
    };

    auto parsed = Url::parse(url_);
    if (!parsed) {
        failLater(ErrorKind::InvalidURL, "The URL is not a valid http or https URL");
        return;
    }
    Exchange::Request request;
    request.followRedirects = followsRedirects_;
    if (!postFields_.empty()) {
        request.method = "POST";
        request.body = postBody();
        request.contentType = "application/x-www-form-urlencoded; charset=utf-8";
    }
    // The time-out is the app's own timer: on the manual clock of tests and headless runs it falls due
    // when the clock says so, however long the machine takes in real time.
    exchange_ = std::make_unique<Exchange>(std::move(*parsed), std::move(request),
                                           static_cast<Exchange::Sink&>(*this));
    Transport::shared().add(exchange_.get(), std::weak_ptr<Transport::Transfer>(self));
    if (timeOutSeconds_ > 0) {
        timeOut_ = fnd::Timer::scheduled(timeOutSeconds_, false, [weak, generation](fnd::Timer&) {
            auto r = weak.lock();
            if (r && r->generation_ == generation && r->executing_)
                r->failWith(ErrorKind::TimedOut, "The request timed out");
        });
    }
}

void HttpRequest::cancel() {
    clearCallbacks();
    if (!executing_) return;
    auto self = weak_from_this().lock();
    ++generation_;
    stopTransfer();
    executing_ = false;
    finished_ = true;
    errorKind_ = ErrorKind::Cancelled;
    errorText_ = "The request was cancelled";
    fnd::releaseKept(static_cast<const void*>(this));
}

void HttpRequest::stopTransfer() {
    timeOut_.reset();
    if (exchange_) Transport::shared().remove(exchange_.get());
    exchange_.reset();
}

bool HttpRequest::body(std::string_view bytes) {
    if (maxResponseBytes_ > 0 && data_.size() + bytes.size() > maxResponseBytes_) {
        tooLarge_ = true;
        data_.clear();
        data_.shrink_to_fit();
        return false;
    }
    data_.append(bytes);
    return true;
}

void HttpRequest::head(const ResponseParser& response) {
    headers_.clear();
    for (const auto& [name, value] : response.headers()) headers_.emplace(name, value);
}

void HttpRequest::deliverStarted() {
    if (startedDelivered_) return;
    startedDelivered_ = true;
    auto self = weak_from_this().lock();
    auto cb = onStarted_;
    if (cb) fnd::RunLoop::main().dispatch([&] { cb(*this); });
}

void HttpRequest::transferDone(ErrorKind kind, const std::string& text) {
    status_ = exchange_ ? exchange_->status() : 0;
    if (tooLarge_) return failWith(ErrorKind::Other, "The reply is larger than allowed");
    if (kind == ErrorKind::None) return finishWith();
    failWith(kind, text);
}

void HttpRequest::finishWith() {
    auto self = weak_from_this().lock();
    uint64_t generation = generation_;
    deliverStarted();
    if (generation != generation_ || !executing_) return;  // cancelled or restarted by the started callback
    executing_ = false;
    finished_ = true;
    stopTransfer();
    auto cb = onFinished_;
    fnd::releaseKept(static_cast<const void*>(this));
    if (cb) fnd::RunLoop::main().dispatch([&] { cb(*this); });
}

void HttpRequest::failWith(ErrorKind kind, const std::string& text) {
    auto self = weak_from_this().lock();
    uint64_t generation = generation_;
    deliverStarted();
    if (generation != generation_ || !executing_) return;
    executing_ = false;
    finished_ = true;
    errorKind_ = kind;
    errorText_ = text;
    stopTransfer();
    auto cb = onFailed_;
    fnd::releaseKept(static_cast<const void*>(this));
    if (cb) fnd::RunLoop::main().dispatch([&] { cb(*this); });
}

}  // namespace net
