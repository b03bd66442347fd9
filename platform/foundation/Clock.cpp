/*
 * Holds the one clock the process reads, a real one until another is installed, and moves the
 * manual clock by way of the main run loop.
 */
#include "foundation/Clock.h"

#include <chrono>
#include <mutex>

#include "foundation/RunLoop.h"

namespace fnd {

namespace {
std::shared_ptr<Clock>& installed() {
    // Never freed, so time can still be read while statics are destroyed at exit.
    static auto* clock = new std::shared_ptr<Clock>(std::make_shared<RealClock>());
    return *clock;
}
}  // namespace

Clock& Clock::current() {
    return *installed();
}

void Clock::install(std::shared_ptr<Clock> clock) {
    installed() = clock ? std::move(clock) : std::make_shared<RealClock>();
}

double RealClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double RealClock::wallNow() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void ManualClock::advance(double seconds) {
    // A negative step counts as zero, so advancing never moves time back.
    if (seconds < 0) seconds = 0;
    RunLoop::main().advanceManualClock(now_ + seconds);
}

ManualClockScope::ManualClockScope(double wallStart) : clock_(std::make_shared<ManualClock>(wallStart)) {
    Clock::install(clock_);
}

ManualClockScope::~ManualClockScope() {
    // Null installs a new real clock, not the one in force before the scope.
    Clock::install(nullptr);
}

}  // namespace fnd
