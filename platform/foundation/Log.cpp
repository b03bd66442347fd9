/*
 * Filters log lines by level and hands them to the installed sink, or to standard error when none
 * is set. The printf-style functions format their text and pass it to Log::write, where the level
 * is checked and the target chosen. The sink is shared state under a mutex; the minimum level is
 * an atomic, so a dropped line takes no lock.
 */
#include "foundation/Log.h"

#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>

namespace fnd {

namespace {

// Allocated once and never freed, like the sink below, so that code running in static destructors
// at exit can still log.
std::mutex& sinkMutex() {
    static auto* m = new std::mutex();
    return *m;
}
std::shared_ptr<const Log::Sink>& sink() {
    static auto* s = new std::shared_ptr<const Log::Sink>();
    return *s;
}
std::atomic<int> minimum{static_cast<int>(LogLevel::Debug)};

void writeStderr(LogLevel level, std::string_view message) {
    std::string line = "folia [";
    line += Log::levelName(level);
    line += "] ";
    line += message;
    line += '\n';
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

std::string vformat(const char* fmt, va_list args) {
    va_list copy;
    // The measuring call uses up the copy, as a va_list cannot be read twice. "%d rows" with 12
    // gives n = 7, so 8 bytes are allocated to fit the terminator and the result is cut back to 7.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace

void Log::setSink(Sink s) {
    std::lock_guard lock(sinkMutex());
    sink() = s ? std::make_shared<const Sink>(std::move(s)) : nullptr;
}

void Log::setMinimumLevel(LogLevel level) {
    minimum = static_cast<int>(level);
}

LogLevel Log::minimumLevel() {
    return static_cast<LogLevel>(minimum.load());
}

void Log::write(LogLevel level, std::string_view message) {
    if (static_cast<int>(level) < minimum.load()) return;
    std::shared_ptr<const Sink> current;
    {
        std::lock_guard lock(sinkMutex());
        // The copied pointer keeps the sink alive through the call, even if setSink replaces it
        // meanwhile.
        current = sink();
    }
    // Called outside the lock, so a sink may itself log or change the sink.
    if (current)
        (*current)(level, message);
    else
        writeStderr(level, message);
}

// A macro because va_start has to run in the variadic function itself; it relies on that
// function's last named parameter being called fmt.
#define FOLIA_LOG_VARIADIC(level)             \
    va_list args;                             \
    va_start(args, fmt);                      \
    std::string message = vformat(fmt, args); \
    va_end(args);                             \
    write(level, message)

void Log::printf(LogLevel level, const char* fmt, ...) {
    FOLIA_LOG_VARIADIC(level);
}
void Log::debug(const char* fmt, ...) {
    FOLIA_LOG_VARIADIC(LogLevel::Debug);
}
void Log::info(const char* fmt, ...) {
    FOLIA_LOG_VARIADIC(LogLevel::Info);
}
void Log::warning(const char* fmt, ...) {
    FOLIA_LOG_VARIADIC(LogLevel::Warning);
}
void Log::error(const char* fmt, ...) {
    FOLIA_LOG_VARIADIC(LogLevel::Error);
}

#undef FOLIA_LOG_VARIADIC

const char* Log::levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

std::string redact(const std::string& value) {
    return value.empty() ? std::string() : "***";
}

}  // namespace fnd
