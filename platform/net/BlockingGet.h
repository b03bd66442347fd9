#pragma once
// A plain GET that waits for its reply, for background threads (usage report, cache sizing). Never
// touches the run loop, so it may be called from any thread.
#include <atomic>
#include <string>

#include "net/ErrorKind.h"

namespace net {

// Lets another thread end a blocking GET at once (the app quitting while a report is out): the GET
// returns with ErrorKind::Cancelled. Cancelling before the GET starts makes it return at once.
class BlockingCancel {
public:
    BlockingCancel();
    ~BlockingCancel();
    BlockingCancel(const BlockingCancel&) = delete;
    BlockingCancel& operator=(const BlockingCancel&) = delete;

    void cancel();
    bool cancelled() const { return cancelled_; }
    // Readable once cancelled, for a wait to include.
    int descriptor() const { return fd_; }

private:
    std::atomic<bool> cancelled_{false};
    int fd_ = -1;
};

struct BlockingResponse {
    bool ok = false;  // a reply arrived, whatever its status
    int status = 0;
    std::string body;
    ErrorKind error = ErrorKind::None;
};

BlockingResponse blockingGet(const std::string& url, double timeoutSeconds = 15,
                             BlockingCancel* cancel = nullptr);

}  // namespace net
