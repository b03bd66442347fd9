#pragma once
// A one-shot or repeating timer on the main run loop's clock. The loop holds a scheduled timer until
// it is invalidated (or, one-shot, has fired). A timer made with a target holds it weakly: once the
// target is gone the timer invalidates itself without calling, unless TargetHold::Keep asked the timer
// to hold the target until it is invalidated.
#include <functional>
#include <memory>

#include "foundation/Object.h"
#include "foundation/PassKey.h"

namespace fnd {

class RunLoop;

// How a timer or a delayed call holds its target: weakly (the call is skipped once the target is gone)
// or strongly until it has fired or been cancelled.
enum class TargetHold { Weak, Keep };

class Timer : public Object {
public:
    using Fn = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Fn fn,
                                            const std::shared_ptr<const void>& target = {},
                                            TargetHold hold = TargetHold::Weak);
    ~Timer() override;

    void invalidate();
    bool isValid() const { return valid_; }
    // Calls the function now (a repeating timer keeps its schedule; a one-shot one is invalidated).
    void fire();
    double interval() const { return interval_; }
    double fireDate() const { return due_; }

    // The run loop calls this when the timer is due.
    void fireFromLoop(PassKey<RunLoop>);

private:
    Timer() = default;
    Fn fn_;
    double interval_ = 0;
    double due_ = 0;
    bool repeats_ = false;
    bool valid_ = false;
    bool hasTarget_ = false;
    std::weak_ptr<const void> weakTarget_;
    std::shared_ptr<const void> strongTarget_;
    uint64_t id_ = 0;
};

// Owns a timer and invalidates it when destroyed or replaced: the RAII form for a screen's timers.
class ScopedTimer {
public:
    ScopedTimer() = default;
    ScopedTimer(std::shared_ptr<Timer> t) : timer_(std::move(t)) {}
    ~ScopedTimer() { reset(); }
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;
    ScopedTimer& operator=(std::shared_ptr<Timer> t) {
        reset();
        timer_ = std::move(t);
        return *this;
    }
    void reset() {
        if (timer_) timer_->invalidate();
        timer_.reset();
    }
    Timer* get() const { return timer_.get(); }
    explicit operator bool() const { return timer_ && timer_->isValid(); }

private:
    std::shared_ptr<Timer> timer_;
};

}  // namespace fnd
