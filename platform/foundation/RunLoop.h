#pragma once
// The main run loop: everything the UI touches runs here (timers, delayed calls, animation frames,
// HTTP callbacks, posted work, input events). post() is the only entry that is safe from other threads.
#include <poll.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/Timer.h"

namespace fnd {

class Timer;

// Something the loop waits on besides its timers: file descriptors and a timeout in real seconds
// (the HTTP client's sockets). The loop polls the descriptors and calls dispatch() every pass.
class RunLoopSource {
public:
    virtual ~RunLoopSource() = default;
    // Appends the descriptors to wait on; returns the longest real wait in seconds it allows (<0: any).
    virtual double prepare(std::vector<pollfd>& fds) = 0;
    // Called after the wait with the descriptors it added (revents filled in).
    virtual void dispatch(const pollfd* fds, size_t count) = 0;
    // True while the source has work in progress (the driver's waits use it).
    virtual bool busy() const { return false; }
    // A count that moves whenever the source's work moves on (data arrived, work begun or ended), so
    // that a wait can tell work in progress from work that is only waiting.
    virtual uint64_t progress() const { return 0; }
    // True while work is under way that moves on by itself, the clock standing still (a peer in the
    // same process preparing its reply): a wait for progress keeps waiting while it lasts.
    virtual bool working() const { return false; }
};

class RunLoop {
public:
    using Fn = std::function<void()>;

    static RunLoop& main();

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Calls fn after `seconds` of the clock. With a target, the call is skipped when the target is gone
    // by then (unless TargetHold::Keep asks the loop to hold it) and can be cancelled with cancelPrevious.
    void after(double seconds, Fn fn);
    void after(double seconds, const std::shared_ptr<const void>& target, Fn fn,
               TargetHold hold = TargetHold::Weak);
    // Cancels every pending delayed call made with this target.
    void cancelPrevious(const void* target);

    // Thread-safe: runs fn on the loop's next pass.
    void post(Fn fn);

    // One pass: fires due timers, runs posted work, waits up to maxWait real seconds for a source or
    // a post (less when a timer is due sooner on the real clock), dispatches sources.
    void runOnce(double maxWait);
    // Runs passes until stop().
    void run();
    void stop() { stopped_ = true; }

    // What waits for the descriptors in place of poll() when a pass may wait (timeoutMs > 0): a host
    // whose own events must end the wait as well (a window's input). It fills in the descriptors'
    // revents before it returns. Empty: poll().
    using Waiter = std::function<void(std::vector<pollfd>& fds, int timeoutMs)>;
    void setWaiter(Waiter waiter) { waiter_ = std::move(waiter); }

    void addSource(std::shared_ptr<RunLoopSource> source);
    void removeSource(const RunLoopSource* source);
    bool sourcesBusy() const;
    // The sum of the sources' progress counts.
    uint64_t sourcesProgress() const;
    bool sourcesWorking() const;

    // Serves the sources, the clock standing still, until none is busy or the busy ones have stopped
    // making progress (no progress for half a second of real time, and none working), at most a
    // few seconds. What the manual clock's steps see then depends on what the peers answer, not on how
    // fast the machine happens to be. Work found waiting is not waited for again until it moves.
    void settleSources();
    // The same for at most maxSeconds of real time (never more than the few seconds above).
    void settleSources(double maxSeconds);

    // Fires, in order of due time, every timer due at or before the clock's now.
    void fireDueTimers();
    // Steps a manual clock to `until`, firing timers in order of due time with the clock at each one's
    // due time, and serving posted work and sources (without waiting) at each step.
    void advanceManualClock(double until);
    // Due time of the earliest timer, or +infinity.
    double nextDue() const;
    size_t pendingTimers() const { return timers_.size(); }
    // Invalidates every timer and delayed call still scheduled, letting go of what they hold, without
    // calling any: what a headless run ending does, so that nothing it left due fires in the next run.
    void invalidateTimers();

    // Where an exception escaping a callback goes (the crash hooks install one). Without a handler the
    // exception ends the process through std::terminate.
    void setExceptionHandler(std::function<void(std::exception_ptr)> handler) {
        onException_ = std::move(handler);
    }
    // Runs fn, handing any exception to the exception handler.
    void dispatch(const Fn& fn);

    // Timers put themselves on the loop and take themselves off.
    uint64_t schedule(PassKey<Timer>, double due, std::shared_ptr<Timer> timer);
    void unschedule(PassKey<Timer>, uint64_t id);

private:
    void runPosted();
    void waitAndDispatch(double maxWait);

    struct Entry {
        std::shared_ptr<Timer> timer;
    };
    std::multimap<std::pair<double, uint64_t>, Entry> timers_;
    std::map<uint64_t, std::pair<double, uint64_t>> index_;
    uint64_t nextId_ = 1;

    std::mutex postMutex_;
    std::vector<Fn> posted_;
    int wakeFd_ = -1;

    std::vector<std::shared_ptr<RunLoopSource>> sources_;
    // The sources' progress when they were last found waiting.
    bool waitingKnown_ = false;
    uint64_t waitingAt_ = 0;
    std::function<void(std::exception_ptr)> onException_;
    Waiter waiter_;
    std::atomic<bool> stopped_{false};
};

}  // namespace fnd
