/*
 * Keeps a stack of open animation blocks and runs each one from commit to completion. Views add
 * their properties to a block through addEntry; commit pops the innermost block and start fixes
 * its begin time and sets a timer for its end. live_ counts the entries not yet taken over, and
 * complete is the one exit for every path. runningCount is shared by all blocks and decides
 * whether the frame timer runs.
 */
#include "ui/AnimationGroup.h"

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "ui/View.h"

namespace ui {

namespace {

std::vector<std::shared_ptr<AnimationGroup>>& openBlocks() {
    // Allocated once and never destroyed, so it stays usable while other statics are torn down at
    // exit.
    static auto* blocks = new std::vector<std::shared_ptr<AnimationGroup>>();
    return *blocks;
}

bool animationsEnabled = true;
int runningCount = 0;

// Marks the screen for redrawing every 1/60 s while animations run.
std::shared_ptr<fnd::Timer>& frameTimer() {
    static auto* timer = new std::shared_ptr<fnd::Timer>();
    return *timer;
}

// Has to follow every change of runningCount: it starts the timer for the first running block and
// stops it after the last.
void updateFrameTimer() {
    auto& timer = frameTimer();
    if (runningCount > 0 && !(timer && timer->isValid())) {
        timer = fnd::Timer::scheduled(1.0 / 60, true, [](fnd::Timer&) { View::markDisplayDirty(); });
    } else if (runningCount == 0 && timer) {
        timer->invalidate();
        timer.reset();
    }
}

}  // namespace

std::shared_ptr<AnimationGroup> AnimationGroup::current() {
    // While animations are disabled an open block stays on the stack but is hidden, so each commit
    // still closes the block its open began.
    if (!animationsEnabled || openBlocks().empty()) return nullptr;
    return openBlocks().back();
}

void AnimationGroup::open(std::shared_ptr<AnimationGroup> group) {
    openBlocks().push_back(std::move(group));
}

void AnimationGroup::commit() {
    auto& blocks = openBlocks();
    if (blocks.empty()) return;
    auto group = blocks.back();
    blocks.pop_back();
    group->start();
}

bool AnimationGroup::enabled() {
    return animationsEnabled;
}
void AnimationGroup::setEnabled(bool enabled) {
    animationsEnabled = enabled;
}
int AnimationGroup::running() {
    return runningCount;
}

void AnimationGroup::addEntry(const std::shared_ptr<View>& view, AnimatedProperty property) {
    entries_.push_back({view, property});
    ++live_;
}

void AnimationGroup::entryInterrupted() {
    interrupted_ = true;
    if (live_ > 0) --live_;
    // Before the block is started nothing is posted; start finds live_ at 0 and does it then.
    if (started_ && live_ == 0 && !completed_) {
        auto self = shared_from_this();
        fnd::RunLoop::main().post([self] { self->complete(false); });
    }
}

double AnimationGroup::fractionAt(double now) const {
    // An uncommitted block has an infinite begin, so it stays at 0.
    if (now < begin) return 0;
    // Also avoids dividing by zero. With begin 10, duration 0.2 and now 10.05, t is 0.25.
    if (duration <= 0) return 1;
    double t = (now - begin) / duration;
    return applyAnimationCurve(options.curve, t);
}

void AnimationGroup::start() {
    started_ = true;
    begin = fnd::Clock::current().now() + delay;
    auto self = shared_from_this();
    // An empty block is not counted as running. Its completion is posted, so it never runs inside
    // commit.
    if (entries_.empty()) {
        fnd::RunLoop::main().post([self] { self->complete(!self->interrupted_); });
        return;
    }
    counted_ = true;
    ++runningCount;
    updateFrameTimer();
    if (live_ == 0) {
        fnd::RunLoop::main().post([self] { self->complete(false); });
        return;
    }
    // The timer holds the block alive until it fires. Final values are settled before the
    // completion runs.
    fnd::Timer::scheduled(delay + duration, false, [self](fnd::Timer&) {
        self->finishAll();
        self->complete(!self->interrupted_);
    });
}

void AnimationGroup::finishAll() {
    // The entries are moved out first, so nothing called from the loop can change the list being
    // walked.
    auto entries = std::move(entries_);
    entries_.clear();
    for (auto& e : entries) {
        if (auto view = e.view.lock()) view->finishAnimation({}, e.property, this);
    }
}

void AnimationGroup::complete(bool finished) {
    // A block whose entries were all taken over completes early while its end timer is still
    // pending; this makes the second call harmless.
    if (completed_) return;
    completed_ = true;
    if (counted_) {
        // The block leaves the count before its callbacks run, so running() no longer includes it
        // there.
        counted_ = false;
        --runningCount;
        updateFrameTimer();
    }
    auto self = shared_from_this();
    if (completion) completion(finished);
    // A block that was given a delegate stays silent once that delegate is gone; one without a
    // delegate always reports.
    if (didStop && (!hasDelegate || !delegate.expired())) didStop(name, finished);
}

}  // namespace ui
