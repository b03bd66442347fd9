#include "net/HttpRequest.h"

#include <atomic>
#include <cctype>

#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

namespace net {

namespace {
std::atomic<bool> updateActivityIndicator{true};

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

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
    auto it = headers_.find(lower(name));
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
    // A form POST carries account values and its reply is never kept, so it gets no cache folder.
    if (!cacheFolder_.empty() && postFields_.empty()) fnd::Paths::makeFolders(cacheFolder_);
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

    if (!EasyHandle::isAcceptableUrl(url_)) {
        failLater(ErrorKind::InvalidURL, "The URL is not a valid http or https URL");
        return;
    }
    easy_ = std::make_unique<EasyHandle>();
    if (!*easy_ || !easy_->prepare(url_, timeOutSeconds_)) {
        easy_.reset();
        failLater(ErrorKind::InvalidURL, "The URL is not a valid http or https URL");
        return;
    }
    CURL* curl = easy_->get();
    if (!followsRedirects_) curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpRequest::onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &HttpRequest::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    if (headersOut_) {
        curl_slist_free_all(headersOut_);
        headersOut_ = nullptr;
    }
    if (!postFields_.empty()) {
        std::string body = postBody();
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
        headersOut_ =
            curl_slist_append(headersOut_, "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
        headersOut_ = curl_slist_append(headersOut_, "Expect:");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headersOut_);
    }
    std::weak_ptr<CurlMultiSource::Transfer> transfer = self;
    if (!CurlMultiSource::shared().add(curl, transfer)) {
        easy_.reset();
        failLater(ErrorKind::Other, "The request could not be started");
        return;
    }
    inMulti_ = true;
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
    if (inMulti_ && easy_) CurlMultiSource::shared().remove(easy_->get());
    inMulti_ = false;
    easy_.reset();
}

size_t HttpRequest::onWrite(char* data, size_t size, size_t count, void* self) {
    auto* r = static_cast<HttpRequest*>(self);
    if (r->maxResponseBytes_ > 0 && r->data_.size() + size * count > r->maxResponseBytes_) {
        r->tooLarge_ = true;
        r->data_.clear();
        r->data_.shrink_to_fit();
        return 0;  // curl stops the transfer
    }
    r->data_.append(data, size * count);
    return size * count;
}

size_t HttpRequest::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* r = static_cast<HttpRequest*>(self);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        r->headers_.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        r->headers_.emplace(lower(trim(line.substr(0, colon))), trim(line.substr(colon + 1)));
    }
    return size * count;
}

void HttpRequest::deliverStarted() {
    if (startedDelivered_) return;
    startedDelivered_ = true;
    auto self = weak_from_this().lock();
    auto cb = onStarted_;
    if (cb) fnd::RunLoop::main().dispatch([&] { cb(*this); });
}

void HttpRequest::transferDone(CURLcode result) {
    inMulti_ = false;
    if (result == CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(easy_->get(), CURLINFO_RESPONSE_CODE, &code);
        status_ = static_cast<int>(code);
        finishWith();
    } else {
        long code = 0;
        curl_easy_getinfo(easy_->get(), CURLINFO_RESPONSE_CODE, &code);
        status_ = static_cast<int>(code);
        if (tooLarge_) return failWith(ErrorKind::Other, "The reply is larger than allowed");
        failWith(EasyHandle::kindOf(result), easy_->errorText(result));
    }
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
