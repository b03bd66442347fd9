#pragma once
// The headless host: no window, an offscreen screen at scale 2, the manual clock and the driver.
// Tests make one per test; it puts the status bar back in its state at launch when it comes, resigns
// the first responder and puts the keyboard away (dropping its pending notifications) both when it
// comes and when it goes, and when it goes invalidates the timers still scheduled on the main run loop
// and restores the real clock.
#include <memory>
#include <string>

#include "foundation/Clock.h"
#include "host/Driver.h"

namespace host {

struct HeadlessOptions {
    bool tall = false;                // 568-point screen
    double wallStart = 1766016000.0;  // wall time at clock zero (2025-12-18 00:00 UTC)
};

class Headless {
public:
    explicit Headless(HeadlessOptions options = {});
    ~Headless();
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    fnd::ManualClock& clock() { return scope_.clock(); }
    Driver& driver() { return driver_; }
    // Draws the key window into a PNG file.
    bool screenshot(const std::string& pngPath) const { return driver_.screenshot(pngPath); }

private:
    fnd::ManualClockScope scope_;
    Driver driver_;
};

}  // namespace host
