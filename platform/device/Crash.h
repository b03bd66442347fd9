#pragma once
// Crash hooks. An uncaught C++ exception is caught where the run loop dispatches work and handed to
// the handler on the main thread, which may show a dialog and turn the loop itself before deciding to
// end. A fatal signal cannot be handled that way: its handler only writes a short record into the home
// (async-signal-safe), restores the default action and raises the signal again; the record is offered
// at the next launch. SIGPIPE is ignored, so a closed socket is an error return, not a death.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace dev {

class Crash {
public:
    using ExceptionHandler = std::function<void(const std::string& what)>;

    // Routes exceptions escaping run-loop work to onException with the exception's text.
    static void install(ExceptionHandler onException);
    // Takes the exception handler away and gives the fatal signals their default action again, for the
    // moment the app decides to end the way it would have without the hooks.
    static void uninstall();

    // SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT record "Signal <n> was raised." to signalRecordPath()
    // (the home as it is now) and end the process; SIGPIPE is ignored.
    static void installSignalHandlers();
    static std::filesystem::path signalRecordPath();
    // The record a fatal signal left at the last run, removed as it is read.
    static std::optional<std::string> takePendingSignalRecord();

    // The text handed to the handler: what() of a std::exception, else "unknown exception".
    static std::string describe(std::exception_ptr e);
};

}  // namespace dev
