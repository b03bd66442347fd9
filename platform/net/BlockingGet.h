#pragma once
// A plain GET that waits for its reply, for background threads (usage report, cache sizing). Never
// touches the run loop, so it may be called from any thread.
#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <string>

#include "net/ErrorKind.h"

namespace net {

// Lets another thread end a blocking GET at once (the app quitting while a report is out): the GET
// returns with ErrorKind::Cancelled. Cancelling before the GET starts makes it return at once.
class BlockingCancel {
public:
    void cancel();
    bool cancelled() const { return cancelled_; }

private:
    friend struct BlockingCancelScope;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    CURLM* multi_ = nullptr;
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
