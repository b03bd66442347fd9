/*
 * Checks the counting of user actions and the report sent once thirty have been counted. An action
 * raises its own counter and a common sum in the defaults; at the threshold a GET carries the
 * counters to the fixture server, and a successful answer subtracts what was sent. The tests vary
 * the answer (normal, slow, failing, absent) and compare the stored counters afterwards. Sending
 * is asynchronous, so they spin until no report is in flight before reading the result.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "foundation/Defaults.h"
#include "service/PVService.h"
#include "tests/service/ServiceTestEnv.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/Spin.h"

namespace folia::test {
namespace {

long long count(const std::string& key) {
    return fnd::Defaults::standard().integerForKey(key);
}

std::string queryField(const FixtureRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.queryFields) {
        if (key == name) return value;
    }
    return "<absent>";
}

class PVServiceTest : public ::testing::Test {
protected:
    // Sets a successful answer as the default; tests that need another one replace it before the
    // threshold is reached.
    PVServiceTest() {
        env.pointAt(server.port());
        server.setReply("/reader/reader_log.php", FixtureReply{200, "<ok/>"});
    }

    // Counts 20 + 5 + 3 + 1 = 29 actions, one short of a report, so the next action in a test
    // triggers it. The last key is not among the reported ones but still adds to the sum.
    void count29() {
        for (int i = 0; i < 20; ++i) pv->setPV("param_tch_ios1_06");
        for (int i = 0; i < 5; ++i) pv->setPV("param_tch_ios2_26");
        for (int i = 0; i < 3; ++i) pv->setPV("param_tch1");
        pv->setPV("param_tch_new_action");
    }

    ServiceTestEnv env;
    FixtureServer server;
    std::shared_ptr<PVService> pv = std::make_shared<PVService>();
};

TEST_F(PVServiceTest, TheThirtiethActionSendsOneReportAndAnAnswerClearsWhatItCarried) {
    count29();
    // Gives a report sent too early the time to arrive; checking at once could miss it.
    spinFor(0.1);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(count("param_sum"), 29);

    pv->setPV("param_tch_ios1_06");
    // The server counts the request before the client has handled the answer, so both conditions
    // are needed before the cleared counters can be read.
    ASSERT_TRUE(spinUntil([&] { return server.requestCount() == 1 && !pv->reportInFlight(); }));
    const FixtureRequest got = server.lastRequest();
    EXPECT_EQ(got.method, "GET");
    EXPECT_EQ(got.path, "/reader/reader_log.php");
    EXPECT_EQ(queryField(got, "param_tch1"), "3");
    EXPECT_EQ(queryField(got, "param_tch2"), "0");
    // The numbered keys are packed into one field by position: action 06 is the sixth of 30
    // values, 20 + 1 = 21. The second family has 26 values, and its last is the 5 counted for
    // action 26.
    EXPECT_EQ(queryField(got, "Param_tch_ios1"),
              "0_0_0_0_0_21_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0");
    EXPECT_EQ(queryField(got, "Param_tch_ios2"), "0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_5");
    EXPECT_EQ(queryField(got, "soft_id"), "12");

    EXPECT_EQ(count("param_sum"), 0);
    EXPECT_EQ(count("param_tch_ios1_06"), 0);
    EXPECT_EQ(count("param_tch_ios2_26"), 0);
    EXPECT_EQ(count("param_tch1"), 0);
    // A key that is not reported is counted but never cleared.
    EXPECT_EQ(count("param_tch_new_action"), 1);
}

TEST_F(PVServiceTest, ActionsCountedWhileAReportIsInFlightAreKept) {
    FixtureReply slow{200, "<ok/>"};
    // The delay keeps the report open long enough for two more actions to be counted.
    slow.delay = 0.3;
    server.setReply("/reader/reader_log.php", slow);
    count29();
    pv->setPV("param_tch_ios1_06");
    // Nothing spins between the triggering action and this check, so the answer cannot have been
    // handled yet.
    ASSERT_TRUE(pv->reportInFlight());
    pv->setPV("param_tch_ios1_06");
    pv->setPV("param_tch_ios1_19");
    ASSERT_TRUE(spinUntil([&] { return !pv->reportInFlight(); }));
    EXPECT_EQ(server.requestCount(), 1u);
    // The report carried a sum of 30 and 21 for action 06. The counters stood at 32 and 22 when
    // the answer came, so 2 and 1 remain; setting them to zero would lose the later actions. The
    // request count of one shows that these did not start a second report.
    EXPECT_EQ(count("param_sum"), 2);
    EXPECT_EQ(count("param_tch_ios1_06"), 1);
    EXPECT_EQ(count("param_tch_ios1_19"), 1);
}

// The app quits at once with a report out that the server does not answer; the counts stay stored.
TEST_F(PVServiceTest, DestroyingTheServiceEndsAReportInFlightAtOnceAndKeepsItsCounts) {
    FixtureReply never{200, "<ok/>"};
    // Far longer than the one-second limit below, so a destructor that waited for the answer would
    // fail the test.
    never.delay = 20;
    server.setReply("/reader/reader_log.php", never);
    count29();
    pv->setPV("param_tch_ios1_06");
    // The request must have reached the server first, or the test would not cover a transfer that
    // is truly under way.
    ASSERT_TRUE(spinUntil([&] { return server.requestCount() == 1; }));
    const auto began = std::chrono::steady_clock::now();
    pv.reset();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), 1.0);
    // Leaves time for a late callback, which must not touch the counters after the service is
    // gone.
    spinFor(0.1);
    EXPECT_EQ(count("param_sum"), 30);
    EXPECT_EQ(count("param_tch_ios1_06"), 21);
}

TEST_F(PVServiceTest, WithoutAnAnswerEveryFurtherActionReportsTheGrownCounts) {
    FixtureReply down{503, "<html>down</html>"};
    server.setReply("/reader/reader_log.php", down);
    count29();
    // A 503 clears nothing, so the sum stays at or above thirty and each further action sends
    // again: actions 30, 31 and 32 give 1, 2 and 3 requests. Waiting for the report to end
    // matters, as an action during an open report starts no new one.
    for (int action = 30; action <= 32; ++action) {
        pv->setPV("param_tch_ios1_06");
        ASSERT_TRUE(spinUntil([&] { return !pv->reportInFlight(); }));
        EXPECT_EQ(server.requestCount(), static_cast<size_t>(action - 29));
        EXPECT_EQ(count("param_sum"), action);
    }
    // 20 + 3 = 23: the last report carries the full count, not just the actions since the previous
    // failure.
    EXPECT_EQ(queryField(server.lastRequest(), "Param_tch_ios1").substr(0, 14), "0_0_0_0_0_23_0");
}

TEST_F(PVServiceTest, AnUnreachableServerDropsTheReportSilently) {
    // The server is stopped after the configuration was pointed at it, so the report goes to a
    // port where it no longer listens.
    server.stop();
    count29();
    pv->setPV("param_tch2");
    ASSERT_TRUE(spinUntil([&] { return !pv->reportInFlight(); }));
    // The report ends without an answer, so the 29 + 1 actions stay counted.
    EXPECT_EQ(count("param_sum"), 30);
    EXPECT_EQ(count("param_tch2"), 1);
}

TEST(PVServiceSharedTest, IsOneObject) {
    EXPECT_EQ(PVService::sharedPVService(), PVService::sharedPVService());
    // Two plain keys, 30 of the first family and 26 of the second make 58; index 2 is therefore
    // the first numbered key. The order matters because the packed fields are positional.
    EXPECT_EQ(PVService::reportedKeys().size(), 58u);
    EXPECT_EQ(PVService::reportedKeys()[2], "param_tch_ios1_01");
    EXPECT_EQ(PVService::reportedKeys().back(), "param_tch_ios2_26");
}

}  // namespace
}  // namespace folia::test
