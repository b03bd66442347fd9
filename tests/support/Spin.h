#pragma once
// Network replies arrive in real time even when a test runs on the manual clock: spin the main run
// loop (clock frozen) until a condition holds, or move the clock the way the driver does.
#include <functional>

namespace folia::test {

// Turns RunLoop::main() in passes of at most 10 ms until cond() is true or realSeconds have passed;
// answers whether cond() held.
bool spinUntil(const std::function<bool()>& cond, double realSeconds = 5.0);
// Turns the loop for realSeconds regardless (to show that something does not happen).
void spinFor(double realSeconds);

// For delays and time-outs, which follow the test clock: steps the manual clock in slices of 10 ms,
// serving the network at each step until what is in flight has arrived or is waiting (and a moment
// for other threads), until cond() is true or clockSeconds have passed; answers whether cond() held.
bool advanceUntil(const std::function<bool()>& cond, double clockSeconds = 30);
// Steps the manual clock so for clockSeconds.
void advanceFor(double clockSeconds);

}  // namespace folia::test
