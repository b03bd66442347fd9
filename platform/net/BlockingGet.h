#pragma once
// A plain GET that waits for its reply, for background threads (usage report, cache sizing). Never
// touches the run loop, so it may be called from any thread.
#include <string>

#include "net/ErrorKind.h"

namespace net {

struct BlockingResponse {
    bool ok = false;  // a reply arrived, whatever its status
    int status = 0;
    std::string body;
    ErrorKind error = ErrorKind::None;
};

BlockingResponse blockingGet(const std::string& url, double timeoutSeconds = 15);

}  // namespace net
