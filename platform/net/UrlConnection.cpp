/*
 * Runs one GET on a curl handle and turns its events into delegate calls. The curl callbacks only
 * record the head, the body bytes and the time of the last activity; pump() and transferDone()
 * hand these on later, the response before the data. Beside this, check() keeps setting its own
 * timer to enforce the idle time-out and the least rate. Finish, failure and cancel each clear
 * running_ and then call end(), so a late timer, pump or result finds nothing to do.
 */
#include "net/UrlConnection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "net/EasyHandle.h"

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
    // Starting is kept out of the constructor because shared_from_this() works only once a
    // shared_ptr owns the object.
    connection->start();
    return connection;
}

UrlConnection::UrlConnection(std::string url, std::weak_ptr<Delegate> delegate, double idleTimeout,
                             LeastRate rate)
    : url_(std::move(url)), delegate_(std::move(delegate)), idleTimeout_(idleTimeout), rate_(rate) {}

// Has work only when the object goes while its transfer is still running. Curl holds this as a
// plain pointer for its callbacks, so the handle must leave the multi first.
UrlConnection::~UrlConnection() {
    if (inMulti_ && easy_) CurlMultiSource::shared().remove(easy_->get());
}

void UrlConnection::start() {
    auto self = std::static_pointer_cast<UrlConnection>(shared_from_this());
    running_ = true;
    lastActivity_ = rateSince_ = appNow();
    // Paired with releaseKept() in end().
    fnd::keepAlive(self);
    std::weak_ptr<UrlConnection> weak = self;
    // Failures found during the start are posted, since the caller does not hold its connection
    // yet. If it cancels before the post runs, running_ is false and nothing is told.
    auto failLater = [&](ErrorKind kind, std::string text) {
        fnd::RunLoop::main().post([weak, kind, text = std::move(text)] {
            if (auto c = weak.lock(); c && c->running_) c->fail(kind, text);
        });
    };
    easy_ = std::make_unique<EasyHandle>();
    EasyHandle::Options options;
    // Package files are stored as sent; a compressed transfer would change what the length means.
    options.decodeContent = false;
    if (!*easy_ || !easy_->prepare(url_, options)) {
        easy_.reset();
        failLater(ErrorKind::InvalidURL, "The URL is not a valid http or https URL");
        return;
    }
    CURL* curl = easy_->get();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &UrlConnection::onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    // Header bytes count as activity for the idle time-out; the head itself is read by the handle.
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &UrlConnection::onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (!CurlMultiSource::shared().add(curl, std::weak_ptr<CurlMultiSource::Transfer>(self))) {
        easy_.reset();
        failLater(ErrorKind::Other, "The connection could not be started");
        return;
    }
    inMulti_ = true;
    check();
}

void UrlConnection::armCheck(double at) {
    // With neither an idle time-out nor a least rate the time is infinite, and no timer is set.
    if (!std::isfinite(at)) return;
    std::weak_ptr<UrlConnection> weak = std::static_pointer_cast<UrlConnection>(shared_from_this());
    // A check that is already overdue gets a delay of zero. The weak pointer keeps the timer from
    // holding the connection alive.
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
        // The window restarts whenever the transfer has kept up. With 1000 bytes per second for 30
        // seconds, 800 bytes after one second leave it open; 2100 after two seconds restart it
        // there. Only a window left open for 30 seconds fails. Multiplying instead of dividing
        // also copes with a span of zero.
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
    // Holds the object through end(), which may release the last other reference. transferDone()
    // and fail() do the same.
    auto self = weak_from_this().lock();
    delegate_.reset();
    running_ = false;
    end();
}

void UrlConnection::end() {
    check_.reset();
    // The handle must be out of the multi before it is freed below. After transferDone() inMulti_
    // is already false, so no removal is asked for.
    if (inMulti_ && easy_) CurlMultiSource::shared().remove(easy_->get());
    inMulti_ = false;
    easy_.reset();
    // On failure or cancel, bytes not yet delivered are dropped; on success transferDone() has
    // emptied this first.
    pending_.clear();
    fnd::releaseKept(static_cast<const void*>(this));
}

