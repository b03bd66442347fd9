#include "tests/support/Spin.h"

#include <chrono>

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

}  // namespace folia::test
