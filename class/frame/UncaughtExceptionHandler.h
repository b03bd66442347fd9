#pragma once
// Crash handling. An exception that escapes work on the main run loop is shown in the dialog
// "抱歉，程序遇阻" while the loop keeps turning (touches, timers and requests go on), and its reason goes
// out as a crash log with the breadcrumb as it stood at the moment of the crash. "退出" ends the program
// through the exit hook; "继续" closes the dialog and the program goes on, the failed piece of work
// abandoned (its stack was unwound, so nothing runs on half-done). A fatal signal is never handled in
// place: the platform records it with the breadcrumb of that moment and ends the process, and the
// record goes out as a crash log at the next launch that reaches the server. From the eleventh crash of
// a run on, no dialog is shown and the program ends.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Object.h"
#include "ui/AlertViewDelegate.h"

class UncaughtExceptionHandler : public fnd::Object, public ui::AlertViewDelegate {
public:
    // How the program ends after "退出" or past the tenth crash, given the reason. The default takes the
    // handlers away and ends the process the way the exception would have ended it without them.
    using ExitHook = std::function<void(const std::string& reason)>;
    static void setExitHook(ExitHook hook);
    static void endProgram(const std::string& reason);

    static constexpr int kMaxCrashEvents = 10;
    // Counts a crash event; false past the tenth of the run.
    static bool countCrashEvent();
    static void resetCrashEvents();

    // Up to five symbolised frames of the caller's stack, the handlers' own frames left out.
    static std::vector<std::string> backtrace();

    // Shows the dialog, sends the crash log and turns the main run loop until the user answers.
    void handleException(const std::string& reason);
    // Where data that must survive a crash would be saved; nothing needs it.
    void validateAndSaveCriticalApplicationData() {}

    // The dialog's answer: index 0 "退出", any other "继续".
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

    bool dismissed() const { return dismissed_; }
    const std::vector<std::string>& addresses() const { return addresses_; }

    std::string className() const override { return "UncaughtExceptionHandler"; }

private:
    friend void handleUncaughtException(const std::string& reason);

    bool dismissed_ = false;
    bool answered_ = false;
    std::vector<std::string> addresses_;
};

// Launch step 1: exceptions escaping run-loop work go to handleUncaughtException; the fatal signals
// are recorded for the next launch; the count of crash events starts again.
void installCrashHandlers();
// Called by the run loop's dispatch with the escaping exception's reason, on the main thread.
void handleUncaughtException(const std::string& reason);
// Sends, as a crash log, the record a fatal signal left at an earlier run, if there is one, with the
// breadcrumb that run had when the signal came. The record is removed once the log has reached the
// server; when it does not get there the record stays for the next launch, and while it is on its way
// a second call sends nothing.
void reportPendingSignalRecord();
// Sends a crash log with isalert set; its reply reaches nobody.
void sendCrashLog(const std::string& reason, const std::string& breadcrumb);
