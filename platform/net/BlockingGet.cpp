#include "net/BlockingGet.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "net/Exchange.h"

namespace net {

BlockingCancel::BlockingCancel() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

BlockingCancel::~BlockingCancel() {
    if (fd_ >= 0) ::close(fd_);
}

void BlockingCancel::cancel() {
    cancelled_ = true;
    const uint64_t one = 1;
    if (fd_ >= 0) [[maybe_unused]]
        ssize_t n = ::write(fd_, &one, sizeof one);
}

namespace {
struct Collect : Exchange::Sink {
    std::string* into = nullptr;
    bool body(std::string_view bytes) override {
        into->append(bytes);
        return true;
    }
};
}  // namespace

BlockingResponse blockingGet(const std::string& url, double timeoutSeconds, BlockingCancel* cancel) {
    BlockingResponse response;
    auto parsed = Url::parse(url);
    if (!parsed) {
        response.error = ErrorKind::InvalidURL;
        return response;
    }
    if (cancel && cancel->cancelled()) {
        response.error = ErrorKind::Cancelled;
        return response;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = timeoutSeconds > 0
                              ? Clock::now() + std::chrono::milliseconds(
                                                   static_cast<long long>(std::ceil(timeoutSeconds * 1000.0)))
                              : Clock::time_point::max();
    Collect sink;
    sink.into = &response.body;
    Exchange exchange(std::move(*parsed), Exchange::Request{}, sink);
    while (exchange.outcome() == Exchange::Outcome::Running) {
        if (cancel && cancel->cancelled()) break;
        const auto now = Clock::now();
        if (now >= deadline) break;
        pollfd fds[2];
        nfds_t count = 0;
        short revents = 0;
        if (!exchange.dueNow()) {
            fds[count++] = exchange.want();
            if (cancel && cancel->descriptor() >= 0) fds[count++] = {cancel->descriptor(), POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            const int wait = deadline == Clock::time_point::max()
                                 ? -1
                                 : static_cast<int>(std::min<long long>(left + 1, 60000));
            ::poll(fds, count, wait);
            revents = fds[0].revents;
        }
        exchange.advance(revents);
    }
    response.status = exchange.status();
    if (exchange.outcome() == Exchange::Outcome::Done) {
        response.ok = true;
        return response;
    }
    response.body.clear();
    if (cancel && cancel->cancelled())
        response.error = ErrorKind::Cancelled;
    else if (exchange.outcome() == Exchange::Outcome::Running)
        response.error = ErrorKind::TimedOut;
    else
        response.error = exchange.errorKind();
    return response;
}

}  // namespace net
