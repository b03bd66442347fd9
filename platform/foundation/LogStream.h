#pragma once
// Stream-style logging: fnd::LogStream(fnd::LogLevel::Info) << "loaded " << count << " rows";
// The line is written when the statement ends. The rule of Log.h about secrets applies.
#include <sstream>

#include "foundation/Log.h"

namespace fnd {

class LogStream {
public:
    explicit LogStream(LogLevel level) : level_(level) {}
    ~LogStream() { Log::write(level_, out_.str()); }
    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;

    template <class T>
    LogStream& operator<<(const T& value) {
        out_ << value;
        return *this;
    }

private:
    LogLevel level_;
    std::ostringstream out_;
};

}  // namespace fnd
