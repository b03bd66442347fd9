#pragma once
// What the sample server found wrong in the requests it got. Each request gets one log line; tests
// read the problems back to check that the app sends what a strict server accepts.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "codec/Escape.h"

namespace sample {

// The log line shows method, path and problems; the fields stay in memory for tests to read.
struct LoggedRequest {
    std::string method;
    std::string path;
    codec::FormFields query;
    codec::FormFields form;
    std::vector<std::string> problems;
    // The failure the server was told to answer with ("500", "empty", "nonxml", "never"), or empty.
    std::string failure = {};
};

class RequestLog {
public:
    using Sink = std::function<void(const std::string& line)>;

    // Lines go to stderr unless a sink is set.
    void setSink(Sink sink);
    void record(LoggedRequest entry);

    std::vector<LoggedRequest> entries() const;
    // Every problem of every request, each prefixed with its path.
    std::vector<std::string> allProblems() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<LoggedRequest> entries_;
    Sink sink_;
};

}  // namespace sample
