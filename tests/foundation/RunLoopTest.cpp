/*
 * Exercises the main run loop and its timers in two ways. The fixture tests put a manual clock in
 * place, so time moves when a test calls advance(), which runs whatever has fallen due before it
 * returns; firing times can then be compared exactly. The plain tests at the end use the real
 * clock, block in runOnce() and compare elapsed time with loose bounds. Both kinds work on the
 * same main loop, so a timer that neither fires nor is invalidated would still be there for the
 * next test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "foundation/Timer.h"

namespace {

using fnd::RunLoop;
using fnd::Timer;

class RunLoopManualTest : public ::testing::Test {
protected:
    // The loop is shared by the tests, so the check is against the count found at the start and
    // not against zero.
    void SetUp() override { baseline_ = loop().pendingTimers(); }
    // Runs after the test body has returned, so the test's local timer handles are gone, but
    // before clock_ is destroyed.
    void TearDown() override { EXPECT_EQ(loop().pendingTimers(), baseline_) << "a test left a timer behind"; }
    static RunLoop& loop() { return RunLoop::main(); }
    double now() { return clock_.clock().now(); }

    fnd::ManualClockScope clock_;
    size_t baseline_ = 0;
};

TEST_F(RunLoopManualTest, TimersFireInOrderOfDueTimeWithTheClockAtEachDueTime) {
    std::vector<std::string> fired;
    // Tenths of a second as a whole number keep the text exact: a firing at 2.5 is written as
    // "b@25".
    auto record = [&](std::string name) { fired.push_back(name + "@" + std::to_string(int(now() * 10))); };
    auto c = Timer::scheduled(3, false, [&](Timer&) { record("c"); });
    auto a = Timer::scheduled(1, false, [&](Timer&) { record("a"); });
    loop().after(1, [&] { record("a2"); });  // same due time: in the order they were made
    auto b = Timer::scheduled(2.5, false, [&](Timer&) { record("b"); });

    // Stops at 2, short of b at 2.5, so just the two timers due at 1 have run. The next advance
    // crosses 2.5 and 3, and the callbacks must see those times, not the end of the advance.
    clock_.advance(2);
    EXPECT_EQ(fired, (std::vector<std::string>{"a@10", "a2@10"}));
    clock_.advance(2);
    EXPECT_EQ(fired, (std::vector<std::string>{"a@10", "a2@10", "b@25", "c@30"}));
    // The clock ends at the full 2 + 2, not at 3 where the last timer fired.
    EXPECT_DOUBLE_EQ(now(), 4);
    EXPECT_FALSE(a->isValid());
}

TEST_F(RunLoopManualTest, TimerScheduledByACallbackFiresInTheSameAdvanceWhenDue) {
    std::vector<double> fired;
    auto outer = Timer::scheduled(1, false, [&](Timer&) {
        fired.push_back(now());
        // The delay counts from the callback's own time: fired at 1, plus 0.5, gives 1.5. Counted
        // from the end of the advance it would fall at 3.5 and not run here.
        loop().after(0.5, [&] { fired.push_back(now()); });
    });
    clock_.advance(3);
    EXPECT_EQ(fired, (std::vector<double>{1, 1.5}));
}

TEST_F(RunLoopManualTest, TimerWhoseTargetIsGoneDoesNothing) {
    auto target = std::make_shared<int>(1);
    int calls = 0;
    auto timer = Timer::scheduled(
        1, false, [&](Timer&) { ++calls; }, target);
    // Drops the last strong reference before the timer is due, which shows that the timer itself
    // does not keep its target alive. At time 1 the callback is skipped and the timer ends.
    target.reset();
    clock_.advance(2);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(timer->isValid());

    auto repeatingTarget = std::make_shared<int>(2);
    auto repeating = Timer::scheduled(
        1, true, [&](Timer&) { ++calls; }, repeatingTarget);
    clock_.advance(1);
    EXPECT_EQ(calls, 1);
    // One call has been made by now. Five more periods pass without another, and the timer must
    // also become invalid, or TearDown would count it as left behind.
    repeatingTarget.reset();
    clock_.advance(5);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(repeating->isValid());
}

TEST_F(RunLoopManualTest, KeepTargetHoldsTheTargetUntilTheCallHasRun) {
    auto target = std::make_shared<int>(5);
    std::weak_ptr<int> weak = target;
    int seen = 0;
    // With Keep the loop holds a strong reference of its own, so weak.lock() inside the call is
    // not null even though the test has let go of the target.
    loop().after(
        1, target, [&] { seen = *weak.lock(); }, fnd::TargetHold::Keep);
    target.reset();
    EXPECT_FALSE(weak.expired());
    clock_.advance(1);
    EXPECT_EQ(seen, 5);
    // The loop's reference is dropped by the time advance() returns; holding it longer would keep
    // the target alive after its call.
    EXPECT_TRUE(weak.expired());
}

TEST_F(RunLoopManualTest, CancelPreviousCancelsOnlyThatTargetsDelayedCalls) {
    auto mine = std::make_shared<int>(0);
    auto other = std::make_shared<int>(0);
    std::vector<std::string> fired;
    loop().after(1, mine, [&] { fired.push_back("mine1"); });
    loop().after(2, mine, [&] { fired.push_back("mine2"); });
    loop().after(1, other, [&] { fired.push_back("other"); });
    // The raw pointer serves to identify the target. The calls at 1 and 2 made for it are dropped,
    // while the call for the other target at 1 stays.
    loop().cancelPrevious(mine.get());
    loop().after(3, mine, [&] { fired.push_back("mine3"); });  // a call made after the cancel still runs
    clock_.advance(5);
    EXPECT_EQ(fired, (std::vector<std::string>{"other", "mine3"}));
}

TEST_F(RunLoopManualTest, RepeatingTimerKeepsItsRhythmAndStopsWhenInvalidatedInItsCallback) {
    std::vector<double> fired;
    auto timer = Timer::scheduled(1, true, [&](Timer& t) {
        fired.push_back(now());
        if (fired.size() == 3) t.invalidate();
    });
    // Ends halfway between the second and third firing. The third must still come at 3, not at 2.5
    // + 1.
    clock_.advance(2.5);
    EXPECT_EQ(fired, (std::vector<double>{1, 2}));
    // Runs on to 12.5, where a timer still repeating would have added ten entries, 3 to 12. Just
    // the 3 appears, because the third call invalidates the timer.
    clock_.advance(10);
    EXPECT_EQ(fired, (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopManualTest, ScopedTimerInvalidatesItsTimerWhenDestroyed) {
    int calls = 0;
    {
        fnd::ScopedTimer scoped = Timer::scheduled(1, true, [&](Timer&) { ++calls; });
        clock_.advance(1);
        EXPECT_TRUE(scoped);
    }
    // Leaving the block destroyed the holder while its timer was still repeating, so these five
    // seconds must add no calls.
    clock_.advance(5);
    EXPECT_EQ(calls, 1);
}

TEST_F(RunLoopManualTest, ExceptionEscapingACallbackReachesTheHandlerAndTheLoopGoesOn) {
    std::vector<std::string> caught;
    loop().setExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            caught.push_back(ex.what());
        }
    });
    bool later = false;
    loop().after(1, [] { throw std::runtime_error("from a timer"); });
    loop().after(2, [&] { later = true; });
    // Posted last, yet reported first: the advance runs posted work before it moves on to the
    // timer due at 1.
    loop().post([] { throw std::runtime_error("from posted work"); });
    clock_.advance(3);
    // The handler refers to the local vector, so it must be taken off the shared loop before the
    // test returns.
    loop().setExceptionHandler({});
    EXPECT_EQ(caught, (std::vector<std::string>{"from posted work", "from a timer"}));
    EXPECT_TRUE(later);
}

TEST_F(RunLoopManualTest, AdvanceRunsWorkPostedFromAnotherThread) {
    bool ran = false;
    // The thread only queues the work. Joining it first guarantees that the post is in place, and
    // the flag is then set on the test's own thread inside advance(0).
    std::thread([&] { loop().post([&] { ran = true; }); }).join();
    clock_.advance(0);
    EXPECT_TRUE(ran);
}

TEST(RunLoopTest, PostFromAnotherThreadIsRunByRunOnce) {
    auto& loop = RunLoop::main();
    std::thread::id ranOn;
    bool ran = false;
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the loop start waiting
        loop.post([&] {
            ran = true;
            ranOn = std::this_thread::get_id();
        });
    });
    auto start = std::chrono::steady_clock::now();
    // Repeats because one runOnce() may return before the post has arrived. The flag is set and
    // read on this thread, so it needs no lock; the count bounds the loop if the work is never
    // run.
    for (int i = 0; i < 100 && !ran; ++i) loop.runOnce(5.0);
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // A loop that slept through the post would wait its full 5 seconds, so staying under 4 proves
    // that it was woken.
    EXPECT_LT(waited, 4.0) << "a post must wake a waiting loop";
}

TEST(RunLoopTest, RunOnceWaitsAtMostMaxWait) {
    auto& loop = RunLoop::main();
    auto start = std::chrono::steady_clock::now();
    loop.runOnce(0.05);
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound is a little under the 0.05 asked for to allow for timing slack; the upper
    // one is wide enough for a busy machine.
    EXPECT_GE(waited, 0.04);
    EXPECT_LT(waited, 3.0);
}

TEST(RunLoopTest, RunOnceOnTheRealClockFiresADueTimerWithoutWaitingLonger) {
    auto& loop = RunLoop::main();
    bool fired = false;
    auto timer = Timer::scheduled(0.01, false, [&](Timer&) { fired = true; });
    auto start = std::chrono::steady_clock::now();
    // The allowed wait is 10 seconds but the timer is due after 0.01, so finishing within 5 shows
    // that the wait is cut short at the due time.
    for (int i = 0; i < 100 && !fired; ++i) loop.runOnce(10.0);
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(fired);
    EXPECT_LT(waited, 5.0);
}

}  // namespace
