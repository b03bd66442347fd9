/*
 * Turns the main run loop in short passes, either against real time or by steps of the test clock.
 * The condition is tested before the limit, so it is asked at least once, even with a limit of
 * zero.
 */
#include "tests/support/Spin.h"

#include <chrono>

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"

namespace folia::test {

bool spinUntil(const std::function<bool()>& cond, double realSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    for (;;) {
        if (cond()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        fnd::RunLoop::main().runOnce(0.01);
    }
}

void spinFor(double realSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (std::chrono::steady_clock::now() < deadline) fnd::RunLoop::main().runOnce(0.01);
}

namespace {
constexpr double kStep = 0.01;

void step(double seconds) {
    auto& loop = fnd::RunLoop::main();
    // A manual clock moves only when advanced; with another clock the loop itself lets the time
    // pass.
    if (auto& clock = fnd::Clock::current(); clock.isManual())
        static_cast<fnd::ManualClock&>(clock).advance(seconds);
    else
        loop.runOnce(seconds);
    loop.settleSources();
    // A moment of real time for work on other threads (a blocking request of a background report).
    loop.runOnce(0.001);
}
}  // namespace

bool advanceUntil(const std::function<bool()>& cond, double clockSeconds) {
    fnd::RunLoop::main().settleSources();
    for (double passed = 0;; passed += kStep) {
        if (cond()) return true;
        if (passed >= clockSeconds) return false;
        step(kStep);
    }
}

void advanceFor(double clockSeconds) {
    fnd::RunLoop::main().settleSources();
    // Only whole slices are taken: 0.025 gives two steps. The 1e-9 keeps rounding in the summed
    // slices from losing the last one.
    for (double passed = 0; passed + kStep <= clockSeconds + 1e-9; passed += kStep) step(kStep);
}

}  // namespace folia::test
