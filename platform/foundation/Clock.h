#pragma once
// Time as the app sees it. The window host installs the real clock; tests and the script runner
// install a manual clock that moves only when told, so timers of seconds or minutes are tested
// without waiting. Wall time (seconds since 1970) belongs to the same clock.
#include <memory>

namespace fnd {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds; only differences mean anything.
    virtual double now() const = 0;
    // Seconds since 1970.
    virtual double wallNow() const = 0;
    virtual bool isManual() const { return false; }

    // The clock in force (the real clock unless another was installed).
    static Clock& current();
    static void install(std::shared_ptr<Clock> clock);
};

class RealClock : public Clock {
public:
    double now() const override;
    double wallNow() const override;
};

// A clock that only moves through advance(). Advancing fires the main run loop's timers in order of
// their due times, each with the clock set to its due time, and serves posted work in between.
class ManualClock : public Clock {
public:
    explicit ManualClock(double wallStart = 1766016000.0) : wallStart_(wallStart) {}
    double now() const override { return now_; }
    double wallNow() const override { return wallStart_ + now_; }
    bool isManual() const override { return true; }

    void advance(double seconds);
    // Moves time without firing anything (used by the run loop while it steps).
    void setNow(double now) { now_ = now; }
    void setWallStart(double wallStart) { wallStart_ = wallStart; }

private:
    double now_ = 0;
    double wallStart_;
};

// Installs a fresh manual clock for the life of the object and restores the real clock after.
class ManualClockScope {
public:
    explicit ManualClockScope(double wallStart = 1766016000.0);
    ~ManualClockScope();
    ManualClock& clock() { return *clock_; }
    void advance(double seconds) { clock_->advance(seconds); }

private:
    std::shared_ptr<ManualClock> clock_;
};

}  // namespace fnd
