/*
 * Fetches a URL on the calling thread by driving a libcurl multi handle until the transfer ends,
 * its time runs out or another thread cancels. A GET has an easy handle of its own but borrows the
 * multi handle from a mutex-guarded pool and gives it back afterwards, which is how connections
 * outlive one GET. Cancelling sets a flag that the loop tests and makes an eventfd readable, which
 * wakes the loop from its poll.
 */
#include "net/BlockingGet.h"

#include <curl/curl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <vector>

#include "net/EasyHandle.h"

namespace net {

// If eventfd fails, fd_ is negative and the flag alone carries the cancellation: a waiting GET
// then notices it when its poll next returns.
BlockingCancel::BlockingCancel() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

BlockingCancel::~BlockingCancel() {
    if (fd_ >= 0) ::close(fd_);
}

void BlockingCancel::cancel() {
    // The flag goes first, so that a poll woken by the descriptor finds it set. Nothing here reads
    // the counter back, so the descriptor stays readable for later waits too.
    cancelled_ = true;
    const uint64_t one = 1;
    if (fd_ >= 0) [[maybe_unused]]
        ssize_t n = ::write(fd_, &one, sizeof one);
}

namespace {

size_t appendBody(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Multi handles left by earlier GETs, each with its open connections, so that a later GET (on
// whichever thread) may reuse one. Never freed: a GET may still run on a thread while the process ends.
class IdleMultis {
public:
    CURLM* take() {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                CURLM* multi = idle_.back();
                idle_.pop_back();
                return multi;
            }
        }
        return curl_multi_init();
    }
    void give(CURLM* multi) {
        std::lock_guard lock(mutex_);
        idle_.push_back(multi);
    }

private:
    std::mutex mutex_;
    std::vector<CURLM*> idle_;
};

IdleMultis& idleMultis() {
    static auto* multis = new IdleMultis;
    return *multis;
}

}  // namespace

BlockingResponse blockingGet(const std::string& url, double timeoutSeconds, BlockingCancel* cancel) {
    BlockingResponse response;
    EasyHandle easy;
    if (!easy || !easy.prepare(url, EasyHandle::Options{})) {
        response.error = ErrorKind::InvalidURL;
        return response;
    }
    if (cancel && cancel->cancelled()) {
        response.error = ErrorKind::Cancelled;
        return response;
    }
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &response.body);

    using Clock = std::chrono::steady_clock;
    // Rounded up to whole milliseconds, so 0.0004 s gives 1 ms and not 0. Zero or less means no
    // deadline.
    const auto deadline = timeoutSeconds > 0
                              ? Clock::now() + std::chrono::milliseconds(
                                                   static_cast<long long>(std::ceil(timeoutSeconds * 1000.0)))
                              : Clock::time_point::max();
    CURLM* multi = idleMultis().take();
    if (!multi || curl_multi_add_handle(multi, easy.get()) != CURLM_OK) {
        if (multi) idleMultis().give(multi);
        response.error = ErrorKind::Other;
        return response;
    }
    bool done = false;
    bool timedOut = false;
    CURLcode result = CURLE_OK;
    while (!done) {
        if (cancel && cancel->cancelled()) break;
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy.get()) {
                // settle() turns a success whose reply head never ended into a receive error.
                result = easy.settle(message->data.result);
                done = true;
            }
        }
        if (done) break;
        const auto now = Clock::now();
        if (now >= deadline) {
            timedOut = true;
            break;
        }
        // The cast truncates, hence the 1 added: with 0.4 ms left the wait is 1 ms, where 0 would
        // make the loop spin. The minimum is taken before narrowing to int, so even without a
        // deadline a wait lasts a second at most.
        const long long left_ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        const int wait = static_cast<int>(std::min<long long>(left_ms, 1000));
        curl_waitfd extra{};
        unsigned extraCount = 0;
        if (cancel && cancel->descriptor() >= 0) {
            extra.fd = cancel->descriptor();
            extra.events = CURL_WAIT_POLLIN;
            extraCount = 1;
        }
        curl_multi_poll(multi, extraCount ? &extra : nullptr, extraCount, wait, nullptr);
    }
    // Detached before it is given back: the easy handle is destroyed on return, and another thread
    // may take the multi handle as soon as it is in the pool.
    curl_multi_remove_handle(multi, easy.get());
    idleMultis().give(multi);

    response.status = easy.status();
    if (done && result == CURLE_OK) {
        response.ok = true;
        return response;
    }
    // A partial body is dropped. Cancellation outranks a time-out or a transfer error, but not a
    // GET that succeeded, which has returned above.
    response.body.clear();
    if (cancel && cancel->cancelled())
        response.error = ErrorKind::Cancelled;
    else if (timedOut)
        response.error = ErrorKind::TimedOut;
    else
        response.error = done ? easy.kindOf(result) : ErrorKind::Other;
    return response;
}

}  // namespace net
