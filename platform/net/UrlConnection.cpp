#include "net/UrlConnection.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"

namespace net {

namespace {
double appNow() {
    return fnd::Clock::current().now();
}
// How often the least rate is judged while a transfer runs.
constexpr double kRateCheckInterval = 1.0;
}  // namespace

std::shared_ptr<UrlConnection> UrlConnection::connectionWithURL(const std::string& url,
                                                                std::weak_ptr<Delegate> delegate,
                                                                double idleTimeout, LeastRate rate) {
    auto connection = std::make_shared<UrlConnection>(url, std::move(delegate), idleTimeout, rate);
    connection->start();
    return connection;
}

UrlConnection::UrlConnection(std::string url, std::weak_ptr<Delegate> delegate, double idleTimeout,
                             LeastRate rate)
    : url_(std::move(url)), delegate_(std::move(delegate)), idleTimeout_(idleTimeout), rate_(rate) {}

UrlConnection::~UrlConnection() {
    if (inMulti_ && easy_) CurlMultiSource::shared().remove(easy_->get());
}

void UrlConnection::start() {
    auto self = std::static_pointer_cast<UrlConnection>(shared_from_this());
    running_ = true;
    lastActivity_ = rateSince_ = appNow();
    fnd::keepAlive(self);
    std::weak_ptr<UrlConnection> weak = self;
    auto failLater = [&](ErrorKind kind, std::string text) {
        fnd::RunLoop::main().post([weak, kind, text = std::move(text)] {
            if (auto c = weak.lock(); c && c->running_) c->fail(kind, text);
        });
    };
    if (!EasyHandle::isAcceptableUrl(url_)) {
        failLater(ErrorKind::InvalidURL, "The URL is not a valid http or https URL");
        return;
    }
    easy_ = std::make_unique<EasyHandle>();
    if (!*easy_ || !easy_->prepare(url_, 0)) {
        easy_.reset();
        failLater(ErrorKind::InvalidURL, "The URL is not a valid http or https URL");
        return;
    }
    CURL* curl = easy_->get();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &UrlConnection::onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &UrlConnection::onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    // Package files are stored as sent; a compressed transfer would change what the length means.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, nullptr);
    if (!CurlMultiSource::shared().add(curl, std::weak_ptr<CurlMultiSource::Transfer>(self))) {
        easy_.reset();
        failLater(ErrorKind::Other, "The connection could not be started");
        return;
    }
    inMulti_ = true;
    check();
}

void UrlConnection::armCheck(double at) {
    if (!std::isfinite(at)) return;
    std::weak_ptr<UrlConnection> weak = std::static_pointer_cast<UrlConnection>(shared_from_this());
    check_ = fnd::Timer::scheduled(std::max(0.0, at - appNow()), false, [weak](fnd::Timer&) {
        if (auto c = weak.lock(); c && c->running_ && c->inMulti_) c->check();
    });
}

void UrlConnection::check() {
    const double now = appNow();
    // Data that has arrived but not been handed on yet counts as arrived.
    if (idleTimeout_ > 0 && now >= lastActivity_ + idleTimeout_) {
        fail(ErrorKind::TimedOut, "The connection timed out");
        return;
    }
    double next = idleTimeout_ > 0 ? lastActivity_ + idleTimeout_ : std::numeric_limits<double>::infinity();
    if (rate_.bytesPerSecond > 0 && rate_.seconds > 0) {
        const double span = now - rateSince_;
        if (static_cast<double>(received_ - rateSinceBytes_) >=
            static_cast<double>(rate_.bytesPerSecond) * span) {
            rateSince_ = now;
            rateSinceBytes_ = received_;
        } else if (span >= static_cast<double>(rate_.seconds)) {
            fail(ErrorKind::TimedOut, "The transfer stayed below its least rate");
            return;
        }
        next = std::min(next, now + kRateCheckInterval);
    }
    armCheck(next);
}

void UrlConnection::cancel() {
    if (!running_) return;
    auto self = weak_from_this().lock();
    delegate_.reset();
    running_ = false;
    end();
}

void UrlConnection::end() {
    check_.reset();
    if (inMulti_ && easy_) CurlMultiSource::shared().remove(easy_->get());
    inMulti_ = false;
    easy_.reset();
    pending_.clear();
    fnd::releaseKept(static_cast<const void*>(this));
}

size_t UrlConnection::onWrite(char* data, size_t size, size_t count, void* self) {
    auto* c = static_cast<UrlConnection*>(self);
    if (!c->responseSeen_) {
        c->responseSeen_ = true;
        long code = 0;
        curl_off_t length = -1;
        curl_easy_getinfo(c->easy_->get(), CURLINFO_RESPONSE_CODE, &code);
        curl_easy_getinfo(c->easy_->get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        c->status_ = static_cast<int>(code);
        c->expectedLength_ = length;
    }
    c->pending_.append(data, size * count);
    c->received_ += static_cast<long long>(size * count);
    c->lastActivity_ = appNow();
    return size * count;
}

size_t UrlConnection::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* c = static_cast<UrlConnection*>(self);
    c->lastActivity_ = appNow();
    std::string line(data, size * count);
    for (auto& ch : line) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Each response's headers start with its status line; only the last response's count.
    if (line.rfind("http/", 0) == 0) c->chunked_ = false;
    if (line.rfind("transfer-encoding:", 0) == 0 && line.find("chunked") != std::string::npos)
        c->chunked_ = true;
    return size * count;
}

bool UrlConnection::deliverResponse() {
    if (responseDelivered_ || !responseSeen_) return running_;
    responseDelivered_ = true;
    if (auto d = delegate_.lock())
        fnd::RunLoop::main().dispatch(
            [&] { d->connectionDidReceiveResponse(*this, status_, expectedLength_); });
    return running_;
}

bool UrlConnection::deliverData() {
    if (pending_.empty()) return running_;
    std::string chunk;
    chunk.swap(pending_);
    if (auto d = delegate_.lock())
        fnd::RunLoop::main().dispatch([&] { d->connectionDidReceiveData(*this, chunk); });
    return running_;
}

void UrlConnection::pump() {
    if (!running_) return;
    auto self = weak_from_this().lock();
    if (deliverResponse()) deliverData();
}

void UrlConnection::transferDone(CURLcode result) {
    inMulti_ = false;
    if (!running_) return;
    auto self = weak_from_this().lock();
    if (result != CURLE_OK) {
        fail(EasyHandle::kindOf(result), easy_->errorText(result));
        return;
    }
    if (!responseSeen_) {
        responseSeen_ = true;
        long code = 0;
        curl_off_t length = -1;
        curl_easy_getinfo(easy_->get(), CURLINFO_RESPONSE_CODE, &code);
        curl_easy_getinfo(easy_->get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        status_ = static_cast<int>(code);
        expectedLength_ = length;
    }
    if (!deliverResponse() || !deliverData()) return;
    running_ = false;
    auto d = delegate_.lock();
    end();
    if (d) fnd::RunLoop::main().dispatch([&] { d->connectionDidFinishLoading(*this); });
}

void UrlConnection::fail(ErrorKind kind, const std::string& text) {
    if (!running_) return;
    auto self = weak_from_this().lock();
    running_ = false;
    auto d = delegate_.lock();
    std::string message = text;
    end();
    if (d) fnd::RunLoop::main().dispatch([&] { d->connectionDidFailWithError(*this, kind, message); });
}

}  // namespace net