void UrlConnection::takeHead() {
    // Several callers try this, and the first to find a complete head takes it; later calls change
    // nothing.
    if (responseSeen_ || !easy_ || !easy_->head().complete) return;
    const EasyHandle::Head& head = easy_->head();
    responseSeen_ = true;
    status_ = head.status;
    chunked_ = head.chunked;
    expectedLength_ = head.chunked ? -1 : head.contentLength;
}

// Runs inside libcurl, so it must not call the delegate: a cancel from there would free the handle
// in use. Returning less than the full size would make libcurl abort the transfer.
size_t UrlConnection::onWrite(char* data, size_t size, size_t count, void* self) {
    auto* c = static_cast<UrlConnection*>(self);
    c->takeHead();
    c->pending_.append(data, size * count);
    c->received_ += static_cast<long long>(size * count);
    c->lastActivity_ = appNow();
    return size * count;
}

int UrlConnection::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* c = static_cast<UrlConnection*>(self);
    if (!c->easy_) return 0;
    // Called as bytes move, the head's among them: a head arriving is activity, and once it has ended
    // the response can be told before any body byte.
    curl_off_t headerBytes = 0;
    long size = 0;
    if (curl_easy_getinfo(c->easy_->get(), CURLINFO_HEADER_SIZE, &size) == CURLE_OK) headerBytes = size;
    // libcurl also calls this while nothing moves, so only a changed header count renews the idle
    // time-out. Returning nonzero would abort the transfer.
    if (headerBytes != c->headerBytes_) {
        c->headerBytes_ = headerBytes;
        c->lastActivity_ = appNow();
    }
    c->takeHead();
    return 0;
}

bool UrlConnection::deliverResponse() {
    if (responseDelivered_ || !responseSeen_) return running_;
    // Set before the call, so a nested pass cannot tell the response twice.
    responseDelivered_ = true;
    if (auto d = delegate_.lock())
        fnd::RunLoop::main().dispatch(
            [&] { d->connectionDidReceiveResponse(*this, status_, expectedLength_); });
    return running_;
}

bool UrlConnection::deliverData() {
    if (pending_.empty()) return running_;
    std::string chunk;
    // Taking the bytes out first keeps the chunk valid if the delegate cancels, since end() clears
    // pending_.
    chunk.swap(pending_);
    if (auto d = delegate_.lock())
        fnd::RunLoop::main().dispatch([&] { d->connectionDidReceiveData(*this, chunk); });
    return running_;
}

void UrlConnection::pump() {
    if (!running_) return;
    auto self = weak_from_this().lock();
    takeHead();
    if (deliverResponse()) deliverData();
}

void UrlConnection::transferDone(CURLcode result) {
    inMulti_ = false;
    if (!running_) return;
    auto self = weak_from_this().lock();
    result = easy_->settle(result);
    if (result != CURLE_OK) {
        fail(easy_->kindOf(result), easy_->errorText(result));
        return;
    }
    takeHead();
    // The transfer ended well without a complete head being seen: the status comes from the handle
    // and the expected length stays -1, unknown.
    if (!responseSeen_) {
        responseSeen_ = true;
        status_ = easy_->status();
    }
    // False means the delegate cancelled during one of the calls, and then no finish may follow.
    if (!deliverResponse() || !deliverData()) return;
    running_ = false;
    auto d = delegate_.lock();
    // Cleaning up comes before the last call, so the delegate already finds the connection
    // stopped.
    end();
    if (d) fnd::RunLoop::main().dispatch([&] { d->connectionDidFinishLoading(*this); });
}

void UrlConnection::fail(ErrorKind kind, const std::string& text) {
    if (!running_) return;
    auto self = weak_from_this().lock();
    running_ = false;
    auto d = delegate_.lock();
    // The copy keeps the message valid whatever end() frees.
    std::string message = text;
    end();
    if (d) fnd::RunLoop::main().dispatch([&] { d->connectionDidFailWithError(*this, kind, message); });
}

}  // namespace net
