#pragma once
// Sends the log to a function for the life of the object, then back to standard error (tests use it
// to check what was logged).
#include "foundation/Log.h"

namespace fnd {

class ScopedLogSink {
public:
    explicit ScopedLogSink(Log::Sink sink) { Log::setSink(std::move(sink)); }
    ~ScopedLogSink() { Log::setSink({}); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;
};

}  // namespace fnd
