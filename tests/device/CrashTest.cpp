/*
 * Checks dev::Crash along its two paths: exceptions thrown by work on the main loop, which go to
 * an installed handler, and fatal signals, which leave a record on disk for a later launch. A
 * fatal signal ends the process that gets it, so those tests raise it in a forked child. The
 * parent then judges the wait status and reads the record the child left in the home they share.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>

#include "device/Crash.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "tests/support/TempHome.h"

using dev::Crash;

namespace {

// Runs body in a child process and answers its wait status.
template <class Body>
int inChild(Body body) {
    // The child starts as a copy of the test process, so body can use the test's locals and the
    // temporary home, but what it changes in memory is lost to the parent.
    pid_t pid = fork();
    if (pid == 0) {
        body();
        // Leaves without exit handlers or destructors, so the child neither goes on with the
        // remaining tests nor cleans up the home that the parent still needs.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

class CrashTest : public ::testing::Test {
protected:
    // The installed handler may capture locals of a test by reference, so it must not outlive that
    // test.
    void TearDown() override { Crash::uninstall(); }
    folia::test::TempHome home_;
};

TEST_F(CrashTest, AnExceptionInLoopWorkReachesTheHandlerWhichMayTurnTheLoop) {
    std::vector<std::string> seen;
    bool servedInside = false;
    Crash::install([&](const std::string& what) {
        // Stored before the loop is turned, so the order in seen holds even if a nested turn runs
        // the next throwing block and enters the handler again.
        seen.push_back(what);
        // What a crash dialog does while it waits for an answer.
        bool served = false;
        fnd::RunLoop::main().post([&] { served = true; });
        for (int i = 0; i < 10 && !served; ++i) fnd::RunLoop::main().runOnce(0);
        servedInside = served;
    });
    bool laterRan = false;
    fnd::RunLoop::main().post([] { throw std::runtime_error("index 3 beyond bounds"); });
    // An int is no std::exception and has no what(), so the handler gets the fixed text "unknown
    // exception".
    fnd::RunLoop::main().post([] { throw 42; });
    // Shows that two throwing blocks ahead in the queue do not keep later work from running.
    fnd::RunLoop::main().post([&] { laterRan = true; });
    fnd::RunLoop::main().runOnce(0);
    fnd::RunLoop::main().runOnce(0);
    EXPECT_EQ(seen, (std::vector<std::string>{"index 3 beyond bounds", "unknown exception"}));
    EXPECT_TRUE(servedInside);
    EXPECT_TRUE(laterRan);
}

TEST_F(CrashTest, UninstallLetsTheExceptionEscapeAgain) {
    Crash::install([](const std::string&) {});
    Crash::uninstall();
    fnd::RunLoop::main().post([] { throw std::runtime_error("escapes"); });
    // With no handler left, the exception passes through runOnce to its caller.
    EXPECT_THROW(fnd::RunLoop::main().runOnce(0), std::runtime_error);
}

TEST_F(CrashTest, AFatalSignalIsRecordedWithTheBreadcrumbThenEndsTheProcessAndTheRecordStaysUntilSent) {
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
        int status = inChild([&] {
            Crash::installSignalHandlers();
            Crash::setSignalBreadcrumb("MarkViewController");
            // The later breadcrumb replaces the earlier one: the record must name the second and
            // hold nothing of the first.
            Crash::setSignalBreadcrumb("TurnPageViewController");
            raise(signalNumber);
        });
        // True only if a signal ended the child. A handler that swallowed the signal would let
        // body return, and the child would then end through _exit(0).
        ASSERT_TRUE(WIFSIGNALED(status)) << signalNumber;
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        auto record = Crash::pendingSignalRecord();
        ASSERT_TRUE(record.has_value()) << signalNumber;
        // On Linux SIGSEGV is 11, so its reason reads "Signal 11 was raised."
        EXPECT_EQ(record->reason, "Signal " + std::to_string(signalNumber) + " was raised.");
        EXPECT_EQ(record->breadcrumb, "TurnPageViewController");
        // Read, it is still there for a launch whose report does not get out.
        auto again = Crash::pendingSignalRecord();
        ASSERT_TRUE(again.has_value()) << signalNumber;
        EXPECT_EQ(again->reason, record->reason);
        // Also clears the way for the next signal in the list, whose round must find its own
        // record and not this one.
        Crash::removeSignalRecord(*record);
        EXPECT_FALSE(fnd::Paths::exists(Crash::signalRecordPath()));
        EXPECT_FALSE(Crash::pendingSignalRecord().has_value());
    }
}

// The report of one record goes out while the file may since hold another (a later run's): only the one
// sent is removed. A file with nothing in it holds no record and goes.
TEST_F(CrashTest, ARecordIsRemovedOnlyWhileItHoldsTheOneSent) {
    auto write = [](const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before anything reads it. Line one is the reason, line two the breadcrumb.
        std::ofstream(Crash::signalRecordPath(), std::ios::trunc) << text;
    };
    write("Signal 11 was raised.\nMarkViewController");
    const auto sent = Crash::pendingSignalRecord();
    ASSERT_TRUE(sent.has_value());

    write("Signal 6 was raised.\nTurnPageViewController");
    // The file now holds signal 6 while sent describes signal 11, so this call must leave it
    // alone.
    Crash::removeSignalRecord(*sent);
    const auto newer = Crash::pendingSignalRecord();
    ASSERT_TRUE(newer.has_value());
    EXPECT_EQ(newer->reason, "Signal 6 was raised.");
    EXPECT_EQ(newer->breadcrumb, "TurnPageViewController");

    write("");
    EXPECT_FALSE(Crash::pendingSignalRecord().has_value());
    EXPECT_FALSE(fnd::Paths::exists(Crash::signalRecordPath()));
}

TEST_F(CrashTest, TheRecordedBreadcrumbIsCutToItsRoomAtACharactersBoundary) {
    // Ten bytes too long, at one byte a character, so the cut falls exactly at the room.
    const std::string longAscii(Crash::kSignalBreadcrumbRoom + 10, 'a');
    // Three bytes a character: the room ends inside one.
    std::string longChinese;
    while (longChinese.size() <= Crash::kSignalBreadcrumbRoom) longChinese += "书";
    // Integer division rounds the room down to whole three-byte characters: a room of 100, say,
    // would keep 99 bytes, which is 33 characters.
    const std::string cutChinese = longChinese.substr(0, Crash::kSignalBreadcrumbRoom / 3 * 3);
    const struct {
        std::string set, recorded;
    } cases[] = {
        {"", ""},
        {"data_saveOnlineBookmark", "data_saveOnlineBookmark"},
        {longAscii, longAscii.substr(0, Crash::kSignalBreadcrumbRoom)},
        {longChinese, cutChinese},
    };
    for (const auto& c : cases) {
        int status = inChild([&] {
            Crash::installSignalHandlers();
            // Gives the empty case something to replace: its record must hold an empty breadcrumb,
            // not "before".
            Crash::setSignalBreadcrumb("before");
            Crash::setSignalBreadcrumb(c.set);
            raise(SIGSEGV);
        });
        ASSERT_TRUE(WIFSIGNALED(status));
        auto record = Crash::pendingSignalRecord();
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->reason, "Signal 11 was raised.");
        EXPECT_EQ(record->breadcrumb, c.recorded) << c.set.size();
        Crash::removeSignalRecord(*record);
    }
}

TEST_F(CrashTest, AWriteToAClosedPipeIsAnErrorNotADeath) {
    // The child answers through its exit status: 0 for the expected EPIPE, 2 if no pipe could be
    // made, 3 if the write ended in another way.
    int status = inChild([] {
        Crash::installSignalHandlers();
        int fds[2];
        if (pipe(fds) != 0) _exit(2);
        // With no reader left, a write raises SIGPIPE, whose default action ends the process.
        close(fds[0]);
        char byte = 'x';
        bool epipe = write(fds[1], &byte, 1) < 0 && errno == EPIPE;
        _exit(epipe ? 0 : 3);
    });
    // Fails if SIGPIPE killed the child, since it would then not have exited by itself.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(Crash::pendingSignalRecord().has_value());
}

}  // namespace
