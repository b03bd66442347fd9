/*
 * Runs an HTTP transfer through libcurl's multi interface and reports its outcome through
 * callbacks on the main run loop. startAsynchronous clears the last outcome, queues the started
 * callback and hands an easy handle to the shared multi source; onWrite then collects the body,
 * and transferDone sorts the result into finishWith or failWith. A start and a cancel each bump
 * generation_, and queued closures compare it with the value they captured, so those left from an
 * earlier run do nothing. Both endings call deliverStarted first, which keeps started ahead of
 * finished and failed.
 */
#include "net/HttpRequest.h"

#include <atomic>
#include <cctype>

#include "foundation/CharacterClass.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "net/EasyHandle.h"

namespace net {

namespace {
std::atomic<bool> updateActivityIndicator{true};

// Escapes byte by byte, so multi-byte UTF-8 gives one escape per byte: "é" (C3 A9) becomes
// "%C3%A9". A space becomes "%20", not "+".
void appendEscaped(std::string& out, const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    // The bytes are taken as unsigned: a negative char would be undefined for isalnum and would
    // index hex below zero.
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
    // The handle goes before the header list, because libcurl keeps a pointer to the list and not
    // a copy.
    stopTransfer();
    if (headersOut_) curl_slist_free_all(headersOut_);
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
        // The first pair leaves at least "=" in the body, so a "&" follows it even when its key
        // and value are both empty.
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
    // A copy for the closures below; the member moves on with the next start or cancel.
    uint64_t generation = generation_;
    auto& loop = fnd::RunLoop::main();
    loop.post([weak, generation] {
        auto r = weak.lock();
        if (r && r->generation_ == generation && r->executing_) r->deliverStarted();
    });

    // For failures found while starting: posting them keeps the failure callback out of this call.
    // executing_ stays true until the posted closure runs, so another start in between is ignored.
    auto failLater = [&](ErrorKind kind, std::string text) {
        loop.post([weak, generation, kind, text = std::move(text)] {
            auto r = weak.lock();
            if (r && r->generation_ == generation && r->executing_) r->failWith(kind, text);
        });
    };

    easy_ = std::make_unique<EasyHandle>();
    EasyHandle::Options options;
    options.followRedirects = followsRedirects_;
    options.maxBodyBytes = static_cast<long long>(maxResponseBytes_);
    if (!*easy_ || !easy_->prepare(url_, options)) {
        easy_.reset();
        failLater(ErrorKind::InvalidURL, "The URL is not a valid http or https URL");
        return;
    }
    CURL* curl = easy_->get();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpRequest::onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    // The list of an earlier run can go now, as the new handle has not been given it.
    if (headersOut_) {
        curl_slist_free_all(headersOut_);
        headersOut_ = nullptr;
    }
    if (!postFields_.empty()) {
        const std::string body = postBody();
        // The size must be set before COPYPOSTFIELDS, which copies that many bytes; without it
        // libcurl would measure the body up to its first zero byte.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
        headersOut_ =
            curl_slist_append(headersOut_, "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
        // The body goes with the head, without waiting for a 100 Continue.
        headersOut_ = curl_slist_append(headersOut_, "Expect:");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headersOut_);
    }
    if (!CurlMultiSource::shared().add(curl, std::weak_ptr<CurlMultiSource::Transfer>(self))) {
        easy_.reset();
        failLater(ErrorKind::Other, "The request could not be started");
        return;
    }
    // Set only once the source has accepted the handle, so that stopTransfer removes just what was
    // added.
    inMulti_ = true;
    // The time-out is the app's own timer, not libcurl's: on the manual clock of tests and headless
    // runs it falls due when the clock says so, however long the machine takes in real time.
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
    // Holds the request through this call, since releaseKept may drop the last other reference.
    auto self = weak_from_this().lock();
    // Besides silencing queued closures, this tells a finishWith or failWith that is waiting on
    // the started callback that its run is over.
    ++generation_;
    stopTransfer();
    executing_ = false;
    finished_ = true;
    errorKind_ = ErrorKind::Cancelled;
    errorText_ = "The request was cancelled";
    fnd::releaseKept(static_cast<const void*>(this));
}

// Can be called at any point and more than once. The handle must leave the multi source before it
// is destroyed, hence the order.
void HttpRequest::stopTransfer() {
    timeOut_.reset();
    if (inMulti_ && easy_) CurlMultiSource::shared().remove(easy_->get());
    inMulti_ = false;
    easy_.reset();
}

size_t HttpRequest::onWrite(char* data, size_t size, size_t count, void* self) {
    auto* r = static_cast<HttpRequest*>(self);
    const size_t bytes = size * count;
    // With a limit of 10 and 8 bytes held, 3 more make 11 and are refused, while 2 more still fit.
    // tooLarge_ lets transferDone tell this stop from other write errors.
    if (r->maxResponseBytes_ > 0 && r->data_.size() + bytes > r->maxResponseBytes_) {
        r->tooLarge_ = true;
        r->data_.clear();
        r->data_.shrink_to_fit();
        return 0;  // libcurl stops the transfer
    }
    r->data_.append(data, bytes);
    return bytes;
}

void HttpRequest::deliverStarted() {
    if (startedDelivered_) return;
    // Set before the callback runs, so that nothing the callback does can deliver it twice.
    startedDelivered_ = true;
    auto self = weak_from_this().lock();
    // A copy, because the callback may cancel the request, which clears onStarted_ while it is
    // running.
    auto cb = onStarted_;
    if (cb) fnd::RunLoop::main().dispatch([&] { cb(*this); });
}

void HttpRequest::transferDone(CURLcode result) {
    inMulti_ = false;
    result = easy_->settle(result);
    // Status and headers are copied out here because stopTransfer destroys the handle before the
    // finished or failed callback reads them.
    status_ = easy_->status();
    headers_.clear();
    for (const auto& [name, value] : easy_->head().headers) headers_.emplace(name, value);
    if (tooLarge_ || result == CURLE_FILESIZE_EXCEEDED) {
        data_.clear();
        return failWith(ErrorKind::Other, "The reply is larger than allowed");
    }
    if (result == CURLE_OK) return finishWith();
    failWith(easy_->kindOf(result), easy_->errorText(result));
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
    // Released before the callback: if the callback starts the request again, that start's
    // keepAlive must not be undone here. self keeps the object alive meanwhile.
    fnd::releaseKept(static_cast<const void*>(this));
    if (cb) fnd::RunLoop::main().dispatch([&] { cb(*this); });
}

// Mirrors finishWith. After a time-out status_ is still 0, since only transferDone fills it in,
// and data_ keeps whatever had arrived.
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
