#include "net/UrlConnection.h"

#include <cctype>

#include "foundation/RunLoop.h"

namespace net {

using SteadyClock = std::chrono::steady_clock;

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
    lastActivity_ = SteadyClock::now();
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
    if (rate_.bytesPerSecond > 0 && rate_.seconds > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(rate_.bytesPerSecond));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(rate_.seconds));
    }
    if (!CurlMultiSource::shared().add(curl, std::weak_ptr<CurlMultiSource::Transfer>(self))) {
        easy_.reset();
        failLater(ErrorKind::Other, "The connection could not be started");
        return;
    }
    inMulti_ = true;
}

void UrlConnection::cancel() {
    if (!running_) return;
    auto self = weak_from_this().lock();
    delegate_.reset();
    running_ = false;
    end();
}

void UrlConnection::end() {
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
    c->lastActivity_ = SteadyClock::now();
    return size * count;
}

size_t UrlConnection::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* c = static_cast<UrlConnection*>(self);
    c->lastActivity_ = SteadyClock::now();
    std::string line(data, size * count);
    for (auto& ch : line) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Each response's headers start with its status line; only the last response's count.
    if (line.rfind("http/", 0) == 0) c->chunked_ = false;
    if (line.rfind("transfer-encoding:", 0) == 0 && line.find("chunked") != std::string::npos)
        c->chunked_ = true;
    return size * count;
}

SteadyClock::time_point UrlConnection::deadline() const {
    if (!running_) return SteadyClock::time_point::max();
    return lastActivity_ + std::chrono::duration_cast<SteadyClock::duration>(idleTimeout_);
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
    if (!deliverResponse() || !deliverData()) return;
    if (inMulti_ && SteadyClock::now() >= deadline()) fail(ErrorKind::TimedOut, "The connection timed out");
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
