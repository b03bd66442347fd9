#include "frame/UncaughtExceptionHandler.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <set>
#include <utility>

#include "device/Crash.h"
#include "foundation/RunLoop.h"
#include "service/LogService.h"
#include "service/ServiceDelegate.h"
#include "service/SingletonState.h"
#include "ui/AlertView.h"

namespace {

std::atomic<int> crashEvents{0};

UncaughtExceptionHandler::ExitHook& exitHook() {
    static UncaughtExceptionHandler::ExitHook hook;
    return hook;
}

// Keeps one crash log's service until its call has ended, then lets both go. `ended` is told whether
// the log reached the server.
class CrashLogSender : public fnd::Object, public ServiceDelegate {
public:
    using Ended = std::function<void(bool sent)>;

    void send(const std::string& reason, const std::string& breadcrumb, Ended ended = nullptr) {
        fnd::keepAlive(sharedAs<CrashLogSender>());
        ended_ = std::move(ended);
        service_ = std::make_shared<LogService>();
        service_->setDelegate(weakAs<ServiceDelegate>());
        service_->setIsalert(true);
        service_->postLogError_class(reason, breadcrumb);
    }
    void serviceFinished(int) override { end(true); }
    void serviceFailed(int) override { end(false); }

private:
    void end(bool sent) {
        if (auto ended = std::exchange(ended_, nullptr)) ended(sent);
        // Not inside the service's own callback: the service goes on the next pass.
        const void* self = this;
        fnd::RunLoop::main().post([self] { fnd::releaseKept(self); });
    }
    Ended ended_;
    std::shared_ptr<LogService> service_;
};

// The signal records whose reports are on their way, by file: a second call while one is out does not
// send it again.
std::set<std::filesystem::path>& signalRecordsInFlight() {
    static std::set<std::filesystem::path> files;
    return files;
}

}  // namespace

void UncaughtExceptionHandler::setExitHook(ExitHook hook) {
    exitHook() = std::move(hook);
}

void UncaughtExceptionHandler::endProgram(const std::string& reason) {
    if (auto& hook = exitHook()) {
        hook(reason);
        return;
    }
    dev::Crash::uninstall();
    std::fprintf(stderr, "folia: ending after an uncaught exception: %s\n", reason.c_str());
    // Called inside the run loop's handler, with the exception still current: this is how it would
    // have ended the process without the handlers.
    std::terminate();
}

bool UncaughtExceptionHandler::countCrashEvent() {
    return crashEvents.fetch_add(1) + 1 <= kMaxCrashEvents;
}

void UncaughtExceptionHandler::resetCrashEvents() {
    crashEvents.store(0);
}

std::vector<std::string> UncaughtExceptionHandler::backtrace() {
    void* frames[128];
    int count = ::backtrace(frames, 128);
    std::vector<std::string> lines;
    char** symbols = ::backtrace_symbols(frames, count);
    if (!symbols) return lines;
    for (int i = 4; i < count && i < 9; ++i) lines.emplace_back(symbols[i]);
    std::free(symbols);
    return lines;
}

void UncaughtExceptionHandler::handleException(const std::string& reason) {
    validateAndSaveCriticalApplicationData();
    auto alert = ui::make<ui::AlertView>(
        "抱歉，程序遇阻", "你可以尝试继续，但是程序可能会意外退出；\n\n错误信息如下:\n" + reason,
        weakAs<ui::AlertViewDelegate>(), "退出", std::vector<std::string>{"继续"});
    alert->show();
    sendCrashLog(reason, SingletonState::sharedStateInstance().error_class());
    auto& loop = fnd::RunLoop::main();
    while (!answered_) loop.runOnce(0.001);
    if (dismissed_) endProgram(reason);
}

void UncaughtExceptionHandler::alertViewClickedButtonAtIndex(ui::AlertView&, int index) {
    if (index == 0) dismissed_ = true;
    answered_ = true;
}

void installCrashHandlers() {
    UncaughtExceptionHandler::resetCrashEvents();
    dev::Crash::install(&handleUncaughtException);
    dev::Crash::installSignalHandlers();
}

void handleUncaughtException(const std::string& reason) {
    if (!UncaughtExceptionHandler::countCrashEvent()) {
        UncaughtExceptionHandler::endProgram(reason);
        return;
    }
    auto handler = std::make_shared<UncaughtExceptionHandler>();
    handler->addresses_ = UncaughtExceptionHandler::backtrace();
    handler->handleException(reason);
}

void reportPendingSignalRecord() {
    auto record = dev::Crash::pendingSignalRecord();
    if (!record || !signalRecordsInFlight().insert(record->file).second) return;
    // The record goes only once its report has reached the server; a launch without a network keeps it
    // for the next one.
    std::make_shared<CrashLogSender>()->send(record->reason, record->breadcrumb,
                                             [record = *record](bool sent) {
                                                 signalRecordsInFlight().erase(record.file);
                                                 if (sent) dev::Crash::removeSignalRecord(record);
                                             });
}

void sendCrashLog(const std::string& reason, const std::string& breadcrumb) {
    std::make_shared<CrashLogSender>()->send(reason, breadcrumb);
}
