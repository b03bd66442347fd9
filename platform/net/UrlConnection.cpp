#include "net/UrlConnection.h"

#include <algorithm>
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
    if (exchange_) Transport::shared().remove(exchange_.get());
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
    auto parsed = Url::parse(url_);
    if (!parsed) {
        failLater(ErrorKind::InvalidURL, "The URL is not a valid http or https URL");
        return;
    }
    Exchange::Request request;
    // Package files are stored as sent; a compressed transfer would change what the length means.
    request.acceptEncoding = false;
    exchange_ = std::make_unique<Exchange>(std::move(*parsed), std::move(request),
                                           static_cast<Exchange::Sink&>(*this));
    Transport::shared().add(exchange_.get(), std::weak_ptr<Transport::Transfer>(self));
    check();
}

void UrlConnection::armCheck(double at) {
    if (!std::isfinite(at)) return;
    std::weak_ptr<UrlConnection> weak = std::static_pointer_cast<UrlConnection>(shared_from_this());
    check_ = fnd::Timer::scheduled(std::max(0.0, at - appNow()), false, [weak](fnd::Timer&) {
        if (auto c = weak.lock(); c && c->running_ && c->exchange_) c->check();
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
    if (exchange_) Transport::shared().remove(exchange_.get());
    exchange_.reset();
    pending_.clear();
    fnd::releaseKept(static_cast<const void*>(this));
}

void UrlConnection::head(const ResponseParser& response) {
    responseSeen_ = true;
    status_ = response.status();
    expectedLength_ = response.contentLength();
    chunked_ = response.chunked();
    lastActivity_ = appNow();
}

bool UrlConnection::body(std::string_view bytes) {
    pending_.append(bytes);
    received_ += static_cast<long long>(bytes.size());
    lastActivity_ = appNow();
    return true;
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

void UrlConnection::transferDone(ErrorKind kind, const std::string& text) {
    if (!running_) return;
    auto self = weak_from_this().lock();
    if (kind != ErrorKind::None) {
        fail(kind, text);
        return;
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
