/*
 * Runs timers, posted functions and polled sources from one loop. A pass, runOnce, fires due
 * timers and posted work, waits in poll until a source, a post or the next timer needs attention,
 * and then serves both again. Timers are ordered by due time and then by id, with a second index
 * from id to that key. Only the list of posted functions is guarded by a mutex; the timers and
 * sources have no lock and belong to the loop's thread. With a manual clock, time moves through
 * advanceManualClock instead, which steps from one due time to the next.
 */
#include "foundation/RunLoop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "foundation/Clock.h"
#include "foundation/Timer.h"

namespace fnd {

namespace {
// Delayed calls by target, for cancelPrevious.
std::unordered_multimap<const void*, std::weak_ptr<Timer>>& delayedByTarget() {
    // The entries are weak, so the map does not keep a timer alive once its call has run.
    static auto* map = new std::unordered_multimap<const void*, std::weak_ptr<Timer>>();
    return *map;
}
}  // namespace

RunLoop& RunLoop::main() {
    // Not destroyed at exit, so code that runs during static destruction can still reach the loop.
    static auto* loop = new RunLoop();
    return *loop;
}

RunLoop::RunLoop() {
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

RunLoop::~RunLoop() {
    if (wakeFd_ >= 0) close(wakeFd_);
}

uint64_t RunLoop::schedule(PassKey<Timer>, double due, std::shared_ptr<Timer> timer) {
    uint64_t id = nextId_++;
    // The id breaks ties, so timers due at the same moment fire in the order they were scheduled.
    auto key = std::make_pair(due, id);
    timers_.emplace(key, Entry{std::move(timer)});
    index_[id] = key;
    return id;
}

void RunLoop::unschedule(PassKey<Timer>, uint64_t id) {
    auto it = index_.find(id);
    // A timer that is firing has already left the index, so unscheduling it from its own callback
    // does nothing.
    if (it == index_.end()) return;
    auto range = timers_.find(it->second);
    index_.erase(it);
    if (range != timers_.end()) {
        auto keep = std::move(range->second.timer);  // released after the map is consistent
        timers_.erase(range);
    }
}

void RunLoop::invalidateTimers() {
    // Letting go of a timer's function can end objects whose going schedules again: a few rounds take
    // those too.
    for (int round = 0; round < 4 && !timers_.empty(); ++round) {
        // Goes over copies, because invalidating can change timers_ during the walk. They also
        // keep the timers alive until the round ends.
        std::vector<std::shared_ptr<Timer>> scheduled;
        scheduled.reserve(timers_.size());
        for (auto& [key, entry] : timers_) scheduled.push_back(entry.timer);
        for (auto& timer : scheduled) timer->invalidate();
    }
}

double RunLoop::nextDue() const {
    if (timers_.empty()) return std::numeric_limits<double>::infinity();
    return timers_.begin()->first.first;
}

void RunLoop::after(double seconds, Fn fn) {
    Timer::scheduled(seconds, false, [fn = std::move(fn)](Timer&) { fn(); });
}

void RunLoop::after(double seconds, const std::shared_ptr<const void>& target, Fn fn, TargetHold hold) {
    const void* key = target.get();
    auto t = Timer::scheduled(
        seconds, false, [fn = std::move(fn)](Timer&) { fn(); }, target, hold);
    auto& map = delayedByTarget();
    // Drop entries of calls that have already run, so the map does not grow for ever.
    auto range = map.equal_range(key);
    for (auto it = range.first; it != range.second;) {
        if (it->second.expired())
            it = map.erase(it);
        else
            ++it;
    }
    map.emplace(key, t);
}

void RunLoop::cancelPrevious(const void* target) {
    auto& map = delayedByTarget();
    auto range = map.equal_range(target);
    std::vector<std::shared_ptr<Timer>> cancel;
    for (auto it = range.first; it != range.second; ++it)
        if (auto t = it->second.lock()) cancel.push_back(std::move(t));
    // Erased before the timers are invalidated: letting go of a callback can run code that
    // schedules for the same target again, and erasing later would lose those new entries.
    map.erase(target);
    for (auto& t : cancel) t->invalidate();
}

void RunLoop::post(Fn fn) {
    {
        std::lock_guard lock(postMutex_);
        posted_.push_back(std::move(fn));
    }
    // The function is queued before the wake-up, so the woken loop finds it. Several posts before
    // the loop reads simply add up in the eventfd's counter.
    uint64_t one = 1;
    if (wakeFd_ >= 0) {
        [[maybe_unused]] auto n = write(wakeFd_, &one, sizeof one);
    }
}

void RunLoop::dispatch(const Fn& fn) {
    // Without a handler an exception leaves the loop; with one it is handed over and the remaining
    // work goes on.
    if (!onException_) {
        fn();
        return;
    }
    try {
        fn();
    } catch (...) {
        onException_(std::current_exception());
    }
}

void RunLoop::runPosted() {
    std::vector<Fn> work;
    {
        std::lock_guard lock(postMutex_);
        // The functions run outside the lock, so they may post again without a deadlock. What they
        // post waits for the next call.
        work.swap(posted_);
    }
    for (auto& fn : work) dispatch(fn);
}

void RunLoop::fireDueTimers() {
    double now = Clock::current().now();
    // Fire only timers that were due when this pass began, so a timer rescheduling itself at once
    // cannot starve the loop.
    uint64_t limit = nextId_;
    while (!timers_.empty()) {
        auto it = timers_.begin();
        if (it->first.first > now) break;
        if (it->first.second >= limit) {
            // Scheduled during this pass: look further for older due timers.
            bool found = false;
            // With a limit of 10, the time at 3 and timers (due 1, id 12) and (due 2, id 7), the
            // first is passed over as new and the second fires.
            for (auto j = std::next(it); j != timers_.end() && j->first.first <= now; ++j) {
                if (j->first.second < limit) {
                    it = j;
                    found = true;
                    break;
                }
            }
            if (!found) break;
        }
        // Taken out of both maps before it fires, so the callback may schedule or invalidate the
        // same timer. The local pointer keeps it alive meanwhile.
        auto timer = std::move(it->second.timer);
        index_.erase(it->first.second);
        timers_.erase(it);
        dispatch([&] { timer->fireFromLoop({}); });
    }
}

void RunLoop::addSource(std::shared_ptr<RunLoopSource> source) {
    sources_.push_back(std::move(source));
}

void RunLoop::removeSource(const RunLoopSource* source) {
    std::erase_if(sources_, [&](auto& s) { return s.get() == source; });
}

bool RunLoop::sourcesBusy() const {
    for (auto& s : sources_)
        if (s->busy()) return true;
    return false;
}

uint64_t RunLoop::sourcesProgress() const {
    uint64_t sum = 0;
    for (auto& s : sources_) sum += s->progress();
    return sum;
}

bool RunLoop::sourcesWorking() const {
    for (auto& s : sources_)
        if (s->working()) return true;
    return false;
}

namespace {
// Real time without any progress after which busy sources count as waiting for their peers (a reply
// held back, a server that never answers) rather than as moving on.
constexpr double kQuiet = 0.5;
// The most real time one settling serves for, so a transfer that streams without end lets the clock on.
constexpr double kSettleCap = 5.0;
}  // namespace

void RunLoop::settleSources() {
    settleSources(kSettleCap);
}

// Runs the loop in real time until the sources are idle, have made no progress for kQuiet, or the
// cap is reached.
void RunLoop::settleSources(double maxSeconds) {
    const double cap = std::min(maxSeconds, kSettleCap);
    if (!sourcesBusy() && !sourcesWorking()) {
        waitingKnown_ = false;
        return;
    }
    uint64_t seen = sourcesProgress();
    // The last settling left these sources waiting and nothing has moved since, so waiting again
    // would just cost the quiet time once more.
    if (waitingKnown_ && seen == waitingAt_) return;
    // Measured in real time, as the current clock may be a manual one that stands still.
    RealClock real;
    const double start = real.now();
    double movedAt = start;
    while (sourcesBusy() || sourcesWorking()) {
        runOnce(0.005);
        const uint64_t now = sourcesProgress();
        const double t = real.now();
        if (now != seen) {
            seen = now;
            movedAt = t;
        } else if (t - movedAt >= kQuiet && !sourcesWorking()) {
            break;
        }
        if (t - start >= cap) break;
    }
    // Still busy here means that the loop gave up on quiet or on the cap; the progress is kept for
    // the next call to compare.
    waitingKnown_ = sourcesBusy();
    waitingAt_ = sourcesProgress();
}

void RunLoop::waitAndDispatch(double maxWait) {
    std::vector<pollfd> fds;
    // Slot 0 is the wake-up descriptor; the slots of the sources follow it.
    fds.push_back({wakeFd_, POLLIN, 0});
    std::vector<std::pair<size_t, size_t>> ranges;
    auto sources = sources_;  // a dispatch may add or remove sources
    double wait = maxWait;
    for (auto& s : sources) {
        size_t begin = fds.size();
        double w = s->prepare(fds);
        // Kept as positions, not pointers, since the vector may move when the next source adds to
        // it.
        ranges.emplace_back(begin, fds.size() - begin);
        // A negative answer sets no limit of its own.
        if (w >= 0 && w < wait) wait = w;
    }
    {
        std::lock_guard lock(postMutex_);
        if (!posted_.empty()) wait = 0;
    }
    // The due times of a manual clock say nothing about how long to sleep in real time.
    if (!Clock::current().isManual()) {
        double due = nextDue() - Clock::current().now();
        if (due < wait) wait = due;
    }
    if (wait < 0) wait = 0;
    // Rounded up, so that 0.4 ms waits 1 ms instead of spinning until the timer is due. Infinity
    // becomes -1, which poll takes as no time limit.
    int ms = std::isinf(wait) ? -1 : static_cast<int>(std::ceil(wait * 1000.0));
    int n = 0;
    // A waiter takes the place of poll only when there is time to wait. It returns no count, so n
    // is set to have the wake-up slot looked at.
    if (ms != 0 && waiter_) {
        waiter_(fds, ms);
        n = 1;
    } else {
        n = poll(fds.data(), fds.size(), ms);
    }
    if (n > 0 && (fds[0].revents & POLLIN)) {
        uint64_t v;
        [[maybe_unused]] auto r = read(wakeFd_, &v, sizeof v);
    }
    // Sources are served after a timeout too, each with just its own slots.
    for (size_t i = 0; i < sources.size(); ++i) {
        size_t begin = ranges[i].first;
        size_t count = ranges[i].second;
        auto& s = sources[i];
        dispatch([&] { s->dispatch(fds.data() + begin, count); });
    }
}

void RunLoop::runOnce(double maxWait) {
    fireDueTimers();
    runPosted();
    waitAndDispatch(maxWait);
    runPosted();
    fireDueTimers();
}

void RunLoop::run() {
    // Clears a stop asked for earlier; the flag is looked at between passes.
    stopped_ = false;
    while (!stopped_) runOnce(1.0);
}

void RunLoop::advanceManualClock(double until) {
    auto* manual = dynamic_cast<ManualClock*>(&Clock::current());
    if (!manual) return;
    for (;;) {
        runPosted();
        waitAndDispatch(0);
        runPosted();
        double due = nextDue();
        if (due > until) break;
        // Stops at each due time in turn, so callbacks see the time they were meant for. With
        // timers at 2 and 5 and until at 4, the clock goes to 2, fires, and ends at 4. An overdue
        // timer does not turn it back.
        if (due > manual->now()) manual->setNow(due);
        fireDueTimers();
    }
    if (until > manual->now()) manual->setNow(until);
    fireDueTimers();
    runPosted();
}

}  // namespace fnd
