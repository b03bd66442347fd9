#pragma once
// The app's one log. Lines go to standard error unless a sink is set (tests capture them).
//
// Rule for every caller: a password, a session, a device token or any other secret is never logged,
// not even in part and not in a URL or form body that carries one. Pass such values through redact().
#include <functional>
#include <string>
#include <string_view>

namespace fnd {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel level, std::string_view message)>;

    // An empty sink restores standard error.
    static void setSink(Sink sink);
    // Lines below this level are dropped (Debug by default).
    static void setMinimumLevel(LogLevel level);
    static LogLevel minimumLevel();

    static void write(LogLevel level, std::string_view message);
    static void printf(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    static void debug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static void info(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static void warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static void error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    static const char* levelName(LogLevel level);
};

// "***" for a non-empty value, the empty text otherwise: what a log line may show of a secret.
std::string redact(const std::string& value);

}  // namespace fnd
