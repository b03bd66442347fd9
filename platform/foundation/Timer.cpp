#include "foundation/Timer.h"

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"

namespace fnd {

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Fn fn,
                                        const std::shared_ptr<const void>& target, TargetHold hold) {
    std::shared_ptr<Timer> t(new Timer());
    t->fn_ = std::move(fn);
    t->interval_ = interval < 0 ? 0 : interval;
    t->repeats_ = repeats;
    t->valid_ = true;
    if (target) {
        t->hasTarget_ = true;
        t->weakTarget_ = target;
        if (hold == TargetHold::Keep) t->strongTarget_ = target;
    }
    // A repeating timer of zero interval would spin the loop; the framework treats it as a tiny interval.
    if (t->repeats_ && t->interval_ <= 0) t->interval_ = 0.0001;
    t->due_ = Clock::current().now() + t->interval_;
    t->id_ = RunLoop::main().schedule({}, t->due_, t);
    return t;
}

Timer::~Timer() = default;

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    fn_ = nullptr;
    strongTarget_.reset();
    if (id_) {
        auto id = id_;
        id_ = 0;
        // May drop the loop's reference to this timer: touch nothing after.
        RunLoop::main().unschedule({}, id);
    }
}

void Timer::fire() {
    if (!valid_) return;
    // The target stays alive for the whole call, also when a one-shot timer lets go of it below.
    std::shared_ptr<const void> target;
    if (hasTarget_) {
        target = weakTarget_.lock();
        if (!target) {
            invalidate();
            return;
        }
    }
    auto self = std::static_pointer_cast<Timer>(shared_from_this());
    auto fn = fn_;  // the call may invalidate the timer
    if (!repeats_) invalidate();
    if (fn) fn(*self);
}

void Timer::fireFromLoop(PassKey<RunLoop>) {
    id_ = 0;  // the loop has already taken the entry out
    if (!valid_) return;
    auto self = std::static_pointer_cast<Timer>(shared_from_this());
    if (repeats_) {
        // Reschedule from the due time so a repeating timer keeps its rhythm; skip missed beats.
        double now = Clock::current().now();
        double next = due_ + interval_;
        if (next <= now) next = now + interval_;
        due_ = next;
        id_ = RunLoop::main().schedule({}, due_, self);
    }
    fire();
}

}  // namespace fnd
