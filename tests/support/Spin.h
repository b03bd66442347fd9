#pragma once
// Network replies arrive in real time even when a test runs on the manual clock: spin the main run
// loop (clock frozen) until a condition holds.
#include <functional>

namespace folia::test {

// Turns RunLoop::main() in passes of at most 10 ms until cond() is true or realSeconds have passed;
// answers whether cond() held.
bool spinUntil(const std::function<bool()>& cond, double realSeconds = 5.0);
// Turns the loop for realSeconds regardless (to show that something does not happen).
void spinFor(double realSeconds);

}  // namespace folia::test
