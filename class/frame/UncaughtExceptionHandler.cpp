#include "frame/UncaughtExceptionHandler.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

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

// Keeps one crash log's service until its call has ended, then lets both go.
class CrashLogSender : public fnd::Object, public ServiceDelegate {
public:
    void send(const std::string& reason, const std::string& breadcrumb) {
        fnd::keepAlive(sharedAs<CrashLogSender>());
        service_ = std::make_shared<LogService>();
        service_->setDelegate(weakAs<ServiceDelegate>());
        service_->setIsalert(true);
        service_->postLogError_class(reason, breadcrumb);
    }
    void serviceFinished(int) override { release(); }
    void serviceFailed(int) override { release(); }

private:
    // Not inside the service's own callback: the service goes on the next pass.
    void release() {
        const void* self = this;
        fnd::RunLoop::main().post([self] { fnd::releaseKept(self); });
    }
    std::shared_ptr<LogService> service_;
};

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
    if (auto record = dev::Crash::takePendingSignalRecord()) sendCrashLog(record->reason, record->breadcrumb);
}

void sendCrashLog(const std::string& reason, const std::string& breadcrumb) {
    std::make_shared<CrashLogSender>()->send(reason, breadcrumb);
}
