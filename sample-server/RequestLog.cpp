/*
 * Keeps logged requests in memory and writes one line for each, with a mutex guarding both the
 * entries and the sink.
 */
#include "RequestLog.h"

#include <cstdio>

namespace sample {

void RequestLog::setSink(Sink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

// The line is built before the entry is moved into the list. Two problems and a failure read "GET
// /x: first; second [failed on purpose: 500]".
void RequestLog::record(LoggedRequest entry) {
    std::string line = entry.method + " " + entry.path;
    if (entry.problems.empty()) {
        line += ": ok";
    } else {
        line += ": ";
        for (size_t i = 0; i < entry.problems.size(); ++i) {
            if (i > 0) line += "; ";
            line += entry.problems[i];
        }
    }
    if (!entry.failure.empty()) line += " [failed on purpose: " + entry.failure + "]";
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    // The sink runs with the mutex held, which keeps lines in the order of the entries. It must
    // not call back into this log, or it would deadlock.
    if (sink_) {
        sink_(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

std::vector<LoggedRequest> RequestLog::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> RequestLog::allProblems() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& entry : entries_) {
        for (const auto& problem : entry.problems) out.push_back(entry.path + ": " + problem);
    }
    return out;
}

void RequestLog::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace sample
