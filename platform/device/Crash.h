#pragma once
// Crash hooks. An uncaught C++ exception is caught where the run loop dispatches work and handed to
// the handler on the main thread, which may show a dialog and turn the loop itself before deciding to
// end. A fatal signal cannot be handled that way: its handler only writes a short record into the home
// (async-signal-safe calls only: open, write, close, signal, raise), the breadcrumb of the moment with
// it, restores the default action and raises the signal again; the record is offered at the next
// launch. SIGPIPE is ignored, so a closed socket is an error return, not a death.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dev {

class Crash {
public:
    using ExceptionHandler = std::function<void(const std::string& what)>;

    // Routes exceptions escaping run-loop work to onException with the exception's text.
    static void install(ExceptionHandler onException);
    // Takes the exception handler away and gives the fatal signals their default action again, for the
    // moment the app decides to end the way it would have without the hooks.
    static void uninstall();

    // SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT record "Signal <n> was raised." and the breadcrumb
    // to signalRecordPath() (the home as it is now) and end the process; SIGPIPE is ignored.
    static void installSignalHandlers();
    static std::filesystem::path signalRecordPath();

    // The breadcrumb a fatal signal's record carries, copied into room of its own that the handler
    // reads without a lock or an allocation: the copy is made beside the one the handler would read,
    // which is switched over once it is whole, so a signal in the middle of a copy records the one
    // before. Longer than kSignalBreadcrumbRoom bytes, it is cut at a character's boundary.
    static constexpr size_t kSignalBreadcrumbRoom = 256;
    static void setSignalBreadcrumb(std::string_view breadcrumb);

    struct SignalRecord {
        std::string reason;          // "Signal <n> was raised."
        std::string breadcrumb;      // as it stood when the signal came; empty when there was none
        std::filesystem::path file;  // where it was read from
    };
    // The record a fatal signal left at an earlier run. Reading it leaves it in place: it stays until
    // its report has reached the server (removeSignalRecord), so that a launch whose report cannot go
    // out leaves it for the next one. A record file with nothing in it is removed and reads as none.
    static std::optional<SignalRecord> pendingSignalRecord();
    // Removes the record's file, once its report has been sent, when it still holds that record.
    static void removeSignalRecord(const SignalRecord& sent);

    // The text handed to the handler: what() of a std::exception, else "unknown exception".
    static std::string describe(std::exception_ptr e);
};

}  // namespace dev
